// The package texts of a book: table of contents and package document, line
// by line for a fixture record, and the rules for items, dates, identifiers
// and the characters user text may hold.
#include "Formats/EPUB/VLNEpub.hpp"
#include "Formats/Tests/EpubTestSupport.hpp"

#include "Platform/Foundation/Text/Locale.hpp"
#include "Platform/Testing/Printers.hpp"

#include <algorithm>
#include <functional>
#include <set>

namespace {

using namespace formats::testing;

// Checks the package texts that a book builds from its items and its metadata record. The tests
// change the shared record or add items, ask for the table of contents and then the package
// document, and read the result back as the content of a generated item. Texts are compared line
// by line after a split at newlines, which keeps the piece behind the last one, so a text that
// ends in a newline gives a final empty entry. A failed build returns false, sets the book's last
// error and calls its error handler.
std::vector<std::string> lines(const ns::String& text) {
    std::vector<std::string> out;
    std::string all = text.UTF8String();
    std::size_t start = 0;
    for (std::size_t end; (end = all.find('\n', start)) != std::string::npos; start = end + 1) {
        out.push_back(all.substr(start, end - start));
    }
    out.push_back(all.substr(start));
    return out;
}

const ns::Date kMarchFirst = ns::Date::dateWithTimeIntervalSince1970(1772373909.0);  // 2026-03-01 14:05:09 UTC

class EpubPackage : public EpubTest {
protected:
    void SetUp() override {
        EpubTest::SetUp();
        // The book's working folder lies in the temporary folder of this test's sandbox.
        book_ = std::make_unique<VLNEpub>();
        // The book and the test hold the same record, so a setter called on record_ later shows in
        // the next generated text without another setMetaData.
        record_ = std::make_shared<VLNExportMetaData>();
        book_->setMetaData(record_);
        book_->setErrorHandlingBlock([this](VLNEpub& book) { handled_.push_back(&book); });
    }
    // The package document's metadata block alone.
    std::vector<std::string> metadataLines() {
        // Empty appended tags leave just what comes from the record; the cover's meta line, for
        // one, is not among it.
        return lines(book_->generateXMLMetaDataWithMetaData_andAppendingMetaTags(*record_, ns::String()));
    }
    ns::String contentOf(std::int32_t type) {
        // A missing item or one without content gives an empty string, so a build that failed
        // shows up as a text mismatch instead of an access to an empty list.
        auto found = book_->itemWithType(type);
        return found.empty() || !found.front()->pContent() ? ns::String() : *found.front()->pContent();
    }

    VLNExportMetaDataPtr record_;
    std::unique_ptr<VLNEpub> book_;
    std::vector<VLNEpub*> handled_;
};

TEST_F(EpubPackage, FixtureBookGivesTheExpectedTexts) {
    record_->setTitle(ns::String(u"A&B"));
    record_->setLanguage(ns::String(u"German"));  // as older records stored it
    record_->setIdentifier(ns::String(u"978-3"));
    record_->setCreator(ns::String(u"Ann"));
    record_->setDescription(ns::String(u"d"));
    record_->setPublisher(ns::String(u"P"));
    record_->setSubject(ns::String(u"not enabled"));
    record_->setDate(kMarchFirst);
    // Subject has a value but is left out here, so no subject line is expected below. Title,
    // language and identifier appear without being enabled.
    for (const ns::String* key : {&cVLN_MetaDataKey_Creator, &cVLN_MetaDataKey_Description, &cVLN_MetaDataKey_Publisher,
                                  &cVLN_MetaDataKey_Date}) {
        record_->setEnabledForKey_andEnabled(*key, true);
    }
    // A fixed locale keeps the texts the same on each machine. It is not part of the book, so it
    // is given back after the texts are built.
    ns::Locale::setCurrentLocaleIdentifier(ns::String(u"en_US"));
    book_->addFrontCoverPageWithName_andHTML(u"Cover", u"<html/>");
    // Names are plain text: the ampersand of &nbsp; is escaped like the first one, which gives
    // &amp;nbsp; and not a space.
    book_->addChapterWithName_andXHTML(u"One & Two&nbsp;", u"<html/>");
    book_->addChapterWithName_andXHTML(u"Zwei", u"<html/>");
    book_->addTitlePageWithName_andHTML(u"Title", u"<html/>");
    book_->addCoverImage(makePicture(2, 2));
    // The contents item has to exist before the package document is built, because the manifest
    // lists it and the spine refers to it by its id, ncx.
    ASSERT_TRUE(book_->generateTableOfContentsItemIfNeeded());
    ASSERT_TRUE(book_->generateBookOPFItemIfNeeded());
    ns::Locale::setCurrentLocaleIdentifier(std::nullopt);

    // The order of adding sets playOrder, not the type: the title page was added last and is
    // number 4. The cover picture gets no navPoint. Title and author are written as one numeric
    // reference per character, so A&B becomes &#x41;&#x26;&#x42;, while navigation labels are only
    // escaped. The text has no newline after its last tag.
    const std::vector<std::string> expectedNCX = {
        R"(<?xml version="1.0" encoding="UTF-8" ?>)",
        R"(<!DOCTYPE ncx PUBLIC "-//NISO//DTD ncx 2005-1//EN")",
        R"("http://www.daisy.org/z3986/2005/ncx-2005-1.dtd">)",
        "",
        R"(<ncx version="2005-1" xml:lang="en" xmlns="http://www.daisy.org/z3986/2005/ncx/">)",
        "",
        "<head>",
        R"(<meta name="dtb:uid" content="&#x39;&#x37;&#x38;&#x2d;&#x33;" />)",
        R"(<meta name="dtb:depth" content="1"/>)",
        R"(<meta name="dtb:totalPageCount" content="0"/>)",
        R"(<meta name="dtb:maxPageNumber" content="0"/>)",
        "</head>",
        "",
        "<docTitle>",
        "<text>&#x41;&#x26;&#x42;</text></docTitle>",
        "",
        "<docAuthor>",
        "<text>&#x41;&#x6e;&#x6e;</text></docAuthor>",
        "",
        "<navMap>",
        R"(<navPoint id="FrontCoverPage" playOrder="1">)",
        "<navLabel><text>Cover</text></navLabel>",
        R"(<content src="OEBPS/FrontCoverPage.html" />)",
        "</navPoint>",
        "",
        R"(<navPoint id="Chapter-1" playOrder="2">)",
        "<navLabel><text>One &amp; Two&amp;nbsp;</text></navLabel>",
        R"(<content src="OEBPS/Chapter-1.html" />)",
        "</navPoint>",
        "",
        R"(<navPoint id="Chapter-2" playOrder="3">)",
        "<navLabel><text>Zwei</text></navLabel>",
        R"(<content src="OEBPS/Chapter-2.html" />)",
        "</navPoint>",
        "",
        R"(<navPoint id="TitlePage" playOrder="4">)",
        "<navLabel><text>Title</text></navLabel>",
        R"(<content src="OEBPS/TitlePage.html" />)",
        "</navPoint>",
        "",
        "</navMap>",
        "",
        "</ncx>",
    };
    EXPECT_EQ(lines(contentOf(VLNEpubItemTypeNCX)), expectedNCX);

    // The metadata follows its own order, not that of the enabling calls: description comes before
    // creator. The two literals of the metadata tag have no comma between them and form one line.
    // Every item is in the manifest except the package document itself, but only pages reach the
    // spine, where the front cover page is marked linear="no". Here the text does end in a
    // newline, hence the last empty entry.
    const std::vector<std::string> expectedOPF = {
        R"(<?xml version="1.0" encoding="UTF-8" ?>)",
        R"(<package version="2.0" xmlns="http://www.idpf.org/2007/opf" unique-identifier="PrimaryID">)",
        "",
        R"(<metadata xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/" )"
        R"(xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:opf="http://www.idpf.org/2007/opf">)",
        "<dc:title>&#x41;&#x26;&#x42;</dc:title>",
        R"(<dc:language xsi:type="dcterms:RFC3066">&#x64;&#x65;</dc:language>)",
        R"(<dc:identifier id="PrimaryID" opf:scheme="ISBN">&#x39;&#x37;&#x38;&#x2d;&#x33;</dc:identifier>)",
        "<dc:description>&#x64;</dc:description>",
        "<dc:creator>&#x41;&#x6e;&#x6e;</dc:creator>",
        "<dc:publisher>&#x50;</dc:publisher>",
        R"(<dc:date opf:event="publication">2026-03-01</dc:date>)",
        R"(<dc:date opf:event="creation">2026-03-01</dc:date>)",
        R"(<meta name="cover" content="cover-image" />)",
        "</metadata>",
        "",
        "<manifest>",
        R"(<item id="FrontCoverPage" href="OEBPS/FrontCoverPage.html" media-type="application/xhtml+xml" />)",
        R"(<item id="Chapter-1" href="OEBPS/Chapter-1.html" media-type="application/xhtml+xml" />)",
        R"(<item id="Chapter-2" href="OEBPS/Chapter-2.html" media-type="application/xhtml+xml" />)",
        R"(<item id="TitlePage" href="OEBPS/TitlePage.html" media-type="application/xhtml+xml" />)",
        R"(<item id="cover-image" href="OEBPS/assets/cover.png" media-type="image/png" />)",
        R"(<item id="ncx" href="toc.ncx" media-type="application/x-dtbncx+xml" />)",
        "</manifest>",
        "",
        R"(<spine toc="ncx">)",
        R"(<itemref idref="FrontCoverPage" linear="no" />)",
        R"(<itemref idref="Chapter-1" linear="yes" />)",
        R"(<itemref idref="Chapter-2" linear="yes" />)",
        R"(<itemref idref="TitlePage" linear="yes" />)",
        "</spine>",
        "",
        "</package>",
        "",
    };
    EXPECT_EQ(lines(contentOf(VLNEpubItemTypeOPF)), expectedOPF);
    EXPECT_TRUE(handled_.empty());
    EXPECT_FALSE(book_->pTOCNeedsUpdate());
    EXPECT_FALSE(book_->pOPFNeedsUpdate());
    // Building again replaces both generated items.
    ASSERT_TRUE(book_->generateTableOfContentsItemIfNeeded());
    ASSERT_TRUE(book_->generateBookOPFItemIfNeeded());
    EXPECT_EQ(book_->itemWithType(VLNEpubItemTypeNCX).size(), 1u);
    EXPECT_EQ(book_->itemWithType(VLNEpubItemTypeOPF).size(), 1u);
}

TEST_F(EpubPackage, CoverAndFrontCoverPageAreReplacedAndMoveToTheEnd) {
    VLNEpubItemPtr firstCover = book_->addCoverImage(makePicture(2, 2));
    VLNEpubItemPtr firstFront = book_->addFrontCoverPageWithName_andHTML(u"Old", u"old");
    book_->addChapterWithName_andXHTML(u"One", u"x");
    ui::ImagePtr newPicture = makePicture(3, 3);
    VLNEpubItemPtr secondCover = book_->addCoverImage(newPicture);
    VLNEpubItemPtr secondFront = book_->addFrontCoverPageWithName_andHTML(u"New", u"new");
    // Adding a second cover or front cover page reuses the first item object with new contents and
    // puts it at the end. The order cover, front, chapter thus becomes chapter, cover, front,
    // still three items.
    EXPECT_EQ(secondCover, firstCover);
    EXPECT_EQ(secondCover->pImage(), newPicture);
    EXPECT_EQ(secondFront, firstFront);
    ASSERT_EQ(book_->pItems().size(), 3u);
    EXPECT_EQ(book_->pItems()[0]->pID(), ns::String(u"Chapter-1"));
    EXPECT_EQ(book_->pItems()[1]->pID(), ns::String(u"cover-image"));
    EXPECT_EQ(book_->pItems()[2]->pName(), ns::String(u"New"));
    EXPECT_EQ(book_->pItems()[2]->pContent(), ns::String(u"new"));
}

TEST_F(EpubPackage, ItemsByIdAndTypeAndTheUpdateFlags) {
    // Even an empty book gets a contents item. It takes the id ncx, which is why the next add with
    // that id is refused with null, although its filename differs.
    book_->generateTableOfContentsItemIfNeeded();
    EXPECT_FALSE(book_->pTOCNeedsUpdate());
    EXPECT_EQ(book_->addItemWithID_andFilename_andType(u"ncx", u"again.ncx", VLNEpubItemTypeNCX), nullptr);
    book_->addCSS_withName(u"p {}", u"style");
    EXPECT_FALSE(book_->pTOCNeedsUpdate());  // a stylesheet is not in the table of contents
    EXPECT_TRUE(book_->pOPFNeedsUpdate());
    // Unlike the stylesheet before it, an asset does mark the table of contents as out of date.
    VLNEpubItemPtr asset = book_->addItemWithID_andContent_andType(u"extra", u"text", VLNEpubItemTypeAsset);
    ASSERT_NE(asset, nullptr);
    EXPECT_TRUE(book_->pTOCNeedsUpdate());
    EXPECT_EQ(book_->itemWithID(u"extra"), asset);
    EXPECT_EQ(book_->itemWithID(u"none"), nullptr);
    EXPECT_TRUE(book_->itemWithType(VLNEpubItemTypeFont).empty());
    book_->removeItemWithType(VLNEpubItemTypeAsset);
    EXPECT_EQ(book_->itemWithID(u"extra"), nullptr);

    // The font keeps its file name, capitals included, but moves to the book's assets folder.
    VLNEpubItemPtr font = book_->addFontFilename(u"/fonts/Serif.TTF");
    EXPECT_EQ(font->pFilename(), ns::String(u"OEBPS/assets/Serif.TTF"));
    EXPECT_TRUE(font->pID().hasPrefix(u"font-"));
    std::set<ns::String> ids;
    // The set drops duplicates, so 60 entries prove that 60 stylesheets added in quick succession
    // got 60 different ids.
    for (int i = 0; i < 60; ++i) ids.insert(book_->addCSS_withName(u"", ns::stringWithFormat(u"s%d", i))->pID());
    EXPECT_EQ(ids.size(), 60u);
    for (const ns::String& id : ids) EXPECT_TRUE(id.hasPrefix(u"stylesheet-")) << id.UTF8String();
}

TEST_F(EpubPackage, OptionalElementsOnlyWhenEnabledAndDatesOnlyWhenSet) {
    // The creator has a value but is not enabled, and the date is enabled but has no value. Either
    // lack keeps the element out of the package document.
    record_->setCreator(ns::String(u"Ann"));
    record_->setEnabledForKey_andEnabled(cVLN_MetaDataKey_Date, true);
    for (const std::string& line : metadataLines()) {
        EXPECT_EQ(line.find("<dc:creator>"), std::string::npos);
        EXPECT_EQ(line.find("<dc:date"), std::string::npos);
    }
    book_->addChapterWithName_andXHTML(u"One", u"x");
    ASSERT_TRUE(book_->generateTableOfContentsItemIfNeeded());
    // The table of contents does not ask whether the creator is enabled. Once the value is gone
    // the author element stays, with empty text.
    EXPECT_TRUE(contentOf(VLNEpubItemTypeNCX).containsString(u"<text>&#x41;&#x6e;&#x6e;</text></docAuthor>"));
    record_->setCreator(std::nullopt);
    // No item was added since the last build, only the record changed, and the new text must still
    // show it.
    ASSERT_TRUE(book_->generateTableOfContentsItemIfNeeded());
    EXPECT_TRUE(contentOf(VLNEpubItemTypeNCX).containsString(u"<text></text></docAuthor>"));
}

TEST_F(EpubPackage, DatesAreGregorianDaysOfTheUsersTimeZone) {
    record_->setEnabledForKey_andEnabled(cVLN_MetaDataKey_Date, true);
    record_->setDate(ns::Date::dateWithTimeIntervalSince1970(1772407800.0));  // 2026-03-01 23:30 UTC
    // Berlin is one hour ahead of UTC on this date, so 23:30 on the 1st is 00:30 on the 2nd there.
    // The Buddhist calendar would count the year as 2569; the text must hold 2026 all the same.
    ns::Locale::setCurrentLocaleIdentifier(ns::String(u"th_TH@calendar=buddhist"));
    setLocaleAndTimeZone("th_TH@calendar=buddhist", "Europe/Berlin");
    const std::vector<std::string> metadata = metadataLines();
    ns::Locale::setCurrentLocaleIdentifier(std::nullopt);
    EXPECT_NE(std::find(metadata.begin(), metadata.end(), R"(<dc:date opf:event="publication">2026-03-02</dc:date>)"),
              metadata.end());
}

TEST_F(EpubPackage, IdentifierSchemeIsURIOnlyForWebAddresses) {
    const std::pair<const char16_t*, const char*> cases[] = {
        {u"http://example.com", "URI"},
        {u"https://www.example.org/books/1|2", "URI"},
        {u"https://my_site-1.example.org/a-b_c", "URI"},
        {u"https://example.org/", "ISBN"},  // a trailing "/" is no run
        {u"http://example", "ISBN"},
        {u"ftp://example.org", "ISBN"},
        {u"978-3-16-148410-0", "ISBN"},
        {u"see https://example.org", "ISBN"},
        {u"https://example.org\nx", "ISBN"},
    };
    for (const auto& [identifier, scheme] : cases) {
        SCOPED_TRACE(ns::String(identifier).UTF8String());
        record_->setIdentifier(ns::String(identifier));
        const std::string line = metadataLines()[3];
        EXPECT_NE(line.find(std::string("opf:scheme=\"") + scheme + "\""), std::string::npos) << line;
    }
}

TEST_F(EpubPackage, UserTextBecomesOneReferencePerCharacterXMLAllows) {
    // A surrogate pair gives one reference, &#x1f600;, not two. Control characters and U+FFFE,
    // which XML forbids, vanish, while the tab is allowed and stays as &#x9;. An unpaired half is
    // not dropped but turned into U+FFFD, once for each half.
    const std::pair<std::u16string, const char*> cases[] = {
        {u"a\U0001F600", "&#x61;&#x1f600;"},
        {u"\U00020000", "&#x20000;"},  // a CJK extension character
        {u"<\"'>", "&#x3c;&#x22;&#x27;&#x3e;"},
        {u"a\u0001\u001Fb\tc\uFFFE", "&#x61;&#x62;&#x9;&#x63;"},
        {std::u16string(u"x") + char16_t(0xDC00) + u"y" + char16_t(0xD83D), "&#x78;&#xfffd;&#x79;&#xfffd;"},
        {u"", ""},
    };
    for (const auto& [title, encoded] : cases) {
        record_->setTitle(ns::String(title));
        EXPECT_EQ(book_->getMetaDataValueByEncodedHTMLEntitiesWithKey(cVLN_MetaDataKey_Title), ns::String(encoded));
    }
    // A key that was never set gives an empty string.
    EXPECT_EQ(book_->getMetaDataValueByEncodedHTMLEntitiesWithKey(cVLN_MetaDataKey_Rights), ns::String());
}

TEST_F(EpubPackage, MissingBlocksAreHandledErrors) {
    struct Case {
        const char* name;
        std::function<void(VLNEpub&)> fill;
        ns::Integer code;
        const char16_t* message;
    };
    // A manifest needs more than the generated contents item: the first book holds that item by
    // the time the package document is asked for, and still fails with 102. A cover picture
    // satisfies the manifest but is no page, so the second book gets as far as the spine and fails
    // with 103.
    const Case cases[] = {
        {"no items", [](VLNEpub&) {}, 102, u"Could not create the XMLManifest out of the EPUB items."},
        {"no page", [](VLNEpub& book) { book.addCoverImage(makePicture(1, 1)); }, 103,
         u"Could not create the XMLSpine out of the EPUB items."},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        VLNEpub book;
        std::vector<VLNEpub*> handled;
        book.setErrorHandlingBlock([&](VLNEpub& failed) { handled.push_back(&failed); });
        test.fill(book);
        ASSERT_TRUE(book.generateTableOfContentsItemIfNeeded());
        EXPECT_FALSE(book.generateBookOPFItemIfNeeded());
        // One failure means one call of the handler, with the failing book itself as argument.
        ASSERT_EQ(handled.size(), 1u);
        EXPECT_EQ(handled.front(), &book);
        ASSERT_NE(book.pLastError(), nullptr);
        EXPECT_EQ(book.pLastError()->domain(), ns::String(u"VLNEpubErrorDomain"));
        EXPECT_EQ(book.pLastError()->code(), test.code);
        EXPECT_EQ(book.pLastError()->localizedDescription(), ns::String(test.message));
        // A failed build must not leave a half-made package document among the items.
        EXPECT_TRUE(book.itemWithType(VLNEpubItemTypeOPF).empty());
    }
    const std::vector<std::string> logged = log().lines();
    EXPECT_TRUE(std::any_of(logged.begin(), logged.end(), [](const std::string& line) {
        // rfind with position 0 matches only at the start of the line, so this is a prefix test;
        // what the log adds after the code is left open.
        return line.rfind("ERROR: Handling ePub with Error: Error Domain=VLNEpubErrorDomain Code=102", 0) == 0;
    }));
}

}  // namespace
