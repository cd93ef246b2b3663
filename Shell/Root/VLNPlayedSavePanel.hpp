// A save panel whose user answer is given before it is shown: the host and
// the tests play the storage browser's panel with it. When presented it
// takes the chosen folder and name (the proposed name and extension when no
// name is given), refuses a name that could leave the folder, asks the
// content provider for the chosen storage's bytes and writes them as a new
// file; an existing file is replaced only when the answer says so (the
// panel's overwrite question). It posts the library's new-file or overwrite
// notification and reports the written file, or nil for a cancel, a
// refusal or a failed write (kept in pProblem). In the tablet's popover it
// shows a blank screen and plays the same answer.
#pragma once

#include "Shell/Root/VLNSavePanel.hpp"

#include "Dockra/Core/DXFolder.hpp"

class VLNPlayedSavePanel final : public VLNSavePanel {
public:
    struct Answer {
        bool cancel = false;
        DXFolderPtr folder;             // where the user saves
        std::optional<ns::String> name;  // typed name; nil keeps the proposed one
        bool overwrite = false;         // the answer to "replace the existing file?"
    };

    explicit VLNPlayedSavePanel(Answer answer) : pAnswer(std::move(answer)) {}
    ns::String className() const override { return u"VLNPlayedSavePanel"; }

    void presentFromViewController(ui::ViewController& presenter) override;
    void dismissWithCompletion(ns::Block<void()> completion) override;
    // A blank screen for the tablet's popover; the answer is played once it is asked for.
    std::shared_ptr<ui::ViewController> viewController() override;

    // Registers a maker that gives every new panel this answer; the panels it
    // made are kept in `made` (may be null) for the caller to inspect.
    static void playAnswer(Answer answer, std::shared_ptr<std::vector<std::shared_ptr<VLNPlayedSavePanel>>> made = nullptr);

    // The name the panel saves under: the typed or proposed name, with the
    // extension added when it lacks it (not for the note service).
    ns::String fileName() const;

    Answer pAnswer;
    bool pPresented = false;
    // Why nothing was saved (nil after a save or a cancel).
    std::optional<ns::String> pProblem;

private:
    std::shared_ptr<ui::ViewController> screen_;
    void play();
    void finish(const DXFilePtr& file, std::optional<ns::String> problem);
    void writeNew(const ns::Data& bytes);
    void overwrite(const DXFilePtr& existing, const ns::Data& bytes);
};
