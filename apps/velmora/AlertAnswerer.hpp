// The host's stand-in for the user at the storage library's batch alerts:
// it asks on the terminal (numbered buttons, the choice read from standard
// input) or answers by a fixed rule. Busy alerts are left to the code that
// shows them, unless the user's cancel at one of them is asked for.
#pragma once

#include "Platform/Foundation/Values/Object.hpp"

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

class NYXAlertView;

namespace velmora {

class AlertAnswerer {
public:
    // With a rule other than Ask, a name clash gets that answer and a failed
    // file ends the batch with the error as the answerer's failure.
    enum class Rule { Ask, Overwrite, KeepBoth, Skip };

    // Answers every alert shown from now until it is destroyed. Answers read
    // from a file or pipe are echoed, so the output reads like a terminal session.
    enum class Echo { No, Yes };
    // `cancelAtBusy`: the busy alert (counting from 1) whose Cancel is tapped.
    AlertAnswerer(Rule rule, std::istream& in, std::ostream& out, Echo echo, std::optional<int> cancelAtBusy = std::nullopt);
    ~AlertAnswerer();
    AlertAnswerer(const AlertAnswerer&) = delete;
    AlertAnswerer& operator=(const AlertAnswerer&) = delete;

    // Why the answers ended the batch (the error, or no answer on the input); nil otherwise.
    std::optional<std::string> failure() const;
    // Files whose failure the user answered with skip.
    int skippedFailures() const;

private:
    struct State;
    static void answer(State& state, NYXAlertView& alert);
    static ns::Integer askOnTerminal(State& state, NYXAlertView& alert);
    static ns::Integer answerByRule(State& state, NYXAlertView& alert);

    std::shared_ptr<State> state_;
    ns::ObjectPtr observer_;
};

}  // namespace velmora
