// Test support for the converters: the user's settings font fixed at 18-point
// "HelveticaNeue", notes built around a body, and styled text read from the
// in-house markup.
#pragma once

#include "Formats/Converters/VLNEvernote.hpp"
#include "Platform/Testing/PlatformTest.hpp"
#include "Platform/Testing/Printers.hpp"

#include <string>

class ConverterTest : public ns::testing::PlatformTest {
protected:
    void SetUp() override;

    // A complete ENML 2 note: declaration, document type, `root` start tag, body, end tag.
    static ns::String note(const std::string& body, const std::string& root = "<en-note>");
    // The styled text of a markup text ("# Title\n**bold**") in the settings font.
    static ns::MutableAttributedStringPtr styled(const std::string& markup);
    static ui::FontPtr settingsFont();

    // Imports `enml` with a fresh converter kept in `converter`.
    ns::MutableAttributedStringPtr import(const ns::String& enml);
    VLNEvernote converter;
};
