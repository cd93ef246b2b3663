// Biometric authentication, scripted: the device profile says which sensor
// there is (none, Touch ID, Face ID) and whether it is enrolled; tests and the
// host queue the outcome of each prompt, or answer the sheet that is up. While
// a prompt is up its system sheet covers the app, so the application resigns
// active when it appears and becomes active again once the sheet has faded
// out, as the platform's sheet does. The reply comes on the main thread when
// the sheet goes, before that activation. A sheet answers its prompt once:
// by the queued outcome after cSheetDuration, by answerSheet, or with
// LAErrorAppCancel when its context is invalidated.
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

#include <memory>
#include <vector>

namespace ui {

enum LAPolicy : ns::Integer { LAPolicyDeviceOwnerAuthenticationWithBiometrics = 1 };

inline const ns::String LAErrorDomain = u"LAErrorDomain";
enum LAError : ns::Integer {
    LAErrorAuthenticationFailed = -1,
    LAErrorUserCancel = -2,
    LAErrorAppCancel = -9,
    LAErrorBiometryNotAvailable = -6,
    LAErrorBiometryNotEnrolled = -7,
};

enum class LocalAuthenticationOutcome { Success, Failure, Cancel };

struct LocalAuthenticationSheet;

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
    // The sheet of this context's prompt, when still up, goes at once; the
    // reply gets LAErrorAppCancel. Main thread.
    void invalidate();

private:
    BiometryType biometryType_ = BiometryType::None;
    std::shared_ptr<LocalAuthenticationSheet> sheet_;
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
    // A prompt's sheet is up and has not answered yet. Main thread.
    static bool isSheetUp();
    // The sheet that is up answers now with `outcome`; NO when none is up. Main thread.
    static bool answerSheet(LocalAuthenticationOutcome outcome);
    // Drops queued outcomes and the record (the test fixture's reset does it too).
    static void reset();
};

}  // namespace ui
