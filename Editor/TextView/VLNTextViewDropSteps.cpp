/*
 * Registers the script verbs drag, drop and drop-items, which play text drags and drops on a
 * session's text view. Each verb has a check that judges the argument alone and a run that parses
 * it again, tests positions against the current text and hands the gesture to TextDragDropDriver.
 * Both answer with an empty optional on success and a message on failure. run dereferences the
 * parse result untested, so it needs an argument that its check accepts.
 */
#include "Editor/TextView/VLNTextViewDropSteps.hpp"

#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/UI/DriverTextDragDrop.hpp"
#include "Platform/UI/StepScript.hpp"
#include "Platform/UI/TextView.hpp"

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace VLNTextViewDropSteps {

namespace {

using Answer = std::optional<ns::String>;
using Session = ui::testing::StepSession;

// Positions are whole numbers of at most 12 digits.
std::optional<ns::Integer> position(const std::string& word) {
    // Signs are refused as well, so a position is never negative, and the digit limit keeps
    // strtoll clear of overflow.
    if (word.empty() || word.size() > 12 || word.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    return static_cast<ns::Integer>(std::strtoll(word.c_str(), nullptr, 10));
}

// The leading positions of the argument and the rest of the line after them.
struct Parsed {
    std::vector<ns::Integer> numbers;
    ns::String rest;
};

// Reads count numbers from the front, skipping the spaces before each. withText demands a
// non-empty rest; without it only spaces may follow the numbers.
std::optional<Parsed> parse(const ns::String& argument, std::size_t count, bool withText) {
    const std::string line = argument.UTF8String();
    std::size_t at = 0;
    Parsed parsed;
    for (std::size_t i = 0; i < count; ++i) {
        at = line.find_first_not_of(' ', at);
        if (at == std::string::npos) return std::nullopt;
        std::size_t end = line.find(' ', at);
        auto number = position(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (!number) return std::nullopt;
        parsed.numbers.push_back(*number);
        at = end == std::string::npos ? line.size() : end;
    }
    // Only one separating space is removed; further ones belong to the text. With count 1, "5  hi"
    // gives 5 and " hi".
    std::string rest = at < line.size() ? line.substr(at + 1) : std::string();
    if (!withText && rest.find_first_not_of(' ') != std::string::npos) return std::nullopt;
    if (withText && rest.empty()) return std::nullopt;
    parsed.rest = ns::String(rest);
    return parsed;
}

Answer outside(const char* what, ns::Integer value, ns::Integer length) {
    return ns::stringWithFormat("%s %ld is outside the text (length %ld)", what, value, length);
}

// Items of another app: styled when the text carries the markup's marker
// comment is left to the editor, which reads such text as markup.
Answer dropTexts(Session& session, ns::Integer to, const std::vector<ns::String>& texts) {
    auto view = session.textView();
    if (!view) return ns::String(u"no text view to drop on");
    // A position equal to the length is accepted and means dropping at the very end.
    if (to > view->text().length()) return outside("drop position", to, view->text().length());
    std::vector<ui::DragItemPtr> items;
    for (const auto& text : texts) items.push_back(ui::testing::TextDragDropDriver::plainItem(text));
    ui::testing::TextDragDropDriver dnd(session.driver());
    auto drop = dnd.dropItems(view, ui::testing::TextDragDropDriver::pointForPosition(*view, to), items);
    if (drop->state() == ui::TextDrop::State::Refused) return ns::String(u"the text view refused the drop");
    return std::nullopt;
}

// Splitting comes before unescaping, so a bar that unescaping produces does not separate items.
// One item that cannot be unescaped fails the whole list, and check then answers with message.
std::optional<std::vector<ns::String>> unescapedItems(const ns::String& text, bool split, ns::String* message) {
    std::vector<ns::String> items;
    std::string whole = text.UTF8String();
    std::vector<std::string> parts;
    if (split) {
        std::stringstream in(whole);
        for (std::string part; std::getline(in, part, '|');) parts.push_back(part);
        // getline yields no part after a trailing bar, so "a|" would give one item; the empty
        // second one is added here. "a||b" gives three without this help.
        if (!whole.empty() && whole.back() == '|') parts.push_back({});
    } else {
        parts.push_back(whole);
    }
    for (const auto& part : parts) {
        auto item = ui::testing::StepScript::unescape(ns::String(part), message);
        if (!item) return std::nullopt;
        items.push_back(*item);
    }
    return items;
}

void registerDropVerb(const ns::String& name, bool split) {
    ui::testing::StepVerb verb;
    const ns::String usage = ns::stringWithFormat("%@ needs a position and text", name);
    // usage and split are captured by value because the lambdas live on in the registered verb
    // after this call returns.
    verb.check = [usage, split](const ns::String& argument) -> Answer {
        auto parsed = parse(argument, 1, true);
        if (!parsed) return usage;
        ns::String message;
        if (!unescapedItems(parsed->rest, split, &message)) return message;
        return std::nullopt;
    };
    verb.run = [split](Session& session, const ns::String& argument) -> Answer {
        auto parsed = parse(argument, 1, true);
        ns::String message;
        auto items = unescapedItems(parsed->rest, split, &message);
        return dropTexts(session, parsed->numbers[0], *items);
    };
    ui::testing::StepScript::registerVerb(name, std::move(verb));
}

}  // namespace

void registerStepVerbs() {
    ui::testing::StepVerb drag;
    drag.check = [](const ns::String& argument) -> Answer {
        if (!parse(argument, 3, false)) return ns::String(u"drag needs FROM LENGTH TO (positions in the text)");
        return std::nullopt;
    };
    drag.run = [](Session& session, const ns::String& argument) -> Answer {
        auto view = session.textView();
        if (!view) return ns::String(u"no text view to drag in");
        const auto numbers = parse(argument, 3, false)->numbers;
        const ns::Integer from = numbers[0], length = numbers[1], to = numbers[2], textLength = view->text().length();
        if (length == 0) return ns::String(u"drag needs at least one character");
        // Comparing length with what is left after from also refuses a start at the very end,
        // since length is at least 1 here. In a text of 10, from 8 with length 5 fails because 5
        // is more than 2.
        if (from > textLength || length > textLength - from)
            return ns::stringWithFormat("drag range %ld+%ld is outside the text (length %ld)", from, length, textLength);
        if (to > textLength) return outside("drop position", to, textLength);
        ui::testing::TextDragDropDriver dnd(session.driver());
        // The same view is source and target, and the target point is worked out before the drag
        // starts, so TO counts in the text as it stands with the dragged characters still in
        // place.
        auto drop = dnd.dragText(view, {from, length}, view, ui::testing::TextDragDropDriver::pointForPosition(*view, to));
        if (!drop) return ns::String(u"the text could not be dragged");
        if (drop->state() == ui::TextDrop::State::Refused) return ns::String(u"the text view refused the drop");
        return std::nullopt;
    };
    ui::testing::StepScript::registerVerb(u"drag", std::move(drag));
    registerDropVerb(u"drop", false);
    registerDropVerb(u"drop-items", true);
}

}  // namespace VLNTextViewDropSteps
