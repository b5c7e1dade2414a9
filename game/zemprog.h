#pragma once
// The translated card game "Kalvo 60": a game for one player against the computer, spoken in the
// interface language (Czech, as it always was, English or Slovak).
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "game/cards.h"
#include "game/gametexts.h"
#include "game/patience.h"
#include "runtime/languages.h"

class Runtime;

// The game's 20 ms clock, seen from the game: switched on at every player's turn, off at a game's end.
class Castimer {
public:
    virtual ~Castimer() = default;
    virtual void setEnabled(bool enabled) = 0;
};

// The game's variables, under the program's own names.
struct GameState {
    std::array<std::string, hand::places> cards; // Windows-1250 card names; see hand:: for the layout
    double pile = 0;
    double handpos = 0;     // the player's card under the cursor, from hand::playerfirst
    double playercount = 0; // the player's last card
    double complast = 0;    // the computer's last card
    double cardvalue = 0;
    double recordaddr = 0; // the memory address of the last move written
    double slowcount = 0;  // warnings of slowness given in this turn
    double gameclock = 0;  // ticks since the last key, up to clockwrap
    std::array<double, deckSize + 1> dealtflags{};
    std::string searchanswer;
    std::string levelword;
};

// What the player chose for the game: its language, whether its numbers carry a word, and its patience.
struct GameOptions {
    int languagebase = language::czechbase;
    bool verbose = false;
    Patience patience = Patience::standard;
};

class zemprog {
public:
    explicit zemprog(Runtime& runtime, Castimer* castimer = nullptr);
    void setCastimer(Castimer* castimer) { castimer_ = castimer; }
    // Takes effect from the next print on; the shell sets it before every run.
    void setoptions(const GameOptions& options);

    // The states of a game; each hands over to the next.
    enum class Step {
        startgame,
        choosestarter,
        playerturn,
        keyloop,
        computerturn,
        sinkcomputer,
        sinkplayer,
        endofgame,
        keepquestion,
        end
    };

    // The game procedure: seeds the generator and runs until the player is done.
    void run();
    // Runs the game from one of its states, with the variables as they stand.
    void runfrom(Step step);
    // One tick of the 20 ms clock.
    void castimerTimer();
    // Whether the tick just counted is one that a game waiting for the player's key acts on (a warning of
    // slowness, the end); a host whose every wake-up costs something wakes the game for those alone.
    bool clockmatters() const { return s_.gameclock >= clockwrap - 1; }
    // The ticks from now to the next one that matters, at least one.
    int ticksuntilmatters() const;

    // The steps of the deal.
    void resetgame();
    void dealcards();
    void sortcomputercards();
    // Lays out a game in progress: the hands (Windows-1250 names) and the pile, the player's cursor on the
    // first card and an empty record; for running from a chosen position.
    void arrange(const std::vector<std::string>& player, const std::vector<std::string>& computer,
                 double pile);

    const GameState& state() const { return s_; }

    struct Words;

private:
    using Next = Step;

    Next startgame();
    Next startchecks();
    Next choosestarter();
    Next playerturn();
    bool highcardcheck();
    Next keyloop();
    Next playcard();
    void acceptcard(int position);
    void writemove();
    void sweep();
    Next computerturn();
    Next sink(bool computer);
    Next endofgame();
    bool replaygame();
    Next keepquestion();
    std::string waitanswer();
    void cardeffect(const std::string& card);
    const std::string& wordforlevel(int level);
    void enableclock(bool enabled);
    void printcard(double position);
    void setendreason(EndReason reason);
    const std::string& text(gametext::Id id) const;
    bool isyes(const std::string& answer) const;
    // A bare number, after the word that says what it is when the player wants it said.
    void printnumber(gametext::Id word, double value);
    std::string searchedcard(const std::string& answer) const;

    Runtime& rt_;
    Castimer* castimer_;
    const Words* words_;
    bool verbose_ = false;
    Patience patience_ = Patience::standard;
    int slowticks_ = 0; // ticks of the 20 ms clock not yet counted by the stretched game clock
    GameState s_;
};
