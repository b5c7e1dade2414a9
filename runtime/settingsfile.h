#pragma once
// A settings file in the Windows profile format. Every operation opens the file, reads or writes, and
// closes it again: nothing is cached, and every write reaches the disk at once.
#include <filesystem>
#include <optional>
#include <string>

class SettingsFile {
public:
    explicit SettingsFile(std::filesystem::path path) : path_(std::move(path)) {}

    const std::filesystem::path& path() const { return path_; }
    bool exists() const;
    // Why a file that is there cannot be read (not a regular file, no permission, too large), or nothing.
    // Such a file reads as all defaults and is never written.
    std::optional<std::string> problem() const;

    // Section and key names are compared without regard to letter case; where a section or a key appears
    // twice, the first copy counts, as it is the one a write changes. A value of more than two
    // characters starting with "0x" reads as hexadecimal; anything that is not an integer gives the default.
    long readInteger(const std::string& section, const std::string& key, long defaultValue) const;
    bool readBool(const std::string& section, const std::string& key, bool defaultValue) const;
    std::string readString(const std::string& section, const std::string& key) const;

    // Replaces the value in place, or appends the key at the end of its section, or the section at the end
    // of the file; the rest of the file stays byte for byte. The new file is written beside the old one
    // and renamed over it. Fails with a RuntimeError "Unable to write to <path>".
    void writeString(const std::string& section, const std::string& key, const std::string& value);
    void writeInteger(const std::string& section, const std::string& key, long value);
    void writeBool(const std::string& section, const std::string& key, bool value);

    // The whole integer, or nothing when the text is not one.
    static std::optional<long> parseInteger(const std::string& text);

private:
    // The file's text; nothing when there is no file. Fails when it is there but cannot be read.
    std::optional<std::string> content() const;
    std::optional<std::string> value(const std::string& section, const std::string& key) const;

    std::filesystem::path path_;
};
