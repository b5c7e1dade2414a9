#include "qt/gameclock.h"

#include <QTimer>

TForm8::TForm8(std::function<void()> castimerTimer) {
    setObjectName("TForm8");
    castimer = new QTimer(this);
    castimer->setObjectName("castimer");
    castimer->setInterval(20);
    castimer->setTimerType(Qt::PreciseTimer);
    connect(castimer, &QTimer::timeout, this, std::move(castimerTimer));
}

void TForm8::setEnabled(bool enabled) {
    enabled_ = enabled;
    apply();
}

void TForm8::hold(bool held) {
    held_ = held;
    apply();
}

void TForm8::apply() {
    const bool running = enabled_ && !held_;
    if (running && !castimer->isActive()) castimer->start();
    if (!running) castimer->stop();
}
