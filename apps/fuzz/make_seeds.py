#!/usr/bin/env python3
"""Writes the seed corpora of the bus-word harnesses from the words the programs
dispatch on (the same templates as the process tests), each with its valid value
and a few wrong shapes: python3 apps/fuzz/make_seeds.py apps/fuzz/corpus"""
import hashlib
import os
import sys

SHAPES = ['"wide"', '"12"', '[12]', '{"v":12}', 'null', None, '2147483648', '9223372036854775808',
          '1e308', '"NaN"', '-7', '"' + 'w' * 5000 + '"', '"\\u0001\\u001b[2J"', b'"\xff\xfe"',
          '"\\udc00"', '2', '-1', '1.5', '"1"']
BROKEN = [b'', b'not json', b'{"directives":"pen","arg":{"pen":{"color":16711680,"thickness":1e999}}}',
          b'{"directives":"pen","arg":{"pen":{"color":', b'\xff\xfe{}',
          b'{"directives":"select" /* c */,"arg":{}}', b'{"directives":"select","arg":{},}',
          b'{"directives":"focusReady","arg":{}} }}garbage', b'\xef\xbb\xbf{"directives":"select","arg":{}}',
          b"{'directives':'select','arg':{}}", b'{"directives":"pen","arg":{"pen":{"thickness":NaN}}}',
          b'[' * 80 + b']' * 80]

PEN = '"pen":{"type":4,"thicknessIndex":2,"thickness":5.0,"color":255}'
ERASER = '"eraser":{"width":115,"height":137,"index":2}'

# harness -> list of (plain, topic index, type word, template with $ , valid value)
WORDS = {
    'folioboard_words': [
        (0, 1, 'toolbar', '{"directives":"pen","arg":{"pen":{"type":$,"thicknessIndex":2,"thickness":5.0,"color":255},' + ERASER + '}}', '3'),
        (0, 1, 'toolbar', '{"directives":"pen","arg":{"pen":{"thickness":$,"color":16711680},' + ERASER + '}}', '8.0'),
        (0, 0, 'toolbar', '{"directives":"eraser","arg":{' + PEN + ',"eraser":{"width":$,"height":150,"index":1}}}', '120'),
        (0, 0, 'toolbar', '{"directives":"select","arg":{' + PEN + ',"eraser":{"width":60,"height":$}}}', '90'),
        (0, 0, 'toolbar', '{"directives":$,"arg":{}}', '"undo"'),
        (0, 3, 'AIboard', '{"directives":"setAIBoardStatus","arg":{"status":$}}', '1'),
        (0, 0, 'home', '{"directives":"homeUserLoginSuccess","arg":{"userInfo":{"sso_tgt":$,"uid":"u1"}}}', '"t"'),
        (1, 0, '', '{"msgType":"toolbar","directives":"eraser","arg":{"eraser":{"width":$,"height":150}}}', '120'),
    ],
    'overlayboard_words': [
        (0, 0, 'toolbar', '{"directives":"SetBoardVisible","arg":{"visible":$}}', '"1"'),
        (0, 0, 'toolbar', '{"directives":"ctrlWndChanged","arg":{"id":$}}', '0'),
        (0, 1, 'toolbar', '{"directives":"toolbarStateChanged","arg":{"key":"fullHeight","fullHeight":$}}', '120'),
        (0, 1, 'toolbar', '{"directives":"onToolbarDisplayChanged","arg":{"height":64,"fullHeight":$}}', '80'),
        (0, 0, 'home', '{"directives":"homeResponseUserInfo","arg":{"userInfo":{"sso_tgt":"t","uid":$}}}', '"u1"'),
        (0, 0, 'GotoDesktop', '{"x":$}', '{}'),
        (1, 0, '', '{"msgType":"toolbar","directives":"SetBoardVisible","arg":{"visible":$}}', '0'),
    ],
    'classbar_words': [
        (0, 0, 'toolbar', '{"directives":"setToolbarState","arg":{"state":$,"uuid":"u"}}', 'true'),
        (0, 0, 'toolbar', '{"directives":"switchTools","arg":{"tool":"pen","color":$}}', '3'),
        (0, 0, 'toolbar', '{"directives":"addImageWindow","arg":{"windowList":$}}', '["a","b"]'),
        (0, 0, 'toolbar', '{"directives":"setFullscreen","arg":{"from":$,"fullscreen":1}}', '"netpad"'),
        (0, 0, 'home', '{"directives":"homeResponseUserClass","arg":{"current_classid":"c","classlist":$}}',
         '[{"classid":"c","classname":"1","subjectname":"数学"}]'),
        (0, 0, 'home', '{"directives":"homeToolbarShow","arg":{"buttom":$}}', '1'),
        (0, 2, 'ppt-addin', '{"directives":"pptInfo","arg":$}', '[{"id":"A","presentHwnd":5,"playHwnd":7}]'),
        (0, 2, 'ppt-addin', '{"directives":"initCtrlWindows","arg":{"processid":$}}', '" 4321"'),
        (0, 3, 'pollbox', '{"directives":"moduleEntranceControl","arg":{"toolbarShowModule":$}}', '["discuss"]'),
        (0, 3, 'pollbox', '{"directives":"interactionStatus","arg":{"mode":1,"status":$}}', '1'),
        (0, 0, 'toolbar', '{"directives":"SendInteractMsg","args":{"type":$}}', '"vote"'),
        (0, 0, 'toolbar', '{"directives":"setToolbarVisible","arg":{"visible":$}}', '0'),
        (0, 1, 'any', '{"directives":"serviceStatus","arg":{"teachStatus":$,"justSink":{"isPaused":true}}}', '1'),
        (1, 0, '', '{"msgType":"ppt","directives":"goto","arg":{"pageIndex":$,"from":"desktop"}}', '"3"'),
        (1, 0, '', '{"msgType":"PPT","directives":"clear","arg":{"x":$}}', '1'),
    ],
}


def as_bytes(v):
    return v if isinstance(v, bytes) else v.encode()


def fill(template, value):
    t = template.encode()
    at = t.index(b'$')
    if value is not None:
        return t[:at] + as_bytes(value) + t[at + 1:]
    start = t.rindex(b'"', 0, t.rindex(b'"', 0, at))
    end = at + 1
    if end < len(t) and t[end:end + 1] == b',':
        end += 1
    elif start > 0 and t[start - 1:start] == b',':
        start -= 1
    return t[:start] + t[end:]


def frame(plain, topic, type_word, data):
    head = bytes([1 if plain else 0, topic])
    return head + (data if plain else type_word.encode() + b'\n' + data)


def field(number, data):
    out, n = bytes([number << 3 | 2]), len(data)
    while n >= 0x80:
        out += bytes([(n & 0x7f) | 0x80])
        n >>= 7
    return out + bytes([n]) + data


def raw_frames(topic, type_word, data):
    """An application body the harness passes on as it is (byte 0 with bit 1 set):
    whole, cut short, without its head, and with its fields of the wrong kind."""
    head = field(1, field(1, b'0064') + field(2, b'fuzz'))
    body = head + field(2, type_word.encode()) + field(3, data)
    wrong_kind = head + bytes([2 << 3]) + b'\x05' + field(3, data)
    return [bytes([2, topic]) + b for b in (body, body[:-3], body[len(head):], wrong_kind, b'\xff' * 8)]


def main(out):
    for harness, words in WORDS.items():
        folder = os.path.join(out, harness)
        os.makedirs(folder, exist_ok=True)
        inputs = []
        for plain, topic, type_word, template, valid in words:
            inputs.append(frame(plain, topic, type_word, fill(template, valid)))
            for shape in SHAPES:
                inputs.append(frame(plain, topic, type_word, fill(template, shape)))
        for text in BROKEN:
            inputs.append(frame(0, 0, 'toolbar', text))
            inputs.append(frame(1, 0, '', text))
        plain, topic, type_word, template, valid = next(w for w in words if not w[0])
        inputs += raw_frames(topic, type_word, fill(template, valid))
        for data in inputs:
            name = 'seed-' + hashlib.sha1(data).hexdigest()[:16]
            with open(os.path.join(folder, name), 'wb') as f:
                f.write(data)


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), 'corpus'))
