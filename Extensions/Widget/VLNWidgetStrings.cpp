// The widget extension's texts.
#include "Extensions/Widget/VLNWidgetStrings.hpp"

#include <map>

ns::String VLNWidgetLocalizedString(const ns::String& key) {
    static const std::map<ns::String, ns::String> table{
        {u"VLNW_TextPreview", u"A passage of your document, refreshed through the day."},
        {u"VLNW_TextPlaceholder", u"Your text appears here."},
        {u"VLNW_TextNoDoc", u"Choose a document in the widget's settings."},
        {u"VLNW_TextNoData", u"Open Velmora Pindle once to share your documents with the widget."},
        {u"VLNW_TextUnknown", u"This document is no longer open in Velmora Pindle."},
        {u"VLNW_TextEmpty", u"This document is empty."},
        {u"VLNW_GalleryName", u"Passage"},
        {u"VLNW_GalleryDescription", u"Shows a passage of a chosen document."},
    };
    const auto text = table.find(key);
    return text == table.end() ? key : text->second;
}
