// "velmora import FILE": the import with its side effects. The file is
// copied into Documents under a free name, a document of the document store
// is bound to the copy (as opening a local file binds it, with its backup
// copy), the converter imports it, the EPUB questions are answered from the
// flags, and the store is saved. The shell's opening flow adds pages later.
#include "App/DocumentStore.hpp"
#include "apps/velmora/Lean/FileImport.hpp"
#include "apps/velmora/Host.hpp"
#include "App/LocalItems.hpp"

#include "Editor/Store/VLNDocument.hpp"
#include "Editor/Store/VLNRemoteDocument.hpp"
#include "Formats/EPUB/VLNExportMetaData.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Foundation/Text/StringEncoding.hpp"
#include "Platform/Services/PhotoLibrary.hpp"

#include <nlohmann/json.hpp>

#include <iostream>
#include <limits>

namespace velmora {

namespace {

using Json = nlohmann::ordered_json;

struct ImportOptions {
    std::string file;
    std::string metadata = "no";
    std::string cover = "no";
    bool json = false;
};

// "name.ext", else "name 2.ext", "name 3.ext" … in Documents.
ns::String freeName(const ns::String& name) {
    auto& files = ns::FileManager::defaultManager();
    const ns::String documents = ns::Sandbox::documentsPath();
    if (!files.fileExistsAtPath(documents.stringByAppendingPathComponent(name))) return name;
    const ns::String stem = name.stringByDeletingPathExtension(), extension = name.pathExtension();
    for (int number = 2;; ++number) {
        ns::String candidate = stem.stringByAppendingString(ns::String(" " + std::to_string(number)));
        if (!extension.isEmpty()) candidate = candidate.stringByAppendingString(u".").stringByAppendingString(extension);
        if (!files.fileExistsAtPath(documents.stringByAppendingPathComponent(candidate))) return candidate;
    }
}

// The import's questions answered from the flags, as a person would tap
// them; a headless import shows no progress and prints its failure itself.
class FlagAnswers final : public VLNImportPresenter {
public:
    FlagAnswers(bool metadata, bool cover) : metadata_(metadata), cover_(cover) {}
    VLNImportProgressPtr showProgress(std::function<void()>) override { return nullptr; }
    void ask(VLNImportQuestion question, std::function<void(bool yes)> answered) override {
        const bool yes = question == VLNImportQuestion::TakeBookMetaData ? metadata_ : cover_;
        if (question == VLNImportQuestion::TakeBookMetaData) metadataAsked = true;
        if (answered) answered(yes);
    }
    void presentFailure(const VLNImportResult&) override {}
    bool metadataAsked = false;

private:
    bool metadata_;
    bool cover_;
};

int importCommand(const ImportOptions& options) {
    if ((options.metadata != "yes" && options.metadata != "no") || (options.cover != "yes" && options.cover != "no"))
        return fail("--metadata and --cover take yes or no");
    ns::ErrorPtr readError;
    auto bytes = ns::Data::dataWithContentsOfFile_error(ns::String(options.file), &readError);
    if (!bytes) return fail("cannot read " + options.file + (readError ? ": " + readError->localizedDescription().UTF8String() : ""));

    VLNTextConverter::registerAsFactory();
    initializeDataIfNeeded();
    std::string failure;
    auto context = openDocumentStore(&failure);
    if (!context) return fail(failure);

    const ns::String name = freeName(ns::String(options.file).lastPathComponent());
    const ns::String copy = ns::Sandbox::documentsPath().stringByAppendingPathComponent(name);
    ns::ErrorPtr error;
    if (!bytes->writeToFile_options_error(copy, ns::DataWritingAtomic, &error))
        return fail("cannot copy into Documents: " + (error ? error->localizedDescription().UTF8String() : std::string("unknown error")));

    auto document = VLNDocument::insertIntoManagedObjectContext(context);
    document->setPContents(*bytes);
    document->setPSourceFileName(name);
    document->setPName(name);
    auto remote = VLNRemoteDocument::insertIntoManagedObjectContext(context);
    remote->setPRemoteFile(fileAt(name));
    remote->setPRemoteStatus(VLNRemoteDocumentStatusNotModified);
    remote->setPRemoteStatusCheckDate(ns::Date::now());
    remote->setPEncoding(ns::UTF8StringEncoding);
    document->setPRemoteDocument(remote);
    document->saveLocalCopy();  // the raw bytes under the file's extension, which the import reads DOC, DOCX and EPUB from

    const std::size_t photosBefore = svc::PhotoLibrary::sharedLibrary().imagePaths().size();
    auto answers = std::make_shared<FlagAnswers>(options.metadata == "yes", options.cover == "yes");
    VLNTextConverter::setImportPresenter(answers);
    struct PresenterReset {
        ~PresenterReset() { VLNTextConverter::setImportPresenter(nullptr); }
    } presenterReset;
    bool settled = false;
    // The bytes themselves, not an optional made of a copy of them for the call.
    auto converter = VLNTextConverter::initWithContent_forVLNDocument_withCompletion(
        bytes, document, [&settled, document](const VLNTextConverting::ConverterPtr& done) {
            document->setPTextConverter(done);
            settled = true;
        });
    document->setPTextConverter(converter);
    ns::RunLoop::main().runUntil([&settled] { return settled; }, std::numeric_limits<double>::infinity());
    // Imported: the document holds its contents (the bytes read, shared),
    // which the store's save writes a piece at a time.
    bytes.reset();
    // What went wrong comes from the import's record, not from the alert on screen.
    const VLNImportResult& record = converter->pImportResult();
    std::string alert = record.message.UTF8String();
    // A note kept as a preview without a failure says what it would lose.
    for (const ns::String& warning : record.warnings)
        if (alert.empty()) alert = warning.UTF8String();

    if (converter->pContentType() == VLNContentTypeNone) {
        context->deleteObject(document);
        ns::FileManager::defaultManager().removeItemAtPath_error(copy, nullptr);
        return fail(alert.empty() ? "the file holds no readable text" : alert);
    }
    const bool metadataTaken = answers->metadataAsked && options.metadata == "yes";
    const bool coverTaken = svc::PhotoLibrary::sharedLibrary().imagePaths().size() > photosBefore;
    if (!saveDocumentStore(context, &failure)) return fail(failure);

    const auto encoding = remote->pEncoding();
    const bool preview = converter->pContentType() == VLNContentTypePreview;
    if (options.json) {
        Json out = {{"name", name.UTF8String()},
                    {"contentType", converter->pContentType()},
                    {"encoding", encoding ? Json(*encoding) : Json()},
                    {"metadata", metadataTaken},
                    {"cover", coverTaken}};
        out["warning"] = preview ? Json(alert) : Json();
        std::cout << out.dump(2) << "\n";
    } else {
        std::cout << "name: " << shownName(name.UTF8String()) << "\ncontent type: " << converter->pContentType()
                  << (preview ? " (preview)" : " (styled text)") << "\nencoding: " << (encoding ? std::to_string(*encoding) : "none")
                  << "\nmetadata: " << (metadataTaken ? "taken" : "not taken") << "\ncover: " << (coverTaken ? "taken" : "not taken") << "\n";
        if (preview) std::cerr << "warning: kept as a preview: " << alert << "\n";
    }
    return 0;
}

void registerImportCommands(CLI::App& app, HostContext& context) {
    auto options = std::make_shared<ImportOptions>();
    auto* command = app.add_subcommand("import", "Import a file into Documents as a document of the document store");
    command->add_option("FILE", options->file, "The file to import")->required();
    command->add_option("--metadata", options->metadata, "An EPUB's metadata becomes the export metadata: yes or no (default)");
    command->add_option("--cover", options->cover, "An EPUB's cover goes to the photo library: yes or no (default)");
    command->add_flag("--json", options->json, "Print the result as JSON");
    command->callback([&context, options] { context.action = [options] { return importCommand(*options); }; });
}

CommandGroup importCommandsGroup("import", registerImportCommands);

}  // namespace

}  // namespace velmora
