// The share sheet: its choice of target, the placeholder hunt and Post.
#include "Extensions/Share/VLNShareExtensionViewController.hpp"

#include "Extensions/Share/VLNConfigurationViewController.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Text/Color.hpp"
#include "Platform/UI/Storyboard.hpp"
#include "Shell/AppGroup/VLNAppGroup.hpp"
#include "Shell/AppGroup/VLNShareQueue.hpp"

namespace {

// The number of elements the placeholder hunt adjusts.
constexpr ns::Integer cHuntElements = 3;

// The initialiser registers both scenes under one storyboard name. The sheet is marked as the
// initial scene, which instantiateFromStoryboard relies on; the choice screen is fetched by its
// identifier when the target row is tapped.
const bool registeredScenes = [] {
    ui::Storyboard::registerScene(
        cVLNShareExtensionStoryboardName, cVLNShareExtensionViewControllerIdentifier,
        [] { return std::make_shared<VLNShareExtensionViewController>(); }, ui::Storyboard::Initial::Yes);
    return ui::Storyboard::registerScene(cVLNShareExtensionStoryboardName, cVLNConfigurationViewControllerIdentifier,
                                         [] { return std::make_shared<VLNConfigurationViewController>(); });
}();

std::shared_ptr<ui::Storyboard> shareStoryboard() {
    (void)registeredScenes;
    return ui::Storyboard::storyboardWithName(cVLNShareExtensionStoryboardName);
}

}  // namespace

std::shared_ptr<VLNShareExtensionViewController> VLNShareExtensionViewController::instantiateFromStoryboard() {
    return std::dynamic_pointer_cast<VLNShareExtensionViewController>(shareStoryboard()->instantiateInitialViewController());
}

void VLNShareExtensionViewController::viewDidLoad() {
    ui::ShareComposeViewController::viewDidLoad();
    pConfiguration = VLNExtensionConfigurationCurrentDocument;
    // The bar is coloured only if the sheet already sits in a navigation controller when its view
    // loads.
    if (navigationController()) configureNavigationController();
    setTitle(cVLNShareExtensionTitle);
    setPlaceholder(ns::LocalizedString(u"VLN_TextView_Placeholder_NoText"));
}

void VLNShareExtensionViewController::configureNavigationController() {
    auto navigation = std::dynamic_pointer_cast<ui::ShareComposeNavigationController>(navigationController());
    // A navigation controller of another class keeps its own colours.
    if (!navigation) return;
    navigation->navigationBar()->setTintColor(ui::Color::blackColor());
    // Components run from 0 to 1. The divisor must be a floating-point number: 247 / 255 in
    // integers would be 0, while 247 / 255.0 is about 0.97.
    navigation->navigationBar()->setBackgroundColor(ui::Color::colorWithRed_green_blue_alpha(247 / 255.0, 220 / 255.0, 26 / 255.0, 1));
}

void VLNShareExtensionViewController::viewDidAppear(bool animated) {
    ui::ShareComposeViewController::viewDidAppear(animated);
    // Each appearance hunts afresh. With the count left at 3 from an earlier hunt, the walk would
    // stop at the root view and adjust nothing below it.
    pHuntCounter = 0;
    huntPlaceholderView(view());
}

// Walks the view tree depth first: each call tests its own view, then recurses into the subviews.
// The counter adds up matches without telling their kinds apart, so two titles and a table also
// reach three, even if no placeholder was met.
void VLNShareExtensionViewController::huntPlaceholderView(const ui::ViewPtr& view) {
    if (!view) return;
    const auto label = std::dynamic_pointer_cast<ui::Label>(view);
    const auto table = std::dynamic_pointer_cast<ui::TableView>(view);
    if (label && label->text() == ns::LocalizedString(u"VLN_TextView_Placeholder_NoText")) {
        ui::Rect frame = label->frame();
        // The label takes the text view's width before sizeToFit, so the fitting starts from the
        // room the text really has and not from the label's former width. Only the width of the
        // copied frame is changed.
        frame.size.width = textView()->frame().width();
        label->setFrame(frame);
        label->sizeToFit();
        ++pHuntCounter;
    } else if (label && label->text() == cVLNShareExtensionTitle) {
        label->setTextColor(ui::Color::blackColor());
        ++pHuntCounter;
    } else if (table) {
        // A table without rows has no first row to show.
        if (table->numberOfSections() > 0 && table->numberOfRowsInSection(0) > 0)
            table->scrollToRowAtIndexPath_atScrollPosition_animated({0, 0}, ui::TableViewScrollPosition::Bottom, true);
        // An empty table counts as well; otherwise the hunt would go on looking for a third
        // element.
        ++pHuntCounter;
    }
    // Once all three were found nothing descends further; the views still in
    // a caller's loop are only tested themselves.
    if (pHuntCounter >= cHuntElements) return;
    // A copy: adjusting a view may not change the walk.
    const auto subviews = view->subviews();
    for (const auto& subview : subviews) huntPlaceholderView(subview);
}

bool VLNShareExtensionViewController::isContentValid() { return contentText().length() > 0; }

// Builds a new item on each call, with its value taken from pConfiguration at that moment. A later
// change of the field therefore shows only after the items are reloaded.
std::vector<ui::ShareConfigurationItemPtr> VLNShareExtensionViewController::configurationItems() {
    auto item = std::make_shared<ui::ShareConfigurationItem>();
    item->title = ns::LocalizedString(u"VLN_PostConfig_Title");
    // Any value other than the new-document one is shown as the current document.
    item->value = ns::LocalizedString(pConfiguration == VLNExtensionConfigurationNewDocument ? u"VLN_PostConfig_NewDocument"
                                                                                             : u"VLN_PostConfig_CurrentDocument");
    // The item outlives no sheet: it holds the sheet weakly, as does the pushed screen's callback.
    std::weak_ptr<VLNShareExtensionViewController> weakSelf = std::static_pointer_cast<VLNShareExtensionViewController>(shared_from_this());
    item->tapHandler = [weakSelf] {
        auto self = weakSelf.lock();
        if (!self) return;
        // A sheet that carries no storyboard of its own falls back to the one registered above.
        auto storyboard = self->storyboard() ? self->storyboard() : shareStoryboard();
        auto choice = std::dynamic_pointer_cast<VLNConfigurationViewController>(
            storyboard->instantiateViewControllerWithIdentifier(cVLNConfigurationViewControllerIdentifier));
        if (!choice) return;
        // Set before the push, so that the choice screen puts its checkmark on the sheet's present
        // target when its view loads.
        choice->pConfiguration = self->pConfiguration;
        choice->pConfigurationDidChangeCallback = [weakSelf](ns::UInteger configuration) {
            if (auto sheet = weakSelf.lock()) sheet->handlePostConfigurationDidChange(configuration);
        };
        self->pushConfigurationViewController(choice);
    };
    return {item};
}

// Receives the row index from the choice screen as the new configuration. The field must change
// before the reload, since configurationItems reads it to pick the text of the target row.
void VLNShareExtensionViewController::handlePostConfigurationDidChange(ns::UInteger choice) {
    pConfiguration = choice;
    reloadConfigurationItems();
}

// Both paths end in the base class's didSelectPost, so the request completes even when nothing was
// stored. Whether the record reached the queue is told by pStoredLastPost_ alone.
void VLNShareExtensionViewController::didSelectPost() {
    // Cleared first, so that a post that finds no suite does not report the success of an earlier
    // one.
    pStoredLastPost_ = false;
    const auto suiteName = VLNAppGroup::suiteNameForShareExtensionBundleIdentifier(extensionBundleIdentifier().value_or(ns::String()));
    if (!suiteName) {
        ui::ShareComposeViewController::didSelectPost();
        return;
    }
    auto suite = ns::UserDefaults::suiteNamed(*suiteName);
    auto content = std::make_shared<ns::AttributedString>(textView()->attributedText());
    // The null title leaves the record without a title entry. The target is not passed along here,
    // because the store method reads pConfiguration itself.
    pStoredLastPost_ = storeExtensionItemWithTitle_andContent_inUserDefaults(nullptr, content, *suite);
    // A failed store has said why already; only a stored item needs the write-out.
    if (pStoredLastPost_ && !suite->synchronize()) ns::Log("Failed to synchronize User Defaults");
    ui::ShareComposeViewController::didSelectPost();
}

bool VLNShareExtensionViewController::storeExtensionItemWithTitle_andContent_inUserDefaults(const ns::AttributedStringPtr& title,
                                                                                          const ns::AttributedStringPtr& content,
                                                                                          ns::UserDefaults& suite) {
    return storeVLNExtensionItem_inUserDefaults(VLNExtensionItem(title, content, pConfiguration), suite);
}

// Both store paths, the sheet's own text and the platform's extension item, end here. The queue's
// result is handed back unchanged and, for a post, becomes pStoredLastPost_.
bool VLNShareExtensionViewController::storeVLNExtensionItem_inUserDefaults(const VLNExtensionItem& item, ns::UserDefaults& suite) {
    return VLNShareQueue::appendItem(suite, item);
}

// Title and text come from the platform's item, but the target is still the one chosen in this
// sheet.
bool VLNShareExtensionViewController::storeExtensionItem_inUserDefaults(const ns::ExtensionItem& item, ns::UserDefaults& suite) {
    return storeVLNExtensionItem_inUserDefaults(VLNExtensionItem(item, pConfiguration), suite);
}
