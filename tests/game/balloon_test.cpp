// Balloon pop: the physics world (walls, bouncing balloons, the mascot's obstacle, the push),
// the numbers on the balloons, the introduction, pops and wrong taps, the win with its
// fly-off and overlay, next, and ten minutes of balloons staying sound.
#include <eng/Label.h>
#include <eng/ParticleSystem.h>
#include <eng/Physics.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "MiniGameFixture.h"
#include "core/ClipDurations.h"
#include "core/MiniGameFrame.h"
#include "games/BallonPop.h"
#include "screens/CloseClass.h"

using namespace eng;
using testing_support::MiniGameTest;

namespace {
// The same string names the file that SetUp writes and the clip the introduction test looks up, so
// the two cannot drift apart.
constexpr const char* kIntro = "4_tn_Lets pop out all the balloons with number.mp3";
// Size of the balloon pictures in points. Expected values derive from it: the circle's radius is
// 160 / 4 = 40 and the number sits at the picture's middle, (80, 100).
constexpr float kBalloonW = 160, kBalloonH = 200;

// Fixture that writes the pictures, sounds and particle files, starts a game with seed 1 and
// offers helpers for finding and tapping balloons. The helpers read the running game on each call,
// because the balloons move between frames.
class BalloonTest : public MiniGameTest {
protected:
    // The files are written before startGame at the end, so that the scene finds them while it is
    // being built. A new asset belongs above that call.
    void SetUp() override {
        MiniGameTest::SetUp();
        writeMascots();
        // The front mascot again, with the arm this game moves while it talks and after "no".
        writeFrontMascot({{"hand_right_2_talk", kTalkLoop},
                          {"hand_right_3_talk", kTalkLoop},
                          {"hand_right_3", kStillLoop},
                          {"no", 0.8f}});
        // Six colours with six burst frames each. The colour is the balloon's tag and the second
        // number is the burst frame, which is how the pop test spells out the expected textures.
        for (int c = 1; c <= 6; ++c)
            for (int f = 1; f <= 6; ++f)
                writePicture("baloon_" + std::to_string(c) + "_" + std::to_string(f) + ".png", int(kBalloonW),
                             int(kBalloonH));
        // One set of files for each number from 1 to 20. The clips last 6 s, longer than the 5 s
        // the introduction gives the number, so a stop measured at 5 s is the game's doing and not
        // the end of the file.
        for (int k = 1; k <= 20; ++k) {
            writePicture("balloon_capital_" + std::to_string(k) + ".png", 84, 84);
            writePicture("number_counting_" + std::to_string(k) + ".png", 40, 50);
            writePicture("count_" + std::to_string(k) + "_1.png", 200, 60);
            writeWav(std::to_string(k) + ".mp3", 6.0);
            writeWav(std::to_string(k) + "_1.mp3", 6.0);
        }
        // The world test expects the mascot's physics box to be 300 by 560, the size of this
        // picture.
        writePicture("dummyChar.png", 300, 560);
        writePicture("balloon_pop_counting.png", 480, 470);
        writePicture("btn_next.png", 120, 80);
        writePicture("btn_close.png", 80, 80);
        writePicture("overlay.png", 1024, 768);
        // Longer than the 3.24 s after which the introduction test expects the clip to stop, so
        // the stop can be told from the clip running out.
        writeWav(kIntro, 4.0);
        for (int k = 1; k <= 5; ++k) writeWav("negative_" + std::to_string(k) + ".mp3", 6.0);
        for (const char* clip : {"4_tn_ballon_wall_tap.mp3", "4_tn_ballon_pop.mp3", "all_complete.mp3"})
            writeWav(clip, 6.0);
        // The table is read from index 1 to 5 here and in the win test; index 0 is left out.
        for (int k = 1; k <= 5; ++k) writeWav(kCompletionClips[k].file, 6.0);
        writeParticles("BallonBlast.plist", 0.3f);
        writeParticles("GameComplete2.plist", 1.0f);
        writeParticles("FullScreen.plist", -1.0f);
        // Set before startGame, so the value is already in place while the scene is built.
        WhichGameMiniGame = 3;  // as the world map leaves it
        startGame(1);
    }

    // Replaces the running scene and refreshes both game and n, so balloon or body pointers taken
    // earlier must be fetched again. The ASSERT leaves only this function: after a failure the
    // caller carries on with a null game.
    void startGame(uint32_t seed) {
        game = startScene<BallonPop>(seed);
        ASSERT_NE(game, nullptr);
        n = game->getTargetNumber();
    }
    /// The introduction's sequence: 0.1 s, the task, the number (5 s).
    double introSeconds() const { return 0.1 + 3.24 + 5.0; }
    // Runs only the time still left, so it also works after a test has already advanced the clock.
    // The introduction takes 0.1 + 3.24 + 5.0 = 8.34 s; a test that is 1.0 s in advances 7.39 s,
    // ending 0.05 s past the end.
    void pastIntroduction() { seconds(introSeconds() - sinceStart() + 0.05); }

    // The balloon's node name holds its number as decimal text; std::stoi throws if the name does
    // not start with a number.
    int numberOf(int j) const { return std::stoi(game->getBalloon(j)->getName()); }
    // Indices in ascending order, judged by number alone. A popped balloon keeps its name and is
    // still listed, so callers that want an unpopped one must take the list before tapping or
    // check for themselves.
    std::vector<int> rightBalloons() const {
        std::vector<int> out;
        for (int j = 0; j < BallonPop::kBalloons; ++j)
            if (numberOf(j) == n) out.push_back(j);
        return out;
    }
    // Returns the lowest index with another number, hence the same balloon on each call within one
    // game. The -1 for "none" is not checked by the callers; they rely on the deal holding wrong
    // balloons.
    int wrongBalloon() const {
        for (int j = 0; j < BallonPop::kBalloons; ++j)
            if (numberOf(j) != n) return j;
        return -1;
    }
    /// A point of balloon j that no other tappable balloon covers (its centre, else a point
    /// near its edge), in screen points; the balloons keep moving, so it is taken just before use.
    Vec2 pointOf(int j) const {
        // If all nine sample points are covered, the centre is returned anyway, and a tap there
        // may land on another balloon. Callers that must not hit a neighbour use clearPointOf and
        // its result instead.
        Vec2 p;
        if (clearPointOf(j, p)) return p;
        Rect mine = game->getBalloon(j)->getWorldBoundingBox();
        return {mine.getMidX(), mine.getMidY()};
    }
    // Tries nine points of the balloon's bounding box and gives the first that lies in no other
    // tappable balloon's box. On false, out is left as it was. Balloon j's own state is not looked
    // at, so a popped j can still yield a point.
    bool clearPointOf(int j, Vec2& out) const {
        Rect mine = game->getBalloon(j)->getWorldBoundingBox();
        // Fractions of the box, paired by index: the centre first, then the middles of the four
        // sides, then the four corners, all pulled in to 0.2 or 0.8 to stay off the rim.
        const float fx[] = {0.5f, 0.2f, 0.8f, 0.5f, 0.5f, 0.2f, 0.8f, 0.2f, 0.8f};
        const float fy[] = {0.5f, 0.5f, 0.5f, 0.2f, 0.8f, 0.2f, 0.2f, 0.8f, 0.8f};
        for (int i = 0; i < 9; ++i) {
            Vec2 p(mine.getMinX() + fx[i] * mine.size.width, mine.getMinY() + fy[i] * mine.size.height);
            bool covered = false;
            // Opacity 255 marks a balloon that can still be popped. A popped one has 254 and does
            // not count as cover, though it may still be visible while it bursts.
            for (int k = 0; k < BallonPop::kBalloons && !covered; ++k)
                covered = k != j && game->getBalloon(k)->getOpacity() == 255 &&
                          game->getBalloon(k)->getWorldBoundingBox().containsPoint(p);
            if (!covered) {
                out = p;
                return true;
            }
        }
        return false;
    }
    void tapBalloon(int j) { tapAt(pointOf(j)); }
    // Counts the clips played so far whose name begins with the prefix; rfind with position 0 can
    // match only at the start. This name hides the fixture's own played(), which is why that one
    // is called with its class name.
    size_t played(const std::string& prefix) const {
        size_t c = 0;
        for (const Played& p : MiniGameTest::played()) c += p.file.rfind(prefix, 0) == 0;
        return c;
    }
    /// Pops the five right balloons, a few frames apart; returns the frame of the last tap.
    long long popAll() {
        long long last = 0;
        // The list is made once before the first tap, so the loop is not affected by what the pops
        // change.
        for (int j : rightBalloons()) {
            // Taken before the tap, so it is the frame the game reacts in. Two more frames have
            // passed when the function returns, which is why callers subtract frameNow() - at from
            // their waits.
            last = frameNow();
            tapBalloon(j);
            frames(2);
        }
        return last;
    }

    // Not owned: the running scene holds the layer, and the pointer is stale once that scene is
    // replaced. Only startGame sets n; a test that fetches a new layer itself still has the old
    // number in n.
    BallonPop* game = nullptr;
    int n = 0;
};
}  // namespace

// Pins the layout and the physics set-up right after the start. Other tests here use the same
// figures, such as the circle radius and the 0.85 width, for their limits.
TEST_F(BalloonTest, BuildsItsWorldWithWallsBalloonsAndTheMascotsObstacle) {
    auto* scene = dynamic_cast<PhysicsScene*>(Director::getInstance()->getRunningScene());
    ASSERT_NE(scene, nullptr);
    PhysicsWorld* world = scene->getPhysicsWorld();
    EXPECT_EQ(game->getPhysicsWorld(), world);
    EXPECT_EQ(world->getGravity(), Vec2(0, 0));
    EXPECT_EQ(world->getContactListenerCount(), 1u);
    EXPECT_FLOAT_EQ(game->getScaleX(), 0.85f);
    EXPECT_EQ(Close7, game->getCloseControl());
    EXPECT_EQ(game->getCloseControl()->getLocalZOrder(), 111);
    auto music = events("music");
    ASSERT_EQ(music.size(), 1u);
    EXPECT_EQ(music[0].fields["file"], "4_tap_number_bg.mp3");

    PhysicsBody* walls = game->getWalls()->getPhysicsBody();
    ASSERT_NE(walls, nullptr);
    EXPECT_FALSE(walls->isDynamic());
    // A box of 1024 by 768 centred on (512, 384) has its edges exactly on the borders of the
    // design area.
    EXPECT_EQ(game->getWalls()->getPosition(), Vec2(512, 384));
    PhysicsShape* edge = walls->getFirstShape();
    EXPECT_EQ(edge->getType(), PhysicsShape::Type::EDGE_BOX);
    EXPECT_EQ(edge->getSize(), Size(1024, 768));
    EXPECT_FLOAT_EQ(edge->getBorderWidth(), 3.0f);
    EXPECT_FLOAT_EQ(edge->getMaterial().restitution, 0.5f);
    EXPECT_EQ(walls->getCollisionBitmask(), 1);
    EXPECT_EQ(walls->getContactTestBitmask(), 1);

    for (int j = 0; j < BallonPop::kBalloons; ++j) {
        SCOPED_TRACE(j);
        Sprite* b = game->getBalloon(j);
        PhysicsBody* body = game->getBalloonBody(j);
        ASSERT_EQ(b->getPhysicsBody(), body);
        EXPECT_EQ(body->getWorld(), world);
        EXPECT_TRUE(body->isDynamic());
        // The tag is the colour, 1 to 6, and picks the picture; the pop test builds the burst
        // frames' names from it.
        EXPECT_GE(b->getTag(), 1);
        EXPECT_LE(b->getTag(), 6);
        EXPECT_EQ(b->getTextureName(), "baloon_" + std::to_string(b->getTag()) + "_1.png");
        EXPECT_EQ(b->getLocalZOrder(), 1);
        PhysicsShape* circle = body->getFirstShape();
        EXPECT_EQ(circle->getType(), PhysicsShape::Type::CIRCLE);
        // A quarter of the picture's width, 160 / 4 = 40, so the circle is only half as wide as
        // the picture and neighbouring pictures can overlap without their bodies touching. That is
        // why tapping needs clearPointOf.
        EXPECT_FLOAT_EQ(circle->getRadius(), kBalloonW / 4);
        EXPECT_FLOAT_EQ(circle->getMaterial().restitution, 1.0f);
        EXPECT_FLOAT_EQ(circle->getMaterial().friction, 0.0f);
        EXPECT_EQ(body->getCollisionBitmask(), 2);
        EXPECT_EQ(body->getContactTestBitmask(), 1);
        Sprite* number = game->getBalloonNumber(j);
        EXPECT_EQ(number->getParent(), b);
        // In the balloon's own coordinates: (80, 100) is the middle of its 160 by 200 picture. As
        // a child, the number travels with the balloon.
        EXPECT_EQ(number->getPosition(), Vec2(kBalloonW / 2, kBalloonH / 2));
    }
    // Rows of four from the top left; they start out together towards the upper right.
    EXPECT_EQ(BallonPop::startPoint(0), Vec2(300, 600));
    // Index 5 is the second row's second column: one column step of 185 from 300 gives 485, one
    // row step of 200 down from 600 gives 400.
    EXPECT_EQ(BallonPop::startPoint(5), Vec2(485, 400));
    EXPECT_EQ(BallonPop::startPoint(9), Vec2(485, 200));
    // The velocities are read after the first simulated frame, with 1 point/s of tolerance for
    // what that step changes.
    frames(1);
    for (int j = 0; j < BallonPop::kBalloons; ++j)
        EXPECT_LE(game->getBalloonBody(j)->getVelocity().distance(Vec2(100, 200)), 1.0f) << j;

    Sprite* obstacle = game->getObstacle();
    EXPECT_EQ(obstacle->getPosition(), Vec2(130, 90));
    EXPECT_EQ(obstacle->getAnchorPoint(), Vec2(0.5f, 0));
    // The sprite is hidden and fully transparent, yet its body is in the world: balloons bounce
    // off the box while the player sees only the mascot.
    EXPECT_FALSE(obstacle->isVisible());
    EXPECT_EQ(obstacle->getOpacity(), 0);
    EXPECT_EQ(obstacle->getLocalZOrder(), 51);
    PhysicsBody* box = obstacle->getPhysicsBody();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isDynamic());
    EXPECT_EQ(box->getWorld(), world);
    EXPECT_EQ(box->getCollisionBitmask(), 1);
    EXPECT_EQ(box->getFirstShape()->getSize(), Size(300, 560));

    SkeletonAnimation* mascot = game->getMascot();
    EXPECT_EQ(mascot->getPosition(), Vec2(130 - 88, 80));
    EXPECT_FLOAT_EQ(mascot->getScale(), 0.4f);
    EXPECT_EQ(mascot->getLocalZOrder(), 50);
    EXPECT_EQ(game->getNumberLabel()->getString(), std::to_string(n));
    EXPECT_EQ(game->getNumberLabel()->getPosition(), Vec2(502, 681.352f));
    EXPECT_EQ(game->getBanner()->getPosition(), Vec2(512, 707.713f));
}

// Creates 60 layers without running them as scenes. The deal is complete when create() returns, so
// no frame has to pass before it is checked.
TEST_F(BalloonTest, FiveBalloonsCarryTheNumberAndFiveCarryDifferentOthers) {
    std::set<int> targets;
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        // Must come before create(), which draws the numbers; this makes each deal repeatable from
        // the traced seed.
        seedAll(seed);
        BallonPop* layer = BallonPop::create();
        ASSERT_NE(layer, nullptr);
        int target = layer->getTargetNumber();
        targets.insert(target);
        SCOPED_TRACE(seed);
        EXPECT_EQ(layer->getTargetCount(), 5);
        // The numbers that differ from the target. Turning them into a set shows repeats: 2, 2, 7,
        // 9, 11 would shrink to four entries and fail the check for five.
        std::multiset<int> others;
        int right = 0;
        for (int j = 0; j < BallonPop::kBalloons; ++j) {
            int shown = std::stoi(layer->getBalloon(j)->getName());
            EXPECT_EQ(layer->getBalloonNumber(j)->getTextureName(),
                      "balloon_capital_" + std::to_string(shown) + ".png");
            EXPECT_GE(shown, 1);
            EXPECT_LE(shown, 20);
            if (shown == target)
                ++right;
            else
                others.insert(shown);
        }
        EXPECT_EQ(right, 5);
        EXPECT_EQ(std::set<int>(others.begin(), others.end()).size(), 5u);  // five different numbers
    }
    // Sixty even draws out of 20 numbers miss about one number on average (20 * 0.95^60 is roughly
    // 0.9), so 15 leaves a wide margin while still catching a stuck or narrow choice.
    EXPECT_GE(targets.size(), 15u);  // the asked number varies over the whole range
}

TEST_F(BalloonTest, IntroductionSaysTheTaskThenTheNumberWhileTheMascotTalks) {
    // Half a second beyond the end, so that the number's stop has been recorded as well as its
    // start.
    seconds(introSeconds() + 0.5);
    Played task = firstPlayed(kIntro);
    ASSERT_NE(task.frame, -1);
    // At 60 frames a second 0.1 s is 6 frames; the two frames of tolerance take up rounding and
    // the order of work within a frame.
    EXPECT_NEAR(task.frame - t0, framesOf(0.1), 2);
    EXPECT_NEAR(stopFrame(task.id) - task.frame, framesOf(3.24), 2);
    Played number = firstPlayed(std::to_string(n) + ".mp3");
    // The number is measured from the task's start, not from the scene's, so it must begin when
    // the task is cut off.
    EXPECT_NEAR(number.frame - task.frame, framesOf(3.24), 2);
    EXPECT_NEAR(stopFrame(number.id) - number.frame, framesOf(5.0), 2);
}

TEST_F(BalloonTest, TheMascotTalksForTheNumberAndTheTaskThenStandsStill) {
    SkeletonAnimation* mascot = game->getMascot();
    EXPECT_EQ(animationOf(mascot), "hand_right_2_talk");
    // Looks 0.1 s before the expected change and, with the next step of 0.15 s, 0.05 s after it.
    // The time depends on n, as the duration table is indexed by the asked number.
    seconds(BallonSundDurationNOo[n] + 3.25 - 0.1);
    EXPECT_EQ(animationOf(mascot), "hand_right_2_talk");
    seconds(0.15);
    EXPECT_EQ(animationOf(mascot), "still_1");
}

TEST_F(BalloonTest, EveryFourSecondsEachBalloonIsPushedByHalfItsPosition) {
    // Stops two frames short of 4 s; the loop below then watches four single frames, so the exact
    // frame of the push need not be known.
    seconds(4.0 - sinceStart() - 2.0 / 60.0);
    std::map<int, Vec2> before;
    for (int f = 0; f < 4; ++f) {
        std::vector<Vec2> pos, vel;
        // Positions are taken before the frame because the push is worked out from where the
        // balloon is at that moment. A balloon at (400, 300) should leave with (200, 150),
        // whatever its velocity was before.
        for (int j = 0; j < BallonPop::kBalloons; ++j) pos.push_back(game->getBalloonBody(j)->getPosition());
        frames(1);
        int pushed = 0;
        for (int j = 0; j < BallonPop::kBalloons; ++j) {
            Vec2 v = game->getBalloonBody(j)->getVelocity();
            // Adds 1 when the velocity is within 0.5 point/s of half the earlier position,
            // otherwise 0.
            pushed += v.distance(pos[j] * 0.5f) < 0.5f;
        }
        // The push lands in one frame; balloons that bounce in that frame's step change course.
        if (pushed >= 6) {
            SUCCEED();
            return;
        }
    }
    ADD_FAILURE() << "no push near 4 s";
}

// Advances one frame at a time and checks the limits after each, so a balloon that escapes or
// overlaps for a single frame is caught and the message names that frame.
TEST_F(BalloonTest, TenMinutesOfBalloonsStayInsideTheWallsAndKeepMoving) {
    // The walls on screen: the layer is squeezed to 0.85 of its width about the middle.
    const float left = 512 - 0.85f * 512, right = 512 + 0.85f * 512;
    // The layer is scaled 0.85 across and 1.0 upwards, and a circle cannot be squeezed, so the
    // mean is used: 40 * 0.925 = 37 points.
    const float radius = (kBalloonW / 4) * (0.85f + 1.0f) / 2;  // the circle as the world has it
    // Read once before the loop: the box's body is static, so its rectangle holds for the whole
    // run.
    Rect obstacle = game->getObstacle()->getWorldBoundingBox();
    const float slack = 2.0f;  // the solver lets a shape sink into a wall by a fraction of a point
    // Two balloons closing in meet within one step and are pushed apart over the next few:
    // they may overlap by what both move in a frame, never pass through each other.
    const float kMostPerFrame = 700.0f / 60.0f;
    std::vector<Vec2> windowStart(BallonPop::kBalloons);
    std::vector<float> travelled(BallonPop::kBalloons, 0.0f);
    std::vector<Vec2> last(BallonPop::kBalloons);
    for (int j = 0; j < BallonPop::kBalloons; ++j) last[j] = game->getBalloonBody(j)->getPosition();
    double fastest = 0;
    // Ten minutes at 60 frames a second, 36,000 frames.
    const int kFrames = 10 * 60 * 60;
    for (int f = 1; f <= kFrames; ++f) {
        frames(1);
        for (int j = 0; j < BallonPop::kBalloons; ++j) {
            Vec2 p = game->getBalloonBody(j)->getPosition();
            // The centre must keep a radius from each wall, less the slack. With walls at 76.8 and
            // 947.2 that allows x from 111.8 to 912.2, and y from 35 to 733.
            ASSERT_TRUE(p.x >= left + radius - slack && p.x <= right - radius + slack && p.y >= radius - slack &&
                        p.y <= 768 - radius + slack)
                << "balloon " << j << " at " << p.x << ", " << p.y << " in frame " << f;
            // Never into the mascot's box, never through another balloon.
            Vec2 nearest(std::clamp(p.x, obstacle.getMinX(), obstacle.getMaxX()),
                         std::clamp(p.y, obstacle.getMinY(), obstacle.getMaxY()));
            // Clamping the centre to the box gives the box's nearest point. A centre inside the
            // box is its own nearest point, so the distance is 0 and the check fails as it should.
            ASSERT_GE(p.distance(nearest), radius - slack) << "balloon " << j << " in the obstacle in frame " << f;
            // Starting at j + 1 looks at each pair once. Touching centres are 74 points apart;
            // less two frames' movement of about 11.7 each, the limit is roughly 50.7.
            for (int k = j + 1; k < BallonPop::kBalloons; ++k)
                ASSERT_GE(p.distance(game->getBalloonBody(k)->getPosition()), 2 * radius - 2 * kMostPerFrame)
                    << "balloons " << j << " and " << k << " overlap in frame " << f;
            // Adds up the path frame by frame, so a balloon that bounces back to where it started
            // still counts as moving.
            travelled[j] += p.distance(last[j]);
            last[j] = p;
            fastest = std::max(fastest, double(game->getBalloonBody(j)->getVelocity().length()));
        }
        // Between two pushes every balloon covers ground; none stops for good.
        if (f % 240 == 0) {
            // 240 frames are 4 s, the time between two pushes. The sum restarts with each window,
            // so a long flight early on cannot hide a later stall.
            for (int j = 0; j < BallonPop::kBalloons; ++j) {
                ASSERT_GT(travelled[j], 50.0f) << "balloon " << j << " stalled before frame " << f;
                ASSERT_GT(game->getBalloonBody(j)->getVelocity().length(), 1.0f) << j;
                travelled[j] = 0;
            }
        }
    }
    // The pushes reach the highest speeds the game gives (half the far corner's position).
    EXPECT_GT(fastest, 300.0);
}

// Sets up one direct hit per case at the top speed and follows it for a few frames. A step that
// carries a body too far would show as a position beyond the limits or as no reversal of the
// velocity.
TEST_F(BalloonTest, AtTheHighestSpeedTheGameGivesNoBalloonPassesAWallTheMascotsBoxOrAnother) {
    // A push gives a balloon half its position, so at most half the far corner's. Bounces
    // (restitution 1, equal masses) only share that out: no balloon goes faster than with all
    // ten pushes in one, and two closing in no faster than with them split between the two.
    const float right = 512 + 0.85f * 512;
    // Half the length of (947.2, 768), about 610 points/s: the largest push a position inside the
    // walls can give.
    const float push = 0.5f * Vec2(right, 768).length();
    // Elastic bounces keep the sum of the squared speeds, so ten pushes in one balloon give
    // sqrt(10) times the speed, about 1928 points/s. Shared by two, each gets sqrt(5) times, about
    // 1363. At 1928 a balloon moves some 32 points in a frame, nearly its radius of 37.
    const float alone = std::sqrt(10.0f) * push, pair = std::sqrt(5.0f) * push;
    const float radius = (kBalloonW / 4) * (0.85f + 1.0f) / 2;
    const float slack = 2.0f;
    // A copy of the rectangle from the game SetUp started. It stays usable after the restarts
    // below because the obstacle is placed the same way each time.
    Rect box = game->getObstacle()->getWorldBoundingBox();
    struct Case {
        const char* what;
        Vec2 at, v;   // balloon 0, screen points and points/s
        bool headOn;  // balloon 1 comes the other way from (700, 600)
    };
    const Case cases[] = {
        {"right wall", {512, 420}, {alone, 0}, false},
        {"left wall", {512, 420}, {-alone, 0}, false},
        {"top wall", {512, 420}, {0, alone}, false},
        {"bottom wall", {512, 420}, {0, -alone}, false},
        {"mascot's box", {400, box.getMidY()}, {-alone, 0}, false},
        {"another balloon", {300, 600}, {pair, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh game for each case, so no velocity is left over from the last one. The bodies
        // must be fetched after this call.
        startGame(1);
        // The other balloons wait at rest in the lower right corner, out of the way.
        for (int j = 2; j < BallonPop::kBalloons; ++j) {
            // Two columns 80 points apart, filled upwards: j = 2 goes to (800, 60) and j = 9 to
            // (880, 300). 80 is more than two radii (74), so the parked balloons do not push one
            // another.
            Vec2 park(800 + 80 * float(j % 2), 60 + 80 * float((j - 2) / 2));
            // The cases are in screen points while setPosition takes the layer's squeezed
            // coordinates, hence the conversion. Velocities go to the body directly and are not
            // converted.
            game->getBalloon(j)->setPosition(game->convertToNodeSpace(park));
            game->getBalloonBody(j)->setVelocity(Vec2::ZERO);
        }
        PhysicsBody* a = game->getBalloonBody(0);
        PhysicsBody* b = game->getBalloonBody(1);
        game->getBalloon(0)->setPosition(game->convertToNodeSpace(c.at));
        a->setVelocity(c.v);
        game->getBalloon(1)->setPosition(game->convertToNodeSpace(c.headOn ? Vec2(700, 600) : Vec2(800, 380)));
        b->setVelocity(c.headOn ? Vec2(-pair, 0) : Vec2::ZERO);
        // A third of a second is enough for the hit and the way back: the bottom wall is 420 - 37
        // = 383 points away, about 12 frames at 1928 points/s.
        for (int f = 1; f <= 20; ++f) {
            frames(1);
            Vec2 p = a->getPosition();
            ASSERT_TRUE(p.x >= 512 - 0.85f * 512 + radius - slack && p.x <= right - radius + slack &&
                        p.y >= radius - slack && p.y <= 768 - radius + slack)
                << p.x << ", " << p.y << " in frame " << f;
            Vec2 nearest(std::clamp(p.x, box.getMinX(), box.getMaxX()), std::clamp(p.y, box.getMinY(), box.getMaxY()));
            ASSERT_GE(p.distance(nearest), radius - slack) << "in the mascot's box in frame " << f;
            if (c.headOn) {
                // Balloon 0 starts on the left, so its x must stay the smaller one; a swap would
                // mean they went through each other.
                ASSERT_LT(p.x, b->getPosition().x) << "through the other balloon in frame " << f;
            }
        }
        Vec2 after = a->getVelocity();
        // The dot product of the new and the first velocity is negative only if the balloon now
        // moves against its first direction, which works for all the cases without naming an axis.
        EXPECT_LT(after.x * c.v.x + after.y * c.v.y, 0.0f) << "it bounced back";
    }
}

// Half a minute of flight spans several pushes and many steps, so a source of chance that the seed
// does not reach would show as different end positions.
TEST_F(BalloonTest, TheSameSeedFliesTheSameBalloons) {
    auto flight = [&](uint32_t seed) {
        startGame(seed);
        seconds(30);
        std::vector<Vec2> at;
        for (int j = 0; j < BallonPop::kBalloons; ++j) at.push_back(game->getBalloonBody(j)->getPosition());
        return at;
    };
    std::vector<Vec2> a = flight(5), b = flight(5);
    for (int j = 0; j < BallonPop::kBalloons; ++j) EXPECT_EQ(a[j], b[j]) << j;
}

// Follows one right tap from the touch to the mascot's rest: the state that changes at once, then
// the burst frames, the delayed sounds and the end of the talking.
TEST_F(BalloonTest, ARightBalloonPopsOnceWithItsFramesSoundsAndPraise) {
    seconds(1.0);  // during the introduction: right balloons pop at once
    int j = rightBalloons().front();
    Sprite* b = game->getBalloon(j);
    long long at = frameNow();
    tapBalloon(j);
    EXPECT_EQ(game->getPoppedCount(), 1);
    // One below full opacity: hardly visible, but it marks the balloon as popped, and clearPointOf
    // leaves it out as cover for that reason.
    EXPECT_EQ(b->getOpacity(), 254);
    EXPECT_FALSE(game->getBalloonNumber(j)->isVisible());
    EXPECT_EQ(count("log", "text", "True"), 1u);
    // The introduction ends there: no number clip comes after the pop.
    std::vector<Played> praise;
    // Searches the whole run so far, so the count of one also shows that no praise was played
    // before the tap.
    for (const Played& p : MiniGameTest::played())
        for (int i = 1; i <= 19; ++i)
            if (p.file == kAppreciationClips[i]) praise.push_back(p);
    ASSERT_EQ(praise.size(), 1u);
    // Compared without tolerance: the praise starts in the frame of the tap, unlike the two
    // balloon sounds checked further down.
    EXPECT_EQ(praise[0].frame, at);
    std::vector<ParticleSystem*> blasts = particlesOf(game, "BallonBlast.plist");
    ASSERT_FALSE(blasts.empty());
    ParticleSystem* blast = blasts.back();
    EXPECT_EQ(blast->getLocalZOrder(), 20);
    EXPECT_LE(blast->getPosition().distance(b->getPosition()), 15.0f);  // it has flown on since

    // Frames 1 to 6 of its colour, 0.1 s each, then hidden and gone.
    std::vector<std::string> shown;
    // 45 frames are 0.75 s, enough for six pictures of 0.1 s and the hiding after them.
    for (int f = 0; f < 45; ++f) {
        // A name is noted only when it differs from the last one, so the list is the order of
        // pictures whatever number of frames each lasted.
        if (shown.empty() || shown.back() != b->getTextureName()) shown.push_back(b->getTextureName());
        Vec2 again;
        // Tapped only where nothing else covers it; otherwise the tap could pop or anger a
        // neighbour and spoil the counts below.
        if (b->isVisible() && clearPointOf(j, again)) tapAt(again);  // tapping it again does nothing
        frames(1);
    }
    std::vector<std::string> expected;
    for (int f = 1; f <= 6; ++f)
        expected.push_back("baloon_" + std::to_string(b->getTag()) + "_" + std::to_string(f) + ".png");
    EXPECT_EQ(shown, expected);
    EXPECT_FALSE(b->isVisible());
    EXPECT_EQ(b->getScale(), 0.0f);
    EXPECT_EQ(game->getPoppedCount(), 1);
    EXPECT_EQ(count("log", "text", "True"), 1u);

    EXPECT_NEAR(firstPlayed("4_tn_ballon_wall_tap.mp3", at).frame - at, framesOf(0.05), 2);
    EXPECT_NEAR(firstPlayed("4_tn_ballon_pop.mp3", at).frame - at, framesOf(0.1), 2);
    // A frame of -1 means the clip was never played: the pop cut the introduction short before the
    // number was due.
    EXPECT_EQ(firstPlayed(std::to_string(n) + ".mp3").frame, -1);
    EXPECT_EQ(animationOf(game->getMascot()), "hand_right_3_talk");
    // Waits until 1.65 s after the tap by taking off what has already run; with 45 frames gone
    // that is another 0.9 s.
    seconds(1.6 - (frameNow() - at) / 60.0 + 0.05);
    EXPECT_EQ(animationOf(game->getMascot()), "still_1");  // talked for 1.5 s after 0.1 s
}

TEST_F(BalloonTest, APoppedBalloonIsGoneForTheOthersButStaysInsideTheWalls) {
    // The whole test ends about 3.2 s after the start, before the push at 4 s could overwrite the
    // velocities set below.
    seconds(1.0);
    int gone = rightBalloons().front();
    tapBalloon(gone);
    seconds(1.0);  // burst and hidden
    ASSERT_FALSE(game->getBalloon(gone)->isVisible());
    // Any balloon but the popped one will do; index 0 is used unless that is the popped one.
    int live = gone == 0 ? 1 : 0;
    // Everything else waits at rest in the lower right corner.
    for (int j = 0; j < BallonPop::kBalloons; ++j) {
        if (j == gone || j == live) continue;
        game->getBalloon(j)->setPosition(
            game->convertToNodeSpace(Vec2(800 + 80 * float(j % 2), 60 + 80 * float(j / 2))));
        game->getBalloonBody(j)->setVelocity(Vec2::ZERO);
    }
    // A live balloon flies straight at where the popped one is: nothing there turns it.
    game->getBalloon(gone)->setPosition(game->convertToNodeSpace(Vec2(512, 450)));
    game->getBalloonBody(gone)->setVelocity(Vec2::ZERO);
    game->getBalloon(live)->setPosition(game->convertToNodeSpace(Vec2(300, 450)));
    game->getBalloonBody(live)->setVelocity(Vec2(600, 0));
    // At 600 points/s half a second carries the balloon from x = 300 to about 600, well past the
    // popped one at 512.
    frames(30);
    EXPECT_LE(game->getBalloonBody(live)->getVelocity().distance(Vec2(600, 0)), 1.0f);
    EXPECT_GT(game->getBalloonBody(live)->getPosition().x, 550.0f);
    // The popped balloon must not be moved either; a one-sided contact would leave the live
    // balloon on course and still be wrong.
    EXPECT_LE(game->getBalloonBody(gone)->getVelocity().length(), 1.0f);

    // The popped balloon itself still bounces off the walls.
    game->getBalloonBody(gone)->setVelocity(Vec2(0, 900));
    // The wall is at most 318 points above, about 21 frames at 900 points/s, so after 40 frames
    // the balloon is on its way back down.
    frames(40);
    EXPECT_LT(game->getBalloonBody(gone)->getPosition().y, 768.0f);
    EXPECT_LT(game->getBalloonBody(gone)->getVelocity().y, 0.0f);
}

TEST_F(BalloonTest, SeveralFingersInOneFrameEachPopOneBalloonOnce) {
    pastIntroduction();
    std::vector<int> right = rightBalloons();
    // Both points are found before the first touch, and no frame runs until the three fingers are
    // down, so the balloons are still where they were measured.
    Vec2 a = pointOf(right[0]), b = pointOf(right[1]);
    down(a.x, a.y, 0);
    down(b.x, b.y, 1);
    // The point was chosen clear of other tappable balloons, so this finger cannot pop a third one
    // by accident.
    down(a.x, a.y, 2);  // a third finger on the first balloon
    frames(1);
    EXPECT_EQ(game->getPoppedCount(), 2);
    EXPECT_EQ(game->getBalloon(right[0])->getOpacity(), 254);
    EXPECT_EQ(game->getBalloon(right[1])->getOpacity(), 254);
    up(a.x, a.y, 0);
    // One finger is cancelled and the others lifted: the pop belongs to the touch going down, and
    // how the touch ends must not change the count.
    cancel(b.x, b.y, 1);
    up(a.x, a.y, 2);
    frames(1);
    EXPECT_EQ(game->getPoppedCount(), 2);
    EXPECT_EQ(count("log", "text", "True"), 2u);
}

TEST_F(BalloonTest, WrongBalloonsAnswerOnceAndOnlyWhileNothingIsSaid) {
    // During the introduction a wrong balloon brings nothing.
    seconds(1.0);
    // Nothing is heard or shown, yet the tap is logged; the count of 2 further down includes it.
    tapBalloon(wrongBalloon());
    EXPECT_EQ(played("negative_"), 0u);
    EXPECT_EQ(animationOf(game->getMascot()), "hand_right_2_talk");

    pastIntroduction();
    long long at = frameNow();
    int wrong = wrongBalloon();
    tapBalloon(wrong);
    EXPECT_EQ(animationOf(game->getMascot()), "no");
    EXPECT_EQ(game->getMascot()->getQueue(0).size(), 1u);
    // Two entries, because wrongBalloon picks the same balloon as in the tap during the
    // introduction and both taps are logged.
    EXPECT_EQ(count("log", "text", game->getBalloon(wrong)->getName()), 2u);
    // Quick taps on wrong balloons while the feedback is said: nothing more.
    for (int k = 0; k < 5; ++k) {
        // The first of these come before the clip has started, since it begins 0.1 s (6 frames)
        // after the tap. The block on further answers must therefore hold from the tap, not from
        // the sound.
        tapBalloon(wrongBalloon());
        frames(3);
    }
    Played clip = firstPlayed("negative_", at);
    ASSERT_NE(clip.frame, -1);
    EXPECT_EQ(played("negative_"), 1u);
    EXPECT_EQ(played("4_tn_ballon_wall_tap.mp3"), 1u);
    EXPECT_NEAR(clip.frame - at, framesOf(0.1), 2);
    EXPECT_NEAR(firstPlayed("4_tn_ballon_wall_tap.mp3", at).frame - at, framesOf(0.1), 2);
    // "negative_" is nine characters long, so index 9 is the clip's digit: "negative_3.mp3" gives
    // 3. This works for one digit only, which the files 1 to 5 keep to.
    int k = clip.file[9] - '0';
    EXPECT_EQ(game->getPoppedCount(), 0);

    // Once it has been said, the next wrong tap answers again.
    seconds(0.1 + NegetiveSoundDuration2[k] - (frameNow() - at) / 60.0 + 0.05);
    EXPECT_NEAR(stopFrame(clip.id) - clip.frame, framesOf(NegetiveSoundDuration2[k]), 2);
    tapBalloon(wrongBalloon());
    // Eight frames cover the 6 frames of delay before the second clip.
    frames(8);
    EXPECT_EQ(played("negative_"), 2u);
}

// Walks along one clock that starts at the fifth tap. Each wait is a target time less the time
// already run, so adding a step in between does not shift the later checks.
TEST_F(BalloonTest, TheFifthPopWinsAndTheCelebrationFollowsItsTimeline) {
    pastIntroduction();
    long long at = popAll();
    EXPECT_TRUE(game->isGameWon());
    EXPECT_EQ(game->getPoppedCount(), 5);
    EXPECT_EQ(game->getCloseControl()->getScale(), 0.0f);
    EXPECT_FALSE(game->getBanner()->isVisible());
    EXPECT_FALSE(game->getNumberLabel()->isVisible());

    // Taps during the fly-off: nothing pops, nothing answers.
    seconds(0.75);
    for (int j = 0; j < BallonPop::kBalloons; ++j) tapBalloon(j);
    EXPECT_EQ(played("negative_"), 0u);
    // Still the five from popAll, so the taps during the fly-off popped nothing more.
    EXPECT_EQ(count("log", "text", "True"), 5u);
    seconds(0.6);
    for (int j = 0; j < BallonPop::kBalloons; ++j)
        EXPECT_GT(game->getBalloonBody(j)->getPosition().y, 768 + 500) << j;  // off the top

    // A completion clip at 0.3 s, "all_complete.mp3" at 1.9 s, the happy animation from 1.2 s.
    const Played* completion = nullptr;
    // Kept in a variable because completion points into it; a pointer into a temporary list would
    // dangle after the loop.
    std::vector<Played> all = MiniGameTest::played();
    for (const Played& p : all)
        for (int k = 1; k <= 5; ++k)
            if (p.frame > at && p.file == kCompletionClips[k].file) completion = &p;
    ASSERT_NE(completion, nullptr);
    EXPECT_NEAR(completion->frame - at, framesOf(0.3), 2);
    seconds(1.95 - (frameNow() - at) / 60.0);
    EXPECT_NEAR(firstPlayed("all_complete.mp3", at).frame - at, framesOf(1.9), 2);
    EXPECT_EQ(animationOf(game->getMascot()).rfind("happy_", 0), 0u);

    // The overlay comes in at 2.5 s.
    seconds(2.5 - (frameNow() - at) / 60.0 - 0.05);
    // Checked at 2.45 s and again at 2.55 s, which pins the overlay's arrival to within 0.05 s of
    // 2.5 s.
    EXPECT_FALSE(frame::overlayShown(game->getOverlay()));
    seconds(0.1);
    EXPECT_TRUE(frame::overlayShown(game->getOverlay()));

    // The number and its object word from 5.86 s; the next button once they are said.
    const double said = BallonSundDurationNOo[n] + BallonSundDurationObjo[n];
    // The button is timed from 5.86 s plus both clips' lengths, not from the number's start at
    // 5.96 s; the checks sit 0.05 s before and after that moment.
    seconds(5.86 + said - (frameNow() - at) / 60.0 - 0.05);
    EXPECT_FALSE(game->getNextButton()->isVisible());
    EXPECT_EQ(animationOf(game->getMascot()), "hand_right_2_talk");
    Played number = firstPlayed(std::to_string(n) + ".mp3", at);
    Played object = firstPlayed(std::to_string(n) + "_1.mp3", at);
    EXPECT_NEAR(number.frame - at, framesOf(5.86 + 0.1), 2);
    // The object word starts when the number's time is up, so the two clips follow on without
    // overlapping.
    EXPECT_NEAR(object.frame - number.frame, framesOf(BallonSundDurationNOo[n]), 2);
    EXPECT_NEAR(stopFrame(number.id) - number.frame, framesOf(BallonSundDurationNOo[n]), 2);
    seconds(0.1);
    EXPECT_TRUE(game->getNextButton()->isVisible());
    seconds(0.3);
    EXPECT_EQ(animationOf(game->getMascot()), "still_1");
}

TEST_F(BalloonTest, NextTakesAPressOnlyOnceShownAndBuildsANewGame) {
    pastIntroduction();
    long long at = popAll();
    seconds(3.0);
    ASSERT_TRUE(frame::overlayShown(game->getOverlay()));
    Vec2 next = screenCentre(game->getNextButton());
    // The overlay is already in place, so this is the spot where the button will appear; only its
    // being hidden keeps the press from counting.
    tapAt(next);  // still hidden: nothing
    // The one scene event is the start made by SetUp.
    EXPECT_EQ(events("scene").size(), 1u);

    seconds(5.86 + BallonSundDurationNOo[n] + BallonSundDurationObjo[n] - (frameNow() - at) / 60.0 + 0.1);
    ASSERT_TRUE(game->getNextButton()->isVisible());
    // Kept for comparing addresses only; after the scene change it must not be used to reach the
    // old layer.
    BallonPop* old = game;
    // Clears the start of the first game, so the steps and the single scene event below belong to
    // the press alone.
    clearEvents();
    tapAt(next);
    std::vector<std::string> order = sceneChangeSteps();
    ASSERT_GE(order.size(), 5u);
    // The order matters: the old sounds are cleared and stopped before the button's click plays.
    // Only these four steps and the last are pinned; others may lie between them.
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 4),
              (std::vector<std::string>{"remove_all", "remove_unused", "stop", "btn.mp3"}));
    EXPECT_EQ(order.back(), "BallonPop");
    auto scenes = events("scene");
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0].fields["transition"], "fade");
    game = dynamic_cast<BallonPop*>(gameLayer());
    ASSERT_NE(game, nullptr);
    EXPECT_NE(game, old);
    EXPECT_FALSE(game->isGameWon());
    // The global must point at the new game's close button; left on the old one, it would refer to
    // a scene that has been replaced.
    EXPECT_EQ(Close7, game->getCloseControl());
    EXPECT_NE(dynamic_cast<PhysicsScene*>(Director::getInstance()->getRunningScene()), nullptr);
}

TEST_F(BalloonTest, TheOverlayShowsTheNumberAsObjectsInTheBalloonRows) {
    std::set<int> checked;
    // The asked number cannot be set directly, so seeds are tried until all 20 have come up. The
    // limit of 400 ends the search if some never does, and the count after the loop then fails.
    for (uint32_t seed = 1; checked.size() < 20 && seed < 400; ++seed) {
        seedAll(seed);
        BallonPop* layer = BallonPop::create();
        ASSERT_NE(layer, nullptr);
        int asked = layer->getTargetNumber();
        // insert reports false for a number already seen, so each one is checked once.
        if (!checked.insert(asked).second) continue;
        SCOPED_TRACE(asked);
        Layer* overlay = layer->getOverlay();
        EXPECT_EQ(overlay->getLocalZOrder(), 11);
        EXPECT_EQ(overlay->getPosition(), Vec2(frame::kParkedX, 0));
        EXPECT_EQ(layer->getNextButton()->getPosition(), Vec2(960 + 88, 65));
        // This local hides the fixture's count() until the end of the loop body.
        Sprite* count = findSprite(overlay, "count_" + std::to_string(asked) + "_1.png");
        ASSERT_NE(count, nullptr);
        EXPECT_EQ(count->getPosition(), Vec2(549.101f, 636.772f));
        Sprite* board = findSprite(overlay, "balloon_pop_counting.png");
        ASSERT_NE(board, nullptr);
        EXPECT_EQ(board->getPosition(), Vec2(512 + 15, 384 - 20));

        auto points = frame::objectLayout(asked, frame::Layout::Balloon);
        const auto& objects = layer->getObjects();
        ASSERT_EQ(objects.size(), size_t(asked));
        for (int k = 1; k <= asked; ++k) {
            // The list starts at 0 and the tags at 1, hence k - 1 for the object and for its
            // point.
            Sprite* o = objects[k - 1];
            EXPECT_EQ(o->getTag(), k);
            EXPECT_EQ(o->getTextureName(), "number_counting_" + std::to_string(asked) + ".png");
            EXPECT_EQ(o->getAnchorPoint(), Vec2(0.5f, 0.0f));
            // Only x is squeezed, towards the middle at 512: a layout x of 412 becomes 512 - 85 =
            // 427. The y value is taken over unchanged.
            EXPECT_NEAR(o->getPositionX(), 512 + 0.85f * (points[k - 1].x - 512), 1e-3f);
            EXPECT_NEAR(o->getPositionY(), points[k - 1].y, 1e-3f);
        }
        // The rows of 9 and 14 are the balloon game's own.
        if (asked == 9) {
            EXPECT_NEAR(objects[0]->getPositionY(), 122.395f, 1e-3f);
        }
        if (asked == 14) {
            // 421.414 lies 90.586 left of the middle; 0.85 of that is about 77, so the object
            // stands at about x = 435.
            EXPECT_NEAR(objects[0]->getPositionX(), 512 + 0.85f * (421.414f - 512), 1e-3f);
        }
    }
    EXPECT_EQ(checked.size(), 20u);
}
