#pragma once
#include <QObject>
#include <functional>

#include "game/zemprog.h"

class QTimer;

// The hidden holder of the game's 20 ms clock. Its ticks arrive through the event loop, so the game
// sees them only when it turns the loop: between two polls of a key, the clock moves by at most one.
class TForm8 : public QObject, public Castimer {
    Q_OBJECT
public:
    explicit TForm8(std::function<void()> castimerTimer);
    void setEnabled(bool enabled) override;
    // Held (a window that the game waits behind is open), the clock stands still and the game's slowness
    // is not counted; let go, it runs on if the game has it on.
    void hold(bool held);

    QTimer* castimer = nullptr;

private:
    void apply();
    bool enabled_ = false;
    bool held_ = false;
};
