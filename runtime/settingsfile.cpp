#include "runtime/settingsfile.h"

#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <strings.h>
#include <vector>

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

std::string readWhole(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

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

} // namespace

bool SettingsFile::exists() const {
    std::error_code ec;
    return std::filesystem::is_regular_file(path_, ec);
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
    CSimpleIniA ini;
    if (ini.LoadFile(path_.c_str()) < 0) return defaultValue;
    const char* value = ini.GetValue(section.c_str(), key.c_str(), nullptr);
    if (!value) return defaultValue;
    return parseInteger(value).value_or(defaultValue);
}

bool SettingsFile::readBool(const std::string& section, const std::string& key, bool defaultValue) const {
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

std::string SettingsFile::readString(const std::string& section, const std::string& key) const {
    CSimpleIniA ini;
    if (ini.LoadFile(path_.c_str()) < 0) return {};
    const char* value = ini.GetValue(section.c_str(), key.c_str(), "");
    return trim(value).substr(0, 2047);
}

void SettingsFile::writeString(const std::string& section, const std::string& key, const std::string& value) {
    std::vector<std::string> lines = exists() ? splitLines(readWhole(path_)) : std::vector<std::string>{};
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
    if (writeFileSafely(path_, content) != 0) throw RuntimeError("Unable to write to " + path_.string());
}

void SettingsFile::writeInteger(const std::string& section, const std::string& key, long value) {
    writeString(section, key, std::to_string(value));
}

void SettingsFile::writeBool(const std::string& section, const std::string& key, bool value) {
    writeString(section, key, value ? "1" : "0");
}
