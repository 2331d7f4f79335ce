// The close control on a squeezed game layer: a tap and a short drag change nothing, the
// button follows the finger only inside its range, and dropping it on its target leaves
// the game.
#include <eng/Actions.h>

#include "MiniGameFixture.h"
#include "core/CustomActions.h"
#include "screens/CloseClass.h"

using namespace eng;
using testing_support::MiniGameTest;

namespace {
class HostGame : public Layer {
public:
    ENG_CREATE_FUNC(HostGame)
    const char* getClassName() const override { return "HostGame"; }
};

class CloseTest : public MiniGameTest {
protected:
    void SetUp() override {
        MiniGameTest::SetUp();
        writePicture("btn_close.png", 80, 80);
        writePicture("close_arrow.png", 400, 40);
        writePicture("overlay.png", 1024, 768);
        Scene* scene = Scene::create();
        game = HostGame::create();
        game->setScaleX(0.85f);  // as every game is on a phone
        scene->addChild(game);
        close = CloseClass::create();
        game->addChild(close, 9999);
        runScene(scene);
        home = screenCentre(close->getCloseButton());
        clearEvents();
    }
    bool wayShown() const {
        return close->getDim()->isVisible() && close->getArrow()->isVisible() && close->getTarget()->isVisible();
    }
    bool wayHidden() const {
        return !close->getDim()->isVisible() && !close->getArrow()->isVisible() && !close->getTarget()->isVisible();
    }
    /// Screen x of a close-layer x (the game layer is squeezed about the middle).
    static float screenX(float x) { return 512 + 0.85f * (x - 512); }
    void dragTo(float x) { drag(home, Vec2(x, home.y)); }

    HostGame* game = nullptr;
    CloseClass* close = nullptr;
    Vec2 home;
};
}  // namespace

TEST_F(CloseTest, RestsHalfTransparentInTheTopRightCorner) {
    Sprite* button = close->getCloseButton();
    EXPECT_EQ(button->getPosition(), Vec2(954 + 88, 693));
    EXPECT_EQ(button->getOpacity(), 150);
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(close->getTarget()->getPosition(), Vec2(70 - 88, 693));
    EXPECT_EQ(close->getArrow()->getPosition(), Vec2(515, 693));
    EXPECT_TRUE(close->getArrow()->isFlippedX());
    EXPECT_EQ(close->getDim()->getPosition(), Vec2(512, 384));
    EXPECT_TRUE(wayHidden());
    EXPECT_NEAR(home.x, screenX(1042), 1e-3f);
}

TEST_F(CloseTest, ATapShowsTheWayAndHidesItOnReleaseWithoutLeaving) {
    down(home.x, home.y);
    frames(1);
    EXPECT_TRUE(close->isDragging());
    EXPECT_TRUE(wayShown());
    EXPECT_EQ(count("effect", "file", "btn.mp3"), 1u);
    up(home.x, home.y);
    frames(2);
    EXPECT_FALSE(close->isDragging());
    EXPECT_TRUE(wayHidden());
    EXPECT_TRUE(events("scene").empty());

    // Away from the button nothing happens.
    tap(500, 693);
    tap(home.x, 600);
    EXPECT_TRUE(wayHidden());
    EXPECT_EQ(count("effect", "file", "btn.mp3"), 1u);
}

TEST_F(CloseTest, AShortDragSnapsBackToTheCorner) {
    down(home.x, home.y);
    frames(1);
    move(600, home.y + 30);
    frames(1);
    Sprite* button = close->getCloseButton();
    EXPECT_NEAR(screenCentre(button).x, 600, 0.01f);
    EXPECT_EQ(button->getPositionY(), 693);  // only x follows the finger
    up(600, home.y);
    frames(2);
    EXPECT_EQ(button->getPosition(), Vec2(1042, 693));
    EXPECT_TRUE(wayHidden());
    EXPECT_TRUE(events("scene").empty());
}

TEST_F(CloseTest, TheButtonStaysInsideItsRange) {
    Sprite* button = close->getCloseButton();
    down(home.x, home.y);
    frames(1);
    move(700, home.y);
    frames(1);
    float last = button->getPositionX();
    move(1023, home.y);  // past the corner it rests in
    frames(1);
    EXPECT_EQ(button->getPositionX(), last);
    move(screenX(-10), home.y);
    frames(1);
    EXPECT_NEAR(button->getPositionX(), -10, 0.01f);
    move(1, home.y);  // past the target's x
    frames(1);
    EXPECT_NEAR(button->getPositionX(), -10, 0.01f);
    move(screenX(-18.5f), home.y);  // just outside the target's end
    frames(1);
    EXPECT_NEAR(button->getPositionX(), -10, 0.01f);
}

// Every game built so far goes back to the world map (WhichGameMiniGame 0: none opened).
class CloseLeaveTest : public CloseTest, public ::testing::WithParamInterface<int> {};

TEST_P(CloseLeaveTest, DroppingItOnTheTargetLeavesForTheWorldMap) {
    WhichGameMiniGame = GetParam();
    CallSoundFirstTime = GameInFirstTime = true;
    writeWav("talk.wav", 5.0);
    game->runAction(Sequence::create(SoundAction::create("talk.wav", 5.0f, 0)));
    game->runAction(RepeatForever::create(DelayTime::create(1.0f)));
    frames(1);
    clearEvents();

    dragTo(screenX(-10));
    EXPECT_EQ(game->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(CallSoundFirstTime);
    EXPECT_FALSE(GameInFirstTime);
    std::vector<std::string> order;
    for (auto& e : _events) {
        if (e.ev == "textures") order.push_back(e.fields["op"]);
        if (e.ev == "effects_stop_all" || e.ev == "effect_stop") order.push_back(e.ev);
        if (e.ev == "scene") order.push_back(e.fields["name"]);
    }
    // The game's clip stops with its actions, then the textures and every sound go.
    EXPECT_EQ(order, (std::vector<std::string>{"effect_stop", "remove_all", "remove_unused", "effects_stop_all",
                                               "DemoLavelScreen"}));
    auto scene = events("scene");
    ASSERT_EQ(scene.size(), 1u);
    EXPECT_EQ(scene[0].fields["transition"], "fade");
    EXPECT_FLOAT_EQ(scene[0].fields["duration"].get<float>(), 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Games, CloseLeaveTest, ::testing::Values(0, 3, 4, 8, 9));

TEST_F(CloseTest, AHiddenControlNoLongerReacts) {
    close->setScale(0.0f);
    for (Vec2 at : {home, Vec2(1010, 693), Vec2(1050 - 40, 700)}) drag(at, Vec2(screenX(-10), at.y), 1);
    EXPECT_FALSE(close->isDragging());
    EXPECT_EQ(count("effect", "file", "btn.mp3"), 0u);
    EXPECT_TRUE(events("scene").empty());
}

// The game is won (the control hidden) while a finger holds the button on its target: the
// lift does not leave the game; the control goes back to rest.
TEST_F(CloseTest, ADragUnderWayWhenTheControlIsHiddenDoesNotLeave) {
    down(home.x, home.y);
    frames(1);
    move(screenX(-10), home.y);
    frames(1);
    ASSERT_TRUE(close->isDragging());
    close->setScale(0.0f);
    up(screenX(-10), home.y);
    frames(2);
    EXPECT_TRUE(events("scene").empty());
    EXPECT_FALSE(close->isDragging());
    EXPECT_EQ(close->getCloseButton()->getPositionX(), 1042);
    EXPECT_TRUE(wayHidden());
}

TEST_F(CloseTest, OnlyTheFingerThatHoldsTheButtonMovesIt) {
    Sprite* button = close->getCloseButton();
    down(home.x, home.y, 0);
    frames(1);
    down(300, 300, 1);
    frames(1);
    move(screenX(-10), 300, 1);
    frames(1);
    EXPECT_EQ(button->getPositionX(), 1042);
    up(screenX(-10), 300, 1);
    frames(1);
    EXPECT_TRUE(close->isDragging());
    EXPECT_TRUE(wayShown());

    move(600, home.y, 0);
    frames(1);
    EXPECT_NEAR(screenCentre(button).x, 600, 0.01f);
    cancel(600, home.y, 0);  // the system takes the touch away: back to the corner
    frames(1);
    EXPECT_FALSE(close->isDragging());
    EXPECT_EQ(button->getPositionX(), 1042);
    EXPECT_TRUE(wayHidden());
    EXPECT_TRUE(events("scene").empty());
}

TEST_F(CloseTest, TheGameGlobalIsClearedWhenItsSceneEnds) {
    CloseClass* global = nullptr;
    CloseClass* added = CloseClass::addTo(game, global, 9999);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(global, added);
    EXPECT_EQ(added->getParent(), game);

    Director::getInstance()->replaceScene(Scene::create());
    frames(2);
    EXPECT_EQ(global, nullptr);  // nothing keeps pointing at a control that is gone
}
