// Shared fixture of the tracing game's tests and its number picker's: the mini-game fixture
// with the mascot's tracing animations, the buttons, hand and marker pictures, and the clips
// whose timing the tests read (introductions, numbers, praise, completion, scribble).
#pragma once

#include <string>

#include "MiniGameFixture.h"
#include "core/AssetManifest.h"
#include "core/ClipDurations.h"

namespace testing_support {

class TracingFixture : public MiniGameTest {
protected:
    void SetUp() override {
        MiniGameTest::SetUp();
        writeFrontMascot({{"hand_right_3_talk", 1.5f}, {"hand_right_2_talk", kTalkLoop}, {"talk", kTalkLoop}});
        writePicture("btn_next.png", 112, 112);
        writePicture("btn_back.png", 112, 112);
        writePicture("btn_close.png", 80, 80);
        writePicture("overlay.png", 64, 48);
        writePicture("abc_write_hand.png", 120, 140);
        writePicture("touchImgae.png", 40, 40);
        for (int k = 1; k <= 9; ++k) writePicture(assets::kTraceTree(k), 40, 60);
        for (int k = 1; k <= 3; ++k) writePicture(assets::kTraceCloud(k), 60, 30);
        for (const char* bg : {"123_write_bg_1.png", "123_write_bg_2.png", "bg_select_number.png"})
            writePicture(bg, 64, 48);
        for (int k = 1; k <= 20; ++k) {
            writePicture(assets::kSelectNumber(k), 88, 88);
            writeWav(std::to_string(k) + ".mp3", 3.0);
        }
        for (const char* clip :
             {assets::kTracingIntroductions[1], assets::kTracingIntroductions[2], "write.mp3", "1_nw_write.mp3",
              "all_complete.mp3", "btn.mp3", "1_nw_Select a number.mp3", "happy_6.mp3", "happy_7.mp3"})
            writeWav(clip, 6.0);
        for (int i = 1; i <= 19; ++i) writeWav(kAppreciationClips[i], 3.0);
        for (int k = 1; k <= 5; ++k) writeWav(kCompletionClips[k].file, 3.0);
        writeParticles("FullScreen.plist", -1.0f);
        writeParticles("GameComplete2.plist", 1.0f);
        WhichGameMiniGame = 1;  // as the world map's tracing house leaves it
    }

    /// The praise clips (the 19 of the stroke praise) played so far, from `fromFrame` on.
    std::vector<Played> praises(long long fromFrame = 0) const {
        std::vector<Played> out;
        for (const Played& p : played())
            for (int i = 1; i <= 19; ++i)
                if (p.frame >= fromFrame && p.file == kAppreciationClips[i]) out.push_back(p);
        return out;
    }
    /// Scene events (class names) in order.
    std::vector<std::string> sceneNames() const {
        std::vector<std::string> out;
        for (const Event& e : events("scene")) out.push_back(e.fields["name"]);
        return out;
    }
};

}  // namespace testing_support
