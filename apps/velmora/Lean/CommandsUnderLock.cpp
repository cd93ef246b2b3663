/*
 * Decides how a command line stands towards the app's lock, from one table of command paths, each
 * with a stance and a printed reason. The words of the parsed command are collected from the
 * parser, then matched against the table from the shortest path to the longest, and a path the
 * table doesn't cover counts as the app itself. The reference text is built from the same table,
 * so an edited entry changes both the decision and what is printed.
 */
#include "apps/velmora/Lean/CommandsUnderLock.hpp"

#include <CLI/CLI.hpp>

#include <string_view>

namespace velmora {

namespace {

constexpr const char* cTool = "a tool over the files and text named on its command line; reads nothing the app keeps";

}  // namespace

// Built on the first call and shared by reference from then on. Row order is the order of the
// printed text; for the stance it would matter only between rows with the same path, where the
// first wins.
const std::vector<CommandUnderLock>& commandsUnderLock() {
    static const std::vector<CommandUnderLock> table = {
        {"help", LockStance::Outside, "the reference; reads nothing of the home"},
        {"lock", LockStance::Outside, "the lock itself: its state, and PINs asked on stdin"},
        {"launch", LockStance::MeetsTheLock, "starts the app, which meets its lock: only `locked` is printed while it is up"},
        {"run", LockStance::MeetsTheLock,
         "starts the app, which meets its lock: only the lock screen's digits, `screen`, `wait` and `quit` reach it"},
        {"widget", LockStance::Outside,
         "the Home-screen widget and its configuration screen, processes of their own that show the chosen documents' "
         "passages on a locked device"},
        {"widget tap", LockStance::App, "opens the app at the widget's document"},
        {"share-extension", LockStance::Outside,
         "the share extension, a process of its own: it queues shared text for the app and lists only the queue's dates and sizes"},
        {"storage", LockStance::Outside, "the file manager's view of Documents, which the system shows outside the app"},
        {"icloud", LockStance::Outside, "the system's cloud account"},
        {"keychain ls", LockStance::Outside,
         "the keychain's items as the system lists them, never a secret, so a damaged keychain can be told; adding and "
         "removing items (the PIN's among them) stand for the app"},
        {"net", LockStance::Outside, "the platform's URL session: transfers only the address and the file named"},
        {"convert", LockStance::Outside, cTool},
        {"text", LockStance::Outside, cTool},
        {"markup", LockStance::Outside, cTool},
        {"html", LockStance::Outside, cTool},
        {"rtf", LockStance::Outside, cTool},
        {"enml", LockStance::Outside, cTool},
        {"extract", LockStance::Outside, cTool},
        {"pdf", LockStance::Outside, cTool},
        {"stats", LockStance::Outside, cTool},
        {"speak", LockStance::Outside, cTool},
        {"epub pack", LockStance::Outside, cTool},
        {"epub info", LockStance::Outside, cTool},
        {"dict build", LockStance::Outside, "a tool over the word lists named on its command line"},
        {"dict soundex", LockStance::Outside, "a tool over the word on its command line"},
        {"dict split", LockStance::Outside, "a tool over the word on its command line and a word database"},
    };
    return table;
}

namespace {

const CommandUnderLock* entryNamed(std::string_view command) {
    for (const auto& entry : commandsUnderLock())
        if (command == entry.command) return &entry;
    return nullptr;
}

}  // namespace

// The longest listed path wins, since a later match replaces an earlier one: `widget tap` first
// finds `widget` (Outside), then its own row (App).
LockStance lockStanceOf(const std::vector<std::string>& words) {
    std::string command;
    const CommandUnderLock* found = nullptr;
    for (const auto& word : words) {
        command += command.empty() ? word : " " + word;
        // A miss doesn't end the walk: `keychain` has no row, yet `keychain ls` does.
        if (const auto* entry = entryNamed(command)) found = entry;
    }
    // Unlisted means App, so `keychain` with any word but `ls` gets that stance, as does a new
    // command until it has a row.
    return found ? found->stance : LockStance::App;
}

// Needs a root that has already parsed its arguments: without a pattern or filter, CLI11 returns
// the subcommands that were given, not those registered. The root's own name is left out.
std::vector<std::string> chosenCommandWords(const CLI::App& root) {
    std::vector<std::string> words;
    const CLI::App* command = &root;
    for (;;) {
        const auto chosen = command->get_subcommands();
        if (chosen.empty()) break;
        command = chosen.front();
        words.push_back(command->get_name());
    }
    return words;
}

// One line for each row that isn't App, with its App subcommands as exceptions: `widget` except
// `widget tap` (reason): reason.
std::string commandsOutsideTheLockText() {
    std::string text;
    for (const auto& entry : commandsUnderLock()) {
        if (entry.stance == LockStance::App) continue;
        const std::string command = entry.command;
        text += "    `" + command + "`";
        // The subcommands of its own that stand for the app.
        std::string inside;
        for (const auto& sub : commandsUnderLock()) {
            const std::string_view name = sub.command;
            // The length test comes first so that the index stays within the name; the blank keeps
            // out a longer word that merely begins with the command.
            if (sub.stance == LockStance::App && name.size() > command.size() && name.starts_with(command) && name[command.size()] == ' ')
                inside += (inside.empty() ? " except `" : ", `") + std::string(name) + "` (" + sub.reason + ")";
        }
        text += inside + ": " + entry.reason + "\n";
    }
    return text;
}

}  // namespace velmora
