// Fitting a text to a social service or to text messages: the table of
// services, flattening and trimming, counting, shortening and cutting the
// next message of a chain. Lengths count UTF-16 units, words the platform's
// word enumeration; every cut moves back to the start of a user-perceived
// character, so no emoji or accented letter is broken apart.
//
// Example (a tweet chain of a long text):
//   auto tweet = *VLNShareTextFitting::serviceForType(svc::SocialServiceTypeTwitter);
//   ns::String text = VLNShareTextFitting::trimmedText(tweet, original);
//   auto first = VLNShareTextFitting::nextMessage(text, 140, false, false);   // "... ..." and the rest
#pragma once

#include "Platform/Foundation/Values/String.hpp"

#include <optional>

struct VLNShareService {
    ns::String type;
    ns::Integer limit = 0;       // L
    bool countsWords = false;
    ns::Integer messages = 1;    // N
    bool flattensLines = false;  // newlines and tabs become blanks
    bool offersPhoto = false;
};

namespace VLNShareTextFitting {

inline const ns::String cServiceTypeSendEmailText = u"ServiceTypeSendEmailText";
inline const ns::String cServiceTypeSendTextMessage = u"ServiceTypeSendTextMessage";
inline const ns::String cContinuationMark = u" ...";
inline const ns::String cLeadInMark = u"... ";
constexpr ns::Integer cImageCostCharacters = 23;
constexpr ns::Integer cImageCostWords = 5;
constexpr ns::Integer cSingleTextMessage = 160;
constexpr ns::Integer cBreakWindow = 20;

// nil for e-mail text and unknown types.
std::optional<VLNShareService> serviceForType(const ns::String& serviceType);

// Newlines and tabs to blanks (where the service asks), blanks and tabs
// trimmed at both ends, runs of blanks collapsed.
ns::String trimmedText(const VLNShareService& service, const ns::String& text);
// C: UTF-16 length or words.
ns::Integer count(const VLNShareService& service, const ns::String& text);
// E: the limit less the photo's cost.
ns::Integer effectiveLimit(const VLNShareService& service, bool withPhoto);
// Cap: the most text N messages carry (character unit).
ns::Integer cap(const VLNShareService& service, bool withPhoto);
// The text cut to `keep` units (moved back to a character start) + " ...".
ns::String shortenedToLength(const ns::String& text, ns::Integer keep);
// The text up to the end of its `words`-th word + " ...".
ns::String shortenedToWords(const ns::String& text, ns::Integer words);
// The largest position ≤ `cut` that starts a user-perceived character; when
// that would leave nothing, only a surrogate pair is kept whole.
ns::Integer characterStartAtOrBefore(const ns::String& text, ns::Integer cut);

struct Piece {
    ns::String message;
    std::optional<ns::String> rest;
};
// The next message of a chain: chunk less the photo's cost, marks for a
// continued or continuing message, a break at a blank, newline or
// punctuation within the break window before the cut.
Piece nextMessage(const ns::String& text, ns::Integer chunk, bool withPhoto, bool isFollowUp);

}  // namespace VLNShareTextFitting
