#pragma once
// The card game's texts in the languages of the interface: one table per language. The Czech table is the
// game as it has always printed itself; English and Slovak say the same, as a player of cards would.
#include <array>
#include <string>

#include "game/cards.h"
#include "runtime/languages.h"

namespace gametext {
enum Id : int {
    title,
    dealing,
    computerdrownedatstart,
    playerdrownedatstart,
    bothdrownedatstart,
    youstart,
    istart,
    playerstuck,
    slowwarning,
    tooslow,
    atedge,
    noescape,
    searchprompt,
    notinhand,
    nosuchcard,
    legendtitle,
    legendpile,
    legendcard,
    legendeffect,
    legendmylevel,
    legendyourlevel,
    legendsearch,
    legendletters,
    playerlevel,
    computerlevel,
    playerdry,
    computerdry,
    effectprefix,
    cannotafter,
    cannotnow,
    playerwins,
    computerstuck,
    computerwins,
    computerdrowns,
    playerdrowns,
    computersinks,
    playersinks,
    replaycomputersinks,
    replayplayersinks,
    replayquestion,
    replaying,
    continuequestion,
    continuing,
    replaytooslow,
    keepquestion,
    levelserased,
    // Said before a bare number when the player asks for it (verbose): what the number is.
    pileword,
    mycardword,
    yourcardword,
    count
};
} // namespace gametext

inline constexpr int sinkinglevels = 5; // the level words: 1 (ankles) to 5 (nose)

// One language of the game (UTF-8; the game converts to Windows-1250).
struct GameLanguage {
    const char* code; // as the speech engines know it: "cs", "en", "sk"
    std::array<const char*, gametext::count> texts;
    std::array<const char*, cardkinds.size()> cardnames;   // in the order of cardkinds
    std::array<const char*, cardkinds.size()> effecttexts; // what "h" says after effectprefix
    std::array<const char*, sinkinglevels + 1> levelwords; // 0 unused
    char yes; // the answer that means yes, besides "a", which means yes in every language
    char no;  // the answer that means no
};

// The game's language for an interface language base (czechbase, englishbase, slovakbase); Czech for any
// other.
const GameLanguage& gamelanguagefor(int languagebase);
// Every language, Czech first.
const std::array<const GameLanguage*, language::count>& gamelanguages();
