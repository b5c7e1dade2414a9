#!/usr/bin/env python3
"""Counts, key by key, the texts the program's own voice said and those Orca spoke, and names any text
both spoke. Usage: bothvoices.py TRANSCRIPT ORCA-LINES KEY:TRANSCRIPT-MARK:ORCA-MARK ... END-MARKS; a key's
texts are those after its marks and before the next key's, which is pressed once Orca has said the last
thing it says of the key before. A key named "game:..." is one the game answers in the program's voice;
at any other the program must say nothing. Prints a line a key; the exit status is 1 when some text was
spoken by both, or the program spoke at a key not the game's. Orca echoes a key as its name and a blank: such echoes are not counted."""
import re
import sys


def bare(text):
    return re.sub(r"\s+", " ", re.sub(r"[.:;,!?]", " ", text)).strip().lower()


said = [line.rstrip("\n") for line in open(sys.argv[1], encoding="utf-8")]
orca = [line.rstrip("\n") for line in open(sys.argv[2], encoding="utf-8")]
marks = [mark.rsplit(":", 2) for mark in sys.argv[3:]]
both_found = False
for (key, said_from, orca_from), (_, said_to, orca_to) in zip(marks, marks[1:]):
    own = [bare(text) for text in said[int(said_from) : int(said_to)] if bare(text)]
    spoken = []
    for entry in orca[int(orca_from) : int(orca_to)]:
        speech = re.search(r"SPEECH OUTPUT: '(.*?)' ?\{", entry)
        if speech and not speech.group(1).endswith(" "):
            spoken.append(bare(speech.group(1)))
    both = [text for text in own if any(text in other or (other and other in text) for other in spoken)]
    both_found |= bool(both) or (bool(own) and not key.startswith("game:"))
    print(f"{key}: the program {len(own)} {own}, Orca {len(spoken)} {spoken}, both {len(both)} {both}")
sys.exit(1 if both_found else 0)
