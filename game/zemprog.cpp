#include "game/zemprog.h"

#include "runtime/cp1250.h"
#include "runtime/memorymap.h"
#include "runtime/zemcommands.h"

namespace {

// The game's texts are Czech only; the source is UTF-8 and the runtime speaks Windows-1250.
std::string cz(const char* utf8) {
    return cp1250::fromUtf8(utf8);
}

struct Card {
    const char* name;
    int effect;
    int recordcode;
};

// In the order of their deal numbers: 1 to 4 are "7", 5 to 8 are "8", and so on.
const std::array<Card, 8>& cardtable() {
    static const std::array<Card, 8> table = {{{"7", -5, 5},
                                               {"8", 8, 8},
                                               {"9", 9, 9},
                                               {"10", 10, 10},
                                               {"kluk", 3, 3},
                                               {"dáma", 2, 2},
                                               {"král", 1, 1},
                                               {"eso", -10, 11}}};
    return table;
}

const std::string& cardname(int index) {
    static const std::array<std::string, 8> names = [] {
        std::array<std::string, 8> result;
        for (size_t i = 0; i < result.size(); ++i)
            result[i] = cz(cardtable()[i].name);
        return result;
    }();
    return names[index];
}

// The pile effect of a card name; nothing for any other text.
bool lookupeffect(const std::string& card, double& cardvalue) {
    for (int i = 0; i < 8; ++i)
        if (cardname(i) == card) {
            cardvalue = cardtable()[i].effect;
            return true;
        }
    return false;
}

int cardindex(const std::string& card) {
    for (int i = 0; i < 8; ++i)
        if (cardname(i) == card) return i;
    return -1;
}

const std::string seven = "7";
const std::string ace = "eso";

// Whether the card may stay once its effect is in the pile.
bool legal(const std::string& card, double pile) {
    if (card == seven && pile < 5) return false;
    if (card == ace && pile < 10) return false;
    return pile <= 60;
}

const std::array<const char*, 6> levelwords = {"", "kotníky", "kolena", "pás", "krk", "nos"};

using mem::complevel;
using mem::endreason;
using mem::lastrecord;
using mem::playerlevel;
using mem::starter;

std::string key(int code) {
    return Runtime::chrstr(code);
}

// Counts how deep the game's steps nest.
struct DepthGuard {
    int& depth;
    DepthGuard(int& d, int& maximum) : depth(d) { maximum = std::max(maximum, ++depth); }
    ~DepthGuard() { --depth; }
};

} // namespace

zemprog::zemprog(Runtime& runtime, Castimer* castimer) : rt_(runtime), castimer_(castimer) {}

void zemprog::castimerTimer() {
    gameclock += 1;
    if (gameclock > 400) gameclock = 0;
}

void zemprog::enableclock(bool enabled) {
    if (castimer_) castimer_->setEnabled(enabled);
}

void zemprog::run() {
    rt_.rnd(-1);
    runfrom(Step::startgame);
}

void zemprog::runfrom(Step step) {
    // Each step hands over to the next: a loop, so that no depth builds up however long the play.
    Next next = step;
    while (next != Next::end) {
        DepthGuard guard(depth_, maxdepth);
        switch (next) {
        case Next::startgame:
            next = startgame();
            break;
        case Next::choosestarter:
            next = choosestarter();
            break;
        case Next::playerturn:
            next = playerturn();
            break;
        case Next::keyloop:
            next = keyloop();
            break;
        case Next::computerturn:
            next = computerturn();
            break;
        case Next::sinkcomputer:
            next = sink(true);
            break;
        case Next::sinkplayer:
            next = sink(false);
            break;
        case Next::endofgame:
            next = endofgame();
            break;
        case Next::keepquestion:
            next = keepquestion();
            break;
        case Next::end:
            break;
        }
    }
}

zemprog::Next zemprog::startgame() {
    rt_.printstr(cz("Karetní hra Kalvo 60;"), sepnewline);
    if (startchecks() == Next::keepquestion) return Next::keepquestion;
    resetgame();
    // The reason belongs to one game: a game won by an empty hand writes none, and its replay must not
    // end with the reason of an older game.
    rt_.poke(endreason, 0);
    rt_.printstr(cz("Rozdávám."), sepnewline);
    dealcards();
    sortcomputercards();
    return choosestarter();
}

zemprog::Next zemprog::startchecks() {
    if (rt_.peek(complevel) > 6) {
        rt_.poke(complevel, 0);
        rt_.poke(playerlevel, 0);
    }
    if (rt_.peek(playerlevel) > 6) {
        rt_.poke(complevel, 0);
        rt_.poke(playerlevel, 0);
    }
    const int computer = rt_.peek(complevel), player = rt_.peek(playerlevel);
    if (computer == 6 && player < 6) {
        rt_.printstr(cz("Já jsem utopen v bahně. Aby si mě vytáhnul, musíš vymazat stav hry z paměti."),
                     sepnewline);
        return Next::keepquestion;
    }
    if (player == 6 && computer < 6) {
        rt_.printstr(cz("Jsi utopen v bahně. Vyplavat můžeš pouze tehdy, když vymažeš stav hry z paměti."),
                     sepnewline);
        return Next::keepquestion;
    }
    if (player == 6 && computer == 6) {
        rt_.printstr(cz("Oba jsme utopeni v hovnech. Vyplaveme pouze tehdy, když vymažeš stav hry z paměti."),
                     sepnewline);
        return Next::keepquestion;
    }
    return Next::startgame;
}

void zemprog::resetgame() {
    cards.fill(std::string());
    pile = handpos = playercount = complast = cardvalue = recordaddr = slowcount = gameclock = 0;
    dealtflags.fill(0);
    searchanswer.clear();
    levelword.clear();
    recordaddr = mem::recordarea;
    handpos = 1;
    playercount = 16;
    complast = 66;
}

void zemprog::dealcards() {
    int fill = 1;
    while (fill <= 32) {
        const int d = static_cast<int>(truncnum(rt_.rnd(1) * 32)) + 1;
        std::vector<double> notes(4);
        for (double& note : notes)
            note = rt_.readnum();
        const double durationbase = rt_.readnum();
        if (notes[0] == -1) {
            notes[0] = 0;
            rt_.restoredata();
        }
        rt_.playnotes(notes, durationbase - 150, 3);
        rt_.sleeper().sleepMs(100);
        if (dealtflags[d] == 0) {
            dealtflags[d] = 1;
            cards[fill] = cardname((d - 1) / 4);
            ++fill;
        }
    }
}

void zemprog::sortcomputercards() {
    static const std::array<int, 8> rankorder = {3, 2, 1, 4,
                                                 5, 6, 0, 7}; // 10, 9, 8, kluk, dáma, král, 7, eso
    int target = 51;
    for (int rank : rankorder)
        for (int p = 17; p <= 32; ++p)
            if (cards[p] == cardname(rank)) {
                cards[p].clear();
                cards[target++] = cardname(rank);
            }
}

zemprog::Next zemprog::choosestarter() {
    int playertens = 0, computertens = 0;
    for (int p = 1; p <= 16; ++p)
        playertens += cards[p] == "10";
    for (int p = 51; p <= 55; ++p)
        computertens += cards[p] == "10";
    bool playerstarts;
    if (playertens != computertens)
        playerstarts = playertens > computertens;
    else
        playerstarts = static_cast<int>(truncnum(rt_.rnd(1) * 2)) + 1 == 1;
    if (playerstarts) {
        rt_.printstr(cz("Začínáš"), sepnewline);
        rt_.poke(starter, 0);
        return Next::playerturn;
    }
    rt_.printstr(cz("Začínám"), sepnewline);
    rt_.poke(starter, 1);
    return Next::computerturn;
}

zemprog::Next zemprog::playerturn() {
    cardvalue = 0;
    handpos = 1;
    if (!highcardcheck()) return Next::sinkplayer;
    rt_.playnotes({4000}, 500, 3);
    enableclock(true);
    return Next::keyloop;
}

bool zemprog::highcardcheck() {
    // A 7 or an ace counts only where the pile allows it: a hand that can lay nothing must sink here, not
    // have every card refused until the game ends by the player's slowness.
    for (int p = 1; p <= 16; ++p) {
        double effect = 0;
        if (lookupeffect(cards[p], effect) && legal(cards[p], pile + effect)) {
            handpos = 1;
            return true;
        }
    }
    rt_.printstr(cz("Máš samé vysoké karty. Prohrál jsi."), sepnewline);
    rt_.poke(endreason, 2);
    return false;
}

zemprog::Next zemprog::keyloop() {
    const std::string enter = key(13), escape = key(27), left = key(132), right = key(136),
                      shiftleft = key(148), shiftright = key(152);
    for (;;) {
        gameclock = 0;
        slowcount = 0;
        std::string pressed;
        for (;;) {
            pressed = rt_.inkey();
            if (gameclock >= 400) {
                slowcount += 1;
                gameclock = 0;
                rt_.printstr(cz("Nějak dlouho ti to trvá"), sepnewline);
            }
            if (slowcount == 2 && gameclock == 399) {
                rt_.printstr(cz("Jsi strašně pomalý. S tebou nehraji."), sepnewline);
                rt_.poke(endreason, 5);
                return Next::keepquestion;
            }
            if (!pressed.empty()) break;
            // Nothing to do until the next event: a tick of the clock or a key.
            rt_.pump().waitForEvents();
        }

        const int last = static_cast<int>(playercount);
        if (pressed == shiftright || pressed == shiftleft) {
            handpos = pressed == shiftright ? playercount : 1;
            rt_.printstr(cz("Jsi na kraji, "), sepnone);
            rt_.printstr(cards[static_cast<int>(handpos)], sepnewline);
        } else if (pressed == escape) {
            rt_.printstr(cz("Z této hry se tak snadno nedostaneš"), sepnewline);
        } else if (pressed == "h") {
            const std::string card = cards[static_cast<int>(handpos)];
            cardeffect(card);
            if (card == cz("král")) return Next::playerturn;
        } else if (pressed == "v") {
            rt_.printstr(cz("Kterou kartu chceš vyhodit"), sepnewline);
            rt_.inputstr(searchanswer, 0);
            for (int p = 1; p <= last; ++p)
                if (cards[p] == searchanswer) {
                    handpos = p;
                    return playcard();
                }
            rt_.printstr(cardindex(searchanswer) >= 0 ? cz("Tuto kartu nemáš.")
                                                      : cz("Tato karta neexistuje."),
                         sepnewline);
            return Next::playerturn;
        } else if (pressed == left) {
            handpos -= 1;
            if (handpos < 1) {
                handpos = 1;
                rt_.printstr(cz("Jsi na kraji, "), sepnone);
            }
            rt_.printstr(cards[static_cast<int>(handpos)], sepnewline);
        } else if (pressed == "k") {
            rt_.printstr(cards[static_cast<int>(handpos)], sepnewline);
        } else if (pressed == "p") {
            for (const char* line : {"Vysvětlení jednotlivých písmen:", "s=kolik je právě na hromádce,",
                                     "k=karta, na které právě jsi,", "h=hodnota karty, na které právě jsi,",
                                     "j=tvůj stav ponoření,", "t=můj stav ponoření,", "v=vyhledání karty,",
                                     "p=popis funkčních písmen."})
                rt_.printstr(cz(line), sepnewline);
        } else if (pressed == "j" || pressed == "t") {
            const bool mine = pressed == "j";
            const int level = rt_.peek(mine ? playerlevel : complevel);
            if (level >= 1 && level <= 5) {
                rt_.printstr(cz(mine ? "Jsi namočen po " : "Jsem namočen po "), sepnone);
                rt_.printstr(wordforlevel(level), sepnewline);
            } else if (level == 0) {
                rt_.printstr(cz(mine ? "Nejsi ještě namočen" : "Nejsem vůbec namočen"), sepnewline);
            }
        } else if (pressed == right) {
            handpos += 1;
            if (handpos > playercount) {
                handpos = playercount;
                rt_.printstr(cz("Jsi na kraji, "), sepnone);
            }
            rt_.printstr(cards[static_cast<int>(handpos)], sepnewline);
        } else if (pressed == enter) {
            return playcard();
        } else if (pressed == "s") {
            rt_.printnum(sepnewline, pile);
        }
    }
}

void zemprog::cardeffect(const std::string& card) {
    static const std::array<const char*, 8> texts = {"snižuje o 5",     "zvyšuje o 8", "zvyšuje o 9",
                                                     "zvyšuje o 10",    "zvyšuje o 3", "zvyšuje o 2",
                                                     "zvyšuje o jednu", "snižuje o 10"};
    rt_.printstr(cz("Tato karta "), sepnone);
    const int index = cardindex(card);
    // Only a card can stand at the position; an empty one says nothing more.
    if (index >= 0) rt_.printstr(cz(texts[index]), sepnewline);
}

zemprog::Next zemprog::playcard() {
    const std::string card = cards[static_cast<int>(handpos)];
    double effect = 0;
    lookupeffect(card, effect);
    pile += effect;
    if ((card == seven && pile < 5) || (card == ace && pile < 10)) {
        lookupeffect(card, cardvalue);
        pile -= cardvalue;
        rt_.printstr(cz("Tato karta nemůže být za tím použita."), sepnewline);
        return Next::keyloop;
    }
    if (pile > 60) {
        lookupeffect(card, cardvalue);
        pile -= cardvalue;
        rt_.printstr(cz("Tuto kartu teď nemůžeš použít."), sepnewline);
        return Next::playerturn;
    }
    acceptcard(static_cast<int>(handpos));
    return Next::computerturn;
}

void zemprog::sweep() {
    for (int value = 600; value <= 1600; value += 50)
        rt_.playnotes({static_cast<double>(value)}, 10, 1);
}

void zemprog::acceptcard(int position) {
    recordaddr += 2;
    sweep();
    rt_.printnum(sepnewline, pile);
    playercount -= 1;
    lookupeffect(cards[position], cardvalue);
    writemove();
    for (int k = 1; k <= 16; ++k)
        cards[position + k - 1] = cards[position + k];
    if (onMove) onMove();
}

void zemprog::writemove() {
    double code = cardvalue;
    if (cardvalue == -5) code = 5;
    if (cardvalue == -10) code = 11;
    rt_.poke(recordaddr, code);
    rt_.poke(recordaddr + 1, pile);
    rt_.poke(lastrecord, recordaddr - mem::gamebase);
}

zemprog::Next zemprog::computerturn() {
    if (playercount == 0) {
        rt_.printstr(cz("Právě jsi vyhodil poslední kartu. Jsi vítěz."), sepnewline);
        return Next::sinkcomputer;
    }
    rt_.playnotes({440}, 500, 3);
    int p = 51;
    for (;; ++p) {
        cardvalue = 0;
        lookupeffect(cards[p], cardvalue);
        pile += cardvalue;
        if (legal(cards[p], pile)) break;
        pile -= cardvalue;
    }
    if (cards[p].empty()) {
        rt_.poke(endreason, 1);
        rt_.printstr(cz("Mám samé vysoké karty. Vyhrál jsi."), sepnewline);
        return Next::sinkcomputer;
    }
    rt_.printstr(cards[p], sepnewline);
    acceptcard(p);
    playercount += 1;
    complast -= 1;
    if (complast < 51) {
        rt_.printstr(cz("Právě jsem vyhodil poslední kartu. Jsem vítěz."), sepnewline);
        return Next::sinkplayer;
    }
    return Next::playerturn;
}

const std::string& zemprog::wordforlevel(int level) {
    if (level >= 1 && level <= 5) levelword = cz(levelwords[level]);
    return levelword;
}

zemprog::Next zemprog::sink(bool computer) {
    const double address = computer ? complevel : playerlevel;
    const int level = rt_.peek(address);
    if (level == 5) {
        rt_.poke(address, 6);
        rt_.printstr(computer ? cz("Utopil jsem se v bahně. Jsem úplně poražen. Gratuluji ti!")
                              : cz("Utopil jsi se v bahně. Tím pro tebe hra končí."),
                     sepnewline);
        return Next::keepquestion;
    }
    rt_.poke(address, level + 1);
    rt_.printstr(computer ? cz("Ponořuji se do bahna po") : cz("Ponořuješ se do bahna po"), sepnone);
    rt_.printstr(wordforlevel(level + 1), sepnone);
    rt_.printstr(".", sepnewline);
    return Next::endofgame;
}

std::string zemprog::waitanswer() {
    for (;;) {
        std::string answer = rt_.inkey();
        if (!answer.empty()) return answer;
        rt_.pump().waitForEvents();
    }
}

zemprog::Next zemprog::endofgame() {
    for (;;) {
        enableclock(false);
        rt_.printstr(cz("Chceš si přehrát záznam právě dokončené hry?"), sepnewline);
        if (waitanswer() == "a") {
            rt_.printstr(cz("Přehrávám ti minulou hru."), sepnewline);
            if (replaygame()) continue;
        } else {
            for (int address = mem::recordarea; address <= mem::gameend; ++address)
                rt_.poke(address, 0);
        }
        break;
    }
    rt_.printstr(cz("Chceš pokračovat ve hře?"), sepnewline);
    if (waitanswer() == "a") {
        rt_.printstr(cz("Stejně to prohraješ."), sepnewline);
        rt_.restoredata();
        return Next::startgame;
    }
    return Next::keepquestion;
}

bool zemprog::replaygame() {
    auto turntone = [this](int side) { rt_.playnotes({side == 0 ? 4000.0 : 440.0}, 500, 3); };
    // The turns alternate in the replay only: the stored starter stays, so every replay opens alike.
    const int first = rt_.peek(starter);
    int side = first;
    if (first == 0) rt_.printstr(cz("Začínáš"), sepnewline);
    if (first == 1) rt_.printstr(cz("Začínám"), sepnewline);
    if (first == 0 || first == 1) turntone(first);

    static const std::array<std::pair<int, int>, 8> codes = {
        {{5, 0}, {8, 1}, {9, 2}, {10, 3}, {3, 4}, {2, 5}, {1, 6}, {11, 7}}};
    const int end = mem::gamebase + rt_.peek(lastrecord);
    int address = mem::gamerecord;
    do {
        const int code = rt_.peek(address);
        const int total = rt_.peek(address + 1);
        auto found =
            std::find_if(codes.begin(), codes.end(), [code](const auto& c) { return c.first == code; });
        if (found == codes.end()) break;
        rt_.printstr(cardname(found->second), sepnewline);
        sweep();
        rt_.printnum(sepnewline, total);
        if (side == 0 || side == 1) {
            side = 1 - side;
            turntone(side);
        }
        address += 2;
    } while (address <= end);

    switch (rt_.peek(endreason)) {
    case 1:
        rt_.printstr(cz("Mám samé vysoké karty. Vyhrál jsi."), sepnewline);
        rt_.printstr(cz("Ponořuji se do bahna po "), sepnone);
        rt_.printstr(wordforlevel(rt_.peek(complevel)), sepnone);
        rt_.printstr(".", sepnewline);
        return true;
    case 2:
        rt_.printstr(cz("Máš samé vysoké karty. Prohrál jsi."), sepnewline);
        rt_.printstr(cz("Ponořuješ se do bahna po "), sepnone);
        rt_.printstr(wordforlevel(rt_.peek(playerlevel)), sepnone);
        rt_.printstr(".", sepnewline);
        return true;
    case 5:
        rt_.printstr(cz("Byl jsi moc pomalý, a proto jsem ukončil hru."), sepnewline);
        return true;
    default:
        // A game that ended by an empty hand has no closing words: go on to the continue question.
        return false;
    }
}

zemprog::Next zemprog::keepquestion() {
    rt_.printstr(cz("Chceš ponechat v paměti stav ponoření?"), sepnewline);
    if (waitanswer() == "a") {
        for (double value : {400.0, 500.0, 600.0})
            rt_.playnotes({value}, 50, 1);
    } else {
        rt_.playnotes({440, 450, 460, 470}, 1000, 3);
        rt_.printstr(cz("stav ponoření vymazán."), sepnewline);
        rt_.poke(complevel, 0);
        rt_.poke(playerlevel, 0);
    }
    return Next::end;
}
