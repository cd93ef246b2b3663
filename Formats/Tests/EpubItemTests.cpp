// Book items: media types and writing themselves into the working folder.
#include "Formats/EPUB/VLNEpubItem.hpp"
#include "Formats/Tests/EpubTestSupport.hpp"

#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Testing/Printers.hpp"

#include <filesystem>

namespace {

using namespace formats::testing;

// Checks how a book item reports its media type and how it puts itself on disk. Each test builds
// an item with item(), gives it text, a picture or a source file, and saves it under the folder
// name "book", which is taken relative to the temporary folder; path() leads to the same place for
// reading back. Text is encoded as UTF-8, pictures go out as PNG, and fonts and assets are copied
// from their source. A null error from a save means success.
class EpubItem : public EpubTest {
protected:
    void SetUp() override {
        EpubTest::SetUp();
        folder_ = tmp() + "/book";
        // Saving creates no folders itself, so OEBPS and OEBPS/assets have to be there before the
        // first save.
        std::filesystem::create_directories(folder_ + "/OEBPS/assets");
    }
    static std::string tmp() { return ns::FileManager::defaultManager().temporaryDirectory().UTF8String(); }
    std::string path(const std::string& relative) const { return folder_ + "/" + relative; }

    static VLNEpubItemPtr item(std::int32_t type, const char16_t* filename) {
        auto made = std::make_shared<VLNEpubItem>();
        made->setPType(type);
        made->setPFilename(filename);
        return made;
    }

    std::string folder_;
};

TEST_F(EpubItem, MediaTypesFollowTheType) {
    struct Case {
        std::int32_t type;
        const char16_t* filename;
        const char16_t* sourceFile;
        const char16_t* mediaType;
    };
    // For fonts and pictures the file ending counts, in capitals or not: Serif.TTF gives
    // application/x-font-ttf, Serif.otf the general application/x-font, and picture.PNG gives
    // image/png. The package document and plain assets get the same XHTML type as pages.
    const Case cases[] = {
        {VLNEpubItemTypeFrontCoverPage, u"OEBPS/FrontCoverPage.html", u"", u"application/xhtml+xml"},
        {VLNEpubItemTypeTitlePage, u"OEBPS/TitlePage.html", u"", u"application/xhtml+xml"},
        {3, u"OEBPS/x.html", u"", u"application/xhtml+xml"},
        {VLNEpubItemTypeChapter, u"OEBPS/Chapter-1.html", u"", u"application/xhtml+xml"},
        {VLNEpubItemTypeStylesheet, u"OEBPS/assets/a.css", u"", u"text/css"},
        {VLNEpubItemTypeFont, u"OEBPS/assets/Serif.TTF", u"/fonts/Serif.TTF", u"application/x-font-ttf"},
        {VLNEpubItemTypeFont, u"OEBPS/assets/Serif.otf", u"/fonts/Serif.otf", u"application/x-font"},
        {VLNEpubItemTypeImage, u"/x/picture.PNG", u"", u"image/png"},
        {VLNEpubItemTypeImage, u"/x/picture.jpg", u"", u"image/jpeg"},
        {VLNEpubItemTypeCoverImage, u"OEBPS/assets/cover.png", u"", u"image/png"},
        {VLNEpubItemTypeNCX, u"toc.ncx", u"", u"application/x-dtbncx+xml"},
        {VLNEpubItemTypeOPF, u"book.opf", u"", u"application/xhtml+xml"},
        {VLNEpubItemTypeAsset, u"OEBPS/assets/data.bin", u"/x/data.bin", u"application/xhtml+xml"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(ns::String(test.filename).UTF8String());
        auto made = item(test.type, test.filename);
        made->setPSourceFile(test.sourceFile);
        EXPECT_EQ(made->getMimetype(), ns::String(test.mediaType));
    }
}

TEST_F(EpubItem, ContentIsWrittenOnceAsUTF8) {
    auto page = item(VLNEpubItemTypeChapter, u"OEBPS/Chapter-1.html");
    // U+1F600 is two UTF-16 units and becomes the four bytes F0 9F 98 80. The lone 0xD800 has no
    // partner and no UTF-8 form, so U+FFFD, bytes EF BF BD, is written in its place.
    page->setPContent(ns::String(std::u16string(u"<p>Grüße \U0001F600 ") + char16_t(0xD800) + u"</p>"));
    EXPECT_EQ(page->saveToFolder(u"book"), nullptr);
    EXPECT_EQ(readFileBytes(path("OEBPS/Chapter-1.html")), "<p>Grüße \xF0\x9F\x98\x80 \xEF\xBF\xBD</p>");
    // A second save keeps the first file and succeeds.
    page->setPContent(ns::String(u"changed"));
    EXPECT_EQ(page->saveToFolder(u"book"), nullptr);
    EXPECT_EQ(readFileBytes(path("OEBPS/Chapter-1.html")), "<p>Grüße \xF0\x9F\x98\x80 \xEF\xBF\xBD</p>");
}

// A page moved out of memory is written a slice of 64 K units at a time: a
// character whose two halves straddle a slice edge must come out whole, and
// an unpaired half as the whole-text conversion writes it.
TEST_F(EpubItem, MovedPageKeepsCharactersAcrossSliceEdges) {
    const std::u16string filler(65535, u'a');
    // The filler takes units 0 to 65534, so the next unit is the last of the first 65536-unit
    // slice. The emoji's first half lands there and its second half opens the next slice; 0xDE00
    // in the third text is an unpaired half at the start of a slice, and 0xD83D in the fourth ends
    // the text exactly at the edge.
    const std::u16string cases[] = {
        filler + u"\U0001F600b",
        filler + char16_t(0xD800) + u"b",
        filler + u"b" + char16_t(0xDE00),
        filler + char16_t(0xD83D),
        std::u16string(),
    };
    for (const std::u16string& text : cases) {
        auto page = item(VLNEpubItemTypeChapter, u"OEBPS/Chapter-1.html");
        page->setPContent(ns::String(text));
        ASSERT_EQ(page->moveContentToFolder(u"book"), nullptr) << text.size();
        EXPECT_EQ(readFileBytes(path("OEBPS/Chapter-1.html")), ns::String(text).UTF8String()) << text.size();
        // Moved content comes back from its UTF-8 form, so an unpaired half reads as U+FFFD. The
        // expected value makes the same round trip for that reason.
        EXPECT_EQ(page->pContent(), std::optional<ns::String>(ns::String(ns::String(text).UTF8String()))) << text.size();
        page->setPContent(std::nullopt);
    }
}

TEST_F(EpubItem, PageWithoutContentWritesNothing) {
    auto page = item(VLNEpubItemTypeChapter, u"OEBPS/Chapter-2.html");
    // A page whose content was never set counts as saved: no error and no file.
    EXPECT_EQ(page->saveToFolder(u"book"), nullptr);
    EXPECT_FALSE(std::filesystem::exists(path("OEBPS/Chapter-2.html")));
}

TEST_F(EpubItem, PicturesAreWrittenAsPNG) {
    auto cover = item(VLNEpubItemTypeCoverImage, u"OEBPS/assets/cover.png");
    // No picture is set yet, which is an error here, unlike a page without content. The same item
    // is then given a picture and saved again, so a failed save must leave it usable.
    ns::ErrorPtr error = cover->saveToFolder(u"book");
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->domain(), ns::String(u"VLNEpubErrorDomain"));
    EXPECT_EQ(error->code(), 201);
    EXPECT_EQ(error->localizedDescription(), ns::String(u"Error while saving VLNEpubItem Image: UIImage is nil"));

    cover->setPImage(makePicture(8, 4));
    EXPECT_EQ(cover->saveToFolder(u"book"), nullptr);
    ui::ImagePtr read = ui::Image::imageWithContentsOfFile(ns::String(path("OEBPS/assets/cover.png")));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->pixelWidth(), 8);
}

TEST_F(EpubItem, FontsAndAssetsAreCopied) {
    const std::string source = tmp() + "/Serif.ttf";
    writeFileBytes(source, "font bytes");
    auto font = item(VLNEpubItemTypeFont, u"OEBPS/assets/Serif.ttf");
    font->setPSourceFile(ns::String(source));
    EXPECT_EQ(font->saveToFolder(u"book"), nullptr);
    EXPECT_EQ(readFileBytes(path("OEBPS/assets/Serif.ttf")), "font bytes");

    auto missing = item(VLNEpubItemTypeAsset, u"OEBPS/assets/gone.bin");
    missing->setPSourceFile(ns::String(tmp() + "/gone.bin"));
    ns::ErrorPtr error = missing->saveToFolder(u"book");
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->domain(), ns::NSCocoaErrorDomain);  // the copy's own error
}

TEST_F(EpubItem, NoFolderIsCreatedAndNoPathLeavesTheBook) {
    auto page = item(VLNEpubItemTypeChapter, u"NoSuchFolder/page.html");
    page->setPContent(ns::String(u"x"));
    EXPECT_NE(page->saveToFolder(u"book"), nullptr);
    EXPECT_FALSE(std::filesystem::exists(path("NoSuchFolder")));

    // From the book folder this name leads one level up, to outside.html in the temporary folder.
    auto escaping = item(VLNEpubItemTypeChapter, u"../outside.html");
    escaping->setPContent(ns::String(u"x"));
    ns::ErrorPtr error = escaping->saveToFolder(u"book");
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->code(), 201);
    EXPECT_TRUE(error->localizedDescription().hasPrefix(u"Error while saving VLNEpubItem to: "));
    EXPECT_FALSE(std::filesystem::exists(tmp() + "/outside.html"));
}

}  // namespace
