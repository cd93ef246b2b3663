// The share sheet as the user sees it: its start state, the target choice,
// what Post queues and where, and the placeholder hunt over its views.
#include "Extensions/Share/Tests/ShareExtensionTestSupport.hpp"

#include "Platform/Foundation/Services/KeyedArchiver.hpp"
#include "Platform/Foundation/StyledText/MutableAttributedString.hpp"
#include "Platform/Text/Color.hpp"
#include "Platform/UI/Testing/UITest.hpp"

namespace {

class ShareExtensionSheetTest : public ui::testing::UITest {
protected:
    void SetUp() override {
        ui::testing::UITest::SetUp();
        useShareExtensionBundle();
    }
    std::vector<QueuedRecord> appQueue() { return queuedRecords(VLNAppGroupSuiteName); }
};

TEST_F(ShareExtensionSheetTest, LoadsAtTheCurrentDocumentWithItsTitleColoursAndPlaceholder) {
    auto sheet = VLNShareExtensionViewController::instantiateFromStoryboard();
    sheet->pConfiguration = VLNExtensionConfigurationNewDocument;  // left over: the load resets it
    auto navigation = ui::ShareComposeNavigationController::initWithRootViewController(sheet);
    (void)navigation->view();
    EXPECT_EQ(sheet->pConfiguration, VLNExtensionConfigurationCurrentDocument);
    EXPECT_EQ(sheet->title(), u"Velmora");
    EXPECT_EQ(sheet->placeholder(), std::optional<ns::String>(u"Text to add to Velmora"));
    EXPECT_TRUE(navigation->navigationBar()->ownTintColor()->isEqual(*ui::Color::blackColor()));
    EXPECT_TRUE(navigation->navigationBar()->backgroundColor()->isEqual(
        *ui::Color::colorWithRed_green_blue_alpha(247 / 255.0, 220 / 255.0, 26 / 255.0, 1)));

    const auto items = sheet->configurationItems();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->title, u"Add to");
    EXPECT_EQ(items[0]->value, u"Current document");
}

// Post is enabled for any text of at least one character, spaces included,
// and queues the text unchanged; an empty text posts nothing.
TEST_F(ShareExtensionSheetTest, PostNeedsOneCharacterAndQueuesTheTextUnchanged) {
    auto shown = showShareSheet();
    EXPECT_FALSE(shown.sheet->isContentValid());
    EXPECT_FALSE(shown.sheet->tapPost());
    EXPECT_EQ(shown.sheet->requestState(), ui::ShareComposeViewController::RequestState::Open);
    EXPECT_TRUE(appQueue().empty());

    shown.sheet->setContentText(u"   ");
    EXPECT_TRUE(shown.sheet->isContentValid());
    EXPECT_TRUE(shown.sheet->tapPost());
    EXPECT_EQ(shown.sheet->requestState(), ui::ShareComposeViewController::RequestState::Completed);
    EXPECT_EQ(appQueue(), (std::vector<QueuedRecord>{{"   ", VLNExtensionConfigurationCurrentDocument}}));
}

// The pushed choice shows a checkmark on the current target; a new choice
// reaches the sheet at once, the same choice again changes nothing.
TEST_F(ShareExtensionSheetTest, TargetChoiceUpdatesTheSheetAtOnce) {
    auto shown = showShareSheet();
    ASSERT_TRUE(shown.sheet->tapConfigurationItemAtIndex(0));
    auto choice = std::dynamic_pointer_cast<VLNConfigurationViewController>(shown.navigation->topViewController());
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->pCurrentDocumentCell.lock()->textLabel()->text(), std::optional<ns::String>(u"Current document"));
    EXPECT_EQ(choice->pCurrentDocumentCell.lock()->accessoryType(), ui::TableViewCellAccessoryType::Checkmark);
    EXPECT_EQ(choice->pNewDocumentCell.lock()->accessoryType(), ui::TableViewCellAccessoryType::None);

    std::vector<ns::UInteger> reported;
    auto sheetCallback = choice->pConfigurationDidChangeCallback;
    choice->pConfigurationDidChangeCallback = [&](ns::UInteger value) {
        reported.push_back(value);
        sheetCallback(value);
    };
    ASSERT_TRUE(choice->tableView()->tapRowAtIndexPath({0, 1}));
    ASSERT_TRUE(choice->tableView()->tapRowAtIndexPath({0, 1}));
    EXPECT_EQ(reported, std::vector<ns::UInteger>{VLNExtensionConfigurationNewDocument});
    EXPECT_EQ(choice->pNewDocumentCell.lock()->accessoryType(), ui::TableViewCellAccessoryType::Checkmark);
    EXPECT_FALSE(choice->tableView()->indexPathForSelectedRow());
    EXPECT_EQ(shown.sheet->pConfiguration, VLNExtensionConfigurationNewDocument);
    EXPECT_EQ(shown.sheet->shownConfigurationItems().at(0)->value, u"New document");
}

// Two posts before the app runs leave two records in posting order; the
// second sheet starts again at the current document.
TEST_F(ShareExtensionSheetTest, PostsQueueTheirConfigurationInPostingOrder) {
    auto first = showShareSheet();
    chooseNewDocument(first);
    first.sheet->setContentText(u"into a new page");
    ASSERT_TRUE(first.sheet->tapPost());

    auto second = showShareSheet();
    EXPECT_EQ(second.sheet->pConfiguration, VLNExtensionConfigurationCurrentDocument);
    second.sheet->setContentText(u"onto the current page");
    advanceBy(1.0);
    ASSERT_TRUE(second.sheet->tapPost());

    EXPECT_EQ(appQueue(), (std::vector<QueuedRecord>{{"into a new page", VLNExtensionConfigurationNewDocument},
                                                     {"onto the current page", VLNExtensionConfigurationCurrentDocument}}));
    // The record carries no title: the sheet gives none.
    const auto items = VLNShareQueue::unarchiveAndSortExtensionItems(
        VLNShareQueue::read(*ns::UserDefaults::suiteNamed(VLNAppGroupSuiteName)).entries);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_FALSE(items[0]->pDataStore().contains(VLNKeyTitle));
}

// The extension's own bundle identifier picks the suite: this product's,
// the sibling edition's, or none (a log line; the request still completes).
TEST_F(ShareExtensionSheetTest, BundleIdentifierChoosesTheSuiteOrNothing) {
    const ns::String sibling = u"group.org.velmora.pindle.QW.ShareExtension";
    struct Case {
        const char* name;
        std::optional<ns::String> bundleIdentifier;  // nil: the bundle's own
        std::size_t inApp, inSibling;
        bool stored;
    };
    const Case cases[] = {
        {"own bundle", std::nullopt, 1, 0, true},
        {"this product", ns::String(u"org.velmora.pindle.VLN.ShareExtension"), 2, 0, true},
        {"sibling edition", ns::String(u"org.velmora.pindle.QW.ShareExtension"), 2, 1, true},
        {"other", ns::String(u"com.example.ShareExtension"), 2, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto shown = showShareSheet();
        if (c.bundleIdentifier) shown.sheet->setExtensionBundleIdentifier(c.bundleIdentifier);
        shown.sheet->setContentText(u"text");
        log().clear();
        EXPECT_TRUE(shown.sheet->tapPost());
        EXPECT_EQ(shown.sheet->didStoreLastPost(), c.stored);
        EXPECT_EQ(shown.sheet->requestState(), ui::ShareComposeViewController::RequestState::Completed);
        EXPECT_EQ(appQueue().size(), c.inApp);
        EXPECT_EQ(queuedRecords(sibling).size(), c.inSibling);
    }
    EXPECT_EQ(log().lines(),
              std::vector<std::string>{"Could not determine suite name for initializing User Defaults for bundle ID = com.example.ShareExtension"});
}

// A queue nobody can read is replaced by one holding only the new record.
TEST_F(ShareExtensionSheetTest, QueueOfTheWrongShapeIsReplaced) {
    auto suite = ns::UserDefaults::suiteNamed(VLNAppGroupSuiteName);
    const ns::Id wrongShapes[] = {
        ns::Id(u"junk"),
        ns::Id(ns::Array{ns::Id(1)}),
        ns::Id(ns::Dictionary{{VLNUserDefaultsKeyItemsToProcess, ns::Id(u"junk")}}),
    };
    for (const auto& wrong : wrongShapes) {
        SCOPED_TRACE(wrong.description().UTF8String());
        suite->setObject_forKey(wrong, VLNUserDefaultsKeyShareExtension);
        ASSERT_TRUE(suite->synchronize());
        auto shown = showShareSheet();
        shown.sheet->setContentText(u"fresh");
        ASSERT_TRUE(shown.sheet->tapPost());
        EXPECT_EQ(appQueue(), (std::vector<QueuedRecord>{{"fresh", VLNExtensionConfigurationCurrentDocument}}));
    }
}

// The platform's extension item gives a record with its title and text.
TEST_F(ShareExtensionSheetTest, ExtensionItemIsStoredWithTitleAndText) {
    auto shown = showShareSheet();
    ns::ExtensionItem item{std::make_shared<ns::AttributedString>(ns::String(u"Title")),
                           std::make_shared<ns::AttributedString>(ns::String(u"Body"))};
    ASSERT_TRUE(shown.sheet->storeExtensionItem_inUserDefaults(item, *ns::UserDefaults::suiteNamed(VLNAppGroupSuiteName)));
    const auto items = VLNShareQueue::unarchiveAndSortExtensionItems(
        VLNShareQueue::read(*ns::UserDefaults::suiteNamed(VLNAppGroupSuiteName)).entries);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->pTitle()->string(), u"Title");
    EXPECT_EQ(items[0]->pContentText()->string(), u"Body");
}

// The hunt fits the placeholder, blackens the title and shows the first
// configuration row, then descends no further: views still in a loop are
// tested themselves (a second title counts again) but not their subviews.
TEST_F(ShareExtensionSheetTest, PlaceholderHuntStopsDescendingOnceAllThreeAreFound) {
    auto shown = showShareSheet();
    auto& sheet = *shown.sheet;
    EXPECT_EQ(sheet.pHuntCounter, 3);
    std::shared_ptr<ui::Label> shownPlaceholder, shownTitle;
    std::shared_ptr<ui::TableView> shownTable;
    for (const auto& view : sheet.view()->subviews()) {
        if (auto label = std::dynamic_pointer_cast<ui::Label>(view)) shownTitle = label;
        if (auto table = std::dynamic_pointer_cast<ui::TableView>(view)) shownTable = table;
    }
    for (const auto& view : sheet.textView()->subviews())
        if (auto label = std::dynamic_pointer_cast<ui::Label>(view)) shownPlaceholder = label;
    ASSERT_TRUE(shownPlaceholder && shownTitle && shownTable);
    // One line at 17 pt in the fixed metrics: 18 glyphs of 0.6 em and 4 spaces of 0.3 em.
    EXPECT_DOUBLE_EQ(shownPlaceholder->frame().width(), 17 * (18 * 0.6 + 4 * 0.3));
    EXPECT_TRUE(shownTitle->textColor()->isEqual(*ui::Color::blackColor()));
    ASSERT_FALSE(shownTable->updates().empty());
    EXPECT_EQ(shownTable->updates().back().kind, ui::TableView::Update::Kind::Scroll);
    EXPECT_EQ(shownTable->updates().back().position, ui::TableViewScrollPosition::Bottom);

    auto label = [](const char16_t* text) {
        auto made = std::make_shared<ui::Label>(ui::MakeRect(10, 20, 5, 30));
        made->setText(ns::String(text));
        return made;
    };
    auto root = std::make_shared<ui::View>(ui::MakeRect(0, 0, 320, 480));
    auto container = std::make_shared<ui::View>(ui::MakeRect(0, 0, 320, 100));
    auto placeholder = label(u"Text to add to Velmora");
    auto title = label(u"Velmora");
    auto table = std::make_shared<ui::TableView>(ui::MakeRect(0, 100, 320, 88));
    auto laterTitle = label(u"Velmora");
    auto belowLaterTitle = label(u"Velmora");
    container->addSubview(placeholder);
    laterTitle->addSubview(belowLaterTitle);
    for (const auto& view : std::vector<ui::ViewPtr>{container, title, table, laterTitle}) root->addSubview(view);

    sheet.pHuntCounter = 0;
    sheet.huntPlaceholderView(root);
    EXPECT_EQ(sheet.pHuntCounter, 4);
    EXPECT_EQ(placeholder->frame().origin.x, 10);
    EXPECT_EQ(placeholder->frame().origin.y, 20);
    EXPECT_TRUE(title->textColor()->isEqual(*ui::Color::blackColor()));
    EXPECT_TRUE(laterTitle->textColor()->isEqual(*ui::Color::blackColor()));
    EXPECT_EQ(belowLaterTitle->textColor(), nullptr);
}

// Only the item's own classes are made from a record: a class the process
// knows but the record may not hold is refused before it is instantiated.
class ScriptObject final : public ns::Object, public ns::Coding {
public:
    static inline int instances = 0;
    ScriptObject() = default;
    explicit ScriptObject(ns::KeyedUnarchiver&) { ++instances; }
    void encodeWithCoder(ns::KeyedArchiver& coder) const override { coder.encodeObject_forKey(ns::Id(u"rm -rf"), u"command"); }
    ns::String className() const override { return u"VLNScript"; }
};

TEST_F(ShareExtensionSheetTest, RecordsDecodeOnlyDatesNumbersAndStyledText) {
    static const bool registered = ns::KeyedUnarchiver::registerClass<ScriptObject>(u"VLNScript");
    (void)registered;
    auto archive = [](ns::Dictionary store) {
        ns::ErrorPtr error;
        return ns::KeyedArchiver::archivedDataWithRootObject_requiringSecureCoding_error(ns::Id(std::move(store)), true, &error).value();
    };
    const ns::Id date(ns::Date::now());
    auto coloured = std::make_shared<ns::MutableAttributedString>(ns::String(u"red text"));
    coloured->addAttribute_value_range(ns::ForegroundColorAttributeName, ns::Id(ui::Color::redColor()), {0, 3});

    EXPECT_TRUE(VLNExtensionItem::initWithArchiveData(archive({{VLNKeyDate, date}, {VLNKeyConfiguration, ns::Id(1u)},
                                                               {VLNKeyContentText, ns::Id(coloured)}})));
    EXPECT_FALSE(VLNExtensionItem::initWithArchiveData(archive({{VLNKeyDate, date}, {VLNKeyTitle, ns::Id(std::make_shared<ScriptObject>())}})));
    EXPECT_FALSE(VLNExtensionItem::initWithArchiveData(archive({{VLNKeyDate, date}, {VLNKeyTitle, ns::Id(ui::Color::redColor())}})));
    EXPECT_EQ(ScriptObject::instances, 0);
}

}  // namespace
