// The tracing game's number picker: its board and music, a picked tile opening the tracing
// game with its full introduction, a second tap during the press, and the back button.
#include <eng/Audio.h>

#include "TracingFixture.h"
#include "core/GameRegistry.h"
#include "games/AbcWriteCapital.h"
#include "games/SelectLetterCapital.h"

using namespace eng;
using testing_support::TracingFixture;

namespace {

class PickerTest : public TracingFixture {
protected:
    void SetUp() override {
        TracingFixture::SetUp();
        CallSoundFirstTime = true;  // as a game left earlier may leave it
        clearEvents();
        t0 = frameNow();
        runScene(SelectLetterCapital::createScene());
        picker = dynamic_cast<SelectLetterCapital*>(gameLayer());
        ASSERT_NE(picker, nullptr);
    }
    /// Where tile k shows on screen (the layer is squeezed to 0.85 across its middle).
    Vec2 tileOnScreen(int k) const { return screenCentre(picker->getTile(k)); }

    SelectLetterCapital* picker = nullptr;
};

}  // namespace

TEST_F(PickerTest, ShowsTwentyTilesInFiveColumnsWithItsMusicAndPrompt) {
    const float xs[5] = {281.064f, 396.532f, 512, 627.468f, 742.936f};
    const float ys[4] = {508.5f, 395.5f, 282.5f, 169.5f};
    for (int k = 1; k <= 20; ++k) {
        Sprite* tile = picker->getTile(k);
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(tile->getTextureName(), assets::kSelectNumber(k));
        EXPECT_EQ(tile->getTag(), k);
        EXPECT_EQ(tile->getPosition(), Vec2(xs[(k - 1) % 5], ys[(k - 1) / 5])) << k;
        EXPECT_EQ(tile->getScale(), 1.0f);
    }
    EXPECT_EQ(picker->getBackButton()->getPosition(), Vec2(77.87f - 88, 64.395f));
    EXPECT_FLOAT_EQ(picker->getScaleX(), 0.85f);
    EXPECT_FLOAT_EQ(findSprite(picker, "123_write_bg_2.png")->getScaleX(), 1.2f);
    EXPECT_EQ(picker->getChildrenCount(), 24u);

    auto music = events("music");
    ASSERT_EQ(music.size(), 1u);
    EXPECT_EQ(music[0].fields["file"], "1_nw_bg.mp3");
    EXPECT_EQ(music[0].fields["loop"], true);
    seconds(5.3);
    Played prompt = firstPlayed("1_nw_Select a number.mp3");
    EXPECT_NEAR(prompt.frame - t0, framesOf(0.1), 2);
    EXPECT_NEAR(stopFrame(prompt.id) - prompt.frame, framesOf(5.0), 2);
}

TEST_F(PickerTest, ATileOpensTracingForItsNumberWithTheFullIntroduction) {
    for (int k : {7, 20, 1}) {
        SCOPED_TRACE(k);
        Director::getInstance()->replaceScene(SelectLetterCapital::createScene());
        frames(1);
        picker = dynamic_cast<SelectLetterCapital*>(gameLayer());
        ASSERT_NE(picker, nullptr);
        CallSoundFirstTime = true;
        clearEvents();
        const long long at = frameNow();
        tapAt(tileOnScreen(k));
        EXPECT_FALSE(CallSoundFirstTime);
        EXPECT_EQ(picker->getTile(k)->getNumberOfRunningActions(), 1u);
        tapAt(tileOnScreen(k));  // pressed: a second tap is ignored
        Played btn = firstPlayed("btn.mp3");
        EXPECT_EQ(btn.frame, at);
        seconds(0.5);
        auto* tracing = dynamic_cast<AbcWriteCapital*>(gameLayer());
        ASSERT_NE(tracing, nullptr);
        EXPECT_EQ(tracing->getNumber(), k);
        EXPECT_EQ(whichCapitalLetter, k);
        auto scenes = events("scene");
        ASSERT_EQ(scenes.size(), 1u);
        EXPECT_EQ(scenes[0].fields["transition"], "none");
        EXPECT_NEAR((long long)scenes[0].frame - at, framesOf(0.5), 2);
        EXPECT_EQ(count("textures", "op", "remove_all"), 1u);
        EXPECT_GE(tracing->getIntroduction(), 1);  // the task and then the number
        // The picker's music goes on: the tracing game has none of its own.
        EXPECT_TRUE(events("music_stop").empty());
        std::vector<std::string> files = effectFiles();
        EXPECT_EQ(std::count(files.begin(), files.end(), "btn.mp3"), 1);
    }
}

TEST_F(PickerTest, BackReturnsToTheWorldMapAndATileJustBeforeItOpensNothing) {
    tapAt(tileOnScreen(3));
    clearEvents();
    tapAt(screenCentre(picker->getBackButton()));
    EXPECT_EQ(picker->getBackButton()->getOpacity(), 250);
    EXPECT_EQ(count("textures", "op", "remove_all"), 1u);
    auto scenes = events("scene");
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0].fields["name"], "DemoLavelScreen");
    EXPECT_EQ(scenes[0].fields["transition"], "fade");
    seconds(1.0);
    EXPECT_EQ(events("scene").size(), 1u);  // tile 3 did not open its game over the map
}

TEST_F(PickerTest, IsTheTracingGamesRowAndWhereItsCloseControlLeads) {
    const GameRow* row = findGame(1);
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->name, "SelectLetterCapital");
    ASSERT_NE(row->returnScene, nullptr);
    Director::getInstance()->replaceScene(row->returnScene());
    frames(1);
    EXPECT_NE(dynamic_cast<SelectLetterCapital*>(gameLayer()), nullptr);
}
