// What the cloud fakes share for reading form bodies and queries
// ("a=1&b=x%2Fy"): lenient, as a test server may be.
#pragma once

#include <map>
#include <string>

namespace DXFakeServerForms {

// %XX and "+" decoded; a broken escape stays as it is.
std::string urlDecoded(const std::string& text);
// The fields of a form body or query; a name given twice keeps its last value.
std::map<std::string, std::string> formFields(const std::string& text);
// The fields of a request target's query ("/path?a=1").
std::map<std::string, std::string> queryFields(const std::string& target);

}  // namespace DXFakeServerForms
