// Screens built from a pack made from the asset manifest: every file a screen reads is one
// the manifest lists, in the groups the manifest gives it, so the pack generator, the audit
// and the game agree on names.
#include <eng/Director.h>
#include <eng/Label.h>

#include "GameFixture.h"
#include "ManifestPack.h"
#include "core/GameRegistry.h"
#include "core/Navigation.h"

using namespace eng;
using testing_support::GameTest;

namespace {

class ManifestPackTest : public GameTest {
protected:
    /// Log lines that say a file could not be had: missing, unreadable, or not in the manifest.
    std::vector<std::string> fileComplaints() const {
        std::vector<std::string> out;
        for (auto& e : events("log")) {
            const std::string t = e.fields["text"];
            for (const char* sign :
                 {"cannot load", "missing", "not in the manifest", "cannot be used", "cannot read", "refus"})
                if (t.find(sign) != std::string::npos) {
                    out.push_back(t);
                    break;
                }
        }
        return out;
    }
};

TEST_F(ManifestPackTest, TheFrontScreensTheMapAndTheBubbleGameFindEveryFileTheyRead) {
    testing_support::writeManifestPack(_assets, {"shared", "skeletons", "fonts", "particles", "title", "parents_gate",
                                                 "parents_corner", "close_control", "world_map", "bubble_touch"});
    launch();
    ASSERT_NE(gameLayer(), nullptr);
    EXPECT_STREQ(gameLayer()->getClassName(), "MainScene");
    // The parents' gate with its keypad and labels.
    Sprite* parents = findSprite(gameLayer(), "btn_for_parents.png");
    ASSERT_NE(parents, nullptr);
    Vec2 p = screenCentre(parents);
    down(p.x, p.y);
    seconds(3.1);
    up(p.x, p.y);
    frames(2);
    EXPECT_TRUE(IsPopUpScene);
    // The world map, ridden into, and the bubble game.
    Director::getInstance()->replaceScene(nav::worldMapScene());
    seconds(4.0);
    EXPECT_STREQ(gameLayer()->getClassName(), "DemoLavelScreen");
    const GameRow* bubble = findGame(4);
    ASSERT_NE(bubble, nullptr);
    Director::getInstance()->replaceScene(bubble->createScene());
    seconds(6.0);
    EXPECT_STREQ(gameLayer()->getClassName(), "TouchLetter");
    EXPECT_EQ(fileComplaints(), std::vector<std::string>{});
    // The pack is what the manifest says: the picture of the title at its size.
    Texture2D* title = TextureCache::getInstance()->addImage("default_title.png");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getPixelsWide(), assets::find("default_title.png")->width);
}

}  // namespace
