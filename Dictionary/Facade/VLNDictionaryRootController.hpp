// What the dictionary asks of the app shell's root controller when a lookup
// is requested: the current text view's text and selection, taken on the
// main thread as the lookup's snapshot. Until the root controller exists, a
// stand-in answers for the text view registered with it, or for a fixed
// snapshot (the command line's --text and --at).
//
// Example:
//   auto standIn = std::make_shared<VLNCurrentTextViewStandIn>();
//   standIn->setSnapshot(VLNTextViewSnapshot{u"I like tea", {6, 0}});
//   VLNDictionary::getInstance()->setPRootViewController(standIn);
#pragma once

#include "Platform/Foundation/Values/Range.hpp"
#include "Platform/Foundation/Values/String.hpp"

#include <memory>
#include <mutex>
#include <optional>

namespace ui {
class TextView;
}

struct VLNTextViewSnapshot {
    ns::String text;
    ns::Range selectedRange;
};

class VLNDictionaryRootController {
public:
    virtual ~VLNDictionaryRootController() = default;
    // VLNRootViewController::getCurrentTextView: the text and the selected
    // range of the current text view; nil without one.
    virtual std::optional<VLNTextViewSnapshot> getCurrentTextView() const = 0;
};

class VLNCurrentTextViewStandIn final : public VLNDictionaryRootController {
public:
    // The text view whose text a lookup sees; a fixed snapshot takes precedence.
    void setTextView(std::weak_ptr<ui::TextView> textView);
    void setSnapshot(std::optional<VLNTextViewSnapshot> snapshot);
    std::optional<VLNTextViewSnapshot> getCurrentTextView() const override;

private:
    mutable std::mutex mutex_;
    std::weak_ptr<ui::TextView> textView_;
    std::optional<VLNTextViewSnapshot> snapshot_;
};

// The online dictionary as the lookup pipeline calls it. Until it exists the
// answer is "not in use", and full lookups make no online request.
class VLNDictionaryOperation;
class VLNOnlineDictionaryServices {
public:
    virtual ~VLNOnlineDictionaryServices() = default;
    // VLNOnlineDictionary::usesOnlineDictionary: supported and reachable.
    virtual bool usesOnlineDictionary() const { return false; }
    // VLNOnlineDictionary::lookUpForOperation:language: runs on its own and
    // merges its results into the operation later.
    virtual void lookUpForOperation_language(const std::shared_ptr<VLNDictionaryOperation>&, const ns::String&) {}
    virtual void handleMemoryWarning() {}
};
