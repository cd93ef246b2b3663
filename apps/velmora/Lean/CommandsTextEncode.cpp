// "velmora text encode FILE --encoding E": the bytes saving writes for the
// text of a markup file, as a document with or without a remote document
// that remembers an encoding. Characters the encoding lacks are refused
// unless --lossy is given, as the saving flows ask before replacing them.
#include "apps/velmora/Lean/CommandsTextEncode.hpp"
#include "apps/velmora/Quick/TextFiles.hpp"

#include "Editor/TextView/VLNEditorServices.hpp"
#include "Formats/Converters/VLNEditorStyles.hpp"
#include "Formats/Converters/VLNTextConverter.hpp"
#include "Platform/Foundation/Values/Data.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Markup.hpp"

#include <cstdio>
#include <iostream>

namespace velmora {

namespace {

// Works out which bytes a save would produce and writes them to standard output or a file, or
// describes them as JSON. encodeCommand resolves the encoding name to a Destination, decodes the
// input, loads it into a text converter as styled text, and lets the converter's saving rule
// choose between the remembered remote encoding and the requested one. The converter then serves
// the check for missing characters, the bytes and the report, so all of them speak of the same
// text. The check comes before any output, so a refused text leaves an existing output file
// untouched.
struct EncodeOptions {
    std::string file;
    std::string encoding;
    long long remoteEncoding = -1;  // none given
    std::string keepEncoding = "yes";
    bool lossy = false;
    std::string output;
    bool asJSON = false;
};

// The destination setting's value for an encoding name, or the number itself.
struct Destination {
    // Also 0 when `other` is set; `other` must then be looked at first, since 0 by itself means
    // UTF-8.
    ns::Integer setting = 0;                  // the destination table's value
    std::optional<ns::StringEncoding> other;  // an encoding outside the table
};

// Tries the fixed names, then a decimal number. Numbers that match a table entry are mapped to its
// setting, so both spellings take the same path through the saving rule.
std::optional<Destination> destinationFor(const std::string& name) {
    if (name == "utf8") return Destination{0, std::nullopt};
    if (name == "utf16") return Destination{1, std::nullopt};
    if (name == "cp1252") return Destination{2, std::nullopt};
    if (name == "macroman") return Destination{3, std::nullopt};
    // Names are case-sensitive: "UTF8" matches none above and fails here because it is not all
    // digits. Signs are refused the same way.
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    const auto number = static_cast<ns::StringEncoding>(std::stoull(name));
    if (!ns::stringEncodingInfo(number)) return std::nullopt;
    switch (number) {
    case ns::UTF8StringEncoding: return Destination{0, std::nullopt};
    case ns::UTF16StringEncoding: return Destination{1, std::nullopt};
    case ns::WindowsCP1252StringEncoding: return Destination{2, std::nullopt};
    case ns::MacOSRomanStringEncoding: return Destination{3, std::nullopt};
    default: return Destination{0, number};
    }
}

// How many characters (code points) the encoding lacks.
ns::Integer countUnrepresentable(const ns::String& text, ns::StringEncoding encoding) {
    // Skips the walk for text that converts as a whole, so the loop runs only when something is
    // missing.
    if (text.canBeConvertedToEncoding(encoding)) return 0;
    ns::Integer count = 0;
    for (ns::Integer at = 0; at < text.length();) {
        const char16_t unit = text.characterAtIndex(at);
        // Takes a surrogate pair as one step, so an emoji counts once and is not tested as two
        // halves. "a😀b" has 4 units and takes steps of 1, 2 and 1. A high surrogate at the very
        // end is a step of 1.
        const ns::Integer length = unit >= 0xD800 && unit <= 0xDBFF && at + 1 < text.length() ? 2 : 1;
        if (!text.substringWithRange({at, length}).canBeConvertedToEncoding(encoding)) ++count;
        at += length;
    }
    return count;
}

// substr clamps to the available bytes, so input shorter than the prefix compares unequal and does
// not throw.
bool startsWith(std::string_view bytes, std::string_view prefix) { return bytes.substr(0, prefix.size()) == prefix; }

// The sv suffix matters for the last mark, which starts with zero bytes: as a plain C string it
// would end at once and become an empty prefix that matches everything. The little-endian UTF-32
// mark needs no test of its own, as it begins with FF FE.
bool hasByteOrderMark(std::string_view bytes) {
    using namespace std::string_view_literals;
    return startsWith(bytes, "\xEF\xBB\xBF"sv) || startsWith(bytes, "\xFF\xFE"sv) || startsWith(bytes, "\xFE\xFF"sv) ||
           startsWith(bytes, "\x00\x00\xFE\xFF"sv);
}

int encodeCommand(const EncodeOptions& options) {
    auto destination = destinationFor(options.encoding);
    if (!destination) return fail("unknown encoding " + options.encoding);
    // Checked here because the parser accepts any string for this option.
    if (options.keepEncoding != "yes" && options.keepEncoding != "no") return fail("--keep-encoding takes yes or no");
    std::string error;
    auto decoded = decodeFile(options.file, &error);
    if (!decoded) return fail(error);

    // The file's text as the document's content, styled when it is markup,
    // in the settings font as the app registers it at its start.
    VLNEditorServices::registerSettingsDefaults();
    // The defaults have to be registered first, since this font comes from the settings.
    auto font = VLNEditorStyles::getUserSettingsBaseFont();
    // Only tagged text is read as markup, with the tag taken off first. Other text is used
    // unchanged, with the base font over all of it.
    auto styled = NSString_NYXAdditions::isZVMarkdownByTag(decoded->text)
                      ? std::make_shared<ns::AttributedString>(NSString_NYXAdditions::markdownToStyledTextWithAttributes(
                            *NSString_NYXAdditions::removeZVMarkdownTag(decoded->text), {{ns::FontAttributeName, ns::Id(font)}}))
                      : std::make_shared<ns::AttributedString>(decoded->text, ns::Dictionary{{ns::FontAttributeName, ns::Id(font)}});
    VLNTextConverter converter;
    converter.updateAttributedString_withBaseFont(styled, font);

    // The saving rule with the options as its two settings.
    std::optional<ns::UInteger> remembered;
    // Leaves `remembered` empty for the -1 default. An explicit 0 is stored, but the test below
    // treats it like no remembered encoding.
    if (options.remoteEncoding >= 0) remembered = static_cast<ns::UInteger>(options.remoteEncoding);
    const bool keep = options.keepEncoding == "yes";
    ns::StringEncoding encoding = VLNTextConverter::encodingForSaving(remembered, keep, destination->setting);
    // The setting cannot express an encoding outside the table, so it is put in here, unless a
    // remembered remote encoding is to be kept. With a nonzero remote encoding and "yes" the
    // saving rule's answer stands; with "no", or a remote encoding of 0, the requested number
    // wins.
    if (!(keep && remembered && *remembered != 0) && destination->other) encoding = *destination->other;
    // The remote number was only checked for not being negative, so the final choice is looked up
    // again.
    if (!ns::stringEncodingInfo(encoding)) return fail("unknown encoding " + std::to_string(static_cast<std::uint64_t>(encoding)));

    const ns::Range missing = converter.unrepresentableRangeForEncoding(encoding);
    if (!missing.isNotFound() && !options.lossy) {
        const ns::String text = *converter.getPlainString();
        char32_t character = text.characterAtIndex(missing.location);
        // Joins a surrogate pair into its code point for the message. D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600, printed as U+1F600.
        if (character >= 0xD800 && character <= 0xDBFF && missing.location + 1 < text.length())
            character = 0x10000 + ((character - 0xD800) << 10) + (text.characterAtIndex(missing.location + 1) - 0xDC00);
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(character));
        // The position counts UTF-16 units in the converter's plain text, which can differ from
        // offsets in the markup file.
        std::cerr << "velmora: character " << code << " at " << missing.location << " has no form in "
                  << ns::localizedNameOfStringEncoding(encoding).UTF8String() << "\n";
        return 3;
    }

    auto bytes = converter.getDataForRemoteSaving_withEncoding(encoding);
    if (!bytes) return fail(options.file + " gives no bytes in that encoding");
    if (!options.output.empty()) {
        ns::ErrorPtr writeError;
        if (!bytes->writeToFile_options_error(ns::String(options.output), ns::DataWritingAtomic, &writeError))
            return fail("cannot write " + options.output +
                        (writeError ? ": " + std::string(writeError->localizedDescription().UTF8String()) : ""));
    }
    // Can be combined with -o: the bytes go to the file and the report to standard output. The raw
    // bytes are printed only when neither option is given.
    if (options.asJSON) {
        // Any line end other than CR or CRLF is reported as "lf".
        const ns::String lineEnd = VLNTextConverter::lineEndForSavingEncoding(encoding);
        nlohmann::ordered_json out{
            {"encoding", static_cast<std::uint64_t>(encoding)},
            {"bytes", bytes->length()},
            {"bom", hasByteOrderMark(bytes->asStringView())},
            {"lineEnds", lineEnd == u"\r" ? "cr" : lineEnd == u"\r\n" ? "crlf" : "lf"},
            {"replaced", countUnrepresentable(*converter.getPlainString(), encoding)}};
        std::cout << out.dump() << "\n";
    } else if (options.output.empty()) {
        // Written by length and with no newline added, because encoded text such as UTF-16 can
        // contain zero bytes and must come out exactly.
        std::cout.write(bytes->asStringView().data(), static_cast<std::streamsize>(bytes->length()));
    }
    return 0;
}

}  // namespace

void registerTextEncode(CLI::App& text, HostContext& context) {
    auto* encode = text.add_subcommand("encode", "Print the bytes saving writes for the text of a markup file");
    // Static because the parser writes into it after this function has returned, and the
    // captureless action reads it later still.
    static EncodeOptions options;
    encode->add_option("FILE", options.file, "The markup or plain text file")->required();
    encode->add_option("--encoding", options.encoding, "utf8, utf16, cp1252, macroman or an encoding number")->required();
    // Refusing negative numbers keeps -1 free to mean that the option was not given.
    encode->add_option("--remote-encoding", options.remoteEncoding, "The encoding the document's remote file was read in")
        ->check(CLI::NonNegativeNumber);
    encode->add_option("--keep-encoding", options.keepEncoding, "yes (default) or no: keep the remote file's encoding");
    encode->add_flag("--lossy", options.lossy, "Replace characters the encoding lacks instead of refusing");
    encode->add_option("-o", options.output, "Write the bytes to this file instead of standard output");
    encode->add_flag("--json", options.asJSON,
                     "Print {\"encoding\", \"bytes\", \"bom\", \"lineEnds\", \"replaced\"} instead of the bytes");
    encode->callback([&context] { context.action = [] { return encodeCommand(options); }; });
}

}  // namespace velmora
