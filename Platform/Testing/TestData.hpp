// Where a test executable finds its fixture files. Tests write
// TEST_DATA_DIR, which the build defines as a call of this function.
#pragma once

#include <string>

namespace ns::testing {

// The absolute path of the executable's fixture folder, without a trailing
// slash. Defined in a source the build generates for each test executable.
const std::string& testDataDirectory();

}  // namespace ns::testing
