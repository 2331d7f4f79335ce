/*
 * Keeps a fixed-size off-screen frame that nodes are drawn into and that can itself be drawn as a
 * picture. initWithSize() makes the frame and has to succeed before any drawing or reading.
 * Drawing goes between begin() or beginWithClear() and end(), which marks the picture stale;
 * getTexture() then reads the pixels back once and serves the same picture until the next end().
 */
#include "eng/RenderTexture.h"

#include <cmath>
#include <vector>

#include "eng/Renderer.h"
#include "render/PixmanRenderer.h"

namespace eng {

namespace {
uint8_t unitToByte(float v) {
    // Written as a negated test so that NaN also gives 0. In between, values round to nearest: 0.5
    // is 127.5 and becomes 128.
    if (!(v > 0.0f)) return 0;
    if (v >= 1.0f) return 255;
    return uint8_t(std::lround(v * 255.0f));
}
}  // namespace

RenderTexture::RenderTexture() { _anchor = Vec2::ANCHOR_MIDDLE; }

RenderTexture::~RenderTexture() = default;

RenderTexture* RenderTexture::create(int widthPx, int heightPx) {
    auto* rt = new RenderTexture();
    if (!rt->initWithSize(widthPx, heightPx)) {
        delete rt;
        return nullptr;
    }
    rt->autorelease();
    return rt;
}

bool RenderTexture::initWithSize(int widthPx, int heightPx) {
    if (widthPx <= 0 || heightPx <= 0 || widthPx > Texture2D::kMaxSide || heightPx > Texture2D::kMaxSide) return false;
    _target = PixmanRenderer::create(widthPx, heightPx, PixmanRenderer::Mapping::PixelPerPoint);
    if (!_target) return false;
    _w = widthPx;
    _h = heightPx;
    setContentSize(Size(float(widthPx), float(heightPx)));
    _target->beginFrame(Color4B{0, 0, 0, 0});
    _target->render();
    return true;
}

Renderer* RenderTexture::getRenderer() const { return _target.get(); }

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    beginWithClear(Color4B{unitToByte(r), unitToByte(g), unitToByte(b), unitToByte(a)});
}

void RenderTexture::beginWithClear(const Color4B& color) {
    _target->beginFrame(color);
    _drawing = true;
}

// Unlike beginWithClear(), this starts no new frame on the target, so drawing adds to what is
// already there.
void RenderTexture::begin() { _drawing = true; }

void RenderTexture::drawNode(Node* node) {
    if (node) node->visit(_target.get(), AffineTransform::identity(), 255);
}

void RenderTexture::end() {
    _target->render();
    _drawing = false;
    _textureStale = true;
}

Color4B RenderTexture::readPixel(int x, int y) const { return _target->readPixel(x, y); }

Texture2D* RenderTexture::getTexture() {
    // Once made, the Texture2D object is kept and refilled, so a pointer returned earlier still
    // names this target's picture.
    if (_texture && !_textureStale) return _texture.get();
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    _target->readPixels(rgba, w, h);
    if (!_texture)
        _texture = RefPtr<Texture2D>(Texture2D::createWithPixels(_w, _h, std::move(rgba), "RenderTexture"));
    else
        _texture->updatePixels(rgba.data(), rgba.size());
    _textureStale = false;
    return _texture.get();
}

bool RenderTexture::saveToFile(const std::string& path) { return _target->saveScreenshot(path); }

void RenderTexture::draw(Renderer* renderer, const AffineTransform& transform, uint8_t opacity) {
    // Drawing the target into itself would read the picture while it is being made.
    if (!renderer || renderer == _target.get()) return;
    Texture2D* tex = getTexture();
    if (tex) renderer->drawTexture(tex, Rect(0, 0, float(_w), float(_h)), transform, _color, opacity, false, false);
}

}  // namespace eng
