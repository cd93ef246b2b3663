// A new document for a storage file whose bytes were just read: its remote
// record trusts the file as unmodified in UTF-8, and the backup copy is
// written before any import, since the import judges the kind of file by the
// copy's extension.
#pragma once

#include "Editor/Store/VLNDocument.hpp"

#include "Platform/Foundation/Values/Data.hpp"

#include <memory>

class DXFile;

VLNDocumentPtr VLNInsertDocumentLinkedToFile(const cd::ContextPtr& context, const std::shared_ptr<DXFile>& file, const ns::Data& bytes);
