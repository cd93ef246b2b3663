/*
 * Turns a tapped alert button back into the position of its text in `titles`: the completion asks
 * the alert for the tapped title, looks it up and hands the index to the answer.
 */
#include "Formats/Share/ShareChoice.hpp"

#include "Toolkit/Alerts/NYXAlertController.hpp"

namespace ShareChoice {

void ask(const ns::String& title, const ns::String& message, const ns::String& cancelTitle, const std::vector<ns::String>& titles,
         ns::Block<void(std::optional<std::size_t> chosen)> answer) {
    auto alert = NYXAlertController::alertWithTitle_message_cancelButtonTitle_otherButtonTitles(title, message, cancelTitle, titles);
    std::weak_ptr<NYXAlertController> weak = alert;
    alert->showWithCompletion([weak, titles, answer](ns::Object&, ns::Integer index) {
        auto shown = weak.lock();
        // Index 0 or below counts as cancel; so does an alert that is already gone, as it is held
        // weakly.
        const auto tapped = shown && index > 0 ? shown->buttonTitleAtIndex(index) : std::nullopt;
        std::optional<std::size_t> chosen;
        for (std::size_t i = 0; tapped && i < titles.size() && !chosen; ++i)
            if (titles[i] == *tapped) chosen = i;
        answer(chosen);
    });
}

}  // namespace ShareChoice
