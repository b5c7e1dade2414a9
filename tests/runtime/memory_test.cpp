#include <gtest/gtest.h>

#include "runtime/memorymap.h"
#include "runtime/zemcommands.h"
#include "tests/support/fakes.h"
#include "tests/support/gamedriver.h"
#include "tests/support/tempdir.h"

namespace {

struct PokeCase {
    const char* name;
    double address;
    double value;
    size_t stored;
    uint8_t expected;
};

class PokeTest : public testing::TestWithParam<PokeCase> {};

TEST_P(PokeTest, TruncatesAddressAndKeepsLowByte) {
    const PokeCase& c = GetParam();
    Runtime runtime;
    runtime.poke(c.address, c.value);
    EXPECT_EQ(runtime.ram()[c.stored], c.expected);
    EXPECT_EQ(runtime.peek(c.stored + 0.99), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PokeTest,
    testing::Values(PokeCase{"value_300_keeps_44", 100, 300, 100, 44},
                    PokeCase{"minus_one_is_255", 100.9, -1, 100, 255}, PokeCase{"256_is_0", 7, 256, 7, 0},
                    PokeCase{"fraction_truncates_toward_zero", 5, 2.9, 5, 2},
                    PokeCase{"negative_fraction_truncates_toward_zero", 5, -2.9, 5, 254},
                    PokeCase{"last_address", 65535, 9, 65535, 9},
                    PokeCase{"address_past_the_end_wraps", 65536 + 3, 8, 3, 8},
                    PokeCase{"not_a_number_is_zero", std::nan(""), 6, 0, 6},
                    PokeCase{"two_to_the_63_keeps_its_low_byte", 9, 9223372036854775808.0, 9, 0},
                    PokeCase{"two_to_the_70_plus_512", 9, 1180591620717411303424.0 + 512, 9, 0},
                    PokeCase{"minus_two_to_the_63", 9, -9223372036854775808.0, 9, 0},
                    PokeCase{"an_address_beyond_two_to_the_63_wraps", 9223372036854775808.0 + 4096, 1, 4096,
                             1}),
    [](const testing::TestParamInfo<PokeCase>& info) { return info.param.name; });

TEST(Chrstr, TruncatesAndKeepsTheLowByte) {
    EXPECT_EQ(Runtime::chrstr(65.7), "A");
    EXPECT_EQ(Runtime::chrstr(9223372036854775808.0 + 65536), std::string(1, '\0'));
    EXPECT_EQ(Runtime::chrstr(256), std::string(1, '\0'));
    EXPECT_EQ(Runtime::chrstr(136), std::string(1, static_cast<char>(136)));
}

struct LoadCase {
    const char* name;
    size_t fileSize; // SIZE_MAX: no file at all
    bool loads;      // the image is taken; otherwise the memory starts empty and the file is kept
};

class LoadramTest : public testing::TestWithParam<LoadCase> {};

// Only a whole image is one: a file of another size is no memory image of this game (a short one saved
// over would lose nothing, a long one its tail), so it is reported and never written over.
TEST_P(LoadramTest, TakesAWholeImageAndKeepsAnyOtherFileUntouched) {
    const LoadCase& c = GetParam();
    TempDir dir;
    std::string content;
    for (size_t i = 0; i < c.fileSize && c.fileSize != SIZE_MAX; ++i)
        content += static_cast<char>(i % 251 + 1);
    if (c.fileSize != SIZE_MAX) dir.write("ram.dat", content);

    Runtime runtime({.workdir = dir.path()});
    if (c.loads) {
        runtime.loadram();
    } else {
        try {
            runtime.loadram();
            FAIL() << "a file of " << c.fileSize << " bytes was taken";
        } catch (const RuntimeError& failure) {
            const std::string message = failure.what();
            EXPECT_EQ(message.rfind("Cannot read ram.dat: it is ", 0), 0u) << message;
            EXPECT_NE(message.find("The file is kept as it is"), std::string::npos) << message;
        }
    }
    for (size_t i = 0; i < ramsize; ++i) {
        const uint8_t expected = c.loads && i < content.size() ? static_cast<uint8_t>(content[i]) : 0;
        ASSERT_EQ(runtime.ram()[i], expected) << "address " << i;
    }
    runtime.poke(mem::complevel, 5);
    runtime.saveram();
    if (!c.loads) {
        EXPECT_EQ(dir.read("ram.dat"), content);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, LoadramTest,
                         testing::Values(LoadCase{"no_file", SIZE_MAX, true}, LoadCase{"exact", 65536, true},
                                         LoadCase{"empty", 0, false}, LoadCase{"one_byte", 1, false},
                                         LoadCase{"one_byte_short", 65535, false},
                                         LoadCase{"one_byte_long", 65537, false},
                                         LoadCase{"a_hundred_kilobytes", 100 * 1024, false}),
                         [](const testing::TestParamInfo<LoadCase>& info) { return info.param.name; });

// A damaged image is never saved over; once a whole one has been loaded in its place (the page's levels
// file chosen by the player), the game's memory is saved again.
TEST(Saveram, ResumesOnceAWholeImageIsLoaded) {
    TempDir dir;
    dir.write("ram.dat", "short");
    Runtime runtime({.workdir = dir.path()});
    EXPECT_THROW(runtime.loadram(), RuntimeError);
    runtime.poke(mem::playerlevel, 1);
    runtime.saveram();
    EXPECT_EQ(dir.read("ram.dat"), "short");

    dir.write("ram.dat", std::string(65536, '\0'));
    runtime.loadram();
    runtime.poke(mem::playerlevel, 2);
    runtime.saveram();
    EXPECT_EQ(static_cast<uint8_t>(dir.read("ram.dat")[mem::playerlevel]), 2);
}

TEST(Saveram, WritesTheWholeMemoryAndLeavesNoTemporaryFile) {
    TempDir dir;
    dir.write("ram.dat", "old");
    Runtime runtime({.workdir = dir.path()});
    runtime.poke(mem::complevel, 3);
    runtime.poke(65535, 200);
    runtime.saveram();
    const std::string saved = dir.read("ram.dat");
    ASSERT_EQ(saved.size(), 65536u);
    EXPECT_EQ(static_cast<uint8_t>(saved[mem::complevel]), 3);
    EXPECT_EQ(static_cast<uint8_t>(saved[65535]), 200);
    EXPECT_FALSE(std::filesystem::exists(dir / "ram.dat.tmp"));

    Runtime reloaded({.workdir = dir.path()});
    reloaded.loadram();
    EXPECT_EQ(reloaded.ram(), runtime.ram());
}

TEST(Saveram, AFailedSaveReportsAndKeepsTheOldImage) {
    TempDir dir;
    dir.write("ram.dat", std::string(65536, 'k'));
    // A folder in the temporary file's place makes the write fail, even for root.
    std::filesystem::create_directory(dir / "ram.dat.tmp");
    Runtime runtime({.workdir = dir.path()});
    EXPECT_THROW(runtime.saveram(), RuntimeError);
    EXPECT_EQ(dir.read("ram.dat"), std::string(65536, 'k'));
}

TEST(Saveram, ToldOfEverySaveThatLandedAndOfNoOther) {
    TempDir dir;
    int told = 0;
    Runtime runtime({.workdir = dir.path(), .memorySaved = [&] {
                         ++told;
                         EXPECT_EQ(dir.read("ram.dat").size(), ramsize) << "told before the image was there";
                     }});
    runtime.saveram();
    runtime.saveramquietly();
    EXPECT_EQ(told, 2);

    std::filesystem::create_directory(dir / "ram.dat.tmp");
    runtime.saveramquietly();
    EXPECT_THROW(runtime.saveram(), RuntimeError);
    EXPECT_EQ(told, 2);
}

TEST(Saveram, TheFailureCarriesTheSystemsText) {
    TempDir dir;
    dir.write("share", "a file where the folder should be");
    Runtime runtime({.workdir = dir / "share" / "kalvo"});
    try {
        runtime.saveram();
        FAIL() << "the save succeeded";
    } catch (const RuntimeError& failure) {
        EXPECT_NE(std::string(failure.what()).find("Not a directory"), std::string::npos) << failure.what();
    }
}

TEST(ReturnStack, PopsInReverseOrderAndClears) {
    returnstack top;
    pushreturn(10, top);
    pushreturn(20, top);
    EXPECT_EQ(popreturn(top), 20);
    EXPECT_EQ(popreturn(top), 10);
    EXPECT_TRUE(top.empty());
    for (int i = 0; i < 1000; ++i)
        pushreturn(i, top);
    clearstack(top);
    EXPECT_TRUE(top.empty());
    EXPECT_THROW(popreturn(top), RuntimeError);
}

TEST(Rnd, ZeroBeforeAnyDrawReturnsZeroThenTheStoredValue) {
    Runtime runtime;
    runtime.seedrandom(7);
    EXPECT_EQ(runtime.rnd(0), 0.0);
    const double first = runtime.rnd(1);
    const double stored = runtime.rnd(0);
    EXPECT_GE(first, 0.0);
    EXPECT_LT(first, 1.0);
    EXPECT_NE(first, stored);
    EXPECT_EQ(runtime.rnd(0), stored);

    // Each positive call moves the generator on by two draws.
    Runtime again;
    again.seedrandom(7);
    std::mt19937_64 generator(7);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    EXPECT_EQ(again.rnd(5), uniform(generator));
    EXPECT_EQ(again.rnd(0), uniform(generator));
}

TEST(Inkey, TakesThePendingKeyOnceAndTurnsTheLoop) {
    ScriptedPump pump;
    Runtime* target = nullptr;
    pump.actions = {[&] { target->setkeybuffer("a"); }};
    Runtime runtime({.pump = &pump});
    target = &runtime;
    EXPECT_EQ(runtime.inkey(), "a");
    EXPECT_EQ(runtime.inkey(), "");
    EXPECT_EQ(pump.turns, 2u);
}

TEST(Resetruntime, ResetsInputDefaultsAndColumnButNotTheRow) {
    QueuedDialog dialog;
    dialog.answers = {"12,34"};
    AnyWaves waves;
    ScriptedPump pump;
    Runtime runtime({.pump = &pump, .inputDialog = &dialog, .waves = &waves});
    pump.actions = {[&] { runtime.endnotes(); }};
    std::string first;
    runtime.inputstr(first, 0); // takes 12 and leaves 34
    runtime.playnotes({440}, 700, 5);
    ASSERT_EQ(runtime.inputbuffer(), "34");
    ASSERT_EQ(runtime.storedoctave(), 5);
    ASSERT_EQ(runtime.storedduration(), 700);
    runtime.screenwrite("abc", sepnewline);
    runtime.screenwrite("de", sepnone);
    runtime.resetruntime();
    EXPECT_EQ(runtime.inputbuffer(), "");
    EXPECT_EQ(runtime.storedoctave(), 1);
    EXPECT_EQ(runtime.storedduration(), 1);
    EXPECT_EQ(runtime.screen().cursor().getcolumn(), 0);
    EXPECT_EQ(runtime.screen().cursor().getrow(), 1);
}

} // namespace
