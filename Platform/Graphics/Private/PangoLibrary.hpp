// Pango's functions, taken from libpangocairo on the first text laid out, so
// that processes which never draw text (most commands, and the app's launch)
// do not load pango and the thirty-odd objects it pulls in: glib, gobject,
// harfbuzz, fribidi, thai. The types and constants still come from the
// headers. Internal to Platform/Graphics.
#pragma once

#include "Platform/Foundation/Runtime/SharedLibrary.hpp"

#include <pango/pangocairo.h>

#include <string>

namespace ui::graphics_detail {

// Every pango, pangocairo and glib function the drawing layer calls.
#define VELMORA_PANGO_FUNCTIONS(F)                                                                              \
    F(g_free) F(g_object_unref) F(pango_attr_font_desc_new) F(pango_attr_foreground_alpha_new)                  \
    F(pango_attr_foreground_new) F(pango_attr_list_insert) F(pango_attr_list_new) F(pango_attr_list_unref)      \
    F(pango_attr_rise_new) F(pango_attr_strikethrough_new) F(pango_attr_underline_new)                          \
    F(pango_cairo_context_set_font_options) F(pango_cairo_context_set_resolution)                               \
    F(pango_cairo_font_map_get_default) F(pango_cairo_show_layout_line) F(pango_context_set_round_glyph_positions) \
    F(pango_font_description_free) F(pango_font_description_new) F(pango_font_description_set_absolute_size)   \
    F(pango_font_description_set_family) F(pango_font_description_set_style)                                    \
    F(pango_font_description_set_weight) F(pango_font_map_create_context) F(pango_glyph_string_extents)         \
    F(pango_layout_get_iter) F(pango_layout_iter_free) F(pango_layout_iter_get_baseline)                        \
    F(pango_layout_iter_get_line_extents) F(pango_layout_iter_get_line_readonly) F(pango_layout_iter_next_line) \
    F(pango_layout_line_get_x_ranges) F(pango_layout_new) F(pango_layout_set_alignment)                         \
    F(pango_layout_set_attributes) F(pango_layout_set_font_description) F(pango_layout_set_indent)              \
    F(pango_layout_set_justify) F(pango_layout_set_spacing) F(pango_layout_set_tabs) F(pango_layout_set_text)   \
    F(pango_layout_set_width) F(pango_layout_set_wrap) F(pango_tab_array_free) F(pango_tab_array_new_with_positions)

struct PangoLibrary {
    static constexpr const char* soname = "libpangocairo-1.0.so.0";
    VELMORA_LIBRARY_FUNCTIONS(VELMORA_PANGO_FUNCTIONS)
};

// The functions, loaded once (thread-safe); null when pango or one of its
// functions is missing, with `error` naming which.
const PangoLibrary* loadPangoLibrary(std::string& error);

// The loaded functions; only for code that runs once they have been loaded.
const PangoLibrary& pango();

}  // namespace ui::graphics_detail
