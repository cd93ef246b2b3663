// Test support for the converters.
#include "ConverterTestSupport.hpp"

#include "Editor/TextRules/VLNEditorSettings.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Markup.hpp"

// Fixes the font settings before each test, then supplies notes, styled text and imports that all
// work from the same font. A test usually builds a note, passes it to import and compares the
// result with styled text.
void ConverterTest::SetUp() {
    PlatformTest::SetUp();
    auto defaults = ns::UserDefaults::standardUserDefaults();
    defaults->setObject_forKey(ns::String(u"HelveticaNeue"), VLN_Settings_FontFace);
    defaults->setInteger_forKey(18, VLN_Settings_FontSize);
}

// The end tag is fixed, so a different `root` must still open an en-note element.
ns::String ConverterTest::note(const std::string& body, const std::string& root) {
    return ns::String("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE en-note SYSTEM \"" +
                      cVLNENML2SystemIdentifier.UTF8String() + "\">\n" + root + body + "</en-note>");
}

ui::FontPtr ConverterTest::settingsFont() { return ui::Font::fontWithName_size(u"HelveticaNeue", 18); }

ns::MutableAttributedStringPtr ConverterTest::styled(const std::string& markup) {
    return std::make_shared<ns::MutableAttributedString>(NSString_NYXAdditions::markdownToStyledTextWithAttributes(
        ns::String(markup), {{ns::FontAttributeName, ns::Id(settingsFont())}}));
}

ns::MutableAttributedStringPtr ConverterTest::import(const ns::String& enml) {
    // convertFromENML2 takes no argument, so the note must be placed in the converter first.
    converter.setPRaw(ns::MutableString(enml));
    return converter.convertFromENML2();
}
