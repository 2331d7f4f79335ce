// Game-test packs made from the asset manifest: every file of the chosen groups written
// into a test's asset folder as a small stand-in the engine reads, so a test gets the names,
// picture sizes, clip lengths and skeleton animations the game uses without writing each
// file by hand. Fixture calls that write single files (writePicture, writeSkeleton, ...)
// still work beside it and may replace any file of the pack afterwards.
//
//   testing_support::writeManifestPack(_assets, {"shared", "bubble_touch", "skeletons", "fonts"});
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "core/AssetManifest.h"

namespace testing_support {

struct PackOptions {
    /// Transparent margin of every picture, in pixels (pixel hit tests look for it).
    int border = 0;
    /// Margins for single pictures, by file name.
    std::map<std::string, int> borders;
    /// Length of clips the game does not cut, in seconds.
    double clipSeconds = 0.5;
    /// Seconds of every skeleton animation, except those listed here by name.
    float animationSeconds = 1.0f;
    std::map<std::string, float> animations = {{"talk", 3.0f}, {"hand_right_2_talk", 3.0f}, {"still_1", 2.0f}};
};

namespace pack_detail {

inline void writeBytes(const std::filesystem::path& p, const std::string& bytes) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// An opaque picture in a colour of its own (`seed` tells the pictures of a pack apart).
inline void writePng(const std::filesystem::path& p, int w, int h, int border, uint32_t seed) {
    const uint8_t r = uint8_t(60 + seed * 53 % 180), g = uint8_t(60 + seed * 97 % 180),
                  b = uint8_t(60 + seed * 29 % 180);
    testing_support::writePng(p, w, h, eng::Color4B{r, g, b, 255}, border);
}

// A one-bone skeleton with every animation, skin and slot the game sets on it.
inline void writeSkeleton(const std::filesystem::path& dir, const assets::Entry& e, const PackOptions& o) {
    const std::string stem = e.file.substr(0, e.file.rfind('.'));
    writePng(dir / (stem + ".png"), 8, 8, 0, 1);
    writeBytes(dir / (stem + ".atlas"), "page " + stem + ".png\nregion body 0 0 8 8\n");
    using Json = nlohmann::json;
    std::vector<std::string> slots = {"body"};
    if (e.skeleton)
        for (const std::string& s : e.skeleton->slots) slots.push_back(s);
    Json slotList = Json::array(), attachments = Json::object();
    for (const std::string& s : slots) {
        slotList.push_back({{"name", s}, {"bone", "root"}, {"attachment", "body"}});
        attachments[s] = {{"body", {{"region", "body"}}}};
    }
    Json skins = {{"default", attachments}};
    if (e.skeleton)
        for (const std::string& s : e.skeleton->skins) skins[s] = attachments;
    Json anims = Json::array();
    if (e.skeleton)
        for (const std::string& a : e.skeleton->animations) {
            auto it = o.animations.find(a);
            anims.push_back({{"name", a}, {"duration", it == o.animations.end() ? o.animationSeconds : it->second}});
        }
    Json j = {
        {"bones", Json::array({{{"name", "root"}}})}, {"slots", slotList}, {"skins", skins}, {"animations", anims}};
    writeBytes(dir / e.file, j.dump());
}

// A bitmap font with the digits, on its own page picture.
inline void writeBitmapFont(const std::filesystem::path& dir, const std::string& file) {
    const std::string page = file.substr(0, file.rfind('.')) + ".png";
    writePng(dir / page, 128, 16, 0, 2);
    std::string fnt =
        "info face=\"test\" size=16\ncommon lineHeight=16 base=13 scaleW=128 scaleH=16 pages=1\n"
        "page id=0 file=\"" +
        page + "\"\nchars count=10\n";
    for (int d = 0; d < 10; ++d)
        fnt += "char id=" + std::to_string('0' + d) + " x=" + std::to_string(d * 12) +
               " y=0 width=10 height=14 xoffset=0 yoffset=0 xadvance=11 page=0 chnl=15\n";
    writeBytes(dir / file, fnt);
}

}  // namespace pack_detail

/// Writes every file of the manifest's `groups` into `dir` (see the top of this file).
inline void writeManifestPack(const std::filesystem::path& dir, std::initializer_list<const char*> groups,
                              const PackOptions& options = {}) {
    using assets::Kind;
    uint32_t n = 0;
    for (const char* group : groups) {
        for (const assets::Entry* e : assets::inGroup(group)) {
            const std::filesystem::path p = dir / e->file;
            switch (e->kind) {
                case Kind::Picture: {
                    auto it = options.borders.find(e->file);
                    pack_detail::writePng(p, std::max(e->width, 1), std::max(e->height, 1),
                                          it == options.borders.end() ? options.border : it->second, ++n);
                    break;
                }
                case Kind::Voice:
                case Kind::Sound:
                case Kind::Music:
                    pack_detail::writeBytes(p, silentWav(e->maxSeconds > 0 ? e->maxSeconds : options.clipSeconds));
                    break;
                case Kind::Particle:
                    pack_detail::writeBytes(p, smallParticles("0.5"));
                    break;
                case Kind::Skeleton:
                    pack_detail::writeSkeleton(dir, *e, options);
                    break;
                case Kind::BitmapFont:
                    pack_detail::writeBitmapFont(dir, e->file);
                    break;
                case Kind::Font: {
                    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
                    pack_detail::writeBytes(p, std::string(std::istreambuf_iterator<char>(in), {}));
                    break;
                }
                case Kind::Atlas:     // written with its skeleton
                case Kind::Document:  // the game never reads it
                    break;
            }
        }
    }
}

}  // namespace testing_support
