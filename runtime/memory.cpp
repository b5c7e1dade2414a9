#include <cerrno>
#include <cstring>

#include "runtime/datafiles.h"
#include "runtime/safefile.h"
#include "runtime/zemcommands.h"

namespace {

// Addresses wrap around the 64 KiB memory, so no address can reach outside it.
size_t ramaddress(double address) {
    return static_cast<size_t>(lowbits(address, ramsize));
}

std::string systemError(const std::string& what, const std::filesystem::path& path, int error) {
    return what + " " + path.string() + ": " + std::strerror(error);
}

} // namespace

uint8_t Runtime::peek(double address) const {
    return ram_[ramaddress(address)];
}

void Runtime::poke(double address, double value) {
    ram_[ramaddress(address)] = static_cast<uint8_t>(lowbits(value, 256));
}

void Runtime::loadram() {
    ram_.fill(0);
    const auto path = rampath();
    std::error_code ec;
    if (std::filesystem::status(path, ec).type() == std::filesystem::file_type::not_found) return;
    std::string image;
    try {
        // One byte more than an image holds shows a file too long for one.
        image = readDataFilePrefix(path, ramsize + 1);
        if (image.size() != ramsize)
            throw RuntimeError("Cannot read " + path.filename().string() + ": it is " +
                               (image.size() > ramsize ? "longer than " + std::to_string(ramsize) + " bytes"
                                                       : std::to_string(image.size()) + " bytes long") +
                               ", and the game's memory is " + std::to_string(ramsize));
    } catch (const RuntimeError& failure) {
        // The image holds the player's levels: one that could not be read must not be saved over.
        ramkept_ = true;
        throw RuntimeError(std::string(failure.what()) +
                           ". The file is kept as it is; the game's memory will not be saved this time.");
    }
    std::copy(image.begin(), image.end(), ram_.begin());
    // A whole image in the place of one that could not be read: the levels are the player's again.
    ramkept_ = false;
}

void Runtime::saveramquietly() {
    try {
        saveram();
    } catch (const RuntimeError&) {
    }
}

void Runtime::saveram() {
    if (ramkept_) return;
    // Written beside the old image and renamed over it: a crash or a full disk while saving must never
    // leave a short or mixed image that loses the player's levels.
    const auto path = rampath();
    const int error = writeFileMakingFolder(
        path, std::string_view(reinterpret_cast<const char*>(ram_.data()), ram_.size()));
    if (error) throw RuntimeError(systemError("Cannot save", path, error));
    if (hooks_.memorySaved) hooks_.memorySaved();
}
