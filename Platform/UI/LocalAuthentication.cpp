// The scripted biometric prompt and its system sheet.
#include "Platform/UI/LocalAuthentication.hpp"

#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Runtime/SharedInstance.hpp"
#include "Platform/UI/Application.hpp"

#include <deque>
#include <mutex>

namespace ui {

// One prompt's sheet: up from the evaluation until it answers, once.
struct LocalAuthenticationSheet {
    std::shared_ptr<ns::Object> timers = std::make_shared<ns::Object>();  // target of its delayed calls
    ns::Block<void(bool, ns::ErrorPtr)> reply;
    double activationDelay = 0;
    // The timer, answerSheet and invalidate can all reach the same sheet; this flag lets the first
    // one win.
    bool answered = false;
};

namespace {

struct Script {
    // Guards the fields below, which the static LocalAuthentication methods read and write.
    std::mutex mutex;
    std::deque<LocalAuthenticationOutcome> outcomes;
    std::vector<ns::String> reasons;
    double activationDelay = LocalAuthentication::cDefaultActivationDelay;
    // Weak, so the script does not keep a sheet alive; an empty or expired pointer means that no
    // sheet is up.
    std::weak_ptr<LocalAuthenticationSheet> up;
};

// Created on first use and never deleted, so the reset hook's raw pointer stays valid for the life
// of the process.
Script& script() {
    static Script* shared = [] {
        auto* created = new Script();
        ns::SharedInstances::addResetHook([created] {
            std::lock_guard lock(created->mutex);
            created->outcomes.clear();
            created->reasons.clear();
            created->activationDelay = LocalAuthentication::cDefaultActivationDelay;
            created->up.reset();
        });
        return created;
    }();
    return *shared;
}

ns::ErrorPtr laError(ns::Integer code, const char* message) {
    return ns::Error::errorWithDomain_code_message(LAErrorDomain, code, ns::String(message));
}

// The sheet goes: the reply comes now, the app's activation once it has faded out.
void answer(const std::shared_ptr<LocalAuthenticationSheet>& sheet, bool success, ns::ErrorPtr error) {
    // The timer of a sheet answered early is not cancelled; when it fires later, it ends here.
    if (sheet->answered) return;
    sheet->answered = true;
    {
        std::lock_guard lock(script().mutex);
        // Another prompt may have taken the slot since, so it is cleared only while it still names
        // this sheet.
        if (script().up.lock() == sheet) script().up.reset();
    }
    ns::RunLoop::main().performAfterDelay(sheet->timers, u"sheetDidFade", ns::Id(), sheet->activationDelay,
                                          [] { Application::sharedApplication().becomeActive(); });
    // Let go of the reply once it has run: it may hold the context that holds this sheet.
    ns::RunLoop::main().enqueueBlock([reply = std::move(sheet->reply), success, error] {
        if (reply) reply(success, error);
    });
    // A moved-from block need not be empty, so it is cleared explicitly to break the cycle of
    // context, sheet and reply.
    sheet->reply = nullptr;
}

void answer(const std::shared_ptr<LocalAuthenticationSheet>& sheet, LocalAuthenticationOutcome outcome) {
    switch (outcome) {
    case LocalAuthenticationOutcome::Success: answer(sheet, true, nullptr); break;
    case LocalAuthenticationOutcome::Failure:
        answer(sheet, false, laError(LAErrorAuthenticationFailed, "Application retry limit exceeded."));
        break;
    case LocalAuthenticationOutcome::Cancel: answer(sheet, false, laError(LAErrorUserCancel, "Canceled by user.")); break;
    }
}

}  // namespace

bool LAContext::canEvaluatePolicy_error(LAPolicy policy, ns::ErrorPtr* error) {
    const DeviceProfile& profile = Device::profile();
    // Set even when the result is false, so a caller can name the sensor on a device where nobody
    // is enrolled.
    biometryType_ = profile.biometryType;
    ns::ErrorPtr problem;
    if (policy != LAPolicyDeviceOwnerAuthenticationWithBiometrics || profile.biometryType == BiometryType::None)
        problem = laError(LAErrorBiometryNotAvailable, "Biometry is not available on this device.");
    else if (!profile.biometricsEnrolled)
        problem = laError(LAErrorBiometryNotEnrolled, "No identities are enrolled.");
    // Written on success too, where it clears an error left by an earlier call.
    if (error) *error = problem;
    return !problem;
}

void LAContext::evaluatePolicy_localizedReason_reply(LAPolicy policy, const ns::String& reason,
                                                     ns::Block<void(bool, ns::ErrorPtr)> reply) {
    ns::ErrorPtr problem;
    if (!canEvaluatePolicy_error(policy, &problem)) {
        // A refusal also arrives through the run loop, not inside this call. It shows no sheet,
        // records no reason and leaves queued outcomes for the next prompt.
        ns::RunLoop::main().enqueueBlock([reply, problem] { reply(false, problem); });
        return;
    }
    auto sheet = std::make_shared<LocalAuthenticationSheet>();
    sheet->reply = std::move(reply);
    LocalAuthenticationOutcome outcome = LocalAuthenticationOutcome::Cancel;
    {
        Script& shared = script();
        std::lock_guard lock(shared.mutex);
        shared.reasons.push_back(reason);
        // The delay is copied when the sheet goes up, so a later setActivationDelay affects only
        // later prompts.
        sheet->activationDelay = shared.activationDelay;
        if (!shared.outcomes.empty()) {
            // Outcomes are used first in, first out, one per prompt shown.
            outcome = shared.outcomes.front();
            shared.outcomes.pop_front();
        }
        shared.up = sheet;
    }
    sheet_ = sheet;
    // Runs after the lock is released: the mutex is not recursive, so code reacting to this and
    // calling LocalAuthentication would deadlock under it.
    Application::sharedApplication().resignActive();
    // The closure holds the sheet, so the prompt is still answered if its context is destroyed
    // first.
    ns::RunLoop::main().performAfterDelay(sheet->timers, u"dismissSheet", ns::Id(), LocalAuthentication::cSheetDuration,
                                          [sheet, outcome] { answer(sheet, outcome); });
}

void LAContext::invalidate() {
    // The pointer stays set after an answer; invalidating again does nothing because the sheet is
    // marked as answered.
    if (sheet_) answer(sheet_, false, laError(LAErrorAppCancel, "Authentication was canceled by application."));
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

bool LocalAuthentication::isSheetUp() {
    std::lock_guard lock(script().mutex);
    return !script().up.expired();
}

bool LocalAuthentication::answerSheet(LocalAuthenticationOutcome outcome) {
    std::shared_ptr<LocalAuthenticationSheet> sheet;
    {
        std::lock_guard lock(script().mutex);
        // Takes a strong reference under the lock and answers after releasing it, since answer
        // locks the same mutex.
        sheet = script().up.lock();
    }
    if (!sheet) return false;
    answer(sheet, outcome);
    return true;
}

void LocalAuthentication::reset() {
    std::lock_guard lock(script().mutex);
    script().outcomes.clear();
    script().reasons.clear();
    script().activationDelay = cDefaultActivationDelay;
    // Only forgets the sheet and does not answer it; its scheduled dismissal is not cancelled
    // here.
    script().up.reset();
}

}  // namespace ui
