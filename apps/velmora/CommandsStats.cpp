// "velmora stats FILE [--at N | --selection A:B] [--device phone|pad]
// [--width W] [--json]": the statistics panel's figures of a text file,
// decoded as the app decodes it, in a text view laid out at the device's
// width (or W). FILE's own dates stand for the linked storage file's. Plain
// output is one "caption: value" line per figure as the panel shows it (in
// the POSIX locale, so the output is stable); --json gives the raw numbers.
#include "apps/velmora/Lean/DictionaryLookupHome.hpp"
#include "apps/velmora/Host.hpp"
#include "apps/velmora/Quick/TextFiles.hpp"

#include "Accessory/Panels/VLNAccessoryInfoFigures.hpp"
#include "Editor/TextView/VLNEditorServices.hpp"
#include "Editor/TextView/VLNTextView.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Text/Locale.hpp"
#include "Platform/UI/Screen.hpp"
#include "Platform/UI/Window.hpp"

#include <nlohmann/json.hpp>

#include <cmath>
#include <iostream>
#include <map>

namespace velmora {

namespace {

namespace F = VLNAccessoryInfoFigures;

// The whole text is held several times over (view, snapshot, patterns).
constexpr std::uintmax_t cLargestFile = 64ull * 1024 * 1024;

// An empty selection means that the caret offset counts instead, and a width of 0 means that none
// was given.
struct StatsOptions {
    std::string file, selection, device = "phone";
    long long at = 0;
    double width = 0;
    bool json = false;
};

// Turns "A:B" into a start and a length, B being the offset behind the last selected unit: "3:8"
// gives {3, 5}, and "3:3" gives the caret {3, 0}. Gives nothing for a malformed or reversed pair
// or one beyond the text.
std::optional<ns::Range> parseSelection(const std::string& text, ns::Integer length) {
    const auto colon = text.find(':');
    if (colon == std::string::npos) return std::nullopt;
    try {
        std::size_t used = 0;
        // stoll stops at the first character that is no digit and tells in used how far it came.
        // Comparing that with the length of the half refuses "3x:8" and "3:8x"; an empty half or a
        // number too large throws and ends in the catch.
        const long long start = std::stoll(text.substr(0, colon), &used);
        if (used != colon) return std::nullopt;
        const long long end = std::stoll(text.substr(colon + 1), &used);
        // The bounds are checked while the values are still long long, so the casts below only see
        // numbers between 0 and the text's length.
        if (used != text.size() - colon - 1 || start < 0 || end < start || end > length) return std::nullopt;
        return ns::Range{static_cast<ns::Integer>(start), static_cast<ns::Integer>(end - start)};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// An absent attribute and one that is not a date are treated alike: no date.
std::optional<ns::Date> fileDate(const ns::Dictionary& attributes, const ns::String& key) {
    const ns::Id value = attributes.objectForKey(key);
    if (const ns::Date* date = value.date()) return *date;
    return std::nullopt;
}

// A figure that was not computed becomes null in the JSON, which keeps it apart from a real 0.
nlohmann::ordered_json number(const std::optional<ns::Integer>& value) {
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}
// Widens to double before rounding to two decimals, so 4.5678 is printed as 4.57 and not with the
// stray digits of a float.
nlohmann::ordered_json number(const std::optional<float>& value) {
    if (!value) return nullptr;
    return std::round(static_cast<double>(*value) * 100.0) / 100.0;
}

// Checks the input, lays the text out in a real text view, and takes the line and caret figures
// from that view. The remaining text figures are computed from a snapshot, and only the last part
// differs between JSON and plain output.
int stats(const StatsOptions& o) {
    std::string error;
    auto decoded = decodeFileAtMost(o.file, cLargestFile, &error);
    if (!decoded) return fail(error);
    const ns::String& text = decoded->text;
    ns::Range selection{0, 0};
    // A given selection takes precedence and the caret offset is not looked at; the parser already
    // refuses the two together. The offset may equal the text's length, which puts the caret at
    // the very end.
    if (!o.selection.empty()) {
        auto parsed = parseSelection(o.selection, text.length());
        if (!parsed)
            return fail("selection " + o.selection + " is not A:B inside the text (0 to " + std::to_string(text.length()) + ")");
        selection = *parsed;
    } else if (o.at < 0 || o.at > text.length()) {
        return fail("offset " + std::to_string(o.at) + " is outside the text (0 to " + std::to_string(text.length()) + ")");
    } else {
        selection = {static_cast<ns::Integer>(o.at), 0};
    }
    // Must come before the screen is asked for its bounds below, since these supply the default
    // width.
    if (!useDictionaryDevice(o.device)) return fail("unknown device: " + o.device + " (phone or pad)");
    // A width of 0 passes, because it stands for "not given" and is replaced by the screen's
    // width.
    if (o.width < 0 || o.width > 10000) return fail("the width must lie between 1 and 10000 points");
    // Set before any label or date text is made further down, so that they all follow the same
    // locale.
    ns::Locale::setCurrentLocaleIdentifier(ns::String(u"en_US_POSIX"));

    // The settings defaults and the paragraph style are put in place before the view is created,
    // because the line figures are read from its layout.
    VLNEditorServices::registerSettingsDefaults();
    VLNTextView::installDefaultParagraphStyle();
    auto window = std::make_shared<ui::Window>();
    window->makeKeyAndVisible();
    // The width decides where lines wrap and with that the line counts: the same file can have
    // more lines on a phone than on a pad.
    const double width = o.width > 0 ? o.width : ui::Screen::mainScreen().bounds().size.width;
    auto view = VLNTextView::textViewWithFrame(ui::MakeRect(0, 0, width, 480));
    window->addSubview(view);
    view->setTextWithPlain(text);
    // Comes after the text is set, since the range was checked against this text and means nothing
    // in an empty view.
    view->setSelectedRange(selection);

    auto position = F::positionFigures(*view);
    if (!position) return fail("no caret in the text");
    // Gathers the text, the selection and the view's line figures in one value. The computation
    // that follows is given this and not the view.
    const F::Snapshot snapshot{text, selection, view->countLines(), position->line, position->lineEnd};
    F::TextFigures figures;
    std::map<ns::Integer, std::optional<ns::String>> texts;
    // Each call replaces the figures with the state it is given, so the last call's remain, while
    // the label texts collect by tag and a later value for a tag wins. The code below reads both
    // right away and so relies on the calls having been made by then.
    F::computeTextFigures(snapshot, nullptr, [&](F::Step step, const F::TextFigures& computed) {
        figures = computed;
        for (const auto& [tag, value] : F::labelTexts(step, computed)) texts[tag] = value;
    });
    // Attributes that cannot be read do not end the command: both dates stay empty and the other
    // figures are still printed.
    ns::ErrorPtr attributesError;
    const auto attributes = ns::FileManager::defaultManager().attributesOfItemAtPath_error(ns::String(o.file), &attributesError);
    const auto created = attributes ? fileDate(*attributes, ns::NSFileCreationDate) : std::nullopt;
    const auto modified = attributes ? fileDate(*attributes, ns::NSFileModificationDate) : std::nullopt;
    texts[F::cCreatedTag] = F::dateText(created);
    texts[F::cModifiedTag] = F::dateText(modified);
    texts[F::cPositionTag] = F::positionText(*position);
    texts[F::cColumnTag] = F::columnText(*position);

    if (o.json) {
        // Gives seconds since 1970 as a number, or null for a missing date, whereas the plain
        // output uses the text from dateText.
        auto date = [](const std::optional<ns::Date>& value) {
            return value ? nlohmann::ordered_json(value->timeIntervalSince1970()) : nlohmann::ordered_json(nullptr);
        };
        // The ordered JSON type keeps the keys in the order written here, where the ordinary one
        // would sort them by name. The reading ease is given only from 0 to 100; a value outside
        // that range becomes null.
        nlohmann::ordered_json out{
            {"position", selection.location},
            {"words_to_caret", position->words},
            {"column", position->column},
            {"line", position->line},
            {"line_end", position->lineEnd},
            {"pages_by_lines", number(figures.pagesByLines)},
            {"pages_by_chars", number(figures.pagesByCharacters)},
            {"paragraphs", number(figures.paragraphs)},
            {"nonempty_lines", number(figures.nonEmptyLines)},
            {"lines", number(figures.lines)},
            {"sentences", number(figures.sentences)},
            {"words", number(figures.words)},
            {"chars_no_lf", number(figures.charactersWithoutLineFeeds)},
            {"chars_no_space", number(figures.charactersWithoutWhiteSpace)},
            {"bytes", number(figures.bytes)},
            {"chapter_length", number(figures.chapterLength)},
            {"avg_paragraph", number(figures.averageParagraph)},
            {"sentence_length", number(figures.sentenceLength)},
            {"avg_sentence", number(figures.averageSentence)},
            {"reading_ease", figures.readingEase && *figures.readingEase >= 0 && *figures.readingEase <= 100
                                 ? number(figures.readingEase) : nlohmann::ordered_json(nullptr)},
            {"created", date(created)},
            {"modified", date(modified)},
        };
        // The key exists only for a real selection: location 3 and length 5 add a selection_end of
        // 8, while a caret leaves it out.
        if (selection.length > 0) out["selection_end"] = selection.location + selection.length;
        std::cout << out.dump(2) << "\n";
        return 0;
    }
    // The captions decide which figures appear and in what order. A tag without a text, or one
    // that no step filled, is shown with the text of notAvailable.
    for (const auto& [tag, caption] : F::captions()) {
        const auto& value = texts[tag];
        std::cout << caption.UTF8String() << ": " << (value ? *value : F::notAvailable()).UTF8String() << "\n";
    }
    return 0;
}

void registerStatsCommand(CLI::App& app, HostContext& context) {
    auto o = std::make_shared<StatsOptions>();
    auto* cmd = app.add_subcommand("stats", "Print the statistics panel's figures of a text file");
    cmd->add_option("FILE", o->file, "The text file (any common encoding), at most 64 MB")->required();
    // The option is kept so that --selection can name it as excluded: giving both is refused while
    // parsing.
    auto* at = cmd->add_option("--at", o->at, "The caret in UTF-16 units (default 0)");
    cmd->add_option("--selection", o->selection, "A selection A:B in UTF-16 units instead of a caret")->excludes(at);
    cmd->add_option("--device", o->device, "phone or pad (default phone)")->check(CLI::IsMember({"phone", "pad"}));
    cmd->add_option("--width", o->width, "The text view's width in points (default the screen's)");
    cmd->add_flag("--json", o->json, "Print the raw numbers as JSON");
    cmd->callback([&context, o] { context.action = [o] { return stats(*o); }; });
}

// Makes the command known to the host; the name here is the group's, while the word typed by the
// user is set in registerStatsCommand.
CommandGroup statsCommandGroup("stats", registerStatsCommand);

}  // namespace

}  // namespace velmora
