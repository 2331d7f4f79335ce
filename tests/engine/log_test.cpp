// The engine's log: debug lines go to standard error and the trace; warnings and quiet lines
// (the machine's matters, a library's chatter) go to standard error only, quiet ones only
// with verbose logging, and never into the trace.
#include <eng/Log.h>

#include "TestSupport.h"

using testing_support::EngineTest;

class LogTest : public EngineTest {
protected:
    void TearDown() override {
        eng::setLogVerbose(false);
        EngineTest::TearDown();
    }
    /// What `write` puts on standard error.
    template <typename F>
    static std::string stderrOf(F write) {
        eng::setLogToStderr(true);
        ::testing::internal::CaptureStderr();
        write();
        std::string out = ::testing::internal::GetCapturedStderr();
        eng::setLogToStderr(false);
        return out;
    }
};

TEST_F(LogTest, WarningsAndQuietLinesStayOutOfTheTrace) {
    EXPECT_EQ(stderrOf([] { eng::logTag("main", "a line of the game"); }), "main: a line of the game\n");
    EXPECT_EQ(events("log").size(), 1u);

    EXPECT_EQ(stderrOf([] { eng::logWarning("video", "no preset %s", "veryfast"); }), "video: no preset veryfast\n");
    EXPECT_EQ(stderrOf([] { eng::logQuiet("ffmpeg", "[libx264] frame I:%d", 3); }), "");
    eng::setLogVerbose(true);
    EXPECT_EQ(stderrOf([] { eng::logQuiet("ffmpeg", "[libx264] frame I:%d", 3); }), "ffmpeg: [libx264] frame I:3\n");
    EXPECT_EQ(events("log").size(), 1u);  // only the game's line
}
