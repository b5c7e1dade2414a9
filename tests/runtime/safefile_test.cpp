// Writing a file whole: permissions kept, links followed, leftovers replaced, failures leaving the old file.
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/safefile.h"
#include "tests/support/tempdir.h"

namespace {

mode_t modeOf(const std::filesystem::path& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

TEST(WriteFileSafely, ReplacesTheContentAndKeepsThePermissions) {
    TempDir dir;
    dir.write("kalvo.ini", "old");
    ::chmod((dir / "kalvo.ini").c_str(), 0600);
    EXPECT_EQ(writeFileSafely(dir / "kalvo.ini", "new content"), 0);
    EXPECT_EQ(dir.read("kalvo.ini"), "new content");
    EXPECT_EQ(modeOf(dir / "kalvo.ini"), 0600u);
    EXPECT_FALSE(std::filesystem::exists(dir / "kalvo.ini.tmp"));
}

TEST(WriteFileSafely, WritesThroughASymbolicLinkToItsTarget) {
    TempDir dir;
    std::filesystem::create_directory(dir / "real");
    dir.write("real/ram.dat", "old");
    std::filesystem::create_symlink(dir / "real" / "ram.dat", dir / "ram.dat");
    EXPECT_EQ(writeFileSafely(dir / "ram.dat", "new"), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "ram.dat"));
    EXPECT_EQ(dir.read("real/ram.dat"), "new");
}

TEST(WriteFileSafely, ReplacesATemporaryFileLeftByACrashWithoutFollowingIt) {
    TempDir dir;
    dir.write("elsewhere", "untouched");
    dir.write("ram.dat", "old");
    std::filesystem::create_symlink(dir / "elsewhere", dir / "ram.dat.tmp");
    EXPECT_EQ(writeFileSafely(dir / "ram.dat", "new"), 0);
    EXPECT_EQ(dir.read("ram.dat"), "new");
    EXPECT_EQ(dir.read("elsewhere"), "untouched");
    EXPECT_FALSE(std::filesystem::exists(dir / "ram.dat.tmp"));
}

TEST(WriteFileSafely, AFailureLeavesTheOldFileAsItWas) {
    TempDir dir;
    dir.write("ram.dat", "old");
    std::filesystem::create_directory(dir / "ram.dat.tmp"); // cannot be replaced by a file
    EXPECT_NE(writeFileSafely(dir / "ram.dat", "new"), 0);
    EXPECT_EQ(dir.read("ram.dat"), "old");
}

TEST(WriteFileSafely, AMissingFolderFailsWithItsCause) {
    TempDir dir;
    EXPECT_EQ(writeFileSafely(dir / "missing" / "ram.dat", "new"), ENOENT);
}

struct FolderCase {
    const char* name;
    const char* file;    // the path written, under the test's folder
    const char* blocker; // a file put in place first, or nothing
    int error;           // what the write returns
};

class FolderTest : public testing::TestWithParam<FolderCase> {};

// The player's folder gone since the start (or never made) is made again; where it cannot be, the cause
// is the real one, not "No such file or directory".
TEST_P(FolderTest, AMissingFolderIsMadeOrItsRealCauseGiven) {
    const FolderCase& c = GetParam();
    TempDir dir;
    if (c.blocker) dir.write(c.blocker, "a file");
    EXPECT_EQ(writeFileMakingFolder(dir / c.file, "new"), c.error);
    if (c.error == 0) {
        EXPECT_EQ(dir.read(c.file), "new");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FolderTest,
    testing::Values(FolderCase{"folder_there", "ram.dat", nullptr, 0},
                    FolderCase{"folder_missing", "kalvo/ram.dat", nullptr, 0},
                    FolderCase{"two_folders_missing", "share/kalvo/ram.dat", nullptr, 0},
                    FolderCase{"a_file_in_the_folders_place", "kalvo/ram.dat", "kalvo", ENOTDIR},
                    FolderCase{"a_file_above_it", "share/kalvo/ram.dat", "share", ENOTDIR}),
    [](const testing::TestParamInfo<FolderCase>& info) { return info.param.name; });

// Without root's privileges a folder without write permission gives its own cause.
TEST(WriteFileMakingFolder, AFolderThatCannotBeWrittenSaysSo) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
    TempDir dir;
    std::filesystem::create_directory(dir / "share");
    ::chmod((dir / "share").c_str(), 0555);
    EXPECT_EQ(writeFileMakingFolder(dir / "share" / "ram.dat", "new"), EACCES);
    EXPECT_EQ(writeFileMakingFolder(dir / "share" / "kalvo" / "ram.dat", "new"), EACCES);
    ::chmod((dir / "share").c_str(), 0755);
}

} // namespace
