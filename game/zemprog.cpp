/*
 * Runs the card game as a chain of steps, each returning the next one, which runfrom drives in a
 * loop until keepquestion ends it. A game runs startgame (checks the stored mud levels, deals,
 * sorts the computer's hand), then choosestarter, then alternates playerturn, keyloop and playcard
 * with computerturn until a hand empties or a side is stuck, and then runs sink, endofgame and
 * keepquestion. The play itself sits in s_: the 101 card places, the pile, the hand bounds, the
 * record address and the clock. The mud levels, starter, end reason and record of moves live in
 * the runtime's memory through peek and poke, so a replay and the next start read them back. The
 * texts come from a Words table chosen by setoptions, and castimerTimer advances the clock that
 * keyloop watches.
 */
#include "game/zemprog.h"

#include <algorithm>

#include "runtime/cp1250.h"
#include "runtime/keycodes.h"
#include "runtime/languages.h"
#include "runtime/memorymap.h"
#include "runtime/zemcommands.h"

namespace {

// Every text the game prints passes through here once, when the Words of its language are built.
std::string cz(const char* utf8) {
    return cp1250::fromUtf8(utf8);
}

} // namespace

// A language's texts converted once to Windows-1250, as the game prints them.
struct zemprog::Words {
    // yes and no become one-character strings so that a whole answer from inkey can be compared
    // with them directly.
    explicit Words(const GameLanguage& language) : yes(1, language.yes), no(1, language.no) {
        for (size_t i = 0; i < texts.size(); ++i)
            texts[i] = cz(language.texts[i]);
        // Card names and effect texts share one loop because both tables are in the order of
        // cardkinds.
        for (size_t i = 0; i < cardkinds.size(); ++i) {
            cards[i] = cz(language.cardnames[i]);
            effects[i] = cz(language.effecttexts[i]);
        }
        // levels includes place 0, the empty word, so that each index matches its level number, 1
        // to 5.
        for (size_t i = 0; i < levels.size(); ++i)
            levels[i] = cz(language.levelwords[i]);
    }
    std::array<std::string, gametext::count> texts;
    std::array<std::string, cardkinds.size()> cards;
    std::array<std::string, cardkinds.size()> effects;
    std::array<std::string, sinkinglevels + 1> levels;
    std::string yes, no;
};

namespace {

// The converted tables of all languages are built on the first call, in the order of
// gamelanguages, and one is found by the address of its language. This works because
// gamelanguagefor returns the very objects whose addresses gamelanguages lists. Any other
// GameLanguage gives an index equal to the count, and at throws std::out_of_range.
const zemprog::Words& wordsof(const GameLanguage& language) {
    static const std::vector<zemprog::Words> all = [] {
        std::vector<zemprog::Words> words;
        for (const GameLanguage* each : gamelanguages())
            words.emplace_back(*each);
        return words;
    }();
    const auto& languages = gamelanguages();
    const auto found = std::find(languages.begin(), languages.end(), &language);
    return all.at(static_cast<size_t>(found - languages.begin()));
}

// The place of a card name in the table of kinds; -1 for any other text (an empty place in a hand).
int kindindex(const zemprog::Words& words, const std::string& card) {
    // Compares whole names in the current language only, so an empty place or a card named in
    // another language gives -1.
    for (size_t i = 0; i < words.cards.size(); ++i)
        if (words.cards[i] == card) return static_cast<int>(i);
    return -1;
}

const CardKind* kindof(const zemprog::Words& words, const std::string& card) {
    const int index = kindindex(words, card);
    // A pointer into cardkinds, or null where the text is no card.
    return index < 0 ? nullptr : &cardkinds[index];
}

// The pile effect of a card name; nothing for any other text.
bool lookupeffect(const zemprog::Words& words, const std::string& card, double& cardvalue) {
    // cardvalue is left as it was when the text is no card. Callers set it to 0 first wherever an
    // empty place must add nothing.
    const CardKind* kind = kindof(words, card);
    if (kind) cardvalue = kind->effect;
    return kind != nullptr;
}

// Whether a card that takes off has taken the pile below its bound.
bool toolow(const zemprog::Words& words, const std::string& card, double pile) {
    const CardKind* kind = kindof(words, card);
    // Only the seven and the ace have a negative effect. Example: a seven laid on 9 makes 4, below
    // its bound of 5, so it is too low; laid on 10 it makes 5 and stays.
    return kind && kind->effect < 0 && pile < kind->lowestpile;
}

// Whether the card may stay once its effect is in the pile.
bool legal(const zemprog::Words& words, const std::string& card, double pile) {
    // pile is the total with the card's effect already added. A text that is no card is legal
    // whenever the pile is at most 60, and this is what stops computerturn's search at the first
    // empty place.
    return !toolow(words, card, pile) && pile <= pilelimit;
}
constexpr int drowned = drownedlevel;

// The tones: the player's turn, the computer's turn, and the sweep of a laid card.
constexpr double playertone = 4000, computertone = 440, turntonems = 500;
// The sweep climbs from 600 to 1600 in steps of 50: 21 notes of 10 ms each.
constexpr int sweepfrom = 600, sweepto = 1600, sweepstep = 50, sweepnotems = 10;
constexpr int dealpausems = 100; // between two draws of the deal
// The patience "twice": the game clock counts every second tick of the 20 ms clock.
constexpr int twiceticks = 2;
// The patience "no limit": an hour of ticks, as the next one that matters.
constexpr int unlimitedticks = 60 * 60 * 50;

using mem::complevel;
using mem::endreason;
using mem::lastrecord;
using mem::playerlevel;
using mem::starter;

} // namespace

// Starts in Czech until setoptions chooses otherwise. castimer may be null, and then enableclock
// does nothing.
zemprog::zemprog(Runtime& runtime, Castimer* castimer)
    : rt_(runtime), castimer_(castimer), words_(&wordsof(gamelanguagefor(language::czechbase))) {}

// Each option replaces the one in use. words_ points into the static tables of wordsof, which last
// as long as the program.
void zemprog::setoptions(const GameOptions& options) {
    words_ = &wordsof(gamelanguagefor(options.languagebase));
    verbose_ = options.verbose;
    patience_ = options.patience;
}

std::string zemprog::searchedcard(const std::string& answer) const {
    // A card's name in the game's language, or in Czech, the game's own.
    if (kindindex(*words_, answer) >= 0) return answer;
    // Example: in English, typing eso finds index 7 in the Czech table and returns ace. A text
    // that is a card in neither language comes back unchanged, so keyloop's search reports
    // nosuchcard.
    const int czech = kindindex(wordsof(gamelanguagefor(language::czechbase)), answer);
    return czech >= 0 ? words_->cards[czech] : answer;
}

const std::string& zemprog::text(gametext::Id id) const {
    return words_->texts[id];
}

bool zemprog::isyes(const std::string& answer) const {
    // "a" is yes in every language, so that an old habit still works.
    return answer == "a" || answer == words_->yes;
}

// The word before the number is printed only in verbose mode, with no separator, so the number
// follows it on the same line.
void zemprog::printnumber(gametext::Id word, double value) {
    if (verbose_) rt_.printstr(text(word), sepnone);
    rt_.printnum(sepnewline, value);
}

// Called on each tick of the 20 ms clock. With twice, slowticks_ counts the ticks and only every
// second one advances gameclock. gameclock goes back to 0 once it passes 400, while keyloop resets
// it itself when it sees 400.
void zemprog::castimerTimer() {
    if (patience_ == Patience::unlimited) return;
    if (patience_ == Patience::twice && ++slowticks_ < twiceticks) return;
    slowticks_ = 0;
    s_.gameclock += 1;
    if (s_.gameclock > clockwrap) s_.gameclock = 0;
}

int zemprog::ticksuntilmatters() const {
    // Without a limit no tick matters: the wait is as long as a host's timer can be set for.
    if (patience_ == Patience::unlimited) return unlimitedticks;
    // keyloop acts when gameclock reaches 399 (the end) or 400 (a warning), so the count runs to
    // 399 and is at least 1. Example: gameclock 100 gives 299 ticks; with twice and slowticks_ at
    // 1, it gives 598 - 1 = 597.
    const int counts = std::max(1, static_cast<int>(clockwrap - 1 - s_.gameclock));
    return patience_ == Patience::twice ? std::max(1, counts * twiceticks - slowticks_) : counts;
}

void zemprog::enableclock(bool enabled) {
    if (castimer_) castimer_->setEnabled(enabled);
}

// Kept in memory rather than in s_, so that replaygame reads it back from the same place as the
// record of moves.
void zemprog::setendreason(EndReason reason) {
    rt_.poke(endreason, static_cast<double>(reason));
}

// Hand positions are kept as doubles in s_; the position is truncated to a whole place.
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

// A stored drowned level ends things here before any deal, because startchecks hands over to
// keepquestion. Otherwise the game gets a fresh state, a cleared reason, the deal and the sort,
// and then choosestarter decides whose turn comes first.
zemprog::Next zemprog::startgame() {
    rt_.printstr(text(gametext::title), sepnewline);
    if (startchecks() == Next::keepquestion) return Next::keepquestion;
    resetgame();
    // The reason belongs to one game: a game won by an empty hand writes none, and its replay must not
    // end with the reason of an older game.
    setendreason(EndReason::none);
    rt_.printstr(text(gametext::dealing), sepnewline);
    dealcards();
    sortcomputercards();
    return choosestarter();
}

zemprog::Next zemprog::startchecks() {
    // sink never stores more than 6, so a larger value in memory resets both levels to 0 before
    // the checks.
    if (rt_.peek(complevel) > drowned || rt_.peek(playerlevel) > drowned) {
        rt_.poke(complevel, 0);
        rt_.poke(playerlevel, 0);
    }
    const int computer = rt_.peek(complevel), player = rt_.peek(playerlevel);
    if (computer == drowned && player < drowned) {
        rt_.printstr(text(gametext::computerdrownedatstart), sepnewline);
        return Next::keepquestion;
    }
    if (player == drowned && computer < drowned) {
        rt_.printstr(text(gametext::playerdrownedatstart), sepnewline);
        return Next::keepquestion;
    }
    if (player == drowned && computer == drowned) {
        rt_.printstr(text(gametext::bothdrownedatstart), sepnewline);
        return Next::keepquestion;
    }
    // Next::startgame here means only that the game may go on; startgame itself never returns it.
    return Next::startgame;
}

// playercount holds the last place of the player's hand, which equals its card count because the
// hand starts at place 1. complast is the last place of the computer's hand, 66 after a full deal.
void zemprog::resetgame() {
    s_ = GameState{};
    s_.recordaddr = mem::recordarea;
    s_.handpos = hand::playerfirst;
    s_.playercount = hand::playerlast;
    s_.complast = hand::computerlast;
}

// Lays out a chosen position instead of a deal, at most 16 cards a side, from place 1 and from
// place 51. Example: three player cards and two computer cards give playercount 3 and complast 52.
// dealtflags and the level memory are left as they are.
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

// Draws deck numbers 1 to 32 at random until each has been dealt once, filling places 1 to 32 in
// the order drawn. A number already drawn is simply drawn again. Every draw, repeated or not,
// plays four notes from the runtime's data and pauses 100 ms.
void zemprog::dealcards() {
    int fill = hand::playerfirst;
    while (fill <= hand::dealtlast) {
        const int d = static_cast<int>(truncnum(rt_.rnd(1) * deckSize)) + 1;
        std::vector<double> notes(4);
        for (double& note : notes)
            note = rt_.readnum();
        const double durationbase = rt_.readnum();
        // A first note of -1 marks the end of the data: it plays as 0, and restoredata is called
        // so that the following draws read the data again.
        if (notes[0] == -1) {
            notes[0] = 0;
            rt_.restoredata();
        }
        rt_.playnotes(notes, durationbase - 150, 3);
        rt_.sleeper().sleepMs(dealpausems);
        if (s_.dealtflags[d] == 0) {
            s_.dealtflags[d] = 1;
            // Deck numbers map four to a kind: 1 to 4 give (d-1)/4 = 0, the seven, and 29 to 32
            // give 7, the ace.
            s_.cards[fill] = words_->cards[(d - 1) / cardsofakind];
            ++fill;
        }
    }
}

void zemprog::sortcomputercards() {
    // The computer's hand from the deal's second half, in the order it plays.
    int target = hand::computerfirst;
    // For each kind in computerorder, every match among places 17 to 32 moves to the next place
    // from 51. The hand ends sorted tens first and aces last, and places 17 to 32 are left empty.
    for (int rank : computerorder)
        for (int p = hand::playerlast + 1; p <= hand::dealtlast; ++p)
            if (s_.cards[p] == words_->cards[rank]) {
                s_.cards[p].clear();
                s_.cards[target++] = words_->cards[rank];
            }
}

zemprog::Next zemprog::choosestarter() {
    int playertens = 0, computertens = 0;
    const std::string& ten = words_->cards[cardkind::ten];
    for (int p = hand::playerfirst; p <= hand::playerlast; ++p)
        playertens += s_.cards[p] == ten;
    // Tens come first in the sorted hand and there are only four, so places 51 to 55 hold all of
    // the computer's tens.
    for (int p = hand::computerfirst; p <= hand::computertenslast; ++p)
        computertens += s_.cards[p] == ten;
    bool playerstarts;
    if (playertens != computertens)
        playerstarts = playertens > computertens;
    else
        playerstarts = static_cast<int>(truncnum(rt_.rnd(1) * 2)) + 1 == 1;
    if (playerstarts) {
        rt_.printstr(text(gametext::youstart), sepnewline);
        // The starter is stored (0 for the player, 1 for the computer) for replaygame's opening
        // line.
        rt_.poke(starter, 0);
        return Next::playerturn;
    }
    rt_.printstr(text(gametext::istart), sepnewline);
    rt_.poke(starter, 1);
    return Next::computerturn;
}

zemprog::Next zemprog::playerturn() {
    s_.cardvalue = 0;
    s_.handpos = hand::playerfirst;
    // Every player turn first checks whether any card can be laid at all. If none can, the player
    // sinks without waiting for a key.
    if (!highcardcheck()) return Next::sinkplayer;
    rt_.playnotes({playertone}, turntonems, 3);
    // Without a limit no tick matters: the clock stays off and waiting for the move costs nothing.
    enableclock(patience_ != Patience::unlimited);
    return Next::keyloop;
}

bool zemprog::highcardcheck() {
    // A 7 or an ace counts only where the pile allows it: a hand that can lay nothing must sink here, not
    // have every card refused until the game ends by the player's slowness.
    for (int p = hand::playerfirst; p <= hand::playerlast; ++p) {
        double effect = 0;
        // Example: on a pile of 55 a king makes 56, which is legal. On a pile of 8 a seven makes
        // 3, below its bound of 5, so the seven does not count.
        if (lookupeffect(*words_, s_.cards[p], effect) && legal(*words_, s_.cards[p], s_.pile + effect)) {
            s_.handpos = hand::playerfirst;
            return true;
        }
    }
    rt_.printstr(text(gametext::playerstuck), sepnewline);
    setendreason(EndReason::playerstuck);
    return false;
}

zemprog::Next zemprog::keyloop() {
    using gamekey::arrow, gamekey::shift;
    const auto key = gamekey::text;
    // The key texts are built on each entry to keyloop. gamekey::text turns a key code, with its
    // arrow and shift bits, into the text compared with inkey's result.
    const std::string enterkey = key(gamekey::enter), escapekey = key(gamekey::escape),
                      leftkey = key(arrow | gamekey::left), rightkey = key(arrow | gamekey::right),
                      shiftleft = key(arrow | gamekey::left | shift),
                      shiftright = key(arrow | gamekey::right | shift);
    for (;;) {
        // Every handled key restarts the wait: the clock, the warnings and the twice counter all
        // begin again.
        s_.gameclock = 0;
        s_.slowcount = 0;
        slowticks_ = 0;
        std::string pressed;
        for (;;) {
            pressed = rt_.inkey();
            // Warnings come at 400 and 800 ticks (8 and 16 s at standard patience). Once two
            // warnings have been given, the game ends at tick 399 of the third round, 1199 ticks
            // in all, about 24 s.
            if (s_.gameclock >= clockwrap) {
                s_.slowcount += 1;
                s_.gameclock = 0;
                rt_.printstr(text(gametext::slowwarning), sepnewline);
            }
            if (s_.slowcount == warningsbeforeend && s_.gameclock == clockwrap - 1) {
                rt_.printstr(text(gametext::tooslow), sepnewline);
                setendreason(EndReason::tooslow);
                return Next::keepquestion;
            }
            if (!pressed.empty()) break;
            // Nothing to do until the next event: a tick of the clock or a key.
            rt_.pump().waitForEvents();
        }

        // Shift jumps to one end of the hand and always says it is at the edge before naming the
        // card.
        if (pressed == shiftright || pressed == shiftleft) {
            s_.handpos = pressed == shiftright ? s_.playercount : hand::playerfirst;
            rt_.printstr(text(gametext::atedge), sepnone);
            printcard(s_.handpos);
        } else if (pressed == escapekey) {
            rt_.printstr(text(gametext::noescape), sepnewline);
        } else if (pressed == "h") {
            const std::string card = s_.cards[static_cast<int>(s_.handpos)];
            cardeffect(card);
            // After the effect of a king, the turn starts again: playerturn sets the position back
            // to the first card and plays the tone.
            if (card == words_->cards[cardkind::king]) return Next::playerturn;
        } else if (pressed == "v") {
            rt_.printstr(text(gametext::searchprompt), sepnewline);
            rt_.inputstr(s_.searchanswer, 0);
            const std::string wanted = searchedcard(s_.searchanswer);
            const int last = static_cast<int>(s_.playercount);
            for (int p = hand::playerfirst; p <= last; ++p)
                if (s_.cards[p] == wanted) {
                    s_.handpos = p;
                    // A card that is found is played at once, and playcard decides whether it may
                    // stay.
                    return playcard();
                }
            // A name that is a card but not in the hand gives notinhand, and anything else gives
            // nosuchcard. Either way the turn starts over from the first card.
            rt_.printstr(kindindex(*words_, wanted) >= 0 ? text(gametext::notinhand)
                                                         : text(gametext::nosuchcard),
                         sepnewline);
            return Next::playerturn;
        } else if (pressed == leftkey) {
            s_.handpos -= 1;
            // Moving before the first card stays on it and says edge before repeating the card.
            if (s_.handpos < hand::playerfirst) {
                s_.handpos = hand::playerfirst;
                rt_.printstr(text(gametext::atedge), sepnone);
            }
            printcard(s_.handpos);
        } else if (pressed == "k") {
            printcard(s_.handpos);
        } else if (pressed == "p") {
            for (int line = gametext::legendtitle; line <= gametext::legendletters; ++line)
                rt_.printstr(text(static_cast<gametext::Id>(line)), sepnewline);
        } else if (pressed == "j" || pressed == "t") {
            const bool mine = pressed == "j";
            const int level = rt_.peek(mine ? playerlevel : complevel);
            // Only levels 1 to 5 have a word. Level 0 is reported as dry, and any other level, a
            // drowned 6 included, prints nothing here.
            if (level >= 1 && level < drowned) {
                rt_.printstr(text(mine ? gametext::playerlevel : gametext::computerlevel), sepnone);
                rt_.printstr(wordforlevel(level), sepnewline);
            } else if (level == 0) {
                rt_.printstr(text(mine ? gametext::playerdry : gametext::computerdry), sepnewline);
            }
        } else if (pressed == rightkey) {
            s_.handpos += 1;
            // Clamps to playercount, the last card still held.
            if (s_.handpos > s_.playercount) {
                s_.handpos = s_.playercount;
                rt_.printstr(text(gametext::atedge), sepnone);
            }
            printcard(s_.handpos);
        } else if (pressed == enterkey) {
            return playcard();
        } else if (pressed == "s") {
            printnumber(gametext::pileword, s_.pile);
        }
    }
}

void zemprog::cardeffect(const std::string& card) {
    rt_.printstr(text(gametext::effectprefix), sepnone);
    // Only a card can stand at the position; an empty one says nothing more.
    if (const int index = kindindex(*words_, card); index >= 0)
        rt_.printstr(words_->effects[index], sepnewline);
}

// The effect is added first and taken back if the card can't stay. A take-off that goes too low
// keeps the position and returns to keyloop; a pile over 60 restarts the turn from the first card.
// Example: a nine on 55 makes 64, over 60, so the 9 comes off again and cannotnow is said.
zemprog::Next zemprog::playcard() {
    const std::string card = s_.cards[static_cast<int>(s_.handpos)];
    double effect = 0;
    lookupeffect(*words_, card, effect);
    s_.pile += effect;
    if (toolow(*words_, card, s_.pile)) {
        // cardvalue is set to the card's own effect, so exactly that amount comes off again.
        lookupeffect(*words_, card, s_.cardvalue);
        s_.pile -= s_.cardvalue;
        rt_.printstr(text(gametext::cannotafter), sepnewline);
        return Next::keyloop;
    }
    if (s_.pile > pilelimit) {
        lookupeffect(*words_, card, s_.cardvalue);
        s_.pile -= s_.cardvalue;
        rt_.printstr(text(gametext::cannotnow), sepnewline);
        return Next::playerturn;
    }
    acceptcard(static_cast<int>(s_.handpos));
    return Next::computerturn;
}

void zemprog::sweep() {
    for (int value = sweepfrom; value <= sweepto; value += sweepstep)
        rt_.playnotes({static_cast<double>(value)}, sweepnotems, 1);
}

// Shared by both sides: it moves the record on, sounds and prints the new pile, writes the move
// and closes the gap. It takes one off playercount for either side, and computerturn adds it back.
void zemprog::acceptcard(int position) {
    // The record address moves before the write, so each move fills the two places after the
    // previous one.
    s_.recordaddr += 2;
    sweep();
    printnumber(gametext::pileword, s_.pile);
    s_.playercount -= 1;
    lookupeffect(*words_, s_.cards[position], s_.cardvalue);
    writemove();
    // The cards after it close up; a hand is at most hand::size long.
    for (int k = 1; k <= hand::size; ++k)
        s_.cards[position + k - 1] = s_.cards[position + k];
}

// Each move is recorded as its kind's recordcode, found by the effect, followed by the pile after
// it. Example: an ace (effect -10) writes 11 and a seven (-5) writes 5; since every effect is
// distinct, exactly one kind matches. lastrecord keeps the last pair's address as an offset from
// gamebase, which replaygame adds back.
void zemprog::writemove() {
    double code = s_.cardvalue;
    for (const CardKind& kind : cardkinds)
        if (kind.effect == s_.cardvalue) code = kind.recordcode;
    rt_.poke(s_.recordaddr, code);
    rt_.poke(s_.recordaddr + 1, s_.pile);
    rt_.poke(lastrecord, s_.recordaddr - mem::gamebase);
}

zemprog::Next zemprog::computerturn() {
    // playercount is the last place of a hand that starts at 1, so 0 means the player has laid
    // every card.
    if (s_.playercount == 0) {
        rt_.printstr(text(gametext::playerwins), sepnewline);
        return Next::sinkcomputer;
    }
    rt_.playnotes({computertone}, turntonems, 3);
    int p = hand::computerfirst;
    // The computer lays the first card in its sorted order that leaves the pile legal. An empty
    // place adds 0 and is legal at any pile up to 60, so the search stops there at the latest;
    // reaching an empty place means nothing could be laid.
    for (;; ++p) {
        s_.cardvalue = 0;
        lookupeffect(*words_, s_.cards[p], s_.cardvalue);
        s_.pile += s_.cardvalue;
        if (legal(*words_, s_.cards[p], s_.pile)) break;
        s_.pile -= s_.cardvalue;
    }
    if (s_.cards[p].empty()) {
        setendreason(EndReason::computerstuck);
        rt_.printstr(text(gametext::computerstuck), sepnewline);
        return Next::sinkcomputer;
    }
    if (verbose_) rt_.printstr(text(gametext::mycardword), sepnone);
    printcard(p);
    acceptcard(p);
    // acceptcard took one off playercount, but the player's hand did not change, so the count goes
    // back up.
    s_.playercount += 1;
    s_.complast -= 1;
    // complast below 51 means the computer's hand is empty.
    if (s_.complast < hand::computerfirst) {
        rt_.printstr(text(gametext::computerwins), sepnewline);
        return Next::sinkplayer;
    }
    return Next::playerturn;
}

// Only levels 1 to 5 change the word. Any other level returns the word from the last call, or an
// empty one after resetgame.
const std::string& zemprog::wordforlevel(int level) {
    if (level >= 1 && level < drowned) s_.levelword = words_->levels[level];
    return s_.levelword;
}

// The loser sinks one level, saved to memory at once. Going from 5 to 6 drowns that side and skips
// the replay, going straight to keepquestion. Example: level 2 becomes 3, which prints the third
// level word (waist in English).
zemprog::Next zemprog::sink(bool computer) {
    const double address = computer ? complevel : playerlevel;
    const int level = rt_.peek(address);
    if (level == drowned - 1) {
        rt_.poke(address, drowned);
        rt_.saveramquietly();
        rt_.printstr(computer ? text(gametext::computerdrowns) : text(gametext::playerdrowns), sepnewline);
        return Next::keepquestion;
    }
    rt_.poke(address, level + 1);
    rt_.saveramquietly();
    rt_.printstr(computer ? text(gametext::computersinks) : text(gametext::playersinks), sepnone);
    rt_.printstr(wordforlevel(level + 1), sepnone);
    rt_.printstr(".", sepnewline);
    return Next::endofgame;
}

// Waits for a key with no time limit; the game clock is not checked here.
std::string zemprog::waitanswer() {
    for (;;) {
        std::string answer = rt_.inkey();
        if (!answer.empty()) return answer;
        rt_.pump().waitForEvents();
    }
}

// Each yes plays the replay. A replay that ends with a reason asks the replay question again, and
// one without a reason moves on. A no erases the whole record area, from recordarea to gameend. A
// yes to the continue question then restores the data and starts a new game; any other answer goes
// to keepquestion.
zemprog::Next zemprog::endofgame() {
    for (;;) {
        enableclock(false);
        rt_.printstr(text(gametext::replayquestion), sepnewline);
        if (isyes(waitanswer())) {
            rt_.printstr(text(gametext::replaying), sepnewline);
            if (replaygame()) continue;
        } else {
            for (int address = mem::recordarea; address <= mem::gameend; ++address)
                rt_.poke(address, 0);
        }
        break;
    }
    rt_.printstr(text(gametext::continuequestion), sepnewline);
    if (isyes(waitanswer())) {
        rt_.printstr(text(gametext::continuing), sepnewline);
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
    if (first == 0) rt_.printstr(text(gametext::youstart), sepnewline);
    if (first == 1) rt_.printstr(text(gametext::istart), sepnewline);
    if (first == 0 || first == 1) turntone(first);

    // end is the address of the last pair written. The do-while reads at least one pair even when
    // nothing was recorded.
    const int end = mem::gamebase + rt_.peek(lastrecord);
    int address = mem::gamerecord;
    do {
        const int code = rt_.peek(address);
        const int total = rt_.peek(address + 1);
        const auto found = std::find_if(cardkinds.begin(), cardkinds.end(),
                                        [code](const CardKind& kind) { return kind.recordcode == code; });
        // A code that belongs to no kind ends the replay early. After a no to the replay question
        // the area is all zero, and 0 is no kind's code.
        if (found == cardkinds.end()) break;
        if (verbose_ && (side == 0 || side == 1))
            rt_.printstr(text(side == 0 ? gametext::yourcardword : gametext::mycardword), sepnone);
        rt_.printstr(words_->cards[found - cardkinds.begin()], sepnewline);
        sweep();
        printnumber(gametext::pileword, total);
        // Sides alternate only for a stored starter of 0 or 1. Any other value plays the cards
        // with no tones and no side words.
        if (side == 0 || side == 1) {
            side = 1 - side;
            turntone(side);
        }
        address += 2;
    } while (address <= end);

    // The reason is the one stored for the game just played, while the level words come from the
    // levels as they stand now, after the sink.
    switch (static_cast<EndReason>(rt_.peek(endreason))) {
    case EndReason::computerstuck:
        rt_.printstr(text(gametext::computerstuck), sepnewline);
        rt_.printstr(text(gametext::replaycomputersinks), sepnone);
        rt_.printstr(wordforlevel(rt_.peek(complevel)), sepnone);
        rt_.printstr(".", sepnewline);
        return true;
    case EndReason::playerstuck:
        rt_.printstr(text(gametext::playerstuck), sepnewline);
        rt_.printstr(text(gametext::replayplayersinks), sepnone);
        rt_.printstr(wordforlevel(rt_.peek(playerlevel)), sepnone);
        rt_.printstr(".", sepnewline);
        return true;
    case EndReason::tooslow:
        rt_.printstr(text(gametext::replaytooslow), sepnewline);
        return true;
    default:
        // A game that ended by an empty hand has no closing words: go on to the continue question.
        return false;
    }
}

zemprog::Next zemprog::keepquestion() {
    for (;;) {
        rt_.printstr(text(gametext::keepquestion), sepnewline);
        const std::string answer = waitanswer();
        // A yes keeps the levels as sink already saved them and ends runfrom's loop.
        if (isyes(answer)) {
            for (double value : {400.0, 500.0, 600.0})
                rt_.playnotes({value}, 50, 1);
            return Next::end;
        }
        // Only the language's own no erases: both levels go to 0 and are saved.
        if (answer == words_->no) {
            rt_.playnotes({440, 450, 460, 470}, 1000, 3);
            rt_.printstr(text(gametext::levelserased), sepnewline);
            rt_.poke(complevel, 0);
            rt_.poke(playerlevel, 0);
            rt_.saveramquietly();
            return Next::end;
        }
        // Only no erases: a stray key (the pile's "s" from a player who missed the game's end) must not
        // throw away every level won. Any other key hears the question again.
    }
}
