// Reading particle files: an XML property list whose top dictionary holds the emitter keys.
// Everything is checked as it is read: the size of the text, the number of entries, that
// every number is a finite number of sensible size, and the counts the file asks for.
#include <cctype>
#include <charconv>
#include <cmath>
#include <pugixml.hpp>
#include <string>
#include <unordered_map>

#include "eng/AssetFiles.h"
#include "eng/NumberText.h"
#include "eng/ParticleSystem.h"

namespace eng {

namespace {

// No emitter needs numbers beyond this; larger ones would overflow the simulation's floats.
constexpr double kMaxMagnitude = 1e9;
constexpr size_t kMaxTextureName = 1024;

// A dictionary value as it stood in the file, converted only when a Reader is asked for its key.
// For true and false the element name alone carries the value.
struct Entry {
    std::string type;  // element name of the value: real, integer, string, true, false, ...
    std::string text;
};

// The result points into the caller's text and must not outlive it. The casts are needed because
// isspace is undefined for negative char values.
std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Looks keys up in the collected entries and converts them. A missing key counts as success and
// leaves the output untouched, so the caller's default survives. The map and the error string are
// held by reference and must outlive the reader.
class Reader {
public:
    explicit Reader(std::unordered_map<std::string, Entry>& entries, std::string& error)
        : _entries(entries), _error(error) {}

    bool has(const char* key) const { return _entries.count(key) > 0; }

    /// Reads a number into `out` when the key is there; false (with the reason) when the
    /// value is not a usable number.
    bool number(const char* key, float& out) {
        double v;
        if (!numberValue(key, v)) return false;
        if (has(key)) out = float(v);
        return true;
    }

    bool integer(const char* key, int& out) {
        double v;
        if (!numberValue(key, v)) return false;
        // The fraction is cut off towards zero: 2.9 gives 2 and -2.9 gives -2. The magnitude limit
        // in numberValue keeps the value within a 32-bit int, so the conversion is well defined.
        if (has(key)) out = int(std::trunc(v));
        return true;
    }

    bool flag(const char* key, bool& out) {
        double v;
        if (!numberValue(key, v)) return false;
        // Takes <true/> and <false/> as well as numbers, where anything but zero, even 0.5, counts
        // as true.
        if (has(key)) out = v != 0.0;
        return true;
    }

    bool text(const char* key, std::string& out) {
        auto it = _entries.find(key);
        if (it == _entries.end()) return true;
        // Unlike the numeric readers, this accepts one element type only, so a texture name given
        // as <integer> is refused.
        if (it->second.type != "string") return fail(std::string(key) + " is not a string");
        out = std::string(trim(it->second.text));
        return true;
    }

    // Returns false so that a caller can record the reason and leave in one statement.
    bool fail(const std::string& why) {
        _error = why;
        return false;
    }

private:
    bool numberValue(const char* key, double& v) {
        // A missing key also returns true, with v at 0, so callers check has() before they store
        // the value. Otherwise each absent key would overwrite its default with 0.
        v = 0.0;
        auto it = _entries.find(key);
        if (it == _entries.end()) return true;
        const Entry& e = it->second;
        if (e.type == "true" || e.type == "false") {
            v = e.type == "true" ? 1.0 : 0.0;
            return true;
        }
        // Numbers written inside <string> are accepted too; arrays, dictionaries and other
        // elements are refused by name.
        if (e.type != "real" && e.type != "integer" && e.type != "string")
            return fail(std::string(key) + " holds <" + e.type + ">, not a number");
        std::string_view s = trim(e.text);
        if (!s.empty() && s.front() == '+') s.remove_prefix(1);
        auto [end, ec] = parseDouble(s.data(), s.data() + s.size(), v);
        // The whole trimmed text must be used up, so "12px" is refused although it begins with a
        // number. The message quotes at most 40 bytes, which keeps a huge value out of the log.
        if (s.empty() || ec != std::errc() || end != s.data() + s.size())
            return fail(std::string(key) + " holds '" + std::string(trim(e.text).substr(0, 40)) + "', not a number");
        // The finite test is needed beside the limit, because a NaN compares false with everything
        // and would pass the second test.
        if (!std::isfinite(v) || std::abs(v) > kMaxMagnitude)
            return fail(std::string(key) + " holds " + std::string(s.substr(0, 40)) + ", out of range");
        return true;
    }

    std::unordered_map<std::string, Entry>& _entries;
    std::string& _error;
};

// Builds four keys from the prefix, so "startColor" reads startColorRed, startColorGreen,
// startColorBlue and startColorAlpha. It stops at the first bad channel, when earlier ones may
// already be stored.
bool readColor(Reader& r, const char* prefix, Color4F& c) {
    std::string p(prefix);
    return r.number((p + "Red").c_str(), c.r) && r.number((p + "Green").c_str(), c.g) &&
           r.number((p + "Blue").c_str(), c.b) && r.number((p + "Alpha").c_str(), c.a);
}

/// A texture name must stay inside the asset folder (no name at all is fine: solid quads).
bool safeAssetName(const std::string& name) {
    if (name.empty()) return true;
    // assetNameRefusal gives a reason when it objects, so an empty result means the name is
    // accepted. The length is tested first.
    return name.size() <= kMaxTextureName && assetNameRefusal(name).empty();
}

}  // namespace

// Fills a local config and copies it to `out` only at the very end, so a failed parse leaves the
// caller's object as it was. The error texts start with a verb, ready to follow a file name.
bool ParticleConfig::parse(std::string_view text, ParticleConfig& out, std::string& error) {
    // Checked before parsing, so an oversized text costs no XML tree.
    if (text.size() > MAX_FILE_BYTES) {
        error = "is " + std::to_string(text.size()) + " bytes, more than the " + std::to_string(MAX_FILE_BYTES) +
                " a particle file may have";
        return false;
    }
    pugi::xml_document doc;
    pugi::xml_parse_result res = doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_auto);
    if (!res) {
        error = std::string("is not XML (") + res.description() + " at byte " + std::to_string(res.offset) + ")";
        return false;
    }
    pugi::xml_node root = doc.document_element();
    // Accepts both a plist element around the dictionary and a bare dict as the root. A plist
    // without a dict yields a null node, which the next check catches.
    pugi::xml_node dict = std::string_view(root.name()) == "plist" ? root.child("dict") : root;
    if (!dict || std::string_view(dict.name()) != "dict") {
        error = "is not a property list with a dictionary";
        return false;
    }

    std::unordered_map<std::string, Entry> entries;
    size_t count = 0;
    // Walks the dictionary in pairs: n stands on a key, the next element is its value, and n then
    // jumps to that value so that the loop's own step reaches the next key.
    for (pugi::xml_node n = dict.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element) continue;
        if (std::string_view(n.name()) != "key") {
            error = std::string("has a dictionary entry <") + n.name() + "> without a key";
            return false;
        }
        pugi::xml_node value = n.next_sibling();
        while (value && value.type() != pugi::node_element) value = value.next_sibling();
        // Two keys in a row mean the first has no value: <key>a</key><key>b</key> fails and names
        // 'a'.
        if (!value || std::string_view(value.name()) == "key") {
            error = std::string("has the key '") + n.child_value() + "' without a value";
            return false;
        }
        // Counts pairs read, not distinct keys, so repeating one key cannot get past the limit.
        if (++count > MAX_KEYS) {
            error = "has more than " + std::to_string(MAX_KEYS) + " entries";
            return false;
        }
        // The strings are copied out of the XML tree. When a key is repeated, the last value wins.
        // Keys nobody asks for are stored but never checked, so unknown ones do no harm.
        entries[std::string(trim(n.child_value()))] = Entry{value.name(), value.child_value()};
        n = value;
    }

    ParticleConfig c;
    // What a file leaves out is 0, colours included.
    c.startColor = c.finishColor = Color4F{0, 0, 0, 0};
    Reader r(entries, error);
    // The one key a file must have; the others may be left out.
    if (!r.has("maxParticles")) return r.fail("has no maxParticles");
    int emitterType = 0, blendSrc = 0, blendDst = 0;
    float emissionRate = -1.0f;
    // The chain stops at the first unusable value, so the error names the earliest one in this
    // order. The radius keys change names on the way: maxRadius is where a particle starts and
    // minRadius where it ends.
    bool ok =
        r.integer("maxParticles", c.maxParticles) && r.number("duration", c.duration) &&
        r.number("particleLifespan", c.lifespan) && r.number("particleLifespanVariance", c.lifespanVariance) &&
        r.number("emissionRate", emissionRate) && r.number("angle", c.angle) &&
        r.number("angleVariance", c.angleVariance) && r.number("sourcePositionVariancex", c.sourcePositionVariance.x) &&
        r.number("sourcePositionVariancey", c.sourcePositionVariance.y) && readColor(r, "startColor", c.startColor) &&
        readColor(r, "startColorVariance", c.startColorVariance) && readColor(r, "finishColor", c.finishColor) &&
        readColor(r, "finishColorVariance", c.finishColorVariance) && r.number("startParticleSize", c.startSize) &&
        r.number("startParticleSizeVariance", c.startSizeVariance) && r.number("finishParticleSize", c.finishSize) &&
        r.number("finishParticleSizeVariance", c.finishSizeVariance) && r.number("rotationStart", c.rotationStart) &&
        r.number("rotationStartVariance", c.rotationStartVariance) && r.number("rotationEnd", c.rotationEnd) &&
        r.number("rotationEndVariance", c.rotationEndVariance) && r.integer("emitterType", emitterType) &&
        r.number("gravityx", c.gravity.x) && r.number("gravityy", c.gravity.y) && r.number("speed", c.speed) &&
        r.number("speedVariance", c.speedVariance) && r.number("radialAcceleration", c.radialAccel) &&
        r.number("radialAccelVariance", c.radialAccelVariance) &&
        r.number("tangentialAcceleration", c.tangentialAccel) &&
        r.number("tangentialAccelVariance", c.tangentialAccelVariance) && r.flag("rotationIsDir", c.rotationIsDir) &&
        r.number("maxRadius", c.startRadius) && r.number("maxRadiusVariance", c.startRadiusVariance) &&
        r.number("minRadius", c.endRadius) && r.number("minRadiusVariance", c.endRadiusVariance) &&
        r.number("rotatePerSecond", c.rotatePerSecond) &&
        r.number("rotatePerSecondVariance", c.rotatePerSecondVariance) && r.integer("blendFuncSource", blendSrc) &&
        r.integer("blendFuncDestination", blendDst) && r.integer("positionType", c.positionType) &&
        r.text("textureFileName", c.textureFile);
    if (!ok) return false;

    // Without a finish size particles keep their start size; without a minRadius they end
    // in the centre.
    if (!r.has("minRadius")) c.endRadius = 0.0f;
    if (c.maxParticles < 0) return r.fail("asks for " + std::to_string(c.maxParticles) + " particles");
    // Refused here rather than reduced, whereas ParticleSystem::setConfig clamps the count of a
    // config built in code.
    if (c.maxParticles > MAX_PARTICLES)
        return r.fail("asks for " + std::to_string(c.maxParticles) + " particles, more than the limit of " +
                      std::to_string(MAX_PARTICLES));
    if (emitterType != 0 && emitterType != 1)
        return r.fail("has emitterType " + std::to_string(emitterType) + ", neither 0 (gravity) nor 1 (radius)");
    if (c.positionType < 0 || c.positionType > 2)
        return r.fail("has positionType " + std::to_string(c.positionType) + ", not 0, 1 or 2");
    if (!safeAssetName(c.textureFile)) return r.fail("names a texture outside the asset folder");
    c.mode = emitterType == 1 ? EmitterMode::RADIUS : EmitterMode::GRAVITY;
    if (c.duration < 0.0f) c.duration = -1.0f;  // any negative duration means for ever
    // A rate in the file is used if it is not negative, zero included. Otherwise it is derived so
    // that births balance deaths at the full count: 100 particles living 2 seconds give 50 a
    // second. A lifespan of zero or less gives rate 0 and avoids the division.
    if (emissionRate >= 0.0f && r.has("emissionRate"))
        c.emissionRate = emissionRate;
    else
        c.emissionRate = c.lifespan > 0.0f ? float(c.maxParticles) / c.lifespan : 0.0f;
    c.blend = blendDst == 1 ? Blend::ADDITIVE : Blend::NORMAL;  // GL_ONE as destination factor
    // Only the key's presence is noted, which lets ParticleSystem::initWithFile report a picture
    // it does not decode.
    c.hasEmbeddedTexture = r.has("textureImageData");
    (void)blendSrc;  // read for its check only: the source factor does not change the look we can draw
    out = c;
    return true;
}

}  // namespace eng
