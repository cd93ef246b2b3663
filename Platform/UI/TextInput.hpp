// Text positions and ranges of the text input protocol: opaque to their
// users, here a UTF-16 offset from the start of the document and a pair of
// them. Views hand them out and take them back; callers compare them through
// the view (offsetFromPosition_toPosition).
#pragma once

#include "Platform/Foundation/Values/Object.hpp"
#include "Platform/Foundation/Values/Range.hpp"

#include <memory>

namespace ui {

class TextPosition;
class TextRange;
using TextPositionPtr = std::shared_ptr<const TextPosition>;
using TextRangePtr = std::shared_ptr<const TextRange>;

class TextPosition : public ns::Object {
public:
    explicit TextPosition(ns::Integer offset) : offset_(offset) {}
    ns::String className() const override { return u"UITextPosition"; }
    ns::Integer offset() const { return offset_; }
    bool isEqual(const ns::Object& other) const override {
        auto* position = dynamic_cast<const TextPosition*>(&other);
        return position && position->offset_ == offset_;
    }

private:
    ns::Integer offset_;
};

class TextRange : public ns::Object {
public:
    TextRange(TextPositionPtr start, TextPositionPtr end) : start_(std::move(start)), end_(std::move(end)) {}
    // The range of UTF-16 units from `location`, `length` long.
    static TextRangePtr withRange(ns::Range range) {
        return std::make_shared<TextRange>(std::make_shared<TextPosition>(range.location),
                                           std::make_shared<TextPosition>(range.location + range.length));
    }
    ns::String className() const override { return u"UITextRange"; }
    const TextPositionPtr& start() const { return start_; }
    const TextPositionPtr& end() const { return end_; }
    bool isEmpty() const { return start_->offset() == end_->offset(); }
    ns::Range range() const { return {start_->offset(), end_->offset() - start_->offset()}; }

private:
    TextPositionPtr start_;
    TextPositionPtr end_;
};

// Which way from a position a direction question looks.
enum class TextStorageDirection { Forward = 0, Backward = 1 };

// A piece of a recognised dictation: its text (the platform offers
// alternatives too; the best one is all the text view uses).
struct DictationPhrase {
    ns::String text;
};

// How the software keyboard behaves for an input (the platform's values).
enum class TextAutocapitalizationType { None = 0, Words = 1, Sentences = 2, AllCharacters = 3 };
enum class TextAutocorrectionType { Default = 0, No = 1, Yes = 2 };
enum class TextSpellCheckingType { Default = 0, No = 1, Yes = 2 };
enum class KeyboardType { Default = 0, ASCIICapable = 1, URL = 3, NumberPad = 4, EmailAddress = 7 };
enum class KeyboardAppearance { Default = 0, Dark = 1, Light = 2 };
enum class ReturnKeyType { Default = 0, Go = 1, Search = 6, Done = 9 };

struct TextInputTraits {
    TextAutocapitalizationType autocapitalizationType = TextAutocapitalizationType::Sentences;
    TextAutocorrectionType autocorrectionType = TextAutocorrectionType::Default;
    TextSpellCheckingType spellCheckingType = TextSpellCheckingType::Default;
    KeyboardType keyboardType = KeyboardType::Default;
    ReturnKeyType returnKeyType = ReturnKeyType::Default;
    bool secureTextEntry = false;
};

}  // namespace ui
