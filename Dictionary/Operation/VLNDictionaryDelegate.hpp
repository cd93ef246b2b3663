// What a lookup tells the one who asked for it, always on the main thread:
// zero or more updates while its lists grow, then done or cancelled. Every
// message is optional: the base class ignores it.
#pragma once

class VLNDictionaryOperation;

// VLNDictionaryLookupType: how much a lookup gathers. Corrections is a full
// lookup that ends with its corrections (no words ending with or containing
// the word, each a scan of the whole word database) and is not cached, for a
// caller that wants only the lists up to the corrections.
enum class VLNDictionaryLookupType : unsigned { Full = 0, RatingOnly = 1, Prediction = 2, Corrections = 3 };
// VLNDictionaryRating: what the lookup found out about the searched word.
enum class VLNDictionaryRating : unsigned { None = 0, Unknown = 1, Known = 2, Unclear = 3 };
// VLNDictionaryOperationState.
enum class VLNDictionaryOperationState : unsigned { Waiting = 0, Executing = 1, Done = 2, Cancelled = 3 };

class VLNDictionaryDelegate {
public:
    virtual ~VLNDictionaryDelegate() = default;
    virtual void lookUpDone(VLNDictionaryOperation&) {}
    virtual void lookUpUpdate(VLNDictionaryOperation&) {}
    virtual void lookUpCanceled(VLNDictionaryOperation&) {}
};
