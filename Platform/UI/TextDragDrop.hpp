// Text drag and drop: the sessions a drag lifts out of a text view and drops
// into one, the requests and proposals the system exchanges with the view's
// delegates, and the three delegates a text view may have: the drag
// delegate (which items a drag takes), the drop delegate (whether and how a
// drop is taken) and the paste delegate (how each dropped or pasted item
// becomes text, how the items are joined, whether the insertion animates).
// TextDragDropSystem.hpp runs the system's sequence over them.
//
// The delegates are held weakly per view (a view without them takes the
// defaults below, which insert the items as they come).
//
// Example:
//   ui::TextView_DragDrop::setTextDropDelegate(*view, dropDelegate);
//   auto proposal = ui::TextDropProposal::withOperation(ui::DropOperation::Copy);
#pragma once

#include "Platform/Foundation/StyledText/AttributedString.hpp"
#include "Platform/UI/Geometry.hpp"
#include "Platform/UI/ItemProvider.hpp"
#include "Platform/UI/TextInput.hpp"

#include <memory>
#include <mutex>
#include <vector>

namespace ui {

class TextView;

// ---- sessions --------------------------------------------------------------------------------------

class DragItem : public ns::Object {
public:
    explicit DragItem(ItemProviderPtr provider) : itemProvider(std::move(provider)) {}
    ns::String className() const override { return u"UIDragItem"; }
    ItemProviderPtr itemProvider;
};
using DragItemPtr = std::shared_ptr<DragItem>;

enum class DropOperation { Cancel = 0, Forbidden = 1, Copy = 2, Move = 3 };

// What a drag lifted: its items, and for a text drag the view and range.
class DragSession : public ns::Object {
public:
    ns::String className() const override { return u"UIDragSession"; }
    std::vector<DragItemPtr> items;
    std::weak_ptr<TextView> sourceView;
    ns::Range dragRange{0, 0};
};
using DragSessionPtr = std::shared_ptr<DragSession>;

// A drop over a view: the items, where the finger is, and the drag of this
// app it comes from (nil for a drop from another app).
class DropSession : public ns::Object {
public:
    ns::String className() const override { return u"UIDropSession"; }
    std::vector<DragItemPtr> items;
    Point location;
    DragSessionPtr localDragSession;
    // At least one item can be loaded as that kind of object.
    bool canLoadObjectsOfClass(ItemProviderObjectClass kind) const;
};
using DropSessionPtr = std::shared_ptr<DropSession>;

// ---- requests and proposals --------------------------------------------------------------------------

enum class TextDropAction { Insert, ReplaceSelection, ReplaceAll };
enum class TextDropProgressMode { System, Custom };
enum class TextDropPerformer { View, Delegate };
enum class TextDropEditability { No, Temporary, Yes };

struct TextDropProposal {
    DropOperation operation = DropOperation::Cancel;
    TextDropAction dropAction = TextDropAction::Insert;
    TextDropProgressMode dropProgressMode = TextDropProgressMode::System;
    // Within one view the system may move the text itself; off, a drop
    // within the view inserts a copy like any other.
    bool useFastSameViewOperations = false;
    TextDropPerformer dropPerformer = TextDropPerformer::View;
    static TextDropProposal withOperation(DropOperation operation) {
        TextDropProposal proposal;
        proposal.operation = operation;
        return proposal;
    }
};

struct TextDragRequest {
    TextRangePtr dragRange;
    std::vector<DragItemPtr> suggestedItems;
    DragSessionPtr dragSession;
};

struct TextDropRequest {
    TextPositionPtr dropPosition;
    TextDropProposal suggestedProposal;
    // The drop comes from a drag of the same view.
    bool isSameView = false;
    DropSessionPtr dropSession;
};

// ---- paste items -------------------------------------------------------------------------------------

// One dropped or pasted item on its way to text. Exactly one result is set,
// from any thread; later ones are ignored.
class TextPasteItem : public ns::Object {
public:
    TextPasteItem(ItemProviderPtr provider, std::optional<ns::AttributedString> defaultResult)
        : itemProvider_(std::move(provider)), defaultResult_(std::move(defaultResult)) {}
    ns::String className() const override { return u"UITextPasteItem"; }
    const ItemProviderPtr& itemProvider() const { return itemProvider_; }
    // The text the item gives unchanged (a paste's pasteboard text); nil for
    // a dropped item, whose content must be loaded.
    const std::optional<ns::AttributedString>& defaultAttributedString() const { return defaultResult_; }

    // A plain string takes the attributes of the text where it lands.
    void setStringResult(const ns::String& string);
    void setAttributedStringResult(const ns::AttributedString& text);
    void setDefaultResult();
    void setNoResult();

    bool hasResult() const;
    // The item's text, and whether it carries its own styles; nil for no result.
    struct Result {
        ns::AttributedString text;
        bool styled = false;
    };
    std::optional<Result> result() const;
    // Called once (on the thread that set the result) when a result is set.
    void setResultHandler(ns::Block<void()> handler);

private:
    void resolve(std::optional<Result> result);
    ItemProviderPtr itemProvider_;
    std::optional<ns::AttributedString> defaultResult_;
    mutable std::mutex mutex_;
    bool resolved_ = false;
    std::optional<Result> result_;
    ns::Block<void()> handler_;
};
using TextPasteItemPtr = std::shared_ptr<TextPasteItem>;

// ---- delegates ---------------------------------------------------------------------------------------

class TextDragDelegate {
public:
    virtual ~TextDragDelegate() = default;
    virtual std::vector<DragItemPtr> textDraggableView_itemsForDrag(TextView&, const TextDragRequest& request) {
        return request.suggestedItems;
    }
    virtual void textDraggableView_dragSessionWillBegin(TextView&, DragSession&) {}
    virtual void textDraggableView_willAnimateLiftWithAnimator_session(TextView&, DragSession&) {}
    virtual void textDraggableView_dragSessionDidEnd_withOperation(TextView&, DragSession&, DropOperation) {}
};

class TextDropDelegate {
public:
    virtual ~TextDropDelegate() = default;
    virtual TextDropEditability textDroppableView_willBecomeEditableForDrop(TextView&, const TextDropRequest&) {
        return TextDropEditability::No;
    }
    // Asked on every move of the drop over the view.
    virtual TextDropProposal textDroppableView_proposalForDrop(TextView&, const TextDropRequest& request) {
        return request.suggestedProposal;
    }
    virtual void textDroppableView_willPerformDrop(TextView&, const TextDropRequest&) {}
    virtual void textDroppableView_dropSessionDidEnter(TextView&, DropSession&) {}
    virtual void textDroppableView_dropSessionDidExit(TextView&, DropSession&) {}
    virtual void textDroppableView_dropSessionDidEnd(TextView&, DropSession&) {}
};

class TextPasteDelegate {
public:
    virtual ~TextPasteDelegate() = default;
    // The default: a paste item its own text; a dropped item its styled
    // string when it has one, else its string, else no result.
    virtual void textPasteConfigurationSupporting_transformPasteItem(TextView& view, const TextPasteItemPtr& item);
    // The default joins the items in order.
    virtual ns::AttributedString textPasteConfigurationSupporting_combineItemAttributedStrings_forRange(
        TextView& view, const std::vector<ns::AttributedString>& strings, const TextRangePtr& range);
    virtual bool textPasteConfigurationSupporting_shouldAnimatePasteOfAttributedString_toRange(TextView&,
                                                                                            const ns::AttributedString&,
                                                                                            const TextRangePtr&) {
        return true;
    }
};

using TextDragDelegatePtr = std::shared_ptr<TextDragDelegate>;
using TextDropDelegatePtr = std::shared_ptr<TextDropDelegate>;
using TextPasteDelegatePtr = std::shared_ptr<TextPasteDelegate>;

// The delegates of a text view (textDragDelegate, textDropDelegate,
// pasteDelegate), held weakly; nil when none is set or it is gone.
namespace TextView_DragDrop {
void setTextDragDelegate(const TextView& view, const TextDragDelegatePtr& delegate);
void setTextDropDelegate(const TextView& view, const TextDropDelegatePtr& delegate);
void setPasteDelegate(const TextView& view, const TextPasteDelegatePtr& delegate);
TextDragDelegatePtr textDragDelegate(const TextView& view);
TextDropDelegatePtr textDropDelegate(const TextView& view);
TextPasteDelegatePtr pasteDelegate(const TextView& view);
}  // namespace TextView_DragDrop

// The process-wide switch of view animations (setAnimationsEnabled:).
namespace View_Animations {
bool areAnimationsEnabled();
void setAnimationsEnabled(bool enabled);
}  // namespace View_Animations

}  // namespace ui
