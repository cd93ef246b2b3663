// The items of the system's searchable index: an item is one search result
// the app offers (its id, the domain it belongs to and the attributes shown
// and searched). Plain values; the index copies what it stores.
#pragma once

#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/Foundation/Values/Date.hpp"
#include "Platform/Foundation/Values/String.hpp"

#include <optional>
#include <vector>

namespace svc {

// The type identifier of plain text items.
inline const ns::String cSearchableContentTypePlainText = u"public.plain-text";

struct SearchableItemAttributeSet {
    ns::String contentType = cSearchableContentTypePlainText;
    std::optional<ns::String> title;
    std::optional<ns::String> contentDescription;
    // Searched but never shown.
    std::optional<ns::String> textContent;
    std::vector<ns::String> keywords;
    std::optional<ns::String> creator;
    // In megabytes, as the search shows it.
    std::optional<double> fileSize;
    std::optional<ns::String> relatedUniqueIdentifier;
    std::optional<ns::Date> contentModificationDate;
    std::optional<ns::Date> metadataModificationDate;
    // PNG bytes.
    std::optional<ns::Data> thumbnailData;
};

struct SearchableItem {
    ns::String uniqueIdentifier;
    ns::String domainIdentifier;
    SearchableItemAttributeSet attributeSet;
};

// One answer of a search, best first.
struct SearchableIndexHit {
    ns::String uniqueIdentifier;
    ns::String domainIdentifier;
    ns::String title;
    ns::String contentDescription;
    // A passage of the matched text with the hits in [brackets]; empty when
    // only the title or keywords matched.
    ns::String snippet;
    std::optional<ns::Date> contentModificationDate;
};

}  // namespace svc
