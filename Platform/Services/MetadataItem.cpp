/*
 * Takes a snapshot of one file or folder as a dictionary of attributes. itemWithPath draws the
 * dates and a file's size from a single statx call and the names from the path text, and walks the
 * tree only to size a folder. It accepts any folder; telling packages apart is left to callers of
 * isPackagePath.
 */
#include "Platform/Services/MetadataItem.hpp"

#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Foundation/Services/URL.hpp"

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>

namespace svc {

namespace fs = std::filesystem;

namespace {

const ns::String kPackageExtensions[] = {u"rtfd"};

ns::Date dateOf(const struct statx_timestamp& time) {
    return ns::Date::dateWithTimeIntervalSince1970(static_cast<double>(time.tv_sec) + time.tv_nsec / 1e9);
}

// A package's size is what its files hold together.
ns::UInteger packageSize(const std::string& path) {
    ns::UInteger total = 0;
    std::error_code failure;
    for (fs::recursive_directory_iterator entry(path, failure), end; !failure && entry != end; entry.increment(failure)) {
        // is_regular_file follows links, so links need their own test or their targets would be
        // counted.
        if (entry->is_regular_file(failure) && !entry->is_symlink(failure)) total += entry->file_size(failure);
    }
    return total;
}

}  // namespace

bool MetadataItem::isPackagePath(const ns::String& path) {
    std::error_code failure;
    // Tested first, so a plain file named "a.rtfd" is not a package.
    if (!fs::is_directory(path.UTF8String(), failure)) return false;
    const ns::String extension = path.pathExtension();
    for (const ns::String& package : kPackageExtensions) {
        if (extension.caseInsensitiveCompare(package) == ns::OrderedSame) return true;
    }
    return false;
}

MetadataItemPtr MetadataItem::itemWithPath(const ns::String& path) {
    struct statx info {};
    const std::string utf8 = path.UTF8String();
    // Flags of 0 follow a link, so size and dates are the target's while path and names stay the
    // link's.
    if (::statx(AT_FDCWD, utf8.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &info) != 0) return nullptr;
    const bool isFolder = S_ISDIR(info.stx_mode);
    ns::Dictionary attributes;
    attributes.setObject_forKey(ns::Id(ns::URL::fileURLWithPath_isDirectory(path, isFolder)), NSMetadataItemURLKey);
    attributes.setObject_forKey(ns::Id(path), NSMetadataItemPathKey);
    attributes.setObject_forKey(ns::Id(path.lastPathComponent()), NSMetadataItemFSNameKey);
    attributes.setObject_forKey(ns::Id(path.lastPathComponent()), NSMetadataItemDisplayNameKey);
    // For a folder, stx_size covers only the directory entry itself, not the files within.
    attributes.setObject_forKey(ns::Id(isFolder ? packageSize(utf8) : static_cast<ns::UInteger>(info.stx_size)),
                                NSMetadataItemFSSizeKey);
    // Without a birth time the file system's last status change stands in.
    const bool hasBirth = info.stx_mask & STATX_BTIME;
    attributes.setObject_forKey(ns::Id(dateOf(hasBirth ? info.stx_btime : info.stx_ctime)), NSMetadataItemFSCreationDateKey);
    attributes.setObject_forKey(ns::Id(dateOf(info.stx_mtime)), NSMetadataItemFSContentChangeDateKey);
    return std::make_shared<const MetadataItem>(std::move(attributes));
}

ns::String MetadataItem::description() const {
    return ns::stringWithFormat("<NSMetadataItem: %@>", valueForAttribute(NSMetadataItemPathKey));
}

}  // namespace svc
