/*
 * Checks the loading of the sound bank, a tar archive of WAV members. The built bank must hold
 * every item the runtime asks for, with each tone a single 64-sample cycle. A damaged bank must
 * throw a runtime error whose message names the file and the particular fault. Helpers build bad
 * banks in memory with libarchive, read a saved corpus file, or assemble a small AIFF sound.
 */
#include <archive.h>
#include <archive_entry.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

#include "runtime/errors.h"
#include "runtime/soundbank.h"
#include "tests/support/tempdir.h"

namespace {

TEST(SoundBank, TheBuiltBankHoldsEveryItemTheProgramAsksFor) {
    const SoundBank bank = loadSoundBank(KALVO_SOUNDBANK);
    for (const char* name :
         {"snd11", "snd13", "snd23", "snd33", "snd43", "snd15", "snd25", "beep", "click2", "click16"})
        EXPECT_TRUE(bank.count(name)) << name;
    for (int position = 1; position <= 4; ++position)
        for (int octave : {1, 3, 5}) {
            const Wave& tone = bank.at("snd" + std::to_string(position) + std::to_string(octave));
            EXPECT_EQ(tone.samples.size(), 64u);
            // One whole cycle: the loop joins without a jump.
            EXPECT_LT(std::abs(tone.samples.front() - tone.samples.back()), 3000);
        }
}

std::string tarOf(const std::vector<std::pair<std::string, std::string>>& members) {
    // Archives are written into a fixed 1 MiB buffer, so the members must fit in it; used receives
    // the count of bytes written, and the string is cut to that size.
    std::string out(1 << 20, '\0');
    size_t used = 0;
    archive* writer = archive_write_new();
    // Plain ustar headers, with pax extensions only where a member needs them.
    archive_write_set_format_pax_restricted(writer);
    archive_write_open_memory(writer, out.data(), out.size(), &used);
    for (const auto& [name, bytes] : members) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, name.c_str());
        archive_entry_set_size(entry, static_cast<la_int64_t>(bytes.size()));
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_write_header(writer, entry);
        archive_write_data(writer, bytes.data(), bytes.size());
        archive_entry_free(entry);
    }
    archive_write_close(writer);
    archive_write_free(writer);
    out.resize(used);
    return out;
}

// A bank the fuzzer once found, kept in its corpus.
std::string corpusBank(const char* name) {
    // Reads the named corpus file whole, in binary, from the KALVO_CORPUS folder.
    std::ifstream file(std::string(KALVO_CORPUS) + "/soundbank/" + name, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

// A sound of four frames in AIFF, a format the sound library reads as well as WAV.
std::string aiffSound() {
    // be32 writes a 32-bit number big-endian, the byte order AIFF uses.
    auto be32 = [](uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
    // COMM fields in order: channel count 1, frame count 4, sample size 16 bits, then the 10-byte
    // sample rate.
    std::string comm = std::string("\0\1", 2) + be32(4) + std::string("\0\x10", 2) +
                       std::string("\x40\x0D\xAC\x44\0\0\0\0\0\0", 10); // mono, 16 bits, 22,050 Hz
    // SSND: offset and block size 0, then 8 bytes of samples, four mono 16-bit frames.
    std::string ssnd = be32(0) + be32(0) + std::string(8, '\x10');
    // Each chunk's size counts only its own data, so the FORM size covers the body after the size
    // field.
    std::string body = "AIFF" + ("COMM" + be32(comm.size()) + comm) + ("SSND" + be32(ssnd.size()) + ssnd);
    return "FORM" + be32(body.size()) + body;
}

struct DamageCase {
    const char* name;
    std::function<std::string()> content;
    const char* mentions;
};

class DamagedBankTest : public testing::TestWithParam<DamageCase> {};

TEST_P(DamagedBankTest, GivesAMessageNamingWhatIsWrong) {
    TempDir dir;
    // Every case expects the file's name in the message and also the text given for that case.
    dir.write("sounds.dat", GetParam().content());
    try {
        loadSoundBank(dir / "sounds.dat");
        FAIL() << "loaded";
    } catch (const RuntimeError& failure) {
        const std::string message = failure.what();
        EXPECT_NE(message.find("sounds.dat"), std::string::npos) << message;
        EXPECT_NE(message.find(GetParam().mentions), std::string::npos) << message;
    }
}

// Bytes that form no archive, and an empty file, can only be blamed on the file. A member that is
// no WAV is named itself, and an AIFF member gets the plainer "is not a WAV file".
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedBankTest,
    testing::Values(DamageCase{"not_an_archive", [] { return std::string(3000, 'x'); }, "sounds.dat"},
                    DamageCase{"empty_file", [] { return std::string(); }, "sounds.dat"},
                    DamageCase{"member_not_a_wave",
                               [] {
                                   return tarOf({{"beep.wav", "RIFF junk"}});
                               },
                               "beep.wav"},
                    DamageCase{"member_in_another_sound_format",
                               [] {
                                   return tarOf({{"beep.wav", aiffSound()}});
                               },
                               "beep.wav is not a WAV file"},
                    // Once a crash: the archive library gave no text for its error.
                    DamageCase{"member_header_the_archive_library_rejects",
                               [] { return corpusBank("bad_header.dat"); }, "sounds.dat"},
                    DamageCase{"no_waves_at_all",
                               [] {
                                   return tarOf({{"readme.txt", "hello"}});
                               },
                               "no WAV"},
                    DamageCase{"truncated_archive",
                               [] {
                                   // A 5000-byte member after its 512-byte tar header is cut at
                                   // 2000 bytes, in the middle of its data.
                                   std::string tar = tarOf({{"beep.wav", std::string(5000, 'a')}});
                                   return tar.substr(0, 2000);
                               },
                               "sounds.dat"}),
    [](const testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

} // namespace
