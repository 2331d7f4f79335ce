/*
 * Decides whether a touch hits a node, first by rectangle and then, when no extra size is asked
 * for, by what the node paints at that point. The pixel test shifts the node so that the point
 * falls on a 1 x 1 render texture, draws it, and then draws a helper node whose command reads the
 * pixel back. The helper's bytes are looked at after end(), by which time the queued commands must
 * have run. One texture and one helper serve every test.
 */
#include "core/HitDetectHelper.h"

#include <eng/Director.h>
#include <eng/Log.h>
#include <eng/RenderTexture.h>

using namespace eng;

eng::RenderTexture* HitDetectHelper::_sharedRenderTexture = nullptr;
HitDetectHelperNode* HitDetectHelper::_helperNode = nullptr;

// --- HitDetectHelperNode ------------------------------------------------------------------

HitDetectHelperNode* HitDetectHelperNode::create(const Vec2& pixelPoint) {
    auto* n = new HitDetectHelperNode();
    if (!n->initWithPoint(pixelPoint)) {
        delete n;
        return nullptr;
    }
    n->autorelease();
    return n;
}

bool HitDetectHelperNode::initWithPoint(const Vec2& pixelPoint) {
    _pixelPoint = pixelPoint;
    // The callback captures this; the command is a member, so it goes away together with the node
    // it points to.
    _command.init([this] { readPixel(); });
    return true;
}

void HitDetectHelperNode::reset() {
    _pixelRead = false;
    _pixel[0] = _pixel[1] = _pixel[2] = _pixel[3] = 0;
}

uint8_t HitDetectHelperNode::getPixelValue(unsigned index) const {
    if (!_pixelRead) logAssert("Pixel not read yet.");
    if (index > 3) {
        logAssert("Out of bounds.");
        return 0;  // there is no such byte
    }
    return _pixel[index];
}

void HitDetectHelperNode::draw(Renderer* renderer, const AffineTransform&, uint8_t) {
    _renderer = renderer;
    // The read is queued, not done here, so that it takes its turn after the commands of the node
    // drawn before it.
    renderer->addCommand(&_command);
}

void HitDetectHelperNode::readPixel() {
    if (!_renderer) return;
    Color4B c = _renderer->readPixel(int(_pixelPoint.x), int(_pixelPoint.y));
    _pixel[0] = c.r;
    _pixel[1] = c.g;
    _pixel[2] = c.b;
    _pixel[3] = c.a;
    _pixelRead = true;
}

// --- HitDetectHelper ------------------------------------------------------------------------

bool HitDetectHelper::hitTest(Node* node, Touch* touch, float extraWidth, float extraHeight) {
    if (!hitTestJustBounds(node, touch, extraWidth, extraHeight)) return false;
    // An enlarged target is tested by its rectangle only.
    if (extraWidth > 0 || extraHeight > 0) return true;
    return hitTestJustPixels(node, touch);
}

bool HitDetectHelper::hitTestJustBounds(Node* node, Touch* touch, float extraWidth, float extraHeight) {
    Size s = node->getContentSize();
    // The rectangle starts at the node's own origin: a 100 x 50 node with 20 and 10 extra reaches
    // to x = 120 and y = 60.
    Rect r(0, 0, s.width + extraWidth, s.height + extraHeight);
    return r.containsPoint(node->convertTouchToNodeSpace(touch));
}

bool HitDetectHelper::hitTestJustPixels(Node* node, Touch* touch) {
    return hitTestPixelAt(node, node->convertTouchToNodeSpace(touch));
}

bool HitDetectHelper::hitTestPixelAt(Node* node, const Vec2& p) {
    if (!_sharedRenderTexture) {
        _sharedRenderTexture = RenderTexture::create(1, 1);
        _sharedRenderTexture->retain();  // kept for the rest of the run
        _helperNode = HitDetectHelperNode::create(Vec2(0, 0));
        // Created objects are autoreleased, so without a retain the static pointer would outlive
        // the helper.
        _helperNode->retain();
    } else {
        // Drops the bytes of the previous test, so an old hit cannot count as a new one.
        _helperNode->reset();
    }

    _sharedRenderTexture->beginWithClear(0, 0, 0, 0);

    // Put the touched point of the node on the target's one pixel, upright and unscaled.
    const Vec2 anchor = node->getAnchorPoint();
    // This is the live node of the scene, so each property changed for the drawing is saved here
    // and put back afterwards; a newly changed one needs the same treatment.
    const Vec2 position = node->getPosition();
    const float rotationX = node->getRotationSkewX(), rotationY = node->getRotationSkewY();
    const float skewX = node->getSkewX(), skewY = node->getSkewY();
    const float scaleX = node->getScaleX(), scaleY = node->getScaleY();
    node->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    // With its anchor at the bottom left and a visible origin of (0, 0), a touch at (30, 12) puts
    // the node at (-30, -12), and the touched point lands on (0, 0).
    node->setPosition(Director::getInstance()->getVisibleOrigin() - p);
    node->setRotationSkewX(0);
    node->setRotationSkewY(0);
    node->setSkewX(0);
    node->setSkewY(0);
    node->setScale(1.0f, 1.0f);

    _sharedRenderTexture->drawNode(node);
    // The helper has to come second; drawn first, it would read the cleared pixel.
    _sharedRenderTexture->drawNode(_helperNode);

    node->setAnchorPoint(anchor);
    node->setPosition(position);
    node->setRotationSkewX(rotationX);
    node->setRotationSkewY(rotationY);
    node->setSkewX(skewX);
    node->setSkewY(skewY);
    node->setScale(scaleX, scaleY);

    _sharedRenderTexture->end();

    // The target was cleared to four zeros, so any other value means the node painted there; even
    // (0, 0, 0, 1) is a hit.
    for (unsigned i = 0; i < 4; ++i)
        if (_helperNode->getPixelValue(i) != 0) return true;
    return false;
}
