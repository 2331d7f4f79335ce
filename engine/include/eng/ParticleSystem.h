// Particle systems: emitters described by property-list (.plist) particle files.
//
// STEP BY STEP
//  1. auto* fx = ParticleSystemQuad::create("FullScreen.plist");  // read from the asset folder
//  2. fx->setPosition(...); parent->addChild(fx, z);
//  3. Optionally fx->setAutoRemoveOnFinish(true) (it leaves its parent once it is finished)
//     and fx->stopSystem() (no more emission; the living particles finish their life).
//
// LIFE. A system emits at its rate for its duration (-1: for ever), never holding more than
// its maximum of particles; every system emits at least during its first frame, so a file
// with duration 0 gives a one-frame burst. It is active while it emits. It is finished
// when it is no longer active and its last particle has died; an auto-removing system then
// removes itself from its parent. It advances only while it is in the running scene, one
// step per frame; hidden systems keep running. Variances draw from the engine's shared
// random engine (eng::randomEngine()), so one seed gives one run.
//
// POSITION TYPES. FREE: a particle stays where it was emitted in the world, wherever the
// emitter or its parents go. RELATIVE: a particle stays in the emitter's parent, so it
// follows the parent but not the emitter's own moves. GROUPED: particles move with the
// emitter itself.
//
// FILES. The usual emitter keys are read (maxParticles, duration, particleLifespan,
// emissionRate, angle, speed, gravityx/y, radial and tangential acceleration, source
// position variance, start and finish colours, sizes and rotations with their variances,
// emitterType 0 gravity / 1 radius with maxRadius, minRadius, rotatePerSecond,
// textureFileName, blendFuncSource/Destination, positionType, rotationIsDir). Absent keys
// are 0, except emissionRate (maxParticles / particleLifespan) and finishParticleSize (the
// start size); a finishParticleSize or minRadius of -1 also means "the start value".
// sourcePositionx/y, where the editor placed the emitter, is ignored: a system emits at
// its node's position.
// The texture is looked up next to the particle file first, then in the asset folder,
// through the texture cache. Embedded textures (textureImageData) are not decoded: without
// a picture file particles draw as solid quads of their colour. Destination blend factor
// GL_ONE (1) means additive blending, anything else normal (straight-alpha) blending.
//
// CHECKS. A particle file larger than MAX_FILE_BYTES, that is not a property list with a
// dictionary, holds more than MAX_KEYS entries, has a numeric key that is not a finite
// number, or asks for more than MAX_PARTICLES particles is refused; a refused or missing
// file is named in the log with the reason (once per file) and gives an empty system that
// is finished at once.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "eng/Node.h"
#include "eng/Renderer.h"
#include "eng/Texture.h"
#include "eng/Types.h"

namespace eng {

/// Everything a particle file describes.
struct ParticleConfig {
    enum class EmitterMode { GRAVITY, RADIUS };
    enum class Blend { NORMAL, ADDITIVE };

    static constexpr int MAX_PARTICLES = 20000;
    static constexpr size_t MAX_FILE_BYTES = 4u << 20;
    static constexpr size_t MAX_KEYS = 512;

    int maxParticles = 0;
    float duration = 0.0f;  ///< seconds; -1 for ever
    float lifespan = 0.0f, lifespanVariance = 0.0f;
    float emissionRate = 0.0f;                 ///< particles per second
    float angle = 0.0f, angleVariance = 0.0f;  ///< degrees, counter-clockwise from +x
    Vec2 sourcePositionVariance;
    Color4F startColor{1, 1, 1, 1}, startColorVariance{0, 0, 0, 0};  ///< a file without colours: 0
    Color4F finishColor{1, 1, 1, 1}, finishColorVariance{0, 0, 0, 0};
    float startSize = 0.0f, startSizeVariance = 0.0f;
    float finishSize = -1.0f, finishSizeVariance = 0.0f;       ///< -1: same as the start size
    float rotationStart = 0.0f, rotationStartVariance = 0.0f;  ///< degrees clockwise
    float rotationEnd = 0.0f, rotationEndVariance = 0.0f;
    EmitterMode mode = EmitterMode::GRAVITY;
    // gravity mode
    Vec2 gravity;                              ///< points/s^2
    float speed = 0.0f, speedVariance = 0.0f;  ///< points/s
    float radialAccel = 0.0f, radialAccelVariance = 0.0f;
    float tangentialAccel = 0.0f, tangentialAccelVariance = 0.0f;  ///< positive turns counter-clockwise
    bool rotationIsDir = false;                                    ///< particles turned to their initial direction
    // radius mode
    float startRadius = 0.0f, startRadiusVariance = 0.0f;          ///< "maxRadius"
    float endRadius = -1.0f, endRadiusVariance = 0.0f;             ///< "minRadius"; -1: the start radius
    float rotatePerSecond = 0.0f, rotatePerSecondVariance = 0.0f;  ///< degrees/s
    // looks
    std::string textureFile;
    bool hasEmbeddedTexture = false;
    Blend blend = Blend::NORMAL;
    int positionType = 0;  ///< 0 free, 1 relative, 2 grouped

    /// Reads the text of a property-list particle file. On failure returns false and says
    /// why in `error` (the config is then left unchanged).
    static bool parse(std::string_view text, ParticleConfig& out, std::string& error);
};

/// A particle emitter node. The simulation lives here; subclasses draw the particles.
class ParticleSystem : public Node {
public:
    enum class PositionType { FREE, RELATIVE, GROUPED };
    static constexpr float DURATION_INFINITY = -1.0f;

    /// What one living particle looks like now.
    struct ParticleView {
        Vec2 position;   ///< where it is drawn, in the system's own space
        float size;      ///< side of its quad, points
        float rotation;  ///< degrees clockwise
        Color4F color;
    };

    const char* getTypeName() const override { return "Particles"; }
    void describe(nlohmann::ordered_json& fields) const override;
    void onEnter() override;
    void update(float dt) override;

    /// No more emission; the living particles finish their life.
    void stopSystem();
    /// Starts over: no particles, emitting from time 0 again.
    void resetSystem();
    /// True while the system emits (its duration is not over and it was not stopped).
    bool isActive() const { return _active; }
    /// Not active and no particle left.
    bool isFinished() const { return !_active && _particles.empty(); }
    bool isFull() const { return int(_particles.size()) >= _config.maxParticles; }

    void setAutoRemoveOnFinish(bool on) { _autoRemove = on; }
    bool isAutoRemoveOnFinish() const { return _autoRemove; }
    void setPositionType(PositionType t) { _positionType = t; }
    PositionType getPositionType() const { return _positionType; }

    size_t getParticleCount() const { return _particles.size(); }
    ParticleView getParticle(size_t index) const;
    /// Particles emitted since the start (or the last reset).
    uint64_t getEmittedCount() const { return _emitted; }

    /// The particle file this system was made from ("" when made from a config).
    const std::string& getFile() const { return _file; }
    const ParticleConfig& getConfig() const { return _config; }
    /// Replaces the whole description and starts over.
    void setConfig(const ParticleConfig& config);
    void setDuration(float seconds);
    float getDuration() const { return _config.duration; }
    void setEmissionRate(float perSecond);
    float getEmissionRate() const { return _config.emissionRate; }
    /// Capped at ParticleConfig::MAX_PARTICLES; particles beyond a lower cap die at once.
    void setTotalParticles(int count);
    int getTotalParticles() const { return _config.maxParticles; }
    void setGravity(const Vec2& g) { _config.gravity = g; }
    const Vec2& getGravity() const { return _config.gravity; }

    void setTexture(Texture2D* texture) { _texture = RefPtr<Texture2D>(texture); }
    Texture2D* getTexture() const { return _texture.get(); }
    void setBlend(ParticleConfig::Blend b) { _config.blend = b; }
    ParticleConfig::Blend getBlend() const { return _config.blend; }

protected:
    ParticleSystem() = default;
    /// Reads `file` from the asset folder; a missing or refused file gives an empty,
    /// finished system (init still succeeds: the game never sees an error).
    bool initWithFile(const std::string& file);
    bool initWithConfig(const ParticleConfig& config);

    struct Particle {
        Vec2 pos;     // offset from the emission centre, emitter units
        Vec2 origin;  // the emission centre at birth: world (free), parent (relative)
        Vec2 base;    // source-position variance
        Color4F color, deltaColor;
        float size, deltaSize;
        float rotation, deltaRotation;
        float life;  // seconds left
        // gravity mode
        Vec2 velocity;
        float radialAccel, tangentialAccel;
        // radius mode
        float angle, degreesPerSecond, radius, deltaRadius;  // radians, radians/s
    };

    /// Transform from the space particles' origins are kept in to this node's space.
    AffineTransform originToLocal() const;
    void spawn(const Vec2& origin, float age);
    void advance(Particle& p, float dt) const;

    ParticleConfig _config;
    std::string _file;
    RefPtr<Texture2D> _texture;
    std::vector<Particle> _particles;
    PositionType _positionType = PositionType::FREE;
    bool _active = true;
    bool _autoRemove = false;
    double _elapsed = 0.0;
    double _emitCounter = 0.0;  // particles owed
    uint64_t _emitted = 0;
};

/// A particle system drawn as one batch of textured (or solid) quads.
class ParticleSystemQuad : public ParticleSystem {
public:
    /// A system from a particle file in the asset folder (empty and finished when the file
    /// is missing or refused).
    static ParticleSystemQuad* create(const std::string& plistFile);
    /// A system from a description made in code.
    static ParticleSystemQuad* createWithConfig(const ParticleConfig& config);

    void draw(Renderer* renderer, const AffineTransform& transform, uint8_t opacity) override;

protected:
    ParticleSystemQuad() = default;

private:
    std::vector<Renderer::Vertex> _vertices;  // reused from frame to frame
};

}  // namespace eng
