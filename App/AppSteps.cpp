// The system's events as steps.
#include "App/AppSteps.hpp"

#include "Platform/Foundation/StyledText/AttributedString.hpp"
#include "Platform/Foundation/Text/CharacterSet.hpp"
#include "Platform/Text/ParagraphStyle.hpp"
#include "Platform/Text/TextTab.hpp"
#include "Platform/UI/Application.hpp"
#include "Platform/UI/StepScript.hpp"
#include "Platform/UI/TextSize.hpp"
#include "Platform/UI/TextView.hpp"

#include <cstdlib>
#include <functional>
#include <sstream>

namespace velmora::AppSteps {

namespace {

using Answer = std::optional<ns::String>;

// A plain decimal number within the system's text sizes, else nil.
std::optional<double> textSize(const ns::String& argument) {
    const std::string text = argument.UTF8String();
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) return std::nullopt;
    char* end = nullptr;
    const double size = std::strtod(text.c_str(), &end);
    if (*end != '\0' || size < ui::TextSize::cSmallestBodyFontPointSize || size > ui::TextSize::cLargestBodyFontPointSize)
        return std::nullopt;
    return size;
}

const ns::String kParagraphSubject = u"paragraph";

bool isParagraphSubject(const ns::String& argument) {
    return argument.stringByTrimmingCharactersInSet(ns::CharacterSet::whitespaceCharacterSet()) == kParagraphSubject;
}

// The paragraph style at the caret of the session's text view (the typing
// style's in an empty text) as one JSON text.
std::optional<std::string> paragraphJSON(const ui::TextView& view) {
    const auto& text = view.attributedText();
    ns::Id style;
    if (text.length() > 0) {
        const ns::Integer at = std::min<ns::Integer>(view.selectedRange().location, text.length() - 1);
        style = text.attribute_atIndex_effectiveRange(ns::ParagraphStyleAttributeName, at, nullptr);
    } else {
        style = view.typingAttributes().objectForKey(ns::ParagraphStyleAttributeName);
    }
    auto paragraph = style.objectAs<const ui::ParagraphStyle>();
    if (!paragraph) return std::nullopt;
    std::ostringstream out;
    out << "{\"first_line_indent\": " << paragraph->firstLineHeadIndent() << ", \"head_indent\": " << paragraph->headIndent()
        << ", \"default_tab_interval\": " << paragraph->defaultTabInterval() << ", \"tab_stops\": [";
    bool first = true;
    for (const auto& tab : paragraph->tabStops()) {
        out << (first ? "" : ", ") << tab->location();
        first = false;
    }
    out << "]}";
    return out.str();
}

// "dump paragraph" joins the subjects of the dump verb registered before.
void registerDumpParagraph(std::function<void(const std::string&)> print) {
    using ui::testing::StepScript;
    std::optional<ui::testing::StepVerb> before;
    if (auto* verb = StepScript::verbNamed(u"dump")) before = *verb;
    ui::testing::StepVerb verb;
    verb.check = [before](const ns::String& argument) -> Answer {
        if (isParagraphSubject(argument)) return std::nullopt;
        if (before) return before->check(argument);
        return ns::String(u"dump needs \"paragraph\"");
    };
    verb.run = [before, print](ui::testing::StepSession& session, const ns::String& argument) -> Answer {
        if (!isParagraphSubject(argument)) return before ? before->run(session, argument) : Answer(u"dump needs \"paragraph\"");
        auto view = session.textView();
        if (!view) return ns::String(u"no text view is shown");
        auto json = paragraphJSON(*view);
        if (!json) return ns::String(u"the text at the caret has no paragraph style");
        if (print) print(*json);
        return std::nullopt;
    };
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
                                                ui::TextSize::setPreferredBodyFontPointSize(*textSize(argument));
                                                return std::nullopt;
                                            }});
    registerDumpParagraph(std::move(print));
}

}  // namespace velmora::AppSteps
