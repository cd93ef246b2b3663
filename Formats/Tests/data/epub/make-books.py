#!/usr/bin/env python3
"""Books for the reader's tests, written with zipfile: one well-formed book
and hostile ones. usage: make-books.py FOLDER TOKEN

TOKEN makes the names of files a careless unpacker would write outside its
folder unique, so a test can look for them."""
import os
import sys
import zipfile
import zlib

folder, token = sys.argv[1], sys.argv[2]
os.makedirs(folder, exist_ok=True)

CONTAINER = ('<?xml version="1.0" encoding="UTF-8"?>\n'
             '<container version="1.0" xmlns="urn:oasis:names:tc:opendocument:xmlns:container">'
             '<rootfiles><rootfile full-path="{path}" media-type="application/oebps-package+xml"/>'
             '</rootfiles></container>')

PNG = bytes.fromhex(
    '89504e470d0a1a0a0000000d4948445200000001000000010802000000907753de'
    '0000000c4944415408d763f8cfc000000301010018dd8db00000000049454e44ae426082')


def page(title, body):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.1//EN" "http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd">\n'
            '<html xmlns="http://www.w3.org/1999/xhtml"><head><title>' + title + '</title></head>\n'
            '<body>\n' + body + '\n</body></html>\n')


def opf(manifest, spine, metadata='<dc:title>T</dc:title>', prolog=''):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n' + prolog +
            '<package xmlns="http://www.idpf.org/2007/opf" xmlns:dc="http://purl.org/dc/elements/1.1/" '
            'xmlns:opf="http://www.idpf.org/2007/opf" version="2.0" unique-identifier="id">'
            '<metadata>' + metadata + '</metadata><manifest>' + manifest + '</manifest>'
            '<spine toc="ncx">' + spine + '</spine></package>')


def item(ident, href, media='application/xhtml+xml', extra=''):
    return '<item id="%s" href="%s" media-type="%s"%s/>' % (ident, href, media, extra)


def book(name, entries, container_path='OEBPS/content.opf'):
    with zipfile.ZipFile(os.path.join(folder, name), 'w', zipfile.ZIP_DEFLATED) as z:
        z.writestr(zipfile.ZipInfo('mimetype'), 'application/epub+zip')
        if container_path is not None:
            z.writestr('META-INF/container.xml', CONTAINER.format(path=container_path))
        for entry, data in entries:
            z.writestr(entry, data)


GOOD_META = ('<dc:title>A &amp; B</dc:title><dc:language>de</dc:language><dc:identifier id="id">urn:x</dc:identifier>'
             '<dc:creator>Ann</dc:creator><dc:date opf:event="creation">2001-02-03</dc:date>'
             '<dc:date opf:event="publication">2010</dc:date><dc:date>2012-01-01</dc:date>'
             '<meta name="cover" content="cover"/>')

# A well-formed book: a nav chapter, two spine chapters (the second named
# with percent escapes), a missing spine entry, a non-XHTML spine entry, a
# picture and a cover.
book('good.epub', [
    ('OEBPS/content.opf', opf(
        item('nav', 'nav.xhtml', extra=' properties="nav"') + item('c1', 'one.xhtml') + item('c2', 'two%20words.xhtml') +
        item('css', 'style.css', 'text/css') + item('pic', 'pic.png', 'image/png') + item('cover', 'cover.png', 'image/png'),
        '<itemref idref="c1"/><itemref idref="missing"/><itemref idref="css"/><itemref idref="c2"/>', GOOD_META)),
    ('OEBPS/nav.xhtml', page('Contents', '<p>Contents</p>')),
    ('OEBPS/one.xhtml', page('One', '<h1>First</h1>\n<p>Line one<br/>still one.</p>\n<p>Second paragraph.</p>')),
    ('OEBPS/two words.xhtml', page('Two', '<p>Chapter two.</p>')),
    ('OEBPS/style.css', 'p {}'),
    ('OEBPS/pic.png', PNG),
    ('OEBPS/cover.png', PNG),
])

SPINE_ONE = item('c1', 'one.xhtml')
ONE = ('OEBPS/one.xhtml', page('One', '<p>Inside.</p>'))

# Entry names that lead out of the folder: skipped, the rest of the book reads.
book('entry-names.epub', [
    ('OEBPS/content.opf', opf(SPINE_ONE, '<itemref idref="c1"/>')), ONE,
    ('../evil-%s.txt' % token, 'x'),
    ('/tmp/abs-%s.txt' % token, 'x'),
    ('C:/drive-%s.txt' % token, 'x'),
    ('..\\back-%s.txt' % token, 'x'),
    ('OEBPS/../../up-%s.txt' % token, 'x'),
])

# References that lead out of the folder, raw, percent-encoded, absolute, as
# URLs and through a link the archive would make.
escapes = ['../../../secret-%s.xhtml' % token, '%2e%2e%2f%2e%2e%2f%2e%2e%2fsecret-' + token + '.xhtml',
           '/tmp/secret-%s.xhtml' % token, 'file:///tmp/secret-%s.xhtml' % token, 'link/secret-%s.xhtml' % token]
link = zipfile.ZipInfo('OEBPS/link')
link.external_attr = (0o120777 << 16)
with zipfile.ZipFile(os.path.join(folder, 'hrefs.epub'), 'w') as z:
    z.writestr('mimetype', 'application/epub+zip')
    z.writestr('META-INF/container.xml', CONTAINER.format(path='OEBPS/content.opf'))
    manifest = SPINE_ONE + ''.join(item('x%d' % n, href) for n, href in enumerate(escapes))
    manifest += item('img', '../../../secret-%s.png' % token, 'image/png')
    z.writestr('OEBPS/content.opf', opf(manifest, '<itemref idref="c1"/>' + ''.join(
        '<itemref idref="x%d"/>' % n for n in range(len(escapes)))))
    z.writestr(*ONE)
    z.writestr(link, '/tmp')

book('container-escape.epub', [('OEBPS/content.opf', opf(SPINE_ONE, '<itemref idref="c1"/>')), ONE],
     container_path='../../../tmp/content-%s.opf' % token)
book('container-quoteless.epub', [('OEBPS/content.opf', opf(SPINE_ONE, ''))], container_path=None)
with zipfile.ZipFile(os.path.join(folder, 'container-quoteless.epub'), 'a') as z:
    z.writestr('META-INF/container.xml', '<container><rootfiles><rootfile full-path=opf/></rootfiles></container>')
book('container-cut.epub', [('opfs/content.opf', opf(SPINE_ONE, ''))], container_path='opfs/content.opf')

book('undeclared-entity.epub', [('OEBPS/content.opf', opf(SPINE_ONE, '', '<dc:title>&undeclared;</dc:title>')), ONE])
laughs = '<!DOCTYPE package [<!ENTITY a "aaaaaaaaaa">' + ''.join(
    '<!ENTITY %s "%s">' % (chr(98 + n), ('&%s;' % chr(97 + n)) * 10) for n in range(8)) + ']>'
book('laughs.epub', [('OEBPS/content.opf', opf(SPINE_ONE, '', '<dc:title>&i;</dc:title>', laughs)), ONE])
book('external-entity.epub', [('OEBPS/content.opf', opf(
    SPINE_ONE, '', '<dc:title>&ext;</dc:title>', '<!DOCTYPE package [<!ENTITY ext SYSTEM "file:///etc/hostname">]>')), ONE])

# A bad CRC: the stored bytes of the chapter changed after writing.
path = os.path.join(folder, 'bad-crc.epub')
with zipfile.ZipFile(path, 'w', zipfile.ZIP_STORED) as z:
    z.writestr('META-INF/container.xml', CONTAINER.format(path='OEBPS/content.opf'))
    z.writestr('OEBPS/content.opf', opf(SPINE_ONE, '<itemref idref="c1"/>'))
    z.writestr('OEBPS/one.xhtml', page('One', '<p>CRCSPOT</p>'))
data = bytearray(open(path, 'rb').read())
at = data.find(b'CRCSPOT')
data[at] = ord('X')
open(path, 'wb').write(bytes(data))

# A bomb: one entry that inflates to 80 MB from about 80 KB.
with zipfile.ZipFile(os.path.join(folder, 'bomb.epub'), 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('META-INF/container.xml', CONTAINER.format(path='OEBPS/content.opf'))
    z.writestr('OEBPS/content.opf', opf(SPINE_ONE, '<itemref idref="c1"/>'))
    with z.open('OEBPS/one.xhtml', 'w', force_zip64=True) as entry:
        block = b'\0' * (1 << 20)
        for _ in range(80):
            entry.write(block)

# More entries than the cap of 10 000 (100 000 with VELMORA_HEAVY_BOOKS=1).
count = 100000 if os.environ.get('VELMORA_HEAVY_BOOKS') == '1' else 10001
with zipfile.ZipFile(os.path.join(folder, 'entries.epub'), 'w', zipfile.ZIP_STORED) as z:
    z.writestr('META-INF/container.xml', CONTAINER.format(path='OEBPS/content.opf'))
    for n in range(count):
        z.writestr('e/%d' % n, b'')
