// "velmora lock": the app lock's PIN. PINs are read from stdin (without echo
// on a terminal), never from arguments, the environment or files, and are
// never printed or logged. Each command drives the lock as the app would:
// a lock screen judges entered PINs (counting attempts, locking out after
// the third wrong one unless attempts are unlimited), the set-up screen takes
// a new PIN twice, and the passcode buttons of the settings remove it.
#include "App/AppStart.hpp"
#include "apps/velmora/Host.hpp"

#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Foundation/Text/DateFormatter.hpp"
#include "Platform/Security/PinVerifier.hpp"
#include "Platform/UI/Device.hpp"
#include "Shell/App/VLNSettingsKeys.hpp"
#include "Shell/Lock/VLNLockScreenController.hpp"
#include "Shell/Lock/VLNPasscodeStore.hpp"
#include "Toolkit/Additions/NSUserDefaults+NYXAdditions.hpp"

#include <nlohmann/json.hpp>

#include <termios.h>
#include <unistd.h>

#include <cmath>
#include <iostream>

namespace velmora {

namespace {

enum : int { cExitWrong = 1, cExitLockedOut = 3 };

// One line of stdin, its line end removed; on a terminal the prompt goes to
// stderr and the typing is not echoed. Nil at the end of input.
std::optional<std::string> readPin(const char* prompt) {
    bool terminal = isatty(STDIN_FILENO);
    termios saved{};
    if (terminal) {
        std::cerr << prompt << std::flush;
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    bool got = static_cast<bool>(std::getline(std::cin, line));
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::cerr << "\n";
    }
    if (!got) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// Wipes the PIN text when it goes out of scope.
struct PinLine {
    std::optional<std::string> text;
    ~PinLine() {
        if (text) sec::secureWipe(text->data(), text->size());
    }
};

void settle(double seconds) { ns::RunLoop::main().runUntil([] { return false; }, seconds); }

int lockedOut(VLNLockScreenController& lock) {
    double seconds = std::ceil(lock.lockOutRemainingSeconds().value_or(0));
    fail("lock: locked out for " + std::to_string(static_cast<long>(seconds)) + " s");
    return cExitLockedOut;
}

enum class Tries { One, UntilInputEnds };

// Puts up the lock screen and enters PINs from stdin until it opens, locks
// out or the input ends (or after one, before a new PIN is read). 0:
// unlocked; else the exit status (message printed).
int unlockWithPin(VLNLockScreenController& lock, const char* prompt, Tries tries) {
    lock.lockAppWithoutAnimation(true);
    settle(0.1);
    for (;;) {
        auto screen = lock.pLockScreenController();
        if (!screen) return 0;
        if (screen->isLockedOut()) return lockedOut(lock);
        PinLine pin{readPin(prompt)};
        if (!pin.text) return fail("lock: wrong PIN");
        if (!screen->enterPin(*pin.text)) {
            if (!sec::isNumericPin(*pin.text)) return fail("lock: the PIN must be 4 digits");
            continue;
        }
        settle(0.5);
        if (!lock.isLocked()) return 0;
        if (lock.pLockScreenController() && lock.pLockScreenController()->isLockedOut()) return lockedOut(lock);
        // A terminal gets one try per run; piped input may hold more lines.
        if (tries == Tries::One || isatty(STDIN_FILENO) || std::cin.peek() == EOF) return fail("lock: wrong PIN");
    }
}

std::shared_ptr<VLNLockScreenController> startedLock() {
    startSettings();
    startLock();
    auto lock = VLNLockScreenController::getInstance();
    if (VLNPasscodeStore::shared()->read().state == VLNPasscodeState::Unreadable) return nullptr;
    return lock;
}

int failUnreadable() { return fail("lock: the PIN record could not be read; see the log"); }

ns::String biometrics() {
    auto defaults = ns::UserDefaults::standardUserDefaults();
    switch (ui::Device::profile().biometryType) {
    case ui::BiometryType::TouchID: return defaults->boolForKey(VLN_Settings_Pass_TouchID) ? u"touch" : u"none";
    case ui::BiometryType::FaceID: return defaults->boolForKey(VLN_Settings_Pass_FaceID) ? u"face" : u"none";
    case ui::BiometryType::None: break;
    }
    return u"none";
}

int status(bool json) {
    auto lock = startedLock();
    if (!lock) return failUnreadable();
    auto defaults = ns::UserDefaults::standardUserDefaults();
    bool activated = lock->isActivated();
    std::optional<std::string> until;
    if (auto remaining = lock->lockOutRemainingSeconds()) {
        auto formatter = ns::DateFormatter::storageFormatterWithFormat(u"yyyy-MM-dd HH:mm:ss");
        until = formatter.stringFromDate(ns::Date::now().dateByAddingTimeInterval(std::ceil(*remaining))).UTF8String();
    }
    double autoLock = defaults->doubleForKey(VLN_Settings_Pass_AutoLock);
    ns::Integer security = defaults->integerForKey(VLN_Settings_Pass_Security);
    std::string sensor = biometrics().UTF8String();
    if (json) {
        nlohmann::ordered_json out{{"activated", activated},
                                   {"lockedOutUntil", until ? nlohmann::ordered_json(*until) : nlohmann::ordered_json()},
                                   {"autoLock", autoLock},
                                   {"security", security},
                                   {"biometrics", sensor}};
        std::cout << out.dump() << "\n";
        return 0;
    }
    std::cout << "activated " << (activated ? "yes" : "no") << "\n";
    if (until) std::cout << "locked-out-until " << *until << "\n";
    std::cout << "auto-lock " << autoLock << "\n"
              << "security " << security << "\n"
              << "biometrics " << sensor << "\n";
    return 0;
}

int setPin() {
    auto lock = startedLock();
    if (!lock) return failUnreadable();
    if (lock->isActivated()) {
        if (int status = unlockWithPin(*lock, "Current PIN: ", Tries::One)) return status;
    }
    lock->activate_withSettingsController(true, nullptr);
    settle(0.5);
    auto setup = lock->pLockSetupController();
    if (!setup) return fail("lock: the PIN set-up did not come up");
    for (const char* prompt : {"New PIN: ", "New PIN again: "}) {
        PinLine pin{readPin(prompt)};
        if (!pin.text || !setup->enterPin(*pin.text)) return fail("lock: the PIN must be 4 digits");
    }
    settle(0.5);
    if (lock->pLockSetupController()) return fail("lock: the two PINs differ");
    std::cout << "PIN set\n";
    return 0;
}

int verify() {
    auto lock = startedLock();
    if (!lock) return failUnreadable();
    if (!lock->isActivated()) return fail("lock: no PIN is set");
    return unlockWithPin(*lock, "PIN: ", Tries::UntilInputEnds);
}

int remove() {
    auto lock = startedLock();
    if (!lock) return failUnreadable();
    if (!lock->isActivated()) return fail("lock: no PIN is set");
    if (int status = unlockWithPin(*lock, "PIN: ", Tries::One)) return status;
    lock->activate_withSettingsController(false, nullptr);
    if (lock->isActivated()) return fail("lock: the PIN could not be removed; see the log");
    std::cout << "PIN removed\n";
    return 0;
}

void registerLockCommands(CLI::App& app, HostContext& context) {
    auto* lock = app.add_subcommand("lock", "The app lock's PIN (read from stdin, never shown)");
    lock->require_subcommand(1);

    static bool json = false;
    auto* statusCommand = lock->add_subcommand("status", "Whether a PIN is set, a running lock-out, auto-lock, security, biometrics");
    statusCommand->add_flag("--json", json, "Print {\"activated\",\"lockedOutUntil\",\"autoLock\",\"security\",\"biometrics\"}");
    statusCommand->callback([&context] { context.action = [] { return status(json); }; });
    lock->add_subcommand("set-pin", "Set or change the PIN: the current one first when set, then the new one twice")
        ->callback([&context] { context.action = setPin; });
    lock->add_subcommand("verify", "Enter the PIN on the lock screen: exit 0 right, 1 wrong, 3 locked out")
        ->callback([&context] { context.action = verify; });
    lock->add_subcommand("remove", "Remove the PIN after entering it")->callback([&context] { context.action = remove; });
}

CommandGroup lockCommandsGroup("lock", registerLockCommands);

}  // namespace

}  // namespace velmora
