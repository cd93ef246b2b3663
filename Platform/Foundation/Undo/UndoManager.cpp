// The undo manager's stacks, grouping and undo/redo steps.
#include "Platform/Foundation/Undo/UndoManager.hpp"

#include "Platform/Foundation/Values/Exception.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"

#include <algorithm>
#include <variant>

namespace ns {

// A group holds actions and nested groups in registration order; undoing it
// runs them backwards.
struct UndoManager::Group {
    struct Action {
        std::weak_ptr<Object> target;
        ObjectPtr retained;  // the block form keeps its target
        String selector;     // empty for the block form
        Block<void()> call;  // holds the object of the selector form
    };
    std::vector<std::variant<Action, std::shared_ptr<Group>>> items;
    String actionName;

    bool hasActions() const {
        return std::any_of(items.begin(), items.end(), [](const auto& item) {
            const auto* nested = std::get_if<std::shared_ptr<Group>>(&item);
            return nested == nullptr || (*nested)->hasActions();
        });
    }

    void run() const {
        for (auto item = items.rbegin(); item != items.rend(); ++item) {
            if (const auto* nested = std::get_if<std::shared_ptr<Group>>(&*item)) {
                (*nested)->run();
                continue;
            }
            const auto& action = std::get<Action>(*item);
            // The target stays alive for the call; a target that has gone is skipped.
            if (auto target = action.target.lock(); target && action.call) action.call();
        }
    }

    void removeActionsOf(const ObjectPtr& target) {
        std::erase_if(items, [&target](auto& item) {
            if (auto* nested = std::get_if<std::shared_ptr<Group>>(&item)) {
                (*nested)->removeActionsOf(target);
                return false;
            }
            return std::get<Action>(item).target.lock() == target;
        });
    }
};

namespace {
[[noreturn]] void raiseInconsistency(const char* reason) { Exception::raise(NSInternalInconsistencyException, reason); }
}  // namespace

UndoManager::UndoManager() = default;

UndoManager::~UndoManager() {
    if (endOfTurnObserver_) RunLoop::main().removeEndOfTurnObserver(*endOfTurnObserver_);
}

void UndoManager::post(const String& name) {
    std::shared_ptr<Object> self = weak_from_this().lock();
    NotificationCenter::defaultCenter().postNotificationName_object(name, self ? Id(self) : Id());
}

// ---- registration ------------------------------------------------------------

void UndoManager::registerUndoWithTarget_selector_object(const ObjectPtr& target, const String& selector,
                                                         const Id& object, Block<void(const Id&)> call) {
    registerAction(target, nullptr, selector, [object, call = std::move(call)] {
        if (call) call(object);
    });
}

void UndoManager::registerAction(const ObjectPtr& target, const ObjectPtr& retained, const String& selector,
                                 Block<void()> call) {
    if (!isUndoRegistrationEnabled()) return;
    if (openGroups_.empty()) {
        if (!groupsByEvent_) raiseInconsistency("undo registration without an open undo group");
        openEventGroup();
    }
    // A new change makes what was undone unreachable; an inverse recorded by
    // undo or redo belongs to the step being taken.
    if (!undoing_ && !redoing_) redoStack_.clear();
    openGroups_.back()->items.emplace_back(Group::Action{target, retained, selector, std::move(call)});
}

// ---- action names --------------------------------------------------------------

void UndoManager::setActionName(const String& actionName) {
    if (!openGroups_.empty())
        openGroups_.front()->actionName = actionName;
    else if (!undoStack_.empty())
        undoStack_.back()->actionName = actionName;
}

String UndoManager::undoActionName() const {
    if (!undoing_ && !redoing_ && !openGroups_.empty() && openGroups_.front()->hasActions())
        return openGroups_.front()->actionName;
    return undoStack_.empty() ? String() : undoStack_.back()->actionName;
}

String UndoManager::redoActionName() const { return redoStack_.empty() ? String() : redoStack_.back()->actionName; }

// ---- grouping --------------------------------------------------------------------

void UndoManager::openEventGroup() {
    post(NSUndoManagerCheckpointNotification);
    openGroups_.push_back(std::make_shared<Group>());
    eventGroupOpen_ = true;
    post(NSUndoManagerDidOpenUndoGroupNotification);
    // The observer is removed when the group closes or the manager goes, so `this` is alive when it runs.
    if (!endOfTurnObserver_)
        endOfTurnObserver_ = RunLoop::main().addEndOfTurnObserver([this] { closeEventGroupAtEndOfTurn(); });
}

void UndoManager::closeEventGroupAtEndOfTurn() {
    // A group begun by hand inside the event group keeps it open past this turn.
    if (eventGroupOpen_ && openGroups_.size() == 1) endUndoGrouping();
}

void UndoManager::beginUndoGrouping() {
    if (openGroups_.empty() && groupsByEvent_ && !undoing_ && !redoing_) openEventGroup();
    post(NSUndoManagerCheckpointNotification);
    auto group = std::make_shared<Group>();
    if (!openGroups_.empty()) openGroups_.back()->items.emplace_back(group);
    openGroups_.push_back(group);
    post(NSUndoManagerDidOpenUndoGroupNotification);
}

void UndoManager::endUndoGrouping() {
    // While undoing or redoing, the bottom group collects the inverse and is not the caller's to close.
    std::size_t floor = (undoing_ || redoing_) ? 1 : 0;
    if (openGroups_.size() <= floor) raiseInconsistency("endUndoGrouping without a matching beginUndoGrouping");
    post(NSUndoManagerCheckpointNotification);
    post(NSUndoManagerDidCloseUndoGroupNotification);
    auto group = openGroups_.back();
    openGroups_.pop_back();
    if (!openGroups_.empty()) return;  // a nested group already sits in its parent
    eventGroupOpen_ = false;
    if (endOfTurnObserver_) {
        RunLoop::main().removeEndOfTurnObserver(*endOfTurnObserver_);
        endOfTurnObserver_.reset();
    }
    pushGroup(undoStack_, group);
}

void UndoManager::pushGroup(std::vector<std::shared_ptr<Group>>& stack, const std::shared_ptr<Group>& group) {
    if (!group->hasActions()) return;
    stack.push_back(group);
    trim(stack);
}

void UndoManager::trim(std::vector<std::shared_ptr<Group>>& stack) const {
    if (levelsOfUndo_ == 0 || stack.size() <= levelsOfUndo_) return;
    stack.erase(stack.begin(), stack.end() - std::ptrdiff_t(levelsOfUndo_));
}

// ---- undo and redo -----------------------------------------------------------------

void UndoManager::closeTopLevelGroupBeforeStep(const char* step) {
    if (undoing_ || redoing_)
        Exception::raise(NSInternalInconsistencyException,
                         String(step).stringByAppendingString(" was called while undoing or redoing"));
    if (openGroups_.size() == 1) endUndoGrouping();
    if (!openGroups_.empty())
        Exception::raise(NSInternalInconsistencyException,
                         String(step).stringByAppendingString(" was called with too many nested undo groups"));
}

void UndoManager::undo() {
    closeTopLevelGroupBeforeStep("undo");
    perform(Direction::Undo);
}

void UndoManager::undoNestedGroup() {
    if (undoing_ || redoing_) raiseInconsistency("undoNestedGroup was called while undoing or redoing");
    if (!openGroups_.empty()) raiseInconsistency("undoNestedGroup was called before endUndoGrouping");
    perform(Direction::Undo);
}

void UndoManager::redo() {
    closeTopLevelGroupBeforeStep("redo");
    perform(Direction::Redo);
}

void UndoManager::perform(Direction direction) {
    bool undo = direction == Direction::Undo;
    auto& source = undo ? undoStack_ : redoStack_;
    auto& destination = undo ? redoStack_ : undoStack_;
    post(NSUndoManagerCheckpointNotification);
    if (source.empty()) return;
    post(undo ? NSUndoManagerWillUndoChangeNotification : NSUndoManagerWillRedoChangeNotification);

    auto group = source.back();
    source.pop_back();
    // What the actions register while they run is the inverse step; it keeps the name.
    auto inverse = std::make_shared<Group>();
    inverse->actionName = group->actionName;
    openGroups_ = {inverse};
    eventGroupOpen_ = false;
    bool& flag = undo ? undoing_ : redoing_;
    flag = true;
    // An action that raises still leaves the manager usable, with what it had registered.
    struct Finish {
        UndoManager& manager;
        bool& flag;
        std::vector<std::shared_ptr<Group>>& destination;
        const std::shared_ptr<Group>& inverse;
        ~Finish() {
            flag = false;
            manager.openGroups_.clear();
            manager.pushGroup(destination, inverse);
        }
    };
    {
        Finish finish{*this, flag, destination, inverse};
        group->run();
    }
    post(undo ? NSUndoManagerDidUndoChangeNotification : NSUndoManagerDidRedoChangeNotification);
}

bool UndoManager::canUndo() const {
    if (!undoStack_.empty()) return true;
    return !undoing_ && !openGroups_.empty() && openGroups_.front()->hasActions();
}

bool UndoManager::canRedo() const {
    if (!redoStack_.empty()) return true;
    return undoing_ && !openGroups_.empty() && openGroups_.front()->hasActions();
}

// ---- registration switch and removal -----------------------------------------------

void UndoManager::disableUndoRegistration() { ++disableCount_; }

void UndoManager::enableUndoRegistration() {
    if (disableCount_ == 0) raiseInconsistency("enableUndoRegistration without a matching disableUndoRegistration");
    --disableCount_;
}

void UndoManager::removeAllActions() {
    undoStack_.clear();
    redoStack_.clear();
    // Open groups stay open (their owners will end them), emptied but still nested.
    for (std::size_t level = 0; level < openGroups_.size(); ++level) {
        openGroups_[level]->items.clear();
        if (level > 0) openGroups_[level - 1]->items.emplace_back(openGroups_[level]);
    }
    disableCount_ = 0;
}

void UndoManager::removeAllActionsWithTarget(const ObjectPtr& target) {
    if (!target) return;
    for (auto* stack : {&undoStack_, &redoStack_}) {
        for (auto& group : *stack) group->removeActionsOf(target);
        std::erase_if(*stack, [](const auto& group) { return !group->hasActions(); });
    }
    if (!openGroups_.empty()) openGroups_.front()->removeActionsOf(target);
}

void UndoManager::setLevelsOfUndo(UInteger levels) {
    levelsOfUndo_ = levels;
    trim(undoStack_);
    trim(redoStack_);
}

}  // namespace ns
