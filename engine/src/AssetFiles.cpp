#include "eng/AssetFiles.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <utility>

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#define ENG_POSIX_FILES 1
#endif

namespace eng {

namespace {

// Why a file of `size` bytes is not read ("empty", "too large (...)"), or nothing when it may be.
std::string sizeRefusal(uintmax_t size, size_t maxBytes) {
    if (size == 0) return "empty";
    if (size > maxBytes)
        return "too large (" + std::to_string(size) + " bytes, at most " + std::to_string(maxBytes) + ")";
    return {};
}

#if ENG_POSIX_FILES
// The reason for a file that cannot be looked at or opened, by the system's error: the same
// words whichever call met it, so a symlink loop or a path through a file reads the same to
// a stamp and to a read.
std::string reasonOf(int err) {
    if (err == ENOENT || err == ENOTDIR) return "missing";
    return std::string("cannot be read (") + std::strerror(err) + ")";
}

// What is at `path`, following links; false with the reason when it is not a regular file.
bool statRegular(const std::string& path, struct stat& st, std::string& error) {
    if (::stat(path.c_str(), &st) != 0) {
        error = reasonOf(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = "not a regular file";
        return false;
    }
    return true;
}

// Opens without blocking (a FIFO with no writer would block an ordinary open for ever) and
// judges the file by what was opened, so a file swapped for a special one between a check
// and the open is still caught.
bool readPosix(const std::string& path, size_t maxBytes, std::vector<uint8_t>& bytes, std::string& error) {
    struct stat st {};
    if (!statRegular(path, st, error)) return false;
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = reasonOf(errno);
        return false;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "not a regular file";
        return false;
    }
    const uintmax_t size = uintmax_t(st.st_size);
    if (std::string refusal = sizeRefusal(size, maxBytes); !refusal.empty()) {
        error = std::move(refusal);
        return false;
    }
    bytes.resize(size_t(size));
    size_t got = 0;
    while (got < bytes.size()) {
        ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = reasonOf(errno);
            bytes.clear();
            return false;
        }
        if (n == 0) break;
        got += size_t(n);
    }
    if (got != bytes.size()) {
        // The file shrank while it was read: what is there is all there is.
        bytes.resize(got);
        if (got == 0) {
            error = "empty";
            return false;
        }
    }
    return true;
}

bool stampPosix(const std::string& path, FileStamp& stamp, std::string& error) {
    struct stat st {};
    if (!statRegular(path, st, error)) return false;
    stamp.size = uintmax_t(st.st_size);
    stamp.modified = int64_t(st.st_mtim.tv_sec) * 1000000000 + int64_t(st.st_mtim.tv_nsec);
    return true;
}
#endif

#if !ENG_POSIX_FILES
std::string reasonOf(const std::error_code& ec) {
    if (ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory) return "missing";
    return "cannot be read (" + ec.message() + ")";
}

// What is at `path`, following links; false with the reason when it is not a regular file.
bool statRegular(const std::string& path, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::file_status status = fs::status(path, ec);
    if (ec || !fs::exists(status)) {
        error = ec ? reasonOf(ec) : "missing";
        return false;
    }
    if (!fs::is_regular_file(status)) {
        error = "not a regular file";
        return false;
    }
    return true;
}

bool stampPortable(const std::string& path, FileStamp& stamp, std::string& error) {
    namespace fs = std::filesystem;
    if (!statRegular(path, error)) return false;
    std::error_code ec;
    stamp.size = fs::file_size(path, ec);
    auto t = ec ? fs::file_time_type{} : fs::last_write_time(path, ec);
    if (ec) {
        error = reasonOf(ec);
        return false;
    }
    stamp.modified = int64_t(t.time_since_epoch().count());
    return true;
}

bool readPortable(const std::string& path, size_t maxBytes, std::vector<uint8_t>& bytes, std::string& error) {
    namespace fs = std::filesystem;
    if (!statRegular(path, error)) return false;
    std::error_code ec;
    uintmax_t size = fs::file_size(path, ec);
    if (ec) {
        error = reasonOf(ec);
        return false;
    }
    if (std::string refusal = sizeRefusal(size, maxBytes); !refusal.empty()) {
        error = std::move(refusal);
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    bytes.resize(size_t(size));
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size))) {
        error = "cannot be read";
        bytes.clear();
        return false;
    }
    return true;
}
#endif

std::mutex g_sourceMutex;
// Callers must hold g_sourceMutex while they use the returned reference. The static is built on
// first use and starts as a folder source with an empty folder, so it never holds null.
std::shared_ptr<const FileSource>& currentSource() {
    static std::shared_ptr<const FileSource> source = std::make_shared<FolderSource>("");
    return source;
}

}  // namespace

std::string assetNameRefusal(std::string_view name) {
    if (name.empty()) return "empty name";
    if (name.find('\0') != std::string_view::npos) return "the name holds a NUL byte";
    // A colon in second place refuses "C:x" as well as "C:/x", because both name a drive.
    if (name[0] == '/' || name[0] == '\\' || (name.size() >= 2 && name[1] == ':')) return "absolute path";
    size_t start = 0;
    // Compares whole steps, so "a..b" passes while "a/../b" is refused at its second step. With
    // "a/" the last round starts at 2, equal to the size, where substr still gives a valid empty
    // step; start then becomes 3 and the loop ends.
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = name.size();
        if (name.substr(start, end - start) == "..") return "a \"..\" step leaves the asset folder";
        start = end + 1;
    }
    return {};
}

// Clearing first means that bytes is empty after any failure and never holds an earlier file.
bool readRegularFile(const std::string& path, size_t maxBytes, std::vector<uint8_t>& bytes, std::string& error) {
    bytes.clear();
#if ENG_POSIX_FILES
    return readPosix(path, maxBytes, bytes, error);
#else
    return readPortable(path, maxBytes, bytes, error);
#endif
}

bool readAsset(const FileSource& source, const std::string& name, size_t maxBytes, std::vector<uint8_t>& bytes,
               std::string& error) {
    bytes.clear();
    std::string why = assetNameRefusal(name);
    if (!why.empty()) {
        error = "refused (" + why + ")";
        return false;
    }
    return source.read(name, maxBytes, bytes, error);
}

// The name is not vetted here; names from outside must come through readAsset.
bool FolderSource::read(const std::string& name, size_t maxBytes, std::vector<uint8_t>& bytes,
                        std::string& error) const {
    return readRegularFile(locate(name), maxBytes, bytes, error);
}

bool FolderSource::stamp(const std::string& name, FileStamp& stamp, std::string& error) const {
#if ENG_POSIX_FILES
    return stampPosix(locate(name), stamp, error);
#else
    return stampPortable(locate(name), stamp, error);
#endif
}

bool stampAsset(const FileSource& source, const std::string& name, FileStamp& stamp, std::string& error) {
    std::string why = assetNameRefusal(name);
    if (!why.empty()) {
        error = "refused (" + why + ")";
        return false;
    }
    return source.stamp(name, stamp, error);
}

// An empty folder leaves the name relative to the working directory, and must be tested before
// back(). Both "data" and "data/" turn "x.png" into "data/x.png".
std::string FolderSource::locate(const std::string& name) const {
    if (_folder.empty()) return name;
    if (_folder.back() == '/') return _folder + name;
    return _folder + "/" + name;
}

std::shared_ptr<const FileSource> assetFiles() {
    std::lock_guard<std::mutex> lock(g_sourceMutex);
    return currentSource();
}

void setAssetFiles(std::shared_ptr<const FileSource> source) {
    std::lock_guard<std::mutex> lock(g_sourceMutex);
    // Null brings back the default folder source. The old source may be destroyed here with the
    // mutex held, so its destructor must not call these functions.
    currentSource() = source ? std::move(source) : std::make_shared<FolderSource>("");
}

}  // namespace eng
