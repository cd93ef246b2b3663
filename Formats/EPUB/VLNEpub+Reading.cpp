// Opening a book: unpacked into temporary directory / "openEpubs" / the
// book's folder name, the package document found through container.xml and
// read by the XML parser, and the styled text of all chapters. A book is
// outside input: nothing it names is read or written outside its folder, and
// unpacking is capped in entries and inflated bytes.
#include "Formats/EPUB/VLNEpub.hpp"

#include "Formats/EPUB/EpubArchive.hpp"
#include "Formats/EPUB/VLNEpubXMLParser.hpp"
#include "Formats/Extraction/ReadBudget.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Foundation/Text/CharacterSet.hpp"
#include "Platform/Foundation/Text/StringEncoding.hpp"
#include "Platform/Text/HTMLReader.hpp"
#include "Platform/Text/StyledTextDocument.hpp"
#include "Toolkit/Text/NSAttributedString+NYXAdditions_Styles.hpp"

namespace {

const ns::String cOpenEpubsFolder = u"openEpubs";
// Holds no quote, so single-quoted and double-quoted attributes are both found, and the offset
// below fits either.
const ns::String cFullPathAttribute = u"full-path=";
// The attribute name, the equals sign and the opening quote.
constexpr ns::Integer cPackagePathOffset = 11;

// Returns no text both when the file cannot be read and when its bytes are not UTF-8; in the
// second case the error is made here, and only if the caller passed somewhere to put it.
std::optional<ns::String> readUTF8(const ns::String& path, ns::ErrorPtr* error) {
    auto bytes = ns::Data::dataWithContentsOfFile_error(path, error);
    if (!bytes) return std::nullopt;
    auto text = ns::String::stringWithData_encoding(*bytes, ns::UTF8StringEncoding);
    if (!text && error) *error = VLNEpub::customErrorWithMessage_andCode(ns::String(u"The file is not UTF-8: ").stringByAppendingString(path), 0);
    return text;
}

// The package path of container.xml: from past `full-path="` through the end
// of the first "opf" after the attribute name. A quoteless or empty attribute
// puts that "opf" before the path's start: no path.
std::optional<ns::String> packagePathOfContainer(const ns::String& container) {
    const ns::Range attribute = container.rangeOfString(cFullPathAttribute);
    if (attribute.isNotFound()) return std::nullopt;
    const ns::Range opf = container.rangeOfString_options_range(u"opf", ns::StringCompareOptions{},
                                                                {attribute.max(), container.length() - attribute.max()});
    if (opf.isNotFound()) return std::nullopt;
    // For full-path="OEBPS/content.opf" found at position 100, the path starts at 111 and the
    // "opf" ends at 128, which gives the 17 characters of OEBPS/content.opf.
    const ns::Integer start = attribute.location + cPackagePathOffset;
    if (opf.max() <= start) return std::nullopt;
    return container.substringWithRange({start, opf.max() - start});
}

// The texts H3ZV and H1ZV are searched for again after the import to cut the markers out, so a
// change here must be made there too.
const ns::String cMarkerParagraphs[] = {
    u"<p class=\"h1\"><span class=\"h1\">H1ZV</span></p>",
    u"<p class=\"h2\"><span class=\"h2\">H2ZV</span></p>",
    u"<p class=\"h3\"><span class=\"h3\">H3ZV</span></p>",
};

// `limit` gets the reader's error when a limit of its own refused the page.
ns::MutableAttributedString chapterText(const ns::String& content, ns::ErrorPtr* limit) {
    ns::String page = content.stringByReplacingOccurrencesOfString_withString(
        u"<span class=\"Apple-converted-space\">\u00A0</span>", u"");
    for (const ns::String& marker : cMarkerParagraphs) {
        // Each marker is put directly after the body tag, ahead of the one before it, so the page
        // reads H3ZV, H2ZV, H1ZV. The deletion below relies on that order.
        const ns::Range body = page.rangeOfString(u"<body>");
        // A page without this exact tag, such as an empty one, goes on without markers, and
        // nothing is cut out later.
        if (body.isNotFound()) break;
        page = page.stringByReplacingCharactersInRange_withString(
            body, ns::String(u"<body>\n").stringByAppendingString(marker));
    }
    ns::ErrorPtr error;
    auto imported = ui::attributedStringWithData_options_documentAttributes_error(
        ns::Data::fromString(page.UTF8String()),
        {{ui::DocumentTypeDocumentOption, ui::HTMLTextDocumentType},
         {ui::CharacterEncodingDocumentOption, ns::UInteger{ns::UTF8StringEncoding}}},
        nullptr, &error);
    // Other import failures are not passed on; the chapter then simply yields empty text.
    if (!imported && error && error->code() == ui::cHTMLReaderErrorAttributeTooLong) *limit = error;
    // Must run while the markers are still in the text, because their sizes take part in the size
    // count.
    ns::MutableAttributedString text = VLNEpub::cleanupAttributedStringForEPUB(imported ? std::move(*imported) : ns::MutableAttributedString());
    NSMutableAttributedString_NYXAdditions::replaceOccurrencesOfString_withString_options(text, u"\u2028", u"",
                                                                                       ns::StringCompareOptions{});
    // Taken after the separators are gone and before the deletion, so ranges found in it fit the
    // styled text.
    const ns::String plain = text.string();
    const ns::Range first = plain.rangeOfString(u"H3ZV");
    const ns::Range last = plain.rangeOfString(u"H1ZV");
    if (!first.isNotFound() && !last.isNotFound() && first.location <= last.location) {
        // The cut takes in the line break after the last marker: in "H3ZV\nH2ZV\nH1ZV\nOnce" the
        // last marker ends at 14, end moves to 15, and "Once" is left without an empty line before
        // it.
        ns::Integer end = last.max();
        if (end < plain.length() && plain.characterAtIndex(end) == u'\n') ++end;
        text.deleteCharactersInRange({first.location, end - first.location});
    }
    return text;
}

}  // namespace

std::shared_ptr<VLNEpub> VLNEpub::ePubWithFile_andErrorHandling(const ns::String& path, ErrorHandlingBlock handler) {
    auto book = std::make_shared<VLNEpub>();
    // Set before loading, so that the handler hears of errors raised during the load.
    if (handler) book->setErrorHandlingBlock(std::move(handler));
    if (!book->loadFromFile_andViewOnly(path, true)) return nullptr;
    return book;
}

bool VLNEpub::loadFromFile_andViewOnly(const ns::String& path, bool viewOnly) {
    // The path is captured by reference, which holds because loadUnpacked calls the function
    // before it returns.
    return loadUnpacked([&path](const ns::String& folder) { return formats::unpackArchive(path, folder); }, path, viewOnly);
}

bool VLNEpub::loadFromBytes_named_andViewOnly(formats::ByteView bytes, const ns::String& name, bool viewOnly) {
    // Only the view is captured, so the caller's bytes must stay alive until the load returns. The
    // name is used for the log line alone.
    return loadUnpacked([bytes](const ns::String& folder) { return formats::unpackArchive(bytes, folder); }, name, viewOnly);
}

// Runs in a fixed order: create the folder, unpack into it, find the package through
// container.xml, store its text as an item, then let the parser work on this book. The first step
// that fails ends the load through fail.
bool VLNEpub::loadUnpacked(const std::function<formats::UnpackResult(const ns::String& folder)>& unpack, const ns::String& path,
                           bool viewOnly) {
    ns::FileManager& files = ns::FileManager::defaultManager();
    // Replaces the folder set by the constructor, which lacks the openEpubs part. It must name the
    // same folder that is created below.
    pLocationFolder_ = files.temporaryDirectory().stringByAppendingPathComponent(cOpenEpubsFolder).stringByAppendingPathComponent(
        pUniqueTempFoldername_);
    // Reports the specific error first and the general one second, so the handler can run twice
    // and pLastError_ ends up as the general error. A limit error is still found in pLimitError_.
    auto fail = [this](const ns::ErrorPtr& error) {
        if (error) handleErrorsWithError(error);
        handleErrorsWithError(customErrorWithMessage_andCode(u"Failed to import EPUB", 1));
        return false;
    };
    // The creating method has already reported its own error, hence the null here.
    if (!createUniqueTempFolderWithLeadingFoldername_andTrailingFoldername(cOpenEpubsFolder, u"")) return fail(nullptr);

    const formats::UnpackResult unpacked = unpack(pLocationFolder_);
    if (unpacked != formats::UnpackResult::Done) {
        ns::Log(u"EPUB unpacking stopped (%d): %@", static_cast<int>(unpacked), path);
        return fail(nullptr);
    }

    ns::ErrorPtr error;
    const auto containerPath = formats::resolvedPathInsideFolder(pLocationFolder_, pLocationFolder_, u"META-INF/container.xml");
    const auto container = containerPath ? readUTF8(*containerPath, &error) : std::nullopt;
    // The error is null if the path was refused before anything was read; then only the general
    // error is reported.
    if (!container) return fail(error);
    const auto packagePath = packagePathOfContainer(*container);
    // Percent escapes are decoded before the path is resolved, so the check against the book's
    // folder sees the path that will be opened. If decoding fails, the raw path is used.
    const auto packageFile = packagePath ? formats::resolvedPathInsideFolder(
                                               pLocationFolder_, pLocationFolder_,
                                               packagePath->stringByRemovingPercentEncoding().value_or(*packagePath))
                                         : std::nullopt;
    const auto package = packageFile ? readUTF8(*packageFile, &error) : std::nullopt;
    if (!package) return fail(error);
    addItemWithID_andContent_andType(u"book", *package, VLNEpubItemTypeOPF);

    VLNEpubXMLParser parser(*this);
    // References in a package document are relative to it, so for OEBPS/content.opf this is the
    // OEBPS folder, while the book folder below stays the top of the unpacked tree.
    parser.setPOPFPath(packageFile->stringByDeletingLastPathComponent());
    parser.setPBookFolder(pLocationFolder_);
    parser.setPViewOnly(viewOnly);
    if (parser.parse()) return true;
    return fail(parser.pLimitExceeded() ? parser.pLastError() : nullptr);
}

// Null means either that the book has no chapters or that a limit was hit; for a limit the message
// is left in pTextLimit_.
ns::AttributedStringPtr VLNEpub::attributedString() const {
    const std::vector<VLNEpubItemPtr> chapters = itemWithType(VLNEpubItemTypeChapter);
    if (chapters.empty()) return nullptr;
    auto text = std::make_shared<ns::MutableAttributedString>();
    // Cleared so that a limit met by an earlier call is not taken for a result of this one.
    pTextLimit_.reset();
    for (const VLNEpubItemPtr& chapter : chapters) {
        ns::ErrorPtr limit;
        ns::MutableAttributedString part = chapterText(chapter->pContent().value_or(ns::String()), &limit);
        // One refused chapter refuses the whole text; no partial book is returned.
        if (limit) {
            pTextLimit_ = limit->localizedDescription();
            return nullptr;
        }
        // The export puts a byte-order mark before plain text; it is no text of the book.
        if (part.length() > 0 && part.string().characterAtIndex(0) == u'\uFEFF') part.deleteCharactersInRange({0, 1});
        text->appendAttributedString(part);
        // Checked after each append, so text of exactly the limit passes and the total can exceed
        // it by no more than the chapter just added.
        if (static_cast<std::size_t>(text->length()) > formats::cDocumentTextLimit) {
            pTextLimit_ = ns::String(formats::textLimitText());
            return nullptr;
        }
    }
    const ns::String plain = text->string();
    // Takes off a single line break at the very end: "A\nB\n" becomes "A\nB", and breaks between
    // chapters stay.
    if (plain.length() > 0 && plain.characterAtIndex(plain.length() - 1) == u'\n') text->deleteCharactersInRange({plain.length() - 1, 1});
    return text;
}
