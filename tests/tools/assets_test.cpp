// The placeholder pack tool: the audit against small generated packs with faults put in,
// the command line, incremental generation, and the properties of the generated pictures
// and clips that the game depends on.
#include <eng/ClipProbe.h>
#include <eng/Texture.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Audio.h"
#include "Audit.h"
#include "Generator.h"
#include "Pictures.h"
#include "Png.h"
#include "Programs.h"
#include "Sounds.h"
#include "TestSupport.h"
#include "core/AssetManifest.h"
#include "core/ClipDurations.h"

namespace fs = std::filesystem;
using gen::AuditReport;
using gen::Finding;
using testing_support::readFile;

namespace {

// The old content is replaced whole, but the folder must exist already. The stream closes on
// return, so an audit or a tool run that follows reads all the bytes.
void writeFile(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

// A picture as the game reads it: through the engine's PNG reader.
bool decodes(const std::string& png, gen::Image* out = nullptr) {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    std::string error;
    if (!eng::decodePicture(reinterpret_cast<const uint8_t*>(png.data()), png.size(), w, h, rgba, error)) return false;
    if (out) {
        out->width = w;
        out->height = h;
        out->pixels = std::move(rgba);
    }
    return true;
}

// A clip's lengths as the game reads them.
eng::audio::ClipProbe probe(const std::string& bytes) {
    return eng::audio::probeClip(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}
bool hasLength(const eng::audio::ClipProbe& p) { return p.result == eng::audio::ClipProbe::Result::Length; }

// An unknown name fails the test but is left out of the list, so the generator and the audit are
// not handed a null entry and the remaining names are still tried.
std::vector<const assets::Entry*> entriesNamed(const std::vector<std::string>& names) {
    std::vector<const assets::Entry*> out;
    for (const std::string& n : names) {
        const assets::Entry* e = assets::find(n);
        EXPECT_NE(e, nullptr) << n;
        if (e) out.push_back(e);
    }
    return out;
}

// Keeps the report's order and any repeats, so comparing the result with a list checks the number
// and order of the findings as well as their names.
std::vector<std::string> files(const std::vector<Finding>& list) {
    std::vector<std::string> out;
    for (const Finding& f : list) out.push_back(f.file);
    return out;
}

// A folder of its own for each test, removed afterwards.
class TempDir {
public:
    TempDir() {
        // The counter tells apart several folders made inside one test, as the fault loop does;
        // the process id keeps test programs running side by side apart. The name comes from the
        // running test, so a TempDir cannot be made outside one.
        static int n = 0;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = fs::temp_directory_path() / ("tilkoland-assets-test-" + std::to_string(::getpid()) + "-" +
                                             info->name() + "-" + std::to_string(n++));
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() {
        // The overload with an error code does not throw when the removal fails; an exception
        // leaving a destructor would end the whole test program.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// The tiny pack: one of each kind of file, with what goes with it (atlas and page, the
// bitmap font's page, the particle file's picture), and all three skeletons, whose
// animations, skins and slots the audit checks against what the game sets.
const std::vector<std::string> kTinyPack = {
    "btn_next.png",
    "btn_home.png",
    "d_dog_1.png",
    "Hello Kids.mp3",
    "btn.mp3",
    "monkey.WAV",
    "bird.json",
    "bird.atlas",
    "bird.png",
    "dust.plist",
    "particle_smoke.png",
    "font_3.fnt",
    "font_3.png",
    "ARLRDBD.TTF",
    "tilko_front.json",
    "tilko_front.atlas",
    "tilko_front.png",
    "tilko_side_new.json",
    "tilko_side_new.atlas",
    "tilko_side_new.png",
};

gen::GenerateReport makePack(const fs::path& dir, const std::vector<const assets::Entry*>& entries,
                             bool voices = false) {
    gen::GenerateOptions o;
    o.outDir = dir;
    o.voices = voices;
    o.jobs = 4;
    return gen::generate(entries, o, false);
}

// Makes a fresh pack for each test and audits it against the very entries it was made from, so a
// finding should come only from what the test did to the files. Tests may damage the folder
// freely, since it goes away with the fixture.
class TinyPack : public ::testing::Test {
protected:
    void SetUp() override {
        entries_ = entriesNamed(kTinyPack);
        const gen::GenerateReport r = makePack(dir_.path(), entries_);
        ASSERT_EQ(r.failed, 0) << (r.failures.empty() ? "" : r.failures[0]);
    }
    AuditReport audit() const { return gen::audit(dir_.path(), entries_); }
    fs::path at(const std::string& name) const { return dir_.path() / name; }

    TempDir dir_;
    std::vector<const assets::Entry*> entries_;
};

// --- the audit ----------------------------------------------------------------------------

TEST_F(TinyPack, GeneratedPackIsCleanAndThreeFaultsAreExactlyThoseThree) {
    // The untouched pack is audited first: without this, a problem the generator itself put in
    // could pass for one of the three faults below.
    const AuditReport clean = audit();
    EXPECT_TRUE(clean.clean()) << clean.problems() << " problems, e.g. "
                               << (clean.broken.empty() ? "" : clean.broken[0].file + ": " + clean.broken[0].detail);

    fs::remove(at("btn_next.png"));
    const std::string png = readFile(at("btn_home.png"));
    // Half the file keeps the PNG signature at its start, so this fault has to be found by reading
    // on into the picture and not from its first bytes.
    writeFile(at("btn_home.png"), png.substr(0, png.size() / 2));
    writeFile(at("Hello Kids.mp3"), gen::silentMp3(2.0));  // the greeting is played for 1.15 s

    const AuditReport r = audit();
    // The total has to match the three lists below: one fault reported twice, or under a second
    // heading, would push it past three.
    EXPECT_EQ(r.problems(), 3u);
    EXPECT_EQ(files(r.missing), std::vector<std::string>{"btn_next.png"});
    EXPECT_EQ(files(r.broken), std::vector<std::string>{"btn_home.png"});
    ASSERT_EQ(files(r.overlong), std::vector<std::string>{"Hello Kids.mp3"});
    EXPECT_NE(r.broken[0].detail.find("PNG"), std::string::npos) << r.broken[0].detail;
    EXPECT_NE(r.overlong[0].detail.find("2.0"), std::string::npos) << r.overlong[0].detail;
    EXPECT_NE(r.overlong[0].detail.find("1.15 s"), std::string::npos) << r.overlong[0].detail;

    std::ostringstream text;
    r.print(text, "pack");
    EXPECT_NE(text.str().find("Missing (the game names them, the pack lacks them): 1"), std::string::npos)
        << text.str();
    EXPECT_NE(text.str().find("3 problems."), std::string::npos);
}

// One row of the fault table. The apply function damages the copy of the pack whose folder it is
// given, and category is a pointer to a member of AuditReport, so a row can say which of the
// report's lists the finding must land in.
struct FaultCase {
    const char* name;
    std::function<void(const fs::path&)> apply;
    std::vector<Finding> AuditReport::*category;
    const char* file;
    const char* detailHas;
};

// The font with one table's bytes set to zero (its table directory left as it is).
std::string wipeTable(std::string font, const char* table) {
    // Reads n bytes as a big-endian number, the byte order of font files: 0x01 0x2C gives 300. The
    // cast to uint8_t matters, because a char above 0x7F can be negative and would then set the
    // higher bits too.
    auto be = [&](size_t at, int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) v = v << 8 | uint8_t(font[at + size_t(i)]);
        return v;
    };
    const uint32_t tables = be(4, 2);
    for (uint32_t i = 0; i < tables; ++i) {
        // The directory follows a 12-byte header and has 16 bytes for each table: tag, checksum,
        // offset and length, four bytes each. The second table's entry is thus at 28, its offset
        // at 36 and its length at 40.
        const size_t entry = 12 + 16 * size_t(i);
        if (font.compare(entry, 4, table) != 0) continue;
        const uint32_t offset = be(entry + 8, 4), length = be(entry + 12, 4);
        // Overwritten in place, so the file size and the other tables' offsets stay right. A table
        // name the font does not have leaves the font as it was.
        std::fill(font.begin() + offset, font.begin() + offset + length, '\0');
    }
    return font;
}

// An MP3 cut to its first frame (the Xing/Info frame that tells the length), the rest of
// the bytes zero.
std::string keepFirstFrame(const std::string& mp3) {
    // A frame of this kind takes 72 * bit rate / sample rate bytes: 72 * 64000 / 22050 is 208.98,
    // and without a padding byte that is 208. If the generator's bit rate or sample rate changes,
    // this number has to follow.
    const size_t first = 208;  // the generator's MPEG-2 layer III frames at 64 kbit/s, 22.05 kHz
    std::string out = mp3.substr(0, first);
    out.resize(mp3.size(), '\0');
    return out;
}

// A PNG that is 9000 pixels wide and 2 high (more than the game's 8192 a side).
std::string widePng() {
    gen::Image img(9000, 2);
    return gen::encodePng(img);
}

// The page line of a bitmap font or an atlas names its picture one folder up ("../font_3.png").
void pageOutside(const fs::path& file, const std::string& before) {
    std::string text = readFile(file);
    // The text in front of the name is part of the search, so one helper serves both formats: for
    // font_3.fnt it looks for file="font_3.png, and the insert turns that into
    // file="../font_3.png. It works only where the picture shares the file's stem.
    const size_t at = text.find(before + fs::path(file).stem().string() + ".png");
    ASSERT_NE(at, std::string::npos) << file;
    text.insert(at + before.size(), "../");
    writeFile(file, text);
}

// The ordered JSON type keeps the keys in the order they were read, so the rewritten skeleton
// differs from the generated one in the change and at most in how it is written out.
void rewriteSkeleton(const fs::path& json, const std::function<void(nlohmann::ordered_json&)>& change) {
    auto j = nlohmann::ordered_json::parse(readFile(json));
    change(j);
    writeFile(json, j.dump());
}

TEST_F(TinyPack, EachKindOfFaultIsFoundAlone) {
    const std::vector<FaultCase> cases = {
        {"skeleton that is not JSON", [](const fs::path& d) { writeFile(d / "bird.json", "{\"bones\": [ {"); },
         &AuditReport::broken, "bird.json", ""},
        {"skeleton lacking an animation and a skin",
         [](const fs::path& d) {
             rewriteSkeleton(d / "bird.json", [](nlohmann::ordered_json& j) {
                 // The animations are an array of objects with a name, so the one to drop is
                 // searched for; the skins are keyed by name and go with a plain erase. Both
                 // losses belong to one file and have to come out as one finding.
                 auto& anims = j["animations"];
                 anims.erase(std::remove_if(anims.begin(), anims.end(), [](auto& a) { return a["name"] == "touch"; }),
                             anims.end());
                 j["skins"].erase("b3");
             });
         },
         &AuditReport::skeletons, "bird.json", "animation \"touch\", skin \"b3\""},
        {"atlas missing", [](const fs::path& d) { fs::remove(d / "bird.atlas"); }, &AuditReport::missing, "bird.atlas",
         ""},
        {"property list without a dictionary",
         [](const fs::path& d) { writeFile(d / "dust.plist", "<plist version=\"1.0\"><array/></plist>"); },
         &AuditReport::broken, "dust.plist", "dictionary"},
        {"picture a particle file names is missing", [](const fs::path& d) { fs::remove(d / "particle_smoke.png"); },
         &AuditReport::missing, "particle_smoke.png", "dust.plist"},
        {"font that is not a font", [](const fs::path& d) { writeFile(d / "ARLRDBD.TTF", std::string(400, 'x')); },
         &AuditReport::broken, "ARLRDBD.TTF", ""},
        {"bitmap font page missing", [](const fs::path& d) { fs::remove(d / "font_3.png"); }, &AuditReport::missing,
         "font_3.png", "font_3.fnt"},
        // A page outside the pack: the file to fix is the one that names it, for a bitmap
        // font as for a skeleton's atlas.
        {"bitmap font page outside the pack", [](const fs::path& d) { pageOutside(d / "font_3.fnt", "file=\""); },
         &AuditReport::broken, "font_3.fnt", "'../font_3.png'"},
        {"atlas page outside the pack", [](const fs::path& d) { pageOutside(d / "bird.atlas", "page "); },
         &AuditReport::broken, "bird.json", "atlas 'bird.atlas' line 2: page '../bird.png'"},
        // An effect is decoded for its first minute at most: a longer one is named.
        {"sound longer than an effect plays", [](const fs::path& d) { writeFile(d / "btn.mp3", gen::silentMp3(75)); },
         &AuditReport::overlong, "btn.mp3", "at most its first 60"},
        {"clip that is no MP3", [](const fs::path& d) { writeFile(d / "btn.mp3", "RIFF....not audio at all"); },
         &AuditReport::broken, "btn.mp3", "unknown format"},
        {"WAV cut short",
         [](const fs::path& d) {
             const std::string wav = readFile(d / "monkey.WAV");
             // Thirty bytes end inside the header: a plain PCM WAV has 44 bytes before its first
             // sample.
             writeFile(d / "monkey.WAV", wav.substr(0, 30));
         },
         &AuditReport::broken, "monkey.WAV", ""},
        {"a file nothing names", [](const fs::path& d) { writeFile(d / "notes.txt", "hello"); }, &AuditReport::unnamed,
         "notes.txt", ""},
        // Files that pass a look at their headers but that the game cannot use.
        {"font whose glyph outlines are wiped (it opens, then draws nothing)",
         [](const fs::path& d) { writeFile(d / "ARLRDBD.TTF", wipeTable(readFile(d / "ARLRDBD.TTF"), "glyf")); },
         &AuditReport::broken, "ARLRDBD.TTF", "font"},
        {"MP3 whose frames after its header are gone (the decoder plays none)",
         [](const fs::path& d) { writeFile(d / "btn.mp3", keepFirstFrame(readFile(d / "btn.mp3"))); },
         &AuditReport::broken, "btn.mp3", "decode"},
        {"picture wider than the game's side limit",
         [](const fs::path& d) { writeFile(d / "btn_home.png", widePng()); }, &AuditReport::broken, "btn_home.png",
         "out of range"},
        {"picture that is a GIF under a PNG name",
         [](const fs::path& d) { writeFile(d / "btn_next.png", std::string("GIF89a\xff\xff\xff\xff", 10)); },
         &AuditReport::broken, "btn_next.png", "not a PNG"},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own copy, so the faults do not add up and the generated pack stays as
        // SetUp made it.
        TempDir copy;
        fs::copy(dir_.path(), copy.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        c.apply(copy.path());
        const AuditReport r = gen::audit(copy.path(), entries_);
        // One fault must give one problem, also where files hang together: a missing atlas, say,
        // is not to be reported a second time as a broken skeleton.
        EXPECT_EQ(r.problems(), 1u);
        const std::vector<Finding>& list = r.*(c.category);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].file, c.file);
        EXPECT_NE(list[0].detail.find(c.detailHas), std::string::npos) << list[0].detail;
    }
}

// What the player decodes whole is bounded by the frames an MP3 holds and the bytes a WAV
// holds, not by what their headers say; other clips longer than the bound are refused.
TEST(ClipBound, MP3AndWavAreCutToTheBoundWhateverTheirHeadersSay) {
    // Bounds a clip at 60 seconds and then probes what is left. The file is copied into a vector
    // because boundClip shortens the bytes it is given; the pair holds its verdict and the length
    // the shortened clip now has.
    const auto bound = [](std::string file) {
        std::vector<uint8_t> bytes(file.begin(), file.end());
        const eng::audio::ClipBound b = eng::audio::boundClip(bytes, 60.0);
        const eng::audio::ClipProbe after = eng::audio::probeClip(bytes.data(), bytes.size());
        return std::make_pair(b, after.rawSeconds);
    };
    auto [shortMp3, shortAfter] = bound(gen::silentMp3(30));
    EXPECT_EQ(shortMp3.result, eng::audio::ClipBound::Result::Whole);
    EXPECT_NEAR(shortAfter, 30.0, 0.1);
    auto [longMp3, longAfter] = bound(gen::silentMp3(3600));
    EXPECT_EQ(longMp3.result, eng::audio::ClipBound::Result::Cut);
    // The verdict tells the length before the cut, 3600 s, and the probe afterwards the length
    // that remains, 60 s.
    EXPECT_NEAR(longMp3.seconds, 3600.0, 0.1);
    EXPECT_NEAR(longAfter, 60.0, 0.1);
    // A summary frame that claims one frame in front of an hour of frames.
    std::string lying = gen::silentMp3(3600);
    // These frames carry 4000 bytes a second, which is 32 kbit/s, so one takes 72 * 32000 / 22050
    // = 104.49, cut down to 104 bytes. The tag is thus one whole frame, copied from the front of
    // the clip.
    std::string tag = lying.substr(0, 104);
    // The marker goes after the 4-byte frame header and the 9 bytes of side information that a
    // mono MPEG-2 frame has. After the word Xing come two big-endian numbers: flags of 1, meaning
    // that a frame count follows, and the count itself, 1.
    std::memcpy(&tag[4 + 9], "Xing\0\0\0\x01\0\0\0\x01", 12);
    auto [liar, liarAfter] = bound(tag + lying);
    EXPECT_EQ(liar.result, eng::audio::ClipBound::Result::Cut);
    // One frame is 576 samples, or 0.026 s at 22,050 Hz. A bound that went by this claim would
    // have kept the entire hour.
    EXPECT_LT(liar.seconds, 1.0);  // what the header says
    std::vector<uint8_t> cut(tag.begin(), tag.end());
    cut.insert(cut.end(), lying.begin(), lying.end());
    eng::audio::boundClip(cut, 60.0);
    // Allows the 104 bytes of the tag plus 61 seconds, 244,104 bytes in all, where the whole clip
    // has about 14.4 million.
    EXPECT_LE(cut.size(), tag.size() + size_t(61 * 4000));  // about a minute of 4000-byte seconds
    auto [longWav, wavAfter] = bound(testing_support::silentWav(90));
    EXPECT_EQ(longWav.result, eng::audio::ClipBound::Result::Cut);
    EXPECT_NEAR(wavAfter, 60.0, 0.01);
    auto [unknown, unknownAfter] = bound("not a clip at all");
    EXPECT_EQ(unknown.result, eng::audio::ClipBound::Result::Refused);
}

TEST(AssetAudit, HiddenFilesAndTheGeneratorsOwnFilesAreNotLookedAt) {
    TempDir dir;
    const auto entries = entriesNamed({"btn_next.png"});
    ASSERT_EQ(makePack(dir.path(), entries).failed, 0);
    writeFile(dir.path() / ".DS_Store", "x");
    // Checked first, so that the clean audit below shows the stamp file being passed over and not
    // merely absent.
    EXPECT_TRUE(fs::exists(dir.path() / gen::kStampFile));
    EXPECT_TRUE(gen::audit(dir.path(), entries).clean());
}

// --- the command line -----------------------------------------------------------------------

gen::RunResult tool(std::vector<std::string> args) {
    // Callers give only the arguments; the tool's path goes in front. The runner is
    // gen::runProgram, whose result holds the output as text, and not the helper of the same name
    // in TestSupport, which sends it to a file.
    args.insert(args.begin(), TILKO_ASSETS_TOOL);
    return gen::runProgram(args, 120);
}

TEST(AssetToolCommandLine, BadArgumentsExitWithTwo) {
    TempDir dir;
    const std::string d = dir.path().string();
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"frobnicate"},
        {"audit"},
        {"generate"},
        {"audit", (dir.path() / "no-such-folder").string()},
        {"audit", d, "--bogus"},
        {"audit", d, "--group", "nowhere"},
        {"audit", d, "--group"},
        {"generate", d, "--jobs", "0"},
        {"generate", d, "--jobs", "many"},
        {"audit", d, "--no-voices"},
        {"audit", d, "second-folder"},
        {"generate", d, "--language"},
        {"generate", d, "--language", "xx"},
        {"generate", d, "--texts", (dir.path() / "no-such-table.tsv").string()},
        {"generate", d, "--language", "en", "--texts", (dir.path() / "en.tsv").string()},
        {"audit", d, "--language", "en"},
        {"languages", d},
    };
    for (const auto& args : bad) {
        std::string line;
        for (const auto& a : args) line += a + " ";
        SCOPED_TRACE(line);
        const gen::RunResult r = tool(args);
        // Tells a tool that could not be run at all from one that ran and gave the wrong exit
        // code.
        ASSERT_TRUE(r.started);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.output.find("usage:"), std::string::npos);
    }
}

TEST(AssetToolCommandLine, GenerateThenAuditAGroup) {
    TempDir dir;
    const std::string d = dir.path().string();
    const gen::RunResult made = tool({"generate", d, "--group", "parents_gate", "--no-voices"});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    EXPECT_NE(made.output.find("written"), std::string::npos);

    // Has to name the same group as the generate call, since the folder holds nothing else. The
    // exit code is 0 for a pack with nothing wrong and 1 when the audit finds problems, while bad
    // arguments give 2.
    const gen::RunResult clean = tool({"audit", d, "--group", "parents_gate"});
    EXPECT_EQ(clean.exitCode, 0) << clean.output;
    EXPECT_NE(clean.output.find("Nothing wrong."), std::string::npos);

    fs::remove(dir.path() / "btn_5.png");
    const gen::RunResult broken = tool({"audit", d, "--group", "parents_gate"});
    EXPECT_EQ(broken.exitCode, 1);
    EXPECT_NE(broken.output.find("btn_5.png"), std::string::npos) << broken.output;

    // The whole manifest against a folder holding one group: the rest is missing.
    EXPECT_EQ(tool({"audit", d}).exitCode, 1);
}

// A table of one's own (a reviewer's corrected copy) makes the pack with its words; a text
// it lacks comes from English, and a table with files or words the English one does not
// have is refused before anything is written.
TEST(AssetToolCommandLine, ATableOfOnesOwnGivesThePicturesItsWords) {
    TempDir dir;
    const fs::path table = dir.path() / "xx.tsv";
    // The table has a word for btn_rate.png only; btn_share.png belongs to the same group and so
    // has to fall back to the English text.
    writeFile(table, "@language\tTest\n@voice\tde+f3\nbtn_rate.png\tBewerten\n");
    const std::string english = (dir.path() / "en").string(), own = (dir.path() / "own").string();
    ASSERT_EQ(tool({"generate", english, "--group", "parents_corner", "--no-voices"}).exitCode, 0);
    const gen::RunResult made =
        tool({"generate", own, "--group", "parents_corner", "--no-voices", "--texts", table.string()});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    EXPECT_NE(made.output.find("no text for btn_share.png, the English one is used"), std::string::npos) << made.output;
    EXPECT_NE(readFile(fs::path(own) / "btn_rate.png"), readFile(fs::path(english) / "btn_rate.png"));
    // This holds only while drawing is repeatable: the same words must give the same PNG byte for
    // byte, whichever run makes it.
    EXPECT_EQ(readFile(fs::path(own) / "btn_share.png"), readFile(fs::path(english) / "btn_share.png"));
    // `list` with the table shows each file's words beside what the game needs of it.
    const gen::RunResult listed = tool({"list", "--group", "parents_corner", "--texts", table.string()});
    EXPECT_EQ(listed.exitCode, 0);
    EXPECT_NE(listed.output.find("\t\"Bewerten\"\n"), std::string::npos) << listed.output;
    EXPECT_NE(listed.output.find("\t\"Share\"\n"), std::string::npos) << listed.output;

    // Two faults in one table, a column too many and a misspelt file name. Both have to be named
    // in the output, so the check of a table must not stop at the first.
    writeFile(table, "@language\tTest\n@voice\tde+f3\nbtn_rate.png\tA\tB\nbtn_rte.png\tC\n");
    const gen::RunResult refused = tool({"generate", (dir.path() / "refused").string(), "--texts", table.string()});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.output.find("btn_rate.png: 2 columns, the English table has 1"), std::string::npos)
        << refused.output;
    EXPECT_NE(refused.output.find("btn_rte.png: not a file of the English table"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir.path() / "refused"));
}

// --- generation ---------------------------------------------------------------------------------

TEST(AssetGenerator, SecondRunWritesNothingAndAChangedFileIsWrittenAgain) {
    TempDir dir;
    // The list mixes pictures, a skeleton with its atlas and page, a voice, an effect and a
    // property list, so the check of what is up to date is tried on each of these.
    const auto entries = entriesNamed({"btn_next.png", "select_number_3.png", "bird.json", "bird.atlas", "bird.png",
                                       "Good Job.mp3", "btn.mp3", "FullScreen.plist"});
    const gen::GenerateReport first = makePack(dir.path(), entries);
    EXPECT_EQ(first.written, int(entries.size()));

    const gen::GenerateReport second = makePack(dir.path(), entries);
    EXPECT_EQ(second.written, 0);
    EXPECT_EQ(second.upToDate, int(entries.size()));

    // Two ways a file can be out of date: its bytes no longer match, or it is gone. Both must be
    // noticed while the other six files are left alone, hence two written.
    writeFile(dir.path() / "select_number_3.png", "damaged");
    fs::remove(dir.path() / "bird.atlas");
    const gen::GenerateReport third = makePack(dir.path(), entries);
    EXPECT_EQ(third.written, 2);
    EXPECT_TRUE(decodes(readFile(dir.path() / "select_number_3.png")));
    EXPECT_TRUE(fs::exists(dir.path() / "bird.atlas"));

    // Speaking the voices instead of silences is another stamp for the voice clip only.
    if (!gen::toolbox().espeak.empty() && !gen::toolbox().lame.empty()) {
        // One file, though the list has two MP3s: Good Job.mp3 is the voice, and btn.mp3 is an
        // effect that the voices option does not concern.
        const gen::GenerateReport spoken = makePack(dir.path(), entries, true);
        EXPECT_EQ(spoken.written, 1);
    }
}

TEST(AssetGenerator, NamesThatWouldLeaveThePackFolderAreRefused) {
    // Dots inside a name, spaces and a percent sign are fine. The refused names below include path
    // separators of either kind, a leading dot and a control character.
    for (const char* ok : {"btn_next.png", "Ta-Da I am glad to see you back..mp3", "%c1.mp3"})
        EXPECT_TRUE(gen::safeFileName(ok)) << ok;
    for (const char* bad : {"", ".", "..", "../x.png", "sub/x.png", "a\\b.png", ".hidden", "tab\tname", "/etc/passwd"})
        EXPECT_FALSE(gen::safeFileName(bad)) << bad;

    TempDir dir;
    // The pack sits one level down, so that ../escape.png would land in the test's own folder,
    // where the last check can look for it.
    const fs::path pack = dir.path() / "pack";
    assets::Entry escape = *assets::find("btn_next.png");
    escape.file = "../escape.png";
    const gen::GenerateReport r = makePack(pack, {&escape});
    EXPECT_EQ(r.failed, 1);
    EXPECT_EQ(r.written, 0);
    EXPECT_FALSE(fs::exists(dir.path() / "escape.png"));
}

TEST(AssetManifestTable, EveryNameIsUniqueSafeAndFamiliesHaveTheirRanges) {
    std::set<std::string> seen;
    for (const assets::Entry& e : assets::manifest()) {
        EXPECT_TRUE(seen.insert(e.file).second) << "twice: " << e.file;
        EXPECT_TRUE(gen::safeFileName(e.file)) << e.file;
        if (e.kind == assets::Kind::Picture) {
            EXPECT_GT(e.width * e.height, 0) << e.file;
        }
    }
    struct Range {
        const char* family;
        size_t count;
        const char* first;
        const char* last;
    };
    const Range ranges[] = {
        {"character_%d_2_%d.png", 371, "character_1_2_1.png", "character_20_2_27.png"},
        {"line_%d_2_%d.png", 70, "line_1_2_1.png", "line_20_2_4.png"},
        {"%c1.mp3", 20, "A1.mp3", "T1.mp3"},
        {"baloon_%d_%d.png", 36, "baloon_1_1.png", "baloon_6_6.png"},
        {"d_house_1_num_%d.png", 10, "d_house_1_num_0.png", "d_house_1_num_9.png"},
        {"touch_max_min_fish_2_%d.png", 9, "touch_max_min_fish_2_1.png", "touch_max_min_fish_2_9.png"},
    };
    for (const Range& r : ranges) {
        std::vector<std::string> names;
        // The pattern is not expanded: it is the family's name, compared as it stands. Names are
        // gathered in the manifest's order, so the checks of the first and last lean on members
        // being listed by number; sorted as text, character_9 would come after character_20.
        for (const assets::Entry& e : assets::manifest())
            if (e.family == r.family) names.push_back(e.file);
        ASSERT_EQ(names.size(), r.count) << r.family;
        EXPECT_EQ(names.front(), r.first);
        EXPECT_EQ(names.back(), r.last);
    }
    EXPECT_EQ(assets::kTracePiece(18, 25), "character_18_2_25.png");
    EXPECT_EQ(assets::letterClip(5), "E1.mp3");
    EXPECT_EQ(assets::find("negative_4.mp3")->maxSeconds, 2.11f);
}

// --- what the game needs of the pictures --------------------------------------------------------

gen::Image picture(const std::string& name) {
    const assets::Entry* e = assets::find(name);
    EXPECT_NE(e, nullptr) << name;
    gen::Image img = gen::drawPicture(*e);
    // Through PNG and back, as the game reads it.
    gen::Image back;
    EXPECT_TRUE(decodes(gen::encodePng(img), &back)) << name;
    EXPECT_EQ(back.width, e->width);
    EXPECT_EQ(back.height, e->height);
    return back;
}

// True as soon as one pixel in the rectangle is more than half opaque; it does not ask for a
// filled area. Rows count from the top, x1 and y1 lie just outside the rectangle, and the bounds
// are clamped to the picture, so a caller may reach past its edges.
bool opaqueIn(const gen::Image& img, int x0, int y0, int x1, int y1) {
    for (int y = std::max(0, y0); y < std::min(img.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(img.width, x1); ++x)
            if (img.at(x, y).a > 128) return true;
    return false;
}

TEST(AssetPictures, PixelTestedPiecesAreTransparentAroundTheirShape) {
    // Pictures the world map tests touches against, pixel by pixel (the tracing game's pieces
    // have tests of their own, tracing_art_test).
    for (const char* name :
         {"d_game_1_house_day.png", "d_game_2_house_night.png", "d_tree_20.png", "d_tree_21.png", "up_tree_1.png",
          "d_game_8_trian_day.png", "d_game_9_bg.png", "d_game_10_scooter.png", "d_game_6_ground.png",
          "d_house_3_hen_1_1.png", "d_dog_2.png", "d_game_6_duck_1.png", "d_banch.png", "d_house_5_center.png"}) {
        SCOPED_TRACE(name);
        const gen::Image img = picture(name);
        const int w = img.width, h = img.height;
        // All four corners must be fully clear, and the middle half of the width and height must
        // hold something to hit. In a picture of 200 x 100 that middle is x 50 to 149 and y 25 to
        // 74.
        for (auto [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}}) EXPECT_EQ(img.at(x, y).a, 0);
        EXPECT_TRUE(opaqueIn(img, w / 4, h / 4, w * 3 / 4, h * 3 / 4));
    }
    // The fountain answers taps 100 points either side of its middle, from 90 to 290 points
    // up; its basin lies lower.
    const gen::Image fountain = picture("d_fountain_bg.png");
    // The game's heights are counted from the bottom and image rows from the top, so 290 points up
    // is row H - 290. In a picture 400 high, the tapped band would be rows 110 to 309.
    const int mid = fountain.width / 2, H = fountain.height;
    EXPECT_TRUE(opaqueIn(fountain, mid - 100, H - 290, mid + 100, H - 90));
    EXPECT_TRUE(opaqueIn(fountain, 0, H - 90, fountain.width, H));
    EXPECT_EQ(fountain.at(0, 0).a, 0);
    // The great tree's crown covers the band 300 to 500 points above its base.
    const gen::Image great = picture("d_tree_21.png");
    EXPECT_TRUE(opaqueIn(great, great.width / 2 - 200, great.height - 500, great.width / 2 + 200, great.height - 300));
}

// The mean difference of a channel byte, from 0 for equal pictures up to 255. One byte changed by
// 200 in a picture of 100 pixels gives 200 / 400 = 0.5. Bytes are paired by position, so the two
// pictures should have the same size; past the end of the shorter one nothing is compared.
double difference(const gen::Image& a, const gen::Image& b) {
    double sum = 0;
    for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i)
        sum += std::abs(int(a.pixels[i]) - int(b.pixels[i]));
    return sum / double(a.pixels.size());
}

TEST(AssetPictures, DayAndNightDifferAndEveryAnimationFrameIsItsOwn) {
    for (auto [day, night] : {std::pair{"bg_day.png", "bg_night.png"},
                              {"d_game_1_house_day.png", "d_game_1_house_night.png"},
                              {"d_house_1_day_1.png", "d_house_1_night_1.png"},
                              {"d_house_2_1_day.png", "d_house_2_1_night.png"},
                              {"d_game_8_trian_day.png", "d_game_8_trian_night.png"},
                              {"d_house_6_day.png", "d_house_6_night.png"},
                              {"up_light_off.png", "up_light_on.png"},
                              {"world_sun.png", "world_moon.png"}}) {
        SCOPED_TRACE(day);
        // The limits fit how much of a picture changes: a day and night pair has to differ by more
        // than 8 steps of 255 on average, while opening a door changes only a part and needs just
        // 1.
        EXPECT_GT(difference(picture(day), picture(night)), 8.0);
    }
    // The door pictures of both houses: open and shut differ.
    EXPECT_GT(difference(picture("d_house_1_day_1.png"), picture("d_house_1_day_2.png")), 1.0);
    EXPECT_GT(difference(picture("d_house_2_1_day.png"), picture("d_house_2_2_day.png")), 1.0);

    const std::vector<std::vector<std::string>> animations = {
        {"baloon_3_1.png", "baloon_3_2.png", "baloon_3_3.png", "baloon_3_4.png", "baloon_3_5.png", "baloon_3_6.png"},
        {"touch_letter_bubble_1.png", "touch_letter_bubble_2.png", "touch_letter_bubble_3.png",
         "touch_letter_bubble_4.png", "touch_letter_bubble_5.png", "touch_letter_bubble_6.png",
         "touch_letter_bubble_7.png", "touch_letter_bubble_8.png"},
        {"d_game_5_fire_1_1.png", "d_game_5_fire_1_2.png", "d_game_5_fire_1_3.png", "d_game_5_fire_1_4.png",
         "d_game_5_fire_1_5.png"},
        {"bg_touch_max_min_2.png", "bg_touch_max_min_3.png", "bg_touch_max_min_4.png", "bg_touch_max_min_5.png",
         "bg_touch_max_min_6.png", "bg_touch_max_min_7.png", "bg_touch_max_min_8.png"},
        {"touch_max_min_fish_3_1.png", "touch_max_min_fish_3_2.png", "touch_max_min_fish_3_3.png",
         "touch_max_min_fish_3_4.png", "touch_max_min_fish_3_5.png", "touch_max_min_fish_3_6.png",
         "touch_max_min_fish_3_7.png"},
        {"d_dog_1.png", "d_dog_2.png"},
        {"d_house_3_hen_2_1.png", "d_house_3_hen_2_2.png"},
        {"counting_object_airship_fire_1.png", "counting_object_airship_fire_2.png"},
        {"d_game_9_mobile_on.png", "d_game_9_mobile_on_1.png", "d_game_9_mobile_on_2.png", "d_game_9_mobile_on_3.png"},
        {"d_house_1_num_0.png", "d_house_1_num_1.png", "d_house_1_num_8.png", "d_house_1_num_9.png"},
        {"bike_ride_main_bike_front_1.png", "bike_ride_main_bike_front_2.png", "bike_ride_main_bike_front_3.png"},
    };
    for (const auto& frames : animations) {
        // The frames are drawn and decoded once, and then each is compared with every later one:
        // eight bubbles make 28 pairs. Comparing neighbours alone would miss two equal frames
        // further apart.
        std::vector<gen::Image> images;
        for (const std::string& f : frames) images.push_back(picture(f));
        // A picture of 100 x 100 has 40,000 bytes, so to pass 0.05 the differences must add up to
        // more than 2,000, which eight bytes going from 0 to 255 already do.
        for (size_t i = 0; i < images.size(); ++i)
            for (size_t j = i + 1; j < images.size(); ++j)
                EXPECT_GT(difference(images[i], images[j]), 0.05)
                    << frames[i] << " and " << frames[j] << " look the same";
    }
}

// --- clips ----------------------------------------------------------------------------------------

TEST(AssetClips, LengthsAreReadFromTheFrames) {
    const auto silence = probe(gen::silentMp3(1.0));
    ASSERT_TRUE(hasLength(silence));
    // The tolerance is one frame of 576 samples, about 0.026 s, because an MP3 holds whole frames
    // and one second is 38.28 of them.
    EXPECT_NEAR(silence.seconds, 1.0, 576.0 / 22050);
    EXPECT_FALSE(hasLength(probe("ID3 and then nothing")));
    const std::string s = gen::silentMp3(1.0);
    EXPECT_NEAR(probe(s.substr(0, s.size() / 2)).seconds, 0.5, 0.03);  // a cut file plays what it has

    gen::Pcm tone;
    for (int i = 0; i < 22050 * 3 / 2; ++i) tone.samples.push_back(0.5f * std::sin(i * 0.05f));
    const auto wav = probe(gen::encodeWav(tone));
    ASSERT_TRUE(hasLength(wav));
    // A WAV's length is its sample count over its rate, 33,075 / 22,050 here, so it is exact where
    // the MP3 below gets 0.03 s of slack.
    EXPECT_NEAR(wav.seconds, 1.5, 1e-6);

    // Skipping only here lets the checks above run on a machine without the encoder.
    if (gen::toolbox().lame.empty()) GTEST_SKIP() << "lame is not installed";
    gen::SoundSettings settings;
    TempDir dir;
    settings.workDir = dir.path();
    std::string mp3, error;
    ASSERT_TRUE(gen::encodeMp3(tone, settings, mp3, error)) << error;
    const auto coded = probe(mp3);
    ASSERT_TRUE(hasLength(coded));
    EXPECT_NEAR(coded.seconds, 1.5, 0.03);  // the encoder's delay and padding are taken off
    EXPECT_GT(coded.rawSeconds, coded.seconds);
    EXPECT_NEAR(gen::rawLength(mp3), coded.rawSeconds, 1e-9);
}

TEST(AssetClips, SpokenClipsFitTheTimeTheGameGivesThem) {
    const gen::Toolbox& t = gen::toolbox();
    if (t.espeak.empty() || t.lame.empty()) GTEST_SKIP() << "espeak-ng or lame is not installed";
    TempDir dir;
    gen::SoundSettings settings;
    settings.workDir = dir.path();
    for (const char* name : {"9_1.mp3", "11_1.mp3", "8.mp3", "Hello Kids.mp3",
                             "9_mp_Tap the phone, memorize the number and find its pair.mp3", "negative_4.mp3"}) {
        SCOPED_TRACE(name);
        const assets::Entry* e = assets::find(name);
        ASSERT_NE(e, nullptr);
        std::string bytes, note, error;
        ASSERT_TRUE(gen::makeVoice(*e, settings, bytes, note, error)) << error;
        // A silent clip could meet the time limit without showing anything about speech, so it is
        // ruled out before the lengths are looked at.
        EXPECT_NE(note, "silent");
        const auto info = probe(bytes);
        ASSERT_TRUE(hasLength(info));
        EXPECT_LE(info.rawSeconds, e->maxSeconds);  // even a player without gapless support stops in time
        EXPECT_GT(info.seconds, 0.25);              // something is said
    }
}

}  // namespace

// --- the game's duration tables against the pack ---------------------------------------------

namespace {

// Every length a duration table of the game gives a clip: the manifest lets that clip play
// no longer, and the clip in the generated pack fits it (even played without gapless
// support), so the game never cuts a spoken number or phrase short.
TEST(ClipTablesAndPack, EveryTimedClipFitsEveryTableThatTimesIt) {
    // This is the pack the build made, not one generated here, so the test only reads it.
    const fs::path pack = TILKO_DEFAULT_ASSETS;
    ASSERT_TRUE(fs::is_directory(pack)) << "the build writes the pack into " << pack;
    // Without tables the loop below would make no check at all and still pass.
    ASSERT_FALSE(assets::clipTables().empty());
    for (const assets::ClipTable& t : assets::clipTables()) {
        SCOPED_TRACE(t.name);
        for (int i = t.first; i <= t.last; ++i) {
            const std::string clip = t.clip(i);
            SCOPED_TRACE(clip);
            const float seconds = t.seconds(i);
            EXPECT_GT(seconds, 0.0f) << "clip " << i << " has no length in the table";
            const assets::Entry* e = assets::find(clip);
            ASSERT_NE(e, nullptr) << "the manifest does not list the clip";
            // Checked apart from the comparison that follows, which a manifest length of 0 would
            // pass.
            EXPECT_GT(e->maxSeconds, 0.0f);
            EXPECT_LE(e->maxSeconds, seconds);
            const auto info = probe(readFile(pack / clip));
            ASSERT_TRUE(hasLength(info)) << info.reason;
            // The raw length, with the encoder's delay and padding, is what has to fit. The file
            // is allowed the generator's tolerance; the manifest's length above gets none.
            EXPECT_LE(info.rawSeconds, seconds + gen::kClipTolerance);
        }
    }
}

// Clips that several tables time get the shortest of their lengths, and a clip no table
// names keeps the length its own row gives.
TEST(ClipTablesAndPack, ManifestLengthsComeFromTheTables) {
    // The index is the number in the clip's name, so 8.mp3 goes with element 8 and 17_1.mp3 with
    // element 17; a table shifted by one entry could show up here.
    EXPECT_FLOAT_EQ(assets::find("8.mp3")->maxSeconds, TouchLatterSundDurationNO[8]);
    EXPECT_FLOAT_EQ(assets::find("17_1.mp3")->maxSeconds, SundDurationObj[17]);
    EXPECT_FLOAT_EQ(assets::find("negative_4.mp3")->maxSeconds, NegetiveSoundDuration2[4]);
    EXPECT_FLOAT_EQ(assets::find(assets::kTouchIntroductions[2])->maxSeconds, SundDurationTouchNo[2]);
    EXPECT_FLOAT_EQ(assets::find(assets::kTracingIntroductions[1])->maxSeconds, sundDurationAbc[1]);
    EXPECT_FLOAT_EQ(assets::find("Super Job.mp3")->maxSeconds, kCompletionClips[3].seconds);
    // A length written out, not taken from a table; the audit test of three faults expects the
    // same 1.15 s in its report.
    EXPECT_FLOAT_EQ(assets::find("Hello Kids.mp3")->maxSeconds, 1.15f);
    EXPECT_EQ(assets::find("21.mp3"), nullptr);  // no game picks 21
}

}  // namespace
