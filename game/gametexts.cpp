/*
 * Holds the game's texts as three compile-time tables, Czech, English and Slovak. Each is a
 * GameLanguage with its 49 texts in the order of gametext::Id, eight card names and eight effect
 * texts in the order of cardkinds, six level words, and the letters for yes and no. A check run
 * while compiling proves that no place of any table is left empty. gamelanguages gives all three
 * in a fixed order, Czech first, and gamelanguagefor picks one by an interface language base,
 * falling back to Czech.
 */
#include "game/gametexts.h"

#include "runtime/languages.h"

namespace {

// The game as it has always printed itself. Some texts end in a blank because the next print continues
// the line (the sinking messages: the level's word follows).
constexpr GameLanguage czech = {
    "cs",
    {
        "Karetní hra Kalvo 60;",
        "Rozdávám.",
        "Já jsem utopen v bahně. Aby si mě vytáhnul, musíš vymazat stav hry z paměti.",
        "Jsi utopen v bahně. Vyplavat můžeš pouze tehdy, když vymažeš stav hry z paměti.",
        "Oba jsme utopeni v hovnech. Vyplaveme pouze tehdy, když vymažeš stav hry z paměti.",
        "Začínáš",
        "Začínám",
        "Máš samé vysoké karty. Prohrál jsi.",
        "Nějak dlouho ti to trvá",
        "Jsi strašně pomalý. S tebou nehraji.",
        "Jsi na kraji, ",
        "Z této hry se tak snadno nedostaneš",
        "Kterou kartu chceš vyhodit",
        "Tuto kartu nemáš.",
        "Tato karta neexistuje.",
        "Vysvětlení jednotlivých písmen:",
        "s=kolik je právě na hromádce,",
        "k=karta, na které právě jsi,",
        "h=hodnota karty, na které právě jsi,",
        "j=tvůj stav ponoření,",
        "t=můj stav ponoření,",
        "v=vyhledání karty,",
        "p=popis funkčních písmen.",
        "Jsi namočen po ",
        "Jsem namočen po ",
        "Nejsi ještě namočen",
        "Nejsem vůbec namočen",
        "Tato karta ",
        "Tato karta nemůže být za tím použita.",
        "Tuto kartu teď nemůžeš použít.",
        "Právě jsi vyhodil poslední kartu. Jsi vítěz.",
        "Mám samé vysoké karty. Vyhrál jsi.",
        "Právě jsem vyhodil poslední kartu. Jsem vítěz.",
        "Utopil jsem se v bahně. Jsem úplně poražen. Gratuluji ti!",
        "Utopil jsi se v bahně. Tím pro tebe hra končí.",
        "Ponořuji se do bahna po ",
        "Ponořuješ se do bahna po ",
        "Ponořuji se do bahna po ",
        "Ponořuješ se do bahna po ",
        "Chceš si přehrát záznam právě dokončené hry?",
        "Přehrávám ti minulou hru.",
        "Chceš pokračovat ve hře?",
        "Stejně to prohraješ.",
        "Byl jsi moc pomalý, a proto jsem ukončil hru.",
        "Chceš ponechat v paměti stav ponoření?",
        "stav ponoření vymazán.",
        "hromádka ",
        "moje karta ",
        "tvoje karta ",
    },
    {"7", "8", "9", "10", "kluk", "dáma", "král", "eso"},
    {"snižuje o 5", "zvyšuje o 8", "zvyšuje o 9", "zvyšuje o 10", "zvyšuje o 3", "zvyšuje o 2",
     "zvyšuje o jednu", "snižuje o 10"},
    {"", "kotníky", "kolena", "pás", "krk", "nos"},
    'a',
    'n',
};

// Same order as the Czech table, each text at its gametext::Id. The sinking and replay-sinking
// texts end in a blank, as in Czech, so that the level word follows on the same line. Yes is 'y',
// and 'a' still means yes through isyes.
constexpr GameLanguage english = {
    "en",
    {
        "Kalvo 60, the card game;",
        "Dealing.",
        "I have drowned in the mud. Erase our mud levels from memory to pull me out.",
        "You have drowned in the mud. Erase our mud levels from memory to swim out.",
        "We have both drowned in the muck. Erase our mud levels to swim out.",
        "You start",
        "I start",
        "You have only high cards. You lose.",
        "You are taking a long time",
        "You are far too slow. I'm not playing with you.",
        "End of your hand, ",
        "You won't get out of this game that easily",
        "Which card do you want to play",
        "You don't have that card.",
        "There is no such card.",
        "What the letters do:",
        "s=the total on the pile,",
        "k=the card you are on,",
        "h=what the card you are on does,",
        "j=how deep you have sunk,",
        "t=how deep I have sunk,",
        "v=find a card by its name,",
        "p=this list of letters.",
        "You are in the mud up to your ",
        "I am in the mud up to my ",
        "You are not in the mud yet",
        "I am not in the mud at all",
        "This card ",
        "This card can't be played on that.",
        "You cannot play this card now.",
        "You have just played your last card. You win.",
        "I have only high cards. You win.",
        "I have just played my last card. I win.",
        "I have drowned in the mud. I am utterly beaten. Congratulations!",
        "You have drowned in the mud. The game is over for you.",
        "I sink into the mud up to my ",
        "You sink into the mud up to your ",
        "I sink into the mud up to my ",
        "You sink into the mud up to your ",
        "Do you want to hear a replay of the game just finished?",
        "Replaying the last game.",
        "Do you want to play on?",
        "You'll lose anyway.",
        "You were too slow, so I ended the game.",
        "Do you want to keep our mud levels in memory?",
        "mud levels erased.",
        "pile ",
        "my card ",
        "your card ",
    },
    {"7", "8", "9", "10", "jack", "queen", "king", "ace"},
    {"takes 5 off", "adds 8", "adds 9", "adds 10", "adds 3", "adds 2", "adds one", "takes 10 off"},
    {"", "ankles", "knees", "waist", "neck", "nose"},
    'y',
    'n',
};

// Slovak, in the same order. Its yes is 'a', the same letter isyes accepts in every language, and
// its no is 'n'.
constexpr GameLanguage slovak = {
    "sk",
    {
        "Kartová hra Kalvo 60;",
        "Rozdávam.",
        "Som utopený v bahne. Ak ma chceš vytiahnuť, vymaž stav hry z pamäti.",
        "Si utopený v bahne. Vyplávať môžeš, len keď vymažeš stav hry z pamäti.",
        "Obaja sme utopení v bahne. Vyplávame, len keď vymažeš stav hry z pamäti.",
        "Začínaš",
        "Začínam",
        "Máš samé vysoké karty. Prehral si.",
        "Nejako dlho ti to trvá",
        "Si strašne pomalý. S tebou nehrám.",
        "Si na kraji, ",
        "Z tejto hry sa tak ľahko nedostaneš",
        "Ktorú kartu chceš vyhodiť",
        "Túto kartu nemáš.",
        "Taká karta neexistuje.",
        "Vysvetlenie jednotlivých písmen:",
        "s=koľko je práve na kôpke,",
        "k=karta, na ktorej práve si,",
        "h=hodnota karty, na ktorej práve si,",
        "j=tvoj stav ponorenia,",
        "t=môj stav ponorenia,",
        "v=vyhľadanie karty,",
        "p=popis funkčných písmen.",
        "Si namočený po ",
        "Som namočený po ",
        "Ešte nie si namočený",
        "Vôbec nie som namočený",
        "Táto karta ",
        "Túto kartu po tom nemožno použiť.",
        "Túto kartu teraz nemôžeš použiť.",
        "Práve si vyhodil poslednú kartu. Si víťaz.",
        "Mám samé vysoké karty. Vyhral si.",
        "Práve som vyhodil poslednú kartu. Som víťaz.",
        "Utopil som sa v bahne. Som úplne porazený. Gratulujem ti!",
        "Utopil si sa v bahne. Tým sa pre teba hra končí.",
        "Ponáram sa do bahna po ",
        "Ponáraš sa do bahna po ",
        "Ponáram sa do bahna po ",
        "Ponáraš sa do bahna po ",
        "Chceš si prehrať záznam práve skončenej hry?",
        "Prehrávam ti minulú hru.",
        "Chceš pokračovať v hre?",
        "Aj tak prehráš.",
        "Bol si príliš pomalý, a preto som ukončil hru.",
        "Chceš ponechať v pamäti stav ponorenia?",
        "stav ponorenia vymazaný.",
        "kôpka ",
        "moja karta ",
        "tvoja karta ",
    },
    {"7", "8", "9", "10", "chlapec", "dáma", "kráľ", "eso"},
    {"znižuje o 5", "zvyšuje o 8", "zvyšuje o 9", "zvyšuje o 10", "zvyšuje o 3", "zvyšuje o 2",
     "zvyšuje o jednu", "znižuje o 10"},
    {"", "členky", "kolená", "pás", "krk", "nos"},
    'a',
    'n',
};

// A missing text would print as nothing: every place of every table must hold one.
constexpr bool complete(const GameLanguage& language) {
    // A table with fewer initializers than gametext::count (49) leaves its last places null, and
    // this loop finds them. A table with too many does not compile at all.
    for (const char* text : language.texts)
        if (!text) return false;
    // Names are in cardkinds order: index 4 is the jack (jack, kluk, chlapec) and index 7 the ace.
    // zemprog matches cards by these exact strings.
    for (const char* name : language.cardnames)
        if (!name) return false;
    for (const char* effect : language.effecttexts)
        if (!effect) return false;
    // levelwords[0] is the empty string, not null, so it passes: the levels are numbered 1 to 5
    // and place 0 is never printed for a level.
    for (const char* word : language.levelwords)
        if (!word) return false;
    // yes and no must be nonzero characters, because zemprog turns each into a one-character
    // answer to compare with a key.
    return language.yes && language.no;
}
// Evaluated while compiling, so a missing text stops the build instead of printing nothing at run
// time.
static_assert(complete(czech) && complete(english) && complete(slovak), "a game text is missing");

} // namespace

// The order fixes each language's place. zemprog builds its converted tables in this order and
// finds one by the address held here, which is why gamelanguagefor returns these same objects and
// never a copy.
const std::array<const GameLanguage*, language::count>& gamelanguages() {
    // In the order of the languages' bases.
    static const std::array<const GameLanguage*, language::count> all = {&czech, &english, &slovak};
    return all;
}

// Only the English and Slovak bases have tables of their own. The Czech base and every other value
// fall to the default, Czech.
const GameLanguage& gamelanguagefor(int languagebase) {
    switch (languagebase) {
    case language::englishbase:
        return english;
    case language::slovakbase:
        return slovak;
    default:
        return czech;
    }
}
