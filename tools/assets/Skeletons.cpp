/*
 * Builds the skeleton files of the two mascots and the bird from code: the JSON with bones, slots,
 * skins and animations, the text atlas, and the PNG page with the parts. One of three builder
 * functions fills a Model, the parts get their places on the page, and the requested one of the
 * three files is written. Each request builds its model afresh, so atlas and page agree because
 * packing depends on nothing but the sizes and order of the parts. Packing must come before the
 * atlas or page is written, since both read the places it sets.
 */
#include "Skeletons.h"

#include <cmath>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "Canvas.h"
#include "PictureKit.h"
#include "Png.h"

namespace gen {
namespace {

using Json = nlohmann::ordered_json;
constexpr float kPi = 3.14159265f;

// The draw function gets a canvas of exactly w by h and paints in its own coordinates, so it
// needn't know where the part lands. x and y stay 0 until pack() sets them.
struct Part {
    std::string name;
    int w = 0, h = 0;
    std::function<void(Canvas&)> draw;
    int x = 0, y = 0;  // place on the page
};

// One animation: timelines by bone and slot, in the file's key format.
struct Anim {
    std::string name;
    float duration = 1;
    // The outer key is the bone or slot name; the value is an object with one list of keys per
    // kind, such as "rotate" or "attachment".
    std::map<std::string, Json> bones, slots;

    Anim(std::string n, float d) : name(std::move(n)), duration(d) {}
    // Keys are appended in the order given and not sorted. A second call for the same bone adds to
    // its list instead of replacing it. Angles count from the bone's setup rotation. Returning the
    // animation lets calls be chained.
    Anim& rotate(const std::string& bone, std::vector<std::pair<float, float>> keys) {
        Json& list = bones[bone]["rotate"];
        for (auto [t, a] : keys) list.push_back({{"time", t}, {"angle", a}});
        return *this;
    }
    Anim& translate(const std::string& bone, std::vector<std::array<float, 3>> keys) {
        Json& list = bones[bone]["translate"];
        for (auto k : keys) list.push_back({{"time", k[0]}, {"x", k[1]}, {"y", k[2]}});
        return *this;
    }
    // Scale keys are factors on the setup size, so 1, 1 is the resting value, unlike the 0 of
    // rotate and translate.
    Anim& scale(const std::string& bone, std::vector<std::array<float, 3>> keys) {
        Json& list = bones[bone]["scale"];
        for (auto k : keys) list.push_back({{"time", k[0]}, {"x", k[1]}, {"y", k[2]}});
        return *this;
    }
    /// Attachment keys; an empty name hides the slot's picture.
    Anim& show(const std::string& slot, std::vector<std::pair<float, std::string>> keys) {
        Json& list = slots[slot]["attachment"];
        for (auto& [t, n] : keys) {
            // The name is written even when the slot is to be hidden, as an explicit null.
            Json k{{"time", t}};
            k["name"] = n.empty() ? Json(nullptr) : Json(n);
            list.push_back(k);
        }
        return *this;
    }
};

struct Model {
    std::string jsonFile, atlasFile, pageFile;
    int pageW = 512, pageH = 512;
    std::vector<Part> parts;
    Json bones = Json::array(), slots = Json::array(), skins = Json::object();
    std::vector<Anim> anims;
    std::vector<std::string> boneNames;
    std::map<std::string, std::string> setupAttachment;  // slot -> its setup attachment ("" none)
    std::vector<std::string> keyedSlots;                 // slots whose attachment every animation sets

    // An empty parent and zero values are left out of the file, so a missing field means none or
    // 0. The name also goes into boneNames, which decides the bones json() writes keys for.
    void bone(const std::string& name, const std::string& parent, float x, float y, float rotation = 0) {
        Json b{{"name", name}};
        if (!parent.empty()) b["parent"] = parent;
        if (x != 0) b["x"] = x;
        if (y != 0) b["y"] = y;
        if (rotation != 0) b["rotation"] = rotation;
        bones.push_back(b);
        boneNames.push_back(name);
    }
    // The setup picture is remembered a second time in setupAttachment, so that json() can put it
    // back in animations that don't mention the slot. An empty name means the slot starts without
    // a picture.
    void slot(const std::string& name, const std::string& boneName, const std::string& attachment) {
        Json s{{"name", name}, {"bone", boneName}};
        if (!attachment.empty()) s["attachment"] = attachment;
        slots.push_back(s);
        setupAttachment[name] = attachment;
    }
    // Stored by skin, slot and attachment name; the same three again replace the earlier entry.
    // The region is the name of a part on the page and is written just where it differs: the
    // bird's attachment "wing" uses region "wing_1" in one skin and "wing_2" in another.
    void attachment(const std::string& skin, const std::string& slotName, const std::string& name,
                    const std::string& region, float x, float y, float rotation = 0) {
        Json a = Json::object();
        if (region != name) a["region"] = region;
        if (x != 0) a["x"] = x;
        if (y != 0) a["y"] = y;
        if (rotation != 0) a["rotation"] = rotation;
        skins[skin][slotName][name] = a;
    }
    void part(const std::string& name, int w, int h, std::function<void(Canvas&)> draw) {
        parts.push_back(Part{name, w, h, std::move(draw)});
    }

    // Shelf packing, in the order the parts were added; 2 pixels between parts.
    bool pack(std::string& error) {
        // Parts start 1 pixel from the edge. For the front mascot the head goes to 1, 1 and the
        // body to 263, 1. The arm would then end past 512, so a new shelf begins at y = 1 + 250 +
        // 2 = 253, below the taller of the two.
        int x = 1, y = 1, shelf = 0;
        for (Part& p : parts) {
            if (x + p.w + 1 > pageW) {
                x = 1;
                y += shelf + 2;
                shelf = 0;
            }
            // The width is tested again because a part wider than the whole page doesn't fit on a
            // fresh shelf either. The height test catches a shelf that runs over the lower edge.
            if (x + p.w + 1 > pageW || y + p.h + 1 > pageH) {
                error = "the parts of " + jsonFile + " do not fit on " + std::to_string(pageW) + " x " +
                        std::to_string(pageH);
                return false;
            }
            p.x = x, p.y = y;
            x += p.w + 2;
            // The shelf is as high as its tallest part, so adding parts of similar height one
            // after another wastes less of the page.
            shelf = std::max(shelf, p.h);
        }
        return true;
    }

    std::string page() const {
        // Each part is drawn on an image of its own and then copied to its place. Just its w by h
        // pixels are copied, so a shape that runs over the part's edge can't spill onto a
        // neighbour.
        Image img(pageW, pageH);
        for (const Part& p : parts) {
            Image piece(p.w, p.h);
            Canvas c(piece);
            p.draw(c);
            for (int yy = 0; yy < p.h; ++yy)
                for (int xx = 0; xx < p.w; ++xx) img.set(p.x + xx, p.y + yy, piece.at(xx, yy));
        }
        return encodePng(img);
    }

    std::string atlas() const {
        // Lists the same names and places that page() uses, one region per line as x, y, width and
        // height. A part name must not contain a space, as spaces separate the fields.
        std::ostringstream out;
        out << "# " << atlasFile << ": the parts of " << jsonFile << "\n";
        out << "page " << pageFile << "\n";
        for (const Part& p : parts)
            out << "region " << p.name << " " << p.x << " " << p.y << " " << p.w << " " << p.h << "\n";
        return out.str();
    }

    std::string json() const {
        Json root{{"version", 1}, {"bones", bones}, {"slots", slots}, {"skins", skins}};
        Json list = Json::array();
        for (const Anim& a : anims) {
            // Every animation puts the whole pose: bones it does not move are keyed to their
            // setup values and the slots it does not change to their setup pictures, so no
            // part of one animation's pose is left behind in the next.
            Json jb = Json::object();
            // The loop walks the model's bones, not the animation's, so keys for a name that
            // bone() didn't add are dropped.
            for (const std::string& b : boneNames) {
                // Works on a copy of the animation's timelines and fills the missing kinds below.
                // still_2, for instance, turns just the head: the head gets resting translate and
                // scale keys, and the seven other bones get all three.
                Json t = a.bones.count(b) ? a.bones.at(b) : Json::object();
                if (!t.contains("rotate")) t["rotate"] = Json::array({{{"time", 0}, {"angle", 0}}});
                if (!t.contains("translate")) t["translate"] = Json::array({{{"time", 0}, {"x", 0}, {"y", 0}}});
                if (!t.contains("scale")) t["scale"] = Json::array({{{"time", 0}, {"x", 1}, {"y", 1}}});
                jb[b] = t;
            }
            Json js = Json::object();
            // Slots the animation keys itself are taken over as they are, whether or not they are
            // in keyedSlots.
            for (auto& [s, t] : a.slots) js[s] = t;
            for (const std::string& s : keyedSlots)
                if (!js.contains(s)) {
                    // at() throws if keyedSlots names a slot that was not added with slot(), so
                    // the two must be kept in step.
                    const std::string& setup = setupAttachment.at(s);
                    js[s]["attachment"] =
                        Json::array({{{"time", 0}, {"name", setup.empty() ? Json(nullptr) : Json(setup)}}});
                }
            list.push_back({{"name", a.name}, {"duration", a.duration}, {"bones", jb}, {"slots", js}});
        }
        // The animations keep the order of anims, and the ordered JSON type keeps the fields in
        // the order they were added.
        root["animations"] = list;
        return root.dump(1) + "\n";
    }
};

// --- parts of the mascot ----------------------------------------------------------------------

const Rgba kFur = rgb(0xFF9A3C), kBelly = rgb(0xFFE1B0), kDark = shade(rgb(0xFF9A3C), -0.35f);

// Like most drawing functions here, it takes its measures from the canvas. The 2 pixel inset keeps
// the outline inside the part.
void drawBody(Canvas& c) {
    const float w = float(c.width()), h = float(c.height());
    c.ellipse(w / 2, h / 2, w / 2 - 2, h / 2 - 2, kFur);
    c.ellipse(w / 2, h * 0.55f, w * 0.3f, h * 0.32f, kBelly);
}

// Later shapes cover earlier ones, so the ears come first and the head overlaps their inner sides.
// Eyes and mouth are missing on purpose: they are slots of their own, so that animations can swap
// them.
void drawHead(Canvas& c) {
    const float w = float(c.width()), h = float(c.height());
    c.circle(w * 0.18f, h * 0.2f, w * 0.14f, kDark);
    c.circle(w * 0.82f, h * 0.2f, w * 0.14f, kDark);
    c.circle(w * 0.18f, h * 0.2f, w * 0.07f, kBelly);
    c.circle(w * 0.82f, h * 0.2f, w * 0.07f, kBelly);
    c.ellipse(w / 2, h * 0.55f, w * 0.44f, h * 0.43f, kFur);
    c.ellipse(w / 2, h * 0.72f, w * 0.26f, h * 0.18f, kBelly);
    c.circle(w / 2, h * 0.62f, w * 0.04f, colours::ink);
    c.circle(w * 0.24f, h * 0.66f, w * 0.05f, withAlpha(rgb(0xFF6F91), 150));
    c.circle(w * 0.76f, h * 0.66f, w * 0.05f, withAlpha(rgb(0xFF6F91), 150));
}

void drawEyes(Canvas& c, bool shut) {
    const float w = float(c.width()), h = float(c.height());
    for (float ex : {w * 0.25f, w * 0.75f}) {
        if (shut) {
            std::vector<Pt> pts;
            // Nine points along an arc that sags in the middle, because y grows downwards on the
            // canvas. On the 150 x 60 part the middle lies at 21 + 18 = 39 and the ends at about
            // 25. Starting 0.2 radians in from each side keeps the curve flat and short.
            for (int i = 0; i <= 8; ++i) {
                const float a = 0.2f + (kPi - 0.4f) * i / 8;
                pts.push_back({ex + w * 0.14f * std::cos(a), h * 0.35f + h * 0.3f * std::sin(a)});
            }
            c.path(pts, 5, colours::ink);
        } else {
            c.ellipse(ex, h / 2, w * 0.17f, h * 0.42f, colours::white);
            // The pupil sits 3 pixels right of and below the middle; the small highlight is drawn
            // last so that it lies on top of it.
            c.circle(ex + 3, h / 2 + 3, h * 0.22f, colours::ink);
            c.circle(ex + 7, h / 2 - 3, h * 0.07f, colours::white);
        }
    }
}

void drawMouth(Canvas& c, int kind) {
    const float w = float(c.width()), h = float(c.height());
    if (kind == 0) {  // smile
        std::vector<Pt> pts;
        // The same kind of arc as the shut eyes. On the 90 x 50 part the corners lie at about 18
        // and the middle at 37.5, so the corners point up.
        for (int i = 0; i <= 10; ++i) {
            const float a = 0.3f + (kPi - 0.6f) * i / 10;
            pts.push_back({w / 2 + w * 0.36f * std::cos(a), h * 0.2f + h * 0.55f * std::sin(a)});
        }
        c.path(pts, 5, colours::ink);
    } else if (kind == 1) {  // open, talking
        c.ellipse(w / 2, h / 2, w * 0.34f, h * 0.4f, rgb(0x8E2424));
        c.ellipse(w / 2, h * 0.7f, w * 0.2f, h * 0.15f, rgb(0xFF7F7F));
    } else {  // "o", saying no
        c.ellipse(w / 2, h / 2, w * 0.16f, h * 0.36f, rgb(0x8E2424));
    }
}

// The limb hangs from the upper edge of the canvas, where the bone's joint goes, and ends in a
// foot or a hand at the bottom. Both ends stop 1 pixel above the lower edge: for the 120 high leg,
// 99 + 20 = 119.
void drawLimb(Canvas& c, bool leg) {
    const float w = float(c.width()), h = float(c.height());
    c.roundRect(w * 0.15f, 0, w * 0.85f, h - w * 0.3f, w * 0.3f, kFur);
    if (leg)
        c.ellipse(w / 2, h - w * 0.3f, w / 2 - 1, w * 0.3f - 1, kDark);
    else
        c.circle(w / 2, h - w / 2, w / 2 - 1, kBelly);
}

// --- the front mascot -------------------------------------------------------------------------

Model frontMascot() {
    // The parts come first, then the bones with each parent before its children, then the slots,
    // the pictures for them and the animations. y grows upwards here, unlike on the canvas.
    Model m;
    m.jsonFile = "tilko_front.json", m.atlasFile = "tilko_front.atlas", m.pageFile = "tilko_front.png";
    m.part("head", 260, 240, drawHead);
    m.part("body", 240, 250, drawBody);
    m.part("arm", 50, 150, [](Canvas& c) { drawLimb(c, false); });
    m.part("leg", 70, 120, [](Canvas& c) { drawLimb(c, true); });
    m.part("eyes_open", 150, 60, [](Canvas& c) { drawEyes(c, false); });
    m.part("eyes_shut", 150, 60, [](Canvas& c) { drawEyes(c, true); });
    m.part("mouth_smile", 90, 50, [](Canvas& c) { drawMouth(c, 0); });
    m.part("mouth_open", 90, 50, [](Canvas& c) { drawMouth(c, 1); });
    m.part("mouth_o", 90, 50, [](Canvas& c) { drawMouth(c, 2); });

    // Feet on the node's position; about 300 x 590 points at scale 1.
    m.bone("root", "", 0, 0);
    // The hip is 120 above the root, which is the height of the leg picture, so the feet reach the
    // root's level.
    m.bone("hip", "root", 0, 120);
    // Head and arms hang from the body and the legs from the hip. Moving the hip therefore carries
    // the whole figure, while turning or stretching the body leaves the legs alone.
    m.bone("body", "hip", 0, 0);
    m.bone("head", "body", 0, 225);
    m.bone("arm_l", "body", -105, 185);
    m.bone("arm_r", "body", 105, 185);
    m.bone("leg_l", "hip", -55, 0);
    m.bone("leg_r", "hip", 55, 0);
    // Both legs use the one "leg" part, and both arms the one "arm" part, so each is on the page
    // just once.
    m.slot("leg_l", "leg_l", "leg");
    m.slot("leg_r", "leg_r", "leg");
    m.slot("body", "body", "body");
    m.slot("arm_l", "arm_l", "arm");
    m.slot("arm_r", "arm_r", "arm");
    m.slot("head", "head", "head");
    // Eyes and mouth follow the head because they sit on its bone; they are listed after its slot.
    m.slot("eyes", "head", "eyes_open");
    m.slot("mouth", "head", "mouth_smile");
    // The slots whose picture some animation here changes. An animation that swaps the picture of
    // another slot needs that slot added to this list, or the swapped picture would stay on in the
    // next animation.
    m.keyedSlots = {"eyes", "mouth"};
    // The offset leads to the middle of the picture: -60 is half of the leg's 120, so its upper
    // edge meets the hip.
    m.attachment("default", "leg_l", "leg", "leg", 0, -60);
    m.attachment("default", "leg_r", "leg", "leg", 0, -60);
    m.attachment("default", "body", "body", "body", 0, 95);
    m.attachment("default", "arm_l", "arm", "arm", 0, -65);
    m.attachment("default", "arm_r", "arm", "arm", 0, -65);
    m.attachment("default", "head", "head", "head", 0, 110);
    // Open and shut eyes share one offset and one size, so a blink doesn't shift them. The three
    // mouths do the same.
    m.attachment("default", "eyes", "eyes_open", "eyes_open", 0, 130);
    m.attachment("default", "eyes", "eyes_shut", "eyes_shut", 0, 130);
    m.attachment("default", "mouth", "mouth_smile", "mouth_smile", 0, 55);
    m.attachment("default", "mouth", "mouth_open", "mouth_open", 0, 55);
    m.attachment("default", "mouth", "mouth_o", "mouth_o", 0, 55);

    // Shuts the eyes for 0.15 seconds. The key at 0 opens them at the start, so at must be above 0
    // and at + 0.15 should lie within the duration: still_1 shuts them at 1.6 and opens them at
    // 1.75 of 2.0.
    auto blink = [](Anim& a, float at) {
        a.show("eyes", {{0, "eyes_open"}, {at, "eyes_shut"}, {at + 0.15f, "eyes_open"}});
    };
    auto chatter = [](Anim& a, float step) {
        std::vector<std::pair<float, std::string>> keys;
        // The small margin stops rounding in the repeated addition from putting an extra key at
        // the very end. talk, with 0.6 seconds and steps of 0.15, gets four keys at 0, 0.15, 0.3
        // and 0.45.
        for (float t = 0; t < a.duration - 1e-3f; t += step)
            keys.push_back({t, keys.size() % 2 ? "mouth_smile" : "mouth_open"});
        a.show("mouth", keys);
    };
    // Idle: five quiet variations.
    Anim s1("still_1", 2.0f);
    // First and last keys are equal, so the movement can repeat without a jump. The same holds for
    // the other timelines of this mascot that return to their start.
    s1.scale("body", {{0, 1, 1}, {1.0f, 1, 1.04f}, {2.0f, 1, 1}});
    blink(s1, 1.6f);
    Anim s2("still_2", 2.4f);
    s2.rotate("head", {{0, 0}, {0.6f, 8}, {1.2f, 0}, {1.8f, -8}, {2.4f, 0}});
    Anim s3("still_3", 2.0f);
    s3.translate("hip", {{0, 0, 0}, {0.5f, 0, 14}, {1.0f, 0, 0}, {1.5f, 0, 14}, {2.0f, 0, 0}});
    blink(s3, 0.4f);
    Anim s4("still_4", 2.6f);
    s4.rotate("arm_r", {{0, 0}, {0.6f, -45}, {1.0f, -30}, {1.4f, -45}, {2.0f, 0}});
    s4.rotate("head", {{0, 0}, {1.3f, -5}, {2.6f, 0}});
    Anim s5("still_5", 2.2f);
    s5.rotate("body", {{0, 0}, {0.55f, 4}, {1.65f, -4}, {2.2f, 0}});
    blink(s5, 1.2f);
    // Talking, with and without gestures.
    Anim talk("talk", 0.6f);
    chatter(talk, 0.15f);
    talk.rotate("head", {{0, 0}, {0.3f, 3}, {0.6f, 0}});
    Anim t2("hand_right_2_talk", 0.8f);
    chatter(t2, 0.16f);
    // The arm is already raised in the first key and returns to that angle, so the gesture swings
    // by 20 degrees while the talking goes on.
    t2.rotate("arm_r", {{0, -140}, {0.4f, -120}, {0.8f, -140}});
    Anim t3("hand_right_3_talk", 0.8f);
    chatter(t3, 0.16f);
    t3.rotate("arm_r", {{0, -90}, {0.4f, -70}, {0.8f, -90}});
    Anim h3("hand_right_3", 1.0f);
    // Starts and ends at -90 just like hand_right_3_talk, so changing between the two doesn't make
    // the arm jump. It has no mouth keys, so json() gives it the smile.
    h3.rotate("arm_r", {{0, -90}, {0.5f, -80}, {1.0f, -90}});
    Anim t22("hand_right_22_talk", 0.8f);
    chatter(t22, 0.16f);
    t22.rotate("arm_r", {{0, -100}, {0.4f, -120}, {0.8f, -100}});
    t22.rotate("arm_l", {{0, 100}, {0.4f, 120}, {0.8f, 100}});
    Anim no("no", 1.2f);
    no.rotate("head", {{0, 0}, {0.2f, -15}, {0.4f, 15}, {0.6f, -15}, {0.8f, 15}, {1.0f, 0}});
    // One key at 0 holds for the whole animation, here and for the raised arms below.
    no.show("mouth", {{0, "mouth_o"}});
    // Happy: six celebrations.
    Anim h1("happy_1", 1.6f);
    h1.translate("hip", {{0, 0, 0}, {0.4f, 0, 80}, {0.8f, 0, 0}, {1.2f, 0, 80}, {1.6f, 0, 0}});
    // The arms get the same angle with opposite signs, which makes them mirror each other.
    h1.rotate("arm_r", {{0, -160}}).rotate("arm_l", {{0, 160}});
    h1.show("mouth", {{0, "mouth_open"}});
    Anim h2("happy_2", 2.0f);  // a twirl: turns round (flat, like a dancer) and jumps
    // The width shrinks to a twentieth and comes back twice in the first second, which looks like
    // turning. The hip's translate keys stay at 0 until 1.0, so the jump to 60 starts after the
    // twirl.
    h2.scale("hip", {{0, 1, 1}, {0.25f, 0.05f, 1}, {0.5f, 1, 1}, {0.75f, 0.05f, 1}, {1.0f, 1, 1}});
    h2.translate("hip", {{0, 0, 0}, {1.0f, 0, 0}, {1.5f, 0, 60}, {2.0f, 0, 0}});
    h2.rotate("arm_r", {{0, -150}}).rotate("arm_l", {{0, 150}});
    h2.show("mouth", {{0, "mouth_open"}});
    Anim h3b("happy_3", 1.8f);
    h3b.translate("hip", {{0, 0, 0}, {0.45f, -30, 0}, {0.9f, 0, 0}, {1.35f, 30, 0}, {1.8f, 0, 0}});
    h3b.rotate("body", {{0, 0}, {0.45f, -10}, {1.35f, 10}, {1.8f, 0}});
    // The arms take turns: the right one is up at the start and the end, the left one at 0.9
    // seconds.
    h3b.rotate("arm_r", {{0, -150}, {0.9f, 0}, {1.8f, -150}}).rotate("arm_l", {{0, 0}, {0.9f, 150}, {1.8f, 0}});
    Anim h4("happy_4", 1.5f);
    h4.rotate("arm_r", {{0, -30}, {0.25f, 10}, {0.5f, -30}, {0.75f, 10}, {1.0f, -30}, {1.25f, 10}, {1.5f, -30}});
    h4.rotate("arm_l", {{0, 30}, {0.25f, -10}, {0.5f, 30}, {0.75f, -10}, {1.0f, 30}, {1.25f, -10}, {1.5f, 30}});
    h4.show("mouth", {{0, "mouth_open"}});
    Anim h5("happy_5", 2.0f);
    h5.scale("body", {{0, 1, 1}, {0.8f, 1.15f, 1.15f}, {2.0f, 1, 1}});
    h5.rotate("arm_r", {{0, 0}, {0.8f, -170}, {2.0f, 0}}).rotate("arm_l", {{0, 0}, {0.8f, 170}, {2.0f, 0}});
    h5.rotate("head", {{0, 0}, {0.8f, -10}, {2.0f, 0}});
    blink(h5, 0.9f);
    Anim h6("happy_6", 2.2f);
    h6.translate("hip",
                 {{0, 0, 0}, {0.35f, 0, 40}, {0.7f, 0, 0}, {1.05f, 0, 40}, {1.4f, 0, 0}, {1.75f, 0, 40}, {2.2f, 0, 0}});
    h6.rotate("head", {{0, 0}, {0.7f, 12}, {1.4f, -12}, {2.2f, 0}});
    // The mouth stays open for the first 1.4 seconds and smiles for the rest.
    h6.show("mouth", {{0, "mouth_open"}, {1.4f, "mouth_smile"}});
    // The animations are copied here, so later changes to the variables have no effect. The file
    // uses the name given to each Anim, not the variable's: h3 is hand_right_3 and h3b is happy_3.
    m.anims = {s1, s2, s3, s4, s5, talk, t2, t3, h3, t22, no, h1, h2, h3b, h4, h5, h6};
    return m;
}

// --- the riding mascot, seen from the side ----------------------------------------------------

void drawSideBody(Canvas& c) {
    const float w = float(c.width()), h = float(c.height());
    c.ellipse(w / 2, h / 2, w / 2 - 2, h / 2 - 2, kFur);
    // The belly lies right of the middle, since this figure looks to the right.
    c.ellipse(w * 0.62f, h * 0.55f, w * 0.25f, h * 0.3f, kBelly);
}

void drawSideHead(Canvas& c) {
    const float w = float(c.width()), h = float(c.height());
    c.circle(w * 0.35f, h * 0.2f, w * 0.13f, kDark);
    c.ellipse(w * 0.48f, h * 0.55f, w * 0.4f, h * 0.42f, kFur);
    c.ellipse(w * 0.82f, h * 0.65f, w * 0.16f, h * 0.14f, kBelly);
    // The nose is drawn after the snout it sits on and ends at 0.99 of the width, just inside the
    // part.
    c.circle(w * 0.95f, h * 0.6f, w * 0.04f, colours::ink);
    c.ellipse(w * 0.66f, h * 0.45f, w * 0.08f, h * 0.12f, colours::white);
    c.circle(w * 0.69f, h * 0.46f, w * 0.045f, colours::ink);
    c.circle(w * 0.55f, h * 0.68f, w * 0.05f, withAlpha(rgb(0xFF6F91), 150));
}

void drawCap(Canvas& c) {
    const float w = float(c.width()), h = float(c.height());
    // The ellipse reaches to 1.25 times the height, so the part holds just its upper dome. The
    // rectangle below squares off the lower sides.
    c.ellipse(w * 0.45f, h * 0.7f, w * 0.42f, h * 0.55f, rgb(0x1E88E5));
    c.rect(2, h * 0.62f, w * 0.9f, h - 2, rgb(0x1E88E5));
    c.roundRect(w * 0.6f, h * 0.75f, w - 2, h - 2, 6, rgb(0x0D47A1));
}

void drawHelmet(Canvas& c) {
    const float w = float(c.width()), h = float(c.height());
    c.ellipse(w / 2, h * 0.6f, w / 2 - 2, h * 0.55f, rgb(0xE53935));
    c.rect(w * 0.2f, h * 0.1f, w * 0.32f, h * 0.7f, colours::white);
    // The visor is slightly see-through, so it must come after the shell and the white stripe.
    c.roundRect(w * 0.6f, h * 0.45f, w - 4, h * 0.75f, 10, withAlpha(rgb(0x90CAF9), 230));
}

void drawScooter(Canvas& c) {
    const float w = float(c.width()), h = float(c.height());
    // This draws the deck, post and handlebar, without wheels: those are separate slots so that
    // they can turn. The measures are mostly fixed pixels, so another part size would change the
    // proportions.
    c.roundRect(20, h - 50, w - 40, h - 28, 8, rgb(0x26A69A));
    c.line(w - 50, h - 36, w - 20, 20, 12, rgb(0x00796B));
    c.line(w - 40, 16, w - 4, 16, 10, colours::ink);
    c.line(24, h - 40, 6, h - 20, 8, rgb(0x00796B));
}

void drawSkateboard(Canvas& c) {
    const float w = float(c.width()), h = float(c.height());
    c.roundRect(2, 2, w - 2, h - 2, h / 2, rgb(0x8E24AA));
    c.rect(30, h * 0.3f, w - 30, h * 0.45f, rgb(0xFFD54F));
}

void drawHeli(Canvas& c) {
    const float w = float(c.width()), h = float(c.height());
    c.rect(w * 0.05f, h * 0.45f, w * 0.4f, h * 0.55f, rgb(0xFBC02D));
    c.polygon({{2, h * 0.25f}, {w * 0.1f, h * 0.25f}, {w * 0.14f, h * 0.5f}, {2, h * 0.55f}}, rgb(0xF9A825));
    c.ellipse(w * 0.62f, h * 0.5f, w * 0.34f, h * 0.38f, rgb(0xFBC02D));
    // The window lies on top of the cabin and lets some of its yellow through.
    c.ellipse(w * 0.7f, h * 0.42f, w * 0.2f, h * 0.25f, withAlpha(rgb(0xB3E5FC), 200));
    c.rect(w * 0.58f, 4, w * 0.66f, h * 0.14f, rgb(0x616161));
    c.line(w * 0.35f, h - 6, w * 0.9f, h - 6, 6, rgb(0x424242));
    c.line(w * 0.45f, h - 6, w * 0.5f, h * 0.85f, 5, rgb(0x424242));
    c.line(w * 0.8f, h - 6, w * 0.75f, h * 0.85f, 5, rgb(0x424242));
}

void drawRotor(Canvas& c) {
    // The blade on top of a mast that reaches down to the cabin's roof.
    const float w = float(c.width()), h = float(c.height());
    c.rect(w / 2 - 5, 10, w / 2 + 5, h, rgb(0x616161));
    c.roundRect(2, 2, w - 2, 20, 9, rgb(0x424242));
    c.circle(w / 2, 11, 10, rgb(0x212121));
}

void drawWheel(Canvas& c) {
    // Everything but the line thickness follows from the width, so one function serves both the 60
    // and the 36 pixel wheel. The part has to be square.
    const float w = float(c.width()), r = w / 2 - 1;
    c.circle(w / 2, w / 2, r, colours::ink);
    c.circle(w / 2, w / 2, r * 0.55f, rgb(0xBDBDBD));
    // The two crossed spokes make the turning visible; a plain disc would look the same at each
    // angle.
    c.line(w / 2 - r * 0.5f, w / 2, w / 2 + r * 0.5f, w / 2, 4, rgb(0x757575));
    c.line(w / 2, w / 2 - r * 0.5f, w / 2, w / 2 + r * 0.5f, 4, rgb(0x757575));
}

void drawBubble(Canvas& c) {
    const float w = float(c.width());
    // A faint filling, a stronger rim and a small highlight. All three are see-through, so what
    // lies behind the bubble shows.
    c.circle(w / 2, w / 2, w / 2 - 3, withAlpha(rgb(0xB3E5FC), 110));
    c.ring(w / 2, w / 2, w / 2 - 4, 4, withAlpha(rgb(0x81D4FA), 230));
    c.ellipse(w * 0.35f, w * 0.3f, w * 0.12f, w * 0.07f, withAlpha(colours::white, 220));
}

Model sideMascot() {
    Model m;
    m.jsonFile = "tilko_side_new.json", m.atlasFile = "tilko_side_new.atlas", m.pageFile = "tilko_side_new.png";
    // A wider page than the default, because the parts go up to 400 pixels across. The first four
    // parts fill the top shelf, and the rotor opens the second at y = 243.
    m.pageW = 1024, m.pageH = 512;
    m.part("heli", 380, 240, drawHeli);
    m.part("scooter", 260, 200, drawScooter);
    m.part("rider_body", 140, 170, drawSideBody);
    m.part("head", 170, 160, drawSideHead);
    m.part("rotor", 400, 70, drawRotor);
    m.part("skateboard", 240, 40, drawSkateboard);
    m.part("cap", 150, 70, drawCap);
    m.part("helmet", 160, 110, drawHelmet);
    m.part("arm", 40, 110, [](Canvas& c) { drawLimb(c, false); });
    m.part("wheel", 60, 60, drawWheel);
    m.part("wheel_small", 36, 36, drawWheel);
    m.part("bubble", 90, 90, drawBubble);

    // Faces right (the map mirrors it to face left); wheels on the node's position.
    m.bone("root", "", 0, 0);
    // 30 is half of the 60 pixel wheel, so the large wheels stand at the root's height.
    m.bone("vehicle", "root", 0, 30);
    m.bone("wheel_b", "vehicle", -90, 0);
    m.bone("wheel_f", "vehicle", 90, 0);
    m.bone("rotor", "vehicle", 20, 390);
    m.bone("rider", "vehicle", 0, 40);
    m.bone("head", "rider", 10, 175);
    // The arm rests at -70 degrees and the animations count from there: a key of 25 in scooter2
    // means -45.
    m.bone("arm", "rider", 30, 130, -70);
    // The bubble hangs from the head and so follows when the head turns.
    m.bone("bubble", "head", 110, 20);
    m.slot("vehicle", "vehicle", "scooter");
    m.slot("wheel_b", "wheel_b", "wheel");
    m.slot("wheel_f", "wheel_f", "wheel");
    m.slot("rider", "rider", "rider_body");
    m.slot("head", "head", "head");
    m.slot("m_1", "head", "cap");
    m.slot("m_2", "head", "helmet");
    m.slot("arm", "arm", "arm");
    // Rotor and bubble have no setup picture, so they stay hidden unless an animation shows them.
    m.slot("rotor", "rotor", "");
    m.slot("bubble", "bubble", "");
    // Cap and helmet, in m_1 and m_2, are not listed and no animation keys them, so the animations
    // leave those two slots alone.
    m.keyedSlots = {"vehicle", "wheel_b", "wheel_f", "rotor", "bubble"};
    // The three vehicles share one slot, so a single key changes the vehicle and two can't show at
    // once.
    m.attachment("default", "vehicle", "scooter", "scooter", 20, 70);
    m.attachment("default", "vehicle", "skateboard", "skateboard", 0, 14);
    m.attachment("default", "vehicle", "heli", "heli", 20, 150);
    m.attachment("default", "wheel_b", "wheel", "wheel", 0, 0);
    m.attachment("default", "wheel_f", "wheel", "wheel", 0, 0);
    m.attachment("default", "wheel_b", "wheel_small", "wheel_small", 20, -8);
    m.attachment("default", "wheel_f", "wheel_small", "wheel_small", -20, -8);
    m.attachment("default", "rider", "rider_body", "rider_body", 0, 85);
    m.attachment("default", "head", "head", "head", 0, 70);
    m.attachment("default", "m_1", "cap", "cap", -5, 130);
    m.attachment("default", "m_2", "helmet", "helmet", 0, 115);
    m.attachment("default", "arm", "arm", "arm", 0, -50);
    m.attachment("default", "rotor", "rotor", "rotor", 0, 0);
    m.attachment("default", "bubble", "bubble", "bubble", 0, 0);

    // Sets all five keyed slots, including the two it hides. When moving, both wheels make one
    // full turn per run; 0 and 360 look alike, so a repeat shows no jump.
    auto rolling = [](Anim& a, const std::string& vehicle, const std::string& wheel, bool moving) {
        a.show("vehicle", {{0, vehicle}}).show("wheel_b", {{0, wheel}}).show("wheel_f", {{0, wheel}});
        a.show("rotor", {{0, ""}}).show("bubble", {{0, ""}});
        if (moving) {
            a.rotate("wheel_b", {{0, 0}, {a.duration, 360}});
            a.rotate("wheel_f", {{0, 0}, {a.duration, 360}});
        }
    };
    Anim scooter("scooter", 0.5f);
    rolling(scooter, "scooter", "wheel", true);
    scooter.translate("rider", {{0, 0, 0}, {0.25f, 0, 5}, {0.5f, 0, 0}});
    Anim scooter2("scooter2", 2.0f);
    // Standing still: the wheels get no keys here, and json() then keeps them at their setup
    // angle.
    rolling(scooter2, "scooter", "wheel", false);
    scooter2.scale("rider", {{0, 1, 1}, {1.0f, 1, 1.04f}, {2.0f, 1, 1}});
    scooter2.rotate("arm", {{0, 0}, {1.0f, 25}, {2.0f, 0}});
    Anim skate("skateboard", 0.5f);
    rolling(skate, "skateboard", "wheel_small", true);
    // The rider is 12 lower than on the scooter and bobs up by 6 halfway through.
    skate.translate("rider", {{0, 0, -12}, {0.25f, 0, -6}, {0.5f, 0, -12}});
    skate.rotate("rider", {{0, 6}});
    skate.rotate("arm", {{0, -40}, {0.25f, -60}, {0.5f, -40}});
    Anim skate2("skateboard2", 2.0f);
    rolling(skate2, "skateboard", "wheel_small", false);
    skate2.scale("rider", {{0, 1, 1}, {1.0f, 1, 1.04f}, {2.0f, 1, 1}});
    auto flying = [](Anim& a, float rotorStep) {
        a.show("vehicle", {{0, "heli"}}).show("wheel_b", {{0, ""}}).show("wheel_f", {{0, ""}});
        a.show("rotor", {{0, "rotor"}}).show("bubble", {{0, ""}});
        std::vector<std::array<float, 3>> spin;
        int k = 0;
        // The rotor's width swings between 1 and -1 and passes through 0, which looks like blades
        // turning seen from the side. The small margin makes sure the key at the end is included:
        // 1.0 seconds in steps of 0.05 gives 21 keys, the last with 1 like the first. For that,
        // the duration must be an even number of steps.
        for (float t = 0; t <= a.duration + 1e-4f; t += rotorStep, ++k) spin.push_back({t, k % 2 ? -1.0f : 1.0f, 1});
        a.scale("rotor", spin);
    };
    Anim heli("heli", 1.0f);
    flying(heli, 0.05f);
    // Take-off: the climb ends at 90, the height at which heli2 begins to hover, so the one can
    // follow the other smoothly. Moving the vehicle bone carries rider and rotor along.
    heli.translate("vehicle", {{0, 0, 30}, {1.0f, 0, 90}});
    Anim heli2("heli2", 0.4f);
    flying(heli2, 0.05f);
    heli2.translate("vehicle", {{0, 0, 90}, {0.2f, 0, 98}, {0.4f, 0, 90}});
    Anim heli3("heli3", 2.0f);
    // The rotor turns five times slower here than in the other two, with a key each 0.25 seconds,
    // and the helicopter stays on the ground.
    flying(heli3, 0.25f);
    heli3.scale("rider", {{0, 1, 1}, {1.0f, 1, 1.04f}, {2.0f, 1, 1}});
    Anim bubble("bubble", 1.5f);
    // Vehicle, wheels and rotor are hidden, which leaves the rider with the bubble.
    bubble.show("vehicle", {{0, ""}}).show("wheel_b", {{0, ""}}).show("wheel_f", {{0, ""}}).show("rotor", {{0, ""}});
    bubble.show("bubble", {{0, "bubble"}});
    // The bubble grows for 1.2 seconds and shrinks in the remaining 0.3. The translate keys use
    // the same times, so it drifts away from the head as it grows and comes back as it shrinks.
    bubble.scale("bubble", {{0, 0.2f, 0.2f}, {1.2f, 1.3f, 1.3f}, {1.5f, 0.2f, 0.2f}});
    bubble.translate("bubble", {{0, 0, 0}, {1.2f, 30, 20}, {1.5f, 0, 0}});
    bubble.rotate("head", {{0, 0}, {0.6f, -12}, {1.5f, 0}});
    bubble.rotate("arm", {{0, -100}, {0.75f, -120}, {1.5f, -100}});
    m.anims = {scooter, scooter2, skate, skate2, heli, heli2, heli3, bubble};
    return m;
}

// --- the bird ---------------------------------------------------------------------------------

Rgba birdColour(int k) {
    // Entry 0 just fills the place so that 1 to 5 can be used directly. k isn't checked and must
    // stay within 0 to 5.
    static const Rgba colours[6] = {rgb(0), rgb(0x42A5F5), rgb(0xEF5350), rgb(0xFFCA28), rgb(0x66BB6A), rgb(0xAB47BC)};
    return colours[k];
}

Model bird() {
    Model m;
    m.jsonFile = "bird.json", m.atlasFile = "bird.atlas", m.pageFile = "bird.png";
    m.pageW = 256, m.pageH = 256;
    // Four parts in each of five colours, all on one page. The number in the name links a part to
    // its skin.
    for (int k = 1; k <= 5; ++k) {
        const Rgba col = birdColour(k);
        const std::string s = std::to_string(k);
        // The colour is captured by value because the drawing runs later, in page(), when the loop
        // variable is long gone.
        m.part("body_" + s, 60, 40, [col](Canvas& c) {
            c.ellipse(30, 20, 28, 17, col);
            c.ellipse(34, 25, 16, 9, shade(col, 0.5f));
        });
        m.part("head_" + s, 34, 30, [col](Canvas& c) {
            // The beak comes first so that the head covers its inner end.
            c.polygon({{6, 13}, {0, 17}, {7, 20}}, rgb(0xFF8F00));
            c.circle(18, 15, 13, col);
            c.circle(13, 12, 3, colours::white);
            c.circle(12, 12, 1.6f, colours::ink);
        });
        m.part("wing_" + s, 44, 26, [col](Canvas& c) { c.ellipse(22, 13, 20, 10, shade(col, -0.25f)); });
        m.part("tail_" + s, 30, 22, [col](Canvas& c) {
            c.polygon({{2, 11}, {28, 2}, {24, 11}, {28, 20}}, shade(col, -0.15f));
        });
    }
    // Faces left at scale +1 (the map turns it with the sign of its x scale).
    m.bone("root", "", 0, 0);
    m.bone("body", "root", 0, 0);
    m.bone("head", "body", -28, 10);
    m.bone("tail", "body", 32, 2);
    m.bone("wing_back", "body", 2, 12);
    m.bone("wing_front", "body", -2, 8);
    // The two wings share their pictures but have separate slots, one listed before the body and
    // one after it.
    m.slot("wing_back", "wing_back", "wing");
    m.slot("tail", "tail", "tail");
    m.slot("body", "body", "body");
    m.slot("head", "head", "head");
    m.slot("wing_front", "wing_front", "wing");
    // "default" looks like b1; the map sets b1 to b5.
    for (const std::string skin : {"default", "b1", "b2", "b3", "b4", "b5"}) {
        // Takes the number out of the skin name: "b3" gives "3" and so the regions body_3, head_3,
        // tail_3 and wing_3.
        const std::string k = skin == "default" ? "1" : skin.substr(1);
        // The attachment names are the same in each skin and just the regions differ. The slots
        // can therefore keep naming "body" or "wing" whichever skin is set.
        m.attachment(skin, "body", "body", "body_" + k, 0, 0);
        m.attachment(skin, "head", "head", "head_" + k, -4, 2);
        m.attachment(skin, "tail", "tail", "tail_" + k, 10, 0);
        m.attachment(skin, "wing_back", "wing", "wing_" + k, 8, 6);
        m.attachment(skin, "wing_front", "wing", "wing_" + k, 8, 6);
    }
    Anim fly("fly", 0.4f);
    // Both wings beat at the same times, the back one a little less far, and the body rises by 4
    // at the middle of the beat.
    fly.rotate("wing_front", {{0, -40}, {0.2f, 35}, {0.4f, -40}});
    fly.rotate("wing_back", {{0, -30}, {0.2f, 30}, {0.4f, -30}});
    fly.translate("body", {{0, 0, 0}, {0.2f, 0, 4}, {0.4f, 0, 0}});
    Anim touch("touch", 0.8f);
    touch.rotate("head", {{0, 0}, {0.2f, 25}, {0.4f, -10}, {0.6f, 20}, {0.8f, 0}});
    // Lasts twice as long as the flying beat, with the wings starting further out, while the head
    // shakes and the body swells to 1.12.
    touch.rotate("wing_front", {{0, -70}, {0.4f, -20}, {0.8f, -70}});
    touch.rotate("wing_back", {{0, -60}, {0.4f, -15}, {0.8f, -60}});
    touch.scale("body", {{0, 1, 1}, {0.3f, 1.12f, 1.12f}, {0.8f, 1, 1}});
    m.anims = {fly, touch};
    return m;
}

bool modelOf(const std::string& file, Model& m) {
    // Cuts the extension, so the .json, .atlas and .png of one model lead to the same builder. A
    // name without a dot is used whole, and a name with a folder in front matches nothing.
    const std::string stem = file.substr(0, file.rfind('.'));
    if (stem == "tilko_front")
        m = frontMascot();
    else if (stem == "tilko_side_new")
        m = sideMascot();
    else if (stem == "bird")
        m = bird();
    else
        return false;
    return true;
}

}  // namespace

bool isSkeletonFile(const assets::Entry& e) {
    if (e.kind == assets::Kind::Skeleton || e.kind == assets::Kind::Atlas) return true;
    // A page picture is recognised by the atlas that names it, not by its own name. The length
    // test keeps the subtraction from going below zero.
    return e.kind == assets::Kind::Picture && e.namedBy.size() > 6 &&
           e.namedBy.compare(e.namedBy.size() - 6, 6, ".atlas") == 0;
}

bool makeSkeletonFile(const assets::Entry& e, std::string& bytes, std::string& error) {
    // bytes is written just on success; each failure sets error and leaves bytes as it was.
    Model m;
    if (!modelOf(e.file, m)) {
        error = "no skeleton is known for " + e.file;
        return false;
    }
    // The size in the entry must equal the model's page, because the atlas places are pixels on
    // that page. This check comes before any drawing.
    if (e.kind == assets::Kind::Picture && (e.width != m.pageW || e.height != m.pageH)) {
        error = "the page of " + m.jsonFile + " is " + std::to_string(m.pageW) + " x " + std::to_string(m.pageH);
        return false;
    }
    // Needed before atlas() and page(). It also runs for the skeleton, so a model whose parts
    // don't fit yields none of its three files.
    if (!m.pack(error)) return false;
    if (e.kind == assets::Kind::Skeleton)
        bytes = m.json();
    else if (e.kind == assets::Kind::Atlas)
        bytes = m.atlas();
    else
        bytes = m.page();
    return true;
}

}  // namespace gen
