#include "runtime/soundbank.h"

#include <algorithm>
#include <archive.h>
#include <archive_entry.h>
#include <cstring>
#include <memory>
#include <sndfile.h>

#include "runtime/datafiles.h"
#include "runtime/errors.h"

namespace {

// libsndfile reading from a string in memory.
struct MemoryFile {
    const std::string& bytes;
    sf_count_t position = 0;
};

sf_count_t memoryLength(void* data) {
    return static_cast<MemoryFile*>(data)->bytes.size();
}
sf_count_t memorySeek(sf_count_t offset, int whence, void* data) {
    auto* file = static_cast<MemoryFile*>(data);
    const sf_count_t size = file->bytes.size();
    sf_count_t target = whence == SEEK_SET   ? offset
                        : whence == SEEK_CUR ? file->position + offset
                                             : size + offset;
    file->position = std::clamp<sf_count_t>(target, 0, size);
    return file->position;
}
sf_count_t memoryRead(void* out, sf_count_t count, void* data) {
    auto* file = static_cast<MemoryFile*>(data);
    const sf_count_t available = std::min<sf_count_t>(count, file->bytes.size() - file->position);
    std::memcpy(out, file->bytes.data() + file->position, available);
    file->position += available;
    return available;
}
sf_count_t memoryWrite(const void*, sf_count_t, void*) {
    return 0;
}
sf_count_t memoryTell(void* data) {
    return static_cast<MemoryFile*>(data)->position;
}

// The library's own words for its last failure; it has none for some failures.
std::string errorText(archive* reader, const char* otherwise) {
    const char* text = archive_error_string(reader);
    return text && *text ? text : otherwise;
}

// A sound of a minute in 16-bit stereo at 192 kHz; no member of a bank is larger.
constexpr la_int64_t maxMember = 64 * 1024 * 1024;
constexpr size_t maxBank = 256 * 1024 * 1024;

} // namespace

Wave decodeWave(const std::string& bytes, const std::string& where) {
    MemoryFile file{bytes};
    SF_VIRTUAL_IO io{memoryLength, memorySeek, memoryRead, memoryWrite, memoryTell};
    SF_INFO info{};
    SNDFILE* sound = sf_open_virtual(&io, SFM_READ, &info, &file);
    if (!sound) throw RuntimeError(where + " is not a readable WAV file: " + sf_strerror(nullptr));
    std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> closer(sound, sf_close);
    const int type = info.format & SF_FORMAT_TYPEMASK;
    if (type != SF_FORMAT_WAV && type != SF_FORMAT_WAVEX) throw RuntimeError(where + " is not a WAV file");
    // A frame takes at least a byte of the member: a header that claims more frames than that lies, and
    // must not make the program reserve memory for them.
    if (info.channels < 1 || info.channels > 2 || info.samplerate <= 0 || info.samplerate > 192000 ||
        info.frames <= 0 || info.frames > static_cast<sf_count_t>(bytes.size()) / info.channels)
        throw RuntimeError(where + " has an unusable format (channels, rate or length)");
    Wave wave;
    wave.rate = info.samplerate;
    wave.channels = info.channels;
    wave.samples.resize(static_cast<size_t>(info.frames) * info.channels);
    const sf_count_t read = sf_readf_short(sound, wave.samples.data(), info.frames);
    if (read <= 0) throw RuntimeError(where + " holds no readable samples");
    wave.samples.resize(static_cast<size_t>(read) * info.channels);
    return wave;
}

SoundBank loadSoundBank(const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    // Read whole first, so that a pipe, a device, a folder or a file that cannot be read is refused with
    // its cause before the archive is looked at.
    const std::string content = readDataFile(path, maxBank);
    std::unique_ptr<archive, int (*)(archive*)> reader(archive_read_new(), archive_read_free);
    archive_read_support_format_tar(reader.get());
    archive_read_support_format_gnutar(reader.get());
    if (archive_read_open_memory(reader.get(), content.data(), content.size()) != ARCHIVE_OK)
        throw RuntimeError(name + ": " + errorText(reader.get(), "not a sound bank"));

    SoundBank bank;
    archive_entry* entry = nullptr;
    int status;
    while ((status = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK) {
        if (archive_entry_filetype(entry) != AE_IFREG) continue;
        const char* pathname = archive_entry_pathname(entry);
        if (!pathname) continue;
        const std::string member = pathname;
        const std::string base = member.substr(member.rfind('/') + 1);
        if (base.size() <= 4 || base.compare(base.size() - 4, 4, ".wav") != 0) continue;
        const la_int64_t size = archive_entry_size(entry);
        if (size < 0 || size > maxMember)
            throw RuntimeError(name + ", member " + member + ": too large to be a sound");
        // The member's real data, which may be shorter than its header says.
        std::string bytes;
        char buffer[65536];
        la_ssize_t got;
        while ((got = archive_read_data(reader.get(), buffer, sizeof buffer)) > 0 &&
               bytes.size() + static_cast<size_t>(got) <= static_cast<size_t>(size))
            bytes.append(buffer, static_cast<size_t>(got));
        if (got < 0)
            throw RuntimeError(name + ", member " + member + ": " + errorText(reader.get(), "damaged"));
        bank[base.substr(0, base.size() - 4)] = decodeWave(bytes, name + ", member " + member);
    }
    if (status != ARCHIVE_EOF) throw RuntimeError(name + ": " + errorText(reader.get(), "not a sound bank"));
    if (bank.empty()) throw RuntimeError(name + ": the bank holds no WAV files");
    return bank;
}
