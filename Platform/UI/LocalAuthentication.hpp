// Biometric authentication, scripted: the device profile says which sensor
// there is (none, Touch ID, Face ID) and whether it is enrolled; tests and the
// host queue the outcome of each prompt. While a prompt is up its system
// sheet covers the app, so the application resigns active when it appears
// and becomes active again once the sheet has faded out, as the platform's
// sheet does. The reply comes on the main thread when the sheet goes, before
// that activation.
//
// Example:
//   ui::LocalAuthentication::queueOutcome(ui::LocalAuthenticationOutcome::Success);
//   ui::LAContext context;
//   if (context.canEvaluatePolicy_error(ui::LAPolicyDeviceOwnerAuthenticationWithBiometrics, nullptr))
//       context.evaluatePolicy_localizedReason_reply(policy, reason, [](bool ok, ns::ErrorPtr error) { … });
#pragma once

#include "Platform/Foundation/Values/Block.hpp"
#include "Platform/Foundation/Values/Error.hpp"
#include "Platform/UI/Device.hpp"

#include <vector>

namespace ui {

enum LAPolicy : ns::Integer { LAPolicyDeviceOwnerAuthenticationWithBiometrics = 1 };

inline const ns::String LAErrorDomain = u"LAErrorDomain";
enum LAError : ns::Integer {
    LAErrorAuthenticationFailed = -1,
    LAErrorUserCancel = -2,
    LAErrorBiometryNotAvailable = -6,
    LAErrorBiometryNotEnrolled = -7,
};

enum class LocalAuthenticationOutcome { Success, Failure, Cancel };

class LAContext {
public:
    // False with LAErrorBiometryNotAvailable or LAErrorBiometryNotEnrolled
    // when the device cannot evaluate the policy. Any thread.
    bool canEvaluatePolicy_error(LAPolicy policy, ns::ErrorPtr* error);
    // Set by canEvaluatePolicy_error (None before).
    BiometryType biometryType() const { return biometryType_; }
    // Shows the sheet; the reply gets YES or NO with an LAErrorDomain error.
    // With no outcome queued the user cancels. Main thread.
    void evaluatePolicy_localizedReason_reply(LAPolicy policy, const ns::String& reason,
                                              ns::Block<void(bool, ns::ErrorPtr)> reply);

private:
    BiometryType biometryType_ = BiometryType::None;
};

class LocalAuthentication {
public:
    // Seconds a sheet stays up before it answers.
    static constexpr double cSheetDuration = 1.0;
    // Seconds from the answer to the app's activation (the sheet fading out).
    static constexpr double cDefaultActivationDelay = 0.1;
    static void setActivationDelay(double seconds);
    static void queueOutcome(LocalAuthenticationOutcome outcome);
    // The reasons of the prompts shown so far, oldest first.
    static std::vector<ns::String> promptReasons();
    static std::size_t pendingOutcomes();
    // Drops queued outcomes and the record (the test fixture's reset does it too).
    static void reset();
};

}  // namespace ui
