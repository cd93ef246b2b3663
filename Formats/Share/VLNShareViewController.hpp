// The share menu: the one screen from which the current page's document
// leaves the app. This header holds what the EPUB export needs of it; the
// object can be made and driven without presenting it.
#pragma once

#include "Formats/EPUB/VLNExportMetaData.hpp"
#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/Foundation/Values/Error.hpp"
#include "Platform/Foundation/Text/StringEncoding.hpp"

#include <functional>
#include <memory>
#include <optional>

class VLNTextView;

class VLNShareViewController {
public:
    // The encoding the current text page saves its document in
    // (`getEncodingForRemoteSaving` of the page); nil when unknown.
    using SavingEncodingSource = std::function<std::optional<ns::StringEncoding>()>;

    // The editor text view of the current page; nil on other pages.
    std::shared_ptr<VLNTextView> pTextView;
    SavingEncodingSource pSavingEncoding;

    // ---- EPUB (VLNShareViewController+EPUB.cpp)
    // YES when title, language and identifier are all set; otherwise the
    // one-button alert of the missing fields and NO.
    bool isValidEPubMetaData(const VLNExportMetaData& metaData) const;
    // The bytes of a book of the current document with the record's metadata,
    // chapter split and cover; nil after a failure (with its alerts). The
    // font-size setting and the editor's text size are restored on every path
    // and no "export.epub" stays in the temporary directory.
    std::optional<ns::Data> generateEPubWithMetaData(const VLNExportMetaDataPtr& metaData);
    // The last error the book of the newest failed export handled.
    ns::ErrorPtr pLastExportError;
};
