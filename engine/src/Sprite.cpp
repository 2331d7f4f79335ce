/*
 * Shows a rectangle of a texture as a node, and packs a texture, rectangle and name into frames
 * that sprites can share. Whichever way a picture is set, the rectangle's size becomes the node's
 * content size, and drawing passes that rectangle to the renderer. The create functions return
 * autoreleased objects, so a caller that keeps one must hold a reference before the pool is
 * drained.
 */
#include "eng/Sprite.h"

#include <nlohmann/json.hpp>

#include "eng/Renderer.h"

namespace eng {

// --- SpriteFrame -----------------------------------------------------------------------------

SpriteFrame* SpriteFrame::create(const std::string& file) {
    Texture2D* tex = TextureCache::getInstance()->addImage(file);
    if (!tex) return nullptr;
    return createWithTexture(tex, Rect(Vec2::ZERO, tex->getContentSize()), file);
}

// A null texture still gives a frame, with an empty rectangle; only create(file) answers null.
SpriteFrame* SpriteFrame::createWithTexture(Texture2D* tex, const Rect& rect, const std::string& name) {
    auto* f = new SpriteFrame();
    f->_texture = RefPtr<Texture2D>(tex);
    f->_rect = tex ? rect : Rect();
    f->_name = name;
    f->autorelease();
    return f;
}

// --- Sprite ------------------------------------------------------------------------------------

Sprite::Sprite() { _anchor = Vec2::ANCHOR_MIDDLE; }

Sprite* Sprite::create() {
    auto* s = new Sprite();
    s->autorelease();
    return s;
}

// The result of initWithFile is ignored: a file that cannot be loaded gives an empty sprite, not
// null.
Sprite* Sprite::create(const std::string& file) {
    auto* s = new Sprite();
    s->initWithFile(file);
    s->autorelease();
    return s;
}

Sprite* Sprite::createWithTexture(Texture2D* tex, const std::string& name) {
    auto* s = new Sprite();
    s->setTexture(tex, name);
    s->autorelease();
    return s;
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    auto* s = new Sprite();
    s->setSpriteFrame(frame);
    s->autorelease();
    return s;
}

bool Sprite::initWithFile(const std::string& file) {
    setTexture(file);
    return _texture != nullptr;
}

void Sprite::setTexture(const std::string& file) {
    // A missing file leaves the sprite empty (the cache has logged the name).
    setTexture(TextureCache::getInstance()->addImage(file), file);
}

// Null empties the sprite. The old frame is dropped because it describes the previous texture.
void Sprite::setTexture(Texture2D* tex, const std::string& name) {
    _texture = RefPtr<Texture2D>(tex);
    _frame.reset();
    _textureName = !tex ? std::string() : name.empty() ? tex->getName() : name;
    setTextureRect(tex ? Rect(Vec2::ZERO, tex->getContentSize()) : Rect());
}

// Null is ignored and the current picture stays, whereas setTexture with null clears it.
void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    _texture = RefPtr<Texture2D>(frame->getTexture());
    _frame = RefPtr<SpriteFrame>(frame);
    if (!_texture)
        _textureName.clear();
    else if (!frame->getName().empty())
        _textureName = frame->getName();
    else
        _textureName = _texture->getName();
    _rect = frame->getRect();
    setContentSize(_rect.size);
}

// Frames are made on demand: setTextureRect leaves _frame alone, so a held frame is reused only
// while its texture and rectangle still match. The new one is autoreleased and _frame keeps it
// alive.
SpriteFrame* Sprite::getSpriteFrame() {
    if (!_frame || _frame->getTexture() != _texture.get() || !(_frame->getRect() == _rect))
        _frame = RefPtr<SpriteFrame>(SpriteFrame::createWithTexture(_texture.get(), _rect, _textureName));
    return _frame.get();
}

void Sprite::setTextureRect(const Rect& rect) {
    _rect = rect;
    setContentSize(rect.size);
}

void Sprite::draw(Renderer* renderer, const AffineTransform& transform, uint8_t opacity) {
    if (!renderer || !_texture || _rect.size.width <= 0.0f || _rect.size.height <= 0.0f) return;
    renderer->drawTexture(_texture.get(), _rect, transform, _color, opacity, _flipX, _flipY);
}

void Sprite::describe(nlohmann::ordered_json& fields) const { fields["texture"] = _textureName; }

}  // namespace eng
