// Files read through the import for the conversion commands.
#include "apps/velmora/Lean/FileImport.hpp"

#include "Formats/Converters/VLNEditorStyles.hpp"
#include "Formats/Converters/VLNImportedText.hpp"
#include "Formats/Extraction/DocumentFormat.hpp"
#include "Formats/Extraction/TextParser.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"

#include <limits>

namespace velmora {

// Tries up to three ways in turn: text without styles when `textAlone` allows it, plain extraction
// for PDF and ODT, and otherwise the converter's full import. A failure is reported in `failure`,
// with `converter` already set, so a non-null converter does not mean success.
ImportedFile importFile(std::shared_ptr<const ns::Data> content, const std::string& path, bool textAlone) {
    const ns::Data& bytes = *content;
    ImportedFile result;
    // Decided once, on the bytes read once; the readers below take both.
    formats::DocumentFormatDecision decision = formats::decideDocumentFormat(ns::String(path), bytes);
    result.format = formats::documentFormatName(decision.format);
    if (textAlone) {
        result.text = VLNImportedTextWithoutStyles(decision, bytes);
        if (result.text) return result;
        // Rare (a reader's error, characters the markup escapes): the import
        // below reads the file with its styles, from a decision made again
        // where the text was taken.
        if (!decision.text) decision = formats::decideDocumentFormat(ns::String(path), bytes);
    }
    result.converter = std::make_shared<VLNTextConverter>();
    if (decision.format == formats::DocumentFormat::PDF || decision.format == formats::DocumentFormat::ODT) {
        // The extraction gets the decision made above, so the format is not worked out a second
        // time.
        formats::TextExtraction extraction = formats::TextParser().extractTextOfBytes(bytes, ns::String(path), &decision);
        if (extraction.error) {
            result.failure = extraction.error->localizedDescription().UTF8String();
            return result;
        }
        result.warnings.push_back("the app only previews " + result.format + " files; its plain text was converted");
        if (extraction.warning) result.warnings.push_back(extraction.warning->UTF8String());
        auto font = VLNEditorStyles::getUserSettingsBaseFont();
        // Extracted text has no styles, so the whole of it gets the user's base font before it
        // enters the converter.
        result.converter->updateAttributedString_withBaseFont(
            std::make_shared<ns::AttributedString>(std::move(extraction.text), ns::Dictionary{{ns::FontAttributeName, ns::Id(font)}}), font);
        return result;
    }
    // The completion sets this local by reference, which is sound because the function does not go
    // on until it is set.
    bool settled = false;
    // `content` is given away here, so `bytes`, which refers to the same data, must not be used
    // below.
    result.converter->setContent_forFileAtPath_withCompletion(
        std::move(content), ns::String(path), [&settled](const VLNTextConverting::ConverterPtr&) { settled = true; },
        std::move(decision));
    // There is no time limit: an import that never called its completion would wait here forever.
    ns::RunLoop::main().runUntil([&settled] { return settled; }, std::numeric_limits<double>::infinity());
    // Named again from the converter, whose import may have settled on another format than the
    // first decision.
    result.format = formats::documentFormatName(result.converter->pImportedFormat());
    const VLNImportResult& record = result.converter->pImportResult();
    for (const ns::String& warning : record.warnings) result.warnings.push_back(warning.UTF8String());
    // Anything but styled text counts as failure, even when the record has no message; the
    // warnings gathered so far are still returned.
    if (result.converter->pContentType() != VLNContentTypeStyledText) {
        result.failure = record.message.UTF8String();
        if (result.failure.empty()) result.failure = "the " + result.format + " file cannot be read as editable text";
    }
    return result;
}

}  // namespace velmora
