// The service table and the text fitting of social posts and text messages.
#include "Formats/Share/VLNShareTextFitting.hpp"

#include "Platform/Foundation/Text/CharacterSet.hpp"
#include "Platform/Services/Controllers/SocialComposeSheet.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Ranges.hpp"

#include <string>

namespace VLNShareTextFitting {

namespace {

std::u16string unitsOf(const ns::String& text) {
    std::u16string units;
    units.reserve(static_cast<std::size_t>(text.length()));
    for (ns::Integer i = 0; i < text.length(); ++i) units.push_back(text.characterAtIndex(i));
    return units;
}

ns::String trimEnd(const ns::String& text, const ns::CharacterSet& set) {
    ns::Integer end = text.length();
    while (end > 0 && set.characterIsMember(text.characterAtIndex(end - 1))) --end;
    return text.substringToIndex(end);
}

// Newlines are not in this set, so trimming with it keeps line breaks at the ends.
const ns::CharacterSet& blanks() {
    static const ns::CharacterSet set = ns::CharacterSet::whitespaceCharacterSet();
    return set;
}

const ns::CharacterSet& breakCharacters() {
    static const ns::CharacterSet set = [] {
        ns::CharacterSet made = ns::CharacterSet::whitespaceAndNewlineCharacterSet();
        made.formUnionWithCharacterSet(ns::CharacterSet::punctuationCharacterSet());
        return made;
    }();
    return set;
}

}  // namespace

std::optional<VLNShareService> serviceForType(const ns::String& serviceType) {
    if (serviceType == svc::SocialServiceTypeTwitter) return VLNShareService{serviceType, 140, false, 5, true, true};
    if (serviceType == svc::SocialServiceTypeSinaWeibo) return VLNShareService{serviceType, 280, false, 5, true, true};
    if (serviceType == svc::SocialServiceTypeTencentWeibo) return VLNShareService{serviceType, 140, true, 1, false, true};
    if (serviceType == cServiceTypeSendTextMessage) return VLNShareService{serviceType, 960, false, 5, false, false};
    return std::nullopt;
}

ns::String trimmedText(const VLNShareService& service, const ns::String& text) {
    std::u16string units = unitsOf(text);
    // Flattening comes before the trim, so that line breaks at the ends become spaces the trim
    // removes, and a CR LF pair becomes two spaces that collapse into one: "a\r\n\tb\n" ends as "a
    // b".
    if (service.flattensLines) {
        const ns::CharacterSet newlines = ns::CharacterSet::newlineCharacterSet();
        for (char16_t& unit : units)
            if (unit == u'\t' || newlines.characterIsMember(unit)) unit = u' ';
    }
    ns::String trimmed = ns::String(units).stringByTrimmingCharactersInSet(blanks());
    // One pass collapses every run: the same result as replacing double
    // blanks until none is left.
    std::u16string collapsed;
    for (ns::Integer i = 0; i < trimmed.length(); ++i) {
        const char16_t unit = trimmed.characterAtIndex(i);
        if (unit == u' ' && !collapsed.empty() && collapsed.back() == u' ') continue;
        collapsed.push_back(unit);
    }
    return ns::String(collapsed);
}

// Without word counting the unit is UTF-16, so an emoji outside the basic plane counts as two.
ns::Integer count(const VLNShareService& service, const ns::String& text) {
    return service.countsWords ? NSString_NYXAdditions::wordCountInRange(text, {0, text.length()}) : text.length();
}

// The photo's cost is taken in the unit count() uses, so the two results can be compared.
ns::Integer effectiveLimit(const VLNShareService& service, bool withPhoto) {
    if (!withPhoto) return service.limit;
    return service.limit - (service.countsWords ? cImageCostWords : cImageCostCharacters);
}

// The longest text a chain of messages carries when each cut falls at its latest place. With a
// limit of 140 and 5 messages, the first holds 136, three middle ones 132 each and the last 136:
// 668 = 132 * 5 + 8. A single message gets the full 140.
ns::Integer cap(const VLNShareService& service, bool withPhoto) {
    return (service.limit - 8) * service.messages + 8 - (withPhoto ? cImageCostCharacters : 0);
}

// Moves a cut inside a composed character back to its start and leaves one on a boundary alone.
// Cuts out of range are clamped to 0 or the length.
ns::Integer characterStartAtOrBefore(const ns::String& text, ns::Integer cut) {
    if (cut <= 0 || cut >= text.length()) return std::max<ns::Integer>(0, std::min(cut, text.length()));
    const ns::Integer start = text.rangeOfComposedCharacterSequenceAtIndex(cut).location;
    if (start > 0 || cut == 0) return start;
    // One character longer than the whole cut: keep at least the surrogate pair whole.
    const auto low = text.characterAtIndex(cut);
    const auto high = text.characterAtIndex(cut - 1);
    const bool insidePair = low >= 0xDC00 && low <= 0xDFFF && high >= 0xD800 && high <= 0xDBFF;
    return insidePair ? cut - 1 : cut;
}

// The mark comes on top of `keep`, so the caller must leave room for it.
ns::String shortenedToLength(const ns::String& text, ns::Integer keep) {
    return text.substringToIndex(characterStartAtOrBefore(text, keep)).stringByAppendingString(cContinuationMark);
}

// Cuts right after the last counted word, so punctuation following it goes too. The first word is
// kept even when `words` is 0 or less; a text without words gives just the mark.
ns::String shortenedToWords(const ns::String& text, ns::Integer words) {
    ns::Integer seen = 0;
    ns::Integer end = 0;
    text.enumerateSubstringsInRange_options_usingBlock(
        {0, text.length()}, ns::StringEnumerationByWords | ns::StringEnumerationSubstringNotRequired,
        [&](const std::optional<ns::String>&, ns::Range word, ns::Range, bool* stop) {
            end = word.max();
            if (++seen >= words) *stop = true;
        });
    return text.substringToIndex(end).stringByAppendingString(cContinuationMark);
}

// Takes one message off the text and returns it with the rest, nil when nothing is left; the rest
// goes back in with isFollowUp set. With a chunk of 140, no photo and no blanks or punctuation,
// 300 units go out as 136, 132 and 32, marks not counted.
Piece nextMessage(const ns::String& original, ns::Integer chunk, bool withPhoto, bool isFollowUp) {
    const ns::Integer size = withPhoto ? chunk - cImageCostCharacters : chunk;
    const ns::String text = original.stringByTrimmingCharactersInSet(blanks());
    const ns::Integer length = text.length();
    if (!isFollowUp && length <= size) return {text, std::nullopt};
    if (isFollowUp && length <= size - 4) return {cLeadInMark.stringByAppendingString(text), std::nullopt};
    // Holds back 4 units for the mark after the text, and in a follow-up 4 more for the lead-in.
    const ns::Integer cut = characterStartAtOrBefore(text, isFollowUp ? size - 8 : size - 4);

    ns::Integer breakAt = cut;
    // Prefers the last blank, newline or punctuation mark before the cut, if it lies within
    // cBreakWindow units. A cut smaller than the window is not moved, and a break at 0 is ignored
    // because it would leave the head empty.
    const ns::Range found = text.rangeOfCharacterFromSet_options_range(breakCharacters(), ns::BackwardsSearch, {0, cut});
    if (found.location != ns::NotFound && found.location > 0 && cut >= cBreakWindow && found.location >= cut - cBreakWindow)
        breakAt = characterStartAtOrBefore(text, found.location);
    if (breakAt <= 0) breakAt = cut;

    const ns::String head = trimEnd(text.substringToIndex(breakAt), blanks());
    ns::String message = isFollowUp ? cLeadInMark.stringByAppendingString(head) : head;
    // After a break the rest starts with the break character itself: the next call trims a blank,
    // while punctuation opens the next message. The text was trimmed above, so the rest is never
    // just blanks.
    return {message.stringByAppendingString(cContinuationMark), text.substringFromIndex(breakAt)};
}

}  // namespace VLNShareTextFitting
