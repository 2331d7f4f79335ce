#include "FingerMarker.h"

#include <cmath>
#include <vector>

namespace runner {

namespace {

constexpr int kSegments = 32;

// A ring between two radii (in pixels) around `centre` (design points), as triangles; a
// zero inner radius gives a disc.
void addRing(std::vector<eng::Renderer::Vertex>& out, eng::Vec2 centre, eng::Vec2 pointsPerPixel, float inner,
             float outer, eng::Color4B colour) {
    auto at = [&](float radius, int i) {
        const float a = 2.0f * float(M_PI) * float(i) / float(kSegments);
        return eng::Renderer::Vertex{centre.x + std::cos(a) * radius * pointsPerPixel.x,
                                     centre.y + std::sin(a) * radius * pointsPerPixel.y, 0.0f, 0.0f, colour};
    };
    for (int i = 0; i < kSegments; ++i) {
        const auto o0 = at(outer, i), o1 = at(outer, i + 1), i0 = at(inner, i), i1 = at(inner, i + 1);
        out.insert(out.end(), {o0, o1, i1, o0, i1, i0});
    }
}

}  // namespace

void drawFingerMarker(eng::Renderer& renderer, const eng::Director& director, eng::Vec2 viewPoint) {
    const eng::Vec2 scale = renderer.getPixelScale();
    if (scale.x <= 0.0f || scale.y <= 0.0f) return;
    const eng::Vec2 pointsPerPixel(1.0f / scale.x, 1.0f / scale.y);
    const eng::Vec2 centre = director.convertToGL(viewPoint);
    // A light ring with a dark edge shows on every picture, with the game seen through it.
    std::vector<eng::Renderer::Vertex> triangles;
    triangles.reserve(size_t(kSegments) * 6 * 3);
    const float r = kFingerMarkerRadius;
    addRing(triangles, centre, pointsPerPixel, r - 3.0f, r, eng::Color4B{30, 30, 40, 220});
    addRing(triangles, centre, pointsPerPixel, r - 7.0f, r - 3.0f, eng::Color4B{255, 255, 255, 230});
    addRing(triangles, centre, pointsPerPixel, 0.0f, r - 7.0f, eng::Color4B{255, 255, 255, 90});
    const auto blend = renderer.getBlend();
    renderer.setBlend(eng::Renderer::Blend::Normal);
    renderer.drawTriangles(nullptr, triangles, eng::AffineTransform::identity());
    renderer.setBlend(blend);
}

}  // namespace runner
