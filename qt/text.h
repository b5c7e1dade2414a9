#pragma once
// Windows-1250 text to a widget's text and back.
#include <QString>
#include <string>

#include "runtime/cp1250.h"

inline QString qtext(const std::string& text) {
    return QString::fromStdString(cp1250::toUtf8(text));
}
inline std::string fromQtext(const QString& text) {
    return cp1250::fromUtf8(text.toStdString());
}
// A screen line for a text box: a control character a print left in it (a line feed, a carriage return)
// shows as a blank, so that the box keeps one line per screen line.
inline QString qtextLine(const std::string& line) {
    std::string shown = line;
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 32) c = ' ';
    return qtext(shown);
}
