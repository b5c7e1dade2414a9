/*
 * Assembles the keys-window lines for an interface language from three UTF-8 tables and the game's
 * own legend texts. keysHelp picks the table whose base matches the argument, or the first table
 * when none matches. It emits that table's lines before the legend, then the legend lines of the
 * game language for the same base, then the table's lines after it. Every line is converted from
 * UTF-8 to Windows-1250, the encoding the rest of the program speaks and shows.
 */
#include "shell/keyshelp.h"

#include <array>

#include "game/gametexts.h"
#include "runtime/cp1250.h"
#include "runtime/languages.h"

namespace {

// A language's lines, with the game's letters (the game's own legend) between the two parts.
struct KeysText {
    // Compared with keysHelp's languagebase argument, for example language::englishbase.
    int base;
    // Main-window and in-game keys, shown above the legend; an empty string is a blank line kept
    // as a line of its own.
    std::vector<const char*> before;
    // Keys for questions, screen review, dialogs and the braille keyboard, shown below the legend.
    std::vector<const char*> after;
};

// The Czech entry stays first because keysHelp falls back to texts[0]. A line written as two
// adjacent literals is one line, joined by the compiler. Adding a language needs a new entry and a
// larger array size.
const std::array<KeysText, 3> texts = {{
    {language::czechbase,
     {
         "Klávesy hlavního okna:",
         "Ctrl+S spustí hru.",
         "Alt+F4 ukončí program, stejně jako Program, Konec. Stav ponoření se nejdřív uloží.",
         "F1 otevře tento seznam kláves, Esc jej zavře. Hra mezitím čeká a neměří čas.",
         "Během hry šipka nahoru nebo dolů otevře prohlížení obrazovky.",
         "Každá klávesa utiší řeč.",
         "Ctrl+D nastavení zvuků, Ctrl+H nastavení hlasu, Ctrl+E prostředí, tedy jazyk.",
         "Ctrl+P zapne nebo vypne hlas systému, Ctrl+R režim čtečky obrazovky, Ctrl+B braillskou klávesnici.",
         "Čas na tah a další přepínače jsou v menu Nastavení, Alt+S.",
         "",
         "Ve hře:",
         "Šipky vlevo a vpravo chodí po tvých kartách, se Shiftem skočí na kraj.",
         "Enter vyloží kartu, na které jsi. F8 je totéž co Enter.",
     },
     {
         "Na otázku odpovíš klávesou A, ano, nebo N, ne.",
         "",
         "Prohlížení obrazovky:",
         "Šipky nahoru a dolů čtou řádky, vlevo a vpravo znaky, s Ctrl slova.",
         "Home a End skočí na začátek a konec řádku, F2 řekne řádek a sloupec, Esc prohlížení zavře.",
         "",
         "V dialozích:",
         "Tab přejde na další prvek, Enter potvrdí, Esc zavře. Podtržené písmeno s Alt vybere prvek.",
         "",
         "Braillská klávesnice, Ctrl+B:",
         "Klávesy F, D, S, J, K, L jsou body 1, 2, 3, 4, 5, 6, mezerník je prázdný znak. Stiskni je spolu; "
         "znak se napíše, když je pustíš.",
         "Braillský řádek ukazuje řádek, kam hra píše. Jeho klávesy řádek posouvají,",
         "nahoru a dolů otevřou prohlížení, směrovací tlačítka v něm přesunou kurzor, body na něm píší.",
     }},
    {language::englishbase,
     {
         "Keys of the main window:",
         "Ctrl+S starts the game.",
         "Alt+F4 leaves the program, as Program, Exit does. The mud levels are saved first.",
         "F1 opens this list of keys, Esc closes it. The game waits meanwhile and does not count the time.",
         "During a game, Up or Down arrow opens the screen review.",
         "Any key silences the speech.",
         "Ctrl+D sound settings, Ctrl+H voice settings, Ctrl+E environment, that is the language.",
         "Ctrl+P switches the system voice on or off, Ctrl+R the screen reader mode, Ctrl+B the braille "
         "keyboard.",
         "Time for a move and the other switches are in the Settings menu, Alt+S.",
         "",
         "In the game:",
         "Left and Right arrows walk through your cards, with Shift they jump to the end.",
         "Enter lays the card you are on. F8 is the same as Enter.",
     },
     {
         "Answer a question with the key Y, yes, or N, no.",
         "",
         "Screen review:",
         "Up and Down arrows read the lines, Left and Right the characters, with Ctrl the words.",
         "Home and End go to the start and the end of the line, F2 says the line and column, Esc closes the "
         "review.",
         "",
         "In the dialogs:",
         "Tab goes to the next control, Enter confirms, Esc closes. Alt with an underlined letter picks a "
         "control.",
         "",
         "Braille keyboard, Ctrl+B:",
         "The keys F, D, S, J, K, L are dots 1, 2, 3, 4, 5, 6, the space bar the empty cell. Press them "
         "together; the character is typed when you let go.",
         "The braille display shows the line the game writes on. Its keys pan the line,",
         "up and down open the review, its routing keys move the cursor there, its dot keys type.",
     }},
    {language::slovakbase,
     {
         "Klávesy hlavného okna:",
         "Ctrl+S spustí hru.",
         "Alt+F4 ukončí program, rovnako ako Program, Koniec. Stav ponorenia sa najprv uloží.",
         "F1 otvorí tento zoznam kláves, Esc ho zavrie. Hra medzitým čaká a nemeria čas.",
         "Počas hry šípka hore alebo dole otvorí prezeranie obrazovky.",
         "Každá klávesa utíši reč.",
         "Ctrl+D nastavenie zvukov, Ctrl+H nastavenie hlasu, Ctrl+E prostredie, teda jazyk.",
         "Ctrl+P zapne alebo vypne hlas systému, Ctrl+R režim čítačky obrazovky, Ctrl+B braillovskú "
         "klávesnicu.",
         "Čas na ťah a ďalšie prepínače sú v menu Nastavenia, Alt+S.",
         "",
         "V hre:",
         "Šípky vľavo a vpravo chodia po tvojich kartách, so Shiftom skočia na kraj.",
         "Enter vyloží kartu, na ktorej si. F8 je to isté čo Enter.",
     },
     {
         "Na otázku odpovieš klávesom A, áno, alebo N, nie.",
         "",
         "Prezeranie obrazovky:",
         "Šípky hore a dole čítajú riadky, vľavo a vpravo znaky, s Ctrl slová.",
         "Home a End skočia na začiatok a koniec riadku, F2 povie riadok a stĺpec, Esc prezeranie zavrie.",
         "",
         "V dialógoch:",
         "Tab prejde na ďalší prvok, Enter potvrdí, Esc zavrie. Podčiarknuté písmeno s Alt vyberie prvok.",
         "",
         "Braillovská klávesnica, Ctrl+B:",
         "Klávesy F, D, S, J, K, L sú body 1, 2, 3, 4, 5, 6, medzerník je prázdny znak. Stlač ich spolu; "
         "znak sa napíše, keď ich pustíš.",
         "Braillovský riadok ukazuje riadok, kam hra píše. Jeho klávesy riadok posúvajú,",
         "hore a dole otvoria prezeranie, smerovacie tlačidlá v ňom presunú kurzor, body na ňom píšu.",
     }},
}};

} // namespace

std::vector<std::string> keysHelp(int languagebase) {
    // With a base that has no table, the Czech lines are returned.
    const KeysText* chosen = &texts[0];
    // No break: every entry is scanned, so if two shared a base, the last would win.
    for (const auto& each : texts)
        if (each.base == languagebase) chosen = &each;
    std::vector<std::string> lines;
    // Converted one by one from the UTF-8 source literals; the table itself is never changed.
    for (const char* line : chosen->before)
        lines.push_back(cp1250::fromUtf8(line));
    // The game's letters in its own words, as "p" prints them.
    const GameLanguage& game = gamelanguagefor(languagebase);
    // The ids from legendtitle to legendletters, both included, must be consecutive indexes into
    // game.texts; were they 10 and 14, five lines would be added. The legend follows
    // gamelanguagefor's choice for the base, not the table fallback above.
    for (int line = gametext::legendtitle; line <= gametext::legendletters; ++line)
        lines.push_back(cp1250::fromUtf8(game.texts[line]));
    for (const char* line : chosen->after)
        lines.push_back(cp1250::fromUtf8(line));
    // The order is always table lines, legend, table lines; nothing is wrapped or trimmed, and
    // blank strings stay as empty lines.
    return lines;
}
