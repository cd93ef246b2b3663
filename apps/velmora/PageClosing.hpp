// Closing a page as the root screen does, until the app shell exists: a page
// of a storage file keeps its document as a closed document (the file becomes
// a recent item, the backup copy goes, the close date is set and the opened
// bytes are dropped); any other document goes with its remote document and
// backup copy. Then the thumbnail and the page go and the remaining pages are
// numbered 0 to n-1 again. Nothing is saved.
#pragma once

#include "Editor/Store/VLNPage.hpp"

namespace velmora {

void deletePageEntity_andKeepDocumentIfPossible(const cd::ContextPtr& context, const VLNPagePtr& page, bool keepDocument);

}  // namespace velmora
