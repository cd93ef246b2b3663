// "velmora corpus add|show": the user's text corpus, which the dictionary
// draws completions and next words from. The app adds every document it
// loads and stores with the corpus option; "add" does the same for a file.
#include "apps/velmora/Host.hpp"
#include "apps/velmora/Quick/TextFiles.hpp"

#include "Dictionary/Corpus/VLNDictionaryCorpus.hpp"

#include <nlohmann/json.hpp>

#include <iostream>

namespace velmora {

namespace {

constexpr std::uintmax_t cMaximumTextBytes = 16u * 1024 * 1024;

int add(const std::string& path) {
    std::string error;
    auto decoded = decodeFileAtMost(path, cMaximumTextBytes, &error);
    if (!decoded) return fail(error);
    // The app saves 2.0 s after the last add; the command saves at once,
    // holding the corpus file against other runs writing it meanwhile.
    auto corpus = VLNDictionaryCorpus::addTextToStoredCorpus(decoded->text);
    if (auto saveError = corpus->lastSaveError())
        return fail("the corpus could not be written: " + saveError->localizedDescription().UTF8String());
    std::cout << "corpus: " << corpus->pCorpus().length() << " of " << corpus->pCorpusLimit() << " units\n";
    return 0;
}

int show(bool asJson) {
    auto corpus = VLNDictionaryCorpus::getInstance();
    const ns::String text = corpus->pCorpus();
    if (!asJson) {
        std::cout << text.UTF8String();
        return 0;
    }
    nlohmann::ordered_json out{{"length", text.length()}, {"limit", corpus->pCorpusLimit()},
                               {"lines", nlohmann::ordered_json::array()}};
    for (const auto& line : text.componentsSeparatedByString(u"\n"))
        if (line.length() > 0) out["lines"].push_back(line.UTF8String());
    std::cout << out.dump(2) << "\n";
    return 0;
}

void registerCorpusCommands(CLI::App& app, HostContext& context) {
    auto* corpus = app.add_subcommand("corpus", "The user's text corpus: completions and next words of their own writing");
    corpus->require_subcommand(1);

    auto path = std::make_shared<std::string>();
    auto* adding = corpus->add_subcommand("add", "Add the lines of a text file (at most 16 MB) that are new to the corpus");
    adding->add_option("FILE", *path, "The text file")->required();
    adding->callback([&context, path] { context.action = [path] { return add(*path); }; });

    auto asJson = std::make_shared<bool>(false);
    auto* showing = corpus->add_subcommand("show", "Print the corpus, newest line first");
    showing->add_flag("--json", *asJson, "Print its length, limit and lines as JSON");
    showing->callback([&context, asJson] { context.action = [asJson] { return show(*asJson); }; });
}

CommandGroup corpusCommandsGroup("corpus", registerCorpusCommands);

}  // namespace

}  // namespace velmora
