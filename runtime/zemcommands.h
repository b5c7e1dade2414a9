#pragma once
// The runtime command library that the translated BASIC program calls: the text screen and printing,
// program memory, keys, the small functions, INPUT and the data file, tones.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/datafile.h"
#include "runtime/errors.h"
#include "runtime/hooks.h"
#include "runtime/screen.h"
#include "runtime/sound.h"
#include "runtime/stack.h"

inline constexpr size_t ramsize = 65536;

struct RuntimeHooks {
    Speaker* speaker = nullptr;               // none: nothing is spoken
    Sleeper* sleeper = nullptr;               // none: the thread really sleeps
    EventPump* pump = nullptr;                // none: there are no events to handle
    ScreenObserver* screenObserver = nullptr; // none: nobody shows the screen
    Texts* texts = nullptr;                   // none: every text is empty
    InputDialog* inputDialog = nullptr;       // none: every input is cancelled
    Terminator* terminator = nullptr;         // none: the message goes to stderr and the process ends
    WaveList* waves = nullptr;                // none: every wave is missing
    NoteTimer* noteTimer = nullptr;           // none: chords end only by a key
    SeedSource* seeds = nullptr;              // none: the system clock
    std::filesystem::path workdir = ".";      // where ram.dat and the data files are, unless said below
    std::filesystem::path memoryfolder{};     // where ram.dat is; empty: workdir
    // Where a data file is looked for, the first that has it; empty: workdir.
    std::vector<std::filesystem::path> datafolders{};
    // Told after every save of the memory image; where files do not outlive the program (the browser's),
    // it keeps the image elsewhere. None: the file is all.
    std::function<void()> memorySaved{};
    // Asked before each tone or click: an output that went away may be opened again in time for it. None:
    // the output stays as it is.
    std::function<void()> beforeSound{};
};

class Runtime {
public:
    explicit Runtime(RuntimeHooks hooks = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    void setSpeaker(Speaker* speaker);
    void setScreenObserver(ScreenObserver* observer) { hooks_.screenObserver = observer; }
    // The windows and the sound device come into being after the runtime; the shell connects them.
    void setInputDialog(InputDialog* dialog);
    void setWaves(WaveList* waves) { hooks_.waves = waves; }
    void setNoteTimer(NoteTimer* timer) { hooks_.noteTimer = timer; }
    void setBeforeSound(std::function<void()> check) { hooks_.beforeSound = std::move(check); }

    // Screen and printing.
    void screenwrite(std::string_view text, uint8_t mode);
    void printstr(std::string_view text, uint8_t mode);
    VirtualScreen& screen() { return screen_; }
    const VirtualScreen& screen() const { return screen_; }

    // Numbers, printed with the player's decimal separator.
    void setdecimalseparator(char separator) { decimalseparator_ = separator; }
    std::string formatnum(double value) const;
    void printnum(uint8_t mode, double value);

    // Program memory.
    const std::array<uint8_t, ramsize>& ram() const { return ram_; }
    uint8_t peek(double address) const;
    void poke(double address, double value);
    // Reads ram.dat (at most the memory's size) over a cleared memory; a file there that cannot be read is
    // reported and kept: from then on saveram leaves it alone, until a whole image has been loaded.
    void loadram();
    void saveram();
    // Saves the memory image between exits (a level won or lost), so that a process that dies keeps it. A
    // failure is left for the exit's save to report.
    void saveramquietly();
    std::filesystem::path rampath() const {
        return (hooks_.memoryfolder.empty() ? hooks_.workdir : hooks_.memoryfolder) / "ram.dat";
    }

    // Keys and small functions. The pending key: empty or one character (see keycodes.h), put there by the
    // window's key handlers and taken by inkey.
    const std::string& keybuffer() const { return keybuffer_; }
    void setkeybuffer(std::string key) { keybuffer_ = std::move(key); }
    std::string inkey();
    double rnd(double x);
    void seedrandom(uint64_t seed) { generator_.seed(seed); }
    static std::string chrstr(double code);

    // Called before every program run.
    void resetruntime();

    // INPUT and the data file. The not yet used rest of the last confirmed line.
    const std::string& inputbuffer() const { return inputbuffer_; }
    void inputstr(std::string& destination, uint8_t mode);
    double readnum();
    void restoredata();
    void opendatafile();
    void closedatafile();
    std::filesystem::path datapath() const { return datafile("data.dta"); }
    // A data file by name: the first folder that has it, else where the first folder would have it.
    std::filesystem::path datafile(const std::string& name) const;

    // Sound commands.
    bool zemlonsounds() const { return zemlonsounds_; }
    void setzemlonsounds(bool on) { zemlonsounds_ = on; }
    // There is no sound device: every sound is skipped.
    void setnosounddevice() { sounddevice_ = false; }
    // A sound device opened again after it was lost: the tones sound again.
    void setsounddevicefound() { sounddevice_ = true; }
    // The sounds' volume in hundredths of a decibel, -10000 to 0.
    int32_t sndvolume() const { return sndvolume_; }
    void setsndvolume(int32_t volume) { sndvolume_ = volume; }
    bool noteplaying() const { return noteplaying_; }
    uint8_t storedoctave() const { return storedoctave_; }
    int32_t storedduration() const { return storedduration_; }
    void playnotes(const std::vector<double>& values, double duration, double octave);
    void playbeep();
    void playclick(double n);
    // The main window's timer has fired: the chord is over.
    void noteTimerTick();
    // A key in the main window cuts a sounding chord short.
    void endnotes();

    // The hooks, for the layers that build on the runtime.
    Speaker& speaker() { return *hooks_.speaker; }
    Sleeper& sleeper() { return *hooks_.sleeper; }
    EventPump& pump() { return *hooks_.pump; }
    std::string text(int index) const;
    const std::filesystem::path& workdir() const { return hooks_.workdir; }
    [[noreturn]] void endProcess(const std::string& message) {
        hooks_.terminator->endProcess(message);
        std::abort();
    }

private:
    char decimalseparator_ = ',';
    std::array<uint8_t, ramsize> ram_{};
    bool ramkept_ = false;
    std::string keybuffer_;
    std::string inputbuffer_;
    bool zemlonsounds_ = true;
    bool sounddevice_ = true;
    int32_t sndvolume_ = 0;
    bool noteplaying_ = false;
    bool notescut_ = false; // the sounding chord was ended by a key, not by its time
    uint8_t storedoctave_ = 1;
    int32_t storedduration_ = 1;
    uint64_t chordserial_ = 0; // counts the chords played, to tell whether another came meanwhile
    void screenChanged();
    void requiredatafile();
    const std::string& checkwave(const std::string& name) const;
    void playwaited(const std::string& name);

    RuntimeHooks hooks_;
    struct Defaults;
    std::unique_ptr<Defaults> defaults_;
    VirtualScreen screen_;
    std::mt19937_64 generator_;
    double storedrandom_ = 0;
    DataFile datafile_;
};

// The general number format: 15 significant digits, fixed or scientific.
std::string formatnum(double value, char decimalseparator);
