#include "runtime/datafile.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "runtime/datafiles.h"
#include "runtime/errors.h"

namespace {
constexpr size_t maxItem = 400;
} // namespace

bool DataFile::open(const std::filesystem::path& path) {
    close();
    const int fd = openDataFile(path);
    name_ = path.filename().string();
    file_ = ::fdopen(fd, "rb");
    if (!file_) ::close(fd);
    return file_ != nullptr;
}

void DataFile::rewind() {
    if (file_) std::rewind(file_);
}

void DataFile::close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

int DataFile::peekByte() {
    const int byte = std::fgetc(file_);
    if (byte != EOF) std::ungetc(byte, file_);
    return byte;
}

std::string DataFile::nextItem() {
    std::string item;
    auto ended = [](int byte) { return byte == EOF || byte == 26; };
    int last = -1;
    while (!ended(peekByte()) && peekByte() != '\r' && last != ',') {
        last = std::fgetc(file_);
        // No number is this long; the rest of an overlong item is read past, not kept.
        if (last != ',' && last > 32 && item.size() < maxItem) item += static_cast<char>(last);
    }
    const int next = peekByte();
    if (next == '\r') std::fgetc(file_);
    // A read that failed is no end of the data.
    if (std::ferror(file_)) throw RuntimeError("Cannot read " + name_ + ": " + std::strerror(errno));
    return item;
}

bool parseDataNumber(const std::string& item, double& value) {
    // Sign, digits with at most one point, an optional exponent; nothing else (no "inf", no hex).
    size_t i = 0;
    if (i < item.size() && (item[i] == '+' || item[i] == '-')) ++i;
    const size_t mantissa = i;
    size_t digits = 0;
    bool point = false;
    for (; i < item.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(item[i])))
            ++digits;
        else if (item[i] == '.' && !point)
            point = true;
        else
            break;
    }
    if (digits == 0) return false;
    if (i < item.size() && (item[i] == 'e' || item[i] == 'E')) {
        ++i;
        if (i < item.size() && (item[i] == '+' || item[i] == '-')) ++i;
        size_t exponentDigits = 0;
        while (i < item.size() && std::isdigit(static_cast<unsigned char>(item[i])))
            ++i, ++exponentDigits;
        if (exponentDigits == 0) return false;
    }
    if (i != item.size()) return false;
    const char* begin = item.data() + mantissa;
    // "2.5" is 2.5 whatever the player's locale: the point becomes the locale's own decimal point for
    // strtod. (Not a string stream, whose locale machinery alone would double the page's download; not
    // std::from_chars, which not every standard library has for doubles.)
    std::string number(begin, item.data() + item.size());
    const char* localPoint = std::localeconv()->decimal_point;
    if (const size_t dot = number.find('.'); dot != std::string::npos && localPoint && std::strcmp(localPoint, ".") != 0)
        number.replace(dot, 1, localPoint);
    char* end = nullptr;
    value = std::strtod(number.c_str(), &end);
    // A number too large for a double is no number here (strtod would make it infinite).
    if (end != number.c_str() + number.size() || !std::isfinite(value)) return false;
    if (mantissa == 1 && item[0] == '-') value = -value;
    return true;
}
