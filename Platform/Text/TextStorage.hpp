// The text storage: a mutable attributed string that gathers its edits into
// batches and, when the outermost batch ends, tells its delegate and then the
// layout managers that lay it out.
#pragma once

#include "Platform/Foundation/StyledText/MutableAttributedString.hpp"

#include <memory>
#include <vector>

namespace ui {

class LayoutManager;
class TextStorage;

// Optional calls around the processing of a finished batch. Attribute
// changes made in the will-call join the batch being processed.
struct TextStorageDelegate {
    virtual ~TextStorageDelegate() = default;
    virtual void textStorage_willProcessEditing_range_changeInLength(TextStorage& /*storage*/, ns::UInteger /*editedMask*/,
                                                                    ns::Range /*editedRange*/, ns::Integer /*delta*/) {}
    virtual void textStorage_didProcessEditing_range_changeInLength(TextStorage& /*storage*/, ns::UInteger /*editedMask*/,
                                                                   ns::Range /*editedRange*/, ns::Integer /*delta*/) {}
};

class TextStorage : public ns::MutableAttributedString {
public:
    // A storage is typed into: it keeps a typing run (see AttributedString).
    TextStorage() { keepTypingRun(); }
    explicit TextStorage(const ns::String& string) : MutableAttributedString(string) { keepTypingRun(); }
    TextStorage(const ns::String& string, const ns::Dictionary& attributes) : MutableAttributedString(string, attributes) {
        keepTypingRun();
    }
    explicit TextStorage(const ns::AttributedString& text) : MutableAttributedString(text) { keepTypingRun(); }
    ns::String className() const override { return u"NSTextStorage"; }

    // The storage holds its layout managers; each refers back to it weakly,
    // so a storage that is laid out is made with std::make_shared.
    const std::vector<std::shared_ptr<LayoutManager>>& layoutManagers() const { return layoutManagers_; }
    void addLayoutManager(const std::shared_ptr<LayoutManager>& layoutManager);
    void removeLayoutManager(const std::shared_ptr<LayoutManager>& layoutManager);

    std::shared_ptr<TextStorageDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<TextStorageDelegate>& delegate) { delegate_ = delegate; }

    // What the open (or processing) batch changed: the mask of
    // TextStorageEditActions, the changed range in the current text and the
    // sum of the length changes. Zero, {NotFound, 0} and 0 between batches.
    ns::UInteger editedMask() const { return editedMask_; }
    ns::Range editedRange() const { return editedRange_; }
    ns::Integer changeInLength() const { return changeInLength_; }

    void endEditing() override;

    // Runs the delegate calls and the layout managers' invalidation for the
    // gathered edits, then clears them. Called by the outermost endEditing
    // and after each edit made outside a batch.
    virtual void processEditing();

protected:
    void edited_range_changeInLength(ns::UInteger editedMask, ns::Range range, ns::Integer delta) override;

private:
    std::vector<std::shared_ptr<LayoutManager>> layoutManagers_;
    std::weak_ptr<TextStorageDelegate> delegate_;
    ns::UInteger editedMask_ = 0;
    ns::Range editedRange_ = ns::Range::none();
    ns::Integer changeInLength_ = 0;
    bool processing_ = false;
};

using TextStoragePtr = std::shared_ptr<TextStorage>;

}  // namespace ui
