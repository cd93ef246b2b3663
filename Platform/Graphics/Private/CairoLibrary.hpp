// Cairo's functions, taken from libcairo on the first image, drawing or PDF,
// so that processes which never draw (most commands: a text search, a
// conversion to text, a dictionary lookup) do not load cairo and the fifteen
// objects it pulls in: pixman, fontconfig, freetype, libpng and the X client
// libraries. The types and constants still come from the headers. Internal
// to Platform/Graphics.
#pragma once

#include "Platform/Foundation/Runtime/SharedLibrary.hpp"

#include <cairo-pdf.h>
#include <cairo.h>

#include <string>

namespace ui::graphics_detail {

// Every cairo function the drawing layer calls.
#define VELMORA_CAIRO_FUNCTIONS(F) \
    F(cairo_append_path) F(cairo_arc) F(cairo_arc_negative) F(cairo_clip) F(cairo_close_path) F(cairo_copy_path)  \
    F(cairo_create) F(cairo_destroy) F(cairo_fill) F(cairo_font_options_create) F(cairo_font_options_destroy)     \
    F(cairo_font_options_set_hint_metrics) F(cairo_font_options_set_hint_style) F(cairo_get_line_width)           \
    F(cairo_get_matrix) F(cairo_identity_matrix) F(cairo_image_surface_create)                                    \
    F(cairo_image_surface_create_from_png_stream) F(cairo_image_surface_get_data)                                 \
    F(cairo_image_surface_get_format) F(cairo_image_surface_get_height) F(cairo_image_surface_get_stride)         \
    F(cairo_image_surface_get_width) F(cairo_line_to) F(cairo_mask) F(cairo_matrix_init)                          \
    F(cairo_matrix_init_scale) F(cairo_matrix_invert) F(cairo_matrix_multiply) F(cairo_move_to)                   \
    F(cairo_new_path) F(cairo_paint) F(cairo_paint_with_alpha) F(cairo_path_destroy)                              \
    F(cairo_pattern_create_for_surface) F(cairo_pattern_destroy) F(cairo_pattern_set_extend)                      \
    F(cairo_pattern_set_matrix) F(cairo_pdf_surface_create_for_stream) F(cairo_pdf_surface_set_size)              \
    F(cairo_pop_group_to_source) F(cairo_push_group) F(cairo_rectangle) F(cairo_reference) F(cairo_restore)       \
    F(cairo_save) F(cairo_scale) F(cairo_set_line_width) F(cairo_set_operator) F(cairo_set_source)                \
    F(cairo_set_source_rgb) F(cairo_set_source_rgba) F(cairo_set_source_surface) F(cairo_show_page)               \
    F(cairo_stroke) F(cairo_surface_destroy) F(cairo_surface_finish) F(cairo_surface_flush)                       \
    F(cairo_surface_get_type) F(cairo_surface_mark_dirty) F(cairo_surface_reference) F(cairo_surface_status)      \
    F(cairo_surface_write_to_png_stream) F(cairo_translate)

struct CairoLibrary {
    static constexpr const char* soname = "libcairo.so.2";
    VELMORA_LIBRARY_FUNCTIONS(VELMORA_CAIRO_FUNCTIONS)
};

// The functions, loaded once (thread-safe). Cairo is part of the program's
// installation as much as the libraries the loader opens at start: when it
// cannot be loaded, the process ends as the loader would have ended it, with
// the reason on stderr and status 127.
const CairoLibrary& cairoFunctions();

}  // namespace ui::graphics_detail
