// The manual page velmora.1, made from the embedded help texts.
#pragma once

#include <string>

namespace velmora {

// The whole page in roff (man macros): the host's own page (options,
// environment, exit statuses), every command by group, then the topics.
std::string helpManPage(const std::string& version);

}  // namespace velmora
