// Feeds arbitrary bytes to the widget's text extraction as a saved selection
// (the first line, a range string as the app stores it) and a document's
// text (the rest, once as UTF-8 and once as raw UTF-16 units, which may hold
// lone surrogates). Nothing may crash, every search result must lie inside
// the text, and the saved selection and paragraph methods must show a part
// of the stored text or the whole.
#include "Extensions/Widget/VLNWidgetStrings.hpp"
#include "Extensions/Widget/VLNWidgetTextSearch.hpp"
#include "Extensions/Widget/VLNZeredezWidgetProvider.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Shell/AppGroup/VLNAppGroup.hpp"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace {

std::filesystem::path fuzzHome() { return std::filesystem::temp_directory_path() / ("widget-range-fuzz-" + std::to_string(::getpid())); }

void requireInside(const std::optional<ns::Range>& range, const ns::String& text) {
    if (range && (range->location < 0 || range->length < 0 || range->max() > text.length())) std::abort();
}

void check(const ns::String& selection, const ns::String& text, const ns::UserDefaultsPtr& suite) {
    namespace Search = VLNWidgetTextSearch;
    const ns::Range saved = ns::RangeFromString(selection);
    for (ns::Integer location : {saved.location, ns::Integer(0), text.length(), text.length() / 2}) {
        const auto word = Search::getNearestWordRange(text, location, saved.length);
        requireInside(word, text);
        if (word) requireInside(Search::getParagraphRange(text, *word), text);
        requireInside(Search::getWordRange(text, location), text);
    }
    const ns::String identifier(u"Auto-Backups/fuzz.txt");
    suite->setObject_forKey(ns::Id(ns::Array{ns::Id(ns::Array{ns::Id(identifier), ns::Id(u"fuzz.txt"), ns::Id(selection)})}),
                            VLNWidgetDocListKey);
    suite->setObject_forKey(ns::Id(ns::Dictionary{{identifier, ns::Id(text)}}), VLNWidgetTextListKey);
    VLNZeredezWidgetProvider provider(suite, true);
    for (ns::Integer method = 0; method <= 8; ++method) {
        VLNZeredezIntent intent;
        intent.setChosenDocument(VLNOpenDocuments(identifier, u"fuzz.txt"));
        intent.setExtractionMethod(method);
        intent.setCompactFlag(ns::Id(method % 2 == 0));
        const ns::String shown = provider.getTextForConfiguration(intent, nullptr, VLNRotation::Advance, suite);
        const bool partOfStored = text.utf16().find(shown.utf16()) != std::u16string::npos;
        static const ns::String emptyDocument = VLNWidgetLocalizedString(u"VLNW_TextEmpty");
        if ((method == VLNExtractionMethodsSelection || method == VLNExtractionMethodsParagraphAtCursor) && !intent.isCompact() &&
            !partOfStored && shown != emptyDocument && !shown.hasPrefix(u"This document"))
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const ns::UserDefaultsPtr suite = [] {
        std::filesystem::create_directories(fuzzHome());
        ns::Sandbox::setHome(ns::String(fuzzHome().string()));
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(fuzzHome(), ignored);
        });
        // The diagnostic lines would only slow the replay down.
        VLNZeredezWidgetProvider::setPrinter([](const std::string&) {});
        return ns::UserDefaults::suiteNamed(VLNAppGroupSuiteName);
    }();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const size_t lineEnd = bytes.find('\n');
    const ns::String selection(bytes.substr(0, lineEnd == std::string_view::npos ? size : lineEnd));
    const std::string_view rest = lineEnd == std::string_view::npos ? std::string_view() : bytes.substr(lineEnd + 1);
    check(selection, ns::String(rest), suite);
    std::u16string units(rest.size() / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(static_cast<unsigned char>(rest[2 * i]) | (static_cast<unsigned char>(rest[2 * i + 1]) << 8));
    check(selection, ns::String(std::move(units)), suite);
    return 0;
}
