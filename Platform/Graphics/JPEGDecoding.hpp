// JPEG pictures decoded with libjpeg-turbo into cairo image surfaces, for
// the image layer (book covers and pictures are often JPEG).
#pragma once

#include "Platform/Foundation/Values/Data.hpp"

#include <cairo.h>

namespace ui {

// Whether the bytes start like a JPEG file (SOI marker).
bool hasJPEGHeader(const ns::Data& data);
// An RGB24 surface of the picture; null when the bytes do not decode or the
// picture is larger than 16384 pixels on a side or 64 million pixels in all.
cairo_surface_t* surfaceFromJPEGData(const ns::Data& data);

}  // namespace ui
