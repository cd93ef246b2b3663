// The system's events as steps.
#include "App/AppSteps.hpp"

#include "Platform/Foundation/StyledText/AttributedString.hpp"
#include "Platform/Foundation/Text/CharacterSet.hpp"
#include "Platform/Text/ParagraphStyle.hpp"
#include "Platform/Text/TextTab.hpp"
#include "Platform/UI/Application.hpp"
#include "Platform/UI/StepScript.hpp"
#include "Platform/UI/SystemSound.hpp"
#include "Platform/UI/TextSize.hpp"
#include "Platform/UI/TextView.hpp"

#include <cstdlib>
#include <functional>
#include <sstream>
#include <vector>

namespace velmora::AppSteps {

namespace {

using Answer = std::optional<ns::String>;

// A plain decimal number within the system's text sizes, else nil.
std::optional<double> textSize(const ns::String& argument) {
    // The text must hold digits and points only. This test comes before strtod because strtod
    // alone would also take leading blanks, signs, exponents, hexadecimal and "inf"; so " 17",
    // "+17" and "1e1" are all refused here.
    const std::string text = argument.UTF8String();
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) return std::nullopt;
    char* end = nullptr;
    const double size = std::strtod(text.c_str(), &end);
    // strtod stops at the first character it cannot use, so "1.2.3" leaves end on the second point
    // and "." leaves it at the start; both give nil. The bounds themselves are accepted, so with
    // the 6 to 53 named below, "6" and "53" pass and "53.5" does not.
    if (*end != '\0' || size < ui::TextSize::cSmallestBodyFontPointSize || size > ui::TextSize::cLargestBodyFontPointSize)
        return std::nullopt;
    return size;
}

const ns::String kParagraphSubject = u"paragraph";

// The paragraph style at the caret of the session's text view (the typing
// style's in an empty text) as one JSON text; a paragraph without a style of
// its own is laid out with the default one, so that one is shown.
std::string paragraphJSON(const ui::TextView& view) {
    const auto& text = view.attributedText();
    ns::Id style;
    if (text.length() > 0) {
        // A caret behind the last character has a location equal to the length, where there is no
        // attribute to read. In a text of 5 characters a caret at 5 therefore reads index 4, the
        // end of the last paragraph.
        const ns::Integer at = std::min<ns::Integer>(view.selectedRange().location, text.length() - 1);
        style = text.attribute_atIndex_effectiveRange(ns::ParagraphStyleAttributeName, at, nullptr);
    } else {
        style = view.typingAttributes().objectForKey(ns::ParagraphStyleAttributeName);
    }
    std::shared_ptr<const ui::ParagraphStyle> paragraph = style.objectAs<const ui::ParagraphStyle>();
    if (!paragraph) paragraph = ui::ParagraphStyle::defaultParagraphStyle();
    std::ostringstream out;
    out << "{\"first_line_indent\": " << paragraph->firstLineHeadIndent() << ", \"head_indent\": " << paragraph->headIndent()
        << ", \"default_tab_interval\": " << paragraph->defaultTabInterval() << ", \"tab_stops\": [";
    // Puts the comma before each tab but the first, so stops at 28 and 56 give [28, 56] and a
    // paragraph without stops gives [].
    bool first = true;
    for (const auto& tab : paragraph->tabStops()) {
        out << (first ? "" : ", ") << tab->location();
        first = false;
    }
    out << "]}";
    return out.str();
}

// The system sounds the run has played, one line each: "sound: FILE" (the
// file's name), or "sound: ID" for a built-in one.
std::string playedSoundsText() {
    std::ostringstream out;
    const auto played = ui::SystemSounds::playedSounds();
    for (std::size_t i = 0; i < played.size(); ++i) {
        // The line break goes between sounds, with none after the last, because print gets the
        // whole list as one text and may end the line itself.
        if (i) out << "\n";
        out << "sound: ";
        if (played[i].path.isEmpty()) out << played[i].soundID;
        else out << played[i].path.lastPathComponent().UTF8String();
    }
    return played.empty() ? std::string("(no sounds)") : out.str();
}

// The app's own subjects of "dump"; the others go on to the verb registered before.
using DumpSubject = std::function<Answer(ui::testing::StepSession&, const std::function<void(const std::string&)>&)>;
// Built on the first call and kept for the rest of the process without changes, so pointers to its
// entries stay valid for dumpSubjectNamed.
const std::vector<std::pair<ns::String, DumpSubject>>& dumpSubjects() {
    static const std::vector<std::pair<ns::String, DumpSubject>> subjects = {
        {kParagraphSubject,
         [](ui::testing::StepSession& session, const std::function<void(const std::string&)>& print) -> Answer {
             auto view = session.textView();
             // A text as the answer is the reason the step failed; nil means it went well.
             if (!view) return ns::String(u"no text view is shown");
             // An empty print function is allowed and drops the output, since calling it would
             // throw.
             if (print) print(paragraphJSON(*view));
             return std::nullopt;
         }},
        {u"sounds",
         [](ui::testing::StepSession&, const std::function<void(const std::string&)>& print) -> Answer {
             if (print) print(playedSoundsText());
             return std::nullopt;
         }},
    };
    return subjects;
}

// Blanks around the subject are ignored, so " sounds " finds "sounds". Nil means the subject is
// not one of the app's, which makes the verb fall back on the earlier one.
const DumpSubject* dumpSubjectNamed(const ns::String& argument) {
    const ns::String subject = argument.stringByTrimmingCharactersInSet(ns::CharacterSet::whitespaceCharacterSet());
    for (const auto& [name, run] : dumpSubjects())
        if (name == subject) return &run;
    return nullptr;
}

void registerDumpSubjects(std::function<void(const std::string&)> print) {
    using ui::testing::StepScript;
    std::optional<ui::testing::StepVerb> before;
    // Copied, so that the closures below own the earlier verb and do not depend on the registry
    // entry this function registers anew. After a second call the copy is this file's own verb,
    // which still passes foreign subjects further back.
    if (auto* verb = StepScript::verbNamed(u"dump")) before = *verb;
    ui::testing::StepVerb verb;
    verb.check = [before](const ns::String& argument) -> Answer {
        // The check and the run use the same lookup, so a subject accepted here as the app's own
        // is also run as such.
        if (dumpSubjectNamed(argument)) return std::nullopt;
        if (before) return before->check(argument);
        return ns::String(u"dump needs \"paragraph\" or \"sounds\"");
    };
    verb.run = [before, print](ui::testing::StepSession& session, const ns::String& argument) -> Answer {
        if (const DumpSubject* subject = dumpSubjectNamed(argument)) return (*subject)(session, print);
        // The earlier verb gets the argument untrimmed, just as it was written in the step.
        return before ? before->run(session, argument) : Answer(u"dump needs \"paragraph\" or \"sounds\"");
    };
    // Must stay after the lookup of the earlier verb; the other way round, the lookup would find
    // this verb, and foreign subjects would no longer reach the earlier one.
    StepScript::registerVerb(u"dump", std::move(verb));
}

}  // namespace

void registerStepVerbs(std::function<void(const std::string&)> print) {
    using ui::testing::StepScript;
    using ui::testing::StepSession;
    StepScript::registerVerb(u"text-size", {[](const ns::String& argument) -> Answer {
                                                if (!textSize(argument)) return ns::String(u"text-size needs points from 6 to 53");
                                                return std::nullopt;
                                            },
                                            [](StepSession&, const ns::String& argument) -> Answer {
                                                // Relies on the check above having accepted this
                                                // same argument, as an empty optional must not be
                                                // dereferenced. Both call textSize, so a change to
                                                // the accepted range holds for both.
                                                ui::TextSize::setPreferredBodyFontPointSize(*textSize(argument));
                                                return std::nullopt;
                                            }});
    registerDumpSubjects(std::move(print));
}

}  // namespace velmora::AppSteps
