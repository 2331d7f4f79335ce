// Sprite: a node that shows a picture (a texture, or a rectangle of one).
#pragma once

#include <string>

#include "eng/Node.h"
#include "eng/Texture.h"

namespace eng {

/// A named rectangle of a texture: one frame of a frame animation.
class SpriteFrame : public Ref {
public:
    static SpriteFrame* create(const std::string& file);
    static SpriteFrame* createWithTexture(Texture2D* tex, const Rect& rect, const std::string& name);
    Texture2D* getTexture() const { return _texture.get(); }
    const Rect& getRect() const { return _rect; }
    const std::string& getName() const { return _name; }

private:
    SpriteFrame() = default;
    RefPtr<Texture2D> _texture;
    Rect _rect;
    std::string _name;
};

class Sprite : public Node {
public:
    /// A sprite of the whole picture; an empty sprite (0 x 0) when the file is missing.
    static Sprite* create(const std::string& file);
    static Sprite* create();
    static Sprite* createWithTexture(Texture2D* tex, const std::string& name);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    const char* getTypeName() const override { return "Sprite"; }

    /// Shows another picture; the content size becomes the new picture's size.
    void setTexture(const std::string& file);
    void setTexture(Texture2D* tex, const std::string& name);
    void setSpriteFrame(SpriteFrame* frame);
    /// The frame shown now (for animations that restore it).
    SpriteFrame* getSpriteFrame();
    Texture2D* getTexture() const { return _texture.get(); }
    /// File name of the picture shown now ("" for none).
    const std::string& getTextureName() const { return _textureName; }
    const Rect& getTextureRect() const { return _rect; }

    void setFlippedX(bool f) { _flipX = f; }
    void setFlippedY(bool f) { _flipY = f; }
    bool isFlippedX() const { return _flipX; }
    bool isFlippedY() const { return _flipY; }

    void draw(Renderer* renderer, const AffineTransform& transform, uint8_t opacity) override;

protected:
    Sprite();
    bool initWithFile(const std::string& file);

    RefPtr<Texture2D> _texture;
    RefPtr<SpriteFrame> _frame;
    std::string _textureName;
    Rect _rect;
    bool _flipX = false, _flipY = false;
};

}  // namespace eng
