// Notes of the note service as preview pages: the markup's own elements
// become HTML, and the note's pictures files beside the page.
#include "Dockra/Core/DXDockra.hpp"
#include "Dockra/Core/DXENMLUtility.hpp"
#include "Dockra/Core/DXErrors.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/Security/Crypto.hpp"
#include "Platform/Testing/PlatformTest.hpp"

#include <gtest/gtest.h>

namespace {

// The length is 8 bytes before the words plus 20 for the words. It has to change with the literal:
// a larger count would read past its end.
const std::string kPNG("\x89PNG\r\n\x1a\nnot really a picture", 28);

// Two lowercase digits per byte, high half first. The loop variable is unsigned because a plain
// char may be negative: 0x89 has to index digits 8 and 9, not a place before the table.
std::string hex(std::string_view bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) out += {digits[c >> 4], digits[c & 15]};
    return out;
}

// One entry of a note's resource list, in the shape the converter reads: the hash that the markup
// refers to, the type and the bytes. The hash is whatever the test passes and need not match the
// bytes.
ns::Id resource(const char* hash, const char* mime, const std::string& bytes) {
    return ns::Id(ns::Dictionary{{u"hash", ns::Id(ns::String(hash))},
                                 {u"mime", ns::Id(ns::String(mime))},
                                 {u"data", ns::Id(ns::Data::fromString(bytes))}});
}

// Wraps a body in the XML declaration, the document type and the root element. The first test
// expects the root's style on the HTML body element and no trace of the rest.
std::string note(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE en-note SYSTEM \"http://xml.evernote.com/pub/enml2.dtd\">"
           "<en-note style=\"word-wrap: break-word\">" +
           body + "</en-note>";
}

class DXENMLUtilityTest : public ns::testing::PlatformTest {
protected:
    ns::String folder() const { return ns::Sandbox::cachesPath().stringByAppendingPathComponent(u"NoteResources"); }
    // Makes a new converter for each call, so only the files in the folder last from one call to
    // the next. A refused note comes back as an empty string; a test that must know about a
    // refusal passes error as well.
    std::string convert(const std::string& enml, const ns::Array& resources, ns::ErrorPtr* error = nullptr) {
        DXENMLUtility utility(folder());
        auto html = utility.htmlFromENML_withResources(ns::String(enml), resources, error);
        return html ? html->UTF8String() : std::string();
    }
    // A folder that cannot be listed, for example because no picture was written yet, counts as
    // empty.
    std::vector<std::string> filesInFolder() const {
        auto names = ns::FileManager::defaultManager().contentsOfDirectoryAtPath_error(folder(), nullptr);
        std::vector<std::string> out;
        if (names)
            for (const auto& name : *names) out.push_back(name.UTF8String());
        return out;
    }
};

// The markup asks for hash 0A1B while the resource says 0a1b: the two have to match without regard
// to case, or the picture would be missing from the page.
TEST_F(DXENMLUtilityTest, APictureBecomesAFileBesideThePageAndTheNotesOwnElementsBecomeHTML) {
    const std::string html = convert(note("<div>Before <b>bold</b> &amp; after</div>"
                                          "<en-media hash=\"0A1B\" type=\"image/png\" width=\"40\"/>"
                                          "<div><en-todo checked=\"true\"/>done <en-todo/>open</div>"
                                          "<en-crypt hint=\"pin\">U2VjcmV0</en-crypt><!-- a comment -->"),
                                     {resource("0a1b", "image/png", kPNG)});
    // The file is named after the SHA-256 of the picture's bytes, with the extension taken from
    // its type. The hash written in the note plays no part in the name.
    const std::string picture = folder().UTF8String() + "/" + hex(sec::sha256Digest(kPNG)) + ".png";
    EXPECT_EQ(html.find("<?xml"), std::string::npos);
    EXPECT_EQ(html.find("en-note"), std::string::npos);
    EXPECT_NE(html.find("<body style=\"word-wrap: break-word\"><div>Before <b>bold</b> &amp; after</div>"), std::string::npos) << html;
    EXPECT_NE(html.find("<img src=\"file://" + picture + "\" width=\"40\">"), std::string::npos) << html;
    EXPECT_NE(html.find("<input type=\"checkbox\" disabled checked>done <input type=\"checkbox\" disabled>open"), std::string::npos);
    // Encrypted content is left out of the page altogether, even in its encoded form, and so are
    // comments of the markup.
    EXPECT_EQ(html.find("U2VjcmV0"), std::string::npos);
    EXPECT_EQ(html.find("a comment"), std::string::npos);
    EXPECT_NE(html.find("</body></html>"), std::string::npos);
    auto written = ns::Data::dataWithContentsOfFile_error(ns::String(picture), nullptr);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->asStringView(), kPNG);
}

TEST_F(DXENMLUtilityTest, WhatANoteSaysNeverNamesAFileAndOnlyPicturesAreWritten) {
    struct Case {
        const char* name;
        const char* hash;
        const char* mime;
        std::string bytes;
        bool picture;
    };
    // Only the first row ends in a file. The others fail for different reasons: a type that can
    // carry script, a type that is no picture, and a picture type with nothing in it.
    const Case cases[] = {
        {"a hash that walks out of the folder", "../../../Documents/evil", "image/png", kPNG, true},
        {"a picture type pages would run", "abcd", "image/svg+xml", "<svg onload=\"x()\"/>", false},
        {"an attachment", "abce", "application/pdf", "%PDF-1.4", false},
        {"a picture without bytes", "abcf", "image/png", "", false},
    };
    // The rows share one folder that is not emptied in between, so the listing after the loop
    // covers all four conversions at once.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string html = convert(note(std::string("<en-media hash=\"") + c.hash + "\" type=\"" + c.mime + "\"/>"),
                                         {resource(c.hash, c.mime, c.bytes)});
        if (c.picture) {
            // The picture shows, from the file its own bytes name inside the folder.
            EXPECT_NE(html.find(folder().UTF8String() + "/" + hex(sec::sha256Digest(c.bytes)) + ".png\""), std::string::npos) << html;
        } else {
            EXPECT_EQ(html.find("<img"), std::string::npos) << html;
            // A resource that is not shown as a picture leaves its type in brackets, so the reader
            // can see that something stood there.
            EXPECT_NE(html.find(std::string("<span class=\"en-media\">[") + c.mime + "]</span>"), std::string::npos) << html;
        }
    }
    EXPECT_EQ(filesInFolder(), std::vector<std::string>{hex(sec::sha256Digest(kPNG)) + ".png"});
    // The first row's hash ends in Documents/evil; had it been used as a path, a file could have
    // turned up here.
    EXPECT_FALSE(ns::FileManager::defaultManager().fileExistsAtPath(ns::Sandbox::documentsPath().stringByAppendingPathComponent(u"evil")));
    // A hash the note has no resource for shows its type only.
    EXPECT_NE(convert(note("<en-media hash=\"ffff\" type=\"image/png\"/>"), {}).find("[image/png]"), std::string::npos);
}

// Covers empty text, text without markup, markup of another kind, and a note element whose opening
// tag never ends. Each has to give an error of the library's own domain, not an empty page.
TEST_F(DXENMLUtilityTest, TextWithoutANoteIsRefused) {
    for (const char* text : {"", "plain words", "<html><body>a page</body></html>", "<en-note"}) {
        SCOPED_TRACE(text);
        ns::ErrorPtr error;
        EXPECT_EQ(convert(text, {}, &error), "");
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), DXDockraErrorDomain);
    }
}

TEST_F(DXENMLUtilityTest, TheFacadeConvertsWithTheResourcesOfTheFileInALaterTurn) {
    DXDockra::initializeOptionsConstants();
    DXDockra::initializeWithOptions({});
    auto kit = DXDockra::sharedKit();
    kit->setPENMLUtility(std::make_shared<DXENMLUtility>(folder()));
    auto file = std::make_shared<DXFile>();
    file->setPStorageType(DXStorageTypeEvernote);
    // The facade takes no resources as an argument; they travel in the file's extra dictionary
    // under this key.
    file->setPExtra(ns::Dictionary{{DXFileExtraKeyEvernoteResources, ns::Id(ns::Array{resource("aa", "image/jpeg", "jpeg bytes")})}});
    std::vector<std::pair<std::optional<ns::String>, ns::ErrorPtr>> answers;
    // Keeps a reference to answers, so the queued completions must run before the test returns;
    // runUntilIdle sees to that.
    auto record = [&answers](const std::optional<ns::String>& html, const ns::ErrorPtr& error) { answers.emplace_back(html, error); };
    kit->convertENML_forEvernoteFile_withCompletion(ns::String(note("<en-media hash=\"AA\" type=\"image/jpeg\"/>")), file, record);
    kit->convertENML_forEvernoteFile_withCompletion(u"no note", file, record);
    // Neither call may answer before it returns, not even the one that is going to fail.
    EXPECT_TRUE(answers.empty());
    runUntilIdle();
    // The answers are read by position: the page of the first call, then the error of the second.
    ASSERT_EQ(answers.size(), 2u);
    ASSERT_TRUE(answers[0].first);
    EXPECT_NE(answers[0].first->UTF8String().find(".jpg\">"), std::string::npos);
    EXPECT_FALSE(answers[0].second);
    EXPECT_FALSE(answers[1].first);
    EXPECT_TRUE(answers[1].second);
    // The refused text left no file behind; the one found is the JPEG of the first call.
    EXPECT_EQ(filesInFolder().size(), 1u);
}

}  // namespace
