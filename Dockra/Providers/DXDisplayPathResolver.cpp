// Walking a display path down through folder listings.
#include "Dockra/Providers/DXDisplayPathResolver.hpp"

#include "Dockra/Core/DXDockra.hpp"
#include "Dockra/Core/DXErrors.hpp"
#include "Platform/Foundation/Runtime/DispatchQueue.hpp"

namespace {

struct Walk : std::enable_shared_from_this<Walk> {
    DXStorageType type;
    std::vector<ns::String> names;
    std::size_t next = 0;
    DXDisplayPathResolver::Completion completion;

    void finish(const ns::Id& item, const DXFolderPtr& parent, const ns::ErrorPtr& error) {
        auto done = std::move(completion);
        completion = nullptr;
        if (done) done(item, parent, error);
    }

    void descend(const DXFolderPtr& folder) {
        if (next == names.size()) return finish(ns::Id(folder), folder->pParent(), nullptr);
        auto self = shared_from_this();
        folder->listChildrenWithSuccessBlock_andFailureBlock(
            [self, folder](const ns::Array& children) { self->pick(folder, children); },
            [self, folder](const ns::ErrorPtr& error) { self->finish(ns::Id(), folder, error); });
    }

    void pick(const DXFolderPtr& folder, const ns::Array& children) {
        const ns::String& name = names[next++];
        const bool last = next == names.size();
        for (const ns::Id& child : children) {
            auto item = child.objectAs<DXItem>();
            if (!item || !item->pName() || !DXItem::locatorsMatchOnStorageType(type, *item->pName(), name)) continue;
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
};

}  // namespace

std::optional<std::vector<ns::String>> DXDisplayPathResolver::namesOfPath(const ns::String& displayPath) {
    std::vector<ns::String> names;
    for (const ns::String& part : displayPath.componentsSeparatedByString("/")) {
        if (part.isEmpty()) continue;
        if (part == ns::String(".") || part == ns::String("..")) return std::nullopt;
        names.push_back(part);
    }
    return names;
}

void DXDisplayPathResolver::resolve(const DXStorageType& type, const ns::String& displayPath, Completion completion) {
    auto walk = std::make_shared<Walk>();
    walk->type = type;
    walk->completion = std::move(completion);
    auto names = namesOfPath(displayPath);
    if (!names) {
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
