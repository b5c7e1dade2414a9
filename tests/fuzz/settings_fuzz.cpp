// The settings file on any bytes: reading never fails, and a value written reads back as written.
#include <string>

#include "runtime/errors.h"
#include "runtime/settingsfile.h"
#include "tests/fuzz/fuzzfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SettingsFile settings(fuzzFile("kalvo.ini", data, size));
    settings.readInteger("voice", "voiceallowed", 1);
    settings.readString("Voice", "person");
    try {
        settings.writeString("Voice", "speed", "123");
        if (settings.readString("Voice", "speed") != "123") __builtin_trap();
        settings.writeInteger("environment", "language", 2000);
        if (settings.readInteger("environment", "language", 0) != 2000) __builtin_trap();
        if (settings.readString("Voice", "speed") != "123") __builtin_trap();
    } catch (const RuntimeError&) {
    }
    return 0;
}
