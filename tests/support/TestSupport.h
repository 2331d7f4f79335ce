// Shared test helpers: a fresh engine per test, frame stepping, touches through the
// device path, trace capture and small fixture pictures.
#pragma once

#include <eng/eng.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

using Json = eng::trace::Json;

/// One trace event as recorded: kind, fields, and the frame it happened in.
struct Event {
    std::string ev;
    Json fields;
    uint64_t frame;
    double t;
};

/// Fresh director (headless 1024 x 768 view, design 1024 x 768), recording audio,
/// textures read from a per-test temporary folder, trace events captured, seed 1.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Runs n frames of 1/60 s.
    void frames(int n);
    /// Runs whole frames for at least `seconds`.
    void seconds(double s);
    /// Finger events at GL (design) coordinates; delivered in the next frame.
    void down(float x, float y, int id = 0);
    void move(float x, float y, int id = 0);
    void up(float x, float y, int id = 0);
    void cancel(float x, float y, int id = 0);
    /// down, one frame, up, one frame.
    void tap(float x, float y);

    /// Runs `scene` as the running scene and steps one frame so it is entered.
    void runScene(eng::Scene* scene);

    /// Writes a PNG fixture of w x h into the asset folder, filled with `fill`, with a
    /// transparent border of `border` pixels.
    std::string writePicture(const std::string& name, int w, int h, eng::Color4B fill = {255, 0, 0, 255},
                             int border = 0);
    /// Writes a silent 16-bit mono 22050 Hz WAV clip of the given length.
    void writeWav(const std::string& name, double seconds);
    /// Writes any bytes into the asset folder (broken files, clips).
    void writeFile(const std::string& name, const std::string& bytes);

    /// Events of one kind, in order.
    std::vector<Event> events(const std::string& ev) const;
    /// Files of the `effect` events, in order.
    std::vector<std::string> effectFiles() const;
    /// Frame of the first `effect` event for `file` (-1 when none).
    long long effectFrame(const std::string& file) const;
    void clearEvents() { _events.clear(); }

    std::filesystem::path _assets;
    std::vector<Event> _events;
};

/// A node in a running scene: `scene` runs (entered, one frame stepped) and `node` is its
/// child, so actions, schedules and listeners on `node` work from the first frame.
class RunningSceneTest : public EngineTest {
protected:
    void SetUp() override;

    eng::Scene* scene = nullptr;
    eng::Node* node = nullptr;
};

/// A node that counts how many of its kind are alive, to see what is freed when.
class CountedNode : public eng::Node {
public:
    static CountedNode* create();
    ~CountedNode() override { --alive; }
    static int alive;

protected:
    CountedNode() { ++alive; }
};

/// Writes a w x h PNG filled with `fill`, with a transparent margin of `border` pixels, making
/// its folder as needed (a test's pictures, and the stand-ins of a pack).
void writePng(const std::filesystem::path& file, int w, int h, eng::Color4B fill, int border = 0);
/// The bytes of a silent 16-bit mono 22050 Hz WAV clip of the given length; the engine reads a
/// clip by its content, whatever its name.
std::string silentWav(double seconds);
/// The whole file as bytes; empty when it cannot be read.
std::string readFile(const std::filesystem::path& file);
/// What a program run by runProgram did: its exit status (128 + the signal when one ended it;
/// -1 when it was killed for running over its time) and its peak resident memory in kB.
struct ProgramOutcome {
    int status = -1;
    long peakKB = 0;
};
/// Runs a program (argv[0] a path) with SDL's dummy drivers, standard input from /dev/null and
/// its standard output and error into `output` (thrown away when empty); kills it after `limit`.
ProgramOutcome runProgram(const std::vector<std::string>& args, const std::filesystem::path& output = {},
                          std::chrono::seconds limit = std::chrono::seconds(600));
/// A small particle file: at most 20 particles of size 4, 20 a second, each living 0.5 s,
/// emitting for `duration` seconds (as written in the file; "-1" for ever).
std::string smallParticles(const std::string& duration);

/// Log lines of the trace that contain `text`.
int logLinesWith(const std::vector<Event>& logs, const std::string& text);

}  // namespace testing_support
