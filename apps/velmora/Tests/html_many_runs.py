#!/usr/bin/env python3
"""html read of a page of more differently styled runs than the printer keeps
printed values for, some styles coming back after the rest: every run must be
printed once, at its place, with its own colour.

    html_many_runs.py VELMORA WORKDIR
"""
import json
import os
import subprocess
import sys

STYLES = 5000   # more than the printer remembers; the first 100 come back at the end
AGAIN = 100


def colour(i):
    return '#%06x' % (i * 3)


def main():
    velmora, work = sys.argv[1], sys.argv[2]
    os.makedirs(work, exist_ok=True)
    order = list(range(STYLES)) + list(range(AGAIN))
    page = os.path.join(work, 'many-runs.html')
    with open(page, 'w', encoding='utf-8') as f:
        f.write('<html><body><p>' + ''.join('<span style="color:%s">x</span>' % colour(i) for i in order) +
                '</p></body></html>')
    run = subprocess.run([velmora, '--home', os.path.join(work, 'home'), 'html', 'read', page],
                         stdout=subprocess.PIPE, check=True)
    printed = json.loads(run.stdout)
    runs = printed['runs']
    got = [(r['location'], r['length'], r['color']) for r in runs]
    want = [(at, 1, colour(i)) for at, i in enumerate(order)]
    # The paragraph's line end (ASCII text: UTF-16 units are characters) takes the last run's style.
    want[-1] = (len(order) - 1, len(printed['text']) - (len(order) - 1), colour(order[-1]))
    if got != want:
        first = next(n for n, (g, w) in enumerate(zip(got + [None] * len(want), want)) if g != w)
        print('run %d: got %r, expected %r (%d runs, expected %d)' %
              (first, got[first] if first < len(got) else None, want[first], len(got), len(want)))
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
