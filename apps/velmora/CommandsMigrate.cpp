// "velmora migrate": the one-time movers of an earlier installation's layout
// (user files out of Documents/"Repository", both stores into it), with the
// moves they made or, with --dry-run, would make, and the flags they keep.
#include "App/DocumentStore.hpp"
#include "apps/velmora/Host.hpp"

#include "Editor/Store/VLNCoreDataFilesMover.hpp"
#include "Editor/Store/VLNLocalStorageFilesMover.hpp"
#include "Editor/Store/VLNStoreFiles.hpp"
#include "Editor/Store/VLNStoreModel.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"

#include <iostream>
#include <memory>

namespace velmora {

namespace {

struct MigrateArguments {
    bool dryRun = false;
};

// Paths inside Documents are shown relative to it.
std::string shown(const ns::String& path) {
    const ns::String documents = ns::Sandbox::documentsPath().stringByAppendingString(u"/");
    return (path.hasPrefix(documents) ? path.substringFromIndex(documents.length()) : path).UTF8String();
}

void printMoves(const std::vector<std::pair<ns::String, ns::String>>& moves) {
    for (const auto& [from, to] : moves) std::cout << shown(from) << " -> " << shown(to) << "\n";
}

void printFlags() {
    for (const ns::String& key : {cVLNUserDefaultsKeyLocalStorageFilesCopied, cVLNUserDefaultsKeyCoreDataFilesMovedSuccessfuly})
        std::cout << key.UTF8String() << ": " << (VLNStoreFiles::flagIsSet(key) ? "YES" : "NO") << "\n";
}

int migrate(const MigrateArguments& args) {
    if (args.dryRun) {
        VLNLocalStorageFilesMover filesMover;
        if (!filesMover.localStorageFilesMovedSuccessfuly()) {
            auto planned = filesMover.plannedMoves();
            // A home no run has set up yet has no Repository: no user files wait there.
            const ns::String repository = ns::Sandbox::documentsPath().stringByAppendingPathComponent(cVLNRepositoryFolderName);
            if (!planned && !ns::FileManager::defaultManager().fileExistsAtPath(repository)) planned.emplace();
            if (!planned) return fail("the Repository folder cannot be listed");
            printMoves(*planned);
        }
        VLNCoreDataFilesMover storeMover;
        if (!storeMover.coreDataFilesMovedSuccessfuly()) printMoves(storeMover.plannedMoves());
        printFlags();
        return 0;
    }
    const DataSetUp& done = initializeDataIfNeeded();
    printMoves(done.movedFiles);
    printMoves(done.movedStores);
    printFlags();
    if (done.filesMoveFailed) return fail("the user files could not all be moved out of Repository; nothing was deleted");
    if (done.storeMoveFailed) return fail("the stores could not be moved into Repository; they stay in Documents");
    return 0;
}

void registerMigrateCommands(CLI::App& app, HostContext& context) {
    auto args = std::make_shared<MigrateArguments>();
    auto* command = app.add_subcommand("migrate", "Move an earlier installation's files and stores to the current layout");
    command->add_flag("--dry-run", args->dryRun, "Print what would move and change nothing");
    command->callback([&context, args] { context.action = [args] { return migrate(*args); }; });
}

CommandGroup migrateCommandsGroup("migrate", registerMigrateCommands);

}  // namespace

}  // namespace velmora
