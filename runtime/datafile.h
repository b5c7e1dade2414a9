#pragma once
// data.dta read byte by byte: items separated by commas and line ends.
#include <cstdio>
#include <filesystem>
#include <string>

class DataFile {
public:
    DataFile() = default;
    ~DataFile() { close(); }
    DataFile(const DataFile&) = delete;
    DataFile& operator=(const DataFile&) = delete;

    // Opens a regular file; fails with a RuntimeError naming the file and the cause otherwise.
    bool open(const std::filesystem::path& path);
    bool isOpen() const { return file_ != nullptr; }
    void rewind();
    void close();
    // The next item's text: bytes of code 32 or less are dropped, a carriage return ends it and is taken
    // with it, Ctrl+Z or the end of the file ends the data (an empty item). A failing read is a
    // RuntimeError.
    std::string nextItem();

private:
    int peekByte();
    FILE* file_ = nullptr;
    std::string name_;
};

// The item as a number with "." as the decimal point, whatever the locale; nothing when it is not one.
bool parseDataNumber(const std::string& item, double& value);
