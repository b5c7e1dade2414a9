// Generates the default sound bank: a tar archive of WAV files, one per wave item.
//
// Tone items snd<position><octave> hold exactly one cycle of 64 samples: played looped at a rate of
// 64 x v samples per second they sound at v Hz. A single whole cycle joins itself seamlessly, so the
// loop point never clicks. Each octave has its own timbre, so the game's signals are told apart by ear.
#include <archive.h>
#include <archive_entry.h>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr double pi = 3.14159265358979323846;

std::string wavBytes(const std::vector<double>& samples, int rate) {
    auto put16 = [](std::string& out, uint16_t v) {
        out += static_cast<char>(v & 0xFF);
        out += static_cast<char>(v >> 8);
    };
    auto put32 = [&](std::string& out, uint32_t v) {
        put16(out, static_cast<uint16_t>(v & 0xFFFF));
        put16(out, static_cast<uint16_t>(v >> 16));
    };
    const uint32_t dataSize = static_cast<uint32_t>(samples.size() * 2);
    std::string out = "RIFF";
    put32(out, 36 + dataSize);
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, 1); // mono
    put32(out, static_cast<uint32_t>(rate));
    put32(out, static_cast<uint32_t>(rate * 2));
    put16(out, 2);
    put16(out, 16);
    out += "data";
    put32(out, dataSize);
    for (double s : samples) {
        const double clamped = std::fmax(-1.0, std::fmin(1.0, s));
        put16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(clamped * 32767))));
    }
    return out;
}

// One cycle of a tone with the given harmonic amplitudes, scaled to the given peak.
std::vector<double> toneCycle(const std::vector<double>& harmonics, double peak) {
    std::vector<double> cycle(64);
    double highest = 0;
    for (int i = 0; i < 64; ++i) {
        double s = 0;
        for (size_t h = 0; h < harmonics.size(); ++h)
            s += harmonics[h] * std::sin(2 * pi * (h + 1) * i / 64.0);
        cycle[i] = s;
        highest = std::fmax(highest, std::fabs(s));
    }
    for (double& s : cycle)
        s *= peak / highest;
    return cycle;
}

// A short sound with a smooth start and end, so that it never clicks on its own.
std::vector<double> shaped(int rate, double seconds, double attack, double release,
                           const std::vector<std::pair<double, double>>& partials, double decay) {
    const int count = static_cast<int>(rate * seconds);
    std::vector<double> samples(count);
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / rate;
        double s = 0;
        for (const auto& [frequency, amplitude] : partials)
            s += amplitude * std::sin(2 * pi * frequency * t);
        double envelope = std::exp(-decay * t);
        if (t < attack) envelope *= 0.5 - 0.5 * std::cos(pi * t / attack);
        if (t > seconds - release) envelope *= 0.5 - 0.5 * std::cos(pi * (seconds - t) / release);
        samples[i] = s * envelope;
    }
    return samples;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: makesounds OUTPUT.dat\n");
        return 2;
    }
    std::vector<std::pair<std::string, std::string>> members;

    // Four tones may sound together; each stays low enough that a chord of four does not clip.
    const double tonePeak = 0.22;
    const std::vector<std::pair<int, std::vector<double>>> octaves = {
        {1, {1.0, 0.12}},                           // soft, almost a pure sine
        {3, {1.0, 0.0, 0.28, 0.0, 0.1, 0.0, 0.04}}, // hollow and warm, odd harmonics
        {5, {1.0, 0.45, 0.25, 0.14, 0.08, 0.04}},   // bright
    };
    const int toneRate = 64 * 440; // at its own rate a tone item sounds at 440 Hz
    for (const auto& [octave, harmonics] : octaves)
        for (int position = 1; position <= 4; ++position)
            members.emplace_back("snd" + std::to_string(position) + std::to_string(octave) + ".wav",
                                 wavBytes(toneCycle(harmonics, tonePeak), toneRate));

    const int rate = 22050;
    members.emplace_back("beep.wav",
                         wavBytes(shaped(rate, 0.09, 0.005, 0.025, {{880, 0.35}, {1760, 0.05}}, 4), rate));
    members.emplace_back("click2.wav",
                         wavBytes(shaped(rate, 0.008, 0.0005, 0.004, {{2500, 0.4}}, 300), rate));
    members.emplace_back(
        "click16.wav", wavBytes(shaped(rate, 0.018, 0.0008, 0.008, {{1150, 0.4}, {2300, 0.12}}, 180), rate));

    archive* writer = archive_write_new();
    archive_write_set_format_pax_restricted(writer);
    if (archive_write_open_filename(writer, argv[1]) != ARCHIVE_OK) {
        std::fprintf(stderr, "makesounds: %s\n", archive_error_string(writer));
        return 1;
    }
    for (const auto& [name, bytes] : members) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, name.c_str());
        archive_entry_set_size(entry, static_cast<la_int64_t>(bytes.size()));
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        archive_entry_set_mtime(entry, 0, 0); // the same bank on every build
        archive_write_header(writer, entry);
        archive_write_data(writer, bytes.data(), bytes.size());
        archive_entry_free(entry);
    }
    const bool ok = archive_write_close(writer) == ARCHIVE_OK;
    archive_write_free(writer);
    return ok ? 0 : 1;
}
