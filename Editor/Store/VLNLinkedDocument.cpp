/*
 * Builds a document and its remote record in one context and links the two before saving the
 * backup copy, since that save takes the extension from the linked file's name and the text from
 * the contents set just before.
 */
#include "Editor/Store/VLNLinkedDocument.hpp"

#include "Dockra/Core/DXFile.hpp"
#include "Editor/Store/VLNRemoteDocument.hpp"
#include "Platform/Foundation/Text/StringEncoding.hpp"

VLNDocumentPtr VLNInsertDocumentLinkedToFile(const cd::ContextPtr& context, const std::shared_ptr<DXFile>& file, const ns::Data& bytes) {
    auto document = VLNDocument::insertIntoManagedObjectContext(context);
    auto remote = VLNRemoteDocument::insertIntoManagedObjectContext(context);
    remote->setPRemoteFile(file);
    remote->setPRemoteStatus(VLNRemoteDocumentStatusNotModified);
    remote->setPEncoding(ns::UTF8StringEncoding);
    remote->setPRemoteStatusCheckDate(ns::Date::now());
    document->setPRemoteDocument(remote);
    document->setPName(file->pName());
    document->setPSourceFileName(file->pName());
    document->setPContents(bytes);
    document->saveLocalCopy();
    return document;
}
