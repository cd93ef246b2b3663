// Walking a display path down through folder listings.
#include "Dockra/Providers/DXDisplayPathResolver.hpp"

#include "Dockra/Core/DXDockra.hpp"
#include "Dockra/Core/DXErrors.hpp"
#include "Platform/Foundation/Runtime/DispatchQueue.hpp"

namespace {

// Finds a file or folder by its display path, going down one folder listing at a time. resolveWalk
// splits the path into names and starts at the storage's root; descend lists a folder, and pick
// looks for the next name among its children and either descends again or finishes. The Walk holds
// the position and the completion between those steps and lives through the blocks that capture
// it. Running out of names in descend means that the folder just reached is the answer.
struct Walk : std::enable_shared_from_this<Walk> {
    DXStorageType type;
    std::vector<ns::String> names;
    std::size_t next = 0;
    bool refuseAmbiguous = false;
    DXDisplayPathResolver::Completion completion;

    void finish(const ns::Id& item, const DXFolderPtr& parent, const ns::ErrorPtr& error) {
        // Moved out and cleared before it runs, so a second finish does nothing.
        auto done = std::move(completion);
        completion = nullptr;
        if (done) done(item, parent, error);
    }

    void descend(const DXFolderPtr& folder) {
        if (next == names.size()) return finish(ns::Id(folder), folder->pParent(), nullptr);
        // The pending blocks are what keeps the Walk alive: resolveWalk lets go of its own pointer
        // when it returns.
        auto self = shared_from_this();
        folder->listChildrenWithSuccessBlock_andFailureBlock(
            [self, folder](const ns::Array& children) { self->pick(folder, children); },
            [self, folder](const ns::ErrorPtr& error) { self->finish(ns::Id(), folder, error); });
    }

    void pick(const DXFolderPtr& folder, const ns::Array& children) {
        // The name is used up before the search, so last is true for the final one. For
        // "/Notes/a.txt", Notes leaves next at 1 of 2, and a.txt brings it to 2.
        const ns::String& name = names[next++];
        const bool last = next == names.size();
        if (refuseAmbiguous) {
            if (ns::ErrorPtr ambiguous = ambiguity(folder, children, name)) return finish(ns::Id(), folder, ambiguous);
        }
        for (const ns::Id& child : children) {
            auto item = child.objectAs<DXItem>();
            if (!item || !item->pName() || !DXItem::locatorsMatchOnStorageType(type, *item->pName(), name)) continue;
            // A matching folder is entered even when its name is the last; descend then sees no
            // names left and returns it without a listing. The first match decides, so later
            // children of the same name are not looked at.
            if (auto sub = child.objectAs<DXFolder>()) return descend(sub);
            if (last) return finish(child, folder, nullptr);
            return finish(ns::Id(), folder,
                          NSError_Additions::dockraErrorWithCode_andMessage(
                              DXErrorCodeFolderDoesNotExist, ns::stringWithFormat("%@ is a file, not a folder", item->pHumanRedablePath())));
        }
        if (last) return finish(ns::Id(), folder, nullptr);
        finish(ns::Id(), folder,
               NSError_Additions::dockraErrorWithCode_andMessage(
                   DXErrorCodeFolderDoesNotExist,
                   ns::stringWithFormat("No folder %@ in %@", name, folder->pHumanRedablePath().value_or("/"))));
    }

    // An error naming the ids when more than one child has the name.
    ns::ErrorPtr ambiguity(const DXFolderPtr& folder, const ns::Array& children, const ns::String& name) const {
        std::vector<std::string> ids;
        for (const ns::Id& child : children) {
            auto item = child.objectAs<DXItem>();
            if (item && item->pName() && DXItem::locatorsMatchOnStorageType(type, *item->pName(), name)) {
                ids.push_back(item->pPath().value_or("").UTF8String());
            }
        }
        if (ids.size() < 2) return nullptr;
        std::string path = folder->pHumanRedablePath().value_or("/").UTF8String();
        // The root "/" already ends in a slash; "/Notes" gets one, so the name can follow
        // directly.
        if (path.empty() || path.back() != '/') path += "/";
        std::string text = "ambiguous path " + path + name.UTF8String() + ": ids ";
        for (std::size_t i = 0; i < ids.size(); ++i) text += (i ? ", " : "") + ids[i];
        return ns::Error::errorWithDomain_code_message(DXDisplayPathAmbiguousErrorDomain, 0, ns::String(text));
    }
};

}  // namespace

std::optional<std::vector<ns::String>> DXDisplayPathResolver::namesOfPath(const ns::String& displayPath) {
    std::vector<ns::String> names;
    for (const ns::String& part : displayPath.componentsSeparatedByString("/")) {
        // Leading, doubled and trailing slashes leave empty parts: "//Notes/a.txt/" gives Notes
        // and a.txt, and "/" gives no names, which stands for the root.
        if (part.isEmpty()) continue;
        if (part == ns::String(".") || part == ns::String("..")) return std::nullopt;
        names.push_back(part);
    }
    return names;
}

void DXDisplayPathResolver::resolveRefusingAmbiguous(const DXStorageType& type, const ns::String& displayPath, Completion completion) {
    resolveWalk(type, displayPath, std::move(completion), true);
}

void DXDisplayPathResolver::resolve(const DXStorageType& type, const ns::String& displayPath, Completion completion) {
    resolveWalk(type, displayPath, std::move(completion), false);
}

void DXDisplayPathResolver::resolveWalk(const DXStorageType& type, const ns::String& displayPath, Completion completion, bool refuseAmbiguous) {
    auto walk = std::make_shared<Walk>();
    walk->type = type;
    walk->refuseAmbiguous = refuseAmbiguous;
    walk->completion = std::move(completion);
    auto names = namesOfPath(displayPath);
    if (!names) {
        // Put off to a later turn, as no listing stands between the call and the completion here.
        ns::dispatchMain([walk] {
            walk->finish(ns::Id(), nullptr,
                         NSError_Additions::dockraErrorWithCode_andMessage(DXErrorCodeUnknown, u"A path may not hold \".\" or \"..\""));
        });
        return;
    }
    walk->names = std::move(*names);
    DXFolderPtr root = DXDockra::sharedKit()->rootFolderForStorageType(type);
    // The first listing always runs, so the completion never comes inside the call.
    if (walk->names.empty()) {
        ns::dispatchMain([walk, root] { walk->finish(ns::Id(root), nullptr, nullptr); });
        return;
    }
    walk->descend(root);
}
