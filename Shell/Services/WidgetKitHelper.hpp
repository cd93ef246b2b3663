// The app's access to the widget system: reloading every widget timeline,
// and the documents the placed widgets were configured to show.
//
// A placed widget's configuration (the widget centre's "intent" record) is
// the configuration intent's parameters: cVLNIntentClassKey names the intent
// class (cVLNZeredezIntentClassName for ours) and "chosenDocument" holds a
// dictionary with "identifier" (the document's backup copy path) and
// "displayString" (its display name).
#pragma once

#include "Platform/Foundation/Values/Block.hpp"
#include "Platform/Foundation/Values/String.hpp"
#include "Shell/AppGroup/VLNWidgetIntentRecord.hpp"

#include <vector>


class WidgetKitHelper {
public:
    // Logs "VLNW.WidgetKitHelper.reloadAllWidgets()" and asks for every timeline anew.
    static void reloadAllWidgets();
    // The chosen documents' identifiers of the placed widgets, in placing
    // order, without empty ones; empty when the widget system fails ("No
    // result" is logged). The completion runs on the main queue, later.
    static void getCurrentWidgetsWithCompletion(ns::Block<void(const std::vector<ns::String>& identifiers)> completion);
};
