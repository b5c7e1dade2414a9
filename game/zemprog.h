#pragma once
// The translated card game "Kalvo 60": a game for one player against the computer, spoken in Czech.
#include <array>
#include <functional>
#include <string>

class Runtime;

// The game's 20 ms clock, seen from the game: switched on at every player's turn, off at a game's end.
class Castimer {
public:
    virtual ~Castimer() = default;
    virtual void setEnabled(bool enabled) = 0;
};

class zemprog {
public:
    explicit zemprog(Runtime& runtime, Castimer* castimer = nullptr);
    void setCastimer(Castimer* castimer) { castimer_ = castimer; }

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

    // The steps of the deal, open to tests.
    void resetgame();
    void dealcards();
    void sortcomputercards();

    // The game's variables, open to tests.
    std::array<std::string, 101> cards;
    double pile = 0;
    double handpos = 0;
    double playercount = 0;
    double complast = 0;
    double cardvalue = 0;
    double recordaddr = 0;
    double slowcount = 0;
    double gameclock = 0;
    std::array<double, 33> dealtflags{};
    std::string searchanswer;
    std::string levelword;

    // The deepest nesting of game steps seen: a game that hands over by jumps never builds up depth.
    int maxdepth = 0;
    // Called after every accepted card, for checks from outside.
    std::function<void()> onMove;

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

    Runtime& rt_;
    Castimer* castimer_;
    int depth_ = 0;
};
