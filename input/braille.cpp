/*
 * Loads the braille table and the key map from small text files and turns held letter keys into
 * braille cells and their text. The table file is read section by section: "prefixes" fills the
 * prefix slots, while "characters" and any section whose name begins with "#" fill the character
 * slots, each entry remembering its section. BrailleKeyboard reads a chord from the held keys, and
 * translatechord first checks it against the prefixes. It then looks for a character whose section
 * matches the prefix still pending.
 */
#include "input/braille.h"

#include "input/keys.h"
#include "runtime/datafiles.h"
#include "runtime/errors.h"

namespace {

// The braille table and the key maps are small text files; anything larger is not one of them.
constexpr size_t maxTextFile = 256 * 1024;

// Lines of a file, without their line ends.
class LineReader {
public:
    // The whole file is read at once, limited to maxTextFile bytes; next() then hands out its
    // lines, numbered from 1 for error messages.
    explicit LineReader(const std::filesystem::path& path) : content_(readDataFile(path, maxTextFile)) {}
    bool next(std::string& line) {
        if (position_ >= content_.size()) return false;
        size_t end = content_.find('\n', position_);
        if (end == std::string::npos) end = content_.size();
        line = content_.substr(position_, end - position_);
        // A last line without a newline leaves position_ past the end, so the next call returns
        // false; a file ending in a newline yields no empty last line.
        position_ = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ++number_;
        return true;
    }
    int number() const { return number_; }

private:
    std::string content_;
    size_t position_ = 0;
    int number_ = 0;
};

// Split at the first "="; a line without one is its own name and dot string.
std::pair<std::string, std::string> split(const std::string& line) {
    // "#cap=6" splits into {"#cap", "6"}; "ab" gives {"ab", "ab"}.
    const size_t equals = line.find('=');
    if (equals == std::string::npos) return {line, line};
    return {line.substr(0, equals), line.substr(equals + 1)};
}

} // namespace

void loadbrailletable(const std::filesystem::path& path, BrailleTables& tables) {
    // Only the character count starts over here; the prefix count starts over when a "prefixes"
    // section is read.
    tables.charcount = 0;
    LineReader reader(path);
    std::string line;
    // Lines before the first "[" header are skipped.
    bool more = reader.next(line);
    while (more && (line.empty() || line[0] != '['))
        more = reader.next(line);
    while (more) {
        // The name is the header without its first and last character, whatever they are.
        const std::string name = line.size() >= 2 ? line.substr(1, line.size() - 2) : std::string();
        if (name == "prefixes") tables.prefixcount = 0;
        // Reading stops at the next header, which the outer loop takes as its section; sections
        // with other names are read through and dropped.
        while ((more = reader.next(line)) && (line.empty() || line[0] != '[')) {
            if (name == "prefixes") {
                // Excess prefixes do not fit the table and are dropped.
                if (line.empty() || line[0] != '#' || tables.prefixcount >= 10) continue;
                auto [prefix, dots] = split(line);
                // Pre-increment fills slots 1 to 10, leaving slot 0 unused.
                tables.prefixtable[++tables.prefixcount] = {prefix, dots};
            } else if (name == "characters" || (!name.empty() && name[0] == '#')) {
                if (line.empty() || tables.charcount >= 255) continue;
                auto [text, dots] = split(line);
                // Entries of a "#..." section keep its name, so they match only while that prefix
                // is pending.
                tables.chartable[++tables.charcount] = {name == "characters" ? std::string() : name, text,
                                                        dots};
            }
        }
    }
}

void loadkeymap(const std::filesystem::path& path, EchoTable& echotable) {
    LineReader reader(path);
    std::string line;
    uint8_t slot = 0;
    while (reader.next(line)) {
        if (line.empty()) continue;
        const size_t equals = line.find('=');
        // Without "=" the code is empty and is rejected below.
        const std::string code = line.substr(0, equals == std::string::npos ? 0 : equals);
        long value = 0;
        size_t used = 0;
        try {
            // The whole code must be used: "65" passes, "65x" stops at 2 characters and fails, and
            // an out-of-range number throws and fails too.
            value = std::stol(code, &used);
        } catch (const std::exception&) {
            used = 0;
        }
        if (code.empty() || used != code.size())
            throw RuntimeError(path.filename().string() + ", line " + std::to_string(reader.number()) +
                               ": '" + printableExcerpt(code) + "' is not a valid integer value");
        // Only the low byte is kept: 321 is stored as 65.
        echotable[slot] = {static_cast<uint8_t>(value & 0xFF), line.substr(equals + 1)};
        ++slot; // after slot 255 comes slot 0 again
    }
}

void BrailleKeyboard::readchord(const KeyStateTracker& keys) {
    static const std::array<std::pair<int, char>, 6> dotkeys = {
        {{'F', '1'}, {'D', '2'}, {'S', '3'}, {'J', '4'}, {'K', '5'}, {'L', '6'}}};
    std::string dots;
    // Keys are checked in dot order, so F and J held give "14".
    for (const auto& [key, dot] : dotkeys)
        if (keys.isDown(key)) dots += dot;
    if (!dots.empty()) {
        chord = dots;
    } else {
        // With no dot key held, the space bar gives " " and no key gives ""; either one drops a
        // pending prefix.
        chord = keys.isDown(vk::space) ? " " : "";
        pendingprefix.clear();
    }
}

std::string BrailleKeyboard::translatechord(const std::string& dots) {
    if (dots == " ") {
        pendingprefix.clear();
        return " ";
    }
    // Prefix cells are matched first; a match only records the prefix.
    for (int slot = 1; slot <= tables_.prefixcount; ++slot)
        if (tables_.prefixtable[slot].dots == dots) {
            pendingprefix = tables_.prefixtable[slot].name;
            return {};
        }
    for (int slot = 1; slot <= tables_.charcount; ++slot) {
        const brlchartype& entry = tables_.chartable[slot];
        // A plain entry matches only when no prefix is pending, and a prefixed entry only under
        // its own prefix.
        if (entry.dots == dots && entry.section == pendingprefix) {
            // "#cap" applies to one character; other prefixes stay pending after a match.
            if (pendingprefix == "#cap") pendingprefix.clear();
            return entry.text;
        }
    }
    // An unknown cell types nothing and leaves the pending prefix as it was.
    return {};
}
