// The window's pointers: touch-screen and touchpad fingers and the mouse, each its own
// touch, as a listener in the running scene sees them.
#include <SDL2/SDL.h>

#include "TestSupport.h"
#include "WindowTouches.h"

using namespace eng;

namespace {
class WindowTouchesTest : public testing_support::RunningSceneTest {
protected:
    void SetUp() override {
        RunningSceneTest::SetUp();
        auto* l = EventListenerTouchOneByOne::create();
        auto note = [this](const char* phase) {
            return [this, phase](Touch* t) {
                Vec2 p = t->getLocationInView();
                seen.push_back(std::string(phase) + " " + std::to_string(t->getId()) + " " + std::to_string(int(p.x)) +
                               "," + std::to_string(int(p.y)));
            };
        };
        l->onTouchBegan = [this, note](Touch* t) {
            note("down")(t);
            return true;
        };
        l->onTouchMoved = note("move");
        l->onTouchEnded = note("up");
        l->onTouchCancelled = note("cancel");
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, scene);
    }
    void feed(const SDL_Event& e) { input.handle(e, Director::getInstance(), Size(1024, 768)); }
    void finger(Uint32 type, SDL_TouchID device, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = device;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        feed(e);
    }
    void mouse(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.which = which;
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.which = which;
            e.button.button = button;
            e.button.x = x;
            e.button.y = y;
        }
        feed(e);
    }
    std::vector<std::string> take() {
        frames(1);
        auto out = seen;
        seen.clear();
        return out;
    }
    WindowTouches input;
    std::vector<std::string> seen;
};
using V = std::vector<std::string>;
}  // namespace

TEST_F(WindowTouchesTest, TwoFingersAndTheMouseAreThreeTouches) {
    finger(SDL_FINGERDOWN, 7, 1001, 0.25f, 0.5f);
    finger(SDL_FINGERDOWN, 7, 1002, 0.75f, 0.5f);
    mouse(SDL_MOUSEBUTTONDOWN, 100, 200);
    EXPECT_EQ(take(), (V{"down 1 256,384", "down 2 768,384", "down 0 100,200"}));
    EXPECT_EQ(input.down(), 3u);
    finger(SDL_FINGERMOTION, 7, 1002, 0.5f, 0.25f);
    mouse(SDL_MOUSEMOTION, 110, 210);
    finger(SDL_FINGERUP, 7, 1001, 0.25f, 0.5f);
    EXPECT_EQ(take(), (V{"move 2 512,192", "move 0 110,210", "up 1 256,384"}));
    // A finger coming down now takes the freed id 1; a second device's finger is its own.
    finger(SDL_FINGERDOWN, 7, 1003, 0.0f, 0.0f);
    finger(SDL_FINGERDOWN, 9, 1002, 1.0f, 1.0f);
    EXPECT_EQ(take(), (V{"down 1 0,0", "down 3 1024,768"}));
}

TEST_F(WindowTouchesTest, WhatSdlMakesUpAndWhatDoesNotMatterIsIgnored) {
    finger(SDL_FINGERDOWN, 7, 1, 0.5f, 0.5f);
    mouse(SDL_MOUSEBUTTONDOWN, 512, 384, SDL_TOUCH_MOUSEID);  // the same finger, as a mouse
    mouse(SDL_MOUSEMOTION, 520, 384, SDL_TOUCH_MOUSEID);
    finger(SDL_FINGERDOWN, SDL_MOUSE_TOUCHID, 1, 0.1f, 0.1f);  // the mouse, as a finger
    mouse(SDL_MOUSEBUTTONDOWN, 5, 5, 0, SDL_BUTTON_MIDDLE);
    mouse(SDL_MOUSEMOTION, 6, 6);                 // no button held
    finger(SDL_FINGERMOTION, 7, 99, 0.2f, 0.2f);  // a finger that never came down
    finger(SDL_FINGERDOWN, 7, 1, 0.6f, 0.6f);     // down twice
    EXPECT_EQ(take(), (V{"down 1 512,384"}));
}

// The right button puts a finger down that stays where it was pressed while the left one
// taps and drags, until the right button is pressed again.
TEST_F(WindowTouchesTest, TheRightButtonHoldsASecondFingerUntilPressedAgain) {
    mouse(SDL_MOUSEBUTTONDOWN, 100, 600, 0, SDL_BUTTON_RIGHT);
    mouse(SDL_MOUSEBUTTONUP, 100, 600, 0, SDL_BUTTON_RIGHT);
    mouse(SDL_MOUSEMOTION, 300, 300);  // the pointer goes on, the finger stays
    EXPECT_EQ(take(), (V{"down 1 100,600"}));
    ASSERT_TRUE(input.heldFinger());
    EXPECT_EQ(int(input.heldFinger()->x), 100);
    EXPECT_EQ(int(input.heldFinger()->y), 600);
    EXPECT_EQ(input.down(), 1u);

    mouse(SDL_MOUSEBUTTONDOWN, 900, 600);
    mouse(SDL_MOUSEMOTION, 905, 600);
    mouse(SDL_MOUSEBUTTONUP, 905, 600);
    finger(SDL_FINGERDOWN, 7, 1001, 0.5f, 0.5f);  // a real finger takes the next free id
    EXPECT_EQ(take(), (V{"down 0 900,600", "move 0 905,600", "up 0 905,600", "down 2 512,384"}));
    EXPECT_EQ(input.down(), 2u);

    mouse(SDL_MOUSEBUTTONDOWN, 700, 100, 0, SDL_BUTTON_RIGHT);  // lifted where it was held
    EXPECT_EQ(take(), (V{"up 1 100,600"}));
    EXPECT_FALSE(input.heldFinger());
    mouse(SDL_MOUSEBUTTONDOWN, 20, 30, 0, SDL_BUTTON_RIGHT);  // and down again, with the freed id
    EXPECT_EQ(take(), (V{"down 1 20,30"}));
}

TEST_F(WindowTouchesTest, LosingTheFocusCancelsEveryTouchStillDown) {
    finger(SDL_FINGERDOWN, 7, 1, 0.5f, 0.5f);
    mouse(SDL_MOUSEBUTTONDOWN, 10, 20);
    mouse(SDL_MOUSEBUTTONDOWN, 30, 40, 0, SDL_BUTTON_RIGHT);
    take();
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    EXPECT_FALSE(input.handle(e, Director::getInstance(), Size(1024, 768)));  // the window's own handling goes on
    EXPECT_EQ(take(), (V{"cancel 0 10,20", "cancel 2 30,40", "cancel 1 512,384"}));
    EXPECT_EQ(input.down(), 0u);
    EXPECT_FALSE(input.heldFinger());
    finger(SDL_FINGERUP, 7, 1, 0.5f, 0.5f);  // the lift that follows is no longer news
    mouse(SDL_MOUSEBUTTONUP, 10, 20);
    EXPECT_TRUE(take().empty());
}
