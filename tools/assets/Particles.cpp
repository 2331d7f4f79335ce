// Emitters that look like what their names say: confetti over the whole screen, a burst of
// stars when a game is won, balloon shreds, a fountain of coins, rising bubbles, water
// jets, train smoke, scooter dust, falling leaves and sparkles.
#include "Particles.h"

#include <cmath>
#include <cstdio>
#include <map>

#include "Canvas.h"
#include "Png.h"

namespace gen {
namespace {

// Channels are fractions with 1 as full strength. The same four floats also hold a variance, which
// reaches to both sides of the base: 0.6 with a variance of 0.4 spans 0.2 to 1.
struct Colour {
    float r, g, b, a;
};

// The keys of one emitter; what is not set stays at the value here.
struct Emitter {
    std::string texture;
    int maxParticles = 100;
    // A duration of -1 marks an emitter that never stops. Live particles settle near rate times
    // lifespan, so maxParticles must cover that product or it becomes the limit; the defaults give
    // 50 x 1 = 50 against 100.
    float duration = -1, lifespan = 1, lifespanVar = 0, rate = 50;
    float angle = 90, angleVar = 0, speed = 100, speedVar = 0;
    float gravityX = 0, gravityY = 0, radial = 0, radialVar = 0, tangential = 0, tangentialVar = 0;
    float varX = 0, varY = 0;
    Colour start{1, 1, 1, 1}, startVar{0, 0, 0, 0}, finish{1, 1, 1, 0}, finishVar{0, 0, 0, 0};
    // A finishSize of -1 is not a size but the format's marker for keeping the size a particle
    // started with.
    float startSize = 16, startSizeVar = 0, finishSize = -1, finishSizeVar = 0;
    float spinStart = 0, spinStartVar = 0, spinEnd = 0, spinEndVar = 0;
    bool additive = false;
    int positionType = 0;
};

// Matches exact file names and sets only what differs from the defaults, so changing a default in
// Emitter alters each branch that leaves it unset. Texture names chosen here must be ones
// particlePicture() knows, because it draws a drop for the rest.
Emitter emitterFor(const std::string& file) {
    Emitter e;
    if (file == "FullScreen.plist") {  // confetti drifting down over the whole screen, for ever
        e.texture = "particle_confetti.png";
        e.maxParticles = 260, e.duration = -1, e.rate = 40, e.lifespan = 7, e.lifespanVar = 2;
        e.angle = 270, e.angleVar = 15, e.speed = 70, e.speedVar = 30, e.gravityY = -25, e.varX = 520;
        // Red, green and blue vary independently between 0.2 and 1, which turns the white confetti
        // picture into pieces of mixed colours.
        e.start = {0.6f, 0.6f, 0.6f, 1}, e.startVar = {0.4f, 0.4f, 0.4f, 0}, e.finish = {0.6f, 0.6f, 0.6f, 0.8f};
        e.finishVar = {0.4f, 0.4f, 0.4f, 0};
        e.startSize = 14, e.startSizeVar = 6, e.spinStartVar = 180, e.spinEnd = 360, e.spinEndVar = 360;
    } else if (file == "GameComplete2.plist") {  // a burst of stars from the middle
        e.texture = "particle_star.png";
        e.maxParticles = 220, e.duration = 1.2f, e.rate = 160, e.lifespan = 1.8f, e.lifespanVar = 0.6f;
        e.angle = 90, e.angleVar = 180, e.speed = 320, e.speedVar = 120, e.gravityY = -260;
        e.start = {1, 0.85f, 0.3f, 1}, e.startVar = {0, 0.15f, 0.3f, 0}, e.finish = {1, 0.5f, 0.8f, 0};
        e.startSize = 34, e.startSizeVar = 12, e.finishSize = 10, e.spinEnd = 270, e.spinEndVar = 90, e.additive = true;
    } else if (file == "GameComplete4.plist") {  // a shower of sparkles from the top
        e.texture = "particle_dot.png";
        e.maxParticles = 150, e.duration = 1.0f, e.rate = 140, e.lifespan = 1.5f, e.lifespanVar = 0.4f;
        e.angle = 270, e.angleVar = 40, e.speed = 200, e.speedVar = 80, e.gravityY = -150, e.varX = 300;
        e.start = {1, 1, 0.6f, 1}, e.startVar = {0, 0, 0.4f, 0}, e.finish = {1, 0.9f, 1, 0};
        e.startSize = 20, e.startSizeVar = 8, e.finishSize = 4, e.additive = true;
    } else if (file == "BallonBlast.plist") {  // balloon shreds flying off
        e.texture = "particle_confetti.png";
        // 400 a second for 0.15 seconds makes 60 shreds, exactly the cap, so a higher rate or a
        // longer duration needs a higher maxParticles too.
        e.maxParticles = 60, e.duration = 0.15f, e.rate = 400, e.lifespan = 0.8f, e.lifespanVar = 0.25f;
        e.angle = 90, e.angleVar = 180, e.speed = 240, e.speedVar = 90, e.gravityY = -420;
        e.start = {0.6f, 0.6f, 0.6f, 1}, e.startVar = {0.4f, 0.4f, 0.4f, 0}, e.finish = {0.6f, 0.6f, 0.6f, 0};
        e.startSize = 14, e.startSizeVar = 6, e.finishSize = 6, e.spinEnd = 540, e.spinEndVar = 180;
    } else if (file == "CoinBlast.plist") {  // gold coins jumping up and falling
        e.texture = "particle_coin.png";
        e.maxParticles = 28, e.duration = 0.2f, e.rate = 140, e.lifespan = 1.1f, e.lifespanVar = 0.3f;
        // A coin thrown straight up at 380 against a gravity of 950 peaks after 0.4 seconds, 76
        // units up, and ends its 1.1 seconds well below where it started.
        e.angle = 90, e.angleVar = 55, e.speed = 380, e.speedVar = 100, e.gravityY = -950;
        e.finish = {1, 1, 1, 0.2f}, e.startSize = 28, e.startSizeVar = 6, e.spinEnd = 720, e.spinEndVar = 360;
    } else if (file == "Bubbles.plist") {  // bubbles rising through the sea, for ever
        e.texture = "particle_bubble.png";
        // The longest-lived bubbles last 12 seconds, and 10 x 12 = 120, so the cap does not
        // interrupt the stream.
        e.maxParticles = 120, e.duration = -1, e.rate = 10, e.lifespan = 9, e.lifespanVar = 3;
        e.angle = 90, e.angleVar = 8, e.speed = 65, e.speedVar = 20, e.varX = 500, e.tangentialVar = 8;
        e.start = {0.85f, 0.95f, 1, 0.85f}, e.finish = {0.85f, 0.95f, 1, 0.15f};
        e.startSize = 18, e.startSizeVar = 10, e.finishSize = 26;
    } else if (file == "Fountain1.plist" || file == "Fountain2.plist" || file == "Fountain3.plist") {
        // The middle jet goes straight up, the two side jets lean outwards.
        const int k = file[8] - '0';
        e.texture = "particle_drop.png";
        e.maxParticles = 140, e.duration = -1, e.rate = 110, e.lifespan = 0.9f, e.lifespanVar = 0.1f;
        // k is the digit at index 8, right after "Fountain". 112 and 68 degrees lie 22 to either
        // side of straight up, so jet 2 leans left and jet 3 leans right.
        e.angle = k == 1 ? 90.0f : (k == 2 ? 112.0f : 68.0f), e.angleVar = 5;
        e.speed = k == 1 ? 270.0f : 190.0f, e.speedVar = 25, e.gravityY = -520, e.varX = 3;
        e.start = {0.75f, 0.9f, 1, 0.95f}, e.finish = {0.55f, 0.8f, 1, 0.25f};
        e.startSize = 13, e.startSizeVar = 4, e.finishSize = 7, e.positionType = 1;
    } else if (file == "TrainSmoke.plist") {  // grey puffs from the chimney, for ever
        e.texture = "particle_smoke.png";
        e.maxParticles = 34, e.duration = -1, e.rate = 9, e.lifespan = 2.6f, e.lifespanVar = 0.5f;
        e.angle = 95, e.angleVar = 10, e.speed = 70, e.speedVar = 15, e.gravityX = 12, e.gravityY = 18;
        e.start = {0.75f, 0.75f, 0.78f, 0.75f}, e.finish = {0.9f, 0.9f, 0.92f, 0};
        e.startSize = 28, e.startSizeVar = 8, e.finishSize = 92, e.spinEndVar = 90, e.positionType = 1;
    } else if (file == "dust.plist") {  // dust thrown up behind the scooter
        e.texture = "particle_smoke.png";
        e.maxParticles = 45, e.duration = 0.6f, e.rate = 70, e.lifespan = 1.0f, e.lifespanVar = 0.3f;
        e.angle = 160, e.angleVar = 30, e.speed = 90, e.speedVar = 40, e.gravityY = 30, e.varX = 20;
        e.start = {0.8f, 0.65f, 0.45f, 0.8f}, e.finish = {0.85f, 0.75f, 0.6f, 0};
        e.startSize = 22, e.startSizeVar = 6, e.finishSize = 64;
    } else if (file.rfind("tree_particle_", 0) == 0) {  // leaves shaken out of a tree
        const int k = file[14] - '0';
        // The prefix has 14 characters, so index 14 holds the tree's digit:
        // "tree_particle_3.plist" picks the yellow leaf. The digit indexes this table directly, so
        // a new tree number needs its own entry here.
        static const Colour leaf[6] = {{0, 0, 0, 0},         {0.35f, 0.75f, 0.3f, 1}, {0.95f, 0.55f, 0.2f, 1},
                                       {1, 0.85f, 0.25f, 1}, {1, 0.6f, 0.8f, 1},      {0.6f, 0.9f, 0.45f, 1}};
        e.texture = "particle_leaf.png";
        e.maxParticles = 24, e.duration = 0.5f, e.rate = 48, e.lifespan = 2.2f, e.lifespanVar = 0.5f;
        e.angle = 90, e.angleVar = 70, e.speed = 110, e.speedVar = 40, e.gravityY = -110, e.varX = 30, e.varY = 20;
        // The finish colour repeats the leaf's own with alpha 0, so a leaf fades out without
        // drifting to another hue.
        e.start = leaf[k], e.startVar = {0.1f, 0.1f, 0.1f, 0}, e.finish = {leaf[k].r, leaf[k].g, leaf[k].b, 0};
        e.startSize = 20, e.startSizeVar = 6, e.spinStartVar = 180, e.spinEnd = 360, e.spinEndVar = 270;
    } else if (file == "ToolComplete.plist") {  // sparkles where a number was collected
        e.texture = "particle_star.png";
        e.maxParticles = 40, e.duration = 0.3f, e.rate = 130, e.lifespan = 0.8f, e.lifespanVar = 0.2f;
        e.angle = 90, e.angleVar = 180, e.speed = 180, e.speedVar = 60;
        e.start = {1, 0.9f, 0.3f, 1}, e.finish = {1, 1, 1, 0};
        e.startSize = 26, e.startSizeVar = 8, e.finishSize = 6, e.spinEnd = 180, e.additive = true;
    } else {
        // An unknown name still gives a usable emitter: white dots rising at 50 a second, without
        // end.
        e.texture = "particle_dot.png";
    }
    return e;
}

// Writes the keys left at their defaults as well, so the file does not depend on what a reader
// assumes for a missing key. A field added to Emitter has no effect until it is written here.
std::string plist(const Emitter& e) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n";
    auto real = [&](const char* key, float v) {
        char buf[64];
        // %g keeps six significant digits, so 0.6f comes out as 0.6 and not as 0.600000024. It
        // follows the C locale, so the program must stay in one that uses a decimal point.
        std::snprintf(buf, sizeof buf, "%g", double(v));
        out += std::string("  <key>") + key + "</key>\n  <real>" + buf + "</real>\n";
    };
    auto integer = [&](const char* key, int v) {
        out += std::string("  <key>") + key + "</key>\n  <integer>" + std::to_string(v) + "</integer>\n";
    };
    auto colour = [&](const std::string& prefix, const Colour& c) {
        // The joined key is a temporary that lives until the call returns, long enough for real()
        // to copy it into out.
        real((prefix + "Red").c_str(), c.r);
        real((prefix + "Green").c_str(), c.g);
        real((prefix + "Blue").c_str(), c.b);
        real((prefix + "Alpha").c_str(), c.a);
    };
    integer("maxParticles", e.maxParticles);
    real("duration", e.duration);
    real("particleLifespan", e.lifespan);
    real("particleLifespanVariance", e.lifespanVar);
    real("emissionRate", e.rate);
    real("angle", e.angle);
    real("angleVariance", e.angleVar);
    integer("emitterType", 0);
    real("speed", e.speed);
    real("speedVariance", e.speedVar);
    real("gravityx", e.gravityX);
    real("gravityy", e.gravityY);
    real("radialAcceleration", e.radial);
    real("radialAccelVariance", e.radialVar);
    real("tangentialAcceleration", e.tangential);
    real("tangentialAccelVariance", e.tangentialVar);
    real("sourcePositionx", 0);
    real("sourcePositiony", 0);
    real("sourcePositionVariancex", e.varX);
    real("sourcePositionVariancey", e.varY);
    colour("startColor", e.start);
    colour("startColorVariance", e.startVar);
    colour("finishColor", e.finish);
    colour("finishColorVariance", e.finishVar);
    real("startParticleSize", e.startSize);
    real("startParticleSizeVariance", e.startSizeVar);
    real("finishParticleSize", e.finishSize);
    real("finishParticleSizeVariance", e.finishSizeVar);
    real("rotationStart", e.spinStart);
    real("rotationStartVariance", e.spinStartVar);
    real("rotationEnd", e.spinEnd);
    real("rotationEndVariance", e.spinEndVar);
    integer("blendFuncSource", 770);                        // source alpha
    integer("blendFuncDestination", e.additive ? 1 : 771);  // one (additive) or one minus source alpha
    integer("positionType", e.positionType);
    // The name goes in without XML escaping, so texture names must stay free of characters such as
    // & and <.
    out += "  <key>textureFileName</key>\n  <string>" + e.texture + "</string>\n";
    out += "</dict>\n</plist>\n";
    return out;
}

// Particle pictures are white (or in their own colours for coins), so the emitter's
// colours tint them.
Image particlePicture(const std::string& file, int w, int h) {
    Image img(w, h);
    Canvas c(img);
    // One pixel less than half the shorter side keeps the round shapes off the picture's edge.
    const float cx = w / 2.0f, cy = h / 2.0f, r = std::min(w, h) / 2.0f - 1;
    if (file == "particle_dot.png") {
        // Largest disc first, so the layers build up towards the middle: alpha runs from 255 / 7 +
        // 40 = 76 for the outermost to 255 / 2 + 40 = 167 for the innermost.
        for (int i = 6; i >= 1; --i) c.circle(cx, cy, r * i / 6, rgb(0xFFFFFF, uint8_t(255 / (i + 1) + 40)));
    } else if (file == "particle_star.png") {
        std::vector<Pt> pts;
        // Ten corners, 36 degrees apart, alternate between the full radius and 0.42 of it. The
        // first is at -90 degrees, which is a tip pointing up because y grows downwards.
        for (int i = 0; i < 10; ++i) {
            const float a = -1.5708f + i * 3.14159f / 5, rr = i % 2 ? r * 0.42f : r;
            pts.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a)});
        }
        c.polygon(pts, rgb(0xFFFFFF));
    } else if (file == "particle_confetti.png") {
        c.rect(1, 3, float(w - 1), float(h - 3), rgb(0xFFFFFF));
    } else if (file == "particle_leaf.png") {
        c.polygon({{2, cy}, {cx, 3}, {float(w - 2), cy}, {cx, float(h - 3)}}, rgb(0xFFFFFF));
        c.line(3, cy, float(w - 3), cy, 2, rgb(0xD0D0D0));
    } else if (file == "particle_smoke.png") {
        // The same layering as the dot but much fainter, from alpha 18 outside to 88 in the
        // middle, so that overlapping puffs stay soft.
        for (int i = 8; i >= 1; --i) c.circle(cx, cy, r * i / 8, rgb(0xFFFFFF, uint8_t(18 + 10 * (8 - i))));
    } else if (file == "particle_coin.png") {
        c.circle(cx, cy, r, rgb(0xC7940A));
        c.circle(cx, cy, r - 3, rgb(0xFFCC1F));
        c.text("1", cx, cy, r, r * 1.2f, rgb(0xC7940A));
    } else if (file == "particle_bubble.png") {
        c.circle(cx, cy, r, rgb(0xFFFFFF, 60));
        c.ring(cx, cy, r - 2, 3, rgb(0xFFFFFF, 230));
        c.circle(cx - r * 0.35f, cy - r * 0.35f, r * 0.2f, rgb(0xFFFFFF));
    } else {  // particle_drop.png
        // The cone's base at 0.55 of the height lies inside the disc, so the two shapes join
        // without a gap.
        c.circle(cx, h * 0.62f, w * 0.4f, rgb(0xFFFFFF));
        c.polygon({{cx - w * 0.36f, h * 0.55f}, {cx, 2}, {cx + w * 0.36f, h * 0.55f}}, rgb(0xFFFFFF));
    }
    return img;
}

// The length test must come first: with a suffix longer than s the unsigned subtraction would wrap
// and compare() would throw.
bool endsWith(const std::string& s, const char* suffix) {
    const std::string t(suffix);
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

}  // namespace

// A picture carries no mark of its own as a particle picture; it counts as one when the file that
// names it is a .plist.
bool isParticleFile(const assets::Entry& e) {
    return e.kind == assets::Kind::Particle || (e.kind == assets::Kind::Picture && endsWith(e.namedBy, ".plist"));
}

// Accepts any Picture entry without looking at namedBy, so callers should ask isParticleFile()
// first or an ordinary picture comes back as a drop. On failure only error is set; on success only
// bytes.
bool makeParticleFile(const assets::Entry& e, std::string& bytes, std::string& error) {
    if (e.kind == assets::Kind::Particle) {
        bytes = plist(emitterFor(e.file));
        return true;
    }
    if (e.kind == assets::Kind::Picture) {
        bytes = encodePng(particlePicture(e.file, e.width, e.height));
        return true;
    }
    error = "not a particle file: " + e.file;
    return false;
}

}  // namespace gen
