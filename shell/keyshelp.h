#pragma once
// The keys window's text: the main window's keys, the game's letters, the dialogs' and the review's keys
// and the braille chords, in the interface language.
#include <string>
#include <vector>

// The window's lines (Windows-1250), one fact a line, for walking line by line.
std::vector<std::string> keysHelp(int languagebase);
