// The title screen: spoken title and music, toys, the grown-up buttons, play.
#include "GameFixture.h"
#include "bridge/Settings.h"
#include "core/UrlQuery.h"
#include "screens/MainScene.h"

using namespace eng;
using testing_support::GameTest;
using Json = eng::trace::Json;

namespace {
// Writes the title screen's pictures, launches the game and keeps the title layer, so every test
// starts on a title screen that has just opened.
class TitleTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        struct Pic {
            const char* file;
            int w, h;
        };
        const Pic pics[] = {
            {"default_bg.png", 1024, 768},
            {"default_title.png", 400, 150},
            {"btn_play.png", 200, 100},
            {"btn_for_parents.png", 100, 80},
            {"btn_more.png", 100, 80},
            {"cube_1.png", 80, 80},
            {"cube_2.png", 80, 80},
            {"cube_3.png", 80, 80},
            {"cat_1.png", 100, 120},
            {"cat_2.png", 100, 120},
            {"bike_ride_main_bike_back.png", 150, 120},
            {"bike_ride_main_bike_wheel_1.png", 50, 50},
            {"bike_ride_main_bike_wheel_2.png", 50, 50},
            {"bike_ride_main_bike_front_1.png", 150, 120},
            {"bike_ride_main_bike_front_2.png", 150, 120},
            {"bike_ride_main_bike_front_3.png", 150, 120},
            {"monkey_1.png", 100, 150},
            {"monkey_2.png", 100, 150},
            {"overlay.png", 1024, 768},
            {"btn_hold_for.png", 300, 100},
        };
        // The pictures must exist before launch(), which builds the title scene that shows them.
        for (const Pic& p : pics) writePicture(p.file, p.w, p.h);
        launch();
        title = gameLayer();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use title
        // without checking it for null.
        ASSERT_NE(title, nullptr);
    }
    // Gives the screen point to tap for a picture. The layer is squeezed to 0.85 across, so a
    // sprite's own position would miss. A missing picture is recorded as a failure and yields (0,
    // 0), since ASSERT cannot be used in a function that returns a value.
    Vec2 at(const char* texture) {
        Sprite* s = findSprite(title, texture);
        EXPECT_NE(s, nullptr) << texture;
        return s ? screenCentre(s) : Vec2();
    }
    size_t effects(const std::string& file) const { return count("effect", "file", file); }
    // Points to the layer that was current after launch. Once a test changes scene it must ask
    // gameLayer() again, as the play test does.
    Node* title = nullptr;
};
}  // namespace

TEST_F(TitleTest, PlaysTheMusicAndSpeaksTheTitleOnEntry) {
    auto music = events("music");
    ASSERT_EQ(music.size(), 1u);
    EXPECT_EQ(music[0].fields["file"], "main_bg.mp3");
    EXPECT_EQ(music[0].fields["loop"], true);
    EXPECT_EQ(effectFrame("Tilkoland.mp3"), 0);
    EXPECT_TRUE(FlagForWorld);
    EXPECT_FLOAT_EQ(title->getScaleX(), 0.85f);
}

TEST_F(TitleTest, EachToyAnswersOnceUntilItsReactionIsOver) {
    struct Toy {
        const char* picture;
        const char* clip;
        double busySeconds;
    };
    const Toy toys[] = {
        {"cat_1.png", "cat.mp3", 1.3},
        {"cube_1.png", "box.mp3", 0.3},
        {"cube_3.png", "box.mp3", 0.3},
        {"monkey_1.png", "monkey.WAV", 1.5},
        {"bike_ride_main_bike_front_3.png", "tilko_move.mp3", 1.0},
    };
    for (const Toy& toy : toys) {
        SCOPED_TRACE(toy.picture);
        // The point is taken once, before the first tap, because a toy such as the cat moves
        // during its reaction.
        Vec2 p = at(toy.picture);
        // Counts are relative because both cubes play box.mp3: cube_1 leaves the count at 2, so
        // cube_3 starts from 2 and must reach 3, stay at 3 while busy, then reach 4.
        size_t before = effects(toy.clip);
        tapAt(p);
        EXPECT_EQ(effects(toy.clip), before + 1);
        tapAt(p);  // still busy
        EXPECT_EQ(effects(toy.clip), before + 1);
        // The extra 0.1 s steps past the end of the reaction; the same wait at the end of the loop
        // lets the toy settle before the next one is tapped.
        seconds(toy.busySeconds + 0.1);
        tapAt(p);
        EXPECT_EQ(effects(toy.clip), before + 2);
        seconds(toy.busySeconds + 0.1);
    }
}

TEST_F(TitleTest, CatJumpsAwayAndBackToItsPlace) {
    Sprite* cat = findSprite(title, "cat_1.png");
    Vec2 start = cat->getPosition();
    tapAt(screenCentre(cat));
    seconds(0.5);
    // Half a second in, the cat is about 50 points to the left. At 1.5 s, past its 1.3 s reaction,
    // it must be back almost exactly, so repeated jumps do not make it drift.
    EXPECT_NEAR(cat->getPositionX(), start.x - 50, 2.0);
    seconds(1.0);
    EXPECT_NEAR(cat->getPositionX(), start.x, 1e-3);
    EXPECT_EQ(cat->getOpacity(), 255);
}

TEST_F(TitleTest, TitleIsSpokenAgainOnlyAfterTheFirstClip) {
    Vec2 p = at("default_title.png");
    tapAt(p);
    // The single play is the one from entering the screen; the tap during it adds none.
    EXPECT_EQ(effects("Tilkoland.mp3"), 1u);
    seconds(3.0);
    tapAt(p);
    EXPECT_EQ(effects("Tilkoland.mp3"), 2u);
}

TEST_F(TitleTest, HoldingMoreAppsThreeSecondsOpensTheStoreSearch) {
    // The name is set after launch, so it must be read when the store opens. Its spaces, ampersand
    // and slash show the escaping in the address below.
    gameSettings().publisherName = "Tilko & Friends/Kids";
    Vec2 p = at("btn_more.png");
    down(p.x, p.y);
    frames(1);
    EXPECT_EQ(effects("btn.mp3"), 1u);
    EXPECT_FLOAT_EQ(findSprite(title, "btn_hold_for.png")->getScale(), 1.0f);
    // The finger is still down when the store call is checked, so the hold opens it by time alone
    // and not on the lift.
    seconds(3.0);
    auto host = events("host");
    ASSERT_EQ(host.size(), 2u);  // hideMoreButton at start-up, then the store
    EXPECT_EQ(host[1].fields["call"], "OpenURL");
    EXPECT_EQ(host[1].fields["arg"], "market://search?q=pub:Tilko+%26+Friends%2FKids");
    EXPECT_FLOAT_EQ(findSprite(title, "btn_hold_for.png")->getScale(), 0.0f);
    up(p.x, p.y);
    frames(1);
    // The settings are shared, so the defaults are put back for later tests.
    gameSettings() = GameSettings();
}

TEST_F(TitleTest, LiftingBeforeThreeSecondsCancelsAndHidesTheHintLater) {
    Vec2 p = at("btn_for_parents.png");
    down(p.x, p.y);
    seconds(2.0);
    up(p.x, p.y);
    frames(1);
    Sprite* hint = findSprite(title, "btn_hold_for.png");
    // The hint stays at full size right after the lift and is gone 0.8 s later.
    EXPECT_FLOAT_EQ(hint->getScale(), 1.0f);
    seconds(0.8);
    EXPECT_FLOAT_EQ(hint->getScale(), 0.0f);
    // This brings the time since the press to about 4.8 s, well past the three seconds at which a
    // hold that was not cancelled would have opened something.
    seconds(2.0);
    EXPECT_EQ(events("host").size(), 1u);
    EXPECT_FALSE(IsPopUpScene);
}

// A hold the system cancels (a call coming in) is a lift: neither grown-up button opens.
TEST_F(TitleTest, ACancelledHoldOpensNothing) {
    // Both buttons are tried on the same title screen, so the second round also shows that the
    // first left no hint, pop-up or host call behind.
    for (const char* button : {"btn_for_parents.png", "btn_more.png"}) {
        SCOPED_TRACE(button);
        Vec2 p = at(button);
        down(p.x, p.y);
        seconds(1.0);
        cancel(p.x, p.y);
        frames(1);
        seconds(3.0);
        EXPECT_FALSE(IsPopUpScene);
        EXPECT_EQ(events("host").size(), 1u);  // hideMoreButton at start-up only
        EXPECT_FLOAT_EQ(findSprite(title, "btn_hold_for.png")->getScale(), 0.0f);
        EXPECT_FLOAT_EQ(findSprite(title, button)->getScale(), 1.0f);
    }
}

TEST_F(TitleTest, PlayEmptiesTexturesStopsEffectsAndFadesToTheWorldMap) {
    tapAt(at("btn_play.png"));
    // Merges three kinds of event into one order. The stop must come before the button's sound, or
    // it would cut that sound off; a second stop would also fail the comparison.
    std::vector<std::string> order;
    for (auto& e : _events) {
        if (e.ev == "effects_stop_all") order.push_back("stop_all");
        if (e.ev == "effect" && e.fields["file"] == "btn_play.mp3") order.push_back("btn_play");
        if (e.ev == "scene" && e.fields["name"] == "DemoLavelScreen") {
            order.push_back("world");
            EXPECT_EQ(e.fields["transition"], "fade");
        }
    }
    std::vector<std::string> expected{"stop_all", "btn_play", "world"};
    EXPECT_EQ(order, expected);
    auto tex = events("textures");
    // The first two texture events must be these, in this order; later ones are allowed.
    ASSERT_GE(tex.size(), 2u);
    EXPECT_EQ(tex[0].fields["op"], "remove_all");
    EXPECT_EQ(tex[1].fields["op"], "remove_unused");
    // The scene change is recorded at the tap, but the new layer is looked up only after the fade
    // has had time to finish.
    seconds(0.6);
    EXPECT_STREQ(gameLayer()->getClassName(), "DemoLavelScreen");
    EXPECT_FALSE(FlagForWorld);
}

TEST_F(TitleTest, QueryValuesCannotChangeTheAddress) {
    struct Case {
        const char* in;
        const char* out;
    };
    // A raw & would begin another parameter and a raw # would end the query, so both are escaped.
    // Escaping works byte by byte: the two UTF-8 bytes C3 BC become %C3%BC.
    const Case cases[] = {
        {"Tilko Kids Studio", "Tilko+Kids+Studio"},
        {"a-b.c_d~e", "a-b.c_d~e"},
        {"x&q=evil#frag", "x%26q%3Devil%23frag"},
        {"\xc3\xbc", "%C3%BC"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(encodeQueryValue(c.in), c.out) << c.in;
}
