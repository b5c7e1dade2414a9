#include "game/zemprog.h"

#include <algorithm>

#include "runtime/cp1250.h"
#include "runtime/keycodes.h"
#include "runtime/memorymap.h"
#include "runtime/zemcommands.h"

namespace {

// The game's texts are Czech only; the source is UTF-8 and the runtime speaks Windows-1250.
std::string cz(const char* utf8) {
    return cp1250::fromUtf8(utf8);
}

const std::string& cardname(int kind) {
    static const std::array<std::string, cardkinds.size()> names = [] {
        std::array<std::string, cardkinds.size()> result;
        for (size_t i = 0; i < result.size(); ++i)
            result[i] = cz(cardkinds[i].name);
        return result;
    }();
    return names[kind];
}

// The kind of a card name; nothing for any other text (an empty place in a hand).
const CardKind* kindof(const std::string& card) {
    for (size_t i = 0; i < cardkinds.size(); ++i)
        if (cardname(static_cast<int>(i)) == card) return &cardkinds[i];
    return nullptr;
}

int cardindex(const std::string& card) {
    const CardKind* kind = kindof(card);
    return kind ? static_cast<int>(kind - cardkinds.data()) : -1;
}

// The pile effect of a card name; nothing for any other text.
bool lookupeffect(const std::string& card, double& cardvalue) {
    const CardKind* kind = kindof(card);
    if (kind) cardvalue = kind->effect;
    return kind != nullptr;
}

// Whether a card that takes off has taken the pile below its bound.
bool toolow(const std::string& card, double pile) {
    const CardKind* kind = kindof(card);
    return kind && kind->effect < 0 && pile < kind->lowestpile;
}

// Whether the card may stay once its effect is in the pile.
bool legal(const std::string& card, double pile) {
    return !toolow(card, pile) && pile <= pilelimit;
}

const std::array<const char*, 6> levelwords = {"", "kotníky", "kolena", "pás", "krk", "nos"};
constexpr int drowned = 6; // the level of a side that has sunk below its nose

// The tones: the player's turn, the computer's turn, and the sweep of a laid card.
constexpr double playertone = 4000, computertone = 440, turntonems = 500;
constexpr int sweepfrom = 600, sweepto = 1600, sweepstep = 50, sweepnotems = 10;
constexpr int dealpausems = 100; // between two draws of the deal

using mem::complevel;
using mem::endreason;
using mem::lastrecord;
using mem::playerlevel;
using mem::starter;

} // namespace

zemprog::zemprog(Runtime& runtime, Castimer* castimer) : rt_(runtime), castimer_(castimer) {}

void zemprog::castimerTimer() {
    s_.gameclock += 1;
    if (s_.gameclock > clockwrap) s_.gameclock = 0;
}

void zemprog::enableclock(bool enabled) {
    if (castimer_) castimer_->setEnabled(enabled);
}

void zemprog::setendreason(EndReason reason) {
    rt_.poke(endreason, static_cast<double>(reason));
}

void zemprog::printcard(double position) {
    rt_.printstr(s_.cards[static_cast<int>(position)], sepnewline);
}

void zemprog::run() {
    rt_.rnd(-1);
    runfrom(Step::startgame);
}

void zemprog::runfrom(Step step) {
    // Each step hands over to the next: a loop, so that no depth builds up however long the play.
    Next next = step;
    while (next != Next::end) {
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
    setendreason(EndReason::none);
    rt_.printstr(cz("Rozdávám."), sepnewline);
    dealcards();
    sortcomputercards();
    return choosestarter();
}

zemprog::Next zemprog::startchecks() {
    if (rt_.peek(complevel) > drowned || rt_.peek(playerlevel) > drowned) {
        rt_.poke(complevel, 0);
        rt_.poke(playerlevel, 0);
    }
    const int computer = rt_.peek(complevel), player = rt_.peek(playerlevel);
    if (computer == drowned && player < drowned) {
        rt_.printstr(cz("Já jsem utopen v bahně. Aby si mě vytáhnul, musíš vymazat stav hry z paměti."),
                     sepnewline);
        return Next::keepquestion;
    }
    if (player == drowned && computer < drowned) {
        rt_.printstr(cz("Jsi utopen v bahně. Vyplavat můžeš pouze tehdy, když vymažeš stav hry z paměti."),
                     sepnewline);
        return Next::keepquestion;
    }
    if (player == drowned && computer == drowned) {
        rt_.printstr(cz("Oba jsme utopeni v hovnech. Vyplaveme pouze tehdy, když vymažeš stav hry z paměti."),
                     sepnewline);
        return Next::keepquestion;
    }
    return Next::startgame;
}

void zemprog::resetgame() {
    s_ = GameState{};
    s_.recordaddr = mem::recordarea;
    s_.handpos = hand::playerfirst;
    s_.playercount = hand::playerlast;
    s_.complast = hand::computerlast;
}

void zemprog::arrange(const std::vector<std::string>& player, const std::vector<std::string>& computer,
                      double pile) {
    s_.cards.fill(std::string());
    const size_t players = std::min(player.size(), static_cast<size_t>(hand::size));
    const size_t computers = std::min(computer.size(), static_cast<size_t>(hand::size));
    std::copy_n(player.begin(), players, s_.cards.begin() + hand::playerfirst);
    std::copy_n(computer.begin(), computers, s_.cards.begin() + hand::computerfirst);
    s_.playercount = hand::playerfirst - 1 + static_cast<double>(players);
    s_.complast = hand::computerfirst - 1 + static_cast<double>(computers);
    s_.handpos = hand::playerfirst;
    s_.recordaddr = mem::recordarea;
    s_.pile = pile;
}

void zemprog::dealcards() {
    int fill = hand::playerfirst;
    while (fill <= hand::dealtlast) {
        const int d = static_cast<int>(truncnum(rt_.rnd(1) * deckSize)) + 1;
        std::vector<double> notes(4);
        for (double& note : notes)
            note = rt_.readnum();
        const double durationbase = rt_.readnum();
        if (notes[0] == -1) {
            notes[0] = 0;
            rt_.restoredata();
        }
        rt_.playnotes(notes, durationbase - 150, 3);
        rt_.sleeper().sleepMs(dealpausems);
        if (s_.dealtflags[d] == 0) {
            s_.dealtflags[d] = 1;
            s_.cards[fill] = cardname((d - 1) / cardsofakind);
            ++fill;
        }
    }
}

void zemprog::sortcomputercards() {
    // The computer's hand from the deal's second half, in the order it plays: 10, 9, 8, kluk, dáma, král,
    // 7, eso.
    static const std::array<int, cardkinds.size()> rankorder = {3, 2, 1, 4, 5, 6, 0, 7};
    int target = hand::computerfirst;
    for (int rank : rankorder)
        for (int p = hand::playerlast + 1; p <= hand::dealtlast; ++p)
            if (s_.cards[p] == cardname(rank)) {
                s_.cards[p].clear();
                s_.cards[target++] = cardname(rank);
            }
}

zemprog::Next zemprog::choosestarter() {
    int playertens = 0, computertens = 0;
    const std::string& ten = cardname(cardkind::ten);
    for (int p = hand::playerfirst; p <= hand::playerlast; ++p)
        playertens += s_.cards[p] == ten;
    for (int p = hand::computerfirst; p <= hand::computertenslast; ++p)
        computertens += s_.cards[p] == ten;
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
    s_.cardvalue = 0;
    s_.handpos = hand::playerfirst;
    if (!highcardcheck()) return Next::sinkplayer;
    rt_.playnotes({playertone}, turntonems, 3);
    enableclock(true);
    return Next::keyloop;
}

bool zemprog::highcardcheck() {
    // A 7 or an ace counts only where the pile allows it: a hand that can lay nothing must sink here, not
    // have every card refused until the game ends by the player's slowness.
    for (int p = hand::playerfirst; p <= hand::playerlast; ++p) {
        double effect = 0;
        if (lookupeffect(s_.cards[p], effect) && legal(s_.cards[p], s_.pile + effect)) {
            s_.handpos = hand::playerfirst;
            return true;
        }
    }
    rt_.printstr(cz("Máš samé vysoké karty. Prohrál jsi."), sepnewline);
    setendreason(EndReason::playerstuck);
    return false;
}

zemprog::Next zemprog::keyloop() {
    using namespace gamekey;
    const std::string enterkey = text(enter), escapekey = text(escape), leftkey = text(arrow | left),
                      rightkey = text(arrow | right), shiftleft = text(arrow | left | shift),
                      shiftright = text(arrow | right | shift);
    for (;;) {
        s_.gameclock = 0;
        s_.slowcount = 0;
        std::string pressed;
        for (;;) {
            pressed = rt_.inkey();
            if (s_.gameclock >= clockwrap) {
                s_.slowcount += 1;
                s_.gameclock = 0;
                rt_.printstr(cz("Nějak dlouho ti to trvá"), sepnewline);
            }
            if (s_.slowcount == warningsbeforeend && s_.gameclock == clockwrap - 1) {
                rt_.printstr(cz("Jsi strašně pomalý. S tebou nehraji."), sepnewline);
                setendreason(EndReason::tooslow);
                return Next::keepquestion;
            }
            if (!pressed.empty()) break;
            // Nothing to do until the next event: a tick of the clock or a key.
            rt_.pump().waitForEvents();
        }

        if (pressed == shiftright || pressed == shiftleft) {
            s_.handpos = pressed == shiftright ? s_.playercount : hand::playerfirst;
            rt_.printstr(cz("Jsi na kraji, "), sepnone);
            printcard(s_.handpos);
        } else if (pressed == escapekey) {
            rt_.printstr(cz("Z této hry se tak snadno nedostaneš"), sepnewline);
        } else if (pressed == "h") {
            const std::string card = s_.cards[static_cast<int>(s_.handpos)];
            cardeffect(card);
            if (card == cardname(cardkind::king)) return Next::playerturn;
        } else if (pressed == "v") {
            rt_.printstr(cz("Kterou kartu chceš vyhodit"), sepnewline);
            rt_.inputstr(s_.searchanswer, 0);
            const int last = static_cast<int>(s_.playercount);
            for (int p = hand::playerfirst; p <= last; ++p)
                if (s_.cards[p] == s_.searchanswer) {
                    s_.handpos = p;
                    return playcard();
                }
            rt_.printstr(cardindex(s_.searchanswer) >= 0 ? cz("Tuto kartu nemáš.")
                                                         : cz("Tato karta neexistuje."),
                         sepnewline);
            return Next::playerturn;
        } else if (pressed == leftkey) {
            s_.handpos -= 1;
            if (s_.handpos < hand::playerfirst) {
                s_.handpos = hand::playerfirst;
                rt_.printstr(cz("Jsi na kraji, "), sepnone);
            }
            printcard(s_.handpos);
        } else if (pressed == "k") {
            printcard(s_.handpos);
        } else if (pressed == "p") {
            for (const char* line : {"Vysvětlení jednotlivých písmen:", "s=kolik je právě na hromádce,",
                                     "k=karta, na které právě jsi,", "h=hodnota karty, na které právě jsi,",
                                     "j=tvůj stav ponoření,", "t=můj stav ponoření,", "v=vyhledání karty,",
                                     "p=popis funkčních písmen."})
                rt_.printstr(cz(line), sepnewline);
        } else if (pressed == "j" || pressed == "t") {
            const bool mine = pressed == "j";
            const int level = rt_.peek(mine ? playerlevel : complevel);
            if (level >= 1 && level < drowned) {
                rt_.printstr(cz(mine ? "Jsi namočen po " : "Jsem namočen po "), sepnone);
                rt_.printstr(wordforlevel(level), sepnewline);
            } else if (level == 0) {
                rt_.printstr(cz(mine ? "Nejsi ještě namočen" : "Nejsem vůbec namočen"), sepnewline);
            }
        } else if (pressed == rightkey) {
            s_.handpos += 1;
            if (s_.handpos > s_.playercount) {
                s_.handpos = s_.playercount;
                rt_.printstr(cz("Jsi na kraji, "), sepnone);
            }
            printcard(s_.handpos);
        } else if (pressed == enterkey) {
            return playcard();
        } else if (pressed == "s") {
            rt_.printnum(sepnewline, s_.pile);
        }
    }
}

void zemprog::cardeffect(const std::string& card) {
    rt_.printstr(cz("Tato karta "), sepnone);
    // Only a card can stand at the position; an empty one says nothing more.
    if (const CardKind* kind = kindof(card)) rt_.printstr(cz(kind->effecttext), sepnewline);
}

zemprog::Next zemprog::playcard() {
    const std::string card = s_.cards[static_cast<int>(s_.handpos)];
    double effect = 0;
    lookupeffect(card, effect);
    s_.pile += effect;
    if (toolow(card, s_.pile)) {
        lookupeffect(card, s_.cardvalue);
        s_.pile -= s_.cardvalue;
        rt_.printstr(cz("Tato karta nemůže být za tím použita."), sepnewline);
        return Next::keyloop;
    }
    if (s_.pile > pilelimit) {
        lookupeffect(card, s_.cardvalue);
        s_.pile -= s_.cardvalue;
        rt_.printstr(cz("Tuto kartu teď nemůžeš použít."), sepnewline);
        return Next::playerturn;
    }
    acceptcard(static_cast<int>(s_.handpos));
    return Next::computerturn;
}

void zemprog::sweep() {
    for (int value = sweepfrom; value <= sweepto; value += sweepstep)
        rt_.playnotes({static_cast<double>(value)}, sweepnotems, 1);
}

void zemprog::acceptcard(int position) {
    s_.recordaddr += 2;
    sweep();
    rt_.printnum(sepnewline, s_.pile);
    s_.playercount -= 1;
    lookupeffect(s_.cards[position], s_.cardvalue);
    writemove();
    // The cards after it close up; a hand is at most hand::size long.
    for (int k = 1; k <= hand::size; ++k)
        s_.cards[position + k - 1] = s_.cards[position + k];
}

void zemprog::writemove() {
    double code = s_.cardvalue;
    for (const CardKind& kind : cardkinds)
        if (kind.effect == s_.cardvalue) code = kind.recordcode;
    rt_.poke(s_.recordaddr, code);
    rt_.poke(s_.recordaddr + 1, s_.pile);
    rt_.poke(lastrecord, s_.recordaddr - mem::gamebase);
}

zemprog::Next zemprog::computerturn() {
    if (s_.playercount == 0) {
        rt_.printstr(cz("Právě jsi vyhodil poslední kartu. Jsi vítěz."), sepnewline);
        return Next::sinkcomputer;
    }
    rt_.playnotes({computertone}, turntonems, 3);
    int p = hand::computerfirst;
    for (;; ++p) {
        s_.cardvalue = 0;
        lookupeffect(s_.cards[p], s_.cardvalue);
        s_.pile += s_.cardvalue;
        if (legal(s_.cards[p], s_.pile)) break;
        s_.pile -= s_.cardvalue;
    }
    if (s_.cards[p].empty()) {
        setendreason(EndReason::computerstuck);
        rt_.printstr(cz("Mám samé vysoké karty. Vyhrál jsi."), sepnewline);
        return Next::sinkcomputer;
    }
    printcard(p);
    acceptcard(p);
    s_.playercount += 1;
    s_.complast -= 1;
    if (s_.complast < hand::computerfirst) {
        rt_.printstr(cz("Právě jsem vyhodil poslední kartu. Jsem vítěz."), sepnewline);
        return Next::sinkplayer;
    }
    return Next::playerturn;
}

const std::string& zemprog::wordforlevel(int level) {
    if (level >= 1 && level < drowned) s_.levelword = cz(levelwords[level]);
    return s_.levelword;
}

zemprog::Next zemprog::sink(bool computer) {
    const double address = computer ? complevel : playerlevel;
    const int level = rt_.peek(address);
    if (level == drowned - 1) {
        rt_.poke(address, drowned);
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
    auto turntone = [this](int side) {
        rt_.playnotes({side == 0 ? playertone : computertone}, turntonems, 3);
    };
    // The turns alternate in the replay only: the stored starter stays, so every replay opens alike.
    const int first = rt_.peek(starter);
    int side = first;
    if (first == 0) rt_.printstr(cz("Začínáš"), sepnewline);
    if (first == 1) rt_.printstr(cz("Začínám"), sepnewline);
    if (first == 0 || first == 1) turntone(first);

    const int end = mem::gamebase + rt_.peek(lastrecord);
    int address = mem::gamerecord;
    do {
        const int code = rt_.peek(address);
        const int total = rt_.peek(address + 1);
        const auto found = std::find_if(cardkinds.begin(), cardkinds.end(),
                                        [code](const CardKind& kind) { return kind.recordcode == code; });
        if (found == cardkinds.end()) break;
        rt_.printstr(cardname(static_cast<int>(found - cardkinds.begin())), sepnewline);
        sweep();
        rt_.printnum(sepnewline, total);
        if (side == 0 || side == 1) {
            side = 1 - side;
            turntone(side);
        }
        address += 2;
    } while (address <= end);

    switch (static_cast<EndReason>(rt_.peek(endreason))) {
    case EndReason::computerstuck:
        rt_.printstr(cz("Mám samé vysoké karty. Vyhrál jsi."), sepnewline);
        rt_.printstr(cz("Ponořuji se do bahna po "), sepnone);
        rt_.printstr(wordforlevel(rt_.peek(complevel)), sepnone);
        rt_.printstr(".", sepnewline);
        return true;
    case EndReason::playerstuck:
        rt_.printstr(cz("Máš samé vysoké karty. Prohrál jsi."), sepnewline);
        rt_.printstr(cz("Ponořuješ se do bahna po "), sepnone);
        rt_.printstr(wordforlevel(rt_.peek(playerlevel)), sepnone);
        rt_.printstr(".", sepnewline);
        return true;
    case EndReason::tooslow:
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
