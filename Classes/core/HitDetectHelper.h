// Hit testing a touch against a node: by its rectangle, or by whether the node's picture
// has a visible pixel under the finger. The pixel test draws the node once, off-screen,
// into a 1 x 1 target placed so that the touched point falls on that one pixel, and reads
// the pixel back. The target and the helper node are made on first use and kept, so
// repeated tests allocate nothing. Call it only from the main thread (touch handlers).
#pragma once

#include <eng/Node.h>
#include <eng/Renderer.h>
#include <eng/Touch.h>

#include <cstdint>

namespace eng {
class RenderTexture;
}

/// Reads one pixel of the target it is drawn into, at its place in the drawing order.
class HitDetectHelperNode : public eng::Node {
public:
    static HitDetectHelperNode* create(const eng::Vec2& pixelPoint);
    bool initWithPoint(const eng::Vec2& pixelPoint);

    /// Clears the read flag and the value.
    void reset();
    /// Byte `index` (0 red .. 3 alpha) of the pixel read.
    uint8_t getPixelValue(unsigned index) const;
    bool getPixelRead() const { return _pixelRead; }
    void setPixelRead(bool read) { _pixelRead = read; }
    const eng::Vec2& getPixelPoint() const { return _pixelPoint; }
    void setPixelPoint(const eng::Vec2& p) { _pixelPoint = p; }

    void draw(eng::Renderer* renderer, const eng::AffineTransform& transform, uint8_t opacity) override;
    /// The render command's work: reads the pixel into the value.
    void readPixel();

private:
    HitDetectHelperNode() = default;
    uint8_t _pixel[4] = {0, 0, 0, 0};
    bool _pixelRead = false;
    eng::Vec2 _pixelPoint;
    eng::CustomCommand _command;
    eng::Renderer* _renderer = nullptr;  // the target being drawn, while it is
};

class HitDetectHelper {
public:
    /// The rectangle test, then (with no extra size) the pixel test.
    static bool hitTest(eng::Node* node, eng::Touch* touch, float extraWidth, float extraHeight);
    /// Whether the touch lies in the node's rectangle, enlarged to the right and upwards.
    static bool hitTestJustBounds(eng::Node* node, eng::Touch* touch, float extraWidth, float extraHeight);
    /// Whether the node's picture has any colour or alpha under the touch.
    static bool hitTestJustPixels(eng::Node* node, eng::Touch* touch);
    /// The same with a point in the node's own space.
    static bool hitTestPixelAt(eng::Node* node, const eng::Vec2& local);

private:
    static eng::RenderTexture* _sharedRenderTexture;
    static HitDetectHelperNode* _helperNode;
};
