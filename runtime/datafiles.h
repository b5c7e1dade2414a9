#pragma once
// Opening the program's data files safely: only a regular file is read, a pipe or a device never blocks
// the program, and no file is read past a size that fits its format. Every failure names the file and
// says the cause in words.
#include <cstddef>
#include <filesystem>
#include <string>

// Opens a regular file for reading and returns its descriptor. Fails with a RuntimeError
// "Cannot read NAME: CAUSE" (the system's words, or "it is a folder", "it is not a file but a pipe or a
// device").
int openDataFile(const std::filesystem::path& path);

// The whole file, which must be a regular file of at most maxBytes; a larger one fails with
// "Cannot read NAME: it is larger than N KiB".
std::string readDataFile(const std::filesystem::path& path, size_t maxBytes);

// The file's first maxBytes at most; the rest, if any, is not read.
std::string readDataFilePrefix(const std::filesystem::path& path, size_t maxBytes);

// A line of a data file as a message may show it: printable characters only, at most 40 of them.
std::string printableExcerpt(const std::string& line);
