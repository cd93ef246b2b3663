// The texts of a book's package: the table of contents (NCX 2005-1) and the
// package document (OPF 2.0) with its metadata, manifest and spine blocks.
#include "Formats/EPUB/VLNEpub.hpp"

#include "Formats/EPUB/EpubXMLText.hpp"

#include "Platform/Foundation/Text/DateFormatter.hpp"
#include "Platform/Foundation/Text/RegularExpression.hpp"
#include "Platform/Foundation/Values/Format.hpp"

#include <algorithm>
#include <stdexcept>

namespace {

// The spine's toc attribute repeats this id as literal text in
// generateXMLSpineReadingOrderDefinitionWithItems, so the two have to change together.
const ns::String cTableOfContentsID = u"ncx";
const ns::String cPackageDocumentID = u"bookOPF";

// An identifier that is a web address as a whole: http or https, "://", then
// runs of word characters, "-" and "|" joined by ".", "/" or "|".
bool isWebAddress(const ns::String& identifier) {
    // The last group must occur at least once, so after the scheme "localhost" alone fails while a
    // host with a dot passes. A trailing slash, a port or a query fails too, because ":" and "?"
    // are in neither set and a separator must be followed by more characters. The pattern is
    // compiled once and reused.
    static const auto pattern = ns::RegularExpression::regularExpressionWithPattern_options_error(
        u"\\Ahttps?://[\\w\\-|]+(?:[./|][\\w\\-|]+)+\\z", {}, nullptr);
    // Anchored at both ends, the pattern can match no more than once, so 1 means the whole
    // identifier fits. A pattern that failed to compile makes the answer false.
    return pattern && pattern->numberOfMatchesInString_options_range(identifier, {}, {0, identifier.length()}) == 1;
}

// Dates of the package are machine-read: the Gregorian calendar whatever the
// user's region, in the user's time zone so the day is the one they chose.
ns::String packageDate(const ns::Date& date) {
    return ns::DateFormatter::storageFormatterWithFormat(u"yyyy-MM-dd").stringFromDate(date);
}

void appendLine(ns::MutableString& text, const ns::String& line) {
    text.appendString(line);
    text.appendString(u"\n");
}

}  // namespace

// A key that is missing or holds something other than a string gives an empty string, so the
// templates that use this write an empty element or attribute instead of failing.
ns::String VLNEpub::getMetaDataValueByEncodedHTMLEntitiesWithKey(const ns::String& key) const {
    const ns::Id value = pMetaData_->pMetaData().objectForKey(key);
    return value.string() ? formats::encodedCharacterReferences(*value.string()) : ns::String();
}

// Builds the table from pItems_ as they are now, at each call and without asking pTOCNeedsUpdate_.
// The previous table is removed first because an id in use cannot be added again. This has to run
// before generateBookOPFItemIfNeeded, whose manifest must list the new item.
bool VLNEpub::generateTableOfContentsItemIfNeeded() {
    removeItemWithType(VLNEpubItemTypeNCX);
    ns::MutableString text;
    appendLine(text, u"<?xml version=\"1.0\" encoding=\"UTF-8\" ?>");
    appendLine(text, u"<!DOCTYPE ncx PUBLIC \"-//NISO//DTD ncx 2005-1//EN\"");
    appendLine(text, u"\"http://www.daisy.org/z3986/2005/ncx-2005-1.dtd\">");
    appendLine(text, u"");
    appendLine(text, u"<ncx version=\"2005-1\" xml:lang=\"en\" xmlns=\"http://www.daisy.org/z3986/2005/ncx/\">");
    appendLine(text, u"");
    appendLine(text, u"<head>");
    // Takes the same record key in the same encoding as dc:identifier in the package document;
    // reading systems expect the two to agree.
    appendLine(text, ns::stringWithFormat(u"<meta name=\"dtb:uid\" content=\"%@\" />",
                                          getMetaDataValueByEncodedHTMLEntitiesWithKey(cVLN_MetaDataKey_Identifier)));
    // The depth is 1 because the navPoint elements below are written side by side, never nested.
    // Nesting them would require a larger number here.
    appendLine(text, u"<meta name=\"dtb:depth\" content=\"1\"/>");
    appendLine(text, u"<meta name=\"dtb:totalPageCount\" content=\"0\"/>");
    appendLine(text, u"<meta name=\"dtb:maxPageNumber\" content=\"0\"/>");
    appendLine(text, u"</head>");
    appendLine(text, u"");
    appendLine(text, u"<docTitle>");
    appendLine(text, ns::stringWithFormat(u"<text>%@</text></docTitle>",
                                          getMetaDataValueByEncodedHTMLEntitiesWithKey(cVLN_MetaDataKey_Title)));
    appendLine(text, u"");
    appendLine(text, u"<docAuthor>");
    // The author line carries the creator whether or not the creator is enabled.
    appendLine(text, ns::stringWithFormat(u"<text>%@</text></docAuthor>",
                                          getMetaDataValueByEncodedHTMLEntitiesWithKey(cVLN_MetaDataKey_Creator)));
    appendLine(text, u"");
    appendLine(text, u"<navMap>");
    // Raised before use and only for content pages, so the numbers start at 1 and have no gaps: a
    // stylesheet, a title page and two chapters give 1, 2 and 3.
    long long playOrder = 0;
    for (const VLNEpubItemPtr& item : pItems_) {
        if (!item->isContentPage()) continue;
        appendLine(text, ns::stringWithFormat(u"<navPoint id=\"%@\" playOrder=\"%lld\">",
                                              formats::escapedXMLText(item->pID()), ++playOrder));
        // Chapter names come from headings and may hold "&" or entity
        // references of HTML, which would break the XML; they are escaped.
        appendLine(text, ns::stringWithFormat(u"<navLabel><text>%@</text></navLabel>",
                                              formats::escapedXMLText(item->pName())));
        // toc.ncx lies at the root of the book and pFilename is relative to that root, so the name
        // serves as the link unchanged.
        appendLine(text, ns::stringWithFormat(u"<content src=\"%@\" />", formats::escapedXMLText(item->pFilename())));
        appendLine(text, u"</navPoint>");
        appendLine(text, u"");
    }
    appendLine(text, u"</navMap>");
    appendLine(text, u"");
    text.appendString(u"</ncx>");

    // The previous table is already gone, so nil here means that another item holds the id "ncx".
    VLNEpubItemPtr item = addItemWithID_andFilename_andType(cTableOfContentsID, u"toc.ncx", VLNEpubItemTypeNCX);
    if (!item) return false;
    item->setPContent(ns::String(text));
    return true;
}

// Title, language and identifier are written whatever the record's switches say, since OPF
// requires them. The remaining elements appear only when their key is enabled.
ns::String VLNEpub::generateXMLMetaDataWithMetaData_andAppendingMetaTags(const VLNExportMetaData& metaData,
                                                                         const ns::String& extraMetaTags) const {
    // Reads the record passed in, whereas getMetaDataValueByEncodedHTMLEntitiesWithKey reads the
    // book's own.
    auto encoded = [&](const ns::String& key) {
        const ns::Id value = metaData.pMetaData().objectForKey(key);
        return value.string() ? formats::encodedCharacterReferences(*value.string()) : ns::String();
    };
    ns::MutableString block;
    appendLine(block, u"<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
                      u"xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:opf=\"http://www.idpf.org/2007/opf\">");
    appendLine(block, ns::stringWithFormat(u"<dc:title>%@</dc:title>", encoded(cVLN_MetaDataKey_Title)));
    appendLine(block, ns::stringWithFormat(u"<dc:language xsi:type=\"dcterms:RFC3066\">%@</dc:language>",
                                           formats::encodedCharacterReferences(metaData.getLanguageISOCode())));
    // The id must equal the unique-identifier attribute that generateBookOPFItemIfNeeded writes on
    // the package element. The scheme is chosen from the identifier before encoding, because the
    // "&" and ";" of character references would never match the address pattern. Whatever is not a
    // web address is labelled ISBN.
    appendLine(block, ns::stringWithFormat(u"<dc:identifier id=\"PrimaryID\" opf:scheme=\"%@\">%@</dc:identifier>",
                                           isWebAddress(metaData.getIdentifier()) ? u"URI" : u"ISBN",
                                           encoded(cVLN_MetaDataKey_Identifier)));
    // The order here is the order in the output, and a new pair needs no other change in this
    // method. The date is kept apart because it is not a plain string and needs an attribute. The
    // table holds pointers to the keys, so the keys must outlive it.
    static const std::pair<const ns::String*, const char16_t*> optionalElements[] = {
        {&cVLN_MetaDataKey_Description, u"description"}, {&cVLN_MetaDataKey_Relation, u"relation"},
        {&cVLN_MetaDataKey_Creator, u"creator"},         {&cVLN_MetaDataKey_Rights, u"rights"},
        {&cVLN_MetaDataKey_Publisher, u"publisher"},     {&cVLN_MetaDataKey_Contributor, u"contributor"},
        {&cVLN_MetaDataKey_Subject, u"subject"},         {&cVLN_MetaDataKey_Format, u"format"},
        {&cVLN_MetaDataKey_Source, u"source"},           {&cVLN_MetaDataKey_Coverage, u"coverage"},
    };
    for (const auto& [key, element] : optionalElements) {
        if (!metaData.isValueForKeyEnabled(*key)) continue;
        appendLine(block, ns::stringWithFormat(u"<dc:%@>%@</dc:%@>", ns::String(element), encoded(*key), ns::String(element)));
    }
    // Needs both the switch and a date the record can give; if either is missing, no dc:date is
    // written. One formatted day serves both events.
    if (metaData.isValueForKeyEnabled(cVLN_MetaDataKey_Date)) {
        if (std::optional<ns::Date> date = metaData.getDate()) {
            const ns::String day = packageDate(*date);
            appendLine(block, ns::stringWithFormat(u"<dc:date opf:event=\"publication\">%@</dc:date>", day));
            appendLine(block, ns::stringWithFormat(u"<dc:date opf:event=\"creation\">%@</dc:date>", day));
        }
    }
    // Inserted without escaping, so the caller must pass finished XML that ends in its own
    // newline; an empty string adds nothing.
    block.appendString(extraMetaTags);
    appendLine(block, u"</metadata>");
    appendLine(block, u"");
    return ns::String(block);
}

// An empty list gives an empty string rather than an empty manifest element;
// generateBookOPFItemIfNeeded takes that as its sign of failure.
ns::String VLNEpub::generateXMLMainfestWithItems(const std::vector<VLNEpubItemPtr>& items) const {
    if (items.empty()) return ns::String();
    ns::MutableString block;
    appendLine(block, u"<manifest>");
    for (const VLNEpubItemPtr& item : items) {
        appendLine(block, ns::stringWithFormat(u"<item id=\"%@\" href=\"%@\" media-type=\"%@\" />",
                                               formats::escapedXMLText(item->pID()),
                                               formats::escapedXMLText(item->pFilename()), item->getMimetype()));
    }
    appendLine(block, u"</manifest>");
    appendLine(block, u"");
    return ns::String(block);
}

ns::String VLNEpub::generateXMLSpineReadingOrderDefinitionWithItems(const std::vector<VLNEpubItemPtr>& items) const {
    ns::MutableString references;
    for (const VLNEpubItemPtr& item : items) {
        if (!item->isContentPage()) continue;
        // The front cover stays in the spine but is marked as outside the main reading order, so a
        // reading system may skip it when paging through. Title pages and chapters are linear.
        const bool linear = item->pType() != VLNEpubItemTypeFrontCoverPage;
        appendLine(references, ns::stringWithFormat(u"<itemref idref=\"%@\" linear=\"%@\" />",
                                                    formats::escapedXMLText(item->pID()), linear ? u"yes" : u"no"));
    }
    // A spine must name at least one page; a book without pages has none.
    if (references.isEmpty()) return ns::String();
    ns::MutableString block;
    appendLine(block, u"<spine toc=\"ncx\">");
    block.appendString(references);
    appendLine(block, u"</spine>");
    appendLine(block, u"");
    return ns::String(block);
}

// Builds the package document in full before adding it as an item, so an error on the way leaves
// the book without a package item, not with half of one. Each failure is passed to the error
// handler before false is returned.
bool VLNEpub::generateBookOPFItemIfNeeded() {
    try {
        // By convention the content of this tag is the manifest id of the cover picture, so it has
        // to stay equal to the id that the cover item carries.
        const ns::String extra = itemWithType(VLNEpubItemTypeCoverImage).empty()
                                     ? ns::String()
                                     : ns::String(u"<meta name=\"cover\" content=\"cover-image\" />\n");
        // Removed before the manifest is built, so that the package document does not list itself,
        // and so that its id is free again when the new item is added below.
        removeItemWithType(VLNEpubItemTypeOPF);
        const ns::String metadata = generateXMLMetaDataWithMetaData_andAppendingMetaTags(*pMetaData_, extra);
        // The table of contents alone is no book: its manifest counts as empty.
        const bool onlyTableOfContents =
            std::all_of(pItems_.begin(), pItems_.end(), [](const auto& item) { return item->pType() == VLNEpubItemTypeNCX; });
        const ns::String manifest = onlyTableOfContents ? ns::String() : generateXMLMainfestWithItems(pItems_);
        const ns::String spine = generateXMLSpineReadingOrderDefinitionWithItems(pItems_);

        ns::MutableString text;
        appendLine(text, u"<?xml version=\"1.0\" encoding=\"UTF-8\" ?>");
        appendLine(text, u"<package version=\"2.0\" xmlns=\"http://www.idpf.org/2007/opf\" unique-identifier=\"PrimaryID\">");
        appendLine(text, u"");
        if (metadata.isEmpty()) {
            handleErrorsWithError(customErrorWithMessage_andCode(
                u"Could not create the XMLMetaData out of the VLNExportMetaData.", cVLNEpubMetaDataBlockError));
            return false;
        }
        text.appendString(metadata);
        // The blocks are tested in turn and the first empty one decides the error code. Just a
        // table of contents stops here with 102; a stylesheet beside it fills the manifest, and
        // the book then stops at the spine with 103 for want of a page.
        if (manifest.isEmpty()) {
            handleErrorsWithError(customErrorWithMessage_andCode(u"Could not create the XMLManifest out of the EPUB items.",
                                                                 cVLNEpubManifestBlockError));
            return false;
        }
        text.appendString(manifest);
        if (spine.isEmpty()) {
            handleErrorsWithError(customErrorWithMessage_andCode(u"Could not create the XMLSpine out of the EPUB items.",
                                                                 cVLNEpubSpineBlockError));
            return false;
        }
        text.appendString(spine);
        appendLine(text, u"</package>");

        // Placed at the root of the book, which is what makes the root-relative file names in the
        // manifest valid as href values.
        VLNEpubItemPtr item = addItemWithID_andFilename_andType(cPackageDocumentID, u"book.opf", VLNEpubItemTypeOPF);
        // Thrown so that an id in use ends in the catch below, like other standard exceptions from
        // the building, as one handled error with code 104.
        if (!item) throw std::runtime_error("package document id taken");
        item->setPContent(ns::String(text));
        return true;
    } catch (const std::exception&) {
        handleErrorsWithError(customErrorWithMessage_andCode(u"Something went wrong while creating the book.opf item",
                                                             cVLNEpubPackageDocumentError));
        return false;
    }
}
