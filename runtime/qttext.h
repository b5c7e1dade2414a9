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
