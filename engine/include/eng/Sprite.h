// Sprite: a node that shows a picture (a texture, or a rectangle of one).
//
// A sprite's content size is the size of the rectangle it shows and its anchor point is
// its centre. A sprite of a missing file is empty: 0 x 0, no texture, draws nothing, and
// is otherwise a normal node. It holds its own reference to its texture, so emptying the
// texture cache does not change what it shows.
#pragma once

#include <string>

#include "eng/Node.h"
#include "eng/Texture.h"

namespace eng {

/// A named rectangle of a texture: one frame of a frame animation.
class SpriteFrame : public Ref {
public:
    /// The whole picture of a file; null when the file is missing.
    static SpriteFrame* create(const std::string& file);
    /// A rectangle (texture pixels, top-left origin) of a texture; a null texture makes
    /// a frame that shows nothing.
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
    /// Shows a frame (its texture and rectangle); the content size becomes the frame's.
    /// A null frame changes nothing.
    void setSpriteFrame(SpriteFrame* frame);
    /// The frame shown now (for animations that restore it); never null.
    SpriteFrame* getSpriteFrame();
    /// Shows another rectangle of the same texture; the content size follows.
    void setTextureRect(const Rect& rect);
    Texture2D* getTexture() const { return _texture.get(); }
    /// File name of the picture shown now ("" for none).
    const std::string& getTextureName() const { return _textureName; }
    const Rect& getTextureRect() const { return _rect; }

    void setFlippedX(bool f) { _flipX = f; }
    void setFlippedY(bool f) { _flipY = f; }
    bool isFlippedX() const { return _flipX; }
    bool isFlippedY() const { return _flipY; }

    void draw(Renderer* renderer, const AffineTransform& transform, uint8_t opacity) override;
    /// Adds "texture": the file name of the picture shown now.
    void describe(nlohmann::ordered_json& fields) const override;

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
