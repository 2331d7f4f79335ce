// Drawing: where pixels land, the texture cache, sprites, screenshots and render targets.
#include <SDL.h>
#include <SDL_image.h>
#include <eng/RenderTexture.h>
#include <eng/Renderer.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <nlohmann/json.hpp>

#include "TestSupport.h"

using namespace eng;
using testing_support::EngineTest;

// --- counting heap allocations --------------------------------------------------------------
// The test program takes the C allocator's entry points (SDL allocates through malloc, and so
// does operator new), so a test can check that a stretch of code allocates nothing at all.
// Under the address sanitizer the sanitizer owns these and the check is skipped.
#if !defined(__SANITIZE_ADDRESS__)
#define TILKO_COUNTS_ALLOCATIONS 1
namespace {
std::atomic<bool> g_countAllocations{false};
std::atomic<long> g_allocations{0};
void noteAllocation() {
    if (g_countAllocations.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
void* malloc(size_t n) noexcept {
    noteAllocation();
    return __libc_malloc(n);
}
void* calloc(size_t n, size_t m) noexcept {
    noteAllocation();
    return __libc_calloc(n, m);
}
void* realloc(void* p, size_t n) noexcept {
    noteAllocation();
    return __libc_realloc(p, n);
}
void free(void* p) noexcept { __libc_free(p); }
}
#endif

namespace {

constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kGreen{0, 255, 0, 255};
constexpr Color4B kBlue{0, 0, 255, 255};
constexpr Color4B kWhite{255, 255, 255, 255};
constexpr Color4B kBlack{0, 0, 0, 255};
constexpr Color4B kClear{0, 0, 0, 0};

/// A picture of w x h, filled with `fill` inside a transparent border.
Texture2D* solidPicture(int w, int h, Color4B fill, int border = 0) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4u);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool inside = x >= border && y >= border && x < w - border && y < h - border;
            Color4B c = inside ? fill : kClear;
            uint8_t* p = px.data() + (size_t(y) * size_t(w) + size_t(x)) * 4u;
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    return Texture2D::createWithPixels(w, h, std::move(px), "solid");
}

/// A picture with a different colour in each quarter (top row first): top left red, top
/// right green, bottom left blue, bottom right white. Shows which way a picture is turned.
Texture2D* quarters(int w, int h) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4u);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool right = x >= w / 2, bottom = y >= h / 2;
            Color4B c = bottom ? (right ? kWhite : kBlue) : (right ? kGreen : kRed);
            uint8_t* p = px.data() + (size_t(y) * size_t(w) + size_t(x)) * 4u;
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    Texture2D* t = Texture2D::createWithPixels(w, h, std::move(px), "quarters");
    t->setScaleMode(Texture2D::ScaleMode::Nearest);  // these tests follow single texels
    return t;
}

/// A picture whose every texel differs: red counts columns, green rows.
Texture2D* texelGrid(int w, int h) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4u);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = px.data() + (size_t(y) * size_t(w) + size_t(x)) * 4u;
            p[0] = uint8_t(x * 6 + 1), p[1] = uint8_t(y * 10 + 1), p[2] = 77, p[3] = 255;
        }
    Texture2D* t = Texture2D::createWithPixels(w, h, std::move(px), "grid");
    t->setScaleMode(Texture2D::ScaleMode::Nearest);
    return t;
}

/// A frame read back from a renderer, addressed in GL pixels (origin bottom left).
struct Frame {
    std::vector<uint8_t> px;
    int w = 0, h = 0;

    explicit Frame(Renderer* r) { EXPECT_TRUE(r->readPixels(px, w, h)); }
    Color4B at(int x, int y) const {
        if (x < 0 || y < 0 || x >= w || y >= h) return kClear;
        const uint8_t* p = px.data() + (size_t(h - 1 - y) * size_t(w) + size_t(x)) * 4u;
        return {p[0], p[1], p[2], p[3]};
    }
    /// Box (GL pixels) of the pixels that are not `background`, and how many there are.
    Rect extent(Color4B background, int* count = nullptr) const {
        int minX = w, minY = h, maxX = -1, maxY = -1, n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (!(at(x, y) == background)) {
                    ++n;
                    minX = std::min(minX, x), maxX = std::max(maxX, x);
                    minY = std::min(minY, y), maxY = std::max(maxY, y);
                }
        if (count) *count = n;
        if (n == 0) return {};
        return Rect(float(minX), float(minY), float(maxX - minX + 1), float(maxY - minY + 1));
    }
};

std::string str(Color4B c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
           std::to_string(c.a) + ")";
}
std::string str(const Rect& r) {
    return "(" + std::to_string(int(r.origin.x)) + "," + std::to_string(int(r.origin.y)) + " " +
           std::to_string(int(r.size.width)) + "x" + std::to_string(int(r.size.height)) + ")";
}

/// Draws into the frame a 1024 x 768 software renderer attached to the director.
class RenderTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        _renderer = Renderer::createSoftware(1024, 768);
        ASSERT_TRUE(_renderer);
        Director::getInstance()->setRenderer(_renderer.get());
        _scene = Scene::create();
        runScene(_scene);
    }
    void TearDown() override {
        Director::getInstance()->setRenderer(nullptr);
        EngineTest::TearDown();
        _renderer.reset();
    }
    /// Draws the running scene and reads the frame back.
    Frame draw() {
        Director::getInstance()->drawScene();
        return Frame(_renderer.get());
    }
    int logsNaming(const std::string& name) const {
        int n = 0;
        for (auto& e : events("log"))
            if (e.fields["text"].get<std::string>().find(name) != std::string::npos) ++n;
        return n;
    }

    std::unique_ptr<Renderer> _renderer;
    Scene* _scene = nullptr;
};

/// Reads pixel (0, 0) of whatever it is drawn into, at its place in the drawing order.
class PixelProbe : public Node {
public:
    static PixelProbe* create() {
        auto* p = new PixelProbe();
        p->autorelease();
        return p;
    }
    void draw(Renderer* renderer, const AffineTransform&, uint8_t) override {
        _target = renderer;
        _command.init([this] {
            value = _target->readPixel(0, 0);
            read = true;
        });
        renderer->addCommand(&_command);
    }
    void reset() {
        value = kClear;
        read = false;
    }
    Color4B value = kClear;
    bool read = false;

private:
    CustomCommand _command;
    Renderer* _target = nullptr;
};

}  // namespace

// --- where pixels land ------------------------------------------------------------------------

TEST_F(RenderTest, PixelsLandWhereTheTransformSays) {
    // A 20 x 10 picture of four coloured quarters; `box` is the expected cover in GL pixels
    // and the colours are those of the quarters of that box on screen.
    enum class Parent { None, LayerScaled085, NodeTurned90 };
    struct Look {
        Color4B topLeft, topRight, bottomLeft, bottomRight;
    };
    const Look upright{kRed, kGreen, kBlue, kWhite}, clockwise{kBlue, kRed, kWhite, kGreen};
    const Look anticlockwise{kGreen, kWhite, kRed, kBlue}, halfTurn{kWhite, kBlue, kGreen, kRed};
    const Look mirroredX{kGreen, kRed, kWhite, kBlue}, mirroredY{kBlue, kWhite, kRed, kGreen};
    struct Case {
        const char* what;
        Vec2 pos;
        Vec2 anchor = Vec2::ANCHOR_MIDDLE;
        Vec2 scale = {1, 1};
        float rotation = 0;
        bool flipX = false, flipY = false;
        Parent parent = Parent::None;
        Rect box;
        Look look;
    };
    const Vec2 corner = Vec2::ANCHOR_BOTTOM_LEFT;
    const Case cases[] = {
        {.what = "anchor in the middle", .pos = {100, 100}, .box = {90, 95, 20, 10}, .look = upright},
        {.what = "anchor bottom left, y up",
         .pos = {300, 600},
         .anchor = corner,
         .box = {300, 600, 20, 10},
         .look = upright},
        {.what = "scale 2", .pos = {500, 300}, .scale = {2, 2}, .box = {480, 290, 40, 20}, .look = upright},
        {.what = "rotation 90 turns clockwise",
         .pos = {700, 300},
         .rotation = 90,
         .box = {695, 290, 10, 20},
         .look = clockwise},
        {.what = "rotation -90", .pos = {700, 500}, .rotation = -90, .box = {695, 490, 10, 20}, .look = anticlockwise},
        {.what = "rotation 180", .pos = {800, 100}, .rotation = 180, .box = {790, 95, 20, 10}, .look = halfTurn},
        {.what = "flip x", .pos = {100, 400}, .flipX = true, .box = {90, 395, 20, 10}, .look = mirroredX},
        {.what = "flip y", .pos = {100, 500}, .flipY = true, .box = {90, 495, 20, 10}, .look = mirroredY},
        {.what = "negative x scale",
         .pos = {200, 500},
         .scale = {-1.5f, 1},
         .box = {185, 495, 30, 10},
         .look = mirroredX},
        {.what = "negative y scale and flip y cancel",
         .pos = {300, 500},
         .scale = {1, -1},
         .flipY = true,
         .box = {290, 495, 20, 10},
         .look = upright},
        // P of the layer lands at (512 + 0.85 (P.x - 512), P.y).
        {.what = "layer scaled 0.85 about its centre",
         .pos = {112, 300},
         .anchor = corner,
         .parent = Parent::LayerScaled085,
         .box = {172, 300, 17, 10},
         .look = upright},
        // The parent's +x points down on screen.
        {.what = "parent rotation composes",
         .pos = {20, 0},
         .parent = Parent::NodeTurned90,
         .box = {395, 570, 10, 20},
         .look = clockwise},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sprite* s = Sprite::createWithTexture(quarters(20, 10), "quarters");
        s->setPosition(c.pos);
        s->setAnchorPoint(c.anchor);
        s->setScale(c.scale.x, c.scale.y);
        s->setRotation(c.rotation);
        s->setFlippedX(c.flipX);
        s->setFlippedY(c.flipY);
        Node* root = s;
        if (c.parent == Parent::LayerScaled085) {
            root = Layer::create();
            root->setScaleX(0.85f);
        } else if (c.parent == Parent::NodeTurned90) {
            root = Node::create();
            root->setPosition(400, 600);
            root->setRotation(90);
        }
        if (root != s) root->addChild(s);
        _scene->addChild(root);
        Frame f = draw();
        int count = 0;
        Rect box = f.extent(kBlack, &count);
        EXPECT_EQ(box, c.box) << "drawn at " << str(box);
        EXPECT_EQ(count, int(c.box.size.width * c.box.size.height));
        int x0 = int(c.box.origin.x), y0 = int(c.box.origin.y), w = int(c.box.size.width), h = int(c.box.size.height);
        EXPECT_EQ(f.at(x0 + w / 4, y0 + 3 * h / 4), c.look.topLeft) << str(f.at(x0 + w / 4, y0 + 3 * h / 4));
        EXPECT_EQ(f.at(x0 + 3 * w / 4, y0 + 3 * h / 4), c.look.topRight);
        EXPECT_EQ(f.at(x0 + w / 4, y0 + h / 4), c.look.bottomLeft);
        EXPECT_EQ(f.at(x0 + 3 * w / 4, y0 + h / 4), c.look.bottomRight);
        root->removeFromParent();
    }
}

TEST_F(RenderTest, ZOrderDecidesWhatIsInFront) {
    Sprite* parent = Sprite::createWithTexture(solidPicture(40, 40, kRed), "red");
    parent->setPosition(200, 200);
    _scene->addChild(parent);
    Sprite* child = Sprite::createWithTexture(solidPicture(20, 20, kGreen), "green");
    child->setPosition(20, 20);
    parent->addChild(child, -1);
    EXPECT_EQ(draw().at(200, 200), kRed);  // negative z: behind the parent's own picture
    child->setLocalZOrder(1);
    EXPECT_EQ(draw().at(200, 200), kGreen);

    // Equal z: the one added later is in front, until z says otherwise.
    Sprite* a = Sprite::createWithTexture(solidPicture(20, 20, kBlue), "blue");
    Sprite* b = Sprite::createWithTexture(solidPicture(20, 20, kWhite), "white");
    a->setPosition(600, 300);
    b->setPosition(605, 300);
    _scene->addChild(a);
    _scene->addChild(b);
    EXPECT_EQ(draw().at(603, 300), kWhite);
    a->setLocalZOrder(1);
    EXPECT_EQ(draw().at(603, 300), kBlue);
}

TEST_F(RenderTest, OpacityAndColourBlendWithStraightAlpha) {
    auto near = [](Color4B got, Color4B want) {
        return std::abs(got.r - want.r) <= 1 && std::abs(got.g - want.g) <= 1 && std::abs(got.b - want.b) <= 1;
    };
    Sprite* faded = Sprite::createWithTexture(solidPicture(40, 40, kWhite), "white");
    faded->setPosition(100, 100);
    faded->setOpacity(128);
    Sprite* turned = Sprite::createWithTexture(solidPicture(40, 40, kWhite), "white");
    turned->setPosition(300, 100);
    turned->setRotation(45);  // drawn as triangles
    turned->setOpacity(128);
    Sprite* halfAlpha = Sprite::createWithTexture(solidPicture(40, 40, Color4B{255, 255, 255, 128}), "glass");
    halfAlpha->setPosition(500, 100);
    Sprite* tinted = Sprite::createWithTexture(solidPicture(40, 40, kWhite), "white");
    tinted->setPosition(700, 100);
    tinted->setColor(Color3B{255, 128, 0});
    Sprite* over = Sprite::createWithTexture(solidPicture(40, 40, kGreen), "green");
    over->setPosition(900, 100);
    over->setOpacity(64);
    Sprite* under = Sprite::createWithTexture(solidPicture(40, 40, kRed), "red");
    under->setPosition(900, 100);
    for (Sprite* n : {faded, turned, halfAlpha, tinted, under}) _scene->addChild(n);
    _scene->addChild(over, 1);

    Frame f = draw();
    EXPECT_TRUE(near(f.at(100, 100), {128, 128, 128, 255})) << str(f.at(100, 100));
    EXPECT_TRUE(near(f.at(300, 100), {128, 128, 128, 255})) << str(f.at(300, 100));
    EXPECT_TRUE(near(f.at(500, 100), {128, 128, 128, 255})) << str(f.at(500, 100));
    EXPECT_TRUE(near(f.at(700, 100), {255, 128, 0, 255})) << str(f.at(700, 100));
    EXPECT_TRUE(near(f.at(900, 100), {191, 64, 0, 255})) << str(f.at(900, 100));

    // The fade overlay: a solid colour blended over the frame.
    _renderer->drawSolid(Rect(0, 0, 1024, 768), AffineTransform::identity(), Color4B{0, 0, 0, 128});
    Frame dark(_renderer.get());
    EXPECT_TRUE(near(dark.at(700, 100), {127, 64, 0, 255})) << str(dark.at(700, 100));
    EXPECT_EQ(dark.at(10, 700), kBlack);
}

TEST_F(RenderTest, RectangleAndTrianglePathsDrawTheSamePicture) {
    struct Placement {
        Vec2 pos;
        Vec2 scale;
        bool flipX, flipY;
        uint8_t opacity;
    };
    const Placement placements[] = {
        {{100, 100}, {1, 1}, false, false, 255},
        {{300.3f, 200.7f}, {1, 1}, false, false, 255},  // between pixels
        {{500, 300}, {2, 3}, false, false, 200},
        {{700, 400}, {1, 1}, true, false, 255},
        {{800, 500}, {-1.5f, 1}, false, true, 255},
        {{10, 600}, {2.5f, 2.5f}, false, false, 255},    // scaled and crossing the left edge
        {{1020, 760}, {0.75f, 0.75f}, true, true, 255},  // scaled and crossing two edges
    };
    Texture2D* pic = quarters(32, 24);
    for (const Placement& p : placements) {
        Sprite* s = Sprite::createWithTexture(pic, "quarters");
        s->setPosition(p.pos);
        s->setScale(p.scale.x, p.scale.y);
        s->setFlippedX(p.flipX);
        s->setFlippedY(p.flipY);
        s->setOpacity(p.opacity);
        _scene->addChild(s);
    }
    Frame rects = draw();
    EXPECT_EQ(_renderer->getStats().rectCopies, std::size(placements));
    EXPECT_EQ(_renderer->getStats().triangles, 0u);

    _renderer->setRectCopiesEnabled(false);
    Frame triangles = draw();
    EXPECT_EQ(_renderer->getStats().rectCopies, 0u);
    EXPECT_EQ(_renderer->getStats().triangles, 2 * std::size(placements));

    long sumRects = 0, sumTriangles = 0, differing = 0;
    for (size_t i = 0; i < rects.px.size(); i += 4) {
        long a = rects.px[i] + rects.px[i + 1] + rects.px[i + 2];
        long b = triangles.px[i] + triangles.px[i + 1] + triangles.px[i + 2];
        sumRects += a;
        sumTriangles += b;
        differing += a != b;
    }
    EXPECT_GT(sumRects, 0);
    EXPECT_EQ(sumRects, sumTriangles);
    EXPECT_EQ(differing, 0);
}

TEST_F(RenderTest, AScaledPictureCrossingTheEdgeKeepsItsTexels) {
    // Drawn inside the frame once, then moved by whole pixels across the edges: every pixel
    // still on screen shows the texel it showed inside (a scrolling picture does not wobble).
    Sprite* s = Sprite::createWithTexture(texelGrid(37, 23), "grid");
    s->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    s->setScale(1.7f, -2.3f);
    s->setFlippedX(true);
    s->setPosition(200.4f, 300.3f);
    _scene->addChild(s);
    Frame inside = draw();
    Rect box = inside.extent(kBlack);
    ASSERT_EQ(box.size, Size(63, 53));
    const struct { int dx, dy; } moves[] = {{-150, 0}, {-230, 0}, {-190, 430}, {700, 450}, {-262, 0}};
    for (auto m : moves) {
        SCOPED_TRACE(std::to_string(m.dx) + ", " + std::to_string(m.dy));
        s->setPosition(200.4f + float(m.dx), 300.3f + float(m.dy));
        Frame moved = draw();
        int compared = 0, wrong = 0;
        for (int y = int(box.getMinY()); y < int(box.getMaxY()); ++y)
            for (int x = int(box.getMinX()); x < int(box.getMaxX()); ++x) {
                int mx = x + m.dx, my = y + m.dy;
                if (mx < 0 || my < 0 || mx >= 1024 || my >= 768) continue;
                ++compared;
                wrong += !(moved.at(mx, my) == inside.at(x, y));
            }
        EXPECT_GT(compared, 0);
        EXPECT_EQ(wrong, 0) << "of " << compared;
    }
}

TEST_F(RenderTest, APictureWhoseSizeKeepsChangingDrawsAsItDidWhenItsSizeHeld) {
    // The first sizes are scaled once and kept; a size that changes on every frame is
    // scaled on each draw instead. Both must show the same texels.
    Sprite* s = Sprite::createWithTexture(texelGrid(37, 23), "grid");
    s->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    s->setPosition(100.4f, 200.3f);
    s->setScale(1.7f, 2.3f);
    _scene->addChild(s);
    Frame kept = draw();
    Frame keptAgain = draw();
    EXPECT_EQ(kept.px, keptAgain.px);
    for (float scale : {1.1f, 1.2f, 1.3f, 1.4f, 1.5f, 1.6f}) {
        s->setScale(scale, scale);
        Frame f = draw();
        EXPECT_NEAR(f.extent(kBlack).size.width, 37 * scale, 1.0) << scale;  // edges snap to pixels
    }
    s->setScale(1.7f, 2.3f);
    Frame redrawn = draw();
    EXPECT_EQ(redrawn.px, kept.px);
}

TEST_F(RenderTest, SmallTurnedPicturesAreDrawnAllOverTheFrame) {
    // A 256 x 256 picture at scale 0.03 turned 30 degrees covers about 59 pixels wherever it
    // is: at the corners of the frame, half over its edges, nearest or bilinear, and once its
    // drawn size has changed so often that it is no longer filtered down to a kept copy.
    const double area = 256 * 0.03 * 256 * 0.03;
    const struct Spot {
        const char* name;
        float x, y;
        double part;  // of the picture on the frame
    } spots[] = {
        {"bottom left", 20, 20, 1},
        {"bottom right", 1004, 20, 1},
        {"top left", 20, 748, 1},
        {"top right", 1004, 748, 1},
        {"over the left edge", 0, 300, 0.5},
        {"over the right edge", 1024, 300, 0.5},
        {"over the bottom edge", 600, 0, 0.5},
        {"over the top edge", 600, 768, 0.5},
        {"past the corner", 1034, 778, 0},
    };
    for (auto mode : {Texture2D::ScaleMode::Nearest, Texture2D::ScaleMode::Linear}) {
        Texture2D* pic = solidPicture(256, 256, kWhite);
        pic->setScaleMode(mode);
        Sprite* s = Sprite::createWithTexture(pic, "white");
        s->setRotation(30);
        _scene->addChild(s);
        for (bool resized : {false, true}) {
            if (resized)
                for (float scale : {0.05f, 0.04f, 0.06f, 0.035f, 0.045f, 0.055f}) {
                    s->setScale(scale);
                    draw();
                }
            s->setScale(0.03f);
            for (const Spot& spot : spots) {
                SCOPED_TRACE(std::string(spot.name) +
                             (mode == Texture2D::ScaleMode::Nearest ? ", nearest" : ", bilinear") +
                             (resized ? ", after size changes" : ""));
                s->setPosition(spot.x, spot.y);
                int drawn = 0;
                draw().extent(kBlack, &drawn);
                EXPECT_NEAR(drawn, area * spot.part, 0.25 * area * spot.part + (spot.part > 0 ? 6 : 0));
                if (spot.part > 0) {
                    EXPECT_GT(drawn, 0);
                }
            }
        }
        s->removeFromParent();
    }
}

TEST_F(RenderTest, PicturesArePremultipliedToTheNearestLevel) {
    // Each channel times alpha rounds to the nearest level (128 at alpha 1 keeps 1 level,
    // 200 at alpha 200 gives 157): rounding down would darken part-transparent edges.
    const struct {
        uint8_t c, a, expected;
    } cases[] = {{128, 1, 1}, {200, 200, 157}, {1, 128, 1}, {90, 170, 60}, {255, 77, 77}};
    std::vector<uint8_t> px;
    for (auto c : cases) px.insert(px.end(), {c.c, c.c, c.c, c.a});
    Sprite* s = Sprite::createWithTexture(Texture2D::createWithPixels(int(std::size(cases)), 1, std::move(px), "alpha"),
                                          "alpha");
    s->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    _scene->addChild(s);
    Director::getInstance()->drawScene();
    Renderer::FrameView frame;
    ASSERT_TRUE(_renderer->peekFrame(frame));
    const uint8_t* bottomRow = frame.pixels + size_t(frame.height - 1) * size_t(frame.stride);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(std::to_string(cases[i].c) + " at alpha " + std::to_string(cases[i].a));
        // Over opaque black the frame keeps the premultiplied colour.
        EXPECT_EQ(bottomRow[i * 4], cases[i].expected);
        EXPECT_EQ(bottomRow[i * 4 + 2], cases[i].expected);
    }
}

TEST_F(RenderTest, TrianglesLandWhereTheirVerticesSay) {
    std::vector<Renderer::Vertex> solid = {
        {0, 0, 0, 0, kRed},
        {100, 0, 0, 0, kRed},
        {0, 100, 0, 0, kRed},
    };
    // Part of a 32 x 24 picture on a 40 x 40 square, in the order particle quads come (top
    // left, bottom left, top right; top right, bottom left, bottom right).
    auto quad = [](float u0, float v0, float u1, float v1) {
        Renderer::Vertex tl{0, 40, u0, v0, kWhite}, tr{40, 40, u1, v0, kWhite};
        Renderer::Vertex bl{0, 0, u0, v1, kWhite}, br{40, 0, u1, v1, kWhite};
        return std::vector<Renderer::Vertex>{tl, bl, tr, tr, bl, br};
    };
    // The whole picture mirrored over the square's diagonal: its rows run up the square.
    std::vector<Renderer::Vertex> turned = quad(0, 0, 1, 1);
    for (auto& v : turned) std::swap(v.x, v.y);
    Texture2D* pic = quarters(32, 24);
    AffineTransform at = AffineTransform::identity();
    auto drawAll = [&] {
        Director::getInstance()->drawScene();
        at.tx = 100, at.ty = 100;
        _renderer->drawTriangles(nullptr, solid, at);
        at.tx = 400;
        _renderer->drawTriangles(pic, quad(0.5f, 0, 1, 0.5f), at);  // the top-right quarter
        at.tx = 600;
        _renderer->drawTriangles(pic, turned, at);
        return Frame(_renderer.get());
    };
    Frame f = drawAll();
    EXPECT_EQ(_renderer->getStats().rectCopies, 1u);  // the upright quad is copied
    EXPECT_EQ(f.at(110, 110), kRed);
    EXPECT_EQ(f.at(148, 148), kRed);
    EXPECT_EQ(f.at(152, 152), kBlack);  // past the long edge
    EXPECT_EQ(f.at(99, 110), kBlack);
    EXPECT_EQ(f.extent(kBlack, nullptr).getMaxX(), 640);
    EXPECT_EQ(f.at(400, 100), kGreen);
    EXPECT_EQ(f.at(439, 139), kGreen);
    EXPECT_EQ(f.at(441, 120), kBlack);
    EXPECT_EQ(f.at(610, 130), kWhite);  // top left of the square
    EXPECT_EQ(f.at(630, 130), kGreen);
    EXPECT_EQ(f.at(610, 110), kBlue);
    EXPECT_EQ(f.at(630, 110), kRed);

    // The same through the triangle filler.
    _renderer->setRectCopiesEnabled(false);
    Frame t = drawAll();
    EXPECT_EQ(_renderer->getStats().rectCopies, 0u);
    EXPECT_EQ(t.px, f.px);

    // Additive: red added onto green makes yellow; normal blending comes back each frame.
    _renderer->setBlend(Renderer::Blend::Additive);
    at.tx = 400;
    _renderer->drawTriangles(nullptr, solid, at);
    EXPECT_EQ(Frame(_renderer.get()).at(410, 110), (Color4B{255, 255, 0, 255}));
    Director::getInstance()->drawScene();
    EXPECT_EQ(_renderer->getBlend(), Renderer::Blend::Normal);
}

TEST_F(RenderTest, AFrameOfAnotherSizeScalesTheDesignArea) {
    struct Case {
        Size viewFrame;
        int rendererW, rendererH;
        Rect box;
    };
    const Case cases[] = {
        {Size(1024, 768), 2048, 1536, Rect(200, 200, 40, 20)},  // a screenshot twice the size
        {Size(512, 384), 512, 384, Rect(50, 50, 10, 5)},        // a small window
        {Size(2048, 768), 2048, 768, Rect(200, 100, 40, 10)},   // exact fit stretches one axis
    };
    Sprite* s = Sprite::createWithTexture(solidPicture(20, 10, kRed), "red");
    s->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    s->setPosition(100, 100);
    _scene->addChild(s);
    GLView* view = Director::getInstance()->getOpenGLView();
    for (const Case& c : cases) {
        view->setFrameSize(c.viewFrame);
        auto r = Renderer::createSoftware(c.rendererW, c.rendererH);
        Director::getInstance()->setRenderer(r.get());
        Director::getInstance()->drawScene();
        Frame f(r.get());
        EXPECT_EQ(f.extent(kBlack), c.box) << str(f.extent(kBlack));
        Director::getInstance()->setRenderer(_renderer.get());
    }
}

// --- the texture cache and sprites ---------------------------------------------------------

TEST_F(RenderTest, TheCacheLoadsAPictureOnceAndSharesIt) {
    writePicture("pics/house.png", 30, 20, kBlue);
    auto* cache = TextureCache::getInstance();
    Texture2D* tex = cache->addImage("pics/house.png");
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(cache->addImage("pics/house.png"), tex);
    EXPECT_EQ(cache->getTextureForKey("pics/house.png"), tex);
    EXPECT_EQ(cache->getTextureCount(), 1u);
    EXPECT_EQ(tex->getPixelsWide(), 30);
    EXPECT_EQ(tex->getPixelsHigh(), 20);
    const auto& px = tex->getPixels();
    EXPECT_EQ((Color4B{px[0], px[1], px[2], px[3]}), kBlue);

    Sprite* a = Sprite::create("pics/house.png");
    Sprite* b = Sprite::create("pics/house.png");
    EXPECT_EQ(a->getTexture(), tex);
    EXPECT_EQ(b->getTexture(), tex);
    EXPECT_EQ(a->getContentSize(), Size(30, 20));
    EXPECT_EQ(a->getAnchorPoint(), Vec2::ANCHOR_MIDDLE);
    EXPECT_EQ(a->getTextureName(), "pics/house.png");
}

TEST_F(RenderTest, APictureFromAFileGivesUpItsPixelsAfterAGpuUploadAndReadsThemAgainWhenAsked) {
    writePicture("pics/tree.png", 12, 10, kGreen, 2);
    auto* cache = TextureCache::getInstance();
    Texture2D* tex = cache->addImage("pics/tree.png");
    ASSERT_NE(tex, nullptr);
    const std::vector<uint8_t> decoded = tex->getPixels();
    EXPECT_FALSE(tex->keepsPixels());

    // What the window's GPU renderer does once it has its own copy.
    EXPECT_TRUE(tex->releasePixelsAfterUpload());
    EXPECT_FALSE(tex->hasPixels());
    EXPECT_EQ(tex->getPixelsWide(), 12);  // the picture itself is unchanged
    EXPECT_EQ(cache->addImage("pics/tree.png"), tex);

    // A software renderer (a screenshot, the hit test's target) draws it from its file again.
    Sprite* s = Sprite::createWithTexture(tex, "pics/tree.png");
    s->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    s->setPosition(100, 100);
    _scene->addChild(s);
    Frame f = draw();
    EXPECT_EQ(f.at(106, 105), kGreen);
    EXPECT_EQ(f.at(100, 100), kBlack);  // the transparent border
    EXPECT_EQ(tex->getPixels(), decoded);
    // Read again once, it keeps them: no decoding at every software draw.
    EXPECT_TRUE(tex->keepsPixels());
    EXPECT_FALSE(tex->releasePixelsAfterUpload());
    EXPECT_TRUE(tex->hasPixels());
}

TEST_F(RenderTest, PicturesThatMustKeepTheirPixelsKeepThem) {
    // Made in memory: there is no file to read again.
    Texture2D* made = solidPicture(4, 4, kRed);
    EXPECT_FALSE(made->releasePixelsAfterUpload());
    EXPECT_TRUE(made->hasPixels());

    // Drawn by a software renderer: it composes from the pixels at every draw.
    writePicture("drawn.png", 8, 8, kBlue);
    Texture2D* drawn = TextureCache::getInstance()->addImage("drawn.png");
    _scene->addChild(Sprite::createWithTexture(drawn, "drawn.png"));
    draw();
    EXPECT_FALSE(drawn->releasePixelsAfterUpload());

    // Marked by its user; and new pixels written in are no longer in the file.
    writePicture("marked.png", 8, 8, kBlue);
    writePicture("updated.png", 8, 8, kBlue);
    Texture2D* marked = TextureCache::getInstance()->addImage("marked.png");
    Texture2D* updated = TextureCache::getInstance()->addImage("updated.png");
    marked->setKeepsPixels(true);
    EXPECT_FALSE(marked->releasePixelsAfterUpload());
    std::vector<uint8_t> red(8 * 8 * 4);
    for (size_t i = 0; i < red.size(); i += 4) red[i] = red[i + 3] = 255;
    ASSERT_TRUE(updated->updatePixels(red.data(), red.size()));
    EXPECT_FALSE(updated->releasePixelsAfterUpload());
    EXPECT_EQ(updated->getPixels(), red);
}

TEST_F(RenderTest, APictureWhoseFileWentAwayDrawsEmptyAndIsNamed) {
    writePicture("gone.png", 6, 6, kRed);
    Texture2D* tex = TextureCache::getInstance()->addImage("gone.png");
    ASSERT_TRUE(tex->releasePixelsAfterUpload());
    std::filesystem::remove(_assets / "gone.png");
    Sprite* s = Sprite::createWithTexture(tex, "gone.png");
    s->setPosition(50, 50);
    _scene->addChild(s);
    EXPECT_EQ(draw().at(50, 50), kBlack);
    EXPECT_EQ(tex->getPixels().size(), 6u * 6u * 4u);
    EXPECT_EQ(logsNaming("gone.png"), 1);
}

TEST_F(RenderTest, AMissingPictureIsNamedOnceAndMakesAnEmptySprite) {
    const std::string name =
        std::string("missing-") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png";
    std::vector<Sprite*> sprites;
    for (int i = 0; i < 3; ++i) {
        Sprite* s = Sprite::create(name);
        ASSERT_NE(s, nullptr);
        s->setPosition(100 + 50 * i, 100);
        _scene->addChild(s);
        sprites.push_back(s);
    }
    draw();
    EXPECT_EQ(logsNaming(name), 1);
    for (Sprite* s : sprites) {
        EXPECT_EQ(s->getTexture(), nullptr);
        EXPECT_EQ(s->getContentSize(), Size(0, 0));
        EXPECT_EQ(s->getTextureName(), "");
        nlohmann::ordered_json fields;
        s->describe(fields);
        EXPECT_EQ(fields["texture"], "");
    }
    EXPECT_EQ(draw().extent(kBlack), Rect());
    EXPECT_EQ(_renderer->getStats().rectCopies + _renderer->getStats().triangles, 0u);

    // The miss is remembered until the cache is emptied, then the file is read again.
    writePicture(name, 8, 8, kRed);
    EXPECT_EQ(TextureCache::getInstance()->addImage(name), nullptr);
    TextureCache::getInstance()->removeAllTextures();
    EXPECT_NE(TextureCache::getInstance()->addImage(name), nullptr);
    EXPECT_EQ(logsNaming(name), 1);
}

TEST_F(RenderTest, UnreadablePicturesAreRefusedWithTheReason) {
    // A PNG header that claims 100000 x 100000 pixels (about 40 GB): refused from the header.
    const unsigned char header[] = {0x89, 'P', 'N',  'G',  '\r', '\n', 0x1a, '\n', 0,    0, 0, 13, 'I', 'H', 'D',
                                    'R',  0,   0x01, 0x86, 0xa0, 0,    0x01, 0x86, 0xa0, 8, 6, 0,  0,   0};
    std::string huge(reinterpret_cast<const char*>(header), sizeof header);
    huge += std::string(64, '\0');
    // A good picture beside the asset folder, which the last names would reach.
    std::filesystem::path outside = _assets.parent_path() / (_assets.filename().string() + "-outside.png");
    writePicture("good.png", 4, 4);
    std::filesystem::copy_file(_assets / "good.png", outside, std::filesystem::copy_options::overwrite_existing);
    struct Case {
        std::string file, bytes, reason;
    };
    const Case cases[] = {
        {"huge.png", huge, "out of range"},
        {"garbage.png", "this is not a picture", "cannot load"},
        {"empty.png", "", "cannot load"},
        {"../" + outside.filename().string(), "", "leaves the asset folder"},
        {"sub/../../" + outside.filename().string(), "", "leaves the asset folder"},
        {outside.string(), "", "absolute path"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        if (c.reason == "out of range" || c.reason == "cannot load") writeFile(c.file, c.bytes);
        EXPECT_EQ(TextureCache::getInstance()->addImage(c.file), nullptr);
        EXPECT_EQ(Sprite::create(c.file)->getContentSize(), Size(0, 0));
        bool named = false;
        for (auto& e : events("log")) {
            std::string text = e.fields["text"];
            named |= text.find(c.file) != std::string::npos && text.find(c.reason) != std::string::npos;
        }
        EXPECT_TRUE(named);
    }
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    std::string error;
    EXPECT_FALSE(loadPicture((_assets / "huge.png").string(), w, h, px, error));
    EXPECT_TRUE(px.empty());
    EXPECT_NE(TextureCache::getInstance()->addImage("good.png"), nullptr);
    std::filesystem::remove(outside);
}

TEST_F(RenderTest, EmptyingTheCacheKeepsSpritesDrawing) {
    writePicture("tree.png", 20, 20, kGreen);
    writePicture("cloud.png", 20, 20, kWhite);
    Sprite* tree = Sprite::create("tree.png");
    tree->setPosition(100, 100);
    _scene->addChild(tree);
    Texture2D* cloud = TextureCache::getInstance()->addImage("cloud.png");
    ASSERT_NE(cloud, nullptr);
    EXPECT_EQ(draw().at(100, 100), kGreen);

    // Only the picture nobody shows is dropped.
    TextureCache::getInstance()->removeUnusedTextures();
    EXPECT_EQ(TextureCache::getInstance()->getTextureForKey("cloud.png"), nullptr);
    EXPECT_NE(TextureCache::getInstance()->getTextureForKey("tree.png"), nullptr);

    Texture2D* before = tree->getTexture();
    clearEvents();
    TextureCache::getInstance()->removeAllTextures();
    TextureCache::getInstance()->removeUnusedTextures();
    EXPECT_EQ(TextureCache::getInstance()->getTextureCount(), 0u);
    auto ops = events("textures");
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[0].fields["op"], "remove_all");
    EXPECT_EQ(ops[1].fields["op"], "remove_unused");
    frames(2);  // the release pool drains
    EXPECT_EQ(tree->getTexture(), before);
    EXPECT_EQ(draw().at(100, 100), kGreen);

    // A sprite made afterwards loads the file afresh and draws the same.
    Sprite* again = Sprite::create("tree.png");
    again->setPosition(300, 100);
    _scene->addChild(again);
    EXPECT_NE(again->getTexture(), before);
    Frame f = draw();
    EXPECT_EQ(f.at(100, 100), kGreen);
    EXPECT_EQ(f.at(300, 100), kGreen);
}

TEST_F(RenderTest, ChangingThePictureChangesTheSizeAndTheDump) {
    writePicture("small.png", 8, 8, kRed);
    writePicture("wide.png", 16, 4, kBlue);
    Sprite* s = Sprite::create("small.png");
    s->setPosition(200, 200);
    _scene->addChild(s);
    s->setTexture("wide.png");
    EXPECT_EQ(s->getContentSize(), Size(16, 4));
    EXPECT_EQ(s->getTextureName(), "wide.png");
    nlohmann::ordered_json fields;
    s->describe(fields);
    EXPECT_EQ(fields["texture"], "wide.png");
    EXPECT_EQ(draw().extent(kBlack), Rect(192, 198, 16, 4));

    // A frame taken now restores the picture later, even after the sprite went empty.
    RefPtr<SpriteFrame> shown(s->getSpriteFrame());
    s->setTexture("nothing-here.png");
    EXPECT_EQ(s->getContentSize(), Size(0, 0));
    EXPECT_EQ(draw().extent(kBlack), Rect());
    s->setSpriteFrame(shown.get());
    EXPECT_EQ(s->getTextureName(), "wide.png");
    EXPECT_EQ(draw().extent(kBlack), Rect(192, 198, 16, 4));

    // A frame of part of a picture: the top-right quarter, rectangle from the top left.
    s->setSpriteFrame(SpriteFrame::createWithTexture(quarters(20, 12), Rect(10, 0, 10, 6), "q/top-right"));
    EXPECT_EQ(s->getContentSize(), Size(10, 6));
    EXPECT_EQ(s->getTextureName(), "q/top-right");
    int count = 0;
    Frame f = draw();
    EXPECT_EQ(f.extent(kBlack, &count), Rect(195, 197, 10, 6));
    EXPECT_EQ(count, 60);
    EXPECT_EQ(f.at(195, 197), kGreen);
    EXPECT_EQ(f.at(204, 202), kGreen);
    s->setSpriteFrame(nullptr);  // nothing to show: keeps what it has
    EXPECT_EQ(s->getTextureName(), "q/top-right");
}

TEST_F(RenderTest, PicturesOutliveRenderersAndServeSeveral) {
    Sprite* s = Sprite::createWithTexture(solidPicture(20, 20, kRed), "red");
    s->setPosition(50, 50);
    _scene->addChild(s);
    Texture2D* tex = s->getTexture();
    // SDL's renderer keeps its own texture of the picture and gives it up when it goes; the
    // compositing renderers share one premultiplied copy, which outlives each of them.
    auto sdl = Renderer::createSdlSoftware(1024, 768);
    Renderer* sdlPtr = sdl.get();
    sdl->drawNodeTree(_scene, AffineTransform::identity());
    EXPECT_NE(tex->getBackendHandle(sdlPtr), nullptr);
    EXPECT_EQ(Frame(sdl.get()).at(50, 50), kRed);
    sdl.reset();
    EXPECT_EQ(tex->getBackendHandle(sdlPtr), nullptr);
    {
        auto second = Renderer::createSoftware(1024, 768);
        second->beginFrame(kBlack);
        second->drawNodeTree(_scene, AffineTransform::identity());
        EXPECT_EQ(Frame(second.get()).at(50, 50), kRed);
    }
    EXPECT_EQ(draw().at(50, 50), kRed);

    // New pixels reach every renderer that draws the picture.
    std::vector<uint8_t> green(20 * 20 * 4);
    for (size_t i = 0; i < green.size(); i += 4) green[i + 1] = green[i + 3] = 255;
    EXPECT_TRUE(tex->updatePixels(green.data(), green.size()));
    EXPECT_FALSE(tex->updatePixels(green.data(), 12));
    EXPECT_EQ(draw().at(50, 50), kGreen);
}

// --- screenshots ----------------------------------------------------------------------------

TEST_F(RenderTest, AScreenshotIsAReadablePngOfTheFrame) {
    Sprite* s = Sprite::createWithTexture(solidPicture(20, 20, kRed), "red");
    s->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    s->setPosition(0, 0);
    _scene->addChild(s);
    draw();
    std::string path = (_assets / "shot.png").string();
    ASSERT_TRUE(_renderer->saveScreenshot(path));
    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr);
    SDL_Surface* img = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    EXPECT_EQ(img->w, 1024);
    EXPECT_EQ(img->h, 768);
    auto pixel = [&](int x, int row) {
        const uint8_t* p = static_cast<const uint8_t*>(img->pixels) + row * img->pitch + x * 4;
        return Color4B{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(pixel(5, 767), kRed);  // bottom left of the design area is the last row
    EXPECT_EQ(pixel(5, 0), kBlack);
    EXPECT_EQ(pixel(25, 767), kBlack);
    SDL_FreeSurface(img);
    EXPECT_FALSE(_renderer->saveScreenshot((_assets / "no-such-folder" / "shot.png").string()));
}

TEST_F(RenderTest, AWindowRendererDrawsWhatTheOffScreenOneDraws) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no video: " << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("render test", 0, 0, 1024, 768, SDL_WINDOW_HIDDEN);
    if (!window) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        GTEST_SKIP() << "no window: " << SDL_GetError();
    }
    Texture2D* pic = quarters(32, 24);
    for (int i = 0; i < 4; ++i) {
        Sprite* s = Sprite::createWithTexture(pic, "quarters");
        s->setPosition(100.0f + 150.0f * float(i), 300);
        s->setRotation(float(i) * 30.0f);
        s->setFlippedX(i % 2 == 1);
        s->setOpacity(uint8_t(255 - i * 40));
        _scene->addChild(s);
    }
    Frame offscreen = draw();
    {
        auto onWindow = Renderer::createForWindow(window);
        ASSERT_TRUE(onWindow);
        EXPECT_EQ(onWindow->getPixelWidth(), 1024);
        onWindow->beginFrame(kBlack);
        onWindow->drawNodeTree(_scene, AffineTransform::identity());
        Frame shown(onWindow.get());
        ASSERT_EQ(shown.px.size(), offscreen.px.size());
        // SDL's renderers (software or GPU) rasterise the edges of turned quads their own way,
        // so only the edges differ.
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(SDL_GetRenderer(window), &info);
        long painted = 0, differing = 0;
        for (size_t i = 0; i < shown.px.size(); i += 4) {
            int d = 0;
            for (size_t k = 0; k < 3; ++k) d = std::max(d, std::abs(int(shown.px[i + k]) - int(offscreen.px[i + k])));
            painted += offscreen.px[i] + offscreen.px[i + 1] + offscreen.px[i + 2] > 0;
            differing += d > 32;
        }
        SCOPED_TRACE(info.name);
        EXPECT_GT(painted, 2000);
        EXPECT_LT(differing, painted / 10);
        EXPECT_EQ(onWindow->readPixel(92, 303), offscreen.at(92, 303));
        onWindow->endFrame();
    }
    EXPECT_EQ(Renderer::createForWindow(nullptr), nullptr);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// --- render targets ---------------------------------------------------------------------------

namespace {
/// Render targets in a headless run with no renderer attached to the director.
class RenderTextureTest : public EngineTest {
protected:
    /// Draws `node` with its point p on the single pixel of a 1 x 1 target and reads it
    /// back, as the game's pixel hit test does; the node's placement is restored after.
    Color4B pixelUnder(RenderTexture* rt, Node* node, PixelProbe* probe, Vec2 p) {
        Vec2 anchor = node->getAnchorPoint(), pos = node->getPosition();
        float rot = node->getRotation(), sx = node->getScaleX(), sy = node->getScaleY();
        node->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        node->setPosition(-p);
        node->setRotation(0);
        node->setScale(1);
        probe->reset();
        rt->beginWithClear(0, 0, 0, 0);
        rt->drawNode(node);
        rt->drawNode(probe);
        node->setAnchorPoint(anchor);
        node->setPosition(pos);
        node->setRotation(rot);
        node->setScale(sx, sy);
        rt->end();
        return probe->read ? probe->value : Color4B{1, 2, 3, 4};
    }
};
}  // namespace

TEST_F(RenderTextureTest, APixelIsReadAtAPointOfTheNode) {
    RefPtr<RenderTexture> rt(RenderTexture::create(1, 1));
    ASSERT_TRUE(rt);
    RefPtr<PixelProbe> probe(PixelProbe::create());
    // 20 x 20, red inside a transparent border of 5; placed, turned and scaled on the map.
    RefPtr<Sprite> s(Sprite::createWithTexture(solidPicture(20, 20, kRed, 5), "house"));
    s->setPosition(300, 200);
    s->setRotation(30);
    s->setScale(2);
    struct Case {
        Vec2 p;
        Color4B want;
    };
    const Case cases[] = {
        {{10, 10}, kRed},       {{2, 2}, kClear},      {{5, 5}, kRed},       {{4.4f, 10}, kClear}, {{4.6f, 10}, kRed},
        {{14.4f, 14.4f}, kRed}, {{14.6f, 10}, kClear}, {{10, 4.4f}, kClear}, {{25, 10}, kClear},   {{-3, -3}, kClear},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pixelUnder(rt.get(), s.get(), probe.get(), c.p), c.want) << c.p.x << ", " << c.p.y;
        EXPECT_EQ(s->getPosition(), Vec2(300, 200));
        EXPECT_EQ(s->getRotation(), 30);
        EXPECT_EQ(s->getAnchorPoint(), Vec2::ANCHOR_MIDDLE);
    }
    EXPECT_EQ(rt->readPixel(0, 0), kClear);  // the last point was outside
    EXPECT_EQ(rt->readPixel(1, 0), kClear);  // outside the target
}

TEST_F(RenderTextureTest, CommandsRunInDrawingOrder) {
    RefPtr<RenderTexture> rt(RenderTexture::create(1, 1));
    Node* group = Node::create();
    PixelProbe* before = PixelProbe::create();
    PixelProbe* after = PixelProbe::create();
    Sprite* s = Sprite::createWithTexture(solidPicture(4, 4, kBlue), "blue");
    s->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    group->addChild(before);
    group->addChild(s);
    group->addChild(after);
    rt->beginWithClear(1, 0, 0, 1);
    rt->drawNode(group);
    rt->end();
    EXPECT_TRUE(before->read);
    EXPECT_EQ(before->value, kRed);  // the clear colour
    EXPECT_EQ(after->value, kBlue);

    bool ran = false;
    rt->begin();
    rt->getRenderer()->addCustomCommand([&] { ran = rt->getRenderer()->readPixel(0, 0) == kBlue; });
    rt->end();
    EXPECT_TRUE(ran);  // begin() keeps what the target holds
}

TEST_F(RenderTextureTest, TheOriginIsTheBottomLeftPixel) {
    RefPtr<RenderTexture> rt(RenderTexture::create(64, 32));
    EXPECT_EQ(rt->getContentSize(), Size(64, 32));
    Sprite* s = Sprite::createWithTexture(quarters(8, 8), "quarters");
    s->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    s->setPosition(40, 10);
    rt->beginWithClear(kClear);
    rt->drawNode(s);
    rt->end();
    EXPECT_EQ(rt->readPixel(40, 10), kBlue);   // the picture's bottom left
    EXPECT_EQ(rt->readPixel(47, 17), kGreen);  // its top right
    EXPECT_EQ(rt->readPixel(39, 10), kClear);
    EXPECT_EQ(rt->readPixel(40, 18), kClear);
    EXPECT_EQ(rt->readPixel(0, 0), kClear);
    std::string path = (_assets / "target.png").string();
    ASSERT_TRUE(rt->saveToFile(path));
    SDL_Surface* img = IMG_Load(path.c_str());
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->w, 64);
    EXPECT_EQ(img->h, 32);
    SDL_FreeSurface(img);
    EXPECT_EQ(RenderTexture::create(0, 4), nullptr);
    EXPECT_EQ(RenderTexture::create(4, 1 << 20), nullptr);
}

TEST_F(RenderTextureTest, ItLeavesTheFrameBeingDrawnAlone) {
    auto main = Renderer::createSoftware(1024, 768);
    Director::getInstance()->setRenderer(main.get());
    Scene* scene = Scene::create();
    runScene(scene);
    RefPtr<RenderTexture> rt(RenderTexture::create(1, 1));
    RefPtr<PixelProbe> probe(PixelProbe::create());

    // A node that runs a pixel test on another node while the frame is being drawn.
    struct Tester : Node {
        std::function<void()> test;
        void draw(Renderer*, const AffineTransform&, uint8_t) override { test(); }
    };
    Sprite* target = Sprite::createWithTexture(solidPicture(40, 40, kRed), "red");
    target->setPosition(100, 100);
    Sprite* later = Sprite::createWithTexture(solidPicture(40, 40, kGreen), "green");
    later->setPosition(300, 100);
    auto* tester = new Tester();
    tester->autorelease();
    Color4B seen = kClear;
    tester->test = [&] { seen = pixelUnder(rt.get(), target, probe.get(), Vec2(20, 20)); };
    scene->addChild(target);
    scene->addChild(tester);
    scene->addChild(later);

    Director::getInstance()->drawScene();
    Frame f(main.get());
    EXPECT_EQ(seen, kRed);
    EXPECT_EQ(f.at(100, 100), kRed);
    EXPECT_EQ(f.at(300, 100), kGreen);
    EXPECT_EQ(f.at(0, 0), kBlack);
    EXPECT_EQ(f.extent(kBlack), Rect(80, 80, 240, 40));

    // And it shows its own picture where it is placed in a scene.
    RenderTexture* shown = RenderTexture::create(4, 4);
    shown->beginWithClear(kWhite);
    shown->end();
    shown->setPosition(502, 402);
    scene->addChild(shown);
    Director::getInstance()->drawScene();
    EXPECT_EQ(Frame(main.get()).extent(kBlack), Rect(80, 80, 424, 324));
    EXPECT_EQ(Frame(main.get()).at(501, 401), kWhite);
    Director::getInstance()->setRenderer(nullptr);
}

TEST_F(RenderTextureTest, RepeatedPixelTestsAllocateNothing) {
#ifndef TILKO_COUNTS_ALLOCATIONS
    GTEST_SKIP() << "the address sanitizer owns the allocator";
#else
    RefPtr<RenderTexture> rt(RenderTexture::create(1, 1));
    RefPtr<PixelProbe> probe(PixelProbe::create());
    RefPtr<Sprite> s(Sprite::createWithTexture(solidPicture(20, 20, kRed, 5), "house"));
    s->setOpacity(254);  // a pressed state: still drawn, with alpha modulation
    Sprite* window = Sprite::createWithTexture(solidPicture(6, 6, kBlue), "window");
    window->setPosition(10, 10);
    window->setScale(1.5f);  // scaled, and it crosses the target's edges
    s->addChild(window);
    // First use makes the target's copies of the pictures.
    pixelUnder(rt.get(), s.get(), probe.get(), Vec2(10, 10));
    pixelUnder(rt.get(), s.get(), probe.get(), Vec2(2, 2));

    int hits = 0, misses = 0;
    g_allocations = 0;
    g_countAllocations = true;
    for (int i = 0; i < 200; ++i) {
        Vec2 p = (i % 3 == 0) ? Vec2(2, 2) : (i % 3 == 1) ? Vec2(6, 6) : Vec2(10.5f, 10.5f);
        Color4B c = pixelUnder(rt.get(), s.get(), probe.get(), p);
        (c.a != 0 ? hits : misses)++;
    }
    g_countAllocations = false;
    EXPECT_EQ(g_allocations.load(), 0);
    EXPECT_EQ(hits, 133);
    EXPECT_EQ(misses, 67);
    EXPECT_EQ(pixelUnder(rt.get(), s.get(), probe.get(), Vec2(10, 10)).b, 255);  // the window in front
#endif
}
