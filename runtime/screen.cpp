/*
 * Keeps the notetaker's screen as 24 lines and writes prints at the cursor, breaking text at
 * column 80, padding each touched line to 80 characters and scrolling the top line away past the
 * last row.
 */
#include "runtime/screen.h"

VirtualScreen::VirtualScreen() : lines_(screenrows) {}

void VirtualScreen::clear() {
    lines_.assign(screenrows, std::string());
}

void VirtualScreen::padLine(int row) {
    if (lines_[row].size() < screencolumns) lines_[row].resize(screencolumns, ' ');
}

void VirtualScreen::newline(int& column, int& row) {
    ++row;
    column = 0;
    if (row == screenrows) {
        // The screen never pauses when full: the top line is lost.
        lines_.erase(lines_.begin());
        lines_.emplace_back();
        row = screenrows - 1;
    }
}

void VirtualScreen::screenwrite(std::string_view text, uint8_t mode) {
    int column = cursor_.getcolumn();
    int row = cursor_.getrow();

    // With the cursor at column 75 and 10 characters, 5 fill this row and 5 start the next at
    // column 0; text ending exactly at 80 leaves the cursor there.
    while (text.size() + column > screencolumns) {
        const size_t piece = screencolumns - column;
        padLine(row);
        lines_[row].replace(column, piece, text.substr(0, piece));
        text.remove_prefix(piece);
        newline(column, row);
    }
    padLine(row);
    lines_[row].replace(column, text.size(), text);
    column += static_cast<int>(text.size());

    if (mode == sepnewline) {
        newline(column, row);
    } else if (mode == septab) {
        // A tab from column 73 on starts a new line; otherwise it moves to the next multiple of 8,
        // except that one column past a multiple moves by one: 9 goes to 10, 12 to 16.
        if (column >= 73) {
            newline(column, row);
        } else {
            const int m = column % 8;
            if (m == 1)
                column += 1;
            else if (m != 0)
                column += 8 - m;
        }
    }
    cursor_.setcolumn(static_cast<uint8_t>(column));
    cursor_.setrow(static_cast<uint8_t>(row));
}
