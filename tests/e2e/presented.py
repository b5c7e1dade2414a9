#!/usr/bin/env python3
"""Whether Orca presented every text the program said: spoken as often as it was said (none left silent,
none said twice) and shown on its braille line. Usage: presented.py TRANSCRIPT < orca-lines; prints what
is wrong, nothing when all is well. Orca speaks a notification's lines side by side, two blanks apart, and
may end a text with a full stop."""
import collections
import re
import sys


def bare(text):
    return text.strip().rstrip(".")


said = [line.strip() for line in open(sys.argv[1], encoding="utf-8") if line.strip()]
spoken = collections.Counter()
braille = []
for entry in sys.stdin.read().splitlines():
    speech = re.search(r"SPEECH OUTPUT: '(.*?)' ?\{", entry)
    if speech:
        for part in speech.group(1).split("  "):
            spoken[bare(part)] += 1
    line = re.search(r"BRAILLE: Line 0: '(.*)' focusOffset", entry)
    if line:
        braille.append(line.group(1))
for text, count in collections.Counter(bare(text) for text in said).items():
    if spoken[text] != count:
        print(f"said {count}x, spoken {spoken[text]}x: {text}")
for text in said:
    if not any(bare(text) in shown for shown in braille):
        print(f"never on the braille line: {text}")
