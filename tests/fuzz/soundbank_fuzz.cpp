// The sound bank loader on any bytes: a failure is a message, never a crash or a huge allocation.
#include "runtime/errors.h"
#include "runtime/soundbank.h"
#include "tests/fuzz/fuzzfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const SoundBank bank = loadSoundBank(fuzzFile("sounds.dat", data, size));
        for (const auto& [name, wave] : bank)
            if (wave.samples.empty() || wave.channels < 1 || wave.channels > 2) __builtin_trap();
    } catch (const RuntimeError&) {
    }
    try {
        decodeWave(std::string(reinterpret_cast<const char*>(data), size), "member");
    } catch (const RuntimeError&) {
    }
    return 0;
}
