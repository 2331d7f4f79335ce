// The trace's bytes (number format, field order) and the scene dump's shape.
#include <gtest/gtest.h>

#include <cmath>

#include "SceneDump.h"
#include "TestSupport.h"
#include "TraceWriter.h"

using runner::Json;

// The value is rounded to six decimals, then trailing zeros are dropped until three decimals are
// left; if nothing remains after the point, it is written as a whole number. So 0.0625 keeps four
// decimals, 1/60 becomes 0.016667, and 1.00000004 becomes 1. A tiny negative rounds to zero and
// loses its sign. JSON has no NaN or infinity, hence null.
TEST(TraceFormat, WritesWholeNumbersWholeAndOthersWithThreeToSixDecimals) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {3.0, "3"},
        {-42.0, "-42"},
        {1e9, "1000000000"},
        {0.1, "0.100"},
        {double(0.1f), "0.100"},  // float noise does not leak into the trace
        {2.5, "2.500"},
        {-2.25, "-2.250"},
        {512.125, "512.125"},
        {0.0625, "0.0625"},
        {double(1.0f / 60.0f), "0.016667"},
        {123.456789, "123.456789"},
        {1.0 + 4e-8, "1"},  // 60 frames of a float 1/60
        {-1e-9, "0"},
        {std::nan(""), "null"},
        {INFINITY, "null"},
    };
    for (const auto& c : cases) EXPECT_EQ(runner::formatNumber(c.value), c.text) << c.value;
}

TEST(TraceFormat, StampsTimeFrameAndKindFirst) {
    Json fields = Json::object();
    fields["name"] = "MainScene";
    fields["duration"] = 0.5f;
    fields["loop"] = true;
    fields["id"] = 7;
    fields["args"] = Json::array({"a", 1.25, nullptr});
    fields["pos"] = Json::object({{"x", 1.0}});
    fields["frame"] = 999;  // cannot overwrite the stamp
    // The fields follow the stamp in the order they were added, and their own "frame" is dropped,
    // not written a second time. The number format reaches into nested values too: 1.25 in the
    // array becomes 1.250, and 1.0 in the object becomes 1.
    EXPECT_EQ(runner::traceLine(0.5000000261, 30, "scene", fields),
              R"({"t":0.500,"frame":30,"ev":"scene","name":"MainScene","duration":0.500,"loop":true,"id":7,)"
              R"("args":["a",1.250,null],"pos":{"x":1}})");
    // A null Json stands for an event without fields, leaving just the stamp.
    EXPECT_EQ(runner::traceLine(0, 0, "effects_stop_all", Json()), R"({"t":0,"frame":0,"ev":"effects_stop_all"})");
}

TEST(TraceFormat, EscapesTextAndSurvivesBrokenUtf8) {
    Json fields = Json::object();
    // The last two bytes are one valid UTF-8 character; they pass through as they are, while
    // quotes, backslash, newline and tab are escaped.
    fields["text"] = "say \"hi\"\n\tthen \\ go \xc3\xa9";
    EXPECT_EQ(runner::traceLine(1, 60, "log", fields),
              "{\"t\":1,\"frame\":60,\"ev\":\"log\",\"text\":\"say \\\"hi\\\"\\n\\tthen \\\\ go \xc3\xa9\"}");
    // 0xff can never occur in UTF-8, and nlohmann's dump throws on such text by default. The line
    // must still be written and parse as JSON; what replaces the byte is left open.
    fields["text"] = std::string("bad \xff byte");
    std::string line;
    EXPECT_NO_THROW(line = runner::traceLine(1, 60, "log", fields));
    EXPECT_TRUE(Json::accept(line));
}

namespace {

// A game layer of the test, and a node type adding its own dump fields.
class ProbeLayer : public eng::Layer {
public:
    // Only the class name is overridden, so the dump shows type "Layer" with class "ProbeLayer".
    ENG_CREATE_FUNC(ProbeLayer)
    const char* getClassName() const override { return "ProbeLayer"; }
};

class Gadget : public eng::Node {
public:
    ENG_CREATE_FUNC(Gadget)
    const char* getTypeName() const override { return "Gadget"; }
    // The fields land in the node's own dump object, so "gears" appears beside the common keys,
    // not nested.
    void describe(nlohmann::ordered_json& fields) const override { fields["gears"] = 3; }
};

// A long do-nothing action, so a node has one running.
class Linger : public eng::ActionInterval {
public:
    // Hands the new action to autorelease, so callers do not release it themselves.
    static Linger* create(float seconds) {
        auto* a = new Linger();
        a->initWithDuration(seconds);
        a->autorelease();
        return a;
    }
    // The copy gets the same duration but starts afresh.
    eng::Action* clone() const override { return create(_duration); }
};

class SceneDumpTest : public testing_support::EngineTest {};

}  // namespace

TEST_F(SceneDumpTest, WritesEveryNodeWithItsFieldsInDrawingOrder) {
    eng::Scene* scene = eng::Scene::create();
    auto* layer = ProbeLayer::create();
    scene->addChild(layer);
    auto* back = Gadget::create();
    back->setName("back");
    back->setTag(12);
    back->setContentSize(eng::Size(100, 50));
    back->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    back->setPosition(200, 100);
    back->setScale(2.0f, 0.5f);
    back->setOpacity(128);
    back->setVisible(false);
    auto* front = eng::Node::create();
    front->setName("front");
    front->setRotation(90);
    layer->addChild(front, 5);
    layer->addChild(back, -1);  // added later but drawn first
    back->runAction(Linger::create(10));
    runScene(scene);

    Json dump = runner::dumpRunningScene();
    ASSERT_TRUE(dump.is_object());
    EXPECT_EQ(dump["type"], "Scene");
    // A plain engine scene has no "class" entry, unlike the layer below it.
    EXPECT_FALSE(dump.contains("class"));
    ASSERT_EQ(dump["children"].size(), 1u);
    // Reading a missing key or index through a const Json is undefined in nlohmann, so the child
    // counts are asserted before the children are indexed.
    const Json& l = dump["children"][0];
    EXPECT_EQ(l["type"], "Layer");
    EXPECT_EQ(l["class"], "ProbeLayer");
    ASSERT_EQ(l["children"].size(), 2u);
    const Json& b = l["children"][0];
    EXPECT_EQ(b["name"], "back");
    EXPECT_EQ(l["children"][1]["name"], "front");
    EXPECT_EQ(l["children"][1]["rotation"], 90.0);

    EXPECT_EQ(b["type"], "Gadget");
    EXPECT_EQ(b["gears"], 3);  // the node type's own fields
    EXPECT_EQ(b["tag"], 12);
    EXPECT_EQ(b["z"], -1);
    EXPECT_EQ(b["pos"], Json::array({200.0, 100.0}));
    EXPECT_EQ(b["anchor"], Json::array({0.5, 0.5}));
    EXPECT_EQ(b["size"], Json::array({100.0, 50.0}));
    EXPECT_EQ(b["scale"], Json::array({2.0, 0.5}));
    EXPECT_EQ(b["opacity"], 128);
    // Hidden nodes are still dumped, with the flag saying so.
    EXPECT_EQ(b["visible"], false);
    EXPECT_EQ(b["actions"], 1);
    // The box is x, y, width, height. Size 100 x 50 at scale 2 and 0.5 is 200 x 25; with the
    // anchor in the middle at (200,100) it starts at 200 - 100 = 100 and 100 - 12.5 = 87.5.
    EXPECT_EQ(b["bbox"], Json::array({100.0, 87.5, 200.0, 25.0}));
    EXPECT_TRUE(b["children"].is_array());
    // Checked on the layer, which was given no name, tag or action: the common keys are written
    // even when nothing was set.
    for (const char* key : {"type", "name", "tag", "z", "pos", "anchor", "size", "scale", "rotation", "opacity",
                            "visible", "actions", "bbox", "children"})
        EXPECT_TRUE(l.contains(key)) << key;
}

TEST_F(SceneDumpTest, BoxesAreInWindowPoints) {
    // A 512 x 384 window showing the 1024 x 768 design: a box of design points halves.
    eng::Director::getInstance()->getOpenGLView()->setFrameSize(eng::Size(512, 384));
    eng::Scene* scene = eng::Scene::create();
    auto* n = eng::Node::create();
    n->setContentSize(eng::Size(100, 40));
    n->setPosition(300, 200);
    scene->addChild(n);
    runScene(scene);
    Json dump = runner::dumpRunningScene();
    EXPECT_EQ(dump["bbox"], Json::array({0.0, 0.0, 512.0, 384.0}));
    // Everything halves, 300 to 150, 200 to 100, 100 to 50 and 40 to 20.
    EXPECT_EQ(dump["children"][0]["bbox"], Json::array({150.0, 100.0, 50.0, 20.0}));
    EXPECT_EQ(dump["children"][0]["pos"], Json::array({300.0, 200.0}));  // positions stay the node's own
}

// Handing the director a scene is not enough to make it the running one, so the dump is null until
// a frame has run. The event's fields are still built, with the globals filled in and a null
// scene.
TEST_F(SceneDumpTest, NoSceneBeforeTheFirstFrame) {
    eng::Director::getInstance()->runWithScene(eng::Scene::create());
    EXPECT_TRUE(runner::dumpRunningScene().is_null());
    Json fields = runner::dumpEventFields();
    EXPECT_TRUE(fields["globals"].is_object());
    EXPECT_TRUE(fields["globals"].contains("WhichNo"));
    EXPECT_TRUE(fields["scene"].is_null());
}
