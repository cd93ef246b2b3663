// The step verbs that work screens as a user would: rows of the front-most
// table, bar items and the back button of the visible navigation bar,
// buttons found by their accessibility texts, alert buttons and the text
// field of a prompt.
//
//   tap-row NAME|#N       taps the row titled NAME, or row N (from 0, across sections)
//   delete-row NAME|#N    the row's delete control, confirmed
//   tap-accessory NAME|#N the control in the row's accessory (its editing accessory
//                         while the table edits): a switch, a favourite star
//   tap-item NAME         a bar item of the visible screen: its title, or a system
//                         item's name (Done, Cancel, Edit, Add …); "Back" goes back
//   tap LABEL             the view with that accessibility identifier or label
//   alert N               taps button N of the top alert and lets it close
//   fill TEXT             replaces the text of the top alert's field by TEXT (escapes as type)
//   type-field NAME TEXT  types TEXT (escapes as type) into the text field NAME
//                         (accessibility identifier or label), tapping it first
//   erase-field NAME      empties the text field NAME with backspaces, tapping it first
//   return NAME           the Return key in the text field NAME
//
// Rows are found in every section of the table; "#N" counts them in order. A
// row not shown yet is waited for up to 3 s (a list still loading).
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Text/CharacterSet.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/UI/AlertView.hpp"
#include "Platform/UI/NavigationController.hpp"
#include "Platform/UI/NavigationItem.hpp"
#include "Platform/UI/StepScript.hpp"
#include "Platform/UI/TableView.hpp"
#include "Platform/UI/TextField.hpp"

#include <array>

namespace ui::testing {

namespace {

using Answer = std::optional<ns::String>;

// How long a row that is not shown yet is waited for.
constexpr double cRowWait = 3.0;

Answer needsArgument(const ns::String& verb, const ns::String& argument) {
    if (argument.stringByTrimmingCharactersInSet(ns::CharacterSet::whitespaceCharacterSet()).length() == 0)
        return ns::stringWithFormat("%@ needs a name", verb);
    return std::nullopt;
}

// "#N": a row number; anything else: a title.
std::optional<ns::Integer> rowNumber(const ns::String& argument) {
    std::string text = argument.UTF8String();
    if (text.size() < 2 || text.size() > 16 || text[0] != '#' || text.find_first_not_of("0123456789", 1) != std::string::npos)
        return std::nullopt;
    return static_cast<ns::Integer>(std::stoll(text.substr(1)));
}

// The row of the front-most table the argument names: a title in any
// section, or "#N" counting the rows of every section in order.
std::optional<IndexPath> findRow(StepSession& session, const ns::String& argument, std::shared_ptr<TableView>& table,
                                 Answer* problem) {
    table = session.driver().findTableView();
    if (!table) {
        *problem = ns::String(u"no table on screen");
        return std::nullopt;
    }
    const auto number = rowNumber(argument);
    ns::Integer counted = 0;
    for (ns::Integer section = 0; section < table->numberOfSections(); ++section) {
        const ns::Integer rows = table->numberOfRowsInSection(section);
        for (ns::Integer row = 0; row < rows; ++row, ++counted) {
            if (number) {
                if (counted == *number) return IndexPath{section, row};
                continue;
            }
            auto cell = table->displayRowAtIndexPath({section, row});
            if (cell && cell->textLabel()->text() == argument) return IndexPath{section, row};
        }
    }
    if (number) *problem = ns::stringWithFormat("the table has no row %ld (it has %ld)", *number, counted);
    else *problem = ns::stringWithFormat("no row titled \"%@\"", argument);
    return std::nullopt;
}

// The row, waited for as a user waits for a list still coming in (a sign-in
// that is being tested, a screen sliding in, a listing on its way): the
// table is looked at again on every turn for at most cRowWait seconds.
std::optional<IndexPath> awaitRow(StepSession& session, const ns::String& argument, std::shared_ptr<TableView>& table,
                                  Answer* problem) {
    if (auto row = findRow(session, argument, table, problem)) return row;
    std::optional<IndexPath> found;
    ns::RunLoop::main().runUntil([&] { return (found = findRow(session, argument, table, problem)).has_value(); }, cRowWait);
    return found;
}

enum class RowPart { Row, DeleteControl, Accessory };

StepVerb rowVerb(const ns::String& verb, RowPart part) {
    return {[verb](const ns::String& argument) { return needsArgument(verb, argument); },
            [part](StepSession& session, const ns::String& argument) -> Answer {
                Answer problem;
                std::shared_ptr<TableView> table;
                auto row = awaitRow(session, argument, table, &problem);
                if (!row) return problem;
                auto& driver = session.driver();
                switch (part) {
                case RowPart::Row:
                    if (driver.tapRow(table, *row)) return std::nullopt;
                    return ns::stringWithFormat("the row \"%@\" takes no tap now", argument);
                case RowPart::DeleteControl:
                    if (driver.deleteRow(table, *row)) return std::nullopt;
                    return ns::stringWithFormat("the row \"%@\" has no delete control now", argument);
                case RowPart::Accessory:
                    if (driver.tapRowAccessory(table, *row)) return std::nullopt;
                    return ns::stringWithFormat("the row \"%@\" shows no accessory that takes a tap now", argument);
                }
                return std::nullopt;
            }};
}

const std::array<const char16_t*, 23> kSystemItemNames = {
    u"Done", u"Cancel", u"Edit", u"Save", u"Add", u"FlexibleSpace", u"FixedSpace", u"Compose", u"Reply", u"Action",
    u"Organize", u"Bookmarks", u"Search", u"Refresh", u"Stop", u"Camera", u"Trash", u"Play", u"Pause", u"Rewind",
    u"FastForward", u"Undo", u"Redo"};

bool itemIsNamed(const BarButtonItem& item, const ns::String& name) {
    if (item.title() == name) return true;
    auto system = item.systemItem();
    return system && static_cast<std::size_t>(*system) < kSystemItemNames.size() &&
           name == ns::String(kSystemItemNames[static_cast<std::size_t>(*system)]);
}

StepVerb tapItemVerb() {
    return {[](const ns::String& argument) { return needsArgument(u"tap-item", argument); },
            [](StepSession& session, const ns::String& argument) -> Answer {
                auto navigation = session.driver().visibleNavigationController();
                auto top = navigation ? navigation->topViewController() : nullptr;
                if (!top) return ns::String(u"no navigation bar on screen");
                if (argument == u"Back") {
                    if (session.driver().tapBackButton()) return std::nullopt;
                    return ns::String(u"the visible screen has no back button");
                }
                auto item = top->navigationItem();
                std::vector<BarButtonItemPtr> items = item->leftBarButtonItems();
                items.insert(items.end(), item->rightBarButtonItems().begin(), item->rightBarButtonItems().end());
                for (auto& candidate : items) {
                    if (!itemIsNamed(*candidate, argument)) continue;
                    if (session.driver().tapBarButtonItem(candidate)) return std::nullopt;
                    return ns::stringWithFormat("the item \"%@\" takes no tap now", argument);
                }
                return ns::stringWithFormat("the navigation bar shows no item \"%@\"", argument);
            }};
}

StepVerb tapVerb() {
    return {[](const ns::String& argument) { return needsArgument(u"tap", argument); },
            [](StepSession& session, const ns::String& argument) -> Answer {
                auto view = session.driver().findViewByAccessibilityIdentifier(argument);
                if (!view) view = session.driver().findViewByAccessibilityLabel(argument);
                if (!view) return ns::stringWithFormat("no view \"%@\" on screen", argument);
                if (!session.driver().tap(view)) return ns::stringWithFormat("the view \"%@\" takes no tap now", argument);
                return std::nullopt;
            }};
}

StepVerb alertVerb() {
    return {[](const ns::String& argument) -> Answer {
                std::string text = argument.stringByTrimmingCharactersInSet(ns::CharacterSet::whitespaceCharacterSet()).UTF8String();
                if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos)
                    return ns::String(u"alert needs a button number (from 0)");
                return std::nullopt;
            },
            [](StepSession& session, const ns::String& argument) -> Answer {
                auto alert = session.driver().topAlert();
                if (!alert) return ns::String(u"no alert on screen");
                const ns::Integer index = std::stoll(argument.UTF8String());
                if (!session.driver().tapAlertButton(index))
                    return ns::stringWithFormat("the alert has no button %ld (it has %ld)", index,
                                                static_cast<ns::Integer>(alert->buttonTitles.size()));
                // The alert closes before its answer runs, as a user would wait for it.
                session.driver().advanceBy(cAlertTransitionDuration);
                return std::nullopt;
            }};
}

StepVerb fillVerb() {
    return {[](const ns::String& argument) -> Answer {
                ns::String message;
                if (!StepScript::unescape(argument, &message)) return message;
                return std::nullopt;
            },
            [](StepSession& session, const ns::String& argument) -> Answer {
                auto alert = session.driver().topAlert();
                auto view = alert ? std::dynamic_pointer_cast<AlertView>(alert->alert) : nullptr;
                auto field = view ? view->textFieldAtIndex(0) : nullptr;
                if (!field) return ns::String(u"no prompt with a text field on screen");
                // The field of an alert has no frame of its own to tap: its text is set as a whole.
                field->setText(*StepScript::unescape(argument, nullptr));
                return std::nullopt;
            }};
}

// The text field of the visible screens with that accessibility identifier or label.
std::shared_ptr<TextField> findField(StepSession& session, const ns::String& name) {
    auto view = session.driver().findViewByAccessibilityIdentifier(name);
    if (!view) view = session.driver().findViewByAccessibilityLabel(name);
    return std::dynamic_pointer_cast<TextField>(view);
}

// "NAME TEXT": the field's name, then the text (escapes as type).
std::optional<std::pair<ns::String, ns::String>> splitFieldArgument(const ns::String& argument, Answer* problem) {
    const std::string text = argument.UTF8String();
    const auto space = text.find(' ');
    if (text.empty() || space == 0) {
        *problem = ns::String(u"type-field needs a field name and a text");
        return std::nullopt;
    }
    const ns::String name(text.substr(0, space));
    const ns::String rest(space == std::string::npos ? std::string() : text.substr(space + 1));
    ns::String message;
    auto unescaped = StepScript::unescape(rest, &message);
    if (!unescaped) {
        *problem = message;
        return std::nullopt;
    }
    return std::make_pair(name, *unescaped);
}

StepVerb typeFieldVerb() {
    return {[](const ns::String& argument) -> Answer {
                Answer problem;
                if (!splitFieldArgument(argument, &problem)) return problem;
                return std::nullopt;
            },
            [](StepSession& session, const ns::String& argument) -> Answer {
                Answer problem;
                auto parts = splitFieldArgument(argument, &problem);
                auto field = findField(session, parts->first);
                if (!field) return ns::stringWithFormat("no text field \"%@\" on screen", parts->first);
                if (!session.driver().typeText(field, parts->second))
                    return ns::stringWithFormat("the text field \"%@\" takes no typing now", parts->first);
                return std::nullopt;
            }};
}

StepVerb eraseFieldVerb() {
    return {[](const ns::String& argument) { return needsArgument(u"erase-field", argument); },
            [](StepSession& session, const ns::String& argument) -> Answer {
                auto field = findField(session, argument);
                if (!field) return ns::stringWithFormat("no text field \"%@\" on screen", argument);
                if (!field->isEditing() && !session.driver().tap(field))
                    return ns::stringWithFormat("the text field \"%@\" takes no tap now", argument);
                // Backspace until nothing is left, as a user clears what the field put there itself.
                while (field->text().length() > 0)
                    if (!field->deleteBackward()) return ns::stringWithFormat("the text field \"%@\" keeps its text", argument);
                return std::nullopt;
            }};
}

StepVerb returnVerb() {
    return {[](const ns::String& argument) { return needsArgument(u"return", argument); },
            [](StepSession& session, const ns::String& argument) -> Answer {
                auto field = findField(session, argument);
                if (!field) return ns::stringWithFormat("no text field \"%@\" on screen", argument);
                if (!field->isEditing() && !session.driver().tap(field))
                    return ns::stringWithFormat("the text field \"%@\" takes no tap now", argument);
                if (!session.driver().pressReturn(field)) return ns::stringWithFormat("the text field \"%@\" is not editing", argument);
                return std::nullopt;
            }};
}

}  // namespace

void registerScreenStepVerbs(std::map<ns::String, StepVerb>& table) {
    table[u"tap-row"] = rowVerb(u"tap-row", RowPart::Row);
    table[u"delete-row"] = rowVerb(u"delete-row", RowPart::DeleteControl);
    table[u"tap-accessory"] = rowVerb(u"tap-accessory", RowPart::Accessory);
    table[u"tap-item"] = tapItemVerb();
    table[u"tap"] = tapVerb();
    table[u"alert"] = alertVerb();
    table[u"fill"] = fillVerb();
    table[u"type-field"] = typeFieldVerb();
    table[u"erase-field"] = eraseFieldVerb();
    table[u"return"] = returnVerb();
}

}  // namespace ui::testing
