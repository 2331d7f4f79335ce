// Scheduler: per-frame updates, timers, one-shots, keys, order within a frame.
#include "TestSupport.h"

using namespace eng;

namespace {
class SchedulerTest : public testing_support::RunningSceneTest {};

struct Ticker : Node {
    static Ticker* create() {
        auto* t = new Ticker();
        t->autorelease();
        return t;
    }
    void update(float dt) override {
        ++count;
        last = dt;
    }
    int count = 0;
    float last = 0;
};
}  // namespace

TEST_F(SchedulerTest, OnceAfterDelayFiresInTheFrameTheDelayIsReached) {
    uint64_t at = 0;
    uint64_t start = Director::getInstance()->getTotalFrames();
    node->scheduleOnce([&](float) { at = Director::getInstance()->getTotalFrames(); }, 3.0f, "once");
    seconds(4);
    EXPECT_EQ(at - start, 180u);  // 3 s later to the frame
    EXPECT_FALSE(node->isScheduled("once"));
}

TEST_F(SchedulerTest, IntervalTimersRepeatAndUnscheduleByKey) {
    std::vector<uint64_t> fired;
    node->schedule([&](float) { fired.push_back(Director::getInstance()->getTotalFrames()); }, 0.5f, "tick");
    seconds(2.01);
    ASSERT_EQ(fired.size(), 4u);
    EXPECT_EQ(fired[1] - fired[0], 30u);
    node->unschedule("tick");
    seconds(1);
    EXPECT_EQ(fired.size(), 4u);
}

TEST_F(SchedulerTest, RepeatCountAndDelay) {
    int n = 0;
    node->schedule([&](float) { ++n; }, 0.1f, 2, 1.0f, "r");  // first after 1 s, then 2 more
    seconds(0.9);
    EXPECT_EQ(n, 0);
    seconds(1);
    EXPECT_EQ(n, 3);
}

TEST_F(SchedulerTest, PerFrameUpdateGetsTheFrameTime) {
    Ticker* t = Ticker::create();
    scene->addChild(t);
    t->scheduleUpdate();
    frames(5);
    EXPECT_EQ(t->count, 5);
    EXPECT_FLOAT_EQ(t->last, 1.0f / 60.0f);
    t->unscheduleUpdate();
    frames(2);
    EXPECT_EQ(t->count, 5);
}

TEST_F(SchedulerTest, CallbackMayUnscheduleItselfAndScheduleAnother) {
    int a = 0, b = 0;
    node->schedule(
        [&](float) {
            ++a;
            node->unschedule("a");
            node->scheduleOnce([&](float) { ++b; }, 0.0f, "b");
        },
        0.0f, "a");
    frames(3);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
}

TEST_F(SchedulerTest, BackgroundStopsTheFrameLoop) {
    int n = 0;
    node->schedule([&](float) { ++n; }, 0.0f, "tick");
    frames(2);
    Director::getInstance()->stopAnimation();
    frames(10);
    EXPECT_EQ(n, 2);
    Director::getInstance()->startAnimation();
    frames(1);
    EXPECT_EQ(n, 3);
}

TEST_F(SchedulerTest, CallbacksAreToldTheTimeSinceTheirLastCall) {
    const float frame = 1.0f / 60.0f;
    struct Case {
        float interval, delay;
        std::vector<float> first;  // the arguments of the first calls
    };
    const Case cases[] = {
        {0.0f, 0.0f, {frame, frame, frame}},    // every frame: the frame's time from the first call
        {0.004f, 0.0f, {frame, frame, frame}},  // shorter than a frame: once a frame, the frame's time
        {0.5f, 0.0f, {0.5f, 0.5f}},             // longer: the interval that passed
        {0.0f, 1.0f, {1.0f, frame, frame}},     // after a delay, then every frame
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "interval " << c.interval << " delay " << c.delay);
        std::vector<float> got;
        node->schedule([&](float dt) { got.push_back(dt); }, c.interval, Scheduler::REPEAT_FOREVER, c.delay, "t");
        seconds(2.1);
        node->unschedule("t");
        ASSERT_GE(got.size(), c.first.size());
        for (size_t i = 0; i < c.first.size(); ++i) EXPECT_NEAR(got[i], c.first[i], 1e-4) << "call " << i;
    }
    float once = -1;
    node->scheduleOnce([&](float dt) { once = dt; }, 0.75f, "once");
    seconds(1);
    EXPECT_NEAR(once, 0.75f, 1e-4);
}

TEST_F(SchedulerTest, SchedulingAKeyAgainReplacesItAndRestartsItsClock) {
    std::vector<std::string> fired;
    node->scheduleOnce([&](float) { fired.push_back("old"); }, 1.0f, "k");
    seconds(0.5);
    node->scheduleOnce([&](float) { fired.push_back("new"); }, 1.0f, "k");
    seconds(0.75);  // 1.25 s after the first schedule: the old countdown would have fired
    EXPECT_TRUE(fired.empty());
    seconds(0.5);
    EXPECT_EQ(fired, (std::vector<std::string>{"new"}));

    // A repeating timer rescheduled from its own callback takes the new interval at once.
    std::vector<uint64_t> at;
    node->schedule(
        [&](float) {
            at.push_back(Director::getInstance()->getTotalFrames());
            if (at.size() == 1)
                node->schedule([&](float) { at.push_back(Director::getInstance()->getTotalFrames()); }, 1.0f, "r");
        },
        0.25f, "r");
    seconds(2.6);
    ASSERT_EQ(at.size(), 3u);
    EXPECT_NEAR(double(at[1] - at[0]), 61, 1);  // the new clock starts in the next frame
    EXPECT_EQ(at[2] - at[1], 60u);
}
