#pragma once
// The fuzzers' input as a file, since the loaders read files: one file per process, rewritten each time.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

// A folder of its own for the process, removed again when the process ends normally.
struct FuzzFolder {
    FuzzFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kalvo-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~FuzzFolder() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
};

inline std::filesystem::path fuzzFile(const char* name, const uint8_t* data, size_t size) {
    static const FuzzFolder folder;
    const auto path = folder.path / name;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    return path;
}
