#pragma once
// The player's braille display through BRLTTY's BrlAPI. The connection lives on a thread of its own, so that
// a BRLTTY that is missing, slow or never answers costs the program nothing: start-up and exit never wait
// for it, and the display is simply not there.
#include <functional>
#include <memory>

#include "input/brailledisplay.h"
#include "runtime/hooks.h"

class BrlapiDevice : public BrailleDevice {
public:
    // post runs a call on the main thread (the keys and the display's size arrive through it). The
    // connection is made in the background at once; BRLAPI_HOST names the server as for every client.
    explicit BrlapiDevice(Poster post);
    // Returns at once: a connection still being made is left to end with the process.
    ~BrlapiDevice() override;

    int width() const override;
    void take() override;
    void release() override;
    void write(const std::wstring& text, int cursor) override;
    void setListener(BrailleKeyListener* listener) override;
    // Called on the main thread when the display's size became known, or the display went away.
    void setChanged(std::function<void()> changed);

private:
    struct Worker;
    std::shared_ptr<Worker> worker_;
};
