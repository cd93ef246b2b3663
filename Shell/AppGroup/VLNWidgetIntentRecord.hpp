// How a placed widget's configuration intent travels between processes: its
// parameters by name in one dictionary, which the widget system keeps per
// placed widget, hands to the widget's provider and, on a tap, back to the
// app. The app, the widget and the Intents extension read the same names.
//
// cVLNIntentClassKey names the intent class (cVLNZeredezIntentClassName for
// ours); "chosenDocument" holds a dictionary with "identifier" (the
// document's backup copy path) and "displayString" (its display name).
#pragma once

#include "Platform/Foundation/Values/String.hpp"

inline const ns::String cVLNIntentClassKey = u"VLNIntentClass";
inline const ns::String cVLNZeredezIntentClassName = u"VLNZeredezIntent";
inline const ns::String cVLNZeredezIntentChosenDocumentKey = u"chosenDocument";
inline const ns::String cVLNZeredezIntentIdentifierKey = u"identifier";
inline const ns::String cVLNZeredezIntentDisplayStringKey = u"displayString";
