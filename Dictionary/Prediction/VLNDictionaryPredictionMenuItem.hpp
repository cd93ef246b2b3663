// One button of the prediction menu: an edit-menu item that remembers the
// full word it stands for (its title may be a shortened "…" form) and which
// of the menu's callbacks a tap runs with that word.
#pragma once

#include "Platform/UI/MenuController.hpp"

class VLNDictionaryPredictionMenu;

class VLNDictionaryPredictionMenuItem final : public ui::MenuItem {
public:
    using Callback = void (VLNDictionaryPredictionMenu::*)(const ns::String& word);

    VLNDictionaryPredictionMenuItem(ns::String title, ns::String action, Callback callback, ns::String realWord)
        : ui::MenuItem(std::move(title), std::move(action)), pCallbackForWord(callback), pRealWord(std::move(realWord)) {}

    // "Word: 'house' Title: 'hou…'".
    ns::String description() const override;
    ns::String className() const override { return u"VLNDictionaryPredictionMenuItem"; }

    Callback pCallbackForWord = nullptr;
    ns::String pRealWord;
};
