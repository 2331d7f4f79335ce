// The parents' gate and the parents' corner over the title screen.
#include <eng/Audio.h>
#include <eng/Label.h>
#include <eng/Slider.h>
#include <eng/Texture.h>

#include "GameFixture.h"
#include "screens/MainScene.h"
#include "screens/PopUpScene.h"
#include "screens/SoundSetting.h"

using namespace eng;
using testing_support::GameTest;
using Json = eng::trace::Json;

namespace {
class ParentsTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        writePicture("btn_for_parents.png", 100, 80);
        writePicture("bg_check.png", 600, 500);
        writePicture("btn_home.png", 60, 60);
        for (int k = 1; k <= 12; ++k) writePicture("btn_" + std::to_string(k) + ".png", 80, 80);
        writePicture("bg_for_parents.png", 700, 600);
        writePicture("btn_rate.png", 120, 80);
        writePicture("btn_share.png", 120, 80);
        writePicture("sound_slider_btn.png", 30, 30);
        writePicture("sound_slider_full.png", 60, 20);
        writePicture("cat_1.png", 100, 120);
        launch();
        title = gameLayer();
    }

    // Holds the parents' button for a little over 3 s: the gate opens.
    PopUpScene* openGate() {
        Vec2 p = screenCentre(findSprite(title, "btn_for_parents.png"));
        down(p.x, p.y);
        seconds(3.05);
        up(p.x, p.y);
        frames(1);
        return findChild<PopUpScene>(title);
    }
    template <class T>
    static T* findChild(Node* parent) {
        for (Node* c : parent->getChildren())
            if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }
    void press(PopUpScene* gate, int key) { tapAt(screenCentre(gate->getKey(key))); }
    // Types a number on the keypad (keys 1..9, 10 for the digit 0).
    void type(PopUpScene* gate, int n) {
        for (char c : std::to_string(n)) press(gate, c == '0' ? 10 : c - '0');
    }
    std::string entry(PopUpScene* gate) {
        // The entry is the label at (638.017, 522.76).
        for (Node* c : gate->getChildren())
            if (auto* l = dynamic_cast<Label*>(c); l && l->getPositionX() > 600) return l->getString();
        return "?";
    }
    Node* title = nullptr;
};
}  // namespace

TEST_F(ParentsTest, HoldingTheParentsButtonOpensTheGateAndFreezesTheTitle) {
    PopUpScene* gate = openGate();
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->getLocalZOrder(), 5000);
    EXPECT_TRUE(IsPopUpScene);
    EXPECT_GE(gate->getOperandA(), 2);
    EXPECT_LE(gate->getOperandB(), 9);
    int expected = gate->isMultiplication() ? gate->getOperandA() * gate->getOperandB()
                                            : gate->getOperandA() + gate->getOperandB();
    EXPECT_EQ(gate->getAnswer(), expected);
    bool logged = false;
    for (auto& e : events("log"))
        if (e.fields["text"] == "CorrctAns = " + std::to_string(expected)) logged = true;
    EXPECT_TRUE(logged);
    size_t cats = count("effect", "file", "cat.mp3");
    tapAt(screenCentre(findSprite(title, "cat_1.png")));
    EXPECT_EQ(count("effect", "file", "cat.mp3"), cats);  // the title screen ignores touches
}

TEST_F(ParentsTest, AtMostTwoDigitsClearAndAWrongAnswerShakesBackToItsPlace) {
    PopUpScene* gate = openGate();
    ASSERT_NE(gate, nullptr);
    press(gate, 3);
    press(gate, 10);
    press(gate, 7);  // a third digit is ignored: no tap clip
    EXPECT_EQ(entry(gate), "30");
    EXPECT_EQ(count("effect", "file", "g6_tap_7.mp3"), 0u);
    press(gate, 11);
    EXPECT_EQ(entry(gate), "");
    EXPECT_EQ(count("effect", "file", "g6_tap_11.mp3"), 1u);
    Vec2 home = gate->getPosition();
    press(gate, 12);  // nothing entered reads as 0: never right
    EXPECT_TRUE(IsPopUpScene);
    EXPECT_NE(gate->getNumberOfRunningActions(), 0u);
    seconds(1.1);
    EXPECT_EQ(gate->getPosition(), home);
    type(gate, gate->getAnswer() == 99 ? 98 : gate->getAnswer() + 1);
    press(gate, 12);
    EXPECT_TRUE(IsPopUpScene);
    EXPECT_EQ(entry(gate), "");
}

TEST_F(ParentsTest, RightAnswerOpensTheCornerHalfASecondLater) {
    PopUpScene* gate = openGate();
    ASSERT_NE(gate, nullptr);
    type(gate, gate->getAnswer());
    press(gate, 12);
    EXPECT_FALSE(IsPopUpScene);
    frames(2);
    EXPECT_EQ(findChild<PopUpScene>(title), nullptr);  // scaled to nothing and removed
    EXPECT_FALSE(IsCheckAns);                          // consumed by the title screen
    EXPECT_EQ(findChild<SoundSetting>(title), nullptr);
    seconds(0.5);
    SoundSetting* corner = findChild<SoundSetting>(title);
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(corner->getLocalZOrder(), 50000);
    EXPECT_TRUE(isParentScene);
}

TEST_F(ParentsTest, WhileTheCornerIsComingOrOpenTheGrownUpButtonsOpenNothing) {
    writePicture("btn_more.png", 100, 80);
    TextureCache::getInstance()->removeAllTextures();  // the launch found no more-apps button
    Director::getInstance()->replaceScene(MainScene::createScene());
    frames(2);
    title = gameLayer();
    auto panels = [&] {
        size_t n = 0;
        for (Node* c : title->getChildren()) n += dynamic_cast<PopUpScene*>(c) || dynamic_cast<SoundSetting*>(c);
        return n;
    };
    for (double after : {0.2, 0.3, 0.45, 1.0}) {
        SCOPED_TRACE(after);
        PopUpScene* gate = openGate();
        ASSERT_NE(gate, nullptr);
        type(gate, gate->getAnswer());
        press(gate, 12);  // right: the corner opens 0.5 s later
        seconds(after - 1.0 / 60);
        // The parents' button held again, and the more-apps button beside it, for 3 s.
        Vec2 parents = screenCentre(findSprite(title, "btn_for_parents.png"));
        Vec2 more = screenCentre(findSprite(title, "btn_more.png"));
        down(parents.x, parents.y, 0);
        down(more.x, more.y, 1);
        seconds(3.2);
        up(parents.x, parents.y, 0);
        up(more.x, more.y, 1);
        frames(2);
        EXPECT_EQ(panels(), 1u);
        EXPECT_NE(findChild<SoundSetting>(title), nullptr);
        EXPECT_FALSE(IsPopUpScene);
        EXPECT_EQ(count("host", "call", "OpenURL"), 0u);  // no store search either
        // One tap on home closes the one corner; the title answers again.
        Node* home = nullptr;
        for (Node* c : findChild<SoundSetting>(title)->getChildren())
            if (std::string(c->getTypeName()) == "Menu") home = c->getChildren().front();
        ASSERT_NE(home, nullptr);
        tapAt(screenCentre(home));
        seconds(0.6);
        EXPECT_EQ(panels(), 0u);
        EXPECT_FALSE(isParentScene);
        clearEvents();
    }
}

TEST_F(ParentsTest, CloseButtonDismissesTheGateAndTheTitleReactsAgain) {
    PopUpScene* gate = openGate();
    ASSERT_NE(gate, nullptr);
    tapAt(screenCentre(gate->getCloseButton()));
    EXPECT_FALSE(IsPopUpScene);
    EXPECT_FALSE(IsCheckAns);
    EXPECT_EQ(findChild<PopUpScene>(title), nullptr);
    size_t cats = count("effect", "file", "cat.mp3");
    tapAt(screenCentre(findSprite(title, "cat_1.png")));
    EXPECT_EQ(count("effect", "file", "cat.mp3"), cats + 1);
}

namespace {
class CornerTest : public ParentsTest {
protected:
    SoundSetting* openCorner() {
        isParentScene = false;
        auto* c = SoundSetting::create();
        title->addChild(c, 50000);
        frames(1);
        return c;
    }
};
}  // namespace

TEST_F(CornerTest, SlidersShowAndSetTheVolumesForTheRun) {
    AudioEngine::getInstance()->setBackgroundMusicVolume(0.4f);
    AudioEngine::getInstance()->setEffectsVolume(0.75f);
    SoundSetting* corner = openCorner();
    EXPECT_TRUE(isParentScene);
    EXPECT_EQ(corner->getMusicSlider()->getPercent(), 40);
    EXPECT_EQ(corner->getSoundSlider()->getPercent(), 75);
    // Drag the effects ball to the left end: silence.
    ui::Slider* s = corner->getSoundSlider();
    Vec2 ball = s->convertToWorldSpace(Vec2(0.75f * 300, 15));
    Vec2 end = s->convertToWorldSpace(Vec2(-20, 15));
    drag(ball, end, 1);
    EXPECT_FLOAT_EQ(AudioEngine::getInstance()->getEffectsVolume(), 0.0f);
    auto volumes = events("volume");
    ASSERT_FALSE(volumes.empty());
    EXPECT_EQ(volumes.back().fields["kind"], "effects");
    EXPECT_EQ(volumes.back().fields["value"], 0);
    bool logged = false;
    for (auto& e : events("log"))
        if (e.fields["text"] == "percentSound,0.000000") logged = true;
    EXPECT_TRUE(logged);
    // Reopened, the corner shows the volume as it is now.
    corner->removeFromParent();
    EXPECT_EQ(openCorner()->getSoundSlider()->getPercent(), 0);
}

TEST_F(CornerTest, RateAndShareAnswerOnceWhilePressed) {
    SoundSetting* corner = openCorner();
    Vec2 rate = screenCentre(findSprite(corner, "btn_rate.png"));
    Vec2 share = screenCentre(findSprite(corner, "btn_share.png"));
    tapAt(rate);
    tapAt(rate);  // still pressed: two running actions
    tapAt(share);
    auto plugins = events("plugin");
    ASSERT_FALSE(plugins.empty());
    EXPECT_EQ(plugins.back().fields["call"], "review.show");
    EXPECT_EQ(plugins.back().fields["args"], Json::array({true}));
    EXPECT_EQ(count("plugin", "call", "review.show"), 1u);
    auto host = events("host");
    EXPECT_EQ(host.back().fields["call"], "OpenShareActivityWithScore");
    EXPECT_EQ(host.back().fields["arg"], 0);
    seconds(0.3);
    tapAt(rate);
    EXPECT_EQ(count("plugin", "call", "review.show"), 2u);
}

TEST_F(CornerTest, HomeClosesThePanelWithAShrink) {
    SoundSetting* corner = openCorner();
    corner->retain();
    Node* home = nullptr;
    for (Node* c : corner->getChildren())
        if (std::string(c->getTypeName()) == "Menu") home = c->getChildren().front();
    ASSERT_NE(home, nullptr);
    tapAt(screenCentre(home));
    EXPECT_FALSE(isParentScene);  // the title screen reacts again at once
    EXPECT_EQ(count("effect", "file", "btn.mp3"), 1u);
    seconds(0.3);
    EXPECT_NE(corner->getParent(), nullptr);
    EXPECT_LT(corner->getScaleX(), 1.0f);
    seconds(0.3);
    EXPECT_EQ(corner->getParent(), nullptr);
    corner->release();
}

// The gate can open in the half second the title screen fades out (its hold timer fires
// while the play button's fade runs). The title screen must not come back thinking a gate
// is open over it: it would never react again.
TEST_F(ParentsTest, AGateOpenedAsTheTitleFadesOutDoesNotLockTheNextTitle) {
    writePicture("btn_play.png", 200, 100);
    TextureCache::getInstance()->removeAllTextures();  // the launch found no play button
    Director::getInstance()->replaceScene(MainScene::createScene());
    frames(2);
    title = gameLayer();
    Vec2 parents = screenCentre(findSprite(title, "btn_for_parents.png"));
    Vec2 play = screenCentre(findSprite(title, "btn_play.png"));
    down(parents.x, parents.y, 0);
    seconds(2.8);
    down(play.x, play.y, 1);  // a second finger on play: the world map fades in
    frames(1);
    up(play.x, play.y, 1);
    seconds(1.0);  // the hold's 3 s end under the fade
    up(parents.x, parents.y, 0);
    frames(2);
    ASSERT_NE(gameLayer(), title);

    Director::getInstance()->replaceScene(MainScene::createScene());
    frames(2);
    title = gameLayer();
    EXPECT_FALSE(IsPopUpScene);
    EXPECT_NE(openGate(), nullptr);  // the new title screen still opens its gate
}
