#pragma once
// The numbers of the shell's localized texts: the index within a language's table.
namespace txt {
enum : int {
    languagename = 0,      // the language's own name, e.g. "Čeština"
    programtitle = 1,      // "Překladač Zemlon Basicu", after the program's name in the window title
    programmenu = 2,       // "&Program"
    startitem = 3,         // "&Spustit"
    settingsmenu = 4,      // "Na&stavení"
    environmentitem = 5,   // "Prostř&edí"
    restartneeded = 6,     // the language changes at the next start
    ok = 7,                // "&Ok"
    cancel = 8,            // "Zrušit"
    languagegroup = 9,     // "&jazyk"
    environmenttitle = 10, // the language dialog's title
    voicetitle = 11,       // "Nastavení hlasu"
    voiceslabel = 12,      // "&Hlasy"
    pitchlabel = 13,       // "&Výška"
    speedlabel = 14,       // "&Rychlost"
    volumelabel = 15,      // "Hla&sitost"
    choosevoice = 16,      // the voice dialog's OK button
    close = 17,            // "Za&vřít"
    voicenotallowed = 18,  // the voice is off; where to turn it on
    voiceselected = 19,    // "Hlas vybrán."
    soundsitem = 20,       // "&Zvuky"
    soundstitle = 21,      // the sound dialog's title
    allowvoice = 22,       // "Povolit &hlas"
    inputtitle = 23,       // the input dialog's title, "Vlož data"
    keymapname = 24,       // the key map's file name without ".zky": "czech", "english", "slovak"
    ready = 25,            // "hotovo", printed after a run
    screentitle = 26,      // "Obrazovka": the review window's title, said when it opens
    systemvoiceitem = 27,  // the speech engine switch
    soundvolume = 28,      // "H&lasitost zvuků"
    emptyline = 29,        // "prázdný řádek"
    endofscreen = 30,      // said when the review closes
    line = 31,             // "řádek"
    column = 32,           // "sloupec"
    exititem = 33,         // "Kon&ec"
    helpmenu = 34,         // "Ná&pověda"
    aboutitem = 35,        // "O progr&amu"
    abouttitle = 36,       // "O programu"
    version = 37,          // "verze"
    voiceitem = 38,        // "&Hlas"
    zemlonsounds = 39,     // "Zvuky &Zemlon"
    novoices = 40,         // the voice cannot be allowed: no voices
    screenfull = 41,       // "Obrazovka je plná."
    filenotfound = 42,     // "Nelze nalézt soubor", then a blank and the file's name
    voicenotfound = 43,    // the stored voice is not installed, then a blank and its name
    retype = 44,           // "Prosím přepiš": a line that INPUT could not take
    exitprogram = 45,      // the input dialog's exit button
    braillekeyboard = 46,  // "&Braillská klávesnice"
    // Added for the desktop program.
    nosounddevice = 47,     // no sound device: the tones will not sound
    quitwithoutsave = 48,   // ram.dat could not be saved: quit all the same?
    systemvoicefailed = 49, // the speech service does not answer: the built-in voice speaks
    screenreaderitem = 50,  // the screen-reader mode switch in the Settings menu
    selfvoicinghint = 51,   // the screen's description while the program speaks itself: how to hand over
    checked = 52,           // a check box's state, said after its caption
    notchecked = 53,
    brailledisplayitem = 54, // the braille display switch in the Settings menu
    verboseitem = 55,        // the switch that has the game say what each of its numbers is
    soundback = 56,          // said once the sound output, lost (its server stopped), is open again
    welcome = 57,            // said at every start: the program, how to start, hear the keys and leave
    keysitem = 58,           // the Help menu's list of keys (F1); without the "&", the keys window's title
    patiencemenu = 59,       // the Settings menu's time for a move
    patiencestandard = 60,   // its three choices
    patiencetwice = 61,
    patienceunlimited = 62,
    screenreadernoticed = 63, // after the welcome: a running screen reader was found and speaks the game
    count                    // one past the last: every language has this many
};
} // namespace txt
