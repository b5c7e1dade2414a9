// Writes the page's texts.js at build time: the program's interface texts in every language, named as the
// program names them, so that the page has its captions before (and without) the game's module and never
// writes a text's number by hand. Run with Node (emscripten, -sENVIRONMENT=node) by the site's build.
#include <iostream>
#include <string>
#include <vector>

#include "runtime/cp1250.h"
#include "runtime/languages.h"
#include "runtime/textids.h"
#include "shell/texts.h"

namespace {

struct Named {
    const char* name;
    int index;
};

#define TEXT(name) Named{#name, txt::name}
// Every text of the table, by its name in the program.
const Named named[] = {
    TEXT(languagename),     TEXT(programtitle),     TEXT(programmenu),        TEXT(startitem),
    TEXT(settingsmenu),     TEXT(environmentitem),  TEXT(restartneeded),      TEXT(ok),
    TEXT(cancel),           TEXT(languagegroup),    TEXT(environmenttitle),   TEXT(voicetitle),
    TEXT(voiceslabel),      TEXT(pitchlabel),       TEXT(speedlabel),         TEXT(volumelabel),
    TEXT(choosevoice),      TEXT(close),            TEXT(voicenotallowed),    TEXT(voiceselected),
    TEXT(soundsitem),       TEXT(soundstitle),      TEXT(allowvoice),         TEXT(inputtitle),
    TEXT(keymapname),       TEXT(ready),            TEXT(screentitle),        TEXT(systemvoiceitem),
    TEXT(soundvolume),      TEXT(emptyline),        TEXT(endofscreen),        TEXT(line),
    TEXT(column),           TEXT(exititem),         TEXT(helpmenu),           TEXT(aboutitem),
    TEXT(abouttitle),       TEXT(version),          TEXT(voiceitem),          TEXT(zemlonsounds),
    TEXT(novoices),         TEXT(screenfull),       TEXT(filenotfound),       TEXT(voicenotfound),
    TEXT(retype),           TEXT(exitprogram),      TEXT(braillekeyboard),    TEXT(nosounddevice),
    TEXT(quitwithoutsave),  TEXT(systemvoicefailed), TEXT(screenreaderitem),  TEXT(selfvoicinghint),
    TEXT(checked),          TEXT(notchecked),       TEXT(brailledisplayitem), TEXT(verboseitem),
    TEXT(soundback),        TEXT(welcome),          TEXT(keysitem),           TEXT(patiencemenu),
    TEXT(patiencestandard), TEXT(patiencetwice),    TEXT(patienceunlimited),  TEXT(screenreadernoticed),
};
#undef TEXT
static_assert(std::size(named) == txt::count, "every text has its name here");

// A JavaScript string literal of a UTF-8 text; control characters escaped, so that no text can break the
// module it is written into.
std::string quoted(const std::string& text) {
    static const char hex[] = "0123456789abcdef";
    std::string out = "'";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\'' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte == 0x7f) {
            out += "\\x";
            out += hex[byte >> 4];
            out += hex[byte & 0xf];
        } else {
            out += c;
        }
    }
    return out + "'";
}

} // namespace

int main() {
    std::cout << "// Made by the build from the program's text table (web/pagetexts.cpp): not to be edited.\n";
    std::cout << "// The interface languages in the program's order, and each one's texts by name.\n";
    std::cout << "export const languages = [\n";
    for (int i = 0; i < language::count; ++i) {
        const int base = language::baseOf(i);
        std::cout << "  { code: " << quoted(languagecode(base)) << ", base: " << base
                  << ", name: " << quoted(cp1250::toUtf8(TResourceLocalizer::loadtext(base, txt::languagename)))
                  << " },\n";
    }
    std::cout << "];\nexport const texts = {\n";
    for (int i = 0; i < language::count; ++i) {
        const int base = language::baseOf(i);
        std::cout << "  " << languagecode(base) << ": {\n";
        for (const Named& text : named)
            std::cout << "    " << text.name << ": "
                      << quoted(cp1250::toUtf8(TResourceLocalizer::loadtext(base, text.index))) << ",\n";
        std::cout << "  },\n";
    }
    std::cout << "};\n";
    return 0;
}
