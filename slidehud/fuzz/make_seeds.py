#!/usr/bin/env python3
"""Writes the seed corpus of the add-in words' harness from the words the overlay
reads (the link's word table), each with its valid value and a few wrong shapes:
python3 slidehud/fuzz/make_seeds.py slidehud/fuzz/corpus"""
import hashlib
import os
import sys

SHAPES = ['"wide"', '"12"', '12', '"-1"', '"0"', '0', '-1', '"2147483647"', '2147483647',
          '"2147483648"', '9223372036854775808', '"6000000"', '"12.5"', '12.5', '1e308',
          '" 12"', '"+12"', '"12abc"', '[12]', '{"v":12}', 'null', 'true', None,
          '"' + 'w' * 5000 + '"', '"\\u0001\\u001b[2J"', '"\\u0000"']
BROKEN = [b'', b'not json', b'[]', b'"presentShow"', b'{"cmdLine":7}', b'{"data":{}}',
          b'{"cmdLine":"presentShow","data":', b'\xff\xfe{}', b'{"cmdLine":"nextWord","data":{}}',
          b'[' * 5000]

SHOW = {'loginFinish': 'true', 'slideShowLeft': '"0"', 'slideShowTop': '"0"',
        'slideShowRight': '"1920"', 'slideShowBottom': '"1080"', 'dpix': '"96"', 'dpiy': '"144"',
        'pageSize': '"10"', 'currentIndex': '"3"'}

# word -> members with their valid values
WORDS = {
    'presentShow': SHOW,
    'presentEnd': {},
    'activeGoPage': {'pageIndex': '4'},
    'GenerateBase64Prev': {'times': '"3"', 'base64': '"/tmp/PPTAddin/thumbs/3.png"'},
    'powerpntClose': {},
    'setSlidehudFinish': {},
    'ResGoBackHwnd': {},
    'ResPageCtlHwnd': {},
    'toolbarHeightChange': {'height': '78', 'fullHeight': '120'},
}


def message(word, members):
    body = ','.join('"%s":%s' % (k, v) for k, v in members.items() if v is not None)
    return ('{"cmdLine":"%s","data":{%s}}' % (word, body)).encode()


def seeds():
    for word, members in WORDS.items():
        yield message(word, members)
        for name in members:
            for shape in SHAPES:
                changed = dict(members)
                changed[name] = shape
                yield message(word, changed)
    yield from BROKEN


def main():
    out = os.path.join(sys.argv[1] if len(sys.argv) > 1 else 'corpus', 'addin_words')
    os.makedirs(out, exist_ok=True)
    for data in seeds():
        name = 'seed-' + hashlib.sha1(data).hexdigest()[:16]
        with open(os.path.join(out, name), 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    main()
