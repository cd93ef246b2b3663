// "velmora enml read|write": the note-markup conversion on files. read prints
// what a note becomes in the editor (text, runs, lossy flags and messages,
// remembered colours); write prints the note a markup file becomes.
#include "apps/velmora/Host.hpp"
#include "apps/velmora/Quick/TextFiles.hpp"

#include "Formats/Converters/VLNEditorStyles.hpp"
#include "Formats/Converters/VLNEvernote.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Markup.hpp"

#include <iostream>

namespace velmora {

namespace {

using Json = nlohmann::ordered_json;

// The arguments of one subcommand. read and write each fill their own copy, so a font or size
// given to one never shows up in the other.
struct EnmlOptions {
    std::string file;
    std::string font = kDefaultFont;
    double size = kDefaultSize;
};

// CLI11 keeps references to the members of options and writes them while parsing, so the struct
// passed in has to outlive this call. FILE alone is mandatory; font and size keep their member
// defaults when not given.
void addOptions(CLI::App* command, EnmlOptions& options, const char* fileHelp) {
    command->add_option("FILE", options.file, fileHelp)->required();
    command->add_option("--font", options.font, "The settings font: a family or font name (default HelveticaNeue)");
    command->add_option("--size", options.size, "The settings font size in points (default 18)")->check(CLI::PositiveNumber);
}

// The conversion reads the user's settings font; the options stand in for
// it in this run, leaving the stored settings as they are.
bool applyFont(const EnmlOptions& options) {
    // An unknown name gives null here, and the override is set only after that test, so a refused
    // font changes nothing.
    auto font = ui::Font::fontWithName_size(ns::String(options.font), options.size);
    if (!font) return false;
    VLNEditorStyles::setSettingsFontOverride(font);
    return true;
}

int readCommand(const EnmlOptions& options) {
    // This comes first because the conversion and the base font asked for further down both depend
    // on the override.
    if (!applyFont(options)) return fail("unknown font " + options.font);
    std::string error;
    auto decoded = decodeFile(options.file, &error);
    if (!decoded) return fail(error);
    if (!NYXTextConverter::isENML2(decoded->text)) return fail(options.file + " is no ENML 2 note");

    // The lossy messages are log lines; they are collected as they are written.
    std::vector<std::string> messages;
    // The sink refers to the local messages vector, so it may stay registered only while this
    // function runs. It is added right before the conversion and removed right after, ahead of the
    // first return that follows.
    const int sink = ns::LogStore::addSink([&](const ns::LogRecord& record) {
        const std::string line = record.message.UTF8String();
        // rfind with position 0 can match only at the start of the line, so this is a prefix test;
        // other log lines are passed over.
        if (line.rfind("Styles are lossy: ", 0) == 0 || line.rfind("Content is lossy: ", 0) == 0) messages.push_back(line);
    });
    VLNEvernote converter;
    // The converter takes its input from this property, not as an argument, so it must be set
    // before convertFromENML2.
    converter.setPRaw(ns::MutableString(decoded->text));
    auto text = converter.convertFromENML2();
    ns::LogStore::removeSink(sink);
    if (!text) {
        const auto& readError = converter.pLastReadError();
        return fail(options.file + " yields no text" + (readError ? ": " + readError->localizedDescription().UTF8String() : ""));
    }

    const auto baseFont = VLNEditorStyles::getUserSettingsBaseFont();
    Json out = styledTextJSON(*text, *baseFont);
    out["styleIsLossy"] = converter.pStyleIsLossy();
    out["contentIsLossy"] = converter.pContentIsLossy();
    out["messages"] = messages;
    // Made an object at once, so that a note without remembered colours prints {} and not null.
    Json colours = Json::object();
    if (converter.pMarkerColors())
        for (const auto& [hex, index] : *converter.pMarkerColors()) colours[hex.UTF8String()] = index.integerValue();
    out["markerColors"] = colours;
    std::cout << out.dump(2) << "\n";
    return 0;
}

int writeCommand(const EnmlOptions& options) {
    if (!applyFont(options)) return fail("unknown font " + options.font);
    std::string error;
    auto decoded = decodeFile(options.file, &error);
    if (!decoded) return fail(error);
    // When the removal gives no result, the decoded text is used unchanged.
    const ns::String markup = NSString_NYXAdditions::removeZVMarkdownTag(decoded->text).value_or(decoded->text);
    auto styled = std::make_shared<ns::MutableAttributedString>(NSString_NYXAdditions::markdownToStyledTextWithAttributes(
        markup, {{ns::FontAttributeName, ns::Id(VLNEditorStyles::getUserSettingsBaseFont())}}));
    VLNEvernote converter;
    auto enml = converter.convertFromAttributed(styled);
    if (!enml) return fail(options.file + " gives no note");
    std::cout << enml->UTF8String() << "\n";
    return 0;
}

void registerEnmlCommands(CLI::App& app, HostContext& context) {
    auto* enml = app.add_subcommand("enml", "Note markup (ENML 2): read a note as the editor would, write markup as a note");
    enml->require_subcommand(1);
    // Static, because the parser's references and the actions below are used after this function
    // has returned.
    static EnmlOptions readOptions, writeOptions;
    auto* read = enml->add_subcommand("read", "Print the styled text, lossy flags and colours a note becomes");
    addOptions(read, readOptions, "The ENML 2 note");
    // Parsing only stores the action; the note is read when the host runs it, and the command's
    // return value becomes the action's result.
    read->callback([&context] { context.action = [] { return readCommand(readOptions); }; });
    auto* write = enml->add_subcommand("write", "Print the ENML 2 note of a markup file");
    addOptions(write, writeOptions, "The markup file");
    write->callback([&context] { context.action = [] { return writeCommand(writeOptions); }; });
}

CommandGroup enmlCommandsGroup("enml", registerEnmlCommands);

}  // namespace

}  // namespace velmora
