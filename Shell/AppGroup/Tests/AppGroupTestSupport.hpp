// Archives for the app-group tests: a share item's dictionary built field by
// field, so a test can set its date or break its shape on purpose.
#pragma once

#include "Platform/Foundation/Services/KeyedArchiver.hpp"
#include "Platform/Foundation/StyledText/AttributedString.hpp"
#include "Shell/AppGroup/VLNExtensionItem.hpp"

#include <gtest/gtest.h>

inline ns::Data archiveOf(const ns::Id& root) {
    ns::ErrorPtr error;
    auto data = ns::KeyedArchiver::archivedDataWithRootObject_requiringSecureCoding_error(root, true, &error);
    EXPECT_TRUE(data.has_value());
    return data.value_or(ns::Data());
}

// An item dated `seconds` after the reference date, with its text.
inline ns::Data itemArchive(double seconds, ns::UInteger configuration, const char* text) {
    ns::Dictionary store{{VLNKeyDate, ns::Id(ns::Date::dateWithTimeIntervalSinceReferenceDate(seconds))},
                         {VLNKeyConfiguration, ns::Id(configuration)},
                         {VLNKeyContentText, ns::Id(std::make_shared<ns::AttributedString>(ns::String(text)))}};
    return archiveOf(ns::Id(std::move(store)));
}

inline std::string contentOf(const VLNExtensionItemPtr& item) {
    return item && item->pContentText() ? item->pContentText()->string().UTF8String() : std::string("(none)");
}
