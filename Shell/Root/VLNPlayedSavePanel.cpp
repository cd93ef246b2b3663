// The played save panel: the answer, the name checks, the write and the
// library's notifications.
#include "Shell/Root/VLNPlayedSavePanel.hpp"

#include "Dockra/Core/DXNotifications.hpp"
#include "Dockra/Core/DXStorageTypes.hpp"
#include "Platform/Foundation/Runtime/DispatchQueue.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/UI/ViewController.hpp"

namespace {

// A name that stays inside its folder: not empty, no "/", not "." or "..", no NUL.
bool isContainedName(const ns::String& name) {
    // The NUL is built with an explicit length of 1, since a zero-terminated literal would end
    // before it.
    return !name.isEmpty() && name != u"." && name != u".." && !name.containsString(u"/") &&
           !name.containsString(ns::String(std::u16string(1, u'\0')));
}

void post(const ns::String& notification, const ns::String& key, const DXFilePtr& file) {
    ns::NotificationCenter::defaultCenter().postNotificationName_object_userInfo(notification, ns::Id(),
                                                                                  ns::Dictionary{{key, ns::Id(file)}});
}

}  // namespace

// Each panel made from now on gets its own copy of the same answer. A non-null list collects those
// panels and keeps them alive, so a caller can inspect them afterwards.
void VLNPlayedSavePanel::playAnswer(Answer answer, std::shared_ptr<std::vector<std::shared_ptr<VLNPlayedSavePanel>>> made) {
    registerMaker([answer, made]() -> VLNSavePanelPtr {
        auto panel = std::make_shared<VLNPlayedSavePanel>(answer);
        if (made) made->push_back(panel);
        return panel;
    });
}

// The answer's name wins over the proposed one. The extension is added unless the folder is on
// Evernote, none is set, or the name already ends in it in any case: with "txt", "Notes.TXT" stays
// as it is and "Notes.md" becomes "Notes.md.txt".
ns::String VLNPlayedSavePanel::fileName() const {
    const ns::String name = pAnswer.name.value_or(pFileName);
    const bool noteService = pAnswer.folder && pAnswer.folder->pStorageType() == DXStorageTypeEvernote;
    if (noteService || pExtension.isEmpty() || name.pathExtension().lowercaseString() == pExtension.lowercaseString()) return name;
    return name.stringByAppendingPathExtension(pExtension).value_or(name);
}

void VLNPlayedSavePanel::presentFromViewController(ui::ViewController&) {
    pPresented = true;
    // The strong reference keeps the panel alive until the queued answer has played.
    auto me = std::static_pointer_cast<VLNPlayedSavePanel>(shared_from_this());
    // The user answers after the panel has come up, never inside the call.
    ns::dispatchMain([me] { me->play(); });
}

// The first call also starts the answer, so asking for the screen is enough to play the panel.
// Later calls return the stored screen and queue no second answer.
std::shared_ptr<ui::ViewController> VLNPlayedSavePanel::viewController() {
    if (screen_) return screen_;
    screen_ = std::make_shared<ui::ViewController>();
    presentFromViewController(*screen_);
    return screen_;
}

void VLNPlayedSavePanel::dismissWithCompletion(ns::Block<void()> completion) {
    pPresented = false;
    ns::dispatchMain([completion = std::move(completion)]() mutable { ns::callOnceAndClear(completion); });
}

// Every outcome ends here. The problem is stored before the callback runs so that the callback can
// read it. The callback is moved out and cleared first, so a second finish reports nothing and a
// callback set from inside the call is not wiped.
void VLNPlayedSavePanel::finish(const DXFilePtr& file, std::optional<ns::String> problem) {
    pProblem = std::move(problem);
    if (pProblem) ns::Log("Save panel: %@", *pProblem);
    auto callback = std::move(pCallback);
    pCallback = nullptr;
    if (callback) callback(*this, file);
}

// A cancel ends with neither file nor problem, while a failure has no file but a problem text.
// Folder and name are checked before the contents are requested, because the provider needs the
// folder's storage type.
void VLNPlayedSavePanel::play() {
    if (pAnswer.cancel) return finish(nullptr, std::nullopt);
    const ns::String name = fileName();
    if (!pAnswer.folder || !pAnswer.folder->pStorageType()) return finish(nullptr, ns::String(u"no storage folder was chosen"));
    if (!isContainedName(name)) return finish(nullptr, ns::stringWithFormat(u"the name \u201c%@\u201d cannot be used for a file", name));
    auto bytes = pContentProvider ? pContentProvider(*pAnswer.folder->pStorageType()) : std::nullopt;
    if (!bytes) return finish(nullptr, ns::String(u"the document has no contents to save"));
    auto me = std::static_pointer_cast<VLNPlayedSavePanel>(shared_from_this());
    const ns::Data contents = *bytes;
    pAnswer.folder->listChildrenWithSuccessBlock_andFailureBlock(
        [me, name, contents](const ns::Array& children) {
            // Both names are composed before comparing, so an "é" stored as one character equals
            // an "e" followed by a combining accent. Case still counts.
            const ns::String wanted = name.precomposedStringWithCanonicalMapping();
            for (const ns::Id& child : children) {
                auto file = child.objectAs<DXFile>();
                // A child without a name compares as empty and cannot match, since the wanted name
                // was checked to be non-empty.
                if (!file || file->pName().value_or(ns::String()).precomposedStringWithCanonicalMapping() != wanted) continue;
                if (!me->pAnswer.overwrite)
                    return me->finish(nullptr, ns::stringWithFormat(u"a file named \u201c%@\u201d exists already", name));
                // Returning at the first match keeps the loop from reaching the creation of a new
                // file below.
                return me->overwrite(file, contents);
            }
            me->writeNew(contents);
        },
        [me](const ns::ErrorPtr& error) { me->finish(nullptr, error->localizedDescription()); });
}

void VLNPlayedSavePanel::writeNew(const ns::Data& bytes) {
    auto me = std::static_pointer_cast<VLNPlayedSavePanel>(shared_from_this());
    pAnswer.folder->createFileWithName_andContents_withSuccessBlock_andFailureBlock(
        fileName(), bytes,
        [me](const DXFilePtr& file) {
            // The notification goes out before the callback, so it is posted even when no callback
            // is set.
            post(DXDidCreateNewFileNotification, DXDidCreateNewFileNotificationKeyFile, file);
            me->finish(file, std::nullopt);
        },
        [me](const ns::ErrorPtr& error) { me->finish(nullptr, error->localizedDescription()); });
}

void VLNPlayedSavePanel::overwrite(const DXFilePtr& existing, const ns::Data& bytes) {
    auto me = std::static_pointer_cast<VLNPlayedSavePanel>(shared_from_this());
    existing->uploadContents_withSuccessBlock_andFailureBlock(
        bytes,
        [me, existing] {
            // The file's dates after the write, so that the next status check finds it unchanged.
            existing->loadInfoWithCompletion([me, existing](const DXFilePtr& fresh, const ns::ErrorPtr&) {
                // The upload has already succeeded here, so a failed refresh is not reported as a
                // problem; the existing file object stands in for the fresh one.
                auto saved = fresh ? fresh : existing;
                post(DXDidOverwriteFileNotification, DXDidOverwriteFileNotificationKeyFile, saved);
                me->finish(saved, std::nullopt);
            });
        },
        [me](const ns::ErrorPtr& error) { me->finish(nullptr, error->localizedDescription()); });
}
