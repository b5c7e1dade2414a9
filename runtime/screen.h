#pragma once
// The 24 x 80 text screen of the emulated notetaker, with its cursor.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int screenrows = 24;
inline constexpr int screencolumns = 80;

// Separator modes of a print: what follows the text.
inline constexpr uint8_t sepnewline = 0;
inline constexpr uint8_t sepnone = 1;
inline constexpr uint8_t septab = 2;

class tscrcursor {
public:
    uint8_t getcolumn() const { return column_; }
    void setcolumn(uint8_t column) { column_ = column; }
    uint8_t getrow() const { return row_; }
    void setrow(uint8_t row) { row_ = row; }

private:
    uint8_t column_ = 0; // 0..80; 80 means the line is full
    uint8_t row_ = 0;    // 0..23
};

class VirtualScreen {
public:
    VirtualScreen();

    // Writes at the cursor, wrapping at column 80 and scrolling past row 23, then applies the separator.
    void screenwrite(std::string_view text, uint8_t mode);
    // Empties every line (the main window's start-up).
    void clear();

    // A line is empty until something is written on it, then exactly 80 characters.
    const std::vector<std::string>& lines() const { return lines_; }
    tscrcursor& cursor() { return cursor_; }
    const tscrcursor& cursor() const { return cursor_; }

private:
    void newline(int& column, int& row);
    void padLine(int row);

    std::vector<std::string> lines_;
    tscrcursor cursor_;
};
