// The data file and the memory image on any bytes.
#include "runtime/errors.h"
#include "runtime/zemcommands.h"
#include "tests/fuzz/fuzzfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DataFile file;
    try {
        if (file.open(fuzzFile("data.dta", data, size))) {
            // The cap bounds the loop on any input. An empty item stops it sooner, after that item
            // has also been parsed.
            for (int item = 0; item < 10000; ++item) {
                const std::string text = file.nextItem();
                double value = 0;
                parseDataNumber(text, value);
                if (text.empty()) break;
            }
        }
    } catch (const RuntimeError&) {
    }
    // The same bytes are written again as ram.dat, and the runtime's work folder is set to that
    // file's folder, so loadram reads the fuzz input.
    const auto ram = fuzzFile("ram.dat", data, size);
    Runtime runtime({.workdir = ram.parent_path()});
    try {
        runtime.loadram();
    } catch (const RuntimeError&) {
    }
    return 0;
}
