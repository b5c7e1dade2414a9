#include "runtime/datafiles.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/errors.h"

namespace {

[[noreturn]] void cannotRead(const std::filesystem::path& path, const std::string& cause) {
    throw RuntimeError("Cannot read " + path.filename().string() + ": " + cause);
}

std::string readUpTo(const std::filesystem::path& path, size_t limit) {
    const int fd = openDataFile(path);
    std::string content;
    char buffer[65536];
    while (content.size() < limit) {
        const ssize_t got = ::read(fd, buffer, std::min(sizeof buffer, limit - content.size()));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            cannotRead(path, std::strerror(error));
        }
        if (got == 0) break;
        content.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return content;
}

} // namespace

int openDataFile(const std::filesystem::path& path) {
    // Non-blocking, so that opening a pipe that nobody writes returns at once; the type is checked next.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) cannotRead(path, std::strerror(errno));
    struct stat st {};
    std::string problem;
    if (::fstat(fd, &st) != 0)
        problem = std::strerror(errno);
    else if (S_ISDIR(st.st_mode))
        problem = "it is a folder";
    else if (!S_ISREG(st.st_mode))
        problem = "it is not a file but a pipe or a device";
    if (problem.empty() && ::fcntl(fd, F_SETFL, 0) != 0) problem = std::strerror(errno);
    if (!problem.empty()) {
        ::close(fd);
        cannotRead(path, problem);
    }
    return fd;
}

std::string readDataFile(const std::filesystem::path& path, size_t maxBytes) {
    std::string content = readUpTo(path, maxBytes + 1);
    if (content.size() > maxBytes)
        cannotRead(path, "it is larger than " + std::to_string(maxBytes / 1024) + " KiB");
    return content;
}

std::string readDataFilePrefix(const std::filesystem::path& path, size_t maxBytes) {
    return readUpTo(path, maxBytes);
}

std::string printableExcerpt(const std::string& line) {
    std::string shown;
    for (char c : line) {
        if (shown.size() >= 40) {
            shown += "...";
            break;
        }
        const auto code = static_cast<unsigned char>(c);
        shown += code < 32 || code == 127 ? '?' : c;
    }
    return shown;
}
