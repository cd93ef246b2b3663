// The intent response's codes.
#include "Extensions/Intent/VLNZeredezIntentResponse.hpp"

std::optional<VLNZeredezIntentResponseCode> VLNZeredezIntentResponseCodeFromRaw(ns::Integer raw) {
    if (raw < 0 || raw > VLNZeredezIntentResponseCodeFailureRequiringAppLaunch) return std::nullopt;
    return static_cast<VLNZeredezIntentResponseCode>(raw);
}

VLNZeredezIntentResponse::VLNZeredezIntentResponse(const ns::Dictionary& archive) {
    // The code is not archived with the response; the activity type is.
    if (auto type = archive.objectForKey(u"userActivityType").stringValue()) userActivityType_ = *type;
}
