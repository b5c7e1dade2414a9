#include <gtest/gtest.h>

#include <string>

#include "runtime/memorymap.h"
#include "shell/storedlevels.h"

namespace {

std::string image(int computer, int player, char rest = 0) {
    std::string bytes(65536, rest);
    bytes[mem::complevel] = static_cast<char>(computer);
    bytes[mem::playerlevel] = static_cast<char>(player);
    return bytes;
}

struct MergeCase {
    const char* name;
    SinkingLevels stored;
    SinkingLevels mine;
    SinkingLevels base;
    SinkingLevels expected;
};

class MergedImageTest : public testing::TestWithParam<MergeCase> {};

TEST_P(MergedImageTest, MovesTheStoredLevelsByThisCopysOwnChange) {
    const MergeCase& c = GetParam();
    const std::string merged = mergedImage(image(c.stored.computer, c.stored.player, 'o'),
                                           image(c.mine.computer, c.mine.player, 'm'), c.base);
    EXPECT_EQ(levelsOf(merged), c.expected);
    // The rest of the image is this copy's, its last game's record included.
    EXPECT_EQ(merged[0], 'm');
    EXPECT_EQ(merged[mem::gamerecord], 'm');
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MergedImageTest,
    testing::Values(
        MergeCase{"alone", {0, 1}, {0, 2}, {0, 1}, {0, 2}},
        // The other tab kept a lost level meanwhile: both are kept.
        MergeCase{"both_lost_a_level", {0, 1}, {0, 1}, {0, 0}, {0, 2}},
        MergeCase{"each_side_once", {1, 0}, {0, 1}, {0, 0}, {1, 1}},
        // A tab closed in the middle of a game, its levels older than the stored ones: nothing moves.
        MergeCase{"older_copy_unchanged", {0, 4}, {0, 3}, {0, 3}, {0, 4}},
        MergeCase{"erased", {2, 3}, {0, 0}, {1, 2}, {0, 0}},
        // Erased by the game's question: both, though this copy had only the player's level.
        MergeCase{"erased_a_level_it_never_had", {2, 3}, {0, 0}, {0, 1}, {0, 0}},
        MergeCase{"never_past_drowning", {0, 6}, {0, 2}, {0, 1}, {0, 6}},
        MergeCase{"drowned_and_erased_elsewhere", {0, 0}, {0, 6}, {0, 5}, {0, 1}}),
    [](const testing::TestParamInfo<MergeCase>& info) { return info.param.name; });

TEST(MergedImage, AStoredImageThatIsNoWholeOneGivesWayToThisCopys) {
    const std::string mine = image(1, 2);
    EXPECT_EQ(mergedImage("", mine, {0, 0}), mine);
    EXPECT_EQ(mergedImage(std::string(100, 'x'), mine, {0, 0}), mine);
}

} // namespace
