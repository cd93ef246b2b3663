// The scripted biometric prompt and its system sheet.
#include "Platform/UI/LocalAuthentication.hpp"

#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Runtime/SharedInstance.hpp"
#include "Platform/UI/Application.hpp"

#include <deque>
#include <mutex>

namespace ui {

namespace {

struct Script {
    std::mutex mutex;
    std::deque<LocalAuthenticationOutcome> outcomes;
    std::vector<ns::String> reasons;
    double activationDelay = LocalAuthentication::cDefaultActivationDelay;
};

Script& script() {
    static Script* shared = [] {
        auto* created = new Script();
        ns::SharedInstances::addResetHook([created] {
            std::lock_guard lock(created->mutex);
            created->outcomes.clear();
            created->reasons.clear();
            created->activationDelay = LocalAuthentication::cDefaultActivationDelay;
        });
        return created;
    }();
    return *shared;
}

ns::ErrorPtr laError(ns::Integer code, const char* message) {
    return ns::Error::errorWithDomain_code_message(LAErrorDomain, code, ns::String(message));
}

}  // namespace

bool LAContext::canEvaluatePolicy_error(LAPolicy policy, ns::ErrorPtr* error) {
    const DeviceProfile& profile = Device::profile();
    biometryType_ = profile.biometryType;
    ns::ErrorPtr problem;
    if (policy != LAPolicyDeviceOwnerAuthenticationWithBiometrics || profile.biometryType == BiometryType::None)
        problem = laError(LAErrorBiometryNotAvailable, "Biometry is not available on this device.");
    else if (!profile.biometricsEnrolled)
        problem = laError(LAErrorBiometryNotEnrolled, "No identities are enrolled.");
    if (error) *error = problem;
    return !problem;
}

void LAContext::evaluatePolicy_localizedReason_reply(LAPolicy policy, const ns::String& reason,
                                                     ns::Block<void(bool, ns::ErrorPtr)> reply) {
    ns::ErrorPtr problem;
    if (!canEvaluatePolicy_error(policy, &problem)) {
        ns::RunLoop::main().enqueueBlock([reply, problem] { reply(false, problem); });
        return;
    }
    LocalAuthenticationOutcome outcome = LocalAuthenticationOutcome::Cancel;
    double activationDelay = 0;
    {
        Script& shared = script();
        std::lock_guard lock(shared.mutex);
        shared.reasons.push_back(reason);
        activationDelay = shared.activationDelay;
        if (!shared.outcomes.empty()) {
            outcome = shared.outcomes.front();
            shared.outcomes.pop_front();
        }
    }
    Application::sharedApplication().resignActive();
    // The answer arrives as the sheet goes; the app becomes active once it has faded out.
    auto sheet = std::make_shared<ns::Object>();
    ns::RunLoop::main().performAfterDelay(sheet, u"dismissSheet", ns::Id(), LocalAuthentication::cSheetDuration, [sheet, reply, outcome, activationDelay] {
        ns::RunLoop::main().performAfterDelay(sheet, u"sheetDidFade", ns::Id(), activationDelay,
                                              [] { Application::sharedApplication().becomeActive(); });
        ns::RunLoop::main().enqueueBlock([reply, outcome] {
            switch (outcome) {
            case LocalAuthenticationOutcome::Success: reply(true, nullptr); break;
            case LocalAuthenticationOutcome::Failure:
                reply(false, laError(LAErrorAuthenticationFailed, "Application retry limit exceeded."));
                break;
            case LocalAuthenticationOutcome::Cancel: reply(false, laError(LAErrorUserCancel, "Canceled by user.")); break;
            }
        });
    });
}

void LocalAuthentication::queueOutcome(LocalAuthenticationOutcome outcome) {
    std::lock_guard lock(script().mutex);
    script().outcomes.push_back(outcome);
}

std::vector<ns::String> LocalAuthentication::promptReasons() {
    std::lock_guard lock(script().mutex);
    return script().reasons;
}

std::size_t LocalAuthentication::pendingOutcomes() {
    std::lock_guard lock(script().mutex);
    return script().outcomes.size();
}

void LocalAuthentication::setActivationDelay(double seconds) {
    std::lock_guard lock(script().mutex);
    script().activationDelay = seconds;
}

void LocalAuthentication::reset() {
    std::lock_guard lock(script().mutex);
    script().outcomes.clear();
    script().reasons.clear();
    script().activationDelay = cDefaultActivationDelay;
}

}  // namespace ui
