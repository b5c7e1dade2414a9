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
    if (enabled && !castimer->isActive()) castimer->start();
    if (!enabled) castimer->stop();
}
