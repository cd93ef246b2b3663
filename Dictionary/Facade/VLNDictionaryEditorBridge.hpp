// The facade's answers to the editor, in plain types. The editor names its
// view of lookups like the dictionary's own types, so no source sees both
// sets of declarations: the editor's services call these functions.
#pragma once

#include "Platform/Foundation/Values/String.hpp"

#include <functional>

namespace VLNDictionaryEditorBridge {

struct Result {
    ns::String word;
    unsigned rating = 0;
    bool wiktionaryRating = false;
};

bool isValidLookupWord(const ns::String& word);
// A lookup of the shared facade; `done` runs on the main thread when it
// finishes (never when it is cancelled).
void lookUp(const ns::String& word, unsigned type, double delay, bool cancelPrior,
            std::function<void(const Result&)> done);
// The shared corpus's addText:.
void addTextToCorpus(const ns::String& text);

}  // namespace VLNDictionaryEditorBridge
