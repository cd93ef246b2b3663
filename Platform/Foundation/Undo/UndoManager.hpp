// The undo manager: undo and redo stacks of action groups, nested grouping,
// grouping by run-loop turn, action names and the undo notifications.
//
// Registrations made while undoing land on the redo stack, and those made
// while redoing on the undo stack, so an action that registers its own
// inverse before it runs makes undo and redo swap back and forth. A fresh
// registration (neither undoing nor redoing) empties the redo stack.
//
// Grouping by event (on by default): the first registration of a run-loop
// turn opens a top-level group that the loop closes at the end of that turn.
// A group begun by hand while no group is open nests inside such an event
// group, so a hand-made group may stay open over many turns (the event group
// then stays open with it and closes at the end of the turn that ends it).
//
// Example:
//   auto undo = std::make_shared<ns::UndoManager>();
//   undo->registerUndoWithTarget_selector_object(view, &View::performBlock, "performBlock:", revert);
//   undo->setActionName("Typing");
//   runLoop.runOnce();   // the turn ends: the event group closes
//   undo->undo();        // calls view->performBlock(revert)
#pragma once

#include "Platform/Foundation/Values/Block.hpp"
#include "Platform/Foundation/Values/Id.hpp"
#include "Platform/Foundation/Values/Object.hpp"

#include <memory>
#include <optional>
#include <vector>

namespace ns {

inline const String NSUndoManagerCheckpointNotification = u"NSUndoManagerCheckpointNotification";
inline const String NSUndoManagerWillUndoChangeNotification = u"NSUndoManagerWillUndoChangeNotification";
inline const String NSUndoManagerDidUndoChangeNotification = u"NSUndoManagerDidUndoChangeNotification";
inline const String NSUndoManagerWillRedoChangeNotification = u"NSUndoManagerWillRedoChangeNotification";
inline const String NSUndoManagerDidRedoChangeNotification = u"NSUndoManagerDidRedoChangeNotification";
inline const String NSUndoManagerDidOpenUndoGroupNotification = u"NSUndoManagerDidOpenUndoGroupNotification";
inline const String NSUndoManagerDidCloseUndoGroupNotification = u"NSUndoManagerDidCloseUndoGroupNotification";

class UndoManager : public Object {
public:
    UndoManager();
    ~UndoManager() override;
    UndoManager(const UndoManager&) = delete;
    UndoManager& operator=(const UndoManager&) = delete;

    // ---- registration --------------------------------------------------------
    // A target/selector pair: undoing calls `call(object)`. The target is not
    // kept alive (an owner of its own undo manager would never be freed); an
    // action whose target has gone is skipped. The object is kept.
    void registerUndoWithTarget_selector_object(const ObjectPtr& target, const String& selector, const Id& object,
                                                Block<void(const Id&)> call);
    // The same for a member taking the object: target->*method(object).
    template <class T>
    void registerUndoWithTarget_selector_object(const std::shared_ptr<T>& target, void (T::*method)(const Id&),
                                                const String& selector, const Id& object) {
        std::weak_ptr<T> weak = target;
        registerUndoWithTarget_selector_object(target, selector, object, [weak, method](const Id& argument) {
            if (auto receiver = weak.lock()) ((*receiver).*method)(argument);
        });
    }
    // A block action: undoing calls handler(target). The target is kept alive
    // until the action has run or is removed.
    template <class T>
    void registerUndoWithTarget_handler(const std::shared_ptr<T>& target,
                                        Block<void(const std::shared_ptr<T>&)> handler) {
        registerAction(target, target, String(), [target, handler = std::move(handler)] {
            if (handler) handler(target);
        });
    }

    // ---- action names ----------------------------------------------------------
    // Names the group being recorded: the open group, the inverse group while
    // undoing or redoing, or else the latest group on the undo stack.
    void setActionName(const String& actionName);
    // The name of what undo (redo) would do; empty when it has no name or nothing to do.
    String undoActionName() const;
    String redoActionName() const;

    // ---- grouping --------------------------------------------------------------
    // Raise NSInternalInconsistencyException when not balanced (an end without begin).
    void beginUndoGrouping();
    void endUndoGrouping();
    Integer groupingLevel() const { return Integer(openGroups_.size()); }
    bool groupsByEvent() const { return groupsByEvent_; }
    void setGroupsByEvent(bool groupsByEvent) { groupsByEvent_ = groupsByEvent; }

    // ---- undo and redo ---------------------------------------------------------
    // Closes an open top-level group, then undoes the latest group. Raises
    // NSInternalInconsistencyException when groups are nested deeper than one
    // level, or when called while undoing or redoing.
    void undo();
    // Undoes the latest closed group; raises when a group is still open.
    void undoNestedGroup();
    // Closes an open top-level group, then redoes the latest undone group.
    void redo();
    bool canUndo() const;
    bool canRedo() const;
    bool isUndoing() const { return undoing_; }
    bool isRedoing() const { return redoing_; }

    // ---- registration switch and removal ---------------------------------------
    // Counted: registration resumes once every disable has its enable. An
    // enable without a disable raises NSInternalInconsistencyException.
    void disableUndoRegistration();
    void enableUndoRegistration();
    bool isUndoRegistrationEnabled() const { return disableCount_ == 0; }
    // Empties both stacks and the open groups (they stay open) and enables registration.
    void removeAllActions();
    // Removes every action of the target, dropping groups left empty.
    void removeAllActionsWithTarget(const ObjectPtr& target);
    // How many top-level groups each stack keeps (0: no limit); the oldest go first.
    UInteger levelsOfUndo() const { return levelsOfUndo_; }
    void setLevelsOfUndo(UInteger levels);

private:
    struct Group;
    enum class Direction { Undo, Redo };

    // `retained` keeps the target alive (block form); `selector` names the action.
    void registerAction(const ObjectPtr& target, const ObjectPtr& retained, const String& selector, Block<void()> call);
    // Opens the event group of this turn and asks the loop to close it.
    void openEventGroup();
    void closeEventGroupAtEndOfTurn();
    // Pushes a closed top-level group onto a stack, unless it holds no action.
    void pushGroup(std::vector<std::shared_ptr<Group>>& stack, const std::shared_ptr<Group>& group);
    void trim(std::vector<std::shared_ptr<Group>>& stack) const;
    // The shared path of undo and redo.
    void closeTopLevelGroupBeforeStep(const char* step);
    void perform(Direction direction);
    void post(const String& name);

    std::vector<std::shared_ptr<Group>> undoStack_;
    std::vector<std::shared_ptr<Group>> redoStack_;
    std::vector<std::shared_ptr<Group>> openGroups_;  // outermost first
    bool eventGroupOpen_ = false;                      // openGroups_[0] was opened for the turn
    std::optional<int> endOfTurnObserver_;
    bool groupsByEvent_ = true;
    bool undoing_ = false;
    bool redoing_ = false;
    Integer disableCount_ = 0;
    UInteger levelsOfUndo_ = 0;
};

}  // namespace ns
