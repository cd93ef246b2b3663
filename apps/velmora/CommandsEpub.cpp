// "velmora epub …": the stored book metadata (show and edit), books packed
// from ready XHTML pages by the EPUB writer with that metadata, and books
// opened by the reader (EpubInfo.cpp).
#include "apps/velmora/EpubExport.hpp"
#include "apps/velmora/EpubInfo.hpp"
#include "apps/velmora/Host.hpp"

#include "Formats/EPUB/VLNEpub.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Foundation/Text/DateFormatter.hpp"
#include "Platform/Foundation/Text/Locale.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <iostream>
#include <memory>

namespace velmora {

namespace {

// Every key of the record as the editor knows it, in the editor's order;
// `switchable` keys are written only when enabled.
struct MetaDataKey {
    // The address of the constant, not a copy of it: the table is then valid even if the strings,
    // defined elsewhere, are initialised after it.
    const ns::String* key;
    // False also makes enable and disable refuse the key, and both listings then show no state for
    // it.
    bool switchable;
};
// The plain listing prints in this order. findKey searches nowhere else, so a key absent from the
// table can be neither shown nor edited here.
const MetaDataKey kMetaDataKeys[] = {
    {&cVLN_MetaDataKey_Title, false},       {&cVLN_MetaDataKey_Language, false},  {&cVLN_MetaDataKey_Identifier, false},
    {&cVLN_MetaDataKey_AutoChapterSplit, false}, {&cVLN_MetaDataKey_CoverImage, true}, {&cVLN_MetaDataKey_Creator, true},
    {&cVLN_MetaDataKey_Subject, true},      {&cVLN_MetaDataKey_Description, true}, {&cVLN_MetaDataKey_Date, true},
    {&cVLN_MetaDataKey_Contributor, true},  {&cVLN_MetaDataKey_Publisher, true},  {&cVLN_MetaDataKey_Rights, true},
    {&cVLN_MetaDataKey_Source, true},       {&cVLN_MetaDataKey_Relation, true},   {&cVLN_MetaDataKey_Coverage, true},
    {&cVLN_MetaDataKey_Type, false},        {&cVLN_MetaDataKey_Format, true},
};

// The name must match exactly, upper and lower case included. The result points into the static
// table and stays valid for the whole run; null means an unknown key.
const MetaDataKey* findKey(const std::string& name) {
    for (const MetaDataKey& entry : kMetaDataKeys) {
        if (entry.key->UTF8String() == name) return &entry;
    }
    return nullptr;
}

// Dates are whole days of the user's time zone, in the Gregorian calendar.
ns::DateFormatter dayFormatter() { return ns::DateFormatter::storageFormatterWithFormat(u"yyyy-MM-dd"); }

std::string shownValue(const VLNExportMetaData& record, const ns::String& key) {
    const ns::Id value = record.pMetaData().objectForKey(key);
    // The same formatter reads dates in valueToStore, so a date printed here can be given back to
    // "set" as it stands.
    if (value.date()) return dayFormatter().stringFromDate(*value.date()).UTF8String();
    if (value.string()) return value.string()->UTF8String();
    return value.isNil() ? std::string() : value.description().UTF8String();
}

VLNExportMetaDataPtr storedRecord() { return storedBookMetaData(); }

int showMetaData(bool json) {
    auto record = storedRecord();
    if (json) {
        // "values" holds just the keys that are set, so a missing member means no value. "enabled"
        // has a member for each switchable key, set or not.
        nlohmann::json values = nlohmann::json::object();
        nlohmann::json enabled = nlohmann::json::object();
        for (const MetaDataKey& entry : kMetaDataKeys) {
            const std::string name = entry.key->UTF8String();
            if (record->metaDataIsSetForKey(*entry.key)) values[name] = shownValue(*record, *entry.key);
            if (entry.switchable) enabled[name] = record->isValueForKeyEnabled(*entry.key);
        }
        // nlohmann::json sorts object members by name, so the output starts with "enabled" and
        // ends with "values", whatever the order written here.
        nlohmann::json out = {{"values", values}, {"enabled", enabled},
                              {"languageCode", record->getLanguageISOCode().UTF8String()},
                              {"languageName", record->getLanguageDisplayName().UTF8String()}};
        std::cout << out.dump(2) << "\n";
        return 0;
    }
    // Each line is built from left to right: key, value, language name, switch. A switchable key
    // that is enabled but has no value ends in " = [enabled]".
    for (const MetaDataKey& entry : kMetaDataKeys) {
        std::cout << entry.key->UTF8String();
        if (record->metaDataIsSetForKey(*entry.key)) std::cout << " = " << shownValue(*record, *entry.key);
        // Not chosen yet, the split is the editor's default, which the exports take too.
        else if (*entry.key == cVLN_MetaDataKey_AutoChapterSplit) std::cout << " = (not set: h1,h2,h3)";
        else std::cout << " =";
        if (*entry.key == cVLN_MetaDataKey_Language && !record->getLanguage().isEmpty()) {
            std::cout << " (" << record->getLanguageDisplayName().UTF8String() << ")";
        }
        if (entry.switchable) std::cout << (record->isValueForKeyEnabled(*entry.key) ? " [enabled]" : " [disabled]");
        std::cout << "\n";
    }
    return 0;
}

// The value to store for a key, or nil after an error line.
std::optional<ns::Id> valueToStore(const ns::String& key, const std::string& text) {
    // nullopt means refused, with the message already printed. It differs from a nil ns::Id, which
    // editMetaData stores to unset a key.
    if (key == cVLN_MetaDataKey_Date) {
        if (auto day = dayFormatter().dateFromString(ns::String(text))) return ns::Id(*day);
        fail("a date is written yyyy-MM-dd: " + text);
        return std::nullopt;
    }
    if (key == cVLN_MetaDataKey_Language) {
        // A code or a display name of the current locale; the record keeps the code.
        VLNExportMetaData probe;
        // A throwaway record turns the name into a code, so the stored record is not touched
        // before the text has been accepted.
        probe.setLanguage(ns::String(text));
        const ns::String code = probe.getLanguageISOCode();
        // The test is made on the code, not on the text given: a code for which the current locale
        // has no name is refused.
        if (!ns::Locale::currentLocale().localizedStringForLanguageCode(code)) {
            fail("no language has the code or name " + text);
            return std::nullopt;
        }
        return ns::Id(code);
    }
    if (key == cVLN_MetaDataKey_CoverImage) {
        // As the metadata editor does: the picture is kept under Documents and
        // the record holds that copy's path.
        ui::ImagePtr picture = ui::Image::imageWithContentsOfFile(ns::String(text));
        // A file that gives no picture and a picture that gives no PNG data both end in an empty
        // png, so one message serves for both.
        std::optional<ns::Data> png = picture ? picture->pngData() : std::nullopt;
        if (!png) {
            fail("the cover is no PNG picture: " + text);
            return std::nullopt;
        }
        const ns::String folder = ns::Sandbox::documentsPath().stringByAppendingPathComponent(cVLN_MetaDataKey_CoverImage);
        // The name is fixed, so a new cover takes the place of the one stored before and the path
        // in the record stays the same.
        const ns::String path = folder.stringByAppendingPathComponent(u"EPUBCoverImage.png");
        ns::ErrorPtr error;
        // The folder has to exist before the picture is written; if it cannot be made, the write
        // is not tried. The atomic option keeps a failed write from leaving half a picture at the
        // path.
        if (!ns::FileManager::defaultManager().createDirectoryAtPath_withIntermediateDirectories_error(folder, true, &error) ||
            !png->writeToFile_options_error(path, ns::DataWritingAtomic, &error)) {
            fail(error ? error->localizedDescription().UTF8String() : "the cover could not be stored");
            return std::nullopt;
        }
        return ns::Id(path);
    }
    // The remaining keys take the text just as it was given.
    return ns::Id(ns::String(text));
}

// The four edits share editMetaData. Set alone uses the text argument; for the others it stays
// empty.
enum class Edit { Set, Unset, Enable, Disable };

int editMetaData(Edit edit, const std::string& keyName, const std::string& text) {
    const MetaDataKey* entry = findKey(keyName);
    if (!entry) return fail("unknown metadata key: " + keyName);
    // Both refusals come before the record is fetched, so an unknown key or a missing switch leads
    // to no load and no save.
    if ((edit == Edit::Enable || edit == Edit::Disable) && !entry->switchable) {
        return fail("the key has no switch: " + keyName);
    }
    auto record = storedRecord();
    switch (edit) {
    case Edit::Set: {
        std::optional<ns::Id> value = valueToStore(*entry->key, text);
        // valueToStore has printed the reason, so only the exit status is left to give. Returning
        // here skips the save below.
        if (!value) return 1;
        record->setMetaValue_forKey(*value, *entry->key);
        break;
    }
    // An empty ns::Id is nil, which stands for "no value".
    case Edit::Unset: record->setMetaValue_forKey(ns::Id(), *entry->key); break;
    case Edit::Enable: record->setEnabledForKey_andEnabled(*entry->key, true); break;
    case Edit::Disable: record->setEnabledForKey_andEnabled(*entry->key, false); break;
    }
    // Reached only when the edit went through. The cases above change the record in memory; this
    // call puts it into the user defaults.
    record->saveMetaDataToUserDefaultsWithKey(std::nullopt);
    return 0;
}

// ---- pack --------------------------------------------------------------------

struct PackArguments {
    // Kept in the order given on the command line, which is the order in which pack adds them to
    // the book.
    std::vector<std::string> chapters;  // NAME=FILE
    std::string frontCover;             // NAME=FILE
    // When empty, pack turns to the stored cover, provided that its switch is on.
    std::string cover;
    std::string output;
    bool json = false;
};

// Splits at the first '=', so a file name may contain more of them: "ch1=a=b.xhtml" gives the name
// "ch1" and the file "a=b.xhtml". Without any '=' both outputs keep their old contents; an
// argument that ends at the '=' is refused too.
bool splitPage(const std::string& argument, std::string* name, std::string* file) {
    const auto equals = argument.find('=');
    if (equals == std::string::npos) return false;
    *name = argument.substr(0, equals);
    *file = argument.substr(equals + 1);
    return !file->empty();
}

// The file's bytes become the page text without any change. The reason for a failure is not passed
// on; pack names the file in its own message.
std::optional<ns::String> readPage(const std::string& file) {
    ns::ErrorPtr error;
    auto bytes = ns::Data::dataWithContentsOfFile_error(ns::String(file), &error);
    if (!bytes) return std::nullopt;
    return ns::String(bytes->asStringView());
}

int pack(const PackArguments& args) {
    auto record = storedRecord();
    // Checked before any page is read, so an incomplete record stops the command without touching
    // the output path.
    if (record->getTitle().isEmpty() || record->getLanguage().isEmpty() || record->getIdentifier().isEmpty()) {
        return fail("the metadata needs a title, a language and an identifier (velmora epub metadata set …)");
    }
    VLNEpub book;
    book.setMetaData(record);
    nlohmann::json errors = nlohmann::json::array();
    // Set before the first page is added, so that errors handled while pages are added are
    // collected as well as those from saving. The block refers to the local errors array, which is
    // declared after the book and used only within this function.
    book.setErrorHandlingBlock([&errors](VLNEpub& failed) {
        errors.push_back({{"code", failed.pLastError()->code()},
                          {"message", failed.pLastError()->localizedDescription().UTF8String()}});
    });

    std::string name, file;
    // The front cover is added before the chapters, wherever its option stood on the command line.
    if (!args.frontCover.empty()) {
        if (!splitPage(args.frontCover, &name, &file)) return fail("a front cover is given as NAME=FILE: " + args.frontCover);
        auto page = readPage(file);
        if (!page) return fail("cannot read " + file);
        book.addFrontCoverPageWithName_andHTML(ns::String(name), *page);
    }
    for (const std::string& chapter : args.chapters) {
        if (!splitPage(chapter, &name, &file)) return fail("a chapter is given as NAME=FILE: " + chapter);
        auto page = readPage(file);
        if (!page) return fail("cannot read " + file);
        book.addChapterWithName_andXHTML(ns::String(name), *page);
    }
    // The given cover, else the stored one when its switch is on; a file that
    // is no picture is left out, as the export does.
    std::string coverPath = args.cover;
    if (coverPath.empty() && record->isValueForKeyEnabled(cVLN_MetaDataKey_CoverImage)) {
        // If the stored value has no string form, the path stays empty and the book gets no cover
        // and no warning.
        coverPath = record->getMetaValueForKey(cVLN_MetaDataKey_CoverImage).stringValue().value_or(u"").UTF8String();
    }
    if (!coverPath.empty()) {
        if (ui::ImagePtr picture = ui::Image::imageWithContentsOfFile(ns::String(coverPath))) {
            book.addCoverImage(picture);
        } else {
            // Written to the error stream, so that the JSON on standard output stays parseable.
            // The book is still packed.
            std::cerr << "velmora: the cover is no PNG picture and is left out: " << coverPath << "\n";
        }
    }

    // Made absolute so that a bare file name has a parent folder to pass on: "book.epub" given in
    // /tmp becomes the folder "/tmp" and the name "book.epub".
    const std::filesystem::path output = std::filesystem::absolute(args.output);
    const bool written = book.saveAs_andPath(ns::String(output.filename().string()), ns::String(output.parent_path().string()));
    std::string target = output.string();
    // Works out the name to report. The test ignores case, so "Book.EPUB" stays as it is, while
    // "book" becomes "book.epub" and "book.v2" becomes "book.v2.epub".
    if (ns::String(target).pathExtension().lowercaseString() != ns::String(u"epub")) target += ".epub";

    nlohmann::json entries = nlohmann::json::array();
    if (written) {
        // The EPUB container format wants mimetype as the first zip entry. It and container.xml
        // are not taken from pItems, so they are added around the items by hand.
        entries.push_back("mimetype");
        for (const VLNEpubItemPtr& item : book.pItems()) entries.push_back(item->pFilename().UTF8String());
        entries.push_back("META-INF/container.xml");
    }
    // JSON is printed after a failed save too, with an empty file name and no entries, so that the
    // collected errors still reach the caller. The plain form prints nothing but the entries of a
    // written book.
    if (args.json) {
        std::cout << nlohmann::json{{"file", written ? target : ""}, {"entries", entries}, {"errors", errors}}.dump(2) << "\n";
    } else if (written) {
        for (const auto& entry : entries) std::cout << entry.get<std::string>() << "\n";
    }
    if (written) return 0;
    return fail(book.pLastError() ? book.pLastError()->localizedDescription().UTF8String()
                                  : "the book could not be written to " + target);
}

void registerEpubCommands(CLI::App& app, HostContext& context) {
    auto* epub = app.add_subcommand("epub", "EPUB books: the stored metadata, books packed from XHTML pages, and what a book holds");
    epub->require_subcommand(1);

    auto* metadata = epub->add_subcommand("metadata", "Show the stored book metadata, or edit it");
    // Shared with the callbacks: the flag is filled in during parsing and read when the action
    // runs, both after this function has returned.
    auto json = std::make_shared<bool>(false);
    metadata->add_flag("--json", *json, "Print the values, the switches and the language as JSON");
    // None or one: plain "metadata" shows the record, and a subcommand edits it.
    metadata->require_subcommand(0, 1);
    metadata->callback([&context, metadata, json] {
        // CLI11 runs this callback also when an edit subcommand was given. Without the test,
        // showing the record would replace the edit's action.
        if (metadata->get_subcommands().empty()) context.action = [json] { return showMetaData(*json); };
    });
    struct EditCommand {
        const char* name;
        const char* help;
        Edit edit;
    };
    const EditCommand edits[] = {
        {"set", "Store a value (dates yyyy-MM-dd, the language as a code or a display name, the cover as a PNG file)",
         Edit::Set},
        {"unset", "Remove a value", Edit::Unset},
        {"enable", "Switch on writing a value into books", Edit::Enable},
        {"disable", "Switch off writing a value into books", Edit::Disable},
    };
    for (const EditCommand& command : edits) {
        // A fresh pair for each pass of the loop, the key first and the value second, so the four
        // subcommands do not write into each other's arguments.
        auto args = std::make_shared<std::pair<std::string, std::string>>();
        auto* sub = metadata->add_subcommand(command.name, command.help);
        sub->add_option("KEY", args->first, "A key of the record, e.g. MetaData_Title")->required();
        if (command.edit == Edit::Set) sub->add_option("VALUE", args->second, "The value")->required();
        // Copied out of the table, since edits is a local array that is gone by the time the
        // callback runs.
        const Edit edit = command.edit;
        sub->callback([&context, args, edit] {
            context.action = [args, edit] { return editMetaData(edit, args->first, args->second); };
        });
    }

    auto args = std::make_shared<PackArguments>();
    auto* packCommand = epub->add_subcommand("pack", "Write a book of XHTML pages (added as they are) with the stored metadata");
    packCommand->add_option("--chapter", args->chapters, "A chapter as NAME=FILE.xhtml; repeat in reading order")->required();
    packCommand->add_option("--front-cover", args->frontCover, "A front cover page as NAME=FILE.xhtml");
    packCommand->add_option("--cover", args->cover, "The cover picture (PNG); default: the stored cover when enabled");
    packCommand->add_option("-o,--output", args->output, "The book to write (.epub is appended when missing)")->required();
    packCommand->add_flag("--json", args->json, "Print the file, the entries in zip order and the handled errors as JSON");
    packCommand->callback([&context, args] { context.action = [args] { return pack(*args); }; });

    registerEpubInfoCommand(*epub, context);
}

CommandGroup epubCommandsGroup("epub", registerEpubCommands);

}  // namespace

}  // namespace velmora
