#include "runtime/settingsfile.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

#include "runtime/datafiles.h"
#include "runtime/errors.h"
#include "runtime/safefile.h"

namespace {

std::string trim(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= 32)
        ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32)
        --end;
    return text.substr(begin, end - begin);
}

bool sameName(const std::string& a, const std::string& b) {
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

// A settings file is a few lines; anything much larger is not one.
constexpr size_t maxSettingsFile = 256 * 1024;

// Splits into lines, each keeping its own line end, so that an edit leaves the rest byte for byte.
std::vector<std::string> splitLines(const std::string& content) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        end = end == std::string::npos ? content.size() : end + 1;
        lines.push_back(content.substr(start, end - start));
        start = end;
    }
    return lines;
}

std::string withoutLineEnd(const std::string& line) {
    size_t end = line.size();
    while (end > 0 && (line[end - 1] == '\n' || line[end - 1] == '\r'))
        --end;
    return line.substr(0, end);
}

std::optional<std::string> sectionName(const std::string& line) {
    const std::string text = trim(withoutLineEnd(line));
    if (text.size() < 2 || text.front() != '[' || text.back() != ']') return std::nullopt;
    return trim(text.substr(1, text.size() - 2));
}

// The value of the key in the section: the first section of that name and the first key of that name in
// it, the same copy that a write replaces. Names compare without regard to letter case.
std::optional<std::string> lookup(const std::string& content, const std::string& section,
                                  const std::string& key) {
    bool inSection = false;
    for (const std::string& line : splitLines(content)) {
        if (auto name = sectionName(line)) {
            if (inSection) return std::nullopt;
            inSection = sameName(*name, section);
            continue;
        }
        if (!inSection) continue;
        const std::string text = withoutLineEnd(line);
        const size_t equals = text.find('=');
        if (equals != std::string::npos && sameName(trim(text.substr(0, equals)), key))
            return trim(text.substr(equals + 1));
    }
    return std::nullopt;
}

// Why the bytes are not the text a settings file holds (UTF-8 without NUL bytes), or nothing.
std::optional<std::string> notText(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead == 0) return "it holds a NUL byte at " + std::to_string(i) + ", so it is not text";
        // Each lead byte: how many bytes follow it, and the range the second byte must be in (the ranges
        // that keep out overlong forms, surrogates and code points beyond U+10FFFF).
        size_t follow = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (lead < 0x80) {
            follow = 0;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            follow = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            follow = 2;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            follow = 3;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            follow = SIZE_MAX;
        }
        bool valid = follow != SIZE_MAX && i + follow < bytes.size();
        for (size_t k = 1; valid && k <= follow; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            valid = k == 1 ? next >= low && next <= high : next >= 0x80 && next <= 0xBF;
        }
        if (!valid) return "its byte at " + std::to_string(i) + " is not UTF-8 text";
        i += follow + 1;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> SettingsFile::content() const {
    if (held_) {
        if (held_->failure) throw RuntimeError(*held_->failure);
        return held_->text;
    }
    std::error_code ec;
    if (std::filesystem::status(path_, ec).type() == std::filesystem::file_type::not_found)
        return std::nullopt;
    std::string text = readDataFile(path_, maxSettingsFile);
    // Rewritten, such a file would come back changed: it is kept and said, as one that cannot be read.
    if (const auto why = notText(text))
        throw RuntimeError("Cannot read " + path_.filename().string() + ": " + *why);
    return text;
}

std::optional<std::string> SettingsFile::problem() const {
    try {
        content();
        return std::nullopt;
    } catch (const RuntimeError& failure) {
        return std::string(failure.what());
    }
}

std::optional<std::string> SettingsFile::value(const std::string& section, const std::string& key) const {
    std::optional<std::string> text;
    try {
        text = content();
    } catch (const RuntimeError&) {
        return std::nullopt; // reported once at start-up; every value is its default meanwhile
    }
    return text ? lookup(*text, section, key) : std::nullopt;
}

bool SettingsFile::exists() const {
    // Anything of that name counts, readable or not: only a true first run writes a new file.
    std::error_code ec;
    return std::filesystem::symlink_status(path_, ec).type() != std::filesystem::file_type::not_found;
}

std::optional<long> SettingsFile::parseInteger(const std::string& raw) {
    const std::string text = trim(raw);
    if (text.empty()) return std::nullopt;
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* begin = text.c_str() + (hex ? 2 : 0);
    if (*begin == ' ' || (hex && (*begin == '-' || *begin == '+'))) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(begin, &end, hex ? 16 : 10);
    if (end == begin || *end != '\0' || errno == ERANGE) return std::nullopt;
    if (hex && value <= 0xFFFFFFFFLL)
        return static_cast<long>(static_cast<int32_t>(static_cast<uint32_t>(value)));
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<long>(value);
}

long SettingsFile::readInteger(const std::string& section, const std::string& key, long defaultValue) const {
    const auto text = value(section, key);
    return text ? parseInteger(*text).value_or(defaultValue) : defaultValue;
}

bool SettingsFile::readBool(const std::string& section, const std::string& key, bool defaultValue) const {
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

std::string SettingsFile::readString(const std::string& section, const std::string& key) const {
    return value(section, key).value_or(std::string()).substr(0, 2047);
}

void SettingsFile::writeString(const std::string& section, const std::string& key, const std::string& value) {
    // A file that is there but cannot be read is never replaced: it may hold the player's settings.
    std::optional<std::string> old;
    try {
        old = content();
    } catch (const RuntimeError& failure) {
        throw RuntimeError("Unable to write to " + path_.string() + ": " + failure.what());
    }
    std::vector<std::string> lines = old ? splitLines(*old) : std::vector<std::string>{};
    std::string eol = "\r\n";
    if (!lines.empty() && lines.front().size() >= 1 && lines.front().back() == '\n' &&
        (lines.front().size() < 2 || lines.front()[lines.front().size() - 2] != '\r'))
        eol = "\n";
    const std::string entry = key + "=" + value;

    bool inSection = false;
    size_t insertAt = std::string::npos; // after the last line of the section that is not blank
    bool done = false;
    for (size_t i = 0; i < lines.size() && !done; ++i) {
        if (auto name = sectionName(lines[i])) {
            if (inSection) break;
            inSection = sameName(*name, section);
            if (inSection) insertAt = i + 1;
            continue;
        }
        if (!inSection) continue;
        const std::string text = withoutLineEnd(lines[i]);
        if (!trim(text).empty()) insertAt = i + 1;
        const size_t equals = text.find('=');
        if (equals != std::string::npos && sameName(trim(text.substr(0, equals)), key)) {
            const std::string ending = lines[i].substr(text.size());
            lines[i] = entry + (ending.empty() ? eol : ending);
            done = true;
        }
    }
    if (!done) {
        if (!lines.empty() && lines.back().back() != '\n') lines.back() += eol;
        if (insertAt != std::string::npos) {
            lines.insert(lines.begin() + static_cast<long>(insertAt), entry + eol);
        } else {
            lines.push_back("[" + section + "]" + eol);
            lines.push_back(entry + eol);
        }
    }

    std::string content;
    for (const auto& line : lines)
        content += line;
    if (held_) {
        held_->text = std::move(content);
        held_->changed = true;
        return;
    }
    if (const int error = writeFileMakingFolder(path_, content))
        throw RuntimeError("Unable to write to " + path_.string() + ": " + std::strerror(error));
}

SettingsFile::Operation::Operation(const SettingsFile& file) : file_(file), owner_(!file.held_) {
    if (!owner_) return;
    Held held;
    try {
        held.text = file_.content();
    } catch (const RuntimeError& failure) {
        held.failure = failure.what();
    }
    file_.held_ = std::move(held);
}

SettingsFile::Operation::~Operation() {
    if (owner_) file_.held_.reset();
}

void SettingsFile::Operation::finish() {
    if (!owner_ || !file_.held_) return;
    const Held held = std::move(*file_.held_);
    file_.held_.reset();
    if (!held.changed) return;
    if (const int error = writeFileMakingFolder(file_.path_, *held.text))
        throw RuntimeError("Unable to write to " + file_.path_.string() + ": " + std::strerror(error));
}

void SettingsFile::writeInteger(const std::string& section, const std::string& key, long value) {
    writeString(section, key, std::to_string(value));
}

void SettingsFile::writeBool(const std::string& section, const std::string& key, bool value) {
    writeString(section, key, value ? "1" : "0");
}
