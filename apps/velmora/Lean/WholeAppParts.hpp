// What only the whole app holds (its views, the drawing library, its
// services), reached by commands the lean program shares with the app. The
// app fills these in as it starts; in the lean program they stay empty, and
// a command whose options need one sets HostContext::needsWholeApp instead,
// so the lean program hands the command line to the app before it runs.
#pragma once

#include "apps/velmora/EpubExport.hpp"
#include "apps/velmora/PdfOutput.hpp"

#include <functional>
#include <optional>
#include <string>

namespace velmora {

struct WholeAppParts {
    std::function<std::optional<PdfResult>(const ns::AttributedString&, const PdfRequest&, const std::string&, std::string*)>
        writePdf;
    std::function<std::optional<ns::Data>(VLNTextConverter&, const BookFields&, const std::optional<BookDefaults>&,
                                          std::string*)>
        exportEpub;
    // Points the app's online dictionary at an address (http://host:port).
    std::function<void(const std::string&)> useOnlineDictionaryAt;
};

WholeAppParts& wholeAppParts();

}  // namespace velmora
