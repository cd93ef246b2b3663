// Answers the storage library's batch alerts on the command line.
#include "apps/velmora/AlertAnswerer.hpp"

#include "Dockra/Core/DXAlertIdentifiers.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Runtime/DispatchQueue.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Toolkit/Alerts/NYXAlertView.hpp"

#include <istream>
#include <ostream>
#include <string>
#include <utility>

namespace velmora {

namespace {

ns::String localized(const char16_t* key) { return ns::LocalizedString(ns::String(key), ns::String(u"Dockra")); }

bool is(const NYXAlertView& alert, const char16_t* identity) {
    return alert.accessibilityIdentifier() == ns::String(identity);
}

// Answers the lowest index with that title, or -1, which a caller must rule out before tapping.
ns::Integer buttonTitled(const NYXAlertView& alert, const ns::String& title) {
    for (ns::Integer i = 0; i < alert.numberOfButtons(); ++i) {
        if (alert.buttonTitleAtIndex(i) == title) return i;
    }
    return -1;
}

std::string textOrEmpty(const std::optional<ns::String>& value) { return value.value_or("").UTF8String(); }

}  // namespace

// Owned by the answerer and held weakly by the blocks it registers. The two streams are
// references, so they must outlive the answerer.
struct AlertAnswerer::State {
    Rule rule;
    std::istream& in;
    std::ostream& out;
    Echo echo;
    std::optional<std::string> failure;
    // The failed file's message while its error details are fetched.
    std::optional<std::string> pendingErrorMessage;
    std::optional<std::string> errorDetails;
    int skippedFailures = 0;
    std::optional<int> cancelAtBusy;
    int busyShown = 0;
};

// The State initialiser goes by position and must follow the order of the fields: the three empty
// braces are failure, pendingErrorMessage and errorDetails.
AlertAnswerer::AlertAnswerer(Rule rule, std::istream& in, std::ostream& out, Echo echo, std::optional<int> cancelAtBusy)
    : state_(std::make_shared<State>(State{rule, in, out, echo, {}, {}, {}, 0, cancelAtBusy, 0})) {
    std::weak_ptr<State> weakState = state_;
    observer_ = ns::NotificationCenter::defaultCenter().addObserverForName_object_usingBlock(
        NYXAlertViewDidShowNotification, {}, [weakState](const ns::Notification& notification) {
            // Held weakly, so the queued block does not keep a dismissed alert alive.
            std::weak_ptr<NYXAlertView> weakAlert = notification.object().objectAs<NYXAlertView>();
            // Answered on a later turn: the alert is still being shown now.
            ns::dispatchMain([weakState, weakAlert] {
                auto state = weakState.lock();
                auto alert = weakAlert.lock();
                // Either side may be gone by the time this turn comes, or the alert may have been
                // dismissed; then there is nothing to answer.
                if (state && alert && alert->isVisible()) answer(*state, *alert);
            });
        });
}

// Stops new notifications. A block already queued finds the state gone, as state_ is released
// after this body.
AlertAnswerer::~AlertAnswerer() { ns::NotificationCenter::defaultCenter().removeObserver(observer_); }

std::optional<std::string> AlertAnswerer::failure() const { return state_->failure; }

int AlertAnswerer::skippedFailures() const { return state_->skippedFailures; }

void AlertAnswerer::answer(State& state, NYXAlertView& alert) {
    // The busy alert goes away by itself when its file is done, unless the
    // user cancels it. The cancel takes effect at once, as if the alert's
    // dismissal took no time: answered a turn after showing, a local
    // operation has then done its work on disk and its answer is still to come.
    if (is(alert, dx_alert::kBusy)) {
        // With cancelAtBusy 2, the first busy alert counts to 1 and is left alone, the second
        // counts to 2 and is cancelled. An empty cancelAtBusy equals no number, so nothing is
        // cancelled.
        if (++state.busyShown == state.cancelAtBusy) {
            state.out << "Cancelled at " << textOrEmpty(alert.message()) << "\n";
            const ns::Integer index = alert.cancelButtonIndex();
            // The completion is taken out of the alert before the dismissal, so the dismissal
            // cannot run it as well; it is then called once by hand.
            NYXAlertCompletion cancelAction = std::exchange(alert.pCompletion, nullptr);
            alert.dismissWithClickedButtonIndex_animated(index, false);
            if (cancelAction) cancelAction(alert, index);
        }
        return;
    }
    const ns::Integer index = state.rule == Rule::Ask ? askOnTerminal(state, alert) : answerByRule(state, alert);
    alert.tapButtonAtIndex(index);
}

ns::Integer AlertAnswerer::askOnTerminal(State& state, NYXAlertView& alert) {
    state.out << textOrEmpty(alert.title()) << "\n";
    if (alert.message()) state.out << textOrEmpty(alert.message()) << "\n";
    for (ns::Integer i = 0; i < alert.numberOfButtons(); ++i) state.out << "  [" << i << "] " << textOrEmpty(alert.buttonTitleAtIndex(i)) << "\n";
    for (;;) {
        state.out << "Choice [0-" << alert.numberOfButtons() - 1 << "]: " << std::flush;
        std::string line;
        // At the end of the input asking again would loop forever, so the cancel button is chosen
        // and the reason kept for failure().
        if (!std::getline(state.in, line)) {
            state.out << "\n";
            state.failure = "no answer on standard input; the batch was cancelled";
            return alert.cancelButtonIndex();
        }
        if (state.echo == Echo::Yes) state.out << line << "\n";
        try {
            size_t used = 0;
            // stol stops after the number and throws when there is none or it is out of range. For
            // "2 " used is 1 and just a blank follows, so 2 is accepted; "2x" is asked again, and
            // "-1" fails the range check.
            const long choice = std::stol(line, &used);
            const bool onlyDigits = line.find_first_not_of(" \t\r", used) == std::string::npos;
            if (onlyDigits && choice >= 0 && choice < alert.numberOfButtons()) {
                // Skipping at a name clash is not a failed file, so the count goes up for the
                // operation error alert alone.
                if (is(alert, dx_alert::kOperationError) && alert.buttonTitleAtIndex(choice) == localized(u"DX_SkipFile_Button")) {
                    ++state.skippedFailures;
                }
                return choice;
            }
        } catch (const std::exception&) {
            // Not a number: asked again below.
        }
        state.out << "Please answer with one of the numbers shown.\n";
    }
}

// An operation error takes several alerts to answer: the first showing stores its message and taps
// the last button, the error info alert stores the details, and the next operation error alert
// cancels with both. The state carries these steps from one call to the next.
ns::Integer AlertAnswerer::answerByRule(State& state, NYXAlertView& alert) {
    const ns::Integer cancel = alert.cancelButtonIndex();
    if (is(alert, dx_alert::kNameClash)) {
        const char16_t* key = state.rule == Rule::Overwrite  ? u"DX_OverwriteFile_Button"
                              : state.rule == Rule::KeepBoth ? u"DX_KeepBothFiles_Button"
                                                             : u"DX_SkipFile_Button";
        // Buttons are found by their localized title, as their positions may differ. When this
        // alert lacks the wanted button, the batch is cancelled instead of getting another answer.
        const ns::Integer index = buttonTitled(alert, localized(key));
        if (index >= 0) return index;
        state.failure = "the name clash cannot be answered with " + textOrEmpty(localized(key)) + " here";
        return cancel;
    }
    if (is(alert, dx_alert::kOperationError)) {
        // The error's own description is one tap away; read it once, then end the batch.
        if (!state.errorDetails) {
            // Kept now, because the alert shown next carries the details as its own message.
            state.pendingErrorMessage = textOrEmpty(alert.message());
            return alert.numberOfButtons() - 1;
        }
        // Message "Upload failed" with details "No connection" becomes "Upload failed (No
        // connection)".
        state.failure = state.pendingErrorMessage.value_or("") + " (" + *state.errorDetails + ")";
        return cancel;
    }
    if (is(alert, dx_alert::kErrorInfo)) {
        state.errorDetails = textOrEmpty(alert.message());
        return alert.cancelButtonIndex();
    }
    // An alert no rule covers is cancelled, with its title in the failure, so the run does not
    // hang on it.
    state.failure = "unexpected alert \u201c" + textOrEmpty(alert.title()) + "\u201d; the batch was cancelled";
    return cancel;
}

}  // namespace velmora
