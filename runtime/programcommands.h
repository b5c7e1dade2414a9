#pragma once
// What the windows of the lower layers (the keys, the input dialog, the review, the voice dialog) ask of
// the program as a whole. The shell implements it; tests pass a recording fake.
#include <string>

class ProgramCommands {
public:
    virtual ~ProgramCommands() = default;
    // Silences speech at once.
    virtual void stopspeech() = 0;
    // Opens the screen review and returns when it has closed; false when the program has switched the
    // review off. A failure inside the review is reported, not thrown. openingKey: the virtual key (Up or
    // Down) that asked for it and is still held, so that its repeats move nothing in the review; 0: none.
    virtual bool openreview(int openingKey) = 0;
    // Saves the memory image, releases the sound and ends the process. Returns only when the player stays
    // (the save failed and the player chose not to leave).
    virtual void exitProgram() = 0;
    // Whether the Start command has run once: the review opens only then.
    virtual bool hasProgramStarted() const = 0;
    // Whether the braille keyboard is on.
    virtual bool brailleKeyboardOn() const = 0;
    // Shows the message of a failure in a window event's work (a sound the bank lacks, a file not written).
    virtual void report(const std::string& message) = 0;
    // The main window's title (Windows-1250): said when a dialog is cancelled.
    virtual std::string mainTitle() const = 0;
    // The desktop's speech service failed or stopped answering: say so once, and speak with the
    // embedded voice from now on.
    virtual void systemVoiceFailed() = 0;
    // A dialog is about to speak: the stored voice is made current if none is yet, as the Start command
    // does, so that a message before the first game is heard too. A failure is reported.
    virtual void voiceNeeded() = 0;
};
