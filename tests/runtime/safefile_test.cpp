// Writing a file whole: permissions kept, links followed, leftovers replaced, failures leaving the old file.
#include <gtest/gtest.h>
#include <sys/stat.h>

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

} // namespace
