#pragma once
// The output's settings for OpenAL Soft, and how they reach it before its first use.
#include <string>
#include <string_view>

// What the program asks of OpenAL Soft's output: short mixing periods, so that a new sound and a stop
// are heard within milliseconds instead of behind some 60 ms of mixed audio, and the sound server tried
// first. `playerFiles` is the content of the player's own OpenAL Soft files (~/.alsoftrc,
// ~/.config/alsoft.conf, the file named in ALSOFT_CONF), which stay in force after ours; `driversChosen`
// says that the player chose the outputs in ALSOFT_DRIVERS.
std::string openAlOutputSettings(std::string_view playerFiles, bool driversChosen);
inline constexpr int outputPeriodFrames = 128;
inline constexpr int outputPeriods = 4;

// Hands the settings above to OpenAL Soft, which reads its configuration once, at its first use. Call it
// at the start of main(), before any other thread runs: it sets ALSOFT_CONF in the environment.
// Opening a device calls it too, for programs (tests) that did not.
void prepareOpenAlOutput();
