// The DOCX list pass: a paragraph with a list level gets tabs for its level
// and a bullet (list id 1) or its number on that level; a nested list goes
// on one level below the list it interrupts.
//
// A list ends where the next paragraph has no level. (Testing whether the
// next "<w:p " comes before the next "<w:ilvl" ends it after every item of a
// document whose paragraphs carry attributes, as most do, so each number
// would read 1.)
#include "Formats/Converters/WordDocxScanning.hpp"

#include <algorithm>
#include <array>

namespace VLNWordPostProcessing {

namespace {

constexpr int cLevels = 20;
// A level adds at most this many tabs, whatever a file claims.
constexpr long long cMaxTabs = 20;

// The number between `start` and `end` inside the paragraph; nil when the element is missing.
std::optional<long long> elementValue(View paragraph, View start, View end, bool* isNumber) {
    const std::size_t at = paragraph.find(start);
    if (at == View::npos) return std::nullopt;
    const std::size_t valueStart = at + start.size();
    const std::size_t close = paragraph.find(end, valueStart);
    if (close == View::npos) return std::nullopt;
    View value = paragraph.substr(valueStart, close - valueStart);
    std::size_t i = 0;
    bool negative = false;
    if (i < value.size() && (value[i] == u'-' || value[i] == u'+')) negative = value[i++] == u'-';
    long long number = 0;
    const std::size_t digitsStart = i;
    for (; i < value.size() && value[i] >= u'0' && value[i] <= u'9'; ++i)
        number = std::min<long long>(number * 10 + (value[i] - u'0'), 1'000'000'000);
    *isNumber = i > digitsStart;
    return negative ? -number : number;
}

// Starts of paragraphs ("<w:p>" or "<w:p …>"), asked at increasing positions.
class ParagraphStarts {
public:
    explicit ParagraphStarts(View text) : text_(text), finder_(text, u"<w:p") {}
    std::size_t next(std::size_t from) {
        for (std::size_t at = finder_.next(from); at != View::npos; at = finder_.next(at + 1))
            if (at + 4 < text_.size() && (text_[at + 4] == u' ' || text_[at + 4] == u'>')) return at;
        return View::npos;
    }

private:
    View text_;
    ForwardFinder finder_;
};

}  // namespace

Text replaceListsIn(View text) {
    std::array<long long, cLevels> counters{};
    std::array<long long, cLevels> bases;
    bases.fill(-1);
    long long previousLevel = -1, previousList = -1;
    bool newList = true;

    ForwardFinder paragraphs(text, u"<w:pPr>"), paragraphEnds(text, u"</w:p>"), nextLevels(text, u"<w:ilvl");
    ParagraphStarts paragraphStarts(text);
    Text out;
    out.reserve(text.size());
    std::size_t copied = 0;
    for (std::size_t at = paragraphs.next(0); at != View::npos; at = paragraphs.next(copied)) {
        std::size_t end = paragraphEnds.next(at);
        if (end == View::npos) break;
        // A paragraph whose end tag went with its table cell ends where the next one starts.
        const std::size_t nextStart = paragraphStarts.next(at);
        const bool hasEndTag = nextStart == View::npos || end < nextStart;
        if (!hasEndTag) end = nextStart;
        const std::size_t endLength = hasEndTag ? 6 : 0;
        View paragraph = text.substr(at, end - at);
        bool levelIsNumber = false, listIsNumber = false;
        auto level = elementValue(paragraph, u"<w:ilvl w:val=\"", u"\"/>", &levelIsNumber);
        if (!level) {
            out.append(text.substr(copied, end + endLength - copied));
            copied = end + endLength;
            continue;
        }
        const long long v = levelIsNumber ? *level : 0;
        auto listId = elementValue(paragraph, u"<w:numId w:val=\"", u"\"/>", &listIsNumber);
        const long long m = listId && listIsNumber ? *listId : 1;
        const bool hasBase = m >= 0 && m < cLevels;
        long long effective = v;
        if (hasBase) {
            auto& base = bases[static_cast<std::size_t>(m)];
            if (newList) base = 0;
            else if (m != previousList && base == -1) base = previousLevel + 1;
            if (!newList) effective = base + v;
        }
        effective = std::max<long long>(effective, 0);
        previousLevel = effective;

        Text prefix(static_cast<std::size_t>(std::min(effective, cMaxTabs)), u'\t');
        if (m == 1 || effective >= cLevels) {
            prefix += u"\u2022 ";
        } else {
            const std::string number = std::to_string(++counters[static_cast<std::size_t>(effective)]) + ". ";
            prefix.append(number.begin(), number.end());
        }
        out.append(text.substr(copied, at - copied));
        out += prefix;
        out.append(text.substr(at + 7, end - at - 7));
        if (hasEndTag) out += u"\n";
        copied = end + endLength;

        // The list goes on when the next paragraph has a level too.
        const std::size_t nextParagraph = paragraphStarts.next(copied);
        const std::size_t afterNext = nextParagraph == View::npos ? View::npos : paragraphStarts.next(nextParagraph + 1);
        const std::size_t nextLevel = nextParagraph == View::npos ? View::npos : nextLevels.next(nextParagraph);
        newList = nextLevel == View::npos || nextLevel >= afterNext;
        if (newList) {
            counters.fill(0);
            bases.fill(-1);
            out += u"\n";
        }
        previousList = m;
    }
    out.append(text.substr(copied));
    return out;
}

}  // namespace VLNWordPostProcessing
