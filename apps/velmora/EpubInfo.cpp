/*
 * Opens one book, gathers what was found in it as JSON values, and prints them either as JSON or
 * as lines of text. Registration only stores an action in the host context; the book is opened
 * when that action runs. Both outputs are made from the same gathered values, and these are
 * complete before the book's folder is deleted. Whether the book opened is looked at only after
 * that cleanup.
 */
#include "apps/velmora/EpubInfo.hpp"

#include "apps/velmora/EpubExport.hpp"
#include "apps/velmora/Host.hpp"

#include "Formats/EPUB/VLNEpub.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Text/DateFormatter.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <iostream>
#include <memory>

namespace velmora {

namespace {

struct InfoOptions {
    std::string file;
    bool viewOnly = false;
    bool json = false;
};

// The record's values that are set, in the record's own key order, dates as yyyy-MM-dd.
nlohmann::ordered_json metaDataOf(const VLNExportMetaData& record) {
    // Every value stored here is a string, which the text output relies on when it reads each one
    // back with get<std::string>(). A value that is neither a date nor a string is left out.
    nlohmann::ordered_json values = nlohmann::ordered_json::object();
    for (const auto& [key, value] : record.pMetaData()) {
        const std::string name = key.UTF8String();
        if (value.date()) {
            values[name] = ns::DateFormatter::storageFormatterWithFormat(u"yyyy-MM-dd").stringFromDate(*value.date()).UTF8String();
        } else if (value.string()) {
            values[name] = value.string()->UTF8String();
        }
    }
    return values;
}

int info(const InfoOptions& options) {
    // The record resolves language names through the dictionary's languages.
    storedBookMetaData();
    auto book = std::make_shared<VLNEpub>();
    std::vector<std::string> errors;
    // The block can run more than once during a load, so the errors are collected in the order
    // they come.
    book->setErrorHandlingBlock([&errors](VLNEpub& failed) {
        if (failed.pLastError()) errors.push_back(failed.pLastError()->localizedDescription().UTF8String());
    });
    const bool opened = book->loadFromFile_andViewOnly(ns::String(options.file), options.viewOnly);

    nlohmann::ordered_json chapters = nlohmann::ordered_json::array();
    nlohmann::ordered_json images = nlohmann::ordered_json::array();
    for (const VLNEpubItemPtr& item : book->itemWithType(VLNEpubItemTypeChapter)) {
        chapters.push_back({{"name", item->pName().UTF8String()}, {"path", item->pFilename().UTF8String()}});
    }
    for (const VLNEpubItemPtr& item : book->itemWithType(VLNEpubItemTypeImage)) {
        images.push_back({{"id", item->pID().UTF8String()}, {"path", item->pFilename().UTF8String()}});
    }
    // The cover is reported only as found or not; its item is not added to the images here.
    const bool cover = !book->itemWithType(VLNEpubItemTypeCoverImage).empty();
    const nlohmann::ordered_json metaData = metaDataOf(*book->pMetaData());
    // Done before the result is checked, so a book that failed to open has its folder removed as
    // well.
    ns::FileManager::defaultManager().removeItemAtPath_error(book->pLocationFolder(), nullptr);
    std::error_code ignored;
    std::filesystem::remove(std::filesystem::path(book->pLocationFolder().UTF8String()).parent_path(), ignored);  // only when empty

    if (!opened) {
        std::string message = errors.empty() ? "the book does not open" : errors.back();
        // The last error leads and the first follows in brackets: errors A, B and C give "C (A)",
        // and a single error A gives just "A".
        if (errors.size() > 1) message += " (" + errors.front() + ")";
        return fail(message);
    }
    if (options.json) {
        std::cout << nlohmann::ordered_json{{"metadata", metaData}, {"chapters", chapters}, {"images", images}, {"cover", cover}}.dump(2)
                  << "\n";
        return 0;
    }
    for (const auto& entry : metaData.items()) std::cout << entry.key() << " = " << entry.value().get<std::string>() << "\n";
    for (const auto& chapter : chapters) {
        std::cout << "chapter " << shownName(chapter["name"].get<std::string>()) << "\t" << shownName(chapter["path"].get<std::string>()) << "\n";
    }
    for (const auto& image : images) {
        std::cout << "image " << image["id"].get<std::string>() << "\t" << image["path"].get<std::string>() << "\n";
    }
    std::cout << "cover " << (cover ? "found" : "none") << "\n";
    return 0;
}

}  // namespace

void registerEpubInfoCommand(CLI::App& epub, HostContext& context) {
    auto options = std::make_shared<InfoOptions>();
    auto* command = epub.add_subcommand("info", "Open a book and list its metadata, chapters, pictures and cover");
    command->add_option("FILE", options->file, "The EPUB file")->required();
    command->add_flag("--view-only", options->viewOnly, "Open it as the preview page does: chapters only, no metadata or pictures");
    command->add_flag("--json", options->json, "Print metadata, chapters, images and cover as JSON");
    // The options are shared because the action runs after this function has returned. The context
    // is held by reference and must still exist when the command line is parsed.
    command->callback([&context, options] { context.action = [options] { return info(*options); }; });
}

}  // namespace velmora
