// The particle simulation: loading a system's file, emitting at its rate for its duration,
// moving and ageing the particles, and removing a finished system from its parent.
#include "eng/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "eng/AssetFiles.h"
#include "eng/Log.h"
#include "eng/Math.h"
#include "eng/Random.h"

namespace eng {

namespace {
constexpr float kPi = 3.14159265358979323846f;
constexpr float kDegToRad = kPi / 180.0f;

/// Uniform in [-1, 1] from the shared engine (the same sequence for the same seed).
float plusMinusOne() { return float(double(randomEngine()()) / 4294967295.0 * 2.0 - 1.0); }

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Each channel is drawn in its own statement, so the shared engine is used in the order r, g, b,
// a. A draw is taken even where the variance is 0. Base 0.9 with variance 0.2 and a draw of 1
// gives 1.1, clamped to 1.
Color4F randomColor(const Color4F& base, const Color4F& variance) {
    float r = clamp01(base.r + variance.r * plusMinusOne());
    float g = clamp01(base.g + variance.g * plusMinusOne());
    float b = clamp01(base.b + variance.b * plusMinusOne());
    float a = clamp01(base.a + variance.a * plusMinusOne());
    return {r, g, b, a};
}

/// Reads a particle file from the asset folder, with the reason when it cannot be used.
bool loadConfig(const std::string& file, ParticleConfig& out, std::string& why) {
    std::vector<uint8_t> bytes;
    if (!readAsset(*assetFiles(), file, ParticleConfig::MAX_FILE_BYTES, bytes, why)) return false;
    return ParticleConfig::parse(std::string(bytes.begin(), bytes.end()), out, why);
}

/// The picture a particle file names: next to the file first, then in the asset folder.
Texture2D* findTexture(const std::string& plist, const std::string& name) {
    namespace fs = std::filesystem;
    TextureCache* cache = TextureCache::getInstance();
    std::string dir = fs::path(plist).parent_path().generic_string();
    std::vector<std::string> candidates;
    if (!dir.empty()) candidates.push_back(dir + "/" + name);
    candidates.push_back(name);
    for (const std::string& c : candidates) {
        FileStamp stamp;
        std::string error;
        if (stampAsset(*assetFiles(), c, stamp, error)) return cache->addImage(c);
    }
    return nullptr;
}
}  // namespace

// Returns true even when the file cannot be used: the system then keeps a default configuration
// and is inactive, so callers get a valid node that emits nothing.
bool ParticleSystem::initWithFile(const std::string& file) {
    _file = file;
    ParticleConfig config;
    std::string why;
    if (!loadConfig(file, config, why)) {
        logOnce("particles:" + file, "particles: '" + file + "': " + why + "; the effect shows nothing");
        _config = ParticleConfig{};
        _active = false;  // finished at once
        return true;
    }
    initWithConfig(config);
    if (!config.textureFile.empty()) {
        // The picture is looked up after the configuration is in place, and a null texture is a
        // valid state: draw() hands it to the renderer as it is.
        _texture = RefPtr<Texture2D>(findTexture(file, config.textureFile));
        if (!_texture)
            logOnce("particles.texture:" + file, "particles: '" + file + "' names the picture '" + config.textureFile +
                                                     "', which is missing or unreadable; drawing solid quads");
    } else if (config.hasEmbeddedTexture) {
        logOnce("particles.embedded:" + file,
                "particles: '" + file + "' embeds its picture, which is not decoded; drawing solid quads");
    }
    return true;
}

bool ParticleSystem::initWithConfig(const ParticleConfig& config) {
    setConfig(config);
    return true;
}

// Repairs the stored copy rather than the caller's configuration, then restarts, so particles of
// the previous configuration are dropped.
void ParticleSystem::setConfig(const ParticleConfig& config) {
    _config = config;
    _config.maxParticles = std::clamp(_config.maxParticles, 0, ParticleConfig::MAX_PARTICLES);
    if (!std::isfinite(_config.emissionRate) || _config.emissionRate < 0.0f) _config.emissionRate = 0.0f;
    if (!std::isfinite(_config.duration) || _config.duration < 0.0f) _config.duration = DURATION_INFINITY;
    // Clamped before the cast so that the enum holds one of its three modes; a 7 becomes 2.
    _positionType = PositionType(std::clamp(config.positionType, 0, 2));
    resetSystem();
}

// NaN leaves the old duration in place. The elapsed time is kept, so setting 2 seconds after 3
// have passed leaves no emission window and the next update ends the emission.
void ParticleSystem::setDuration(float seconds) {
    if (std::isnan(seconds)) return;
    _config.duration = seconds < 0.0f || std::isinf(seconds) ? DURATION_INFINITY : seconds;
}

void ParticleSystem::setEmissionRate(float perSecond) {
    if (std::isfinite(perSecond)) _config.emissionRate = std::max(perSecond, 0.0f);
}

// New particles are appended and update() keeps their order, so lowering the limit cuts off the
// youngest ones.
void ParticleSystem::setTotalParticles(int count) {
    _config.maxParticles = std::clamp(count, 0, ParticleConfig::MAX_PARTICLES);
    if (_particles.size() > size_t(_config.maxParticles)) _particles.resize(size_t(_config.maxParticles));
}

// Ends the emission but leaves the living particles, which update() goes on moving and ageing. The
// fraction of a particle still owed is dropped.
void ParticleSystem::stopSystem() {
    _active = false;
    _emitCounter = 0.0;
}

// Setting the elapsed time to 0 also matters to update(), which lets the first frame emit whatever
// the duration is.
void ParticleSystem::resetSystem() {
    _active = true;
    _elapsed = 0.0;
    _emitCounter = 0.0;
    _emitted = 0;
    _particles.clear();
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    // Scheduled here (not at creation) so a system that was cleaned up and added again runs.
    scheduleUpdate();
}

void ParticleSystem::describe(nlohmann::ordered_json& fields) const {
    fields["file"] = _file;
    fields["active"] = _active;
}

AffineTransform ParticleSystem::originToLocal() const {
    switch (_positionType) {
        case PositionType::FREE:
            return getWorldToNodeTransform();
        case PositionType::RELATIVE:
            return getNodeToParentTransform().inverse();
        case PositionType::GROUPED:
            break;
    }
    return AffineTransform::identity();
}

ParticleSystem::ParticleView ParticleSystem::getParticle(size_t index) const {
    if (index >= _particles.size()) return {};
    const Particle& p = _particles[index];
    Vec2 at = p.pos;
    if (_positionType != PositionType::GROUPED) at += originToLocal().apply(p.origin);
    return {at, p.size, p.rotation, p.color};
}

void ParticleSystem::spawn(const Vec2& origin, float age) {
    const ParticleConfig& c = _config;
    Particle p{};
    // The draws come in a fixed order, so one seed gives one run.
    p.life = std::max(0.0f, c.lifespan + c.lifespanVariance * plusMinusOne());
    p.origin = origin;
    // x is drawn before y: the arguments of one call have no order of their own in C++, and
    // compilers take them in different orders.
    float baseX = c.sourcePositionVariance.x * plusMinusOne();
    float baseY = c.sourcePositionVariance.y * plusMinusOne();
    p.base = Vec2(baseX, baseY);
    float perSecond = p.life > 0.0f ? 1.0f / p.life : 0.0f;

    Color4F start = randomColor(c.startColor, c.startColorVariance);
    Color4F end = randomColor(c.finishColor, c.finishColorVariance);
    p.color = start;
    p.deltaColor = {(end.r - start.r) * perSecond, (end.g - start.g) * perSecond, (end.b - start.b) * perSecond,
                    (end.a - start.a) * perSecond};

    float startSize = std::max(0.0f, c.startSize + c.startSizeVariance * plusMinusOne());
    float endSize =
        c.finishSize == -1.0f ? startSize : std::max(0.0f, c.finishSize + c.finishSizeVariance * plusMinusOne());
    p.size = startSize;
    p.deltaSize = (endSize - startSize) * perSecond;

    float startRot = c.rotationStart + c.rotationStartVariance * plusMinusOne();
    float endRot = c.rotationEnd + c.rotationEndVariance * plusMinusOne();
    p.rotation = startRot;
    p.deltaRotation = (endRot - startRot) * perSecond;

    float direction = (c.angle + c.angleVariance * plusMinusOne()) * kDegToRad;
    if (c.mode == ParticleConfig::EmitterMode::GRAVITY) {
        float speed = c.speed + c.speedVariance * plusMinusOne();
        p.velocity = Vec2(math::cos(direction), math::sin(direction)) * speed;
        p.radialAccel = c.radialAccel + c.radialAccelVariance * plusMinusOne();
        p.tangentialAccel = c.tangentialAccel + c.tangentialAccelVariance * plusMinusOne();
        if (c.rotationIsDir) p.rotation = -direction / kDegToRad;
        p.pos = p.base;
    } else {
        float startRadius = c.startRadius + c.startRadiusVariance * plusMinusOne();
        float endRadius = c.endRadius == -1.0f ? startRadius : c.endRadius + c.endRadiusVariance * plusMinusOne();
        p.radius = startRadius;
        p.deltaRadius = (endRadius - startRadius) * perSecond;
        p.angle = direction;
        p.degreesPerSecond = (c.rotatePerSecond + c.rotatePerSecondVariance * plusMinusOne()) * kDegToRad;
        p.pos = p.base + Vec2(-math::cos(p.angle) * p.radius, -math::sin(p.angle) * p.radius);
    }
    ++_emitted;

    // Born `age` seconds before the end of this frame: it has already lived that long.
    if (age >= p.life) return;
    if (age > 0.0f) {
        p.life -= age;
        advance(p, age);
    }
    _particles.push_back(p);
}

void ParticleSystem::advance(Particle& p, float dt) const {
    if (_config.mode == ParticleConfig::EmitterMode::GRAVITY) {
        Vec2 radial;
        float dist = p.pos.length();
        if (dist > 1e-6f) radial = p.pos / dist;
        Vec2 tangential(-radial.y, radial.x);
        Vec2 accel = radial * p.radialAccel + tangential * p.tangentialAccel + _config.gravity;
        p.velocity += accel * dt;
        p.pos += p.velocity * dt;
    } else {
        p.angle += p.degreesPerSecond * dt;
        p.radius += p.deltaRadius * dt;
        p.pos = p.base + Vec2(-math::cos(p.angle) * p.radius, -math::sin(p.angle) * p.radius);
    }
    p.color.r += p.deltaColor.r * dt;
    p.color.g += p.deltaColor.g * dt;
    p.color.b += p.deltaColor.b * dt;
    p.color.a += p.deltaColor.a * dt;
    p.size = std::max(0.0f, p.size + p.deltaSize * dt);
    p.rotation += p.deltaRotation * dt;
}

void ParticleSystem::update(float dt) {
    // Written as a negated comparison so that NaN is turned away as well as zero and negative
    // steps.
    if (!(dt > 0.0f) || !std::isfinite(dt)) return;

    // Age and move the living particles, keeping their order (it is their drawing order).
    size_t kept = 0;
    // Survivors are shifted down in place: if the second of three dies, the third is copied into
    // its slot and the list shrinks to two.
    for (size_t i = 0; i < _particles.size(); ++i) {
        Particle& p = _particles[i];
        p.life -= dt;
        if (p.life <= 0.0f) continue;
        advance(p, dt);
        if (kept != i) _particles[kept] = p;
        ++kept;
    }
    _particles.resize(kept);

    if (_active) {
        // The part of this frame inside the duration; the first frame always emits.
        double window = dt;
        // With a duration of 1, 0.95 elapsed and a step of 0.1, the window is 0.05 and the other
        // 0.05 emits nothing.
        if (_config.duration >= 0.0f && _elapsed > 0.0)
            window = std::clamp(double(_config.duration) - _elapsed, 0.0, double(dt));
        double rate = _config.emissionRate;
        if (rate > 0.0 && window > 0.0 && !isFull()) {
            // Fractions carry over: rate 50 over 0.05 seconds adds 2.5, so two are born and 0.5
            // waits. The cap keeps a very long frame from piling up more than the system can hold.
            _emitCounter = std::min(_emitCounter + window * rate, double(_config.maxParticles) + 1.0);
            Vec2 origin;
            if (_positionType == PositionType::FREE) origin = getNodeToWorldTransform().apply(Vec2::ZERO);
            if (_positionType == PositionType::RELATIVE) origin = getNodeToParentTransform().apply(Vec2::ZERO);
            double afterWindow = double(dt) - window;
            // The small tolerance lets a sum that rounding left just under 1 still count. With 2.5
            // owed at rate 50, the ages are 0.03 and then 0.01 seconds, oldest first.
            while (_emitCounter >= 1.0 - 1e-9 && !isFull()) {
                // The owed particle was due (counter - 1) / rate before the window closed.
                double age = afterWindow + std::max(0.0, _emitCounter - 1.0) / rate;
                spawn(origin, float(std::min(age, double(dt))));
                _emitCounter -= 1.0;
            }
            // While the system is full at most one particle stays owed, so freed places are not
            // filled by a burst of overdue ones.
            if (isFull()) _emitCounter = std::min(_emitCounter, 1.0);
        }
        _elapsed += dt;
        if (_config.duration >= 0.0f && _elapsed >= double(_config.duration) - 1e-9) _active = false;
    }

    if (_autoRemove && isFinished() && getParent()) {
        // Removing ends this node's schedules and may free it: keep it until the frame ends.
        retain();
        removeFromParent();
        autorelease();
    }
}

}  // namespace eng
