#include "Audit.h"

#include <eng/AssetFiles.h>
#include <eng/Audio.h>
#include <eng/Label.h>
#include <eng/Log.h>
#include <eng/ParticleSystem.h>
#include <eng/Ref.h>
#include <eng/Skeleton.h>
#include <eng/Texture.h>
#include <eng/Trace.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace gen {
namespace {

std::string seconds(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f s", s);
    return buf;
}

// The engine reports why it refuses a file in its log; while the audit loads files through
// the engine, the log is kept here instead of going to the terminal.
class EngineLog {
public:
    EngineLog() {
        eng::setLogToStderr(false);
        eng::trace::setSink([this](const std::string& ev, eng::trace::Json fields) {
            if ((ev == "log" || ev == "assert") && fields.contains("text"))
                _lines.push_back(fields["text"].get<std::string>());
        });
    }
    ~EngineLog() {
        eng::trace::setSink(nullptr);
        eng::setLogToStderr(true);
    }
    void clear() { _lines.clear(); }
    bool any() const { return !_lines.empty(); }
    /// The last line the engine wrote, without the file name it starts with.
    std::string reason(const std::string& fallback) const {
        if (_lines.empty()) return fallback;
        std::string s = _lines.back();
        const size_t colon = s.find("': ");
        return colon == std::string::npos ? s : s.substr(colon + 3);
    }

private:
    std::vector<std::string> _lines;
};

// Reads the page names of a text .fnt file ("page id=0 file="font_3.png"").
std::vector<std::string> fntPages(const std::string& text) {
    std::vector<std::string> pages;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        size_t b = line.find_first_not_of(" \t");
        if (b == std::string::npos || line.compare(b, 5, "page ") != 0) continue;
        size_t f = line.find("file=");
        if (f == std::string::npos) continue;
        f += 5;
        std::string name;
        if (f < line.size() && line[f] == '"') {
            const size_t close = line.find('"', f + 1);
            name = line.substr(f + 1, close == std::string::npos ? std::string::npos : close - f - 1);
        } else {
            name = line.substr(f, line.find_first_of(" \t\r", f) - f);
        }
        if (!name.empty()) pages.push_back(name);
    }
    return pages;
}

// Every file is read and judged as the game reads it: through the engine's checked file
// path with the engine's own size limits, then by the engine's own readers (pictures,
// clips, skeletons, particle files, fonts), so "nothing wrong" means the game can use it.
class Auditor {
public:
    Auditor(const fs::path& dir, AuditReport& report) : _dir(dir), _files(dir.string()), _r(report) {}

    /// False when the pack has no file of that name; a special file (a folder, a FIFO, a
    /// device) is there, and its reader then reports it as not loading.
    bool exists(const std::string& name) const {
        eng::FileStamp stamp;
        std::string why;
        return eng::stampAsset(_files, name, stamp, why) || why != "missing";
    }

    /// Reads a whole file as the engine does; a failure is a finding for `name`.
    bool read(const std::string& name, size_t limit, std::string& out) {
        std::vector<uint8_t> bytes;
        std::string why;
        if (!eng::readAsset(_files, name, limit, bytes, why)) {
            _r.broken.push_back({name, why});
            return false;
        }
        out.assign(bytes.begin(), bytes.end());
        return true;
    }

    /// A picture that a pack file names (a page or a particle picture).
    void namedPicture(const std::string& name, const std::string& by, const std::string& what) {
        _named.insert(name);
        if (!_checkedNamed.insert(name).second) return;
        if (!exists(name)) {
            _r.missing.push_back({name, what + " of " + by});
            return;
        }
        picture(name);
    }

    void picture(const std::string& name) {
        std::string bytes;
        if (!read(name, eng::Texture2D::kMaxFileBytes, bytes)) return;
        int w = 0, h = 0;
        std::vector<uint8_t> rgba;
        std::string why;
        if (!eng::decodePicture(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), w, h, rgba, why))
            _r.broken.push_back({name, "picture: " + why});
    }

    void clip(const assets::Entry& e) {
        const eng::AudioEngine::ClipCheck check = eng::AudioEngine::getInstance()->checkClip(e.file);
        if (!check.playable) return _r.broken.push_back({e.file, "clip: " + check.reason});
        if (e.maxSeconds > 0 && e.kind == assets::Kind::Voice)
            _r.voices.push_back({e.file, check.seconds, e.maxSeconds});
        if (e.maxSeconds > 0 && check.seconds > e.maxSeconds + kClipTolerance)
            _r.overlong.push_back({e.file, seconds(check.seconds) + ", the game plays " + seconds(e.maxSeconds)});
        else if (e.kind != assets::Kind::Music && check.seconds > eng::AudioEngine::kMaxDecodedSeconds)
            _r.overlong.push_back({e.file, seconds(check.seconds) + ", an effect plays at most its first " +
                                               seconds(eng::AudioEngine::kMaxDecodedSeconds)});
    }

    void particle(const assets::Entry& e) {
        std::string text;
        if (!read(e.file, eng::ParticleConfig::MAX_FILE_BYTES, text)) return;
        eng::ParticleConfig config;
        std::string error;
        if (!eng::ParticleConfig::parse(text, config, error))
            return _r.broken.push_back({e.file, "particle file " + error});
        if (!config.textureFile.empty()) namedPicture(config.textureFile, e.file, "particle picture");
    }

    void skeleton(const assets::Entry& e, EngineLog& log) {
        const std::string atlas = e.file.substr(0, e.file.rfind('.')) + ".atlas";
        _named.insert(atlas);
        if (!exists(atlas)) {
            if (!assets::find(atlas)) _r.missing.push_back({atlas, "atlas of " + e.file});
            return;  // a missing atlas of the manifest is reported with the missing files
        }
        log.clear();
        eng::RefPtr<eng::SkeletonData> data(eng::SkeletonData::load(e.file, atlas, 1.0f));
        if (!data) return _r.broken.push_back({e.file, log.reason("the engine refuses it")});
        for (const auto& page : data->getPages()) namedPicture(page.file, atlas, "page picture");
        if (!e.skeleton) return;
        std::vector<std::string> lacks;
        for (const std::string& a : e.skeleton->animations)
            if (!data->findAnimation(a)) lacks.push_back("animation \"" + a + "\"");
        for (const std::string& s : e.skeleton->skins)
            if (!data->findSkin(s)) lacks.push_back("skin \"" + s + "\"");
        for (const std::string& s : e.skeleton->slots)
            if (data->findSlot(s) < 0) lacks.push_back("slot \"" + s + "\"");
        if (!lacks.empty()) {
            std::string detail = "lacks ";
            for (size_t i = 0; i < lacks.size(); ++i) detail += (i ? ", " : "") + lacks[i];
            _r.skeletons.push_back({e.file, detail});
        }
    }

    void bitmapFont(const assets::Entry& e, EngineLog& log) {
        std::string text;
        if (!read(e.file, eng::Label::kMaxBitmapFontBytes, text)) return;
        // Pages first: a page that is missing or broken is the one finding, not the font too.
        // A page named outside the pack is the font's own fault (the game refuses the font
        // for it), so the font is the file to fix and the engine's reason names the page.
        const size_t before = _r.missing.size() + _r.broken.size();
        for (const std::string& page : fntPages(text))
            if (eng::assetNameRefusal(page).empty()) namedPicture(page, e.file, "page picture");
        if (_r.missing.size() + _r.broken.size() != before) return;
        log.clear();
        // The digits the game writes with it: every one must be in the font.
        eng::Label* label = eng::Label::createWithBMFont(e.file, kDigits);
        if (!label->hasFont())
            return _r.broken.push_back({e.file, "bitmap font: " + log.reason("the engine refuses it")});
        if (log.any()) _r.broken.push_back({e.file, "bitmap font: " + log.reason("")});
    }

    void font(const assets::Entry& e, EngineLog& log) {
        log.clear();
        // The font must draw the digits, not merely open: a font with damaged glyph tables
        // opens and then renders nothing.
        eng::Label* label = eng::Label::createWithTTF(kDigits, e.file, 24);
        if (!label->hasFont()) return _r.broken.push_back({e.file, "font: " + log.reason("the engine refuses it")});
        if (log.any() || !drawsSomething(label))
            _r.broken.push_back({e.file, "font: " + log.reason("renders nothing")});
    }

    void unnamed(const std::vector<std::string>& inFolder) {
        for (const std::string& name : inFolder)
            if (!assets::find(name) && !_named.count(name)) _r.unnamed.push_back({name, ""});
    }

private:
    static constexpr const char* kDigits = "0123456789";

    static bool drawsSomething(const eng::Label* label) {
        const eng::Texture2D* t = label->getTexture();
        if (!t) return false;
        const std::vector<uint8_t>& px = t->getPixels();
        for (size_t i = 3; i < px.size(); i += 4)
            if (px[i] != 0) return true;
        return false;
    }

    fs::path _dir;
    eng::FolderSource _files;
    AuditReport& _r;
    std::set<std::string> _named, _checkedNamed;
};

void printGroup(std::ostream& out, const char* title, const std::vector<Finding>& list) {
    out << title << ": " << list.size() << "\n";
    for (const Finding& f : list) out << "  " << f.file << (f.detail.empty() ? "" : "  (" + f.detail + ")") << "\n";
}

}  // namespace

AuditReport audit(const fs::path& dir, const std::vector<const assets::Entry*>& entries) {
    AuditReport r;
    std::vector<std::string> inFolder;
    std::error_code ec;
    for (const auto& item : fs::directory_iterator(dir, ec)) {
        const std::string name = item.path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        inFolder.push_back(item.is_directory(ec) ? name + "/" : name);
    }
    std::sort(inFolder.begin(), inFolder.end());
    r.present = int(inFolder.size());

    eng::TextureCache* textures = eng::TextureCache::getInstance();
    const std::shared_ptr<const eng::FileSource> previousFiles = eng::assetFiles();
    textures->setSearchPath(dir.string());
    textures->removeAllTextures();
    // Clips are judged by the game's player, on no sound device.
    eng::AudioEngine::reset();
    eng::AudioEngine::useDevice(false);
    {
        EngineLog log;
        Auditor a(dir, r);
        for (const assets::Entry* e : entries) {
            if (e->optional || !e->namedBy.empty()) continue;  // pages count only where a pack file names them
            ++r.checked;
            if (!a.exists(e->file)) {
                r.missing.push_back({e->file, std::string(assets::kindName(e->kind)) + ", " + e->group});
                continue;
            }
            switch (e->kind) {
                case assets::Kind::Picture:
                    a.picture(e->file);
                    break;
                case assets::Kind::Voice:
                case assets::Kind::Sound:
                case assets::Kind::Music:
                    a.clip(*e);
                    break;
                case assets::Kind::Particle:
                    a.particle(*e);
                    break;
                case assets::Kind::Skeleton:
                    a.skeleton(*e, log);
                    break;
                case assets::Kind::BitmapFont:
                    a.bitmapFont(*e, log);
                    break;
                case assets::Kind::Font:
                    a.font(*e, log);
                    break;
                case assets::Kind::Atlas:  // checked with its skeleton
                case assets::Kind::Document:
                    break;
            }
        }
        a.unnamed(inFolder);
        std::sort(r.voices.begin(), r.voices.end(), [](const ClipFit& x, const ClipFit& y) {
            const double left = x.allowed - x.seconds, right = y.allowed - y.seconds;
            return left != right ? left < right : x.file < y.file;
        });
        eng::drainReleasePool();
    }
    textures->removeAllTextures();
    eng::setAssetFiles(previousFiles);
    eng::AudioEngine::reset();
    return r;
}

void AuditReport::print(std::ostream& out, const std::string& folder) const {
    out << "Audit of " << folder << ": " << checked << " files the game names, " << present << " in the folder\n\n";
    printGroup(out, "Missing (the game names them, the pack lacks them)", missing);
    printGroup(out, "Do not load", broken);
    printGroup(out, "Skeletons lacking what the game sets on them", skeletons);
    printGroup(out, "Clips longer than the game plays them (cut off)", overlong);
    printGroup(out, "Not named by the game", unnamed);
    if (!voices.empty()) {
        out << "\nTightest voice clips (their length, and the time the game plays them):\n";
        for (size_t i = 0; i < voices.size() && i < 3; ++i)
            out << "  " << voices[i].file << ": " << seconds(voices[i].seconds) << " of " << seconds(voices[i].allowed)
                << "\n";
    }
    out << "\n"
        << (clean() ? "Nothing wrong.\n"
                    : std::to_string(problems()) + (problems() == 1 ? " problem.\n" : " problems.\n"));
}

}  // namespace gen
