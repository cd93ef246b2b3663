// Files read through the import for the conversion commands.
#include "apps/velmora/FileImport.hpp"

#include "Formats/Converters/VLNEditorStyles.hpp"
#include "Formats/Extraction/TextParser.hpp"
#include "Formats/Extraction/ZipPart.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Toolkit/Alerts/NYXAlertView.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Encoding.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Markup.hpp"

#include <limits>

namespace velmora {

namespace {

// substr stops at the end of the data, so a file shorter than the prefix simply does not match.
bool hasPrefix(const ns::Data& bytes, std::string_view prefix) { return bytes.asStringView().substr(0, prefix.size()) == prefix; }

std::string oneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

}  // namespace

// The tests run from the most specific to the most general and the first match wins, so their
// order matters. The parser looks at the file by its path and the other tests at the bytes, so
// both must belong to the same file.
std::string importFormatOf(const ns::Data& bytes, const std::string& path) {
    formats::TextParser parser;
    const ns::String extension = ns::String(path).pathExtension().lowercaseString();
    const int format = parser.getTextFormatOfFile(ns::String(path));
    // Extension and detected format must both point to Word, but they may differ in kind: a .doc
    // file detected as DOCX is "docx".
    if ((extension == u"doc" || extension == u"docx") && format == formats::cTextFormatDOC) return "doc";
    if ((extension == u"doc" || extension == u"docx") && format == formats::cTextFormatDOCX) return "docx";
    if (hasPrefix(bytes, "%PDF-")) return "pdf";
    if (format == formats::cTextFormatODT) return "odt";
    ns::StringEncoding encoding = ns::UTF8StringEncoding;
    auto text = NSString_NYXAdditions::stringWithContentsOfData_usedEncoding_error(&bytes, &encoding, nullptr);
    // Bytes that cannot be decoded become an empty string here, and the tests on the raw bytes and
    // the extension still apply.
    const ns::String decoded = text.value_or(ns::String());
    if (NYXTextConverter::isHTML(decoded)) return "html";
    if (NYXTextConverter::isRTF(decoded)) return "rtf";
    if (NYXTextConverter::isENML2(decoded)) return "enml";
    if (NYXTextConverter::isEPUB(decoded) || hasPrefix(bytes, "PK\x03\x04") || extension == u"epub") {
        // The extension epub alone is enough. Otherwise the container entry decides: notes.zip
        // with META-INF/container.xml is "epub", without it "zip".
        const bool book = extension == u"epub" || formats::zipHasOpenableEntries(path.c_str(), {"META-INF/container.xml"});
        return book ? "epub" : "zip";
    }
    if (text && NSString_NYXAdditions::isZVMarkdownByTag(decoded)) return "markup";
    return "text";
}

std::string newestAlertText(std::size_t before) {
    const auto& shown = NYXAlertView::getShownAlertViewsList();
    // Walks back from the newest alert to the first one added since the count was taken: with 4
    // shown and before at 2, it looks at index 3, then 2. Entries of another alert class are
    // skipped.
    for (std::size_t i = shown.size(); i-- > before;) {
        auto alert = std::dynamic_pointer_cast<NYXAlertView>(shown[i]);
        if (!alert) continue;
        std::string text = alert->title().value_or(u"").UTF8String();
        const std::string message = alert->message().value_or(u"").UTF8String();
        if (!message.empty()) text += (text.empty() ? "" : ": ") + message;
        return oneLine(text);
    }
    return "";
}

ImportedFile importFile(const ns::Data& bytes, const std::string& path) {
    ImportedFile result;
    result.format = importFormatOf(bytes, path);
    result.converter = std::make_shared<VLNTextConverter>();
    // These two formats bypass the converter's own loading: the text is extracted from the file
    // and handed over with the user's base font as its only attribute.
    if (result.format == "pdf" || result.format == "odt") {
        formats::TextExtraction extraction = formats::TextParser().extractTextOfFile(ns::String(path));
        if (extraction.error) {
            result.failure = extraction.error->localizedDescription().UTF8String();
            return result;
        }
        result.warnings.push_back("the app only previews " + result.format + " files; its plain text was converted");
        if (extraction.warning) result.warnings.push_back(extraction.warning->UTF8String());
        auto font = VLNEditorStyles::getUserSettingsBaseFont();
        result.converter->updateAttributedString_withBaseFont(
            std::make_shared<ns::AttributedString>(extraction.text, ns::Dictionary{{ns::FontAttributeName, ns::Id(font)}}), font);
        return result;
    }
    // Counted before the conversion starts, so that an alert from an earlier file is not taken as
    // this one's reason.
    const std::size_t alertsBefore = NYXAlertView::getShownAlertViewsList().size();
    bool settled = false;
    result.converter->setContent_forFileAtPath_withCompletion(bytes, ns::String(path),
                                                              [&settled](const VLNTextConverting::ConverterPtr&) { settled = true; });
    // There is no time limit: the wait lasts until the converter calls its completion.
    ns::RunLoop::main().runUntil([&settled] { return settled; }, std::numeric_limits<double>::infinity());
    // The completion carries no verdict that is used here; the content type decides. The reason is
    // taken from the alert shown meanwhile, or a general sentence when there was none.
    if (result.converter->pContentType() != VLNContentTypeStyledText) {
        result.failure = newestAlertText(alertsBefore);
        if (result.failure.empty()) result.failure = "the " + result.format + " file cannot be read as editable text";
    }
    return result;
}

}  // namespace velmora
