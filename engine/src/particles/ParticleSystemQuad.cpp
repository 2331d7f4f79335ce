// Drawing a particle system: every living particle is one quad (two triangles) of its size,
// turned by its rotation and tinted by its colour, all handed to the renderer in one batch
// with the system's blending (additive for glowing effects). Upright quads keep the corner
// order the renderer recognises, so it can copy them as rectangles.
#include <algorithm>

#include "eng/Math.h"
#include "eng/ParticleSystem.h"
#include "eng/Renderer.h"

namespace eng {

namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

uint8_t toByte(float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
}  // namespace

ParticleSystemQuad* ParticleSystemQuad::create(const std::string& plistFile) {
    auto* ps = new ParticleSystemQuad();
    ps->initWithFile(plistFile);
    ps->autorelease();
    return ps;
}

ParticleSystemQuad* ParticleSystemQuad::createWithConfig(const ParticleConfig& config) {
    auto* ps = new ParticleSystemQuad();
    ps->initWithConfig(config);
    ps->autorelease();
    return ps;
}

void ParticleSystemQuad::draw(Renderer* renderer, const AffineTransform& transform, uint8_t opacity) {
    if (!renderer || _particles.empty() || opacity == 0) return;
    AffineTransform toLocal = originToLocal();
    bool grouped = _positionType == PositionType::GROUPED;
    float nodeAlpha = float(opacity) / 255.0f;

    _vertices.clear();
    _vertices.reserve(_particles.size() * 6);
    for (const Particle& p : _particles) {
        float h = p.size * 0.5f;
        Color4B color{toByte(p.color.r), toByte(p.color.g), toByte(p.color.b), toByte(p.color.a * nodeAlpha)};
        if (h <= 0.0f || color.a == 0) continue;
        Vec2 c = grouped ? p.pos : p.pos + toLocal.apply(p.origin);
        float cs = math::cos(p.rotation * kDegToRad), sn = math::sin(p.rotation * kDegToRad);
        // Clockwise turn in y-up space.
        auto corner = [&](float x, float y, float u, float v) {
            return Renderer::Vertex{c.x + x * cs + y * sn, c.y - x * sn + y * cs, u, v, color};
        };
        Renderer::Vertex tl = corner(-h, h, 0, 0), tr = corner(h, h, 1, 0);
        Renderer::Vertex bl = corner(-h, -h, 0, 1), br = corner(h, -h, 1, 1);
        _vertices.insert(_vertices.end(), {tl, bl, tr, tr, bl, br});
    }
    if (_vertices.empty()) return;
    // Without a picture the triangles are drawn in their vertex colours (solid quads).
    Renderer::Blend before = renderer->getBlend();
    renderer->setBlend(_config.blend == ParticleConfig::Blend::ADDITIVE ? Renderer::Blend::Additive
                                                                        : Renderer::Blend::Normal);
    renderer->drawTriangles(_texture.get(), _vertices, transform);
    renderer->setBlend(before);
}

}  // namespace eng
