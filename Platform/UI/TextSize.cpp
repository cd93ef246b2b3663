// The system's text size, kept for the process.
#include "Platform/UI/TextSize.hpp"

#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/UI/Application.hpp"

#include <algorithm>
#include <atomic>

namespace ui {

namespace {

// Created on first use, so code running during static initialisation can already ask for the size.
std::atomic<double>& bodySize() {
    static std::atomic<double> size{TextSize::cDefaultBodyFontPointSize};
    return size;
}

}  // namespace

double TextSize::preferredBodyFontPointSize() { return bodySize().load(); }

void TextSize::setPreferredBodyFontPointSize(double size) {
    size = std::clamp(size, cSmallestBodyFontPointSize, cLargestBodyFontPointSize);
    // The exchange stores and compares in one step, so a repeated size posts nothing: 60 becomes
    // 53 and posts, a second 60 does not.
    if (bodySize().exchange(size) == size) return;
    ns::NotificationCenter::defaultCenter().postNotificationName_object(UIContentSizeCategoryDidChangeNotification);
}

}  // namespace ui
