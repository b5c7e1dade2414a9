#pragma once
// A settings file in the Windows profile format. Every read or write opens the file and closes it again,
// and every write reaches the disk at once; within an Operation, the file is read once and its writes
// reach the disk together when it finishes.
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

    // The reads and writes of one operation (loading or storing a group of settings) against a single
    // reading of the file. finish() writes what was changed, once; an operation left without finish()
    // writes nothing.
    class Operation {
    public:
        // Within an operation already going on, a new one is part of it.
        explicit Operation(const SettingsFile& file);
        ~Operation();
        Operation(const Operation&) = delete;
        Operation& operator=(const Operation&) = delete;
        // Fails with a RuntimeError "Unable to write to <path>".
        void finish();

    private:
        const SettingsFile& file_;
        bool owner_;
    };

private:
    struct Held {
        std::optional<std::string> text;    // nothing: there is no file
        std::optional<std::string> failure; // why the file could not be read
        bool changed = false;
    };
    // The file's text; nothing when there is no file. Fails when it is there but cannot be read.
    std::optional<std::string> content() const;
    std::optional<std::string> value(const std::string& section, const std::string& key) const;

    std::filesystem::path path_;
    mutable std::optional<Held> held_; // while an Operation is going on
};
