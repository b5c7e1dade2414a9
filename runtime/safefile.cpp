#include "runtime/safefile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The file that a write really replaces: the target of a symbolic link, else the path itself.
std::filesystem::path replacedFile(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(path, ec)) return path;
    auto target = std::filesystem::weakly_canonical(path, ec);
    return ec ? path : target;
}

void syncFolder(const std::filesystem::path& file) {
    const auto folder = file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd); // some file systems cannot sync a folder; the rename has happened all the same
    ::close(fd);
}

} // namespace

int writeFileSafely(const std::filesystem::path& path, std::string_view content) {
    const auto target = replacedFile(path);
    auto temporary = target;
    temporary += ".tmp";
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;

    // A temporary file left by a crash, or anything else of that name, is replaced, never followed.
    if (::unlink(temporary.c_str()) != 0 && errno != ENOENT) return errno;
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    int error = 0;
    if (exists && ::fchmod(fd, existing.st_mode & 07777) != 0) error = errno;
    if (!error && !writeAll(fd, content)) error = errno ? errno : EIO;
    if (!error && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && !error) error = errno;
    if (!error && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
    if (error) {
        ::unlink(temporary.c_str());
        return error;
    }
    syncFolder(target);
    return 0;
}

int writeFileMakingFolder(const std::filesystem::path& path, std::string_view content) {
    const int error = writeFileSafely(path, content);
    const auto folder = path.parent_path();
    if (error != ENOENT || folder.empty()) return error;
    std::error_code ec;
    if (std::filesystem::exists(folder, ec)) return error;
    std::filesystem::create_directories(folder, ec);
    return ec ? ec.value() : writeFileSafely(path, content);
}

bool writeAll(int fd, std::string_view content) {
    while (!content.empty()) {
        const ssize_t written = ::write(fd, content.data(), content.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        content.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}
