#!/usr/bin/env python3
"""Long DOCX documents as a converter writes them, made here and read by velmora.

Each paragraph is a line of text in the markup one such converter writes
(a paragraph style, a run, and empty elements closed with a blank before
"/>"), so the XML is more than twice the text. A document whose text is
within the limit of 32 Mi characters converts whole, whatever its XML; one
past it is refused with the limit named in one line.

Usage: docx_long_text.py VELMORA WORK
"""
import os
import shutil
import subprocess
import sys
import zipfile

LINE = 'The quick brown fox jumps over the lazy dog and keeps on running far.'
PARAGRAPH = ('<w:p><w:pPr><w:pStyle w:val="BodyText" /></w:pPr>'
             '<w:r><w:t xml:space="preserve">' + LINE + '</w:t></w:r></w:p>')
LIMIT_LINE = "the document's text is longer than the limit of 32 Mi characters"


def write_docx(path, characters):
    """A package whose text is `characters` long (whole lines); the number of lines."""
    lines = characters // len(LINE)
    document = ('<?xml version="1.0" encoding="UTF-8"?>\n'
                '<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>' +
                PARAGRAPH * lines + '<w:sectPr /></w:body></w:document>')
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as package:
        package.writestr('[Content_Types].xml', '<Types/>')
        package.writestr('word/settings.xml', '<w:settings />')
        package.writestr('word/styles.xml', '<w:styles />')
        package.writestr('word/document.xml', document, zipfile.ZIP_DEFLATED, 1)
    return lines


def run(velmora, home, *arguments):
    return subprocess.run([velmora, '--home', home, *arguments], capture_output=True, text=True)


def main():
    velmora, work = sys.argv[1], sys.argv[2]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    home = os.path.join(work, 'home')
    failures = []
    # 16.4 M characters (in about 40 Mi of XML), 30 and 32 million.
    for characters in (16_400_000, 30_000_000, 32_000_000):
        path = os.path.join(work, 'text-%d.docx' % characters)
        out = os.path.join(work, 'text-%d.txt' % characters)
        lines = write_docx(path, characters)
        done = run(velmora, home, 'convert', path, '--to', 'txt', '-o', out)
        if done.returncode != 0:
            failures.append('%d characters: exit %d: %s' % (characters, done.returncode, done.stderr.strip()))
        else:
            with open(out, encoding='utf-8-sig') as f:
                found = sum(1 for line in f if line.rstrip('\n') == LINE)
            if found != lines:
                failures.append('%d characters: %d of %d lines converted' % (characters, found, lines))
            else:
                print('ok: %d characters converted whole' % characters)
        os.remove(path)
        if os.path.exists(out):
            os.remove(out)
    # Past the limit: refused, the limit named, nothing written.
    path = os.path.join(work, 'past-the-limit.docx')
    out = os.path.join(work, 'past-the-limit.txt')
    write_docx(path, 34_000_000)
    for arguments in (['convert', path, '--to', 'txt', '-o', out], ['extract', path]):
        done = run(velmora, home, *arguments)
        errors = done.stderr.strip().splitlines()
        if done.returncode != 1 or len(errors) != 1 or LIMIT_LINE not in errors[0] or os.path.exists(out):
            failures.append('past the limit, %s: exit %d, stderr %r' % (arguments[0], done.returncode, done.stderr[:300]))
        else:
            print('ok: past the limit, %s refused: %s' % (arguments[0], errors[0]))
    os.remove(path)
    for failure in failures:
        print('FAIL: ' + failure)
    if failures:
        return 1
    print('long DOCX texts passed')
    return 0


if __name__ == '__main__':
    sys.exit(main())
