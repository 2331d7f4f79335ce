// Shared fixture of the world map's tests: the phone layout that start-up leaves, small
// fixture pictures for the pieces a test touches (transparent margins where the map tests
// pixels), a mascot and a bird skeleton with every animation, skin and slot the map sets,
// and helpers to open a map at a scroll offset and touch points of the world.
#pragma once

#include <eng/ParticleSystem.h>
#include <eng/Skeleton.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "world/DemoLavelScreen.h"
#include "world/WorldMapSlots.h"

namespace testing_support {

class WorldMapTest : public GameTest {
protected:
    struct Pic {
        const char* file;
        int w, h;
        int border = 0;
    };

    void SetUp() override {
        GameTest::SetUp();
        isIphone = true;  // as start-up leaves them on every device
        I5Width = 44.0f;
        writePictures({{"btn_next.png", 80, 80},
                       {"btn_back.png", 80, 80},
                       {"btn_home.png", 80, 80},
                       {"world_sun.png", 100, 100},
                       {"world_moon.png", 100, 100},
                       {"bg_day.png", 64, 48},
                       {"bg_night.png", 64, 48},
                       {"overlay.png", 64, 48},
                       {"btn_hold_for.png", 64, 48}});
        writeSkeletons();
    }

    void writePictures(std::initializer_list<Pic> pics) {
        for (const Pic& p : pics) writePicture(p.file, p.w, p.h, {200, 120, 40, 255}, p.border);
    }
    /// A 120 x 120 picture with a 10-pixel transparent margin for each slot given.
    void writeSlotPictures(std::initializer_list<int> slots, int w = 120, int h = 120) {
        for (int s : slots) writePicture(world::kSlots[s].picture, w, h, {30, 160, 60, 255}, 10);
    }

    /// A small particle file: 20 particles a second for `duration` seconds, each living 0.5 s.
    void writeParticles(const std::string& name, double duration = 0.5) {
        writeFile(name,
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                  "<key>maxParticles</key><real>20</real>\n<key>duration</key><real>" +
                      std::to_string(duration) +
                      "</real>\n<key>particleLifespan</key><real>0.5</real>\n"
                      "<key>emissionRate</key><real>20</real>\n</dict>\n</plist>\n");
    }

    /// Builds a new map and runs it (replacing whatever runs); one frame is stepped.
    DemoLavelScreen* openMap() {
        eng::Scene* scene = DemoLavelScreen::createScene();
        map = static_cast<DemoLavelScreen*>(scene->getChildren().front());
        auto* d = eng::Director::getInstance();
        if (d->getRunningScene())
            d->replaceScene(scene);
        else
            d->runWithScene(scene);
        frames(1);
        return map;
    }
    /// Opens the map scrolled so that world x stands near the middle of the screen (the
    /// offset is a whole number of scroll steps, as scrolling leaves it).
    DemoLavelScreen* openMapAt(float worldX) {
        float offset = -6.0f * std::round((worldX - 512.0f) / 6.0f);
        worldLastPos = eng::Vec2(std::clamp(offset, -10194.0f, 0.0f), 0.0f);
        return openMap();
    }
    /// Past the mascot's ride-in, when the map starts answering touches.
    void pastRideIn() { seconds(3.1); }

    eng::Vec2 screenOfWorld(eng::Vec2 w) const { return map->getWorldLayer()->convertToWorldSpace(w); }
    eng::Vec2 slotCentre(int slot) const { return screenCentre(map->getSlot(slot)); }
    void tapSlot(int slot) { tapAt(slotCentre(slot)); }
    float offset() const { return map->getWorldLayer()->getPositionX(); }

    /// How many times an effect was played.
    size_t effectsOf(const std::string& file) const { return count("effect", "file", file); }
    /// Frame of the `n`-th (0-based) effect of a file, -1 when there are fewer.
    long long nthEffectFrame(const std::string& file, size_t n) const {
        for (auto& e : _events)
            if (e.ev == "effect" && e.fields["file"] == file && n-- == 0) return (long long)e.frame;
        return -1;
    }
    /// Frame the map's scene started in.
    long long mapStartFrame() const {
        long long f = -1;
        for (auto& e : _events)
            if (e.ev == "scene" && e.fields["name"] == "DemoLavelScreen") f = (long long)e.frame;
        return f;
    }

    /// Particle systems of a file on the world layer.
    std::vector<eng::ParticleSystem*> particlesOf(const std::string& file) const {
        return GameTest::particlesOf(map->getWorldLayer(), file);
    }

    static float slotAlpha(eng::SkeletonAnimation* s, const char* slot) {
        eng::SkeletonSlot* found = s->findSlot(slot);
        return found ? found->color.a : -1.0f;
    }

    DemoLavelScreen* map = nullptr;

private:
    void writeSkeletons() {
        writePicture("tilko_side_new.png", 64, 64);
        writeFile("tilko_side_new.atlas", "page tilko_side_new.png\nregion body 0 0 32 32\nregion face 32 0 32 32\n");
        std::string anims;
        for (const char* a : {"scooter", "scooter2", "skateboard", "skateboard2", "heli", "heli2", "heli3"})
            anims += std::string(anims.empty() ? "" : ",") + "{\"name\": \"" + a +
                     "\", \"duration\": " + (std::string(a) == "heli" ? "0.5" : "1.0") + "}";
        writeFile("tilko_side_new.json",
                  R"({"bones": [{"name": "root"}],
                      "slots": [{"name": "body", "bone": "root", "attachment": "body"},
                                {"name": "m_1", "bone": "root", "attachment": "face"},
                                {"name": "m_2", "bone": "root", "attachment": "face"}],
                      "skins": {"default": {"body": {"body": {"width": 200, "height": 200}},
                                            "m_1": {"face": {"y": 60, "width": 40, "height": 40}},
                                            "m_2": {"face": {"y": 60, "width": 40, "height": 40}}}},
                      "animations": [)" +
                      anims + "]}");

        writePicture("bird.png", 32, 32);
        writeFile("bird.atlas", "page bird.png\nregion body 0 0 32 32\n");
        std::string skins = R"("default": {"body": {"body": {"width": 60, "height": 40}}})";
        for (int k = 1; k <= 5; ++k)
            skins += ", \"b" + std::to_string(k) + R"(": {"body": {"body": {"width": 60, "height": 40}}})";
        writeFile("bird.json", R"({"bones": [{"name": "root"}],
                                   "slots": [{"name": "body", "bone": "root", "attachment": "body"}],
                                   "skins": {)" +
                                   skins + R"(},
                                   "animations": [{"name": "fly", "duration": 1.0}, {"name": "touch", "duration": 0.5}]})");
    }
};

}  // namespace testing_support
