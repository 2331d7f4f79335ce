// Start-up: design resolution, the phone globals, the plug-in and host calls, the first scene.
#include "GameFixture.h"

using namespace eng;
using testing_support::GameTest;
using Json = eng::trace::Json;

namespace {
// Each test runs on the shared GameTest fixture and calls launch() itself, so a test can inspect
// or change the state before start-up.
class StartupTest : public GameTest {};
}  // namespace

TEST_F(StartupTest, CallsPluginsAndHostInOrderAndRunsTheTitleScreen) {
    launch();
    std::vector<std::string> calls;
    // Plug-in and host events go into one list, so the comparison also pins the order between the
    // two kinds: hideMoreButton must come after all three plug-in calls.
    for (auto& e : _events)
        if (e.ev == "plugin" || e.ev == "host") calls.push_back(e.fields["call"].get<std::string>());
    std::vector<std::string> expected{"review.init", "analytics.init", "analytics.set_user_property", "hideMoreButton"};
    EXPECT_EQ(calls, expected);
    // Index 2 counts plug-in events only, which makes it analytics.set_user_property.
    EXPECT_EQ(events("plugin")[2].fields["args"], Json::array({"Tilkoland", ""}));
    auto scenes = events("scene");
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0].fields["name"], "MainScene");
    EXPECT_TRUE(isIphone);
    EXPECT_FLOAT_EQ(I5Width, 44.0f);
    EXPECT_DOUBLE_EQ(Director::getInstance()->getAnimationInterval(), 1.0 / 60.0);
    EXPECT_FALSE(Director::getInstance()->isDisplayStats());
}

// Only the orientation picks the design size, not the aspect ratio or pixel count: 1920x1080 is
// 16:9 and still gets 1024x768.
TEST_F(StartupTest, DesignResolutionFollowsTheWindowShape) {
    struct Case {
        Size window;
        Size design;
    };
    const Case cases[] = {
        {{1024, 768}, {1024, 768}}, {{2048, 1536}, {1024, 768}}, {{1920, 1080}, {1024, 768}},
        {{768, 1024}, {768, 1024}}, {{800, 800}, {768, 1024}},  // a square window counts as portrait
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.window.width << "x" << c.window.height);
        resetGameState();
        // The frame size has to be set before launch(), because start-up derives the design size
        // from it.
        Director::getInstance()->getOpenGLView()->setFrameSize(c.window);
        launch();
        EXPECT_EQ(Director::getInstance()->getWinSize(), c.design);
        EXPECT_TRUE(isIphone);
        EXPECT_FLOAT_EQ(I5Width, 44.0f);
    }
}

TEST_F(StartupTest, AnExistingViewIsKept) {
    GLView* view = Director::getInstance()->getOpenGLView();
    launch();
    EXPECT_EQ(Director::getInstance()->getOpenGLView(), view);
}

TEST_F(StartupTest, ContextAttributesAndDelegateReplacement) {
    eng_app_init(nullptr);
    AppDelegate* first = appDelegate();
    first->initGLContextAttrs();
    const GLContextAttrs& a = GLView::getGLContextAttrs();
    // Only the sum of the four channels is fixed at 32 bits; how they share it is left open.
    EXPECT_EQ(a.redBits + a.greenBits + a.blueBits + a.alphaBits, 32);
    EXPECT_EQ(a.depthBits, 24);
    EXPECT_EQ(a.stencilBits, 8);
    EXPECT_EQ(a.multisamplingCount, 0);
    eng_app_init(nullptr);
    EXPECT_NE(appDelegate(), nullptr);
    EXPECT_EQ(Application::getInstance(), appDelegate());
    ASSERT_FALSE(events("log").empty());
    EXPECT_EQ(events("log")[0].fields["text"], "main: eng_app_init");
}

TEST_F(StartupTest, BackgroundFreezesTheGameAndForegroundResumes) {
    launch();
    appDelegate()->applicationDidEnterBackground();
    EXPECT_TRUE(Director::getInstance()->isAnimationStopped());
    // The count is read after the game has gone to the background, so the ten frames asked for
    // next must add nothing. After the return one frame gives f + 1, which shows that the missed
    // frames are not caught up.
    uint64_t f = Director::getInstance()->getTotalFrames();
    frames(10);
    EXPECT_EQ(Director::getInstance()->getTotalFrames(), f);
    appDelegate()->applicationWillEnterForeground();
    frames(1);
    EXPECT_EQ(Director::getInstance()->getTotalFrames(), f + 1);
}

// There is no launch() here on purpose: start-up sets isIphone to true and I5Width to 44, so these
// values hold only before it.
TEST_F(StartupTest, GlobalsStartAtTheirInitialValues) {
    EXPECT_FALSE(isIphone);
    EXPECT_EQ(I5Width, 0.0f);
    EXPECT_EQ(WhichGameMiniGame, 0);
    EXPECT_EQ(TapToCount, 1);
    EXPECT_EQ(worldLastPos, Vec2(0, 0));
    EXPECT_FALSE(IsNightView || IsPopUpScene || IsCheckAns || isParentScene || FlagForWorld);
    EXPECT_EQ(Close6, nullptr);
}
