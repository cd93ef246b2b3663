// What the cloud fakes share for reading form bodies and queries
// ("a=1&b=x%2Fy"), lenient as a test server may be, for checking sign-ins
// and for answering in JSON.
#pragma once

#include "Platform/Testing/Net/LoopbackServer.hpp"

#include <nlohmann/json_fwd.hpp>

#include <map>
#include <string>

namespace DXFakeServerForms {

// %XX and "+" decoded; a broken escape stays as it is.
std::string urlDecoded(const std::string& text);
// The fields of a form body or query; a name given twice keeps its last value.
std::map<std::string, std::string> formFields(const std::string& text);
// The fields of a request target's query ("/path?a=1").
std::map<std::string, std::string> queryFields(const std::string& target);

// The text in ASCII lower case (header names, tokens).
std::string lowercased(std::string text);
// The PKCE challenge of a verifier: its SHA-256, base64url without padding.
std::string challengeOf(const std::string& verifier);

// An answer with a JSON body, its content type added to `headers`.
ns::testing::LoopbackResponse jsonAnswer(int status, const nlohmann::json& body, ns::testing::HeaderList headers = {});

}  // namespace DXFakeServerForms
