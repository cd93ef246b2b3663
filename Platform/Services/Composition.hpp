// What a mail or message composer holds when the user finishes it: the
// recipients, the subject, the body and the attachments the app put in.
#pragma once

#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/Foundation/Values/String.hpp"

#include <optional>
#include <vector>

namespace svc {

struct ComposedAttachment {
    ns::Data data;
    ns::String type;  // a MIME type (mail) or a type identifier (message)
    ns::String fileName;
};

struct Composition {
    std::vector<ns::String> toRecipients;
    std::vector<ns::String> ccRecipients;
    std::vector<ns::String> bccRecipients;
    std::optional<ns::String> subject;
    ns::String body;
    bool bodyIsHTML = false;
    std::vector<ComposedAttachment> attachments;
};

}  // namespace svc
