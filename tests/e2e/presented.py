#!/usr/bin/env python3
"""Whether Orca presented every text the program said, in order: each spoken once where it was said (none
left silent, none said twice), nothing spoken that the program did not say (beyond Orca's own words at
its start and the echo of the keys pressed), and each shown on the braille line. Usage: presented.py
TRANSCRIPT < orca-lines; prints what is wrong, nothing when all is well. Orca speaks a notification's lines
side by side, two blanks apart, and may end a text with a full stop; it echoes a key as its name and a
blank."""
import difflib
import re
import sys

# What Orca says of its own: its start and the window it finds, and "blank", the character at the caret
# when it takes the caret's move after a print for the move of an arrow pressed meanwhile (the program
# leaves the caret alone while the arrows walk the cards, but a print of the turn before may come late).
ORCAS_OWN = re.compile(r"^(Screen reader on|.* frame|blank)$")


def bare(text):
    return text.strip().rstrip(".")


said = [bare(line) for line in open(sys.argv[1], encoding="utf-8") if line.strip()]
spoken = []
braille = set()
lines = []
for entry in sys.stdin.read().splitlines():
    speech = re.search(r"SPEECH OUTPUT: '(.*?)' ?\{", entry)
    if speech and not speech.group(1).endswith(" "):  # a key's echo ends in a blank
        spoken.extend(bare(part) for part in speech.group(1).split("  ") if not ORCAS_OWN.match(bare(part)))
    line = re.search(r"BRAILLE: Line 0: '(.*)' focusOffset", entry)
    if line:
        braille.update(bare(part) for part in line.group(1).split("  "))
        lines.append(bare(line.group(1)))
for op, i1, i2, j1, j2 in difflib.SequenceMatcher(a=said, b=spoken, autojunk=False).get_opcodes():
    if op in ("delete", "replace"):
        print(f"said, not spoken: {said[i1:i2]}")
    if op in ("insert", "replace"):
        print(f"spoken, not said: {spoken[j1:j2]}")
for text in said:
    # A notification's lines flash side by side; the line Orca finds on meeting the window ends its own.
    if text not in braille and not any(shown.endswith(" " + text) for shown in lines):
        print(f"never on the braille line: {text}")
