#include "input/windowkeys.h"

#include <QKeyEvent>

#include "input/brailledisplay.h"

unsigned HeldKeyFilter::scanCodeOf(const QKeyEvent& event) const {
    return by_ == By::scanCode ? event.nativeScanCode() : 0;
}

bool HeldKeyFilter::isNewPress(const QKeyEvent& event) {
    return !event.isAutoRepeat() && held_.press(scanCodeOf(event), event.key());
}

bool HeldKeyFilter::isRelease(const QKeyEvent& event) {
    if (event.isAutoRepeat()) return false;
    held_.release(scanCodeOf(event), event.key());
    return true;
}

void followBrailleFocus(const QEvent& event, BrailleDisplay* display, const BrailleKeyTarget* window,
                        const std::function<void()>& showLine) {
    if (event.type() == QEvent::WindowActivate) showLine();
    if (event.type() == QEvent::WindowDeactivate && display) display->leave(window);
}
