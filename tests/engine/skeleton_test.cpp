// Skeleton animation: loading and checking the files, track rules, posing from timelines,
// skins and slots, drawing, and the dump fields.
#include <eng/Renderer.h>
#include <eng/Skeleton.h>

#include "TestSupport.h"

using namespace eng;
using testing_support::EngineTest;

namespace {

// Three pages of one colour each, so a pixel tells which picture covers it.
constexpr const char* kAtlas = R"(# fixture atlas
page red.png
region body 0 0 32 32
page blue.png
region hand 0 0 16 16
region fist 0 0 8 8

page green.png
region body_green 0 0 8 8
)";

// root -> body (0, 20) -> arm (30, 0); slots body, arm, m_1, m_2 in drawing order.
constexpr const char* kSkeleton = R"({
  "version": 1,
  "bones": [
    {"name": "root"},
    {"name": "body", "parent": "root", "y": 20},
    {"name": "arm", "parent": "body", "x": 30}
  ],
  "slots": [
    {"name": "body", "bone": "body", "attachment": "body"},
    {"name": "arm", "bone": "arm", "attachment": "hand"},
    {"name": "m_1", "bone": "root", "attachment": "mark"},
    {"name": "m_2", "bone": "root", "attachment": "mark", "color": "ffffff00"}
  ],
  "skins": {
    "default": {
      "body": {"body": {"width": 40, "height": 40}},
      "arm": {"hand": {"x": 10}, "fist": {"x": 10}},
      "m_1": {"mark": {"region": "fist", "x": -50}},
      "m_2": {"mark": {"region": "fist", "x": -50}}
    },
    "b2": {"body": {"body": {"region": "body_green", "width": 40, "height": 40}}}
  },
  "animations": [
    {"name": "wave", "duration": 1,
     "bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 90}]},
               "body": {"translate": [{"time": 0}, {"time": 1, "x": 10, "y": -20}],
                        "scale": [{"time": 0}, {"time": 1, "x": 2, "y": 0.5}]}}},
    {"name": "fade", "duration": 2,
     "slots": {"body": {"color": [{"time": 0, "color": "ffffffff"}, {"time": 2, "color": "ff000000"}]}}},
    {"name": "grab",
     "slots": {"arm": {"attachment": [{"time": 0, "name": "hand"}, {"time": 0.5, "name": "fist"},
                                      {"time": 0.75, "name": null}]}}},
    {"name": "still_1", "duration": 0.5,
     "bones": {"arm": {"rotate": [{"time": 0, "angle": 10, "curve": "stepped"}, {"time": 0.25, "angle": 20}]}}},
    {"name": "talk", "duration": 0.5,
     "bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.5, "angle": 30}]}}},
    {"name": "wave", "duration": 3}
  ]
})";

// Length of one frame at 60 frames a second, for stepping a skeleton by hand where no scene runs.
constexpr float kFrame = 1.0f / 60.0f;

// Each test starts with the same three pictures, atlas and skeleton file on disk. Tests then
// either take a loose skeleton from load() and step it with update(), or put it in a scene with
// loadInScene() and step it with frames().
class SkeletonTest : public EngineTest {
protected:
    // The picture sizes have to agree with the regions in kAtlas: body fills the 32 x 32 red page,
    // hand and fist lie in the 16 x 16 blue one, and body_green fills the 8 x 8 green one. A
    // region that reaches past its page makes the load fail.
    void SetUp() override {
        EngineTest::SetUp();
        writePicture("red.png", 32, 32, {255, 0, 0, 255});
        writePicture("blue.png", 16, 16, {0, 0, 255, 255});
        writePicture("green.png", 8, 8, {0, 255, 0, 255});
        writeFile("tilko.atlas", kAtlas);
        writeFile("tilko.json", kSkeleton);
    }

    // The result has no parent, so its time moves only when the test calls update().
    SkeletonAnimation* load() { return SkeletonAnimation::createWithJsonFile("tilko.json", "tilko.atlas", 1.0f); }

    // A running scene with the fixture skeleton at (200, 200).
    SkeletonAnimation* loadInScene() {
        // Once the scene runs, frames() advances the skeleton, so tests can count in frames: 30 of
        // them are 0.5 s at time scale 1.
        Scene* scene = Scene::create();
        SkeletonAnimation* s = load();
        s->setPosition(200, 200);
        scene->addChild(s);
        runScene(scene);
        return s;
    }

    // Collects the text of the log events recorded so far. Tests that count lines call
    // clearEvents() first, so that lines from their own preparation are not counted.
    std::vector<std::string> logs() const {
        std::vector<std::string> out;
        for (const auto& e : events("log")) out.push_back(e.fields["text"].get<std::string>());
        return out;
    }

    // An empty track gives "", so callers can compare names without a null check. The name cannot
    // tell the two "wave" animations apart; a lookup by name finds the first one, 1 s long.
    static std::string current(const SkeletonAnimation* s, int track = 0) {
        const SkeletonTrackEntry* e = s->getCurrent(track);
        return e ? e->getAnimationName() : "";
    }

    // Atlas region shown on a slot ("" for none).
    static std::string region(SkeletonAnimation* s, const std::string& slot) {
        // The slot must exist, as the result of findSlot is used directly. The region is compared
        // rather than the attachment name because skins change only the region: attachment "body"
        // is region "body" in default and "body_green" in b2.
        const SkeletonData::Attachment* a = s->findSlot(slot)->getAttachment();
        return a ? a->region : "";
    }

    // Lists the waiting entries of track 0 in playing order. The current entry is not part of the
    // queue: after setting "talk" and adding "wave" this gives just "wave".
    static std::vector<std::string> queued(const SkeletonAnimation* s) {
        std::vector<std::string> names;
        for (const auto& e : s->getQueue(0)) names.push_back(e.getAnimationName());
        return names;
    }
};

// --- loading -------------------------------------------------------------------------------------

TEST_F(SkeletonTest, LoadsBonesSlotsAndAnimationsInFileOrderKeepingDuplicateNames) {
    SkeletonAnimation* s = load();
    ASSERT_FALSE(s->isEmpty());
    EXPECT_STREQ(s->getTypeName(), "Skeleton");
    EXPECT_TRUE(logs().empty());

    // A list of pairs rather than a map, so that both "wave" entries and the file order survive
    // into the comparison.
    std::vector<std::pair<std::string, float>> anims;
    for (const auto& a : s->getAnimations()) anims.emplace_back(a.getName(), a.getDuration());
    // "grab" has no duration: it lasts until its last key.
    std::vector<std::pair<std::string, float>> expected = {{"wave", 1.0f},    {"fade", 2.0f}, {"grab", 0.75f},
                                                           {"still_1", 0.5f}, {"talk", 0.5f}, {"wave", 3.0f}};
    EXPECT_EQ(anims, expected);
    EXPECT_FLOAT_EQ(s->findAnimation("wave")->getDuration(), 1.0f);  // the first of the two
    EXPECT_EQ(s->findAnimation("Wave"), nullptr);                    // names are case-sensitive

    std::vector<std::string> slots;
    for (const auto& slot : s->getSlots()) slots.push_back(slot.getName());
    EXPECT_EQ(slots, (std::vector<std::string>{"body", "arm", "m_1", "m_2"}));
    EXPECT_EQ(s->findSlot("arm")->getBoneName(), "arm");
    EXPECT_EQ(s->findSlot("arm")->getAttachmentName(), "hand");
    // The colour text is in red, green, blue, alpha order, so the last two digits of "ffffff00"
    // make m_2 transparent in the setup pose.
    EXPECT_FLOAT_EQ(s->findSlot("m_2")->color.a, 0.0f);
    EXPECT_EQ(s->findSlot("nope"), nullptr);
    EXPECT_EQ(s->getSkinName(), "default");
}

TEST_F(SkeletonTest, LoadScaleMultipliesLengthsOnly) {
    // With scale 2 the arm's x of 30 becomes 60 and the body picture's width of 40 becomes 80.
    auto* s = SkeletonAnimation::createWithJsonFile("tilko.json", "tilko.atlas", 2.0f);
    EXPECT_FLOAT_EQ(s->findBone("arm")->getX(), 60.0f);
    EXPECT_FLOAT_EQ(s->findSlot("body")->getAttachment()->width, 80.0f);
    s->setAnimation(0, "wave", false);
    // A single step of 1 s lands on the last keys of "wave". The body's x is then its setup 0 plus
    // the keyed 10, doubled by the load scale to 20.
    s->update(1.0f);
    EXPECT_FLOAT_EQ(s->findBone("body")->getX(), 20.0f);        // translate keys scale
    EXPECT_FLOAT_EQ(s->findBone("body")->getScaleX(), 2.0f);    // scale keys do not
    EXPECT_FLOAT_EQ(s->findBone("arm")->getRotation(), 90.0f);  // nor angles
    // Both scales load side by side from the same files.
    EXPECT_FLOAT_EQ(load()->findBone("arm")->getX(), 30.0f);
}

// One broken input and the log text expected for it. The label also names the files written for
// the case; since a failing file is logged only the first time, each case needs names of its own
// to get its line.
struct BadFile {
    const char* label;
    std::string json;   // null-free text of the skeleton file ("" = do not write it)
    std::string atlas;  // "" = the fixture atlas
    // A part of the log line, not the whole of it; the loop searches for it.
    const char* reason;
};

// Wraps extra top-level members around a single bone "root". The extra text must bring its own
// leading comma; with "" the result is a valid skeleton, which the atlas cases use so that only
// the atlas can fail.
std::string bonesWith(const std::string& extra) { return R"({"bones": [{"name": "root"}])" + extra + "}"; }

TEST_F(SkeletonTest, BadFilesGiveAnEmptySkeletonAndOneLogLineWithFileAndReason) {
    std::string manyBones = R"({"bones": [)";
    // Names b0 to b1999 are all different, so the bone limit of 1024 is the only rule broken. The
    // comma goes before every bone but the first, which keeps the JSON valid.
    for (int i = 0; i < 2000; ++i)
        manyBones += (i ? "," : "") + std::string(R"({"name": "b)") + std::to_string(i) + "\"}";
    manyBones += "]}";
    // Each row breaks one rule and leaves the rest valid, so the reason in the log is unambiguous.
    // Rows sit just past a limit where that matters: in atlas_outside the region starts at x 16
    // and is 17 wide, so it ends at 33 on a page 32 wide.
    const std::vector<BadFile> cases = {
        {"missing", "", "", ": missing"},
        {"not_json", R"({"bones": [ {"name": "root" )", "", "bad JSON at line 1"},
        {"top_list", "[1, 2]", "", "the top level is not an object"},
        {"no_bones", R"({"bones": []})", "", "no bones"},
        {"parent", R"({"bones": [{"name": "root"}, {"name": "arm", "parent": "ghost"}]})", "",
         "bone 'arm': unknown parent bone 'ghost'"},
        {"child_first", R"({"bones": [{"name": "arm", "parent": "root"}, {"name": "root"}]})", "",
         "unknown parent bone 'root'"},
        {"slot_bone", bonesWith(R"(, "slots": [{"name": "s", "bone": "ghost"}])"), "",
         "slot 's' is on a missing bone 'ghost'"},
        {"bone_timeline",
         bonesWith(R"(, "animations": [{"name": "a", "bones": {"ghost": {"rotate": [{"time": 0}]}}}])"), "",
         "animation 'a' keys a missing bone 'ghost'"},
        {"slot_timeline", bonesWith(R"(, "animations": [{"name": "a", "slots": {"ghost": {"color": [{"time": 0}]}}}])"),
         "", "animation 'a' keys a missing slot 'ghost'"},
        {"negative", bonesWith(R"(, "animations": [{"name": "a", "duration": -1}])"), "",
         "animation 'a' has a negative duration"},
        {"key_order",
         bonesWith(R"(, "animations": [{"name": "a", "bones": {"root": {"rotate": [{"time": 1}, {"time": 0.5}]}}}])"),
         "", "keys out of time order"},
        {"type", bonesWith(R"(, "animations": [{"name": 7}])"), "", "'name' is not a string"},
        {"region",
         bonesWith(
             R"(, "slots": [{"name": "s", "bone": "root"}], "skins": {"default": {"s": {"a": {"region": "ghost"}}}})"),
         "", "names a missing atlas region 'ghost'"},
        {"setup_attachment", bonesWith(R"(, "slots": [{"name": "s", "bone": "root", "attachment": "ghost"}])"), "",
         "slot 's' shows attachment 'ghost' that no skin has"},
        {"many_bones", manyBones, "", "more than 1024 bones"},
        {"deep", std::string(100, '[') + std::string(100, ']'), "", "nested deeper than 32 levels"},
        {"atlas_missing", bonesWith(""), "<none>", "atlas 'atlas_missing.atlas': missing"},
        {"atlas_keyword", bonesWith(""), "page red.png\nsprite x 0 0 1 1\n", "line 2: unknown keyword 'sprite'"},
        {"atlas_outside", bonesWith(""), "page red.png\nregion r 16 16 17 16\n",
         "region 'r' lies outside page 'red.png'"},
        {"atlas_numbers", bonesWith(""), "page red.png\nregion r 0 0 -4 4\n", "needs x y width height"},
        {"atlas_no_page", bonesWith(""), "region r 0 0 4 4\n", "line 1: region before the first page"},
        {"atlas_escape", bonesWith(""), "page ../red.png\n", "leaves the asset folder"},
    };
    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.label);
        std::string json = std::string(c.label) + ".json";
        std::string atlas = std::string(c.label) + ".atlas";
        // An empty text leaves the file unwritten, which is what the "missing" case needs.
        if (!c.json.empty()) writeFile(json, c.json);
        if (c.atlas != "<none>") writeFile(atlas, c.atlas.empty() ? std::string(kAtlas) : c.atlas);
        clearEvents();

        SkeletonAnimation* s = SkeletonAnimation::createWithJsonFile(json, atlas, 1.0f);
        // A failed load still returns an object, so callers get an empty skeleton instead of a
        // null pointer.
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(s->isEmpty());
        std::vector<std::string> lines = logs();
        // Stops the test here on a wrong count, because the next checks read lines[0].
        ASSERT_EQ(lines.size(), 1u);
        // The line names the skeleton file even when the atlas is at fault, so the broken pair can
        // be found from the log.
        EXPECT_NE(lines[0].find(json), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];

        // The empty skeleton takes every call quietly; loading the same file again is not
        // logged again.
        EXPECT_EQ(s->setAnimation(0, "still_1", true), nullptr);
        EXPECT_EQ(s->addAnimation(0, "still_1", true, 0), nullptr);
        EXPECT_EQ(s->getCurrent(0), nullptr);
        EXPECT_FALSE(s->setSkin("b1"));
        EXPECT_EQ(s->findSlot("m_1"), nullptr);
        EXPECT_TRUE(s->getAnimations().empty());
        s->setToSetupPose();
        s->clearTracks();
        s->update(kFrame);
        // The dump keeps its usual fields for an empty skeleton, with an empty name and no slots,
        // so a reader of the dump needs no special case.
        nlohmann::ordered_json fields;
        s->describe(fields);
        EXPECT_EQ(fields["animation"], "");
        EXPECT_TRUE(fields["slots"].empty());
        // The second load fails as well, but the log still holds the one line from the first.
        SkeletonAnimation::createWithJsonFile(json, atlas, 1.0f);
        EXPECT_EQ(logs().size(), 1u);
    }
}

TEST_F(SkeletonTest, MissingPagePictureIsNotASkeletonError) {
    // All four regions that tilko.json refers to must be listed, or the load would fail for a
    // missing region instead of testing the missing picture.
    writeFile("nopage.atlas",
              "page nothing_here.png\nregion body 0 0 32 32\nregion hand 0 0 16 16\nregion fist 0 0 8 8\n"
              "region body_green 0 0 8 8\n");
    auto* s = SkeletonAnimation::createWithJsonFile("tilko.json", "nopage.atlas", 1.0f);
    EXPECT_FALSE(s->isEmpty());
    ASSERT_NE(s->setAnimation(0, "talk", true), nullptr);
    // Only the texture cache names the picture (once per process, so it may have already).
    for (const std::string& line : logs()) EXPECT_NE(line.find("nothing_here.png"), std::string::npos) << line;
}

// --- tracks ----------------------------------------------------------------------------------------

TEST_F(SkeletonTest, SetAnimationReplacesAtOnceAndDropsTheQueue) {
    SkeletonAnimation* s = loadInScene();
    s->setAnimation(0, "talk", true);
    s->addAnimation(0, "wave", false, 0);
    // 12 frames are 0.2 s, and 0.2 / 0.5 of the way to 30 degrees is 12. That differs from the 10
    // degrees "still_1" starts with, so the rotation check below can tell the new pose from the
    // old one.
    frames(12);  // talk has the arm at 12 degrees
    const SkeletonTrackEntry* e = s->setAnimation(0, "still_1", false);
    ASSERT_NE(e, nullptr);
    // The returned entry is the one now playing, not a copy of it.
    EXPECT_EQ(e, s->getCurrent(0));
    EXPECT_EQ(current(s), "still_1");
    EXPECT_FALSE(e->getLoop());
    EXPECT_FLOAT_EQ(e->getTrackTime(), 0.0f);
    EXPECT_TRUE(s->getQueue(0).empty());
    // The new animation's first pose is shown before any time passes.
    EXPECT_FLOAT_EQ(s->findBone("arm")->getRotation(), 10.0f);
}

TEST_F(SkeletonTest, QueuedAfterALoopStartsWhenTheLoopUnderWayEnds) {
    SkeletonAnimation* s = loadInScene();
    s->setAnimation(0, "talk", true);  // 0.5 s a loop
    frames(36);                        // 0.6 s: inside the second loop
    // Queued at 0.6 s with no delay, the entry waits for the end of the second loop at 1.0 s,
    // which is frame 60. The checks fall on frames 58 and 62, two frames either side, so rounding
    // in the summed frame times cannot upset them.
    s->addAnimation(0, "still_1", true, 0);
    EXPECT_EQ(queued(s), std::vector<std::string>{"still_1"});
    frames(22);  // 0.967 s
    EXPECT_EQ(current(s), "talk");
    frames(4);  // 1.033 s
    EXPECT_EQ(current(s), "still_1");
    EXPECT_TRUE(s->getQueue(0).empty());
}

TEST_F(SkeletonTest, TimePastAnEndCarriesOverWhateverTheStepLength) {
    // One long step runs the whole chain: still_1 (0.5 s once), then talk's first loop
    // (0.5 s), then wave gets what is left.
    for (float step : {0.01f, 0.3f, 1.2f}) {
        SCOPED_TRACE(step);
        SkeletonAnimation* s = load();
        // The three entries hand over at 0.5 s and 1.0 s, so with 1.2 s in total "wave" must stand
        // at 0.2 s. The step of 1.2 crosses both ends in one update, while 0.01 needs 120 updates
        // to get there.
        s->setAnimation(0, "still_1", false);
        s->addAnimation(0, "talk", true, 0);
        s->addAnimation(0, "wave", false, 0);
        float total = 0;
        // The small margin stops a sum that rounds to just under 1.2 from causing one more step.
        while (total < 1.2f - 1e-4f) {
            s->update(step);
            total += step;
        }
        EXPECT_EQ(current(s), "wave");
        EXPECT_NEAR(s->getCurrent(0)->getTrackTime(), total - 1.0f, 1e-4);
    }
}

TEST_F(SkeletonTest, PlayedOnceHoldsItsLastPoseThenTheQueueGoesOn) {
    SkeletonAnimation* s = loadInScene();
    s->setAnimation(0, "still_1", false);  // 0.5 s, ends at arm 20 degrees
    s->addAnimation(0, "talk", true, 0);
    s->addAnimation(0, "wave", false, 0);
    EXPECT_EQ(queued(s), (std::vector<std::string>{"talk", "wave"}));
    // Frame 29 is 0.483 s, just before "still_1" ends at 0.5 s; two frames later it is 0.517 s and
    // "talk" has taken over.
    frames(29);
    EXPECT_EQ(current(s), "still_1");
    frames(2);
    EXPECT_EQ(current(s), "talk");
    // talk has just started its first loop: wave waits for that loop to end.
    frames(28);
    EXPECT_EQ(current(s), "talk");
    // This makes 62 frames, or 1.033 s. The loop of "talk" began at 0.5 s and ended at 1.0 s, and
    // the check before was at frame 59.
    frames(3);
    EXPECT_EQ(current(s), "wave");

    // Nothing after a played-once entry: it stays current and holds its last pose.
    frames(120);
    const SkeletonTrackEntry* e = s->getCurrent(0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->getAnimationName(), "wave");
    EXPECT_TRUE(e->isComplete());
    // The animation time stops at the duration, although about 2 s have passed since "wave" began.
    EXPECT_FLOAT_EQ(e->getAnimationTime(), 1.0f);
    EXPECT_FLOAT_EQ(s->findBone("arm")->getRotation(), 90.0f);

    // Queued after it has ended: starts at once, in the same call.
    const SkeletonTrackEntry* next = s->addAnimation(0, "still_1", true, 0);
    // The previous entry has already ended, so nothing is left to wait for and the new entry never
    // appears in the queue.
    EXPECT_EQ(next, s->getCurrent(0));
    EXPECT_EQ(current(s), "still_1");
    EXPECT_TRUE(s->getQueue(0).empty());
}

TEST_F(SkeletonTest, PositiveDelayCountsFromThePreviousEntrysStart) {
    SkeletonAnimation* s = loadInScene();
    s->setAnimation(0, "talk", true);
    s->addAnimation(0, "wave", false, 0.2f);     // 0.2 s after talk started, mid-loop
    s->addAnimation(0, "still_1", false, 0.3f);  // 0.3 s after wave started
    // "wave" is due at 0.2 s, frame 12, and "still_1" 0.3 s later at 0.5 s, frame 30. The checks
    // fall on frames 11, 13, 29 and 31. A positive delay cuts the previous entry short: "wave"
    // gets 0.3 s of its 1 s.
    frames(11);
    EXPECT_EQ(current(s), "talk");
    frames(2);  // 0.217 s
    EXPECT_EQ(current(s), "wave");
    frames(16);  // 0.483 s
    EXPECT_EQ(current(s), "wave");
    frames(2);  // 0.517 s
    EXPECT_EQ(current(s), "still_1");
}

TEST_F(SkeletonTest, QueueingOnAnEmptyTrack) {
    SkeletonAnimation* s = loadInScene();
    // No delay: current at once (the birds' "fly" on a new skeleton).
    const SkeletonTrackEntry* added = s->addAnimation(0, "talk", true, 0);
    EXPECT_EQ(added, s->getCurrent(0));
    EXPECT_EQ(current(s), "talk");
    // A delay counts from the call.
    s->clearTrack(0);
    EXPECT_EQ(s->getCurrent(0), nullptr);
    // 0.25 s is 15 frames, checked at 14 and 16. While the delay runs the entry is in the queue
    // and the track has no current entry.
    s->addAnimation(0, "wave", true, 0.25f);
    frames(14);
    EXPECT_EQ(s->getCurrent(0), nullptr);
    EXPECT_EQ(queued(s), std::vector<std::string>{"wave"});
    frames(2);
    EXPECT_EQ(current(s), "wave");
    // Tracks are independent; a track out of range is refused with a log line.
    s->setAnimation(1, "talk", true);
    EXPECT_EQ(current(s, 1), "talk");
    EXPECT_EQ(current(s, 0), "wave");
    clearEvents();
    // Valid tracks run from 0 to MAX_TRACKS - 1, so this is the first index past the end and the
    // next call uses the last one before the start.
    EXPECT_EQ(s->setAnimation(SkeletonAnimation::MAX_TRACKS, "talk", true), nullptr);
    EXPECT_EQ(s->setAnimation(-1, "talk", true), nullptr);
    EXPECT_EQ(logs().size(), 2u);
    s->clearTracks();
    EXPECT_EQ(s->getCurrent(0), nullptr);
    EXPECT_EQ(s->getCurrent(1), nullptr);
}

TEST_F(SkeletonTest, UnknownAnimationIsLoggedOnceAndLeavesTheTrackAsItWas) {
    SkeletonAnimation* s = loadInScene();
    s->setAnimation(0, "talk", true);
    s->addAnimation(0, "wave", false, 0);
    frames(6);
    // Kept to show that the refused calls neither restart the track nor move its time.
    float time = s->getCurrent(0)->getTrackTime();
    clearEvents();
    EXPECT_EQ(s->setAnimation(0, "dance", true), nullptr);
    EXPECT_EQ(s->setAnimation(0, "dance", false), nullptr);
    // Setting and adding share the record of names already reported, so the three calls leave one
    // line between them.
    EXPECT_EQ(s->addAnimation(0, "dance", false, 0), nullptr);
    EXPECT_EQ(current(s), "talk");
    EXPECT_FLOAT_EQ(s->getCurrent(0)->getTrackTime(), time);
    EXPECT_EQ(queued(s), std::vector<std::string>{"wave"});
    std::vector<std::string> lines = logs();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("tilko.json"), std::string::npos);
    EXPECT_NE(lines[0].find("'dance'"), std::string::npos);
}

TEST_F(SkeletonTest, AdvancesOnlyWhileInTheRunningSceneAtItsTimeScale) {
    Scene* scene = Scene::create();
    runScene(scene);
    SkeletonAnimation* s = load();
    // The skeleton spends many frames without a parent, where the scene holds no reference to it.
    // This reference keeps it alive until the release() at the end, and the two must stay paired.
    s->retain();
    // "fade" lasts 2 s, longer than the 1.5 s reached here, so the times are read within the first
    // loop.
    s->setAnimation(0, "fade", true);
    frames(30);
    EXPECT_FLOAT_EQ(s->getCurrent(0)->getTrackTime(), 0.0f);  // not in the scene yet

    scene->addChild(s);
    frames(30);
    EXPECT_NEAR(s->getCurrent(0)->getTrackTime(), 0.5f, 0.001f);

    s->removeFromParent();  // with cleanup
    frames(30);
    // Removal stops the clock but keeps the track and its time; adding the skeleton again carries
    // on from 0.5 s.
    EXPECT_NEAR(s->getCurrent(0)->getTrackTime(), 0.5f, 0.001f);

    scene->addChild(s);
    s->setTimeScale(2.0f);
    frames(30);
    // 30 frames at double speed add 1.0 s to the 0.5 s already played.
    EXPECT_NEAR(s->getCurrent(0)->getTrackTime(), 1.5f, 0.001f);
    s->setTimeScale(-1.0f);  // refused
    EXPECT_FLOAT_EQ(s->getTimeScale(), 2.0f);
    s->release();
}

// --- posing ------------------------------------------------------------------------------------------

TEST_F(SkeletonTest, BonesFollowKeysLinearlyAndComposeParentToChild) {
    SkeletonAnimation* s = load();
    // The bone pointers are taken once and read after every update: posing changes the bones in
    // place.
    const SkeletonBone* arm = s->findBone("arm");
    const SkeletonBone* body = s->findBone("body");
    struct Case {
        bool loop;
        float time, armRotation, bodyX, bodyY, bodyScaleX;
    };
    // Keys are offsets or factors on the setup pose. At a quarter of "wave" the arm is at 90 / 4 =
    // 22.5 degrees, the body's y is 20 - 20 / 4 = 15 and its x scale is 1 + 1 / 4 = 1.25.
    const Case cases[] = {
        {false, 0.0f, 0.0f, 0.0f, 20.0f, 1.0f},   {false, 0.25f, 22.5f, 2.5f, 15.0f, 1.25f},
        {false, 1.0f, 90.0f, 10.0f, 0.0f, 2.0f},  {false, 2.5f, 90.0f, 10.0f, 0.0f, 2.0f},  // held at the end
        {true, 1.25f, 22.5f, 2.5f, 15.0f, 1.25f},  // wrapped into the second loop
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "t=" << c.time << " loop=" << c.loop);
        // Setting the animation again starts it from 0, so each case's time counts from the start
        // whatever the case before it did.
        s->setAnimation(0, "wave", c.loop);
        s->update(c.time);
        EXPECT_NEAR(arm->getRotation(), c.armRotation, 1e-4);
        EXPECT_NEAR(body->getX(), c.bodyX, 1e-4);
        EXPECT_NEAR(body->getY(), c.bodyY, 1e-4);
        EXPECT_NEAR(body->getScaleX(), c.bodyScaleX, 1e-4);
    }
    s->setAnimation(0, "wave", false);
    s->update(1.0f);
    // At the end: body at (10, 0) scaled (2, 0.5); the arm 30 along the body's x, turned 90
    // degrees clockwise, so its own +x points down the screen.
    Vec2 origin = arm->getWorldTransform().apply(Vec2(0, 0));
    // The arm's origin is the body's x of 10 plus 30 times the x scale of 2, so 70. A unit along
    // the arm points down after the turn and is then halved by the body's y scale of 0.5, hence
    // -0.5 rather than -1.
    Vec2 along = arm->getWorldTransform().apply(Vec2(1, 0));
    EXPECT_NEAR(origin.x, 70.0f, 1e-4);
    EXPECT_NEAR(origin.y, 0.0f, 1e-4);
    EXPECT_NEAR(along.x, 70.0f, 1e-4);
    EXPECT_NEAR(along.y, -0.5f, 1e-4);

    // A stepped key holds until the next key.
    s->setAnimation(0, "still_1", false);
    // Still before the key at 0.25 s. A linear curve would give 18 degrees here, so the 10 shows
    // that the step holds.
    s->update(0.2f);
    EXPECT_FLOAT_EQ(arm->getRotation(), 10.0f);
    // Now at 0.3 s, past the last key, whose 20 degrees hold for the rest of the animation.
    s->update(0.1f);
    EXPECT_FLOAT_EQ(arm->getRotation(), 20.0f);
}

TEST_F(SkeletonTest, SlotColourAndAttachmentTimelines) {
    SkeletonAnimation* s = load();
    SkeletonSlot* body = s->findSlot("body");
    s->setAnimation(0, "fade", false);
    // Halfway between white and transparent red: red stays at 1 while green and alpha are at 0.5.
    s->update(1.0f);
    EXPECT_NEAR(body->color.r, 1.0f, 1e-4);
    EXPECT_NEAR(body->color.g, 0.5f, 1e-4);
    EXPECT_NEAR(body->color.a, 0.5f, 1e-4);

    SkeletonSlot* arm = s->findSlot("arm");
    s->setAnimation(0, "grab", false);
    // The times are steps that add up to 0.25, 0.5, 0.6 and 0.75 s. Attachments switch without
    // blending, and a key counts from its own time on: "fist" is there at 0.5 s and the null key
    // empties the slot at 0.75 s.
    const std::pair<float, const char*> steps[] = {{0.25f, "hand"}, {0.25f, "fist"}, {0.1f, "fist"}, {0.15f, ""}};
    for (const auto& [dt, name] : steps) {
        s->update(dt);
        EXPECT_EQ(arm->getAttachmentName(), name);
    }
    EXPECT_EQ(arm->getAttachment(), nullptr);
    // Unkeyed values keep what the last animation left; the setup pose puts them back.
    s->setAnimation(0, "talk", true);
    EXPECT_EQ(arm->getAttachmentName(), "");
    EXPECT_NEAR(body->color.a, 0.5f, 1e-4);
    // Slots return to the setup pose without touching the track, so "talk" goes on playing.
    s->setSlotsToSetupPose();
    EXPECT_EQ(arm->getAttachmentName(), "hand");
    EXPECT_FLOAT_EQ(body->color.a, 1.0f);
}

TEST_F(SkeletonTest, SetupPoseResetsBonesAndSlotsSeparately) {
    SkeletonAnimation* s = load();
    // Both marks get the opposite of their setup alpha, 1 for m_1 and 0 for m_2, so a reset of
    // either shows.
    s->findSlot("m_1")->color.a = 0.0f;
    s->findSlot("m_2")->color.a = 1.0f;
    s->setAnimation(0, "wave", false);
    s->update(1.0f);
    // Undoes what "wave" did to the bones, a 90 degree turn of the arm and a body lowered to y 0,
    // and leaves slot colours alone.
    s->setBonesToSetupPose();
    EXPECT_FLOAT_EQ(s->findBone("arm")->getRotation(), 0.0f);
    EXPECT_FLOAT_EQ(s->findBone("body")->getY(), 20.0f);
    EXPECT_FLOAT_EQ(s->findSlot("m_1")->color.a, 0.0f);  // code's colours stay
    s->setToSetupPose();
    EXPECT_FLOAT_EQ(s->findSlot("m_1")->color.a, 1.0f);
    EXPECT_FLOAT_EQ(s->findSlot("m_2")->color.a, 0.0f);
    EXPECT_EQ(current(s), "wave");  // tracks are untouched
}

TEST_F(SkeletonTest, SkinsReplaceAttachmentsAndFallBackToDefault) {
    SkeletonAnimation* s = load();
    EXPECT_TRUE(s->setSkin("b2"));
    EXPECT_EQ(s->getSkinName(), "b2");
    EXPECT_EQ(region(s, "body"), "body_green");
    EXPECT_EQ(region(s, "arm"), "hand");  // b2 has no arm: default's

    clearEvents();
    // A refused skin leaves the current one in use, and asking for it twice gives a single log
    // line.
    EXPECT_FALSE(s->setSkin("b9"));
    EXPECT_FALSE(s->setSkin("b9"));
    EXPECT_EQ(s->getSkinName(), "b2");
    EXPECT_EQ(region(s, "body"), "body_green");
    std::vector<std::string> lines = logs();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("'b9'"), std::string::npos);

    EXPECT_TRUE(s->setSkin("default"));
    EXPECT_EQ(region(s, "body"), "body");
    // Attachments are shown by name through the skin; unknown ones are refused.
    EXPECT_TRUE(s->setAttachment("arm", "fist"));
    EXPECT_EQ(region(s, "arm"), "fist");
    // "mark" does exist, but under slots m_1 and m_2. Attachments are looked up per slot, so the
    // arm cannot show it and keeps "fist".
    EXPECT_FALSE(s->setAttachment("arm", "mark"));
    EXPECT_EQ(s->findSlot("arm")->getAttachmentName(), "fist");
}

// --- drawing, bounding box and dump ---------------------------------------------------------------------

class SkeletonDrawTest : public SkeletonTest {
protected:
    // Draws the running scene and returns the pixel at design point (x, y).
    Color4B pixelAt(float x, float y) {
        // Created at the first call and kept for the rest of the test. One design unit is one
        // pixel at this size, so expected positions can be read straight from the layout.
        if (!_renderer) _renderer = Renderer::createSoftware(1024, 768);
        _renderer->beginFrame({0, 0, 0, 255});
        // Draws the pose as it is and advances no time, so changes made by code stay visible until
        // the next update.
        _renderer->drawNodeTree(Director::getInstance()->getRunningScene(), AffineTransform::identity());
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        EXPECT_TRUE(_renderer->readPixels(px, w, h));
        // Pixels come back with the top row first while design y grows upwards, so the row is
        // flipped. At 1024 x 768 the point (200, 220) is in row 767 - 220 = 547, and each pixel
        // takes four bytes.
        size_t i = (size_t(h - 1 - int(y)) * size_t(w) + size_t(x)) * 4;
        return {px[i], px[i + 1], px[i + 2], px[i + 3]};
    }

    static constexpr Color4B kBlack{0, 0, 0, 255}, kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kGreen{0, 255, 0, 255};
    std::unique_ptr<Renderer> _renderer;
};

TEST_F(SkeletonDrawTest, DrawsEachPictureWhereItsBonePutsIt) {
    SkeletonAnimation* s = loadInScene();
    // Setup pose, skeleton origin at (200, 200): body 40 x 40 around (200, 220), hand 16 x 16
    // around (240, 220) over it, m_1's mark 8 x 8 around (150, 200); m_2 is transparent.
    EXPECT_EQ(pixelAt(200, 220), kRed);
    // The arm bone is at x 30 and the hand 10 further, giving 240. The hand spans 232 to 248,
    // clear of the body's right edge at 220.
    EXPECT_EQ(pixelAt(240, 220), kBlue);
    EXPECT_EQ(pixelAt(150, 200), kBlue);
    // The body ends at y 240, so this point lies just above it.
    EXPECT_EQ(pixelAt(200, 245), kBlack);
    EXPECT_EQ(pixelAt(215, 220), kRed);

    // End of "wave": body (10, 0) scaled (2, 0.5) -> 80 x 20 around (210, 200); the arm
    // turned 90 degrees clockwise hangs its hand 32 x 8 around (270, 195).
    s->setAnimation(0, "wave", false);
    s->update(1.0f);
    // The stretched body covers x 170 to 250 and y 190 to 210. This point is inside only because
    // of the double width, and the next one, at y 215, is outside only because of the halved
    // height.
    EXPECT_EQ(pixelAt(180, 205), kRed);
    EXPECT_EQ(pixelAt(200, 215), kBlack);
    EXPECT_EQ(pixelAt(260, 195), kBlue);
    // The hand covers x 254 to 286 and y 191 to 199. At its unscaled width of 16 it would end at
    // 278 and miss this point.
    EXPECT_EQ(pixelAt(282, 193), kBlue);
    EXPECT_EQ(pixelAt(270, 205), kBlack);
    EXPECT_EQ(pixelAt(240, 220), kBlack);

    // The node's own transform applies on top: mirrored about its position.
    s->setToSetupPose();
    s->setScaleX(-1.0f);
    // Mirroring about x 200 moves the hand from 240 to 160 and the mark from 150 to 250, leaving
    // the hand's old place empty.
    EXPECT_EQ(pixelAt(160, 220), kBlue);
    EXPECT_EQ(pixelAt(250, 200), kBlue);
    EXPECT_EQ(pixelAt(240, 220), kBlack);
}

TEST_F(SkeletonDrawTest, SlotColourNodeOpacityVisibilityAndSkin) {
    SkeletonAnimation* s = loadInScene();
    s->findSlot("m_1")->color.a = 0.0f;
    s->findSlot("m_2")->color.a = 1.0f;  // the same picture on the same spot
    EXPECT_EQ(pixelAt(150, 200), kBlue);
    // With both marks transparent the spot is black, so the blue seen before came from m_2 alone.
    s->findSlot("m_2")->color.a = 0.0f;
    EXPECT_EQ(pixelAt(150, 200), kBlack);

    s->findSlot("body")->color = Color4F{1, 1, 1, 0.5f};
    Color4B half = pixelAt(200, 220);
    // Red at half alpha over black is about 127.5; the margin allows for rounding in the blend.
    EXPECT_NEAR(half.r, 128, 3);
    EXPECT_EQ(half.g, 0);
    // Back to opaque before the node's opacity is tested, so the two effects are not mixed.
    s->findSlot("body")->color = Color4F{1, 1, 1, 1};
    s->setOpacity(128);
    EXPECT_NEAR(pixelAt(240, 220).b, 128, 3);
    s->setOpacity(255);

    s->setSkin("b2");
    EXPECT_EQ(pixelAt(200, 220), kGreen);

    s->setVisible(false);
    EXPECT_EQ(pixelAt(200, 220), kBlack);
    EXPECT_EQ(pixelAt(240, 220), kBlack);
}

TEST_F(SkeletonDrawTest, EmptySkeletonDrawsNothing) {
    Scene* scene = Scene::create();
    auto* s = SkeletonAnimation::createWithJsonFile("absent.json", "tilko.atlas", 1.0f);
    s->setPosition(200, 200);
    scene->addChild(s);
    runScene(scene);
    if (!_renderer) _renderer = Renderer::createSoftware(1024, 768);
    _renderer->beginFrame({0, 0, 0, 255});
    _renderer->drawNodeTree(scene, AffineTransform::identity());
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(_renderer->readPixels(px, w, h));
    // Looks at the whole picture, as a stray draw could land anywhere. Alpha is left out of the
    // sum because the cleared background is itself opaque.
    for (size_t i = 0; i < px.size(); i += 4) ASSERT_EQ(px[i] + px[i + 1] + px[i + 2], 0) << "pixel " << i / 4;
    EXPECT_EQ(s->getContentSize(), Size(0, 0));
}

TEST_F(SkeletonTest, BoundingBoxCoversThePicturesOfTheCurrentPose) {
    SkeletonAnimation* s = loadInScene();
    // Pictures from x 146 (m_1's mark) to 248 (the hand), y 196 to 240 (the body).
    Rect box = s->getBoundingBox();
    // The mark's centre is 50 left of the node and it is 8 wide, so its left edge is 200 - 50 - 4
    // = 146. The hand's right edge is 200 + 40 + 8 = 248.
    EXPECT_NEAR(box.getMinX(), 146, 1e-3);
    EXPECT_NEAR(box.getMaxX(), 248, 1e-3);
    EXPECT_NEAR(box.getMinY(), 196, 1e-3);
    EXPECT_NEAR(box.getMaxY(), 240, 1e-3);
    EXPECT_EQ(s->getPosition(), Vec2(200, 200));
    // It follows the pose and the node's scale.
    s->setAnimation(0, "wave", false);
    s->update(1.0f);
    // Scaling works about the node's position, so distances from (200, 200) are halved: the right
    // edge 286 becomes 243 and the bottom 190 becomes 195.
    s->setScale(0.5f);
    box = s->getBoundingBox();
    EXPECT_NEAR(box.getMaxX(), 200 + 0.5f * 86, 1e-3);   // the hand reaches 286 at full size
    EXPECT_NEAR(box.getMinY(), 200 + 0.5f * -10, 1e-3);  // the flattened body's bottom, 190
}

TEST_F(SkeletonTest, DescribeGivesTrackZeroSkinAndSlotAlphas) {
    SkeletonAnimation* s = load();
    s->setAnimation(0, "talk", true);
    s->addAnimation(0, "still_1", true, 0);
    s->addAnimation(0, "wave", false, 0);
    // Track 1 plays too, but the dump reports track 0 only, so "fade" must not appear below.
    s->setAnimation(1, "fade", false);
    s->setSkin("b2");
    s->findSlot("m_1")->color.a = 0.25f;
    nlohmann::ordered_json fields;
    s->describe(fields);
    // Comparing the dumped text also checks the order of the fields, which ordered_json keeps as
    // inserted. m_2 shows its setup alpha of 0 and m_1 the value set by code.
    EXPECT_EQ(fields.dump(), nlohmann::ordered_json::parse(R"({"animation": "talk", "loop": true,
        "queued": ["still_1", "wave"], "skin": "b2", "slots": {"body": 1.0, "arm": 1.0, "m_1": 0.25, "m_2": 0.0}})")
                                 .dump());
    s->clearTracks();
    // The same object is filled again, so this also checks that old values are overwritten: the
    // name, the loop flag and the queue of the cleared track do not linger.
    s->describe(fields);
    EXPECT_EQ(fields["animation"], "");
    EXPECT_EQ(fields["loop"], false);
    EXPECT_TRUE(fields["queued"].empty());
}

}  // namespace
