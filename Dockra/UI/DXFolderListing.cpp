// Filtering, sorting and the row texts of the folder browser.
#include "Dockra/UI/DXFolderListing.hpp"

#include "Dockra/Core/DXDockra.hpp"
#include "Dockra/Core/DXFolder.hpp"
#include "Platform/Foundation/Text/Collator.hpp"
#include "Platform/Foundation/Text/DateFormatter.hpp"
#include "Platform/Foundation/Text/Locale.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Display.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace DXFolderListing {

namespace {

// An entry that is no DXItem, or has no name, counts as having an empty name; it is kept by the
// filter and still gets a sort key.
ns::String nameOfListed(const ns::Id& item) {
    auto object = item.objectAs<DXItem>();
    return object && object->pName() ? *object->pName() : ns::String();
}

// The collator of the current locale, made once per thread and locale:
// accents order, case does not, and numbers in names order as numbers.
const ns::Collator& collator() {
    // Each thread has its own collator, so no lock is needed.
    thread_local std::string localeName;
    thread_local std::unique_ptr<ns::Collator> made;
    // The POSIX locale orders by code point, which is no order people read
    // names in; it takes the root collation instead.
    std::string wanted = ns::Locale::currentLocale().icuName();
    if (wanted.find("POSIX") != std::string::npos) wanted.clear();
    // The collator is rebuilt only when the wanted locale differs from the one it was made for.
    // The returned reference therefore holds until the next call on this thread after a locale
    // change.
    if (!made || localeName != wanted) {
        made = std::make_unique<ns::Collator>(ns::String(wanted), ns::CollatorStrength::Secondary,
                                              ns::CollatorDigits::AsNumbers);
        localeName = wanted;
    }
    return *made;
}

// Comparing two keys byte by byte gives the collator's order, so "File 2" comes before "File 10".
std::string sortKey(const ns::String& name) { return collator().sortKey(name); }

}  // namespace

ns::Array filteredChildren(const ns::Array& items) {
    auto kit = DXDockra::sharedKit();
    ns::Array kept;
    for (const auto& item : items) {
        if (nameOfListed(item).hasPrefix(u".")) continue;
        // Without a kit only the rule about leading dots applies.
        if (kit && kit->isItemHidden(item.object())) continue;
        kept.push_back(item);
    }
    return kept;
}

// Each key is paired with its item's position, the pairs are sorted, and the result is then picked
// from the untouched input by position.
ns::Array sortedChildren(const ns::Array& items) {
    std::vector<std::pair<std::string, std::size_t>> keys;
    keys.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) keys.emplace_back(sortKey(nameOfListed(items[i])), i);
    // Only keys are compared. "Readme" and "readme" have equal keys and so stay in the order of
    // the listing.
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    ns::Array sorted;
    sorted.reserve(items.size());
    for (const auto& [key, index] : keys) sorted.push_back(items[index]);
    return sorted;
}

// Builds two keys per call, which suits a single comparison; for a whole list, sortedChildren
// builds just one per item.
bool namesAscending(const ns::String& a, const ns::String& b) { return sortKey(a) < sortKey(b); }

ns::String displayName(const ns::String& name) { return NSString_NYXAdditions::displaySafeString(name); }

// 1536 bytes are 1.5 KB and round to "2 KB", while 1,572,864 bytes give "1.5 MB".
ns::String byteCountString(ns::UInteger bytes) {
    if (bytes == 0) return u"Zero KB";
    if (bytes == 1) return u"1 byte";
    if (bytes < 1024) return ns::stringWithFormat("%lu bytes", static_cast<unsigned long>(bytes));
    static const char* const units[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    double value = static_cast<double>(bytes) / 1024.0;
    std::size_t unit = 0;
    // The second condition stops at the last unit, so the index never leaves the table.
    while (value >= 1024.0 && unit + 1 < std::size(units)) {
        value /= 1024.0;
        ++unit;
    }
    // KB whole, MB with one decimal, larger units with two; trailing zeros dropped.
    const int decimals = unit == 0 ? 0 : (unit == 1 ? 1 : 2);
    std::string text = ns::stringWithFormat("%.*f", decimals, value).UTF8String();
    // Zeros are dropped only after a decimal point: "2.00" becomes "2", but "100" stays whole.
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    return ns::String((text + " " + units[unit]).c_str());
}

ns::String detailText(const std::optional<ns::Date>& modified, const std::optional<ns::UInteger>& size) {
    ns::DateFormatter formatter;
    formatter.setDateStyle(ns::DateFormatterShortStyle);
    formatter.setTimeStyle(ns::DateFormatterShortStyle);
    ns::String date = modified ? formatter.stringFromDate(*modified) : ns::String();
    // An unknown size differs from an empty file, which shows "Zero KB".
    if (!size) return date;
    return ns::stringWithFormat("%@ - %@", date, byteCountString(*size));
}

}  // namespace DXFolderListing
