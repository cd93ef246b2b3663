# Writes typical-cairo.pdf: two lines of text drawn with cairo.
import cairo

surface = cairo.PDFSurface("typical-cairo.pdf", 300, 200)
context = cairo.Context(surface)
context.select_font_face("DejaVu Sans")
context.set_font_size(14)
context.move_to(20, 40)
context.show_text("Hello from cairo")
context.move_to(20, 70)
context.show_text("Second line, café")
surface.finish()
