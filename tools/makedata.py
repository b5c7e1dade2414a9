#!/usr/bin/env python3
"""Writes the braille table czech.zbt and the key maps czech.zky, english.zky and slovak.zky into data/.

The files are delivered as they are; this script is how they were made, and how to remake them after a
change. All are Windows-1250 text with CR LF line ends.
"""
import pathlib

DATA = pathlib.Path(__file__).resolve().parent.parent / "data"

# Czech six-dot braille, as the Czech tables of liblouis give it.
LETTERS = [
    ("a", "1"), ("á", "16"), ("b", "12"), ("c", "14"), ("č", "146"), ("d", "145"), ("ď", "1456"),
    ("e", "15"), ("é", "345"), ("ě", "126"), ("f", "124"), ("g", "1245"), ("h", "125"), ("i", "24"),
    ("í", "34"), ("j", "245"), ("k", "13"), ("l", "123"), ("ľ", "123456"), ("m", "134"), ("n", "1345"),
    ("ň", "1246"), ("o", "135"), ("ó", "246"), ("p", "1234"), ("q", "12345"), ("r", "1235"), ("ř", "2456"),
    ("s", "234"), ("š", "156"), ("t", "2345"), ("ť", "1256"), ("u", "136"), ("ú", "346"), ("ů", "23456"),
    ("v", "1236"), ("w", "12356"), ("x", "1346"), ("y", "13456"), ("ý", "12346"), ("z", "1356"), ("ž", "2346"),
]
PUNCTUATION = [
    (".", "3"), (",", "2"), ("?", "26"), ("!", "235"), (";", "23"), (":", "25"), ("-", "36"), ("'", "4"),
    ('"', "2356"), ("(", "236"), (")", "356"), ("*", "35"), ("+", "256"), ("/", "12456"), ("|", "456"),
]
DIGITS = [("1", "1"), ("2", "12"), ("3", "14"), ("4", "145"), ("5", "15"), ("6", "124"), ("7", "1245"),
          ("8", "125"), ("9", "24"), ("0", "245")]


def braille_table():
    lines = ["; Czech six-dot braille for the chord keyboard", "[prefixes]", "#cap=6", "#num=3456", "[characters]"]
    lines += [f"{c}={d}" for c, d in LETTERS + PUNCTUATION]
    lines += ["[#cap]"] + [f"{c.upper()}={d}" for c, d in LETTERS]
    lines += ["[#num]"] + [f"{c}={d}" for c, d in DIGITS] + [",=2", ".=3", "-=36"]
    return lines


# Names of the characters that are not letters or digits, in Czech, English and Slovak.
NAMES = {
    8: ("backspace", "backspace", "backspace"), 9: ("tabulátor", "tab", "tabulátor"),
    10: ("konec řádku", "line feed", "koniec riadku"), 13: ("nový řádek", "new line", "nový riadok"),
    27: ("escape", "escape", "escape"), 32: ("mezera", "space", "medzera"),
    33: ("vykřičník", "exclamation mark", "výkričník"), 34: ("uvozovky", "quote", "úvodzovky"),
    35: ("mřížka", "number sign", "mriežka"), 36: ("dolar", "dollar", "dolár"), 37: ("procento", "percent", "percento"),
    38: ("ampersand", "ampersand", "ampersand"), 39: ("apostrof", "apostrophe", "apostrof"),
    40: ("levá závorka", "left parenthesis", "ľavá zátvorka"), 41: ("pravá závorka", "right parenthesis", "pravá zátvorka"),
    42: ("hvězdička", "star", "hviezdička"), 43: ("plus", "plus", "plus"), 44: ("čárka", "comma", "čiarka"),
    45: ("pomlčka", "dash", "pomlčka"), 46: ("tečka", "dot", "bodka"), 47: ("lomítko", "slash", "lomka"),
    58: ("dvojtečka", "colon", "dvojbodka"), 59: ("středník", "semicolon", "bodkočiarka"),
    60: ("menší než", "less than", "menšie ako"), 61: ("rovná se", "equals", "rovná sa"),
    62: ("větší než", "greater than", "väčšie ako"), 63: ("otazník", "question mark", "otáznik"),
    64: ("zavináč", "at", "zavináč"), 91: ("levá hranatá závorka", "left bracket", "ľavá hranatá zátvorka"),
    92: ("zpětné lomítko", "backslash", "spätná lomka"), 93: ("pravá hranatá závorka", "right bracket", "pravá hranatá zátvorka"),
    94: ("stříška", "caret", "strieška"), 95: ("podtržítko", "underscore", "podčiarkovník"),
    96: ("obrácený apostrof", "grave", "obrátený apostrof"), 123: ("levá složená závorka", "left brace", "ľavá zložená zátvorka"),
    124: ("svislá čára", "vertical bar", "zvislá čiara"), 125: ("pravá složená závorka", "right brace", "pravá zložená zátvorka"),
    126: ("vlnovka", "tilde", "vlnovka"), 127: ("delete", "delete", "delete"),
    0x80: ("euro", "euro", "euro"), 0x84: ("dolní uvozovky", "low quote", "dolné úvodzovky"),
    0x85: ("tři tečky", "ellipsis", "tri bodky"), 0x91: ("levý apostrof", "left quote", "ľavý apostrof"),
    0x92: ("pravý apostrof", "right quote", "pravý apostrof"), 0x93: ("levé uvozovky", "left double quote", "ľavé úvodzovky"),
    0x94: ("pravé uvozovky", "right double quote", "pravé úvodzovky"), 0x95: ("odrážka", "bullet", "odrážka"),
    0x96: ("pomlčka", "en dash", "pomlčka"), 0x97: ("dlouhá pomlčka", "em dash", "dlhá pomlčka"),
    0xA0: ("pevná mezera", "no-break space", "pevná medzera"), 0xA1: ("háček", "caron", "mäkčeň"),
    0xA7: ("paragraf", "section", "paragraf"),
    0xA9: ("copyright", "copyright", "copyright"), 0xAB: ("levé francouzské uvozovky", "left guillemet", "ľavé francúzske úvodzovky"),
    0xB0: ("stupeň", "degree", "stupeň"), 0xB1: ("plus minus", "plus minus", "plus mínus"),
    0xBB: ("pravé francouzské uvozovky", "right guillemet", "pravé francúzske úvodzovky"),
    0xD7: ("krát", "times", "krát"), 0xF7: ("děleno", "divided by", "delené"),
}
CONTROL = ("kontrol", "control", "kontrol")
CODE = ("kód", "code", "kód")
LANGUAGES = [("czech", 0), ("english", 1), ("slovak", 2)]


def key_map(language):
    lines = []
    for code in range(1, 256):
        if code in NAMES:
            text = NAMES[code][language]
        elif code < 32:
            text = f"{CONTROL[language]} {chr(64 + code)}"
        else:
            try:
                character = bytes([code]).decode("cp1250")
            except UnicodeDecodeError:
                character = ""
            # Letters and digits are said as themselves; other signs that have no name by their code.
            text = character if character.isalnum() else f"{CODE[language]} {code}"
        lines.append(f"{code}={text}")
    return lines


def write(name, lines):
    (DATA / name).write_bytes(("\r\n".join(lines) + "\r\n").encode("cp1250"))


if __name__ == "__main__":
    write("czech.zbt", braille_table())
    for name, language in LANGUAGES:
        write(f"{name}.zky", key_map(language))
