// Particle systems from property-list files: emission, duration, stopping and auto-removal,
// refused files, position types, reproducible runs, motion and drawing.
#include <eng/ParticleSystem.h>

#include <cmath>
#include <map>
#include <string>

#include "TestSupport.h"

using namespace eng;
using testing_support::EngineTest;

namespace {

using Keys = std::map<std::string, std::string>;

/// A steady emitter: 30 particles a second that live 10 s and stand still.
Keys steadyKeys() {
    // The base the tests copy and change key by key. Values are raw property-list elements, so a
    // test can also swap the type or write nonsense. Start and finish colours are equal, so
    // nothing fades unless a test asks for it. At 30 a second the maximum of 100 is reached after
    // more than three seconds, longer than the tests that rely on the plain rate run.
    return {{"maxParticles", "<integer>100</integer>"}, {"duration", "<real>-1</real>"},
            {"particleLifespan", "<real>10</real>"},    {"emissionRate", "<real>30</real>"},
            {"startParticleSize", "<real>8</real>"},    {"startColorRed", "<real>1</real>"},
            {"startColorAlpha", "<real>1</real>"},      {"finishColorRed", "<real>1</real>"},
            {"finishColorAlpha", "<real>1</real>"}};
}

// Keys come out in the map's sorted order, so equal maps give equal text. Values go in unescaped,
// which lets a test supply whole elements or wrong ones; a value with a special XML character has
// to be escaped by the caller.
std::string plistText(const Keys& keys) {
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n<dict>\n";
    for (auto& [k, v] : keys) s += "  <key>" + k + "</key>\n  " + v + "\n";
    return s + "</dict>\n</plist>\n";
}

/// Records what particle systems hand to the renderer.
class RecordingRenderer : public Renderer {
public:
    // The vertices are copied, so they can be checked after the draw call has returned; the
    // texture is only pointed to.
    struct Batch {
        Texture2D* texture;
        std::vector<Vertex> vertices;
        Blend blend;
    };
    std::vector<Batch> batches;

    void beginFrame(const Color4B&) override {}
    // Left empty: a system that drew its particles one by one through here would record no batch
    // and fail the count in the tests.
    void drawTexture(Texture2D*, const Rect&, const AffineTransform&, const Color3B&, uint8_t, bool, bool) override {}
    void drawSolid(const Rect&, const AffineTransform&, const Color4B&) override {}
    // The transform is dropped, so vertices are recorded as handed over and sizes can be read
    // straight from them. The blend is not an argument of the call but state of the renderer, so
    // it has to be read at this moment.
    void drawTriangles(Texture2D* tex, const std::vector<Vertex>& v, const AffineTransform&) override {
        batches.push_back({tex, v, getBlend()});
    }
    void endFrame() override {}
    bool readPixels(std::vector<uint8_t>&, int&, int&) override { return false; }
};

class ParticlesTest : public EngineTest {
protected:
    // The scene is set running because a system advances only inside the running scene; without it
    // the frames of the tests would emit nothing.
    void SetUp() override {
        EngineTest::SetUp();
        scene = Scene::create();
        runScene(scene);
    }

    /// Writes `keys` as a particle file and makes a system of it.
    ParticleSystemQuad* system(const Keys& keys, const std::string& file = "fx.plist") {
        // A second call with the same name overwrites the first file, so tests that make another
        // system from different keys pass a name of their own.
        writeFile(file, plistText(keys));
        return ParticleSystemQuad::create(file);
    }

    /// The text of the first log line mentioning `what`, or "".
    std::string logLine(const std::string& what) const {
        // Returns the earliest match in the whole trace of the test, not the latest. Cases that
        // share a test therefore need file names that do not occur in one another's lines.
        for (auto& e : events("log")) {
            std::string t = e.fields["text"].get<std::string>();
            if (t.find(what) != std::string::npos) return t;
        }
        return "";
    }

    Scene* scene = nullptr;
};

TEST_F(ParticlesTest, EmitsAtItsRateUpToItsMaximum) {
    struct Case {
        const char* name;
        Keys changes;
        int frames;
        size_t expected;
    };
    // Frames are a sixtieth of a second, so 60 frames at 30 a second give 30. Without a rate, 20
    // particles over a life of 2 s give 10 a second. The rate written as a string, 60 with blanks
    // around it, gives 30 in 30 frames.
    const Case cases[] = {
        {"30 a second for a second", {}, 60, 30},
        {"capped by maxParticles", {{"maxParticles", "<integer>10</integer>"}}, 60, 10},
        {"no emissionRate: maxParticles / lifespan",
         {{"emissionRate", ""}, {"maxParticles", "<integer>20</integer>"}, {"particleLifespan", "<real>2</real>"}},
         60,
         10},
        {"numbers written as strings", {{"emissionRate", "<string> 60 </string>"}}, 30, 30},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Keys keys = steadyKeys();
        for (auto& [k, v] : c.changes) {
            // An empty value stands for a key taken out of the file; other values replace the
            // base's or are added to it.
            if (v.empty())
                keys.erase(k);
            else
                keys[k] = v;
        }
        ParticleSystemQuad* ps = system(keys, "rate" + std::to_string(n++) + ".plist");
        scene->addChild(ps);
        frames(c.frames);
        // One particle either way is allowed, as the rate is spread over frames and the sum of the
        // fractions may fall just short of a whole one.
        EXPECT_NEAR(double(ps->getParticleCount()), double(c.expected), 1.0);
        // With a duration of -1 the system goes on emitting, and reaching maxParticles does not
        // end it either.
        EXPECT_TRUE(ps->isActive());
        ps->removeFromParent();
    }
}

TEST_F(ParticlesTest, AdvancesOnlyInTheRunningScene) {
    // Held by a RefPtr because the test takes the system out of the scene and goes on using it, so
    // the scene's own hold on it is not enough.
    RefPtr<ParticleSystemQuad> ps(system(steadyKeys()));
    frames(30);
    EXPECT_EQ(ps->getParticleCount(), 0u);  // not in a scene yet
    scene->addChild(ps.get());
    frames(30);
    size_t emitted = ps->getParticleCount();
    EXPECT_NEAR(double(emitted), 15.0, 1.0);
    // Out of the scene the count must stand still, neither growing nor losing particles. Back in,
    // it goes from 15 to 30 and not to 45, so the time spent outside is not made up.
    ps->removeFromParentAndCleanup(false);
    frames(30);
    EXPECT_EQ(ps->getParticleCount(), emitted);
    scene->addChild(ps.get());  // back in: runs again
    frames(30);
    EXPECT_NEAR(double(ps->getParticleCount()), 30.0, 1.0);
}

TEST_F(ParticlesTest, DurationEndsEmissionAndParticlesDieAfterTheirLife) {
    Keys keys = steadyKeys();
    keys["duration"] = "<real>0.5</real>";
    keys["emissionRate"] = "<real>20</real>";
    keys["particleLifespan"] = "<real>0.25</real>";
    ParticleSystemQuad* ps = system(keys);
    scene->addChild(ps);
    nlohmann::ordered_json fields;
    ps->describe(fields);
    EXPECT_EQ(fields["file"], "fx.plist");
    EXPECT_EQ(fields["active"], true);

    // The duration of 0.5 s is 30 frames: after 28 the system still emits, after 31 it has
    // stopped. At 20 a second that makes 10 particles.
    frames(28);
    EXPECT_TRUE(ps->isActive());
    frames(3);
    EXPECT_FALSE(ps->isActive());
    EXPECT_NEAR(double(ps->getEmittedCount()), 10.0, 1.0);
    // Fills the same object again, so the new value of "active" has to replace the earlier one.
    ps->describe(fields);
    EXPECT_EQ(fields["active"], false);
    // Emission is over, but the particles of the last quarter second are alive, so the system is
    // inactive without being finished.
    EXPECT_GT(ps->getParticleCount(), 0u);
    // A life of 0.25 s is 15 frames, and one more covers the frame in which the last particle was
    // born.
    frames(16);  // 0.25 s after the last emission
    EXPECT_EQ(ps->getParticleCount(), 0u);
    EXPECT_TRUE(ps->isFinished());
    EXPECT_EQ(ps->getParent(), scene);  // not auto-removing: stays

    // A zero duration is a one-frame burst.
    keys["duration"] = "<real>0</real>";
    // At 600 a second one frame of a sixtieth gives exactly 10. The emitted count is checked, not
    // the living one, as it does not shrink when particles die.
    keys["emissionRate"] = "<real>600</real>";
    ParticleSystemQuad* burst = system(keys, "burst.plist");
    scene->addChild(burst);
    frames(3);
    EXPECT_EQ(burst->getEmittedCount(), 10u);
    EXPECT_FALSE(burst->isActive());
}

TEST_F(ParticlesTest, StoppedAutoRemovingSystemLeavesOnceItsParticlesDie) {
    Keys keys = steadyKeys();
    keys["particleLifespan"] = "<real>0.5</real>";
    struct Case {
        const char* name;
        int framesBeforeStop;
        bool autoRemove;
    };
    // Twelve frames at 30 a second leave about 6 particles to wait for. Stopping before the first
    // frame leaves none, so that system has nothing to wait for and must go within the two frames
    // below.
    for (const Case& c : {Case{"stopped after a while", 12, true}, Case{"stopped at once", 0, true},
                          Case{"not auto-removing", 12, false}}) {
        SCOPED_TRACE(c.name);
        // A parent for each case, so its child count tells whether the system is there without
        // touching a pointer that may be dangling by then.
        Layer* parent = Layer::create();
        scene->addChild(parent);
        ParticleSystemQuad* ps = system(keys);
        parent->addChild(ps, 3);
        ps->setAutoRemoveOnFinish(c.autoRemove);
        frames(c.framesBeforeStop);
        ps->stopSystem();
        EXPECT_FALSE(ps->isActive());
        // Read before the frames run, while the system is certain to exist.
        size_t alive = ps->getParticleCount();
        frames(2);  // an auto-removed system may be gone from here on
        if (alive > 0) {
            EXPECT_EQ(parent->getChildrenCount(), 1u);  // still waiting for its particles
            // With the two frames before, 32 in all: longer than the 0.5 s, or 30 frames, that the
            // youngest particle lives.
            frames(30);
        }
        EXPECT_EQ(parent->getChildrenCount(), c.autoRemove ? 0u : 1u);
        parent->removeFromParent();
    }
}

// A file that cannot be used still gives an object, never null, so callers can add it to a scene
// as usual; the reason is found in the log. Each content breaks one rule, so the reason expected
// is the one that file must be refused for.
TEST_F(ParticlesTest, MissingOrRefusedFileGivesAnEmptyFinishedSystem) {
    struct Case {
        const char* file;
        std::string content;  // "" leaves the file missing
        const char* reason;
    };
    Keys tooMany = steadyKeys();
    tooMany["maxParticles"] = "<integer>5000000</integer>";
    Keys notNumber = steadyKeys();
    notNumber["angle"] = "<real>ninety</real>";
    Keys escaping = steadyKeys();
    escaping["textureFileName"] = "<string>../../etc/passwd</string>";
    Keys noMax = steadyKeys();
    noMax.erase("maxParticles");
    // The reason is a part of the log line that also names the file. The last entry is a valid
    // file padded with blanks past MAX_FILE_BYTES, so only its size can be at fault.
    const Case cases[] = {
        {"gone.plist", "", ": missing"},
        {"text.plist", "just some words", "is not XML"},
        {"array.plist", "<plist><array><real>1</real></array></plist>", "dictionary"},
        {"dangling.plist", "<plist><dict><key>maxParticles</key></dict></plist>", "without a value"},
        {"nomax.plist", plistText(noMax), "no maxParticles"},
        {"toomany.plist", plistText(tooMany), "limit"},
        {"ninety.plist", plistText(notNumber), "not a number"},
        {"escape.plist", plistText(escaping), "outside the asset folder"},
        {"huge.plist", plistText(steadyKeys()) + std::string(ParticleConfig::MAX_FILE_BYTES, ' '), "bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        if (!c.content.empty()) writeFile(c.file, c.content);
        ParticleSystemQuad* ps = ParticleSystemQuad::create(c.file);
        ASSERT_NE(ps, nullptr);
        EXPECT_FALSE(ps->isActive());
        std::string line = logLine(c.file);
        // If no line names the file, the search runs on an empty string, finds nothing and fails
        // here too.
        EXPECT_NE(line.find(c.reason), std::string::npos) << line;
        EXPECT_EQ(ps->getParticleCount(), 0u);
        ps->setAutoRemoveOnFinish(true);
        scene->addChild(ps);
        frames(1);
        // Counts the children of the scene shared by all cases, so a system left over from an
        // earlier case would show up as well.
        EXPECT_EQ(scene->getChildrenCount(), 0u);  // finished at once, removed
    }
}

TEST_F(ParticlesTest, PositionTypeDecidesWhatParticlesFollow) {
    struct Case {
        const char* name;
        ParticleSystem::PositionType type;
        bool moveParent;  // else the emitter itself moves
        Vec2 shift;       // where the first particle then is in the emitter's space
    };
    using PT = ParticleSystem::PositionType;
    // The particles themselves stand still, so a shift comes from the nodes alone. A free particle
    // keeps its place in the world and falls behind whichever node moves; a relative one keeps its
    // place in the parent's space and is carried along when the parent moves; a grouped one goes
    // with the emitter. With the emitter moved from 100 to 150, a particle left at 100 is at -50
    // in the emitter's space.
    const Case cases[] = {
        {"free, emitter moves", PT::FREE, false, Vec2(-50, 0)},
        {"free, parent moves", PT::FREE, true, Vec2(-50, 0)},
        {"relative, emitter moves", PT::RELATIVE, false, Vec2(-50, 0)},
        {"relative, parent moves", PT::RELATIVE, true, Vec2(0, 0)},
        {"grouped, emitter moves", PT::GROUPED, false, Vec2(0, 0)},
        {"grouped, parent moves", PT::GROUPED, true, Vec2(0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* parent = Node::create();
        parent->setPosition(10, 20);
        scene->addChild(parent);
        ParticleSystemQuad* ps = system(steadyKeys());
        ps->setPositionType(c.type);
        ps->setPosition(100, 100);
        parent->addChild(ps);
        frames(5);
        ASSERT_GT(ps->getParticleCount(), 0u);
        // Before the move the particle is at the emitter's origin for all three types, so what is
        // measured afterwards is due to the move.
        EXPECT_NEAR(ps->getParticle(0).position.distance(Vec2::ZERO), 0.0f, 1e-3f);
        Node* moved = c.moveParent ? parent : static_cast<Node*>(ps);
        moved->setPosition(moved->getPosition() + Vec2(50, 0));
        frames(1);
        Vec2 at = ps->getParticle(0).position;
        EXPECT_NEAR(at.x, c.shift.x, 1e-3f);
        EXPECT_NEAR(at.y, c.shift.y, 1e-3f);
        parent->removeFromParent();
    }
}

TEST_F(ParticlesTest, SameSeedGivesTheSameRun) {
    Keys keys = steadyKeys();
    keys["angleVariance"] = "<real>180</real>";
    keys["speed"] = "<real>50</real>";
    keys["speedVariance"] = "<real>40</real>";
    keys["particleLifespanVariance"] = "<real>0.5</real>";
    keys["startParticleSizeVariance"] = "<real>4</real>";
    keys["sourcePositionVariancex"] = "<real>30</real>";
    auto run = [&](uint32_t seed) {
        // Seeded before the system is made, so random numbers drawn while creating it would be
        // covered as well as those drawn for particles.
        seedAll(seed);
        ParticleSystemQuad* ps = system(keys);
        scene->addChild(ps);
        frames(30);
        std::vector<float> values;
        for (size_t i = 0; i < ps->getParticleCount(); ++i) {
            auto p = ps->getParticle(i);
            values.insert(values.end(), {p.position.x, p.position.y, p.size});
        }
        ps->removeFromParent();
        return values;
    };
    std::vector<float> first = run(7);
    // Two empty runs would compare equal and prove nothing.
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(run(7), first);
    // Guards against a run that ignores the seed, which would pass the line above.
    EXPECT_NE(run(8), first);
}

TEST_F(ParticlesTest, GravityModeParticlesFlyFadeAndGrow) {
    Keys keys = steadyKeys();
    keys["maxParticles"] = "<integer>1</integer>";
    // 60 a second over a sixtieth of a second is one particle, and maxParticles allows no second.
    keys["emissionRate"] = "<real>60</real>";  // exactly one, born at the end of the first frame
    keys["duration"] = "<real>0</real>";
    keys["particleLifespan"] = "<real>2</real>";
    keys["angle"] = "<real>90</real>";
    keys["speed"] = "<real>100</real>";
    keys["gravityy"] = "<real>-200</real>";
    keys["startParticleSize"] = "<real>10</real>";
    keys["finishParticleSize"] = "<real>30</real>";
    keys["finishColorAlpha"] = "<real>0</real>";
    ParticleSystemQuad* ps = system(keys);
    scene->addChild(ps);
    // The first frame brings the particle into being and the other 60 age it by one second, half
    // its life. Its size is then half way from 10 to 30, so 20, and its alpha half way from 1 to
    // 0.
    frames(61);  // one second of life
    ASSERT_EQ(ps->getParticleCount(), 1u);
    auto p = ps->getParticle(0);
    // y = v t + g t^2 / 2 = 100 - 100; whole-frame steps stay within a frame's worth.
    EXPECT_NEAR(p.position.x, 0.0f, 1e-3f);
    // At 100 points a second a frame covers up to 1.7 points, which the tolerance of 2 allows for.
    EXPECT_NEAR(p.position.y, 0.0f, 2.0f);
    EXPECT_NEAR(p.size, 20.0f, 0.2f);
    EXPECT_NEAR(p.color.a, 0.5f, 0.02f);
    // 122 frames in all, past the one of birth and the 120 of its two-second life. The zero
    // duration keeps a new particle from taking its place.
    frames(61);
    EXPECT_EQ(ps->getParticleCount(), 0u);
}

TEST_F(ParticlesTest, RadiusModeParticlesCircleTheEmitter) {
    Keys keys = steadyKeys();
    keys["emitterType"] = "<integer>1</integer>";
    keys["maxParticles"] = "<integer>1</integer>";
    keys["emissionRate"] = "<real>60</real>";
    keys["particleLifespan"] = "<real>4</real>";
    keys["maxRadius"] = "<real>50</real>";
    keys["minRadius"] = "<real>10</real>";
    keys["rotatePerSecond"] = "<real>90</real>";
    ParticleSystemQuad* ps = system(keys);
    scene->addChild(ps);
    frames(1);
    // Just born, so still at the full maxRadius; its direction is the start for the comparison
    // below.
    auto p = ps->getParticle(0);
    EXPECT_NEAR(p.position.distance(Vec2::ZERO), 50.0f, 1e-3f);
    frames(120);  // half its life: 180 degrees round, radius half way to 10
    auto q = ps->getParticle(0);
    EXPECT_NEAR(q.position.distance(Vec2::ZERO), 30.0f, 0.5f);
    // Half a turn puts the particle on the opposite side of the emitter, hence the minus, and the
    // shrunken radius scales the place by 30/50.
    EXPECT_NEAR(q.position.x, -p.position.x * 30.0f / 50.0f, 0.5f);
    EXPECT_NEAR(q.position.y, -p.position.y * 30.0f / 50.0f, 0.5f);
}

TEST_F(ParticlesTest, DrawsAllParticlesInOneBatch) {
    writePicture("fx/spark.png", 4, 4);
    Keys keys = steadyKeys();
    keys["textureFileName"] = "<string>spark.png</string>";  // found next to the file
    ParticleSystemQuad* ps = system(keys, "fx/a.plist");
    ps->setOpacity(128);
    scene->addChild(ps);
    frames(20);
    RecordingRenderer r;
    // Visits the scene with the recorder directly, so the batches are those of this one pass.
    scene->visit(&r, AffineTransform::identity(), 255);
    ASSERT_EQ(r.batches.size(), 1u);
    // Six vertices a particle: a quad made of two triangles that share no vertices.
    EXPECT_EQ(r.batches[0].vertices.size(), ps->getParticleCount() * 6);
    ASSERT_NE(r.batches[0].texture, nullptr);
    EXPECT_NE(r.batches[0].texture->getName().find("spark.png"), std::string::npos);
    EXPECT_NEAR(r.batches[0].vertices[0].color.a, 128, 1);
    // The opacity goes into the alpha alone; red is not darkened by it.
    EXPECT_EQ(r.batches[0].vertices[0].color.r, 255);
    // The quad's side is the particle's size.
    float w = r.batches[0].vertices[2].x - r.batches[0].vertices[0].x;
    EXPECT_NEAR(w, 8.0f, 1e-3f);

    EXPECT_EQ(r.batches[0].blend, Renderer::Blend::Normal);

    keys["textureFileName"] = "<string>nowhere.png</string>";
    keys["blendFuncSource"] = "<integer>770</integer>";
    keys["blendFuncDestination"] = "<integer>1</integer>";  // GL_ONE: glowing
    ParticleSystemQuad* plain = system(keys, "plain.plist");
    // Taken out so that the single batch expected next can only be the new system's.
    ps->removeFromParent();
    scene->addChild(plain);
    frames(5);
    r.batches.clear();
    scene->visit(&r, AffineTransform::identity(), 255);
    ASSERT_EQ(r.batches.size(), 1u);
    EXPECT_EQ(r.batches[0].texture, nullptr);  // solid quads
    EXPECT_EQ(r.batches[0].blend, Renderer::Blend::Additive);
    // The blend is state shared by whatever draws with the same renderer, so a system that left it
    // additive would make the nodes after it glow.
    EXPECT_EQ(r.getBlend(), Renderer::Blend::Normal);  // put back for what draws next
    EXPECT_NE(logLine("nowhere.png"), "");
}

TEST_F(ParticlesTest, SolidQuadsShowOnScreen) {
    ParticleSystemQuad* ps = system(steadyKeys());  // red, 8 points, no picture
    ps->setPosition(200, 300);
    scene->addChild(ps);
    frames(10);
    auto renderer = Renderer::createSoftware(1024, 768);
    ASSERT_NE(renderer, nullptr);
    // An opaque black ground, so a pixel no quad covers reads back as exactly that.
    renderer->beginFrame(Color4B{0, 0, 0, 255});
    renderer->drawNodeTree(scene, AffineTransform::identity());
    renderer->render();
    // An 8-point quad centred on (200, 300) reaches 4 points to each side, so x = 210 lies outside
    // it. The colours are in parentheses because the commas between the braces would otherwise
    // split the macro's arguments.
    EXPECT_EQ(renderer->readPixel(200, 300), (Color4B{255, 0, 0, 255}));
    EXPECT_EQ(renderer->readPixel(210, 300), (Color4B{0, 0, 0, 255}));
}

}  // namespace
