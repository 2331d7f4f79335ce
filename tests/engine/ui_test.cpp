// UI elements: TrueType and bitmap-font labels, menus of image items, the slider.
//
// Drawing is checked with a renderer that records each textured quad; touches go through
// the device path of the test fixture.
#include <eng/Renderer.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "TestSupport.h"

using namespace eng;
using testing_support::EngineTest;

namespace {

// Records every quad it is asked to draw.
class RecordingRenderer : public Renderer {
public:
    // `rect` is the part of the picture being drawn, in picture pixels with y counted from the
    // top. Placement is in `transform`, so box() uses just the size of `rect`. `tex` is a plain
    // pointer for comparing, so read through it only while the texture is alive.
    struct Quad {
        Texture2D* tex;
        Rect rect;
        AffineTransform transform;
        Color3B color;
        uint8_t opacity;
        /// Where the quad lands, in the space the tree was drawn in.
        Rect box() const { return transform.applyToRect(Rect(Vec2::ZERO, rect.size)); }
    };
    // Kept in draw order, so back() is the topmost quad.
    std::vector<Quad> quads;

    void beginFrame(const Color4B&) override {}
    void drawTexture(Texture2D* tex, const Rect& rect, const AffineTransform& t, const Color3B& color, uint8_t opacity,
                     bool, bool) override {
        // The braces fill Quad by position, so a change to the order of its fields must be
        // repeated here. The two flags at the end of the call are not recorded.
        quads.push_back({tex, rect, t, color, opacity});
    }
    // Solid fills and triangle lists leave no trace, so the quad counts in these tests speak of
    // drawTexture() calls alone.
    void drawSolid(const Rect&, const AffineTransform&, const Color4B&) override {}
    void drawTriangles(Texture2D*, const std::vector<Vertex>&, const AffineTransform&) override {}
    void endFrame() override {}
    bool readPixels(std::vector<uint8_t>&, int&, int&) override { return false; }
};

// Draws the node as if its parent sat at the origin. The node's own position, anchor and scale
// show in the boxes, but those of its ancestors do not. Visibility of the ancestors has no part in
// it either, since the walk starts at `node`.
std::vector<RecordingRenderer::Quad> drawn(Node* node) {
    RecordingRenderer r;
    r.drawNodeTree(node, AffineTransform());
    return r.quads;
}

// Compares field by field so that a failure shows which edge is off. The failure is reported at
// these lines, so callers that loop need a SCOPED_TRACE to tell their cases apart.
void expectBox(const Rect& got, const Rect& want, float tol = 1e-3f) {
    EXPECT_NEAR(got.origin.x, want.origin.x, tol);
    EXPECT_NEAR(got.origin.y, want.origin.y, tol);
    EXPECT_NEAR(got.size.width, want.size.width, tol);
    EXPECT_NEAR(got.size.height, want.size.height, tol);
}

// Binary mode keeps the bytes of fonts unchanged on every platform. A file that can't be opened
// yields an empty string and no error.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class UiTest : public EngineTest {
protected:
    /// Log lines that mention `needle`.
    std::vector<std::string> logsAbout(const std::string& needle) const {
        // Matches by plain substring over all log events the fixture has gathered so far in the
        // test. Tests that count the result therefore give every case a file name that is not part
        // of another one's.
        std::vector<std::string> out;
        for (const auto& e : events("log")) {
            std::string text = e.fields["text"].get<std::string>();
            if (text.find(needle) != std::string::npos) out.push_back(text);
        }
        return out;
    }
    /// Copies a system TrueType font into the asset folder under `name`.
    void installFont(const std::string& name) {
        // The tests that use this need DejaVu Sans installed at this path; the name it gets in the
        // asset folder has no bearing on its content.
        writeFile(name, slurp("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    }
    /// A running scene with one layer to put things in.
    Layer* stage() {
        // The layer is attached before the scene starts to run. Nothing here retains the returned
        // pointer, so it lasts as long as the scene keeps its child.
        Scene* scene = Scene::create();
        Layer* layer = Layer::create();
        scene->addChild(layer);
        runScene(scene);
        return layer;
    }
};

// --- TrueType labels ------------------------------------------------------------------------

class TTFLabelTest : public UiTest {
protected:
    // The base fixture is set up first, and the font is in place before any test body creates a
    // label.
    void SetUp() override {
        UiTest::SetUp();
        installFont("ARLRDBD.TTF");
    }
    // Size 50, and a maximum line width of 0, which means no wrapping: lines then end just at a
    // newline.
    static Label* ttf(const std::string& text, TextHAlignment a = TextHAlignment::CENTER) {
        return Label::createWithTTF(text, "ARLRDBD.TTF", 50, 0, a);
    }
};

TEST_F(TTFLabelTest, RendersInkAndItsSizeFollowsTheText) {
    Label* one = ttf("1");
    Label* two = ttf("11");
    Label* lines = ttf("1\n1");
    ASSERT_TRUE(one->hasFont());
    ASSERT_NE(one->getTexture(), nullptr);

    const Size& s1 = one->getContentSize();
    EXPECT_GT(s1.width, 0);
    // Between one and 1.2 line heights: a little room beyond the line is allowed, a second line is
    // not.
    EXPECT_GE(s1.height, one->getLineHeight());
    EXPECT_LT(s1.height, one->getLineHeight() * 1.2f);
    // The factor is 1.5 rather than 2 because any fixed margin around the text is counted once,
    // not per digit.
    EXPECT_GT(two->getContentSize().width, s1.width * 1.5f);
    EXPECT_FLOAT_EQ(two->getContentSize().height, s1.height);
    EXPECT_FLOAT_EQ(lines->getContentSize().width, s1.width);
    // A further line adds exactly one line height, so whatever extra height a single line has is
    // not repeated.
    EXPECT_FLOAT_EQ(lines->getContentSize().height, s1.height + one->getLineHeight());
    EXPECT_EQ(lines->getStringNumLines(), 2u);

    // White ink on transparency, so the colour can tint it when drawn.
    const auto& px = one->getTexture()->getPixels();
    // Pixels are four bytes each with alpha last, so `i + 3` is the alpha and `i` the red byte.
    // Partly covered edge pixels, with alpha up to 128, are not counted as ink.
    size_t ink = 0;
    for (size_t i = 0; i < px.size(); i += 4)
        if (px[i + 3] > 128) {
            ++ink;
            EXPECT_EQ(px[i], 255);
        }
    EXPECT_GT(ink, 20u);
    EXPECT_LT(ink, px.size() / 4);  // not a filled box
}

TEST_F(TTFLabelTest, SetStringReRendersOnlyWhenTheTextChanges) {
    Label* l = ttf("");
    // Empty text has no size, no texture and no lines, although the font itself is loaded.
    EXPECT_EQ(l->getContentSize(), Size());
    EXPECT_EQ(l->getTexture(), nullptr);
    EXPECT_EQ(l->getStringNumLines(), 0u);

    l->setString("4");
    Texture2D* first = l->getTexture();
    ASSERT_NE(first, nullptr);
    float oneDigit = l->getContentSize().width;
    // Setting the same text must keep the very same texture object, which shows that nothing was
    // rendered again.
    l->setString("4");
    EXPECT_EQ(l->getTexture(), first);
    l->setString("42");
    EXPECT_NE(l->getTexture(), first);
    EXPECT_GT(l->getContentSize().width, oneDigit);
    EXPECT_EQ(l->getString(), "42");
    // Going back to empty text must clear the size left by "42", not keep the last layout.
    l->setString("");
    EXPECT_EQ(l->getContentSize(), Size());

    nlohmann::ordered_json fields;
    l->setString("7");
    l->describe(fields);
    EXPECT_EQ(fields["text"], "7");
    EXPECT_STREQ(l->getTypeName(), "Label");
}

TEST_F(TTFLabelTest, ShortLinesAlignInsideTheWidestLine) {
    struct Case {
        TextHAlignment align;
        float minCentre, maxCentre;  // where the short line's ink centre may lie, as a share of the width
    };
    // The dot is far narrower than six Ws, so its ink centre falls near the left edge, the middle
    // or the right edge of the picture, depending on the alignment. The bands leave room for
    // margins and for the dot's own side bearing.
    for (Case c : {Case{TextHAlignment::LEFT, 0.0f, 0.2f}, Case{TextHAlignment::CENTER, 0.4f, 0.6f},
                   Case{TextHAlignment::RIGHT, 0.8f, 1.0f}}) {
        SCOPED_TRACE(int(c.align));
        Label* l = ttf("WWWWWW\n.", c.align);
        Texture2D* t = l->getTexture();
        ASSERT_NE(t, nullptr);
        int w = t->getPixelsWide(), h = t->getPixelsHigh();
        // Start values of an empty range: any ink pixel narrows them, and a `maxX` still at -1
        // afterwards means that no ink was found.
        int minX = w, maxX = -1;
        // Pixel rows run from the top of the picture down, so the lower half of the rows holds the
        // dot and none of the Ws.
        for (int y = h / 2; y < h; ++y)  // the second line
            for (int x = 0; x < w; ++x)
                if (t->getPixels()[(size_t(y) * w + x) * 4 + 3] > 128) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                }
        ASSERT_GE(maxX, 0);
        // Ink from x = 90 to 100 in a picture 200 wide gives 95 / 200 = 0.475, which is inside the
        // band for CENTER.
        float centre = (minX + maxX) * 0.5f / float(w);
        EXPECT_GE(centre, c.minCentre);
        EXPECT_LE(centre, c.maxCentre);
    }
}

TEST_F(TTFLabelTest, LongLinesBreakBetweenWordsAtTheMaximumWidth) {
    // Wide enough for "three", the longest word, but not for "one two", so each word must end up
    // on a line of its own. The extra 1 keeps rounding from breaking "three" itself.
    float limit = ttf("three")->getContentSize().width + 1;
    Label* l = Label::createWithTTF("one two three", "ARLRDBD.TTF", 50, limit);
    EXPECT_EQ(l->getStringNumLines(), 3u);
    EXPECT_LE(l->getContentSize().width, limit);
    // A word wider than the limit is broken between its letters.
    l->setMaxLineWidth(ttf("W")->getContentSize().width * 2.5f);
    // Two and a half letters of room let two Ws onto a line, giving WW, WW and W.
    l->setString("WWWWW");
    EXPECT_EQ(l->getStringNumLines(), 3u);
}

TEST_F(TTFLabelTest, DrawsOneQuadTintedByColourAndTextAlpha) {
    Label* l = ttf("5");
    l->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    l->setColor({255, 0, 0});
    // The text colour is white so that the node colour passes through unchanged; the alpha of 128
    // is what should arrive as the quad's opacity.
    l->setTextColor({255, 255, 255, 128});
    auto quads = drawn(l);
    // ASSERT rather than EXPECT, since the lines below index into the vector.
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].tex, l->getTexture());
    EXPECT_TRUE((quads[0].color == Color3B{255, 0, 0}));
    EXPECT_EQ(quads[0].opacity, 128);
    expectBox(quads[0].box(), Rect(Vec2::ZERO, l->getContentSize()));
}

TEST_F(UiTest, UnusableTrueTypeFontIsLoggedOnceAndTheLabelStaysEmpty) {
    installFont("good.ttf");
    std::string good = slurp((_assets / "good.ttf").string());
    // `reason` is a piece of the log message that must appear for this file.
    struct Case {
        std::string file, bytes, reason;  // empty bytes: the file is not written
    };
    // The cut file keeps 64 bytes: the 12-byte header of the font format and three whole 16-byte
    // table records, so the header can be read but the list of tables it announces is incomplete.
    std::vector<Case> cases{
        {"absent.ttf", "", "missing"},
        {"text.ttf", "this is not a font, only some words in a file", "not a TrueType or OpenType font"},
        {"cut.ttf", good.substr(0, 64), "table directory is damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        if (!c.bytes.empty()) writeFile(c.file, c.bytes);
        // Two labels and three setters all meet the same bad file, yet one log line is expected.
        // The failure therefore has to be remembered per file, not per label or per attempt.
        Label* a = Label::createWithTTF("12", c.file, 50);
        Label* b = Label::createWithTTF("3", c.file, 50);
        a->setString("45");
        a->setTextColor({1, 2, 3, 4});
        a->setAlignment(TextHAlignment::LEFT);
        EXPECT_FALSE(a->hasFont());
        EXPECT_EQ(a->getContentSize(), Size());
        EXPECT_EQ(b->getContentSize(), Size());
        // The label still keeps its text, so getString() works without a font.
        EXPECT_EQ(a->getString(), "45");
        EXPECT_TRUE(drawn(a).empty());
        auto logs = logsAbout(c.file);
        ASSERT_EQ(logs.size(), 1u);
        EXPECT_NE(logs[0].find(c.reason), std::string::npos) << logs[0];
    }
    // A good file still loads after the failures, while size 0 gives no font even from that file.
    EXPECT_TRUE(Label::createWithTTF("1", "good.ttf", 50)->hasFont());
    EXPECT_FALSE(Label::createWithTTF("1", "good.ttf", 0)->hasFont());  // no such size
}

// --- bitmap-font labels -----------------------------------------------------------------------

// A font of three characters on one 64 x 32 page: "A" and "V" with a kerning pair, and a space.
const char* kFixtureFnt =
    "info face=\"Fixture\" size=16 bold=0 italic=0 charset=\"\" unicode=1 padding=0,0,0,0 spacing=1,1\n"
    "common lineHeight=20 base=16 scaleW=64 scaleH=32 pages=1 packed=0\n"
    "page id=0 file=\"fixture.png\"\n"
    "chars count=3\n"
    "char id=65   x=0  y=0 width=10 height=12 xoffset=1 yoffset=2 xadvance=11 page=0 chnl=15\n"
    "char id=86   x=10 y=4 width=9  height=12 xoffset=0 yoffset=2 xadvance=10 page=0 chnl=15\n"
    "char id=32   x=0  y=0 width=0  height=0  xoffset=0 yoffset=0 xadvance=6  page=0 chnl=15\n"
    "kernings count=1\n"
    "kerning first=65 second=86 amount=-2\n";

class BMFontLabelTest : public UiTest {
protected:
    // The font file names its page as "fixture.png" with no folder. The picture is written next to
    // it because page names are resolved from the folder of the .fnt file, as the cache key
    // "fonts/fixture.png" in the tests shows.
    void SetUp() override {
        UiTest::SetUp();
        writePicture("fonts/fixture.png", 64, 32);
        writeFile("fonts/fixture.fnt", kFixtureFnt);
    }
    // With the anchor at the bottom left and the position at the origin, quad boxes can be read
    // directly as label coordinates.
    static Label* bm(const std::string& text) {
        Label* l = Label::createWithBMFont("fonts/fixture.fnt", text);
        l->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        return l;
    }
};

TEST_F(BMFontLabelTest, GlyphsSitAtTheirAdvancesWithKerning) {
    Label* l = bm("AV A");
    ASSERT_TRUE(l->hasFont());
    Texture2D* page = TextureCache::getInstance()->getTextureForKey("fonts/fixture.png");
    ASSERT_NE(page, nullptr);
    auto quads = drawn(l);
    ASSERT_EQ(quads.size(), 3u);  // the space draws nothing
    // Pen: A at 0, V at 11 - 2 (kerning), space at 19, A at 25. Line top 20, glyph top 2 below.
    expectBox(quads[0].box(), Rect(1, 6, 10, 12));
    // V has no x offset, so it starts at the pen, 11 - 2 = 9. Its bottom is the line top less
    // offset and height: 20 - 2 - 12 = 6.
    expectBox(quads[1].box(), Rect(9, 6, 9, 12));
    expectBox(quads[2].box(), Rect(26, 6, 10, 12));
    // Source rectangles are the x, y, width and height of the char lines, untouched by offsets or
    // kerning.
    EXPECT_EQ(quads[0].rect, Rect(0, 0, 10, 12));
    EXPECT_EQ(quads[1].rect, Rect(10, 4, 9, 12));
    for (const auto& q : quads) EXPECT_EQ(q.tex, page);
    // The width is the last pen position plus the last advance, 25 + 11 = 36; the height is one
    // lineHeight of 20.
    EXPECT_EQ(l->getContentSize(), Size(36, 20));

    // The page stays with the font when the cache is emptied.
    TextureCache::getInstance()->removeAllTextures();
    TextureCache::getInstance()->removeUnusedTextures();
    // New text forces a new layout and draw after the cache has let go of the page. Reading the
    // texture's width below would fail if the font did not hold it.
    l->setString("A");
    auto again = drawn(l);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].tex->getPixelsWide(), 64);
}

TEST_F(BMFontLabelTest, LinesAlignAndTheFontSizeScalesEverything) {
    Label* l = bm("A\nAV");  // widths 11 and 19
    EXPECT_EQ(l->getStringNumLines(), 2u);
    // The second line is 11 - 2 + 10 = 19 wide and sets the label's width; two lines of 20 make
    // the height.
    EXPECT_EQ(l->getContentSize(), Size(19, 40));
    auto quads = drawn(l);
    ASSERT_EQ(quads.size(), 3u);
    // The first line is one lineHeight above the second, so the glyph's bottom is at 20 + 6 = 26.
    expectBox(quads[0].box(), Rect(4 + 1, 26, 10, 12));  // centred: (19 - 11) / 2 = 4
    expectBox(quads[1].box(), Rect(1, 6, 10, 12));
    expectBox(quads[2].box(), Rect(9, 6, 9, 12));

    l->setAlignment(TextHAlignment::RIGHT);
    // Right alignment moves the short line by the whole difference, 19 - 11 = 8; the glyph's own
    // offset of 1 comes on top.
    expectBox(drawn(l)[0].box(), Rect(8 + 1, 26, 10, 12));

    // The starting size is the `size=16` of the font's info line. Asking for 32 scales by 32 / 16
    // = 2, and offsets, advances and line height all grow with it.
    EXPECT_FLOAT_EQ(l->getBMFontSize(), 16);
    l->setBMFontSize(32);
    EXPECT_EQ(l->getContentSize(), Size(38, 80));
    EXPECT_FLOAT_EQ(l->getLineHeight(), 40);
    // Quad 1 is the A of the second line. That line is the widest, so alignment does not shift it,
    // and its box (1, 6, 10, 12) simply doubles.
    expectBox(drawn(l)[1].box(), Rect(2, 12, 20, 24));
}

TEST_F(BMFontLabelTest, BadFontFilesAreNamedWithTheReasonOnce) {
    std::string fnt = kFixtureFnt;
    // Makes a copy of the good font text with the first match of `from` replaced. If the fixture
    // text changes and `from` is no longer in it, the expectation fails and replace() then throws,
    // so a case can't go on with an undamaged font.
    auto with = [&](const std::string& from, const std::string& to) {
        std::string s = fnt;
        size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return s.replace(at, from.size(), to);
    };
    struct Case {
        std::string file, text, reason;  // empty text: the file is not written
    };
    std::vector<Case> cases{
        {"absent.fnt", "", "missing"},
        {"binary.fnt", std::string("BMF\x03\x01\x00\x00\x00", 8), "binary"},
        {"huge.fnt", with("chars count=3", "chars count=2000000000"), "out of range"},
        {"outside.fnt", with("x=10 y=4", "x=60 y=4"), "lies outside page 0"},
        {"nopage.fnt", with("fixture.png", "absent.png"), "missing or unreadable"},
        {"escape.fnt", with("\"fixture.png\"", "\"../../etc/fixture.png\""), "inside the asset folder"},
        {"pageid.fnt", with("page=0 chnl=15\nchar id=86", "page=3 chnl=15\nchar id=86"), "font has 1 pages"},
        {"nocommon.fnt", with("common lineHeight=20", "comment lineHeight=20"), "line height"},
        {"word.fnt", with("xadvance=11", "xadvance=eleven"), "line 5: 'xadvance' is not a whole number"},
        {"quote.fnt", with("file=\"fixture.png\"", "file=\"fixture.png"), "unterminated"},
        {"nochars.fnt", fnt.substr(0, fnt.find("chars count")), "no characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        if (!c.text.empty()) writeFile("fonts/" + c.file, c.text);
        // The second label, the new text and the new size each give the font another chance to be
        // loaded or used; together they may log just once.
        Label* l = Label::createWithBMFont("fonts/" + c.file, "AV");
        Label::createWithBMFont("fonts/" + c.file, "A");
        l->setString("VA");
        l->setBMFontSize(40);
        EXPECT_FALSE(l->hasFont());
        EXPECT_EQ(l->getContentSize(), Size());
        EXPECT_EQ(l->getString(), "VA");
        EXPECT_TRUE(drawn(l).empty());
        auto logs = logsAbout(c.file);
        ASSERT_EQ(logs.size(), 1u);
        EXPECT_NE(logs[0].find(c.reason), std::string::npos) << logs[0];
    }
}

TEST_F(BMFontLabelTest, CharactersMissingFromTheFontAreSkippedAndNamed) {
    // The escape \xA9 ends at V because V is not a hex digit; a letter from A to F in its place
    // would be read as part of the escape.
    Label* l = bm("A\xC3\xA9V");  // "AéV": é is not in the font
    EXPECT_EQ(drawn(l).size(), 2u);
    // The two UTF-8 bytes C3 A9 must be read as one character: 3 * 64 + 41 = 233, which is E9 in
    // hex.
    EXPECT_EQ(logsAbout("U+00E9").size(), 1u);
    // The count stays at 1 although the character now occurs twice more, so it is reported once
    // and not per use or per layout.
    l->setString("\xC3\xA9\xC3\xA9");
    EXPECT_EQ(logsAbout("U+00E9").size(), 1u);
}

// --- menus --------------------------------------------------------------------------------------

class MenuTest : public UiTest {
protected:
    // The three pictures have the same size, so the item's touch area does not depend on which one
    // is showing.
    void SetUp() override {
        UiTest::SetUp();
        writePicture("btn.png", 100, 50, {255, 0, 0, 255});
        writePicture("btn_down.png", 100, 50, {0, 0, 255, 255});
        writePicture("btn_off.png", 100, 50, {90, 90, 90, 255});
        layer = stage();
    }
    // A menu at (0, 0) with one item centred on (200, 200): it covers x 150..250, y 175..225.
    Menu* makeMenu() {
        // `item` is overwritten by each call and points to the newest menu's item. The callback
        // captures the fixture, so `fired` adds up over all menus made in a test.
        item = MenuItemImage::create("btn.png", "btn_down.png", "btn_off.png", [this](Ref* sender) {
            ++fired;
            lastSender = sender;
        });
        item->setPosition(200, 200);
        Menu* menu = Menu::create(item);
        // With the menu at the origin, the item's position is also its position in the layer, and
        // the touch points can use the same numbers.
        menu->setPosition(0, 0);
        layer->addChild(menu, 20);
        return menu;
    }
    Layer* layer = nullptr;
    MenuItemImage* item = nullptr;
    int fired = 0;
    Ref* lastSender = nullptr;
};

TEST_F(MenuTest, TapOnAnItemFiresItsCallbackOnce) {
    Menu* menu = makeMenu();
    EXPECT_STREQ(menu->getTypeName(), "Menu");
    EXPECT_STREQ(item->getTypeName(), "MenuItem");
    EXPECT_EQ(item->getContentSize(), Size(100, 50));
    // Near the item's corner rather than its centre, to show that the whole picture takes touches.
    tap(240, 180);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(lastSender, item);
    tap(150, 225);  // the edges belong to the item
    EXPECT_EQ(fired, 2);
}

TEST_F(MenuTest, GesturesThatDoNotEndOnAnEnabledShownItemFireNothing) {
    struct Case {
        // `before` changes the fresh menu or its item, then `gesture` plays the touches. No case
        // may fire the callback.
        const char* name;
        std::function<void(Menu*, MenuItem*)> before;
        std::function<void()> gesture;
    };
    auto none = [](Menu*, MenuItem*) {};
    auto tapItem = [this] { tap(200, 200); };
    std::vector<Case> cases{
        {"tap outside", none, [this] { tap(300, 200); }},
        {"drag out, release outside", none,
         [this] {
             down(200, 200);
             frames(1);
             move(280, 200);
             frames(1);
             up(300, 200);
             frames(1);
         }},
        {"press, lift elsewhere", none,
         [this] {
             down(200, 200);
             frames(1);
             // No move event comes before this lift, so the menu has to judge by the point where
             // the finger is raised, not by the last move.
             up(400, 400);
             frames(1);
         }},
        {"cancelled", none,
         [this] {
             down(200, 200);
             frames(1);
             // The finger is still on the item here, so it is the cancel itself that must keep the
             // callback from firing.
             cancel(200, 200);
             frames(1);
         }},
        {"start outside, slide onto it", none,
         [this] {
             // The touch begins beside the item, so the menu must not take it up later, even
             // though it ends on the item's centre.
             down(300, 200);
             frames(1);
             move(200, 200);
             up(200, 200);
             frames(1);
         }},
        {"item disabled", [](Menu*, MenuItem* i) { i->setEnabled(false); }, tapItem},
        {"item hidden", [](Menu*, MenuItem* i) { i->setVisible(false); }, tapItem},
        {"menu disabled", [](Menu* m, MenuItem*) { m->setEnabled(false); }, tapItem},
        {"parent hidden", [](Menu* m, MenuItem*) { m->getParent()->setVisible(false); }, tapItem},
        {"menu not in the scene", [](Menu* m, MenuItem*) { m->removeFromParent(); }, tapItem},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The "parent hidden" case leaves the layer invisible; without this the later cases would
        // pass for the wrong reason.
        layer->setVisible(true);
        // Both are retained because a case may take the menu out of its parent, while the checks
        // below still use the menu and the item.
        RefPtr<Menu> menu(makeMenu());
        RefPtr<MenuItem> pressed(item);
        c.before(menu.get(), pressed.get());
        fired = 0;
        c.gesture();
        EXPECT_EQ(fired, 0);
        EXPECT_FALSE(pressed->isSelected());
        // Clears the layer so that the next case meets no menu but its own. In the last case the
        // menu has already left its parent.
        menu->removeFromParent();
    }
}

TEST_F(MenuTest, TheItemShowsItsSelectedPictureWhileTheFingerIsOnIt) {
    Menu* menu = makeMenu();
    // Gives null unless exactly one picture is drawn, so showing two pictures at once fails the
    // comparisons too.
    auto shown = [&] {
        auto quads = drawn(menu);
        return quads.size() == 1 ? quads[0].tex : nullptr;
    };
    Texture2D* normal = TextureCache::getInstance()->getTextureForKey("btn.png");
    Texture2D* pressedPicture = TextureCache::getInstance()->getTextureForKey("btn_down.png");
    // Needed because shown() reports trouble as null, which would otherwise equal a texture that
    // was not found.
    ASSERT_NE(normal, nullptr);
    EXPECT_EQ(shown(), normal);
    EXPECT_EQ(item->getCurrentImageName(), "btn.png");

    down(200, 200);
    frames(1);
    EXPECT_TRUE(item->isSelected());
    EXPECT_EQ(menu->getPressedItem(), item);
    EXPECT_EQ(item->getCurrentImageName(), "btn_down.png");
    EXPECT_EQ(shown(), pressedPicture);
    // Leaving the item takes the highlight away but does not end the gesture: the menu keeps
    // following the finger and highlights the item again when it returns.
    move(400, 200);
    frames(1);
    EXPECT_EQ(item->getCurrentImageName(), "btn.png");
    EXPECT_EQ(shown(), normal);
    move(210, 190);  // back onto it: lifting there counts
    frames(1);
    EXPECT_EQ(item->getCurrentImageName(), "btn_down.png");
    up(210, 190);
    frames(1);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(item->getCurrentImageName(), "btn.png");
    EXPECT_EQ(menu->getPressedItem(), nullptr);

    item->setEnabled(false);
    EXPECT_EQ(item->getCurrentImageName(), "btn_off.png");
    nlohmann::ordered_json fields;
    item->describe(fields);
    // describe() reports the picture showing now, not the normal one.
    EXPECT_EQ(fields["texture"], "btn_off.png");
}

TEST_F(MenuTest, OpacityCascadesFromTheMenuToItsItems) {
    Menu* menu = makeMenu();
    menu->setOpacity(128);
    item->setOpacity(128);
    auto quads = drawn(menu);
    ASSERT_EQ(quads.size(), 1u);
    // The two opacities multiply: 128 * 128 / 255 is about 64.
    EXPECT_EQ(quads[0].opacity, 64);
    EXPECT_EQ(item->getDisplayedOpacity(), 64);
    expectBox(quads[0].box(), Rect(150, 175, 100, 50));
}

TEST_F(MenuTest, ACallbackMayRemoveItsOwnMenu) {
    Menu* menu = makeMenu();
    // Replaces the callback set in makeMenu(). The menu is taken out of the tree while its own
    // touch is still being handled, so the dispatch must not rely on the tree staying as it was.
    item->setCallback([&](Ref*) {
        ++fired;
        menu->removeFromParent();
    });
    tap(200, 200);
    // Further frames run after the removal, so late work on the removed menu would show up here.
    frames(2);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(layer->getChildrenCount(), 0u);
}

TEST_F(MenuTest, ItemsLineUpAroundTheMenuOrigin) {
    auto* a = MenuItemImage::create("btn.png", "btn_down.png");
    auto* b = MenuItemImage::create("btn.png", "btn_down.png");
    b->setScale(2);
    Menu* menu = Menu::create(a, b);
    menu->alignItemsVertically(10);  // heights 50 and 100: 160 in all
    // The column spans 80 to -80. The first item's centre is 80 - 25 = 55; the second starts at 80
    // - 50 - 10 = 20 and its centre is 20 - 50 = -30. The scaled height counts, not the picture's.
    EXPECT_EQ(a->getPosition(), Vec2(0, 55));
    EXPECT_EQ(b->getPosition(), Vec2(0, -30));
    menu->alignItemsHorizontally(10);  // widths 100 and 200: 310 in all
    // The row spans -155 to 155. The first centre is -155 + 50 = -105; the second item starts at
    // -155 + 100 + 10 = -45 and its centre is -45 + 100 = 55.
    EXPECT_EQ(a->getPosition(), Vec2(-105, 0));
    EXPECT_EQ(b->getPosition(), Vec2(55, 0));
}

// --- slider --------------------------------------------------------------------------------------

class SliderTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        writePicture("bar.png", 200, 20, {80, 80, 80, 255});
        writePicture("full.png", 20, 20, {0, 200, 0, 255});
        writePicture("ball.png", 40, 40, {255, 255, 255, 255});
        writePicture("ball_down.png", 40, 40, {200, 200, 0, 255});
        layer = stage();
        slider = ui::Slider::create();
        slider->loadBarTexture("bar.png");
        slider->loadSlidBallTextures("ball.png", "ball_down.png");
        slider->loadProgressBarTexture("full.png");
        slider->setScale9Enabled(true);
        slider->setCapInsets(Rect());
        // Differs from the bar picture's 200 x 20 on purpose, so that touch arithmetic based on
        // the picture would give wrong percents. The ball, 40 high, sticks out 5 above and below
        // the 30 high bar.
        slider->setContentSize(Size(300, 30));
        slider->setPosition(512, 384);  // centred: x 362..662, y 369..399
        slider->addEventListener([this](Ref* sender, ui::Slider::EventType type) {
            EXPECT_EQ(sender, slider);
            // The percent is read inside the listener, so `heard` also shows that the new value is
            // already set when the event arrives.
            heard.push_back({type, slider->getPercent()});
        });
        layer->addChild(slider);
    }
    // The percents of the change events alone, in the order they came; ball down, up and cancel
    // are left out.
    std::vector<int> changes() const {
        std::vector<int> out;
        for (auto& [type, percent] : heard)
            if (type == ui::Slider::EventType::ON_PERCENTAGE_CHANGED) out.push_back(percent);
        return out;
    }
    Layer* layer = nullptr;
    ui::Slider* slider = nullptr;
    std::vector<std::pair<ui::Slider::EventType, int>> heard;
};

TEST_F(SliderTest, DraggingTheBallToTheEndGivesAHundredWithEvents) {
    using ET = ui::Slider::EventType;
    EXPECT_STREQ(slider->getTypeName(), "Slider");
    down(362, 384);  // on the ball, at 0
    frames(1);
    EXPECT_TRUE(slider->isBallPressed());
    // Steps of 30 on a bar 300 wide are ten percent each. The first move stays at 0, the next ten
    // give 10 to 100, and the one at 692 is past the end and must add no event. That makes the ten
    // changes asked for below.
    for (float x = 362; x <= 720; x += 30) {
        move(x, 390);
        frames(1);
    }
    up(720, 390);
    frames(1);
    EXPECT_EQ(slider->getPercent(), 100);
    EXPECT_FALSE(slider->isBallPressed());
    ASSERT_GE(heard.size(), 3u);
    EXPECT_EQ(heard.front().first, ET::ON_SLIDEBALL_DOWN);
    EXPECT_EQ(heard.back().first, ET::ON_SLIDEBALL_UP);
    std::vector<int> c = changes();
    ASSERT_GE(c.size(), 10u);
    EXPECT_TRUE(std::is_sorted(c.begin(), c.end()));
    EXPECT_EQ(c.back(), 100);
    // adjacent_find returns end() when no two neighbours are equal, so an event that repeats the
    // last value fails this.
    EXPECT_EQ(std::adjacent_find(c.begin(), c.end()), c.end());  // only real changes are told
}

TEST_F(SliderTest, ATapSetsThePercentFromWhereItLands) {
    struct Case {
        float x, y;
        int start, expected;
        size_t changeEvents;
    };
    // The percent is (x - 362) / 300: 437 gives 75 / 300 = 25. At 50 percent the ball is centred
    // on (512, 384) and covers y 364 to 404, so 402 is on it and 420 is not.
    for (Case c : {
             Case{437, 384, 0, 25, 1},    // a quarter of the way
             Case{512, 370, 0, 50, 1},    // halfway, near the bottom edge
             Case{662, 384, 40, 100, 1},  // the right end
             Case{362, 399, 40, 0, 1},    // the left end, top edge
             Case{512, 402, 50, 50, 0},   // above the bar but on the ball: grabbed, no change
             Case{512, 420, 50, 50, 0},   // above the ball: not for the slider
             Case{300, 384, 50, 50, 0},   // left of the bar
         }) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        slider->setPercent(c.start);
        // Drops what earlier cases recorded, so the count below belongs to this tap.
        heard.clear();
        tap(c.x, c.y);
        // A tolerance of 1 leaves the rounding to a whole percent open.
        EXPECT_NEAR(slider->getPercent(), c.expected, 1);
        EXPECT_EQ(changes().size(), c.changeEvents);
    }
}

TEST_F(SliderTest, SetPercentFromCodeClampsAndFiresNothing) {
    slider->setPercent(40);
    EXPECT_EQ(slider->getPercent(), 40);
    slider->setPercent(150);
    EXPECT_EQ(slider->getPercent(), 100);
    slider->setPercent(-5);
    EXPECT_EQ(slider->getPercent(), 0);
    EXPECT_TRUE(heard.empty());

    // A drag past the left end stops at 0.
    slider->setPercent(60);
    // At 60 percent the ball is centred on 362 + 180 = 542, so this takes hold of the ball without
    // changing the percent first.
    down(542, 384);
    frames(1);
    move(100, 384);
    up(100, 384);
    frames(1);
    EXPECT_EQ(slider->getPercent(), 0);

    slider->setMaxPercent(50);  // the right end is now 50
    slider->setPercent(80);
    EXPECT_EQ(slider->getPercent(), 50);
    // A quarter of the bar is a quarter of the maximum, 12.5, and as percents are whole numbers
    // either 12 or 13 is accepted.
    tap(437, 384);
    EXPECT_NEAR(slider->getPercent(), 12.5, 1);

    nlohmann::ordered_json fields;
    slider->describe(fields);
    EXPECT_EQ(fields["percent"], slider->getPercent());
}

TEST_F(SliderTest, ThePercentComesFromTheTouchInTheSlidersOwnSpace) {
    layer->setScale(2);  // a layer scales about the window centre: the slider spans 212..812
    // The bar is 600 wide on screen now, so 150 from its left end is 150 / 600 = 25 percent.
    // Dividing by the unscaled 300 would give 50.
    tap(212 + 150, 384);
    EXPECT_NEAR(slider->getPercent(), 25, 1);
    // Undone first, so that the mirrored case is worked out with the plain 300 wide bar.
    layer->setScale(1);
    slider->setScaleX(-1);  // mirrored: the left end is on the right
    // The point is 75 left of the centre on screen, which is 75 right of it in the mirrored
    // slider: (150 + 75) / 300 = 75 percent.
    tap(437, 384);
    EXPECT_NEAR(slider->getPercent(), 75, 1);
}

TEST_F(SliderTest, IgnoresFingersUnlessEnabledShownAndRunning) {
    struct Case {
        const char* name;
        // `undo` must fully reverse `set`: the cases share one slider, and the tap after the loop
        // relies on all of them being undone.
        std::function<void(ui::Slider*)> set, undo;
    };
    std::vector<Case> cases{
        {"hidden", [](ui::Slider* s) { s->setVisible(false); }, [](ui::Slider* s) { s->setVisible(true); }},
        {"parent hidden", [](ui::Slider* s) { s->getParent()->setVisible(false); },
         [](ui::Slider* s) { s->getParent()->setVisible(true); }},
        {"disabled", [](ui::Slider* s) { s->setEnabled(false); }, [](ui::Slider* s) { s->setEnabled(true); }},
        {"touch off", [](ui::Slider* s) { s->setTouchEnabled(false); },
         [](ui::Slider* s) { s->setTouchEnabled(true); }},
        {"paused", [](ui::Slider* s) { s->pause(); }, [](ui::Slider* s) { s->resume(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        slider->setPercent(10);
        c.set(slider);
        // This point stands for about 79 percent, well away from the 10 set above, so a touch that
        // got through would be noticed.
        tap(600, 384);
        EXPECT_EQ(slider->getPercent(), 10);
        c.undo(slider);
    }
    // Not even a ball-down event may be heard while the slider ignores touches.
    EXPECT_TRUE(heard.empty());
    tap(600, 384);  // all undone: it reacts again
    EXPECT_GT(slider->getPercent(), 10);
}

TEST_F(SliderTest, LiftingOrCancellingLetsGoOfTheBall) {
    using ET = ui::Slider::EventType;
    down(512, 384);
    frames(1);
    // A cancel has an event of its own, different from the one for lifting the finger.
    cancel(512, 384);
    frames(1);
    EXPECT_FALSE(slider->isBallPressed());
    EXPECT_EQ(heard.back().first, ET::ON_SLIDEBALL_CANCEL);
    // A second finger while one holds the slider is not taken.
    down(512, 384, 0);
    // The last argument is the finger's id. If finger 1 were followed, its move to 437 would bring
    // the slider to 25 instead of leaving it at 50.
    down(600, 384, 1);
    frames(1);
    move(437, 384, 1);
    frames(1);
    EXPECT_EQ(slider->getPercent(), 50);
    up(512, 384, 0);
    up(437, 384, 1);
    frames(1);
}

TEST_F(SliderTest, TheProgressBarFillsUpToTheBall) {
    slider->setPercent(50);
    // Anchor and position put the slider's lower left corner at the origin, so the boxes below are
    // in its own coordinates, 300 x 30.
    slider->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    slider->setPosition(0, 0);
    Texture2D* full = TextureCache::getInstance()->getTextureForKey("full.png");
    Texture2D* ballTex = TextureCache::getInstance()->getTextureForKey("ball.png");

    // Joins the boxes of all quads drawn with one picture and counts them, so a bar made of one
    // piece or of nine can be checked by its outline.
    auto bounds = [](const std::vector<RecordingRenderer::Quad>& qs, Texture2D* tex, int& count) {
        Rect u;
        count = 0;
        for (const auto& q : qs) {
            if (q.tex != tex) continue;
            Rect b = q.box();
            // The first box replaces the empty starting Rect; joining with that one would always
            // pull the origin into the result.
            if (count++ == 0) u = b;
            float x0 = std::min(u.getMinX(), b.getMinX()), y0 = std::min(u.getMinY(), b.getMinY());
            float x1 = std::max(u.getMaxX(), b.getMaxX()), y1 = std::max(u.getMaxY(), b.getMaxY());
            u = Rect(x0, y0, x1 - x0, y1 - y0);
        }
        return u;
    };
    int n = 0;
    // No cap insets: the whole picture stretches over the left half.
    auto quads = drawn(slider);
    expectBox(bounds(quads, full, n), Rect(0, 0, 150, 30));
    EXPECT_EQ(n, 1);
    // The ball's centre is halfway along the bar at (150, 15), so its 40 x 40 picture starts at
    // (130, -5).
    expectBox(bounds(quads, ballTex, n), Rect(130, -5, 40, 40));
    EXPECT_EQ(quads.back().tex, ballTex);  // the ball is drawn on top

    // Caps of 5 pixels: nine pieces, the corners keep their size.
    slider->setCapInsetProgressBarRenderer(Rect(5, 5, 10, 10));
    quads = drawn(slider);
    expectBox(bounds(quads, full, n), Rect(0, 0, 150, 30));
    EXPECT_EQ(n, 9);
    // Guards the loop: without it the test would pass if no quad had the corner's source
    // rectangle.
    bool corner = false;
    for (const auto& q : quads)
        if (q.tex == full && q.rect == Rect(0, 15, 5, 5)) {  // the picture's bottom-left corner
            expectBox(q.box(), Rect(0, 0, 5, 5));
            corner = true;
        }
    EXPECT_TRUE(corner);

    // Without nine-slice the progress bar shows the left part of its picture.
    slider->setScale9Enabled(false);
    quads = drawn(slider);
    for (const auto& q : quads) {
        if (q.tex == full) {
            // Half of the 20 pixel wide picture is taken for 50 percent, and the bounds below show
            // that this part is stretched over the same 150 x 30 area.
            EXPECT_EQ(q.rect, Rect(0, 0, 10, 20));
        }
    }
    expectBox(bounds(quads, full, n), Rect(0, 0, 150, 30));

    // While held, the ball shows its pressed picture.
    slider->setPosition(362, 369);
    down(512, 384);
    frames(1);
    Texture2D* pressed = TextureCache::getInstance()->getTextureForKey("ball_down.png");
    EXPECT_EQ(drawn(slider).back().tex, pressed);
    up(512, 384);
    frames(1);
    EXPECT_EQ(drawn(slider).back().tex, ballTex);
}

TEST_F(UiTest, ASliderWithoutASizeOfItsOwnHasTheBarPicturesSize) {
    writePicture("bar.png", 200, 20);
    writePicture("full.png", 180, 16);
    auto* s = ui::Slider::create();
    s->loadProgressBarTexture("full.png");
    // With no bar picture loaded the size comes from the progress picture; once there is a bar
    // picture, its size takes over.
    EXPECT_EQ(s->getContentSize(), Size(180, 16));
    s->loadBarTexture("bar.png");
    EXPECT_EQ(s->getContentSize(), Size(200, 20));
    s->loadBarTexture("absent.png");  // logged by the texture cache; nothing to draw
    // The slider must stay usable after a picture failed to load: the percent can still be set and
    // read.
    s->setPercent(30);
    EXPECT_EQ(s->getPercent(), 30);
    EXPECT_EQ(logsAbout("absent.png").size(), 1u);
}

}  // namespace

// --- on screen ---------------------------------------------------------------------------------

TEST_F(UiTest, LabelsAndSlidersShowThroughTheSoftwareRenderer) {
    installFont("ARLRDBD.TTF");
    writePicture("fonts/fixture.png", 64, 32, {255, 0, 0, 255});
    writeFile("fonts/fixture.fnt", kFixtureFnt);
    writePicture("bar.png", 20, 20, {80, 80, 80, 255});
    writePicture("full.png", 20, 20, {0, 200, 0, 255});

    Scene* scene = Scene::create();
    Label* bm = Label::createWithBMFont("fonts/fixture.fnt", "AV");
    bm->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    // The scene is drawn untransformed, so these are also screen coordinates.
    scene->addChild(bm);  // A covers x 1..11, V x 9..18, both y 6..18
    Label* ttf = Label::createWithTTF("88", "ARLRDBD.TTF", 50);
    ttf->setPosition(300, 300);
    ttf->setColor({0, 0, 255});
    scene->addChild(ttf);
    auto* slider = ui::Slider::create();
    slider->loadBarTexture("bar.png");
    slider->loadProgressBarTexture("full.png");
    slider->setScale9Enabled(true);
    slider->setContentSize(Size(200, 20));
    slider->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    // Covers x 500..700, y 100..120, so at 50 percent the fill ends at x = 600.
    slider->setPosition(500, 100);
    slider->setPercent(50);
    scene->addChild(slider);

    auto r = Renderer::createSoftware(1024, 768);
    ASSERT_NE(r, nullptr);
    r->beginFrame({0, 0, 0, 255});
    r->drawNodeTree(scene, AffineTransform());
    // Allows small rounding differences in each colour channel; alpha is not compared.
    auto near = [](Color4B c, Color4B want) {
        return std::abs(c.r - want.r) < 8 && std::abs(c.g - want.g) < 8 && std::abs(c.b - want.b) < 8;
    };
    EXPECT_TRUE(near(r->readPixel(5, 12), {255, 0, 0, 255}));
    // x = 15 is past the A, which ends at 11, so this pixel can come from the V alone; x = 30
    // below is past the whole label and shows the background.
    EXPECT_TRUE(near(r->readPixel(15, 12), {255, 0, 0, 255}));
    EXPECT_TRUE(near(r->readPixel(30, 12), {0, 0, 0, 255}));
    EXPECT_TRUE(near(r->readPixel(550, 110), {0, 200, 0, 255}));   // filled half
    EXPECT_TRUE(near(r->readPixel(650, 110), {80, 80, 80, 255}));  // empty half
    int blue = 0;
    // The bounding box is in the scene's space, which equals the screen here.
    Rect box = ttf->getBoundingBox();
    // Steps of 2 in both directions look at a quarter of the pixels, enough to find the strokes of
    // digits this size.
    for (int y = int(box.getMinY()); y < int(box.getMaxY()); y += 2)
        for (int x = int(box.getMinX()); x < int(box.getMaxX()); x += 2) {
            Color4B c = r->readPixel(x, y);
            // Counts just strongly blue pixels, so that blended edges of the digits don't matter.
            if (c.b > 200 && c.r < 40 && c.g < 40) ++blue;
        }
    EXPECT_GT(blue, 20);
}
