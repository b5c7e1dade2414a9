#include "shell/texts.h"

#include <array>

#include "runtime/cp1250.h"
#include "runtime/textids.h"

namespace {

constexpr int textsperlanguage = txt::count;

// Source files are UTF-8; the table is converted to Windows-1250 once, on first use.
constexpr const char* table[][textsperlanguage] = {
    {
        "Čeština",
        "Překladač Zemlon Basicu",
        "&Program",
        "&Spustit",
        "Na&stavení",
        "Prostř&edí",
        "Provedené změny se projeví až poté, co znovu spustíte program.",
        "&Ok",
        "Zrušit",
        "&jazyk",
        "Nastavení prostředí",
        "Nastavení hlasu",
        "&Hlasy",
        "&Výška",
        "&Rychlost",
        "Hla&sitost",
        "Zvolit hl&as",
        "Za&vřít",
        "Používání hlasu není povoleno. Povolit jej můžete v menu Nastavení/Zvuky.",
        "Hlas vybrán.",
        "&Zvuky",
        "Nastavení zvuků",
        "Povolit &hlas",
        "Vlož data",
        "czech",
        "hotovo",
        "Obrazovka",
        "Používat hlas &systému",
        "H&lasitost zvuků",
        "prázdný řádek",
        "konec obrazovky",
        "řádek",
        "sloupec",
        "Kon&ec",
        "Ná&pověda",
        "O progr&amu",
        "O programu",
        "verze",
        "&Hlas",
        "Zvuky &Zemlon",
        "Nelze povolit hlas. Žádné hlasy nejsou k dispozici.",
        "Obrazovka je plná.",
        "Nelze nalézt soubor",
        "Nelze nalézt hlas uvedený v ini souboru:",
        "Prosím přepiš",
        "U&končit program",
        "&Braillská klávesnice",
        "Zvukové zařízení není k dispozici, tóny nezazní.",
        "Paměť hry se nepodařilo uložit. Ukončit program bez uložení?",
        "Hlasová služba systému neodpovídá, dál mluví vestavěný hlas.",
        "Režim čtečky &obrazovky",
        "Hra mluví vlastním hlasem. Ctrl+R předá řeč vaší čtečce obrazovky.",
        "zaškrtnuto",
        "nezaškrtnuto",
        "Braillský řá&dek",
        "Říkat, co je které &číslo",
        "Zvuk se ztratil a je zase zpět.",
        "Karetní hra Kalvo. Ctrl+S spustí hru, F1 ukáže klávesy, Alt+F4 program ukončí.",
        "&Klávesy",
        "Čas na &tah",
        "&Obvyklý, 24 sekund",
        "&Dvakrát déle, 48 sekund",
        "&Bez omezení",
        "Běží čtečka obrazovky, hra jí předává řeč. Ctrl+R to přepne.",
    },
    {
        "English",
        "Zemlon Basic Interpreter",
        "&Program",
        "&Start",
        "&Settings",
        "&Environment",
        "Your changes will be applied after you restart the program.",
        "&OK",
        "Cancel",
        "&Language",
        "environment settings",
        "Voice settings",
        "&Voices",
        "&Pitch",
        "&Speed",
        "Vo&lume",
        "&Choose voice",
        "&Close",
        "The voice is turned off. You can turn it on in the Sounds dialog, menu Settings",
        "Voice selected.",
        "&Sounds",
        "Sounds settings",
        "Use the &voice",
        "Enter data",
        "english",
        "ready",
        "Screen",
        "Use the &system voice",
        "Sound vo&lume",
        "empty line",
        "end of screen",
        "line",
        "column",
        "&Exit",
        "Hel&p",
        "&About",
        "About",
        "version",
        "&Voice",
        "&Zemlon sounds",
        "Can't allow voice, no voices are available",
        "The screen is full.",
        "Can't find the file",
        "Can't find the voice specified in the ini file:",
        "Please retype",
        "E&xit program",
        "&Braille keyboard",
        "No sound device is available; the tones will not sound.",
        "The game's memory could not be saved. Quit without saving?",
        "The system's speech service does not answer; the built-in voice speaks from now on.",
        "Screen &reader mode",
        "The game speaks with its own voice. Ctrl+R hands its speech to your screen reader.",
        "checked",
        "not checked",
        "Braille &display",
        "Say what each &number is",
        "Sound was lost and is back.",
        "The card game Kalvo. Ctrl+S starts the game, F1 lists the keys, Alt+F4 leaves.",
        "&Keys",
        "&Time for a move",
        "&Standard, 24 seconds",
        "&Twice as long, 48 seconds",
        "&No limit",
        "A screen reader is running; the game hands it its speech. Ctrl+R switches this.",
    },
    {
        "Slovenčina",
        "Prekladač Zemlon Basicu",
        "&Program",
        "&Spustiť",
        "Na&stavenia",
        "Prostr&edie",
        "Vykonané zmeny sa prejavia až po najbližšom spustení programu.",
        "&Ok",
        "Zrušiť",
        "&jazyk",
        "Nastavenie prostredia",
        "Nastavenie hlasu",
        "&Hlasy",
        "&Výška",
        "&Rýchlosť",
        "Hla&sitosť",
        "Zvoliť hl&as",
        "Za&vrieť",
        "Používanie hlasu nie je povolené. Povoliť ho môžete v menu Nastavenia/Zvuky.",
        "Hlas vybratý.",
        "&Zvuky",
        "Nastavenie zvukov",
        "Povoliť &hlas",
        "Vlož data",
        "slovak",
        "hotovo",
        "Obrazovka",
        "Používať hlas &systému",
        "H&lasitosť zvukov",
        "prázdny riadok",
        "koniec obrazovky",
        "riadok",
        "stĺpec",
        "Koni&ec",
        "&Pomoc",
        "O progr&ame",
        "O programe",
        "verzia",
        "&Hlas",
        "Zvuky &Zemlon",
        "Nie je možné povoliť hlas. Žiadne hlasy nie sú k dispozícii.",
        "Obrazovka je plná.",
        "Nie je možné nájsť súbor",
        "Nie je možné nájsť hlas, uvedený v ini súbore:",
        "Prosím prepíš",
        "U&končiť program",
        "&Braillovská klávesnica",
        "Zvukové zariadenie nie je k dispozícii, tóny nezaznejú.",
        "Pamäť hry sa nepodarilo uložiť. Ukončiť program bez uloženia?",
        "Hlasová služba systému neodpovedá, ďalej hovorí vstavaný hlas.",
        "Režim čítačky &obrazovky",
        "Hra hovorí vlastným hlasom. Ctrl+R odovzdá reč vašej čítačke obrazovky.",
        "začiarknuté",
        "nezačiarknuté",
        "Braillovský &riadok",
        "Hovoriť, čo je ktoré &číslo",
        "Zvuk sa stratil a je znova späť.",
        "Kartová hra Kalvo. Ctrl+S spustí hru, F1 ukáže klávesy, Alt+F4 program ukončí.",
        "&Klávesy",
        "Čas na ť&ah",
        "&Obvyklý, 24 sekúnd",
        "&Dvakrát dlhšie, 48 sekúnd",
        "&Bez obmedzenia",
        "Beží čítačka obrazovky, hra jej odovzdáva reč. Ctrl+R to prepne.",
    },
};

constexpr int languagecount = sizeof(table) / sizeof(table[0]);

const std::array<std::array<std::string, textsperlanguage>, languagecount>& converted() {
    static const auto texts = [] {
        std::array<std::array<std::string, textsperlanguage>, languagecount> result;
        for (int language = 0; language < languagecount; ++language)
            for (int index = 0; index < textsperlanguage; ++index)
                result[language][index] = cp1250::fromUtf8(table[language][index]).substr(0, 255);
        return result;
    }();
    return texts;
}

const std::string* find(long number) {
    if (number < language::step) return nullptr;
    const long place = language::indexOf(static_cast<int>(number));
    const long index = number % language::step;
    if (place >= languagecount || index >= textsperlanguage) return nullptr;
    return &converted()[place][index];
}

} // namespace

std::string TResourceLocalizer::loadtext(int base, int index) {
    // Only a language's own base has texts: a stored 1001 must not shift every caption by one.
    if (base % language::step != 0 || index < 0 || index >= textsperlanguage) return {};
    const std::string* text = find(static_cast<long>(base) + index);
    return text ? *text : std::string();
}

void TResourceLocalizer::listlanguages(std::vector<LanguageItem>& list) {
    list.clear();
    for (long base = czechbase;; base += language::step) {
        const std::string* name = find(base);
        if (!name) break;
        list.push_back({*name, static_cast<int>(base)});
    }
}

std::string languagecode(int base) {
    switch (base) {
    case englishbase:
        return "en";
    case slovakbase:
        return "sk";
    default:
        return "cs";
    }
}
