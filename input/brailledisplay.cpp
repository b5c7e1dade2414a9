/*
 * Shows the focused window's line on a braille display and passes the display's keys on to that
 * window. BrailleDisplay keeps the line, caret, pan offset and the enabled, focused and taken
 * flags. Each change ends in write(), which either gives the device back or takes it and writes
 * the width-sized slice at the offset. Keys from the device arrive through brailleKey, which
 * either pans or forwards the key to the current target.
 */
#include "input/brailledisplay.h"

#include <QString>
#include <algorithm>

#include "runtime/cp1250.h"

// Bit n stands for dot n+1: 5 (bits 0 and 2) gives "13".
std::string chordOf(int dots) {
    std::string chord;
    for (int dot = 1; dot <= 8; ++dot)
        if (dots & (1 << (dot - 1))) chord += static_cast<char>('0' + dot);
    return chord.empty() ? " " : chord;
}

BrailleDisplay::BrailleDisplay(BrailleDevice* device) {
    setDevice(device);
}

BrailleDisplay::~BrailleDisplay() {
    setDevice(nullptr);
}

void BrailleDisplay::setDevice(BrailleDevice* device) {
    // The old device is given back if taken and stops sending keys here before the new one is
    // hooked up; the destructor relies on this to unhook itself.
    if (device_) {
        if (taken_) device_->release();
        device_->setListener(nullptr);
    }
    taken_ = false;
    device_ = device;
    if (device_) device_->setListener(this);
    write();
}

void BrailleDisplay::setEnabled(bool on) {
    enabled_ = on;
    write();
}

void BrailleDisplay::setFocused(bool ours) {
    focused_ = ours;
    write();
}

void BrailleDisplay::show(const std::string& line, int caret, BrailleKeyTarget* target, bool fromStart) {
    line_ = QString::fromStdString(cp1250::toUtf8(line)).toStdWString();
    // A screen line is padded with blanks: they are no text to pan through.
    while (!line_.empty() && line_.back() == L' ' && static_cast<int>(line_.size()) > caret + 1)
        line_.pop_back();
    caret_ = caret;
    fromStart_ = fromStart;
    target_ = target;
    // Only the active window shows its line: the program has the focus, whatever the desktop has reported.
    if (target_) focused_ = true;
    panToCaret();
    write();
}

void BrailleDisplay::leave(const BrailleKeyTarget* target) {
    if (target != target_) return;
    target_ = nullptr;
    write();
}

void BrailleDisplay::refresh() {
    panToCaret();
    write();
}

void BrailleDisplay::panToCaret() {
    const int width = device_ ? device_->width() : 0;
    // Width 40, caret 85: offset 80. With no known width, no caret, or fromStart, the offset is 0.
    offset_ = width > 0 && caret_ >= 0 && !fromStart_ ? caret_ / width * width : 0;
}

bool BrailleDisplay::pan(int direction) {
    const int width = device_ ? device_->width() : 0;
    if (width <= 0) return false;
    // The caret may stand after the line's end, on a display of its own.
    const int last = std::max({0, static_cast<int>(line_.size()) - 1, caret_}) / width * width;
    const int moved = std::clamp(offset_ + direction * width, 0, std::max(last, offset_));
    if (moved == offset_) return false;
    offset_ = moved;
    write();
    return true;
}

void BrailleDisplay::write() {
    if (!active()) {
        if (taken_ && device_) device_->release();
        taken_ = false;
        return;
    }
    const int width = device_->width();
    // While the width is unknown nothing is taken; refresh() writes once it arrives.
    if (width <= 0) return;
    if (!taken_) {
        device_->take();
        taken_ = true;
    }
    // The min keeps substr from throwing when the offset lies past a shortened line.
    written_ = line_.substr(std::min<size_t>(offset_, line_.size()), width);
    // Caret 85 at offset 80 puts the cursor under cell 6; a caret outside the window gives none.
    writtenCursor_ = caret_ >= offset_ && caret_ < offset_ + width ? caret_ - offset_ + 1 : 0;
    device_->write(written_, writtenCursor_);
}

void BrailleDisplay::brailleKey(const BrailleKey& key) {
    if (!active()) return;
    switch (key.kind) {
    case BrailleKey::Kind::panLeft:
        pan(-1);
        break;
    case BrailleKey::Kind::panRight:
        pan(1);
        break;
    case BrailleKey::Kind::lineUp:
        if (target_) target_->lineUp();
        break;
    case BrailleKey::Kind::lineDown:
        if (target_) target_->lineDown();
        break;
    case BrailleKey::Kind::route:
        // Cell 5 at offset 80 routes to position 85.
        if (target_) target_->route(offset_ + key.value);
        break;
    case BrailleKey::Kind::dots:
        if (target_) target_->typeChord(chordOf(key.value));
        break;
    }
}
