#pragma once
// The sound bank sounds.dat: a tar archive whose members NAME.wav are the wave items NAME.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

struct Wave {
    int rate = 0;                 // the item's own playback rate, samples per second
    int channels = 1;             // 1 or 2
    std::vector<int16_t> samples; // interleaved
};

using SoundBank = std::map<std::string, Wave>;

// Fails with a RuntimeError naming the file and, where one is at fault, the member.
SoundBank loadSoundBank(const std::filesystem::path& path);
Wave decodeWave(const std::string& bytes, const std::string& where);
