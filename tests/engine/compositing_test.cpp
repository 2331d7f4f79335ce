// The software renderer (pixman) against SDL's own software renderer: the same scene drawn
// by both matches within a small tolerance on a table of placements; bilinear sampling, the
// tint's blending and the 1 x 1 render target checked on their own.
#include <eng/RenderTexture.h>
#include <eng/Renderer.h>

#include <array>
#include <cmath>

#include "TestSupport.h"

using namespace eng;
using testing_support::EngineTest;

namespace {

constexpr int kW = 1024, kH = 768;

/// 40 x 30 texels, each its own colour, opaque on the left, alpha falling to 60 on the
/// right (so blending shows), sampled nearest as SDL samples.
Texture2D* patterned() {
    constexpr int w = 40, h = 30;
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = px.data() + (size_t(y) * w + size_t(x)) * 4;
            p[0] = uint8_t(x * 6), p[1] = uint8_t(y * 8), p[2] = uint8_t(255 - x * 3 - y * 2);
            p[3] = uint8_t(x < w / 2 ? 255 : 255 - (x - w / 2) * 10);
        }
    Texture2D* t = Texture2D::createWithPixels(w, h, std::move(px), "patterned");
    t->setScaleMode(Texture2D::ScaleMode::Nearest);
    return t;
}

/// An opaque backdrop of two colours in stripes, so blending over it shows.
Texture2D* backdrop() {
    std::vector<uint8_t> px(16 * 12 * 4);
    for (int i = 0; i < 16 * 12; ++i) {
        bool stripe = (i % 16) / 2 % 2 == 0;
        px[size_t(i) * 4 + 0] = stripe ? 40 : 200;
        px[size_t(i) * 4 + 1] = stripe ? 160 : 90;
        px[size_t(i) * 4 + 2] = stripe ? 90 : 30;
        px[size_t(i) * 4 + 3] = 255;
    }
    Texture2D* t = Texture2D::createWithPixels(16, 12, std::move(px), "backdrop");
    t->setScaleMode(Texture2D::ScaleMode::Nearest);
    return t;
}

std::vector<uint8_t> pixelsOf(Renderer* r) {
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    EXPECT_TRUE(r->readPixels(px, w, h));
    return px;
}

/// Largest difference of the colour channels of pixel i (byte offset) of two frames.
int channelDiff(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, size_t i) {
    int d = 0;
    for (size_t k = 0; k < 3; ++k) d = std::max(d, std::abs(int(a[i + k]) - int(b[i + k])));
    return d;
}

class CompositingTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        _scene = Scene::create();
        runScene(_scene);
        Sprite* back = Sprite::createWithTexture(backdrop(), "backdrop");
        back->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        back->setScale(kW / 16.0f, kH / 12.0f);
        _scene->addChild(back);
    }
    /// The running scene drawn by a renderer.
    std::vector<uint8_t> drawWith(Renderer* r) {
        Director::getInstance()->setRenderer(r);
        Director::getInstance()->drawScene();
        Director::getInstance()->setRenderer(nullptr);
        return pixelsOf(r);
    }
    Scene* _scene = nullptr;
};

}  // namespace

TEST_F(CompositingTest, MatchesSdlsSoftwareRendererOnEveryKindOfQuad) {
    struct Case {
        const char* name;
        Vec2 pos;
        Vec2 scale;
        float rotation;
        bool flipX, flipY;
        uint8_t opacity;
        Color3B tint;
    };
    const Color3B white{255, 255, 255};
    const Case cases[] = {
        {"upright between pixels", {300.4f, 200.6f}, {1, 1}, 0, false, false, 255, white},
        {"90 degrees", {500, 400}, {1, 1}, 90, false, false, 255, white},
        {"180 degrees", {500, 400}, {1, 1}, 180, false, false, 255, white},
        {"30 degrees", {500.3f, 400.2f}, {1, 1}, 30, false, false, 255, white},
        {"-75 degrees, scaled 1.5", {500, 400}, {1.5f, 1.5f}, -75, false, false, 255, white},
        {"scaled below 1", {200, 300}, {0.4f, 0.6f}, 0, false, false, 255, white},
        {"scaled above 1", {600, 300}, {2.7f, 1.8f}, 0, false, false, 255, white},
        {"turned above 1", {600, 300}, {3.1f, 2.2f}, 17, false, false, 255, white},
        {"flipped both ways, 45 degrees", {400, 500}, {1.3f, 1.3f}, 45, true, true, 255, white},
        {"mirrored by a negative scale", {400, 500}, {-2, 1}, 0, false, true, 255, white},
        {"half opacity", {300, 300}, {2, 2}, 0, false, false, 128, white},
        {"half opacity, turned", {300, 300}, {2, 2}, 60, false, false, 128, white},
        {"tinted", {700, 200}, {2, 2}, 0, false, false, 255, {255, 128, 0}},
        {"tinted, faded, turned", {700, 200}, {2, 2}, 200, false, false, 170, {60, 200, 255}},
        {"off the bottom left, turned", {5, 8}, {3, 3}, 20, false, false, 255, white},
        {"off the top right, scaled", {1015, 760}, {1.3f, 1.3f}, 0, false, false, 255, white},
        {"tiny", {100.3f, 100.2f}, {0.05f, 0.07f}, 0, false, false, 255, white},
        {"tiny and turned", {100, 100}, {0.1f, 0.1f}, 33, false, false, 255, white},
    };
    Texture2D* pic = patterned();
    auto ours = Renderer::createSoftware(kW, kH);
    auto sdl = Renderer::createSdlSoftware(kW, kH);
    ASSERT_TRUE(ours && sdl);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sprite* s = Sprite::createWithTexture(pic, "patterned");
        s->setPosition(c.pos);
        s->setScale(c.scale.x, c.scale.y);
        s->setRotation(c.rotation);
        s->setFlippedX(c.flipX);
        s->setFlippedY(c.flipY);
        s->setOpacity(c.opacity);
        s->setColor(c.tint);
        _scene->addChild(s);
        std::vector<uint8_t> a = drawWith(ours.get()), b = drawWith(sdl.get());
        s->setVisible(false);
        std::vector<uint8_t> bare = drawWith(sdl.get());
        s->removeFromParent();
        // Where either painted the sprite, each of our pixels is within 24 levels of SDL's
        // pixel there or of one of its eight neighbours (the two place a turned quad's edges
        // and texel boundaries by slightly different rules, at most a pixel apart), except
        // for one pixel in 20 at most.
        long painted = 0, far = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                size_t i = (size_t(y) * kW + size_t(x)) * 4;
                if (channelDiff(b, bare, i) == 0 && channelDiff(a, bare, i) == 0) continue;
                ++painted;
                int best = 255;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= kW || ny >= kH) continue;
                        int d = 0;
                        for (size_t k = 0; k < 3; ++k)
                            d = std::max(d, std::abs(int(a[i + k]) - int(b[(size_t(ny) * kW + size_t(nx)) * 4 + k])));
                        best = std::min(best, d);
                    }
                far += best > 24;
            }
        ASSERT_GT(painted, 0);
        // A quad of a few pixels has most of its pixels on its edges: there only its place
        // and size are compared (within a pixel).
        bool tiny = painted < 40;
        if (!tiny) {
            EXPECT_LE(far, std::max(2L, painted / 20)) << "of " << painted;
        }
        auto box = [&](const std::vector<uint8_t>& f) {
            int x0 = kW, y0 = kH, x1 = -1, y1 = -1;
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    if (channelDiff(f, bare, (size_t(y) * kW + size_t(x)) * 4) > 0)
                        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            return std::array<int, 4>{x0, y0, x1, y1};
        };
        std::array<int, 4> ba = box(a), bb = box(b);
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(ba[size_t(k)], bb[size_t(k)], 1) << k;
    }
}

TEST_F(CompositingTest, ATintColoursThePictureWithoutMakingItSeeThrough) {
    // White drawn tinted red over the blue-green backdrop: pure red where the picture is
    // opaque (a tint used as coverage would let the backdrop's green and blue through).
    std::vector<uint8_t> px(8 * 8 * 4, 255);
    Texture2D* white = Texture2D::createWithPixels(8, 8, std::move(px), "white");
    Sprite* s = Sprite::createWithTexture(white, "white");
    s->setPosition(100, 100);
    s->setScale(4);
    s->setColor(Color3B{255, 0, 0});
    _scene->addChild(s);
    for (float turn : {0.0f, 30.0f}) {
        s->setRotation(turn);
        auto r = Renderer::createSoftware(kW, kH);
        drawWith(r.get());
        EXPECT_EQ(r->readPixel(100, 100), (Color4B{255, 0, 0, 255})) << turn;
        s->setOpacity(128);
        drawWith(r.get());
        Color4B half = r->readPixel(100, 100), backdropPx = Color4B{200, 90, 30, 255};
        // Half red over the backdrop's stripe at x = 100 (colour 200, 90, 30 or 40, 160, 90).
        if (r->readPixel(100, 100).g > 60) backdropPx = Color4B{40, 160, 90, 255};
        EXPECT_NEAR(half.r, (255 + backdropPx.r) / 2, 2) << turn;
        EXPECT_NEAR(half.g, backdropPx.g / 2, 2) << turn;
        s->setOpacity(255);
    }
}

TEST_F(CompositingTest, ThePicturesScaleModeChoosesTheSampling) {
    // Two texels, black and white, stretched over 64 pixels: nearest shows only the two,
    // bilinear the grey steps between them; at its own size both show the texels as they are.
    std::vector<uint8_t> px = {0, 0, 0, 255, 255, 255, 255, 255};
    Texture2D* pic = Texture2D::createWithPixels(2, 1, std::move(px), "two");
    Sprite* s = Sprite::createWithTexture(pic, "two");
    s->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    s->setPosition(100, 100);
    _scene->addChild(s);
    auto r = Renderer::createSoftware(kW, kH);
    auto greys = [&] {
        drawWith(r.get());
        int between = 0;
        int width = int(std::lround(2 * s->getScaleX()));
        for (int x = 100; x < 100 + width; ++x) {
            uint8_t v = r->readPixel(x, 100).r;
            between += v > 10 && v < 245;
        }
        return between;
    };
    for (auto mode : {Texture2D::ScaleMode::Nearest, Texture2D::ScaleMode::Linear}) {
        pic->setScaleMode(mode);
        s->setScale(1);
        EXPECT_EQ(greys(), 0);
        EXPECT_EQ(r->readPixel(100, 100).r, 0);
        EXPECT_EQ(r->readPixel(101, 100).r, 255);
        s->setScale(32, 4);
        bool linear = mode == Texture2D::ScaleMode::Linear;
        if (linear)
            EXPECT_GT(greys(), 20);
        else
            EXPECT_EQ(greys(), 0);
        s->setRotation(3);  // turned as well
        if (linear)
            EXPECT_GT(greys(), 10);
        else
            EXPECT_EQ(greys(), 0);
        s->setRotation(0);
    }
}

TEST_F(CompositingTest, TheOnePixelTargetShowsThePixelUnderThePoint) {
    // The pixel hit test's way: the picture placed so a point p of it falls on the one pixel
    // of a 1 x 1 target. The pixel read back is the texel under p, the frame's own.
    Texture2D* pic = patterned();
    Sprite* s = Sprite::createWithTexture(pic, "patterned");
    s->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    RefPtr<RenderTexture> rt(RenderTexture::create(1, 1));
    const std::vector<uint8_t>& texels = pic->getPixels();
    for (Vec2 p : {Vec2(0.2f, 0.1f), Vec2(12.3f, 17.8f), Vec2(39.4f, 29.4f), Vec2(25.0f, 3.0f)}) {
        s->setPosition(-p);
        rt->beginWithClear(0, 0, 0, 0);
        rt->drawNode(s);
        rt->end();
        Color4B got = rt->readPixel(0, 0);
        // The one pixel covers the picture's points [p, p + 1) and shows the texel under its
        // centre, p + (0.5, 0.5); texel rows run down while node y runs up.
        int tx = int(p.x + 0.5f), ty = 29 - int(p.y + 0.5f);
        const uint8_t* t = texels.data() + (size_t(ty) * 40 + size_t(tx)) * 4;
        EXPECT_EQ(got.a, t[3]) << p.x << ", " << p.y;
        EXPECT_NEAR(got.r, t[0], 2) << p.x << ", " << p.y;
        EXPECT_NEAR(got.b, t[2], 2) << p.x << ", " << p.y;
    }
    // Beside the picture nothing is drawn.
    s->setPosition(Vec2(5, 5));
    rt->beginWithClear(0, 0, 0, 0);
    rt->drawNode(s);
    rt->end();
    EXPECT_EQ(rt->readPixel(0, 0), (Color4B{0, 0, 0, 0}));
}
