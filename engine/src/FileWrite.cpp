/*
 * Writes a whole file by way of a temporary one in the same folder, which is renamed over the
 * target only once its content is written and closed. A reader of the target therefore sees the
 * old content or the new, not a half-written file. On failure the function returns false with a
 * reason in error.
 */
#include "eng/FileWrite.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#if defined(__unix__) || defined(__APPLE__) || defined(__EMSCRIPTEN__)
#include <fcntl.h>
#include <unistd.h>
#define ENG_POSIX_FILES 1
#else
#include <fstream>
#endif

namespace eng {

namespace {

// A hidden name beside `path` that no other writer of this process or another one uses.
std::string temporaryName(const std::string& path, unsigned attempt) {
    // The counter separates calls within one process, and the process id separates processes where
    // there is one. "save/a.json" gives a name like "save/.a.json.partial-<pid>-0-0".
    static std::atomic<unsigned> counter{0};
    namespace fs = std::filesystem;
    const fs::path p(path);
    const std::string stem = "." + p.filename().string() + ".partial-" +
#if ENG_POSIX_FILES
                             std::to_string(::getpid()) + "-" +
#endif
                             std::to_string(counter++) + "-" + std::to_string(attempt);
    return (p.parent_path() / stem).string();
}

}  // namespace

bool writeWholeFile(const std::string& path, const uint8_t* data, size_t size, std::string& error) {
#if ENG_POSIX_FILES
    std::string temp;
    int fd = -1;
    // O_EXCL makes open fail on a name that exists, so a leftover file is not overwritten. Only
    // that case is tried again, up to 16 names; another error, such as a missing folder, would not
    // change with the name.
    for (unsigned attempt = 0; fd < 0 && attempt < 16; ++attempt) {
        temp = temporaryName(path, attempt);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    size_t done = 0;
    int failure = 0;
    // write may take fewer bytes than asked, so the loop goes on from done.
    while (done < size) {
        ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of 0 bytes sets no errno; it is reported as a full disk and ends a loop that
            // might otherwise spin.
            failure = n < 0 ? errno : ENOSPC;
            break;
        }
        done += size_t(n);
    }
    // close can report a late write error, so it counts as a failure and prevents the rename,
    // unless an earlier error is already kept.
    if (::close(fd) != 0 && failure == 0) failure = errno;
    if (failure == 0 && ::rename(temp.c_str(), path.c_str()) != 0) failure = errno;
    if (failure != 0) {
        ::unlink(temp.c_str());
        error = std::strerror(failure);
        return false;
    }
    return true;
#else
    namespace fs = std::filesystem;
    const std::string temp = temporaryName(path, 0);
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
        out.close();
        if (!out) {
            std::error_code ec;
            fs::remove(temp, ec);
            error = "the file cannot be written";
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temp, path, ec);
    if (ec) {
        fs::remove(temp, ec);
        error = ec.message();
        return false;
    }
    return true;
#endif
}

}  // namespace eng
