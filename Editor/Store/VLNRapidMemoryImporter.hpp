// A one-time importer of an earlier app's five fixed text files
// ("zv_text_1.txt" … "zv_text_5.txt" in the local storage's root folder) as
// new pages. Everything it inserted is removed again when a listing or a
// download fails. Built with the store so its vocabulary stays complete; no
// flow of the app starts it.
#pragma once

#include "Platform/Data/ManagedObjectContext.hpp"
#include "Platform/Foundation/Values/Block.hpp"

#include <vector>

class DXFile;

inline constexpr const char16_t* cVLNRapidMemoryImporterDidImportKey = u"cVLNRapidMemoryImporterDidImportKey";

class VLNRapidMemoryImporter : public std::enable_shared_from_this<VLNRapidMemoryImporter> {
public:
    explicit VLNRapidMemoryImporter(cd::ContextPtr context);
    static std::shared_ptr<VLNRapidMemoryImporter> initWithManagedObjectContext(const cd::ContextPtr& context) {
        return std::make_shared<VLNRapidMemoryImporter>(context);
    }

    using Completion = ns::Block<void()>;
    // Calls the completion once, when done or failed (at once when the import already ran).
    void importRapidMemoryWithCompletion(Completion completion);

    const cd::ContextPtr& pManagedObjectContext() const { return pManagedObjectContext_; }
    const std::vector<ns::String>& pValidRapidMemoryFileNames() const { return pValidRapidMemoryFileNames_; }
    const std::vector<cd::ManagedObjectPtr>& pInsertedManagedObjects() const { return pInsertedManagedObjects_; }

private:
    void importNext(std::vector<std::shared_ptr<DXFile>> files);
    void finishWithError(const ns::ErrorPtr& error);

    cd::ContextPtr pManagedObjectContext_;
    std::vector<ns::String> pValidRapidMemoryFileNames_;
    std::vector<cd::ManagedObjectPtr> pInsertedManagedObjects_;
    Completion completion_;
};
