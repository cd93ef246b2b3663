// The identities of the storage library's batch alerts, set as their
// accessibility identifiers: whoever answers them (the command-line host,
// tests) recognises each by what it is, never by its translated title.
#pragma once

namespace dx_alert {

inline constexpr const char16_t* kBusy = u"DXAlertBusy";                // copying or moving one file
inline constexpr const char16_t* kNameClash = u"DXAlertNameClash";      // a file of that name exists
inline constexpr const char16_t* kOperationError = u"DXAlertOperationError";
inline constexpr const char16_t* kErrorInfo = u"DXAlertErrorInfo";      // an error's own description

}  // namespace dx_alert
