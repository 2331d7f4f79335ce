// The engine's file layer: one checked read for every asset file (special files refused
// without blocking, size limits, one set of reasons), a file source that can be replaced,
// and picture headers judged before any pixel is decoded.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <map>

#include "TestSupport.h"
#include "eng/PngEncode.h"

using namespace eng;
using testing_support::EngineTest;

namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string be32(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }
std::string le16(unsigned v) { return {char(v & 0xFF), char((v >> 8) & 0xFF)}; }
std::string le32(uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }

// A PNG signature and header chunk claiming w x h (the rest of the file is not needed to
// judge its size).
std::string pngHeader(uint32_t w, uint32_t h, uint8_t depth = 8, uint8_t colour = 6) {
    std::string s = "\x89PNG\r\n\x1a\n";
    s += be32(13) + "IHDR" + be32(w) + be32(h);
    s += char(depth);
    s += char(colour);
    s += std::string(3, '\0');
    s += be32(0);  // CRC, not looked at by the header check
    return s + std::string(16, '\0');
}

// 35 bytes: a GIF that claims 65535 x 65535 pixels (screen and image), with one small block
// of picture data.
std::string hugeGif() {
    std::string s = "GIF89a" + le16(65535) + le16(65535) + std::string(3, '\0');
    s += "," + le16(0) + le16(0) + le16(65535) + le16(65535) + std::string(1, '\0');
    s += std::string{char(0x02), char(0x08)} + std::string(8, char(0x44)) + std::string(1, '\0') + ";";
    return s;
}

// A BMP header that claims 32768 x 32768 pixels of 24 bits.
std::string hugeBmp() {
    std::string s = "BM" + le32(70) + le32(0) + le32(54);
    s += le32(40) + le32(32768) + le32(32768) + le16(1) + le16(24) + le32(0) + le32(0) + le32(0) + le32(0) + le32(0) +
         le32(0);
    return s + std::string(16, '\0');
}

class FilesTest : public EngineTest {
protected:
    std::string path(const std::string& name) const { return (_assets / name).string(); }
    void makeFifo(const std::string& name) { ASSERT_EQ(::mkfifo(path(name).c_str(), 0600), 0); }
    void linkTo(const std::string& name, const std::string& target) {
        ASSERT_EQ(::symlink(target.c_str(), path(name).c_str()), 0);
    }
    std::vector<std::string> logLines(const std::string& needle) const {
        std::vector<std::string> out;
        for (auto& e : events("log")) {
            std::string t = e.fields["text"];
            if (t.find(needle) != std::string::npos) out.push_back(t);
        }
        return out;
    }
};

// --- the checked read ------------------------------------------------------------------------

TEST_F(FilesTest, EveryKindOfBadFileHasItsOneReasonAndNothingBlocks) {
    writeFile("good.bin", "twelve bytes");
    writeFile("empty.bin", "");
    writeFile("big.bin", std::string(100, 'x'));
    std::filesystem::create_directories(_assets / "folder.bin");
    makeFifo("fifo.bin");  // an ordinary open would wait for a writer for ever
    linkTo("zero.bin", "/dev/zero");
    linkTo("dangling.bin", (_assets / "nothing-here").string());
    linkTo("loop.bin", "loop.bin");
    const std::string loop = std::string("cannot be read (") + std::strerror(ELOOP) + ")";
    const struct {
        const char* name;
        std::string reason;  // empty: read
        bool stamped;        // a stamp is had (the size reasons are the read's alone)
    } cases[] = {
        {"good.bin", "", true},
        {"gone.bin", "missing", false},
        {"dangling.bin", "missing", false},
        {"good.bin/inside", "missing", false},  // a path through a file
        {"loop.bin", loop, false},
        {"empty.bin", "empty", true},
        {"big.bin", "too large (100 bytes, at most 64)", true},
        {"folder.bin", "not a regular file", false},
        {"fifo.bin", "not a regular file", false},
        {"zero.bin", "not a regular file", false},
        {"../good.bin", "refused (a \"..\" step leaves the asset folder)", false},
        {"/etc/passwd", "refused (absolute path)", false},
    };
    FolderSource folder(_assets.string());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes{1, 2, 3};
        std::string error;
        const bool ok = readAsset(folder, c.name, 64, bytes, error);
        EXPECT_EQ(ok, c.reason.empty());
        if (ok) {
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "twelve bytes");
        } else {
            EXPECT_EQ(error, c.reason);
            EXPECT_TRUE(bytes.empty());
        }
        // A stamp of the same file tells the same reason.
        FileStamp stamp;
        std::string why;
        EXPECT_EQ(stampAsset(folder, c.name, stamp, why), c.stamped);
        if (c.stamped)
            EXPECT_EQ(stamp.size, std::filesystem::file_size(path(c.name)));
        else
            EXPECT_EQ(why, c.reason);
    }
    // A path read directly takes the same checks.
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_FALSE(readRegularFile(path("fifo.bin"), 64, bytes, error));
    EXPECT_EQ(error, "not a regular file");
}

// A FIFO, a folder or a device under a picture's, clip's, skeleton's, particle file's or
// font's name: each reader logs the file once with the reason, shows nothing, and returns.
TEST_F(FilesTest, EveryReaderRefusesSpecialFilesWithoutWaiting) {
    makeFifo("fifo.png");
    makeFifo("fifo.mp3");
    makeFifo("fifo.json");
    makeFifo("fifo.atlas");
    makeFifo("fifo.plist");
    makeFifo("fifo.fnt");
    makeFifo("fifo.TTF");
    std::filesystem::create_directories(_assets / "folder.png");
    linkTo("device.mp3", "/dev/zero");
    Scene* scene = Scene::create();
    runScene(scene);

    EXPECT_EQ(Sprite::create("fifo.png")->getContentSize(), Size(0, 0));
    EXPECT_EQ(Sprite::create("folder.png")->getContentSize(), Size(0, 0));
    AudioEngine* audio = AudioEngine::getInstance();
    audio->playEffect("fifo.mp3");
    audio->playEffect("device.mp3");
    audio->playBackgroundMusic("fifo.mp3", true);
    EXPECT_TRUE(SkeletonAnimation::createWithJsonFile("fifo.json", "fifo.atlas", 1.0f)->isEmpty());
    ParticleSystemQuad* fx = ParticleSystemQuad::create("fifo.plist");
    EXPECT_FALSE(fx->isActive());
    EXPECT_FALSE(Label::createWithBMFont("fifo.fnt", "12")->hasFont());
    EXPECT_FALSE(Label::createWithTTF("12", "fifo.TTF", 30)->hasFont());
    frames(2);

    for (const char* name :
         {"fifo.png", "folder.png", "fifo.mp3", "device.mp3", "fifo.json", "fifo.plist", "fifo.fnt", "fifo.TTF"}) {
        SCOPED_TRACE(name);
        auto lines = logLines(name);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("not a regular file"), std::string::npos) << lines[0];
    }
}

// --- a replaceable source ----------------------------------------------------------------------

// Files held in memory, as a phone's packaged assets would hand them over.
class MemorySource : public FileSource {
public:
    std::map<std::string, std::string> files;
    mutable std::vector<std::string> reads;
    bool read(const std::string& name, size_t maxBytes, std::vector<uint8_t>& bytes,
              std::string& error) const override {
        reads.push_back(name);
        auto it = files.find(name);
        if (it == files.end()) return error = "missing", false;
        if (it->second.size() > maxBytes) return error = "too large", false;
        bytes.assign(it->second.begin(), it->second.end());
        return true;
    }
    bool stamp(const std::string& name, FileStamp& stamp, std::string& error) const override {
        auto it = files.find(name);
        if (it == files.end()) return error = "missing", false;
        stamp.size = it->second.size();
        return true;
    }
    std::string locate(const std::string& name) const override { return "memory:" + name; }
};

TEST_F(FilesTest, EveryReaderTakesItsFilesFromTheSourceItIsGiven) {
    // Fixtures written to the folder, then handed over in memory; the folder is emptied so
    // nothing can come from it.
    writePicture("red.png", 8, 6);
    writeWav("beep.mp3", 0.5);
    writeFile("fx.plist",
              "<plist><dict><key>maxParticles</key><integer>5</integer><key>duration</key><real>-1</real>"
              "<key>particleLifespan</key><real>1</real><key>emissionRate</key><real>5</real></dict></plist>");
    writeFile("body.atlas", "page red.png\nregion body 0 0 8 6\n");
    writeFile("body.json", R"({"bones":[{"name":"root"}],"slots":[{"name":"body","bone":"root","attachment":"body"}],)"
                           R"("skins":{"default":{"body":{"body":{"region":"body"}}}},)"
                           R"("animations":[{"name":"wave","duration":2}]})");
    writeFile("font.TTF", readAll("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    auto memory = std::make_shared<MemorySource>();
    for (auto& entry : std::filesystem::directory_iterator(_assets))
        memory->files[entry.path().filename().string()] = readAll(entry.path().string());
    std::filesystem::remove_all(_assets);
    std::filesystem::create_directories(_assets);
    setAssetFiles(memory);  // the one source: the clips come from it too

    Scene* scene = Scene::create();
    runScene(scene);
    EXPECT_EQ(Sprite::create("red.png")->getContentSize(), Size(8, 6));
    EXPECT_NEAR(AudioEngine::getInstance()->getClipLength("beep.mp3"), 0.5, 1e-3);
    ParticleSystemQuad* fx = ParticleSystemQuad::create("fx.plist");
    scene->addChild(fx);
    SkeletonAnimation* body = SkeletonAnimation::createWithJsonFile("body.json", "body.atlas", 1.0f);
    EXPECT_FALSE(body->isEmpty());
    EXPECT_TRUE(Label::createWithTTF("12", "font.TTF", 30)->hasFont());
    frames(30);
    EXPECT_TRUE(fx->isActive());
    EXPECT_GT(fx->getParticleCount(), 0u);
    for (const char* name : {"red.png", "beep.mp3", "fx.plist", "body.json", "body.atlas", "font.TTF"})
        EXPECT_NE(std::find(memory->reads.begin(), memory->reads.end(), name), memory->reads.end()) << name;
    // Names are checked before any source sees them.
    memory->reads.clear();
    Sprite::create("../red.png");
    EXPECT_TRUE(memory->reads.empty());
    setAssetFiles(nullptr);
}

// The source is set in one place: the player's clips follow it like every other reader.
TEST_F(FilesTest, TheClipsFollowTheOneSourceWhenItChanges) {
    writeWav("beep.mp3", 0.5);
    EXPECT_NEAR(AudioEngine::getInstance()->getClipLength("beep.mp3"), 0.5, 1e-3);
    auto memory = std::make_shared<MemorySource>();
    memory->files["beep.mp3"] = testing_support::silentWav(1.25);
    setAssetFiles(memory);
    EXPECT_NEAR(AudioEngine::getInstance()->getClipLength("beep.mp3"), 1.25, 1e-3);
    AudioEngine::getInstance()->playEffect("beep.mp3");
    EXPECT_NE(std::find(memory->reads.begin(), memory->reads.end(), "beep.mp3"), memory->reads.end());
    setAssetFiles(nullptr);
}

// A source replaced while a reader is between its stamp and its read: the reader finishes with
// the source it started with, which lives until the reader lets it go.
TEST_F(FilesTest, AReaderFinishesWithTheSourceItStartedWith) {
    struct Swapping : MemorySource {
        std::shared_ptr<const FileSource> next;
        bool stamp(const std::string& name, FileStamp& s, std::string& error) const override {
            if (next) setAssetFiles(std::exchange(const_cast<Swapping*>(this)->next, nullptr));
            return MemorySource::stamp(name, s, error);
        }
    };
    for (const char* file : {"font.TTF", "digits.fnt", "body.json"}) {
        SCOPED_TRACE(file);
        auto first = std::make_shared<Swapping>();
        first->files["font.TTF"] = readAll("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        first->files["digits.fnt"] =
            "info face=\"d\" size=32\ncommon lineHeight=32 base=26 scaleW=64 scaleH=64 pages=1\n"
            "page id=0 file=\"digits.png\"\nchars count=1\n"
            "char id=49 x=0 y=0 width=10 height=20 xoffset=0 yoffset=0 xadvance=12 page=0\n";
        first->files["body.json"] = R"({"bones":[{"name":"root"}],"animations":[{"name":"wave","duration":2}]})";
        first->files["body.atlas"] = "";
        first->next = std::make_shared<MemorySource>();  // holds nothing
        std::weak_ptr<const FileSource> alive = first;
        setAssetFiles(std::move(first));
        if (std::string(file) == "font.TTF") {
            EXPECT_TRUE(Label::createWithTTF("12", file, 30)->hasFont());
        } else if (std::string(file) == "digits.fnt") {
            Label::createWithBMFont(file, "1");
        } else {
            SkeletonAnimation::createWithJsonFile(file, "body.atlas", 1.0f);
        }
        EXPECT_TRUE(alive.expired()) << "the replaced source is let go once the reader is done";
    }
    setAssetFiles(nullptr);
}

// --- pictures: the engine's PNG writer -----------------------------------------------------------

// What the writer encodes decodes to the same pixels, alpha and the colour of clear pixels
// included, at sizes whose rows have no multiple of 4 or 8 pixels.
TEST(PngWriter, PicturesDecodeToThePixelsThatWereWritten) {
    for (auto [w, h] : {std::pair{1, 1}, std::pair{3, 7}, std::pair{257, 2}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
        for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = uint8_t(i * 37 + i / 5);
        rgba[3] = 0;  // a clear pixel keeps its colour
        std::vector<uint8_t> png;
        std::string error;
        ASSERT_TRUE(encodePng(rgba.data(), w, h, w * 4, png, error)) << error;
        int dw = 0, dh = 0;
        std::vector<uint8_t> decoded;
        ASSERT_TRUE(decodePicture(png.data(), png.size(), dw, dh, decoded, error)) << error;
        EXPECT_EQ(dw, w);
        EXPECT_EQ(dh, h);
        EXPECT_EQ(decoded, rgba);
    }
    // Rows further apart than the picture is wide (a part of a larger frame).
    const uint8_t framed[2 * 8] = {1, 2, 3, 4, 9, 9, 9, 9, 5, 6, 7, 8, 9, 9, 9, 9};
    std::vector<uint8_t> png, decoded;
    std::string error;
    int dw = 0, dh = 0;
    ASSERT_TRUE(encodePng(framed, 1, 2, 8, png, error)) << error;
    ASSERT_TRUE(decodePicture(png.data(), png.size(), dw, dh, decoded, error)) << error;
    EXPECT_EQ(decoded, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_FALSE(encodePng(framed, 0, 2, 8, png, error));
    EXPECT_TRUE(png.empty());
}

// --- pictures: judged by their header, before decoding -------------------------------------------

TEST_F(FilesTest, PictureSizesAreJudgedFromTheHeaderAndOnlyPngIsDecoded) {
    const struct {
        const char* what;
        std::string bytes;
        const char* reason;  // empty: the header passes
    } cases[] = {
        {"a PNG within the side limit", pngHeader(8192, 16), ""},
        {"a PNG one pixel too wide", pngHeader(8193, 16), "size 8193 x 16 is out of range"},
        {"a PNG of no rows", pngHeader(16, 0), "size 16 x 0 is out of range"},
        {"a PNG of a bad bit depth", pngHeader(16, 16, 3, 6), "unknown pixel format"},
        {"a GIF claiming 65535 x 65535", hugeGif(), "not a PNG picture"},
        {"a BMP claiming 32768 x 32768", hugeBmp(), "not a PNG picture"},
        {"a cut signature", std::string("\x89PNG", 4), "not a PNG picture"},
        {"a signature alone", std::string("\x89PNG\r\n\x1a\n", 8), "without its header"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int w = 0, h = 0;
        std::string error;
        const auto* data = reinterpret_cast<const uint8_t*>(c.bytes.data());
        EXPECT_EQ(readPictureHeader(data, c.bytes.size(), w, h, error), *c.reason == '\0');
        if (*c.reason) {
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        }
    }
    EXPECT_EQ(hugeGif().size(), 35u);

    // Under a picture's name in the pack, the two that would allocate gigabytes are refused
    // by name with the reason, and the scene goes on.
    writeFile("title.png", hugeGif());
    writeFile("cube.png", hugeBmp());
    writeFile("wide.png", pngHeader(9000, 10));
    Scene* scene = Scene::create();
    runScene(scene);
    for (const char* name : {"title.png", "cube.png", "wide.png"}) {
        SCOPED_TRACE(name);
        scene->addChild(Sprite::create(name));
        auto lines = logLines(name);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("cannot load"), std::string::npos) << lines[0];
    }
    frames(1);
}

TEST_F(FilesTest, AGoodPictureDecodesFromMemoryAndACutOneIsRefused) {
    writePicture("tile.png", 5, 3, {10, 20, 30, 255});
    const std::string png = readAll(path("tile.png"));
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    std::string error;
    ASSERT_TRUE(decodePicture(reinterpret_cast<const uint8_t*>(png.data()), png.size(), w, h, rgba, error)) << error;
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 3);
    ASSERT_EQ(rgba.size(), 5u * 3u * 4u);
    EXPECT_EQ(rgba[0], 10);
    EXPECT_EQ(rgba[3], 255);
    const std::string cut = png.substr(0, png.size() / 2);
    EXPECT_FALSE(decodePicture(reinterpret_cast<const uint8_t*>(cut.data()), cut.size(), w, h, rgba, error));
    EXPECT_TRUE(rgba.empty());
}

}  // namespace
