#!/usr/bin/env python3
"""Small files that amplify: each is made here, at test time, and read by one
velmora command under a memory cap. The command must end (a generous timeout
only stops a hang), with exit status 0 or 1; when it fails, with one line on
stderr naming the limit it met, and nothing written.

    hostile_files.py VELMORA WORKDIR CASE [--no-memory-cap]

--no-memory-cap is for sanitizer builds, whose shadow memory a cap on the
address space would refuse.
"""
import io
import os
import resource
import subprocess
import sys
import zipfile
import zlib

MEMORY_CAP = 1 << 30  # 1 GiB of address space
TIMEOUT = 1200        # seconds; a debug build takes minutes for the largest, this only stops a hang

CONTAINER = ('<?xml version="1.0"?><container version="1.0" '
             'xmlns="urn:oasis:names:tc:opendocument:xmlns:container"><rootfiles>'
             '<rootfile full-path="OEBPS/content.opf" media-type="application/oebps-package+xml"/>'
             '</rootfiles></container>')


def page(body):
    return ('<?xml version="1.0" encoding="UTF-8"?><html xmlns="http://www.w3.org/1999/xhtml">'
            '<head><title>Chapter</title></head><body>' + body + '</body></html>')


def epub(path, spine_repeats, chapter):
    manifest = '<item id="c1" href="c1.xhtml" media-type="application/xhtml+xml"/>'
    spine = '<itemref idref="c1"/>' * spine_repeats
    opf = ('<?xml version="1.0"?><package xmlns="http://www.idpf.org/2007/opf" version="2.0">'
           '<metadata xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title>Book</dc:title></metadata>'
           '<manifest>' + manifest + '</manifest><spine>' + spine + '</spine></package>')
    with zipfile.ZipFile(path, 'w') as book:
        book.writestr(zipfile.ZipInfo('mimetype'), 'application/epub+zip')
        book.writestr('META-INF/container.xml', CONTAINER, zipfile.ZIP_DEFLATED, 9)
        book.writestr('OEBPS/content.opf', opf, zipfile.ZIP_DEFLATED, 9)
        book.writestr('OEBPS/c1.xhtml', chapter, zipfile.ZIP_DEFLATED, 9)


def pdf(path, streams, inflated):
    content = b'BT /F1 12 Tf 72 720 Td (' + b'A' * inflated + b') Tj ET'
    packed = zlib.compress(content, 9)
    objects = [b'<< /Type /Catalog /Pages 2 0 R >>']
    kids = ' '.join('%d 0 R' % (4 + i) for i in range(streams)).encode()
    objects.append(b'<< /Type /Pages /Kids [' + kids + b'] /Count %d >>' % streams)
    objects.append(b'<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>')
    first_content = 4 + streams
    for i in range(streams):
        objects.append(b'<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 3 0 R >> >> /Contents %d 0 R >>'
                       % (first_content + i))
    for _ in range(streams):
        objects.append(b'<< /Length %d /Filter /FlateDecode >>\nstream\n' % len(packed) + packed + b'\nendstream')
    out = io.BytesIO()
    out.write(b'%PDF-1.4\n')
    offsets = []
    for number, body in enumerate(objects, start=1):
        offsets.append(out.tell())
        out.write(b'%d 0 obj\n' % number + body + b'\nendobj\n')
    xref = out.tell()
    out.write(b'xref\n0 %d\n0000000000 65535 f \n' % (len(objects) + 1))
    for offset in offsets:
        out.write(b'%010d 00000 n \n' % offset)
    out.write(b'trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n' % (len(objects) + 1, xref))
    with open(path, 'wb') as f:
        f.write(out.getvalue())


def docx(path, document):
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as package:
        package.writestr('[Content_Types].xml', '<Types/>')
        package.writestr('word/settings.xml', '<w:settings/>')
        package.writestr('word/styles.xml', '<w:styles/>')
        package.writestr('word/document.xml', document, zipfile.ZIP_DEFLATED, 9)


def odt(path, content):
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as package:
        package.writestr(zipfile.ZipInfo('mimetype'), 'application/vnd.oasis.opendocument.text')
        package.writestr('meta.xml', '<office:document-meta/>')
        package.writestr('styles.xml', '<office:document-styles/>')
        package.writestr('content.xml', content, zipfile.ZIP_DEFLATED, 9)


def write(path, text):
    with open(path, 'w', encoding='utf-8') as f:
        f.write(text)


WORDS = ' '.join(['word'] * 20000)
# Marks a command whose refusal is the app's own alert text rather than a named limit.
NO_LIMIT_NAMED = '--no-limit-named'
LIMIT_WORDS = ('limit', 'larger than allowed')
ENML_HEAD = ('<?xml version="1.0" encoding="UTF-8"?>\n'
             '<!DOCTYPE en-note SYSTEM "http://xml.evernote.com/pub/enml2.dtd">\n')


def make(case, work):
    """The file of the case and the velmora arguments that read it."""
    out = os.path.join(work, case + '.out')
    if case == 'epubSpineRepeatsOneChapter':
        path = os.path.join(work, case + '.epub')
        epub(path, 200000, page('<p>' + WORDS + '</p>'))
        return [['epub', 'info', path], ['convert', path, '--to', 'txt', '-o', out]], out
    if case == 'epubLongAttribute':
        path = os.path.join(work, case + '.epub')
        epub(path, 1, page('<p style="' + 'x' * (60 << 20) + '">text</p>'))
        return [['convert', path, '--to', 'txt', '-o', out]], out
    if case == 'htmlAlternatingRuns':
        path = os.path.join(work, case + '.html')
        write(path, '<html><body><p>' + '<b>a</b><i>b</i>' * 1000000 + '</p></body></html>')
        # Restyled run by run, as the clean-up and the import do: a tenth of
        # the runs is past the cap when each run makes its own styles.
        fewer = os.path.join(work, case + '-200k.html')
        write(fewer, '<html><body><p>' + '<b>a</b><i>b</i>' * 100000 + '</p></body></html>')
        return [['html', 'read', path], ['markup', 'clean', fewer], ['import', fewer]], None
    if case in ('epubRunsOnAPage', 'rtfRunsOnAPage'):
        # Opened on a page as a user opens them: from Documents, laid out.
        documents = os.path.join(work, 'home', 'Documents')
        os.makedirs(documents, exist_ok=True)
        if case == 'epubRunsOnAPage':
            name = case + '.epub'
            epub(os.path.join(documents, name), 1, page('<p>' + '<b>x</b><i>y</i>' * 100000 + '</p>'))
        else:
            name = case + '.rtf'
            write(os.path.join(documents, name), '{\\rtf1\\ansi ' + '{\\b x}{\\i y}' * 100000 + '}')
        return [['open', name]], None
    if case == 'pdfStreamsInflateFar':
        path = os.path.join(work, case + '.pdf')
        pdf(path, 40, 60 << 20)
        return [['extract', path]], None
    if case == 'enmlLongStyleAttribute':
        path = os.path.join(work, case + '.enml')
        write(path, ENML_HEAD + '<en-note><div style="' + 'color:red;' * (5 << 20) + '">text</div></en-note>')
        return [['enml', 'read', path]], None
    if case == 'docxTextRunsFillTheBudget':
        path = os.path.join(work, case + '.docx')
        docx(path, '<w:document><w:body>' + '<w:p><w:r><w:t>' + 'a' * (200 << 20) + '</w:t></w:r></w:p></w:body></w:document>')
        return [['extract', path], ['convert', path, '--to', 'txt', '-o', out]], out
    if case == 'odtLongParagraph':
        path = os.path.join(work, case + '.odt')
        odt(path, '<office:document-content><office:body><office:text><text:p>' + 'a' * (200 << 20) +
            '</text:p></office:text></office:body></office:document-content>')
        return [['extract', path]], None
    if case == 'rtfNestedGroupsAndUnicode':
        path = os.path.join(work, case + '.rtf')
        write(path, '{\\rtf1\\ansi ' + '{\\b ' * 100000 + '\\u8364?' * 2000000 + '}' * 100000 + '}')
        return [['extract', path], ['convert', path, '--to', 'txt', '-o', out]], out
    raise SystemExit('unknown case ' + case)


def main():
    velmora, work, case = sys.argv[1], sys.argv[2], sys.argv[3]
    cap = '--no-memory-cap' not in sys.argv[4:]
    os.makedirs(work, exist_ok=True)
    commands, out = make(case, work)
    home = os.path.join(work, 'home')
    failed = False

    def limits():
        if cap:
            resource.setrlimit(resource.RLIMIT_AS, (MEMORY_CAP, MEMORY_CAP))

    for arguments in commands:
        must_name = NO_LIMIT_NAMED not in arguments
        arguments = [a for a in arguments if a != NO_LIMIT_NAMED]
        if out and os.path.exists(out):
            os.remove(out)
        shown = ' '.join(arguments[:2])
        try:
            run = subprocess.run([velmora, '--home', home] + arguments, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                 preexec_fn=limits, timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            print('%s: %s did not end within %d s' % (case, shown, TIMEOUT))
            failed = True
            continue
        errors = run.stderr.decode('utf-8', 'replace').strip().splitlines()
        print('%s: %s exit %d %s' % (case, shown, run.returncode, errors[-1] if errors else ''))
        if run.returncode not in (0, 1):
            print('  expected exit 0 or 1')
            failed = True
        elif run.returncode == 1:
            if len(errors) != 1 or (must_name and not any(word in errors[0] for word in LIMIT_WORDS)):
                print('  expected one line naming the limit, got: %r' % errors)
                failed = True
            if out and os.path.exists(out):
                print('  a refused conversion wrote ' + out)
                failed = True
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
