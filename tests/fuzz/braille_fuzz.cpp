// The braille table and the key map loaders on any bytes, and chords typed with what they loaded.
#include "input/braille.h"
#include "input/keys.h"
#include "runtime/errors.h"
#include "tests/fuzz/fuzzfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto path = fuzzFile("table", data, size);
    BrailleTables tables;
    try {
        loadbrailletable(path, tables);
        BrailleKeyboard keyboard(tables);
        for (const char* dots : {"1", "12", "3456", "6", " ", "123456"})
            keyboard.translatechord(dots);
    } catch (const RuntimeError&) {
    }
    EchoTable echoes;
    try {
        loadkeymap(path, echoes);
        for (int code = 0; code < 256; ++code)
            echolookup(echoes, static_cast<uint8_t>(code));
    } catch (const RuntimeError&) {
    }
    return 0;
}
