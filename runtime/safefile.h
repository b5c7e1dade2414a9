#pragma once
// Writing a whole file so that a crash or a full disk at any moment leaves either the old content or the
// new one, never a mixture.
#include <filesystem>
#include <string_view>

// Writes the content to a temporary file beside the file (its name plus ".tmp"), flushes it to the disk,
// renames it over the file and flushes the folder. A symbolic link is written through to its target, and
// an existing file keeps its permissions. Returns 0, or the errno of the first failure; the old file is
// then untouched and no temporary file is left.
int writeFileSafely(const std::filesystem::path& path, std::string_view content);

// As writeFileSafely; a folder of the path that is missing (the player's own, gone since the start or never
// made) is made first. A failure then gives its real cause (no permission, a file in the folder's place),
// not "No such file or directory".
int writeFileMakingFolder(const std::filesystem::path& path, std::string_view content);

// Writes all of the content to the descriptor, through short writes and interruptions; false on a failure.
bool writeAll(int fd, std::string_view content);
