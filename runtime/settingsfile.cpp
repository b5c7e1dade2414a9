#include "runtime/settingsfile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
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

} // namespace

std::optional<std::string> SettingsFile::content() const {
    if (held_) {
        if (held_->failure) throw RuntimeError(*held_->failure);
        return held_->text;
    }
    std::error_code ec;
    if (std::filesystem::status(path_, ec).type() == std::filesystem::file_type::not_found)
        return std::nullopt;
    return readDataFile(path_, maxSettingsFile);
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
    if (writeFileSafely(path_, content) != 0) throw RuntimeError("Unable to write to " + path_.string());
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
    if (held.changed && writeFileSafely(file_.path_, *held.text) != 0)
        throw RuntimeError("Unable to write to " + file_.path_.string());
}

void SettingsFile::writeInteger(const std::string& section, const std::string& key, long value) {
    writeString(section, key, std::to_string(value));
}

void SettingsFile::writeBool(const std::string& section, const std::string& key, bool value) {
    writeString(section, key, value ? "1" : "0");
}
