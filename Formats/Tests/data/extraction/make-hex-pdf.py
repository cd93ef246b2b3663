# Writes two small PDFs whose text objects carry hex strings, as office
# suites write them (no tool that writes hex strings is installed here):
#   hex-winansi.pdf  Helvetica with WinAnsiEncoding; Tj and TJ with hex
#                    strings, accented letters and curly quotes as single bytes
#   hex-cid.pdf      a Type0 font with Identity-H: two-byte glyph codes that
#                    read as no text without the font's own mapping
# Run from this folder: python3 make-hex-pdf.py
import zlib


def hexstr(text):
    return "<" + text.encode("cp1252").hex().upper() + ">"


def write_pdf(path, font, content):
    stream = zlib.compress(content.encode("latin-1"))
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 200] /Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>",
        b"<< /Length %d /Filter /FlateDecode >>\nstream\n" % len(stream) + stream + b"\nendstream",
        font,
    ]
    out = bytearray(b"%PDF-1.4\n%\xE2\xE3\xCF\xD3\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    with open(path, "wb") as f:
        f.write(out)


winansi = (
    "q\nBT\n/F1 12 Tf\n20 160 Td\n" + hexstr("Hex strings read as text") + " Tj\n"
    "0 -20 TD\n[" + hexstr("Caf\u00e9 and ") + " -250 " + hexstr("\u201cquotes\u201d \u2013 done") + "] TJ\n"
    "ET\nQ\n"
)
write_pdf("hex-winansi.pdf",
          b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>", winansi)

cid = "BT\n/F1 12 Tf\n20 160 Td\n<002B00480048004F> Tj\n0 -20 TD\n[<0057> -250 <0058>] TJ\nET\n"
write_pdf("hex-cid.pdf",
          b"<< /Type /Font /Subtype /Type0 /BaseFont /DejaVuSans /Encoding /Identity-H "
          b"/DescendantFonts [<< /Type /Font /Subtype /CIDFontType2 /BaseFont /DejaVuSans >>] >>", cid)
