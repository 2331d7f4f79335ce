// Reading asset files: the one checked path through which every reader of the engine
// (pictures, clips, skeletons and atlases, particle files, bitmap and TrueType fonts) gets
// the bytes of a file.
//
// Files come from a file source: a folder on the desktop today, the application's
// packaged assets on a phone later. A reader asks for a file by its asset name and a size
// limit of its own and gets the whole file or one short reason, always in the same words:
//   "refused (<why>)"       the name leaves the asset folder (absolute, "..", NUL byte)
//   "missing"               no such file
//   "not a regular file"    a folder, a FIFO, a device, a socket (never opened for reading,
//                           so a special file cannot stall the game)
//   "empty"                 zero bytes
//   "too large (N bytes, at most M)"
//   "cannot be read (<why>)"
// The readers parse bytes, never files, so each parser can be driven from a byte buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

/// Size and modification time of a file, so caches notice a file that changed.
struct FileStamp {
    uintmax_t size = 0;
    int64_t modified = 0;
    bool operator==(const FileStamp&) const = default;
};

/// Where asset files come from.
class FileSource {
public:
    virtual ~FileSource() = default;
    /// Reads the whole file `name` (an asset name already checked) of at most `maxBytes`;
    /// false with one of the reasons above.
    virtual bool read(const std::string& name, size_t maxBytes, std::vector<uint8_t>& bytes,
                      std::string& error) const = 0;
    /// The stamp of `name`; false with the reason, in the same words a read of it would give
    /// ("missing", "not a regular file", "cannot be read (<why>)"), when it cannot be read.
    virtual bool stamp(const std::string& name, FileStamp& stamp, std::string& error) const = 0;
    /// How log lines and caches name the file (its path in a folder).
    virtual std::string locate(const std::string& name) const = 0;
};

/// Files of a folder of the file system (names relative to it; an empty folder name is the
/// current folder).
class FolderSource : public FileSource {
public:
    explicit FolderSource(std::string folder) : _folder(std::move(folder)) {}
    bool read(const std::string& name, size_t maxBytes, std::vector<uint8_t>& bytes, std::string& error) const override;
    bool stamp(const std::string& name, FileStamp& stamp, std::string& error) const override;
    std::string locate(const std::string& name) const override;
    const std::string& folder() const { return _folder; }

private:
    std::string _folder;
};

/// Why `name` is refused as an asset name (empty when it is fine): empty, a NUL byte, an
/// absolute path or drive prefix, or a ".." step out of the asset folder.
std::string assetNameRefusal(std::string_view name);

/// Reads asset `name` from `source`: the name is checked first, then the source reads it.
bool readAsset(const FileSource& source, const std::string& name, size_t maxBytes, std::vector<uint8_t>& bytes,
               std::string& error);

/// The stamp of asset `name` in `source`, the name checked first (reasons as readAsset's).
bool stampAsset(const FileSource& source, const std::string& name, FileStamp& stamp, std::string& error);

/// Reads a file of the file system by its path with the same checks and reasons (a
/// regular file, 1 to `maxBytes` bytes); special files are refused without blocking.
bool readRegularFile(const std::string& path, size_t maxBytes, std::vector<uint8_t>& bytes, std::string& error);

/// The one source every reader of the engine takes its files from: pictures, clips, skeletons,
/// particle files and fonts. What it returns is the caller's to hold: it stays alive for as
/// long as the caller keeps it, also when another source is set meanwhile, so a reader that
/// stamps a file and then reads it holds one snapshot across both.
std::shared_ptr<const FileSource> assetFiles();
/// Sets the source for every reader from now on (null: the current folder);
/// TextureCache::setSearchPath sets a folder through it, a platform may set its own source.
/// A reader that holds the previous one finishes with it.
void setAssetFiles(std::shared_ptr<const FileSource> source);

}  // namespace eng
