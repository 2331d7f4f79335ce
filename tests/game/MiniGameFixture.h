// Shared fixture of the mini-game tests: the game fixture with the phone layout that
// start-up leaves on every device, small mascot skeletons with the animations the games
// set, and readers for when clips started and stopped.
#pragma once

#include <eng/Skeleton.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "GameFixture.h"

namespace testing_support {

class MiniGameTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        isIphone = true;
        I5Width = 44.0f;
    }

    /// A one-bone skeleton "<stem>.json" / "<stem>.atlas" with the given animations (name,
    /// seconds) and nothing keyed.
    void writeSkeleton(const std::string& stem, const std::vector<std::pair<std::string, float>>& animations) {
        writePicture(stem + ".png", 8, 8);
        writeFile(stem + ".atlas", "page " + stem + ".png\nregion body 0 0 8 8\n");
        Json anims = Json::array();
        for (auto& [name, seconds] : animations) anims.push_back({{"name", name}, {"duration", seconds}});
        Json j = {{"bones", Json::array({{{"name", "root"}}})},
                  {"slots", Json::array({{{"name", "body"}, {"bone", "root"}, {"attachment", "body"}}})},
                  {"skins", {{"default", {{"body", {{"body", {{"region", "body"}}}}}}}}},
                  {"animations", anims}};
        writeFile(stem + ".json", j.dump());
    }

    /// The front mascot with its talking, idle, "no" and happy animations, and the side view.
    void writeMascots() {
        writeFrontMascot({{"hand_right_2_talk", kTalkLoop}, {"talk", kTalkLoop}, {"no", 0.8f}});
        writeSkeleton("tilko_side_new", {{"bubble", 1.5f}});
    }
    /// The front mascot with a game's own animations (name, seconds) first, then the five idle
    /// loops and the six happy animations every game plays on it.
    void writeFrontMascot(std::vector<std::pair<std::string, float>> own) {
        for (int k = 1; k <= 5; ++k) own.push_back({"still_" + std::to_string(k), kStillLoop});
        for (int k = 1; k <= 6; ++k) own.push_back({"happy_" + std::to_string(k), 1.2f});
        writeSkeleton("tilko_front", own);
    }
    static constexpr float kTalkLoop = 3.0f;  // long loops, so a talk is not over before its step ends
    static constexpr float kStillLoop = 2.0f;

    /// A small particle file: emits for `duration` s (-1 for ever), each particle lives 0.5 s.
    void writeParticles(const std::string& name, float duration) {
        writeFile(name, smallParticles(std::to_string(duration)));
    }

    static long long frameNow() { return (long long)eng::Director::getInstance()->getTotalFrames(); }
    static int framesOf(double s) { return int(s * 60.0 + 0.5); }

    /// Runs a new scene of game `G` as a house of the world map opens it: the random draws
    /// start again from `seed`, the events of what ran before are dropped, and `t0` becomes
    /// the frame the scene starts in. Returns the game's layer, null when it is not a `G`.
    template <class G>
    G* startScene(uint32_t seed) {
        eng::seedAll(seed);
        clearEvents();
        t0 = frameNow();
        runScene(G::createScene());
        return dynamic_cast<G*>(gameLayer());
    }
    /// Seconds since the game's scene started (whole frames of 1/60 s).
    double sinceStart() const { return (frameNow() - t0) / 60.0; }
    /// Frame the game's scene started in (see startScene).
    long long t0 = 0;

    /// `effect` events in order: (file, frame, id).
    struct Played {
        std::string file;
        long long frame;
        uint32_t id;
    };
    std::vector<Played> played() const {
        std::vector<Played> out;
        for (auto& e : _events)
            if (e.ev == "effect") out.push_back({e.fields["file"], (long long)e.frame, e.fields["id"]});
        return out;
    }
    /// The first effect whose file starts with `prefix`, or an empty one.
    Played firstPlayed(const std::string& prefix, long long fromFrame = 0) const {
        for (const Played& p : played())
            if (p.frame >= fromFrame && p.file.rfind(prefix, 0) == 0) return p;
        return {"", -1, 0};
    }
    /// What leaving a game did, in order: each operation on the textures ("remove_all", ...),
    /// "stop" when every sound was stopped, "btn.mp3" for a button's click, and the class name
    /// of each scene that started.
    std::vector<std::string> sceneChangeSteps() const {
        std::vector<std::string> out;
        for (auto& e : _events) {
            if (e.ev == "textures") out.push_back(e.fields["op"]);
            if (e.ev == "effects_stop_all") out.push_back("stop");
            if (e.ev == "effect" && e.fields["file"] == "btn.mp3") out.push_back("btn.mp3");
            if (e.ev == "scene") out.push_back(e.fields["name"]);
        }
        return out;
    }
    /// Frame in which effect `id` was stopped on its own (-1 when it was not).
    long long stopFrame(uint32_t id) const {
        for (auto& e : _events)
            if (e.ev == "effect_stop" && e.fields["id"] == id) return (long long)e.frame;
        return -1;
    }
};

}  // namespace testing_support
