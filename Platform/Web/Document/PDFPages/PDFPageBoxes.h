/* The page boxes of a PDF, read by a module of its own that the web view
   loads on its first PDF, so that the PDF library (and all it pulls in) is
   mapped only by processes that show one. A plain C interface: the module
   links nothing of ours, and no C++ object crosses between the two. */
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

enum VelmoraPDFRead {
    VELMORA_PDF_READ = 0,
    VELMORA_PDF_UNREADABLE = 1, /* no PDF, or too damaged to read */
    VELMORA_PDF_LOCKED = 2,     /* encrypted with a password */
};

/* Called once for each page, in order, with its media box in points. */
typedef void (*VelmoraPDFPageBox)(void* context, double width, double height);

/* Reads the PDF of `length` bytes at `bytes`; a VelmoraPDFRead. */
__attribute__((visibility("default"))) int velmora_pdf_page_boxes(const char* bytes, size_t length,
                                                                  VelmoraPDFPageBox page, void* context);

#define VELMORA_PDF_PAGE_BOXES_SYMBOL "velmora_pdf_page_boxes"

#ifdef __cplusplus
}
#endif
