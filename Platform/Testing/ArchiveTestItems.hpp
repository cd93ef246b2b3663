// Two small archivable classes shaped like storage items (a file in a chain
// of folders), used by the archiver tests and the archive fuzz target.
#pragma once

#include "Platform/Foundation/Services/KeyedArchiver.hpp"

#include <memory>

namespace ns::testing {

// Each folder owns its parent and knows nothing of its children, so keeping one item alive keeps
// the whole chain above it alive.
class ArchiveFolder final : public Object, public Coding {
public:
    ArchiveFolder() = default;
    // Reads the keys that encodeWithCoder writes; a key changed in one place must change in the
    // other. Asking for the parent by class makes decoding walk up the chain, one folder inside
    // another.
    explicit ArchiveFolder(KeyedUnarchiver& coder)
        : name(coder.decodeStringForKey("FolderName")),
          extra(coder.decodeDictionaryForKey("FolderExtra")),
          parent(coder.decodeObjectOfClass_forKey<ArchiveFolder>(u"ArchiveFolder", "FolderParent")) {}
    void encodeWithCoder(KeyedArchiver& coder) const override {
        coder.encodeObject_forKey(Id(name), "FolderName");
        coder.encodeObject_forKey(Id(extra), "FolderExtra");
        coder.encodeObject_forKey(Id(parent), "FolderParent");
    }
    String className() const override { return u"ArchiveFolder"; }

    std::optional<String> name;
    std::optional<Dictionary> extra;
    std::shared_ptr<ArchiveFolder> parent;
};

// The leaf of the chain: it has the folder's kinds of fields plus a date and an untyped value, so
// one item takes the coder through strings, dates, dictionaries, plain objects and class-checked
// objects.
class ArchiveFile final : public Object, public Coding {
public:
    ArchiveFile() = default;
    explicit ArchiveFile(KeyedUnarchiver& coder)
        : name(coder.decodeStringForKey("FileName")),
          created(coder.decodeDateForKey("FileCreated")),
          size(coder.decodeObjectForKey("FileSize")),
          extra(coder.decodeDictionaryForKey("FileExtra")),
          parent(coder.decodeObjectOfClass_forKey<ArchiveFolder>(u"ArchiveFolder", "FileParent")) {}
    void encodeWithCoder(KeyedArchiver& coder) const override {
        coder.encodeObject_forKey(Id(name), "FileName");
        coder.encodeObject_forKey(Id(created), "FileCreated");
        coder.encodeObject_forKey(size, "FileSize");
        coder.encodeObject_forKey(Id(extra), "FileExtra");
        coder.encodeObject_forKey(Id(parent), "FileParent");
    }
    String className() const override { return u"ArchiveFile"; }

    std::optional<String> name;
    std::optional<Date> created;
    // Held as a plain Id, so it is encoded without wrapping and decoded without naming a class,
    // unlike the fields around it.
    Id size;
    std::optional<Dictionary> extra;
    std::shared_ptr<ArchiveFolder> parent;
};

inline const std::vector<String>& archiveItemClasses() {
    // A function-local static runs the registration once, on the first call, even when several
    // threads call together. Call this function before decoding items by these class names.
    static const bool registered = KeyedUnarchiver::registerClass<ArchiveFile>(u"ArchiveFile") &&
                                   KeyedUnarchiver::registerClass<ArchiveFolder>(u"ArchiveFolder");
    static const std::vector<String> classes{u"ArchiveFile", u"ArchiveFolder"};
    (void)registered;
    return classes;
}

// Chains are built from the top down: make the outermost folder with a null parent, then pass each
// result as the parent of the next.
inline std::shared_ptr<ArchiveFolder> makeArchiveFolder(const char* name, std::shared_ptr<ArchiveFolder> parent) {
    auto folder = std::make_shared<ArchiveFolder>();
    folder->name = String(name);
    folder->parent = std::move(parent);
    return folder;
}

}  // namespace ns::testing
