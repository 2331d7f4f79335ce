// The placeholder pack as a child sees it, checked on the generated pictures themselves:
// every word and number stands out from what lies behind it, the world map's scenery
// carries no words, the pictures a child touches are solid where they are drawn, and the
// fishing game's signs say the task each is shown for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "Canvas.h"
#include "PictureWords.h"
#include "Pictures.h"
#include "Texts.h"
#include "core/AssetManifest.h"

namespace {

const assets::Entry& entry(const std::string& file) {
    const assets::Entry* e = assets::find(file);
    if (!e) ADD_FAILURE() << file << " is not in the manifest";
    static const assets::Entry none;
    return e ? *e : none;
}

std::vector<const assets::Entry*> everyEntry() {
    std::vector<const assets::Entry*> out;
    for (const assets::Entry& e : assets::manifest()) out.push_back(&e);
    return out;
}

/// The pack's table of words, drawn once for the tests that read it.
const std::vector<gen::WordsRow>& packTexts() {
    static const std::vector<gen::WordsRow> rows = gen::pictureWords(everyEntry());
    return rows;
}

// --- solid pictures ---------------------------------------------------------------------

/// How far a picture is from solid: clear pixels it encloses (holes), and clear pixels that
/// a closing with a disc of radius r fills (gaps and notches narrower than a fingertip),
/// leaving out those right beside the drawing.
struct Solidity {
    long drawn = 0, holes = 0, gaps = 0;
};

Solidity solidity(const gen::Image& img, int r) {
    const int W = img.width, H = img.height;
    std::vector<uint8_t> on(size_t(W) * H);
    Solidity s;
    for (int i = 0; i < W * H; ++i) on[i] = img.pixels[size_t(i) * 4 + 3] > 0, s.drawn += on[i];
    // Holes: clear pixels the picture's clear border does not reach.
    std::vector<uint8_t> reached(on.size());
    std::vector<int> stack;
    for (int x = 0; x < W; ++x) stack.push_back(x), stack.push_back((H - 1) * W + x);
    for (int y = 0; y < H; ++y) stack.push_back(y * W), stack.push_back(y * W + W - 1);
    while (!stack.empty()) {
        const int i = stack.back();
        stack.pop_back();
        if (on[i] || reached[i]) continue;
        reached[i] = 1;
        const int x = i % W, y = i / W;
        if (x > 0) stack.push_back(i - 1);
        if (x < W - 1) stack.push_back(i + 1);
        if (y > 0) stack.push_back(i - W);
        if (y < H - 1) stack.push_back(i + W);
    }
    for (size_t i = 0; i < on.size(); ++i) s.holes += !on[i] && !reached[i];
    // Closing with a disc of radius r: grow by the disc, then shrink by it.
    std::vector<std::pair<int, int>> disc;
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx)
            if (dx * dx + dy * dy <= r * r) disc.push_back({dx, dy});
    auto sweep = [&](const std::vector<uint8_t>& in, bool grow) {
        std::vector<uint8_t> out(in.size());
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                bool v = !grow;
                for (auto [dx, dy] : disc) {
                    const int xx = x + dx, yy = y + dy;
                    // Past the picture's edge is clear, as the screen around it is.
                    const bool bit = xx >= 0 && yy >= 0 && xx < W && yy < H && in[yy * W + xx] != 0;
                    if (grow ? bit : !bit) {
                        v = grow;
                        break;
                    }
                }
                out[y * W + x] = v;
            }
        return out;
    };
    const std::vector<uint8_t> closed = sweep(sweep(on, true), false);
    // Pixels right beside the drawing are its smoothed edge's steps, not a gap.
    auto besideDrawing = [&](int i) {
        const int x = i % W, y = i / W;
        for (int yy = std::max(0, y - 1); yy <= std::min(H - 1, y + 1); ++yy)
            for (int xx = std::max(0, x - 1); xx <= std::min(W - 1, x + 1); ++xx)
                if (on[yy * W + xx]) return true;
        return false;
    };
    for (int i = 0; i < W * H; ++i) s.gaps += closed[i] && !on[i] && !besideDrawing(i);
    return s;
}

// --- words and numbers ---------------------------------------------------------------------

// The reader of the table tells readable text from unreadable text: yellow on white, a
// thin-rimmed number on a plate of its own colour family and words on clear ground (whatever
// the scene shows there) fail; white on a deep rim passes.
TEST(PackLookTextTest, TheReaderTellsReadableFromUnreadableText) {
    if (!gen::haveTextFont()) GTEST_SKIP() << "no font to draw text with (install fonts-dejavu-core)";
    struct Case {
        const char* what;
        gen::Rgba plate, fill, edge;
        int outline;
        bool readable;
    };
    const Case cases[] = {
        {"yellow on white", gen::rgb(0xFFFFFF), gen::rgb(0xFFD23F), {}, 0, false},
        {"white on light green, thin rim", gen::rgb(0x63EEA7), gen::rgb(0xFFFFFF), gen::rgb(0x1D6942), 1, false},
        {"white on clear ground", gen::rgb(0, 0), gen::rgb(0xFFFFFF), {}, 0, false},
        {"white on a deep rim", gen::rgb(0x63EEA7), gen::rgb(0xFFFFFF), gen::rgb(0x14402A), 4, true},
        {"ink on cream", gen::rgb(0xFFF6DC), gen::rgb(0x2B2B3A), {}, 0, true},
    };
    for (const Case& k : cases) {
        gen::Image img(160, 90);
        gen::Canvas c(img);
        std::vector<gen::TextMark> marks;
        c.noteTexts(&marks);
        if (k.plate.a) c.roundRect(0, 0, 160, 90, 12, k.plate);
        c.text("17", 80, 45, 120, 70, k.fill, k.edge, k.outline);
        ASSERT_EQ(marks.size(), 1u) << k.what;
        const gen::WordsRow row = gen::readText(img, marks[0], "fixture");
        EXPECT_EQ(row.words, "17");
        EXPECT_EQ(row.contrast >= gen::kReadableContrast, k.readable) << k.what << ": " << row.contrast;
    }
}

// Every word and number on every picture of the pack (and the bitmap font's glyphs on their
// rim) stands out from what lies behind it by 4.5:1 at least.
TEST(PackLookTextTest, EveryWordAndNumberOnThePackIsReadable) {
    if (!gen::haveTextFont()) GTEST_SKIP() << "no font to draw text with (install fonts-dejavu-core)";
    const std::vector<gen::WordsRow>& rows = packTexts();
    ASSERT_GT(rows.size(), 400u) << "the pack's numbers and words are missing from the table";
    const gen::WordsRow* worst = &rows.front();
    for (const gen::WordsRow& r : rows) {
        EXPECT_GE(r.contrast, gen::kReadableContrast)
            << r.file << " \"" << r.words << "\": glyphs " << int(r.fill.r) << "," << int(r.fill.g) << ","
            << int(r.fill.b) << " against " << int(r.behind.r) << "," << int(r.behind.g) << "," << int(r.behind.b);
        if (r.contrast < worst->contrast) worst = &r;
    }
    std::printf("worst glyph: %s \"%s\" at %.2f:1\n", worst->file.c_str(), worst->words.c_str(), worst->contrast);
}

// The same holds in every language the pack can be made in: its words take other room on
// the same plates and rims. Only the pictures the tables give words are drawn again (their
// numbers are the same in every language).
TEST(PackLookTextTest, EveryLanguagesWordsAreReadable) {
    if (!gen::haveTextFont()) GTEST_SKIP() << "no font to draw text with (install fonts-dejavu-core)";
    if (gen::builtInTables().size() < 2) GTEST_SKIP() << "only the English table is built in";
    std::vector<const assets::Entry*> worded;
    for (const assets::Entry* e : everyEntry())
        if (e->kind == assets::Kind::Picture && gen::referenceTable().has(e->file)) worded.push_back(e);
    ASSERT_GT(worded.size(), 40u);
    for (const gen::TextTable& language : gen::builtInTables()) {
        if (&language == &gen::referenceTable()) continue;  // English: the test above
        gen::useTable(language);
        for (const gen::WordsRow& r : gen::pictureWords(worded))
            EXPECT_GE(r.contrast, gen::kReadableContrast)
                << language.code << ": " << r.file << " \"" << r.words << "\"";
    }
    gen::useTable(gen::referenceTable());
}

// Words stand on the world map only where real art would carry them: the games' signposts
// and houses, the balloon stall, the pier, the train, the phone and the scooter's garage.
// No picture anywhere carries its own file name.
TEST(PackLookTextTest, SceneryCarriesNoWords) {
    if (!gen::haveTextFont()) GTEST_SKIP() << "no font to draw text with (install fonts-dejavu-core)";
    const std::set<std::string> signs = {"d_game_1_house_day.png",   "d_game_1_house_night.png",
                                         "d_game_2_house_day.png",   "d_game_2_house_night.png",
                                         "d_game_4_house_day.png",   "d_game_4_house_night.png",
                                         "d_game_3_bg.png",          "d_game_5_house_bg.png",
                                         "d_game_5_balloon.png",     "d_house_3.png",
                                         "d_game_6_ground.png",      "d_game_8_trian_day.png",
                                         "d_game_8_trian_night.png", "d_game_9_bg.png",
                                         "d_game_9_mobile_on.png",   "d_game_10_bg.png"};
    const std::set<std::string> signFamilies = {"game_%d.png", "d_house_1_num_%d.png", "d_game_9_mobile_on_%d.png"};
    for (const gen::WordsRow& t : packTexts()) {
        const assets::Entry& e = entry(t.file);
        EXPECT_EQ(t.words.find('_'), std::string::npos) << e.file << " carries \"" << t.words << "\"";
        EXPECT_NE(t.words, e.file.substr(0, e.file.rfind('.'))) << e.file << " carries its own name";
        if (e.group == "world_map" && !signs.count(e.file) && !signFamilies.count(e.family))
            ADD_FAILURE() << "scenery " << e.file << " carries \"" << t.words << "\"";
    }
}

// The game shows "touch_max_min_find_minimum.png" while it asks for the biggest number and
// "touch_max_min_find_maximum.png" while it asks for the smallest; each sign says the task
// it is shown for.
TEST(PackLookTextTest, EachFishingSignSaysTheTaskItIsShownFor) {
    if (!gen::haveTextFont()) GTEST_SKIP() << "no font to draw text with (install fonts-dejavu-core)";
    auto words = [](const char* file) {
        std::vector<std::string> out;
        for (const gen::WordsRow& t : gen::textsOf(entry(file))) out.push_back(t.words);
        return out;
    };
    EXPECT_EQ(words("touch_max_min_find_minimum.png"), std::vector<std::string>{"Biggest"});
    EXPECT_EQ(words("touch_max_min_find_maximum.png"), std::vector<std::string>{"Smallest"});
}

// --- what a child touches -------------------------------------------------------------------

// The game entrances (tested on their pixels, by day and by night) and the buttons are
// solid where they are drawn: no clear holes inside them and no gaps a fingertip (a disc
// 12 points across) would bridge, beyond 1 % of the drawing (the corner where a fishing
// line leaves its rod, the eaves of a roof).
TEST(PackLookTouchTest, EntrancesAndButtonsAreSolidWhereTheyAreDrawn) {
    const char* pictures[] = {"d_game_1_house_day.png",
                              "d_game_1_house_night.png",
                              "d_game_2_house_day.png",
                              "d_game_2_house_night.png",
                              "d_tree_20.png",
                              "d_game_4_house_day.png",
                              "d_game_4_house_night.png",
                              "d_game_5_house_bg.png",
                              "d_game_6_ground.png",
                              "d_game_8_trian_day.png",
                              "d_game_8_trian_night.png",
                              "d_game_9_bg.png",
                              "d_game_10_scooter.png",
                              "btn_next.png",
                              "btn_back.png",
                              "btn_home.png",
                              "btn_close.png",
                              "btn_play.png",
                              "btn_for_parents.png",
                              "btn_more.png",
                              "btn_rate.png",
                              "btn_share.png",
                              "bike_ride_btn_stop.png",
                              "bike_ride_btn_jump.png"};
    std::vector<std::string> files(std::begin(pictures), std::end(pictures));
    for (int k = 1; k <= 12; ++k) files.push_back(assets::kKeypadButton(k));
    for (int k = 1; k <= 20; ++k) files.push_back(assets::kSelectNumber(k));
    for (const std::string& f : files) {
        const Solidity s = solidity(gen::drawPicture(entry(f)), 6);
        EXPECT_EQ(s.holes, 0) << f;
        EXPECT_LE(s.gaps, s.drawn / 100) << f << ": " << s.gaps << " of " << s.drawn << " pixels";
    }
}

}  // namespace
