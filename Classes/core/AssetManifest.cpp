/*
 * Holds a fixed table of the game's files and expands it, on first use, into one entry per file
 * with kind, group, picture size and longest playing time. The path runs from the table through
 * the row expansion to the clip-length tables, which shorten the playing times, and then into a
 * list that is not changed again. A map from file name to entry is built over that list, so
 * lookups hand out pointers into it. The name helpers at the end turn a number into a file name
 * and log a name that the list lacks, but return it all the same. Code that runs while the list is
 * being built must not use those helpers or the lookup, since both need the finished list.
 */
#include "core/AssetManifest.h"

#include <eng/Log.h>

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "core/ClipDurations.h"
#include "core/TracingStrokes.h"

namespace assets {
namespace {

// A plain aggregate, so that the size tables below can be constexpr and written as bare {width,
// height} pairs.
struct Size {
    int w, h;
};

// One row of the source table: a single file, or a numbered family written out over its
// range. Sizes that change with the number come from small tables indexed by the (first)
// number.
struct Row {
    // For a single file this text is taken as it stands and never goes through printf. For a
    // numbered row it is the format, and it is also stored in each entry as the family, so two
    // rows with the same format, such as the two "d_tree_%d.png" rows, share one family.
    const char* name;  // file name, or a printf format with one or two %d, or one %c
    // This member and its neighbours name and group have no default. A row that leaves one out
    // still compiles and gets a zero value, so each row has to spell out all three.
    Kind kind;
    // Copied into the entry without a null test, so each row must give one. Rows of one group need
    // not stand together: "TrainSmoke.plist" is listed among the world map rows but belongs to
    // "shared".
    const char* group;
    // Stays 0 for whatever is not a picture, and also for pictures whose row has a size table,
    // because the table then supplies both values.
    int w = 0, h = 0;               // picture size
    // A family may begin at 0 as long as its last number is not 0: "d_house_1_num_%d.png" runs
    // from 0 to 9 and is still read as a family. A family holding number 0 alone cannot be written
    // this way, as it would be taken for a single file.
    int first = 0, last = 0;        // range of the first number (both 0: a single file)
    // Counts as present when last2 is above 0 or last2Of is set. Both ranges are inclusive and are
    // combined in full, so "baloon_%d_%d.png" with 1 to 6 twice gives 36 files.
    int first2 = 0, last2 = 0;      // range of the second number
    // Takes precedence over last2 when set. It is for families whose second range has a different
    // length for each first number, such as the strokes of the traced numbers; first2 still gives
    // the start.
    int (*last2Of)(int) = nullptr;  // end of the second range, by the first number
    // Replaces w and h when set. It is indexed by the number itself and not by the distance from
    // first, so the table needs last + 1 items and a filler at index 0.
    const Size* sizes = nullptr;    // picture size by the first number
    // In seconds, with 0 meaning that the row sets no limit. It is only a starting value: a clip
    // that also appears in a duration table can end up with a shorter limit, never a longer one.
    float max = 0.0f;               // longest the game plays the clip
    // Points to one of the constants below and is not owned. The entry copies the pointer, so the
    // target must live as long as the program.
    const SkeletonNeeds* skeleton = nullptr;
    // The particle pictures use this too, and then it holds the name of a .plist file that draws
    // with them. Where several particle files share a picture, naming one is enough for the row.
    const char* namedBy = nullptr;  // a page named by this atlas or bitmap font
    // Only passed on to the entry; nothing in the expansion or the lookup treats an optional file
    // differently. The font licence text is the one row that sets it.
    bool optional = false;
    // Goes with a format that has %c instead of %d. The flag and the format must agree, because
    // the flag alone decides whether a character or a number is handed to printf.
    bool letter = false;  // %c stands for the letter 'A' + n - 1
};

// --- picture sizes that change with the number ----------------------------------------------

// Counting objects stand bottom-centred on the points of their number's row layout; each is
// as large as it can be without touching its neighbours in the tightest row of that number.
// Full-screen pictures of the squeezed screens: the mini-games and pickers draw their layer at
// 0.85 of its width about the middle, so a picture that is to reach both edges of the window
// is 1024 / 0.85 (1205) points wide or more; these are 1210, their middle 1024 the screen's
// own design width.
constexpr int kSqueezedScreenWidth = 1210;

// Index 0 is a filler so that number n is found at index n; for example number 12 gets 75 by 75.
// Adding a number to the family means adding an item here as well, since the expansion reads the
// table without a bounds check.
constexpr Size kNumberCountingSize[21] = {{0, 0},     {110, 110}, {110, 110}, {110, 110}, {110, 110}, {110, 110},
                                          {110, 110}, {98, 98},   {90, 90},   {108, 108}, {92, 92},   {100, 100},
                                          {75, 75},   {72, 72},   {76, 76},   {86, 86},   {80, 80},   {78, 78},
                                          {76, 76},   {76, 76},   {74, 74}};
// The same for the objects on the airship of the object-counting game.
constexpr Size kCountingObjectSize[21] = {{0, 0},     {100, 100}, {100, 100}, {100, 100}, {100, 100}, {78, 78},
                                          {100, 100}, {76, 76},   {80, 80},   {66, 66},   {53, 53},   {60, 60},
                                          {49, 49},   {52, 52},   {57, 57},   {62, 62},   {52, 52},   {52, 52},
                                          {56, 56},   {47, 47},   {53, 53}};
// World map trees "d_tree_%d.png", sized to the gaps between their neighbours; the rocking
// trees (10) are tall and narrow, the near ones (8, 9, 46) large, 20 carries the balloons
// and 21 is the great tree whose crown starts 300 points above its base.
constexpr Size kWorldTreeSize[55] = {{0, 0},     {110, 170}, {110, 170}, {120, 170}, {120, 180}, {100, 160}, {100, 160},
                                     {120, 180}, {170, 250}, {170, 250}, {90, 210},  {110, 160}, {120, 180}, {120, 180},
                                     {110, 160}, {110, 160}, {110, 160}, {120, 170}, {120, 170}, {110, 170}, {220, 300},
                                     {540, 560}, {110, 170}, {100, 160}, {120, 180}, {110, 170}, {100, 160}, {120, 180},
                                     {110, 170}, {100, 160}, {120, 180}, {110, 170}, {120, 180}, {110, 170}, {100, 160},
                                     {120, 180}, {110, 170}, {100, 160}, {120, 180}, {110, 170}, {100, 160}, {120, 180},
                                     {110, 170}, {100, 160}, {120, 180}, {110, 170}, {170, 250}, {140, 210}, {140, 210},
                                     {120, 180}, {110, 170}, {120, 170}, {110, 160}, {120, 170}, {120, 170}};

// --- the tracing game's strokes and pieces per number: the game's own tables -----------------

int strokesOf(int n) { return tracing::strokeCount[n]; }
// Has the plain function shape that Row::last2Of expects. It does no range check, so a row may use
// it only for numbers that the tracing tables hold; the rows here use 1 to 20. The public
// tracePieces is the checked form for callers with an arbitrary number.
int piecesOf(int n) { return tracing::pieceCount[n]; }

// --- skeletons ------------------------------------------------------------------------------

const SkeletonNeeds kFrontMascot{
    {"still_1", "still_2", "still_3", "still_4", "still_5", "talk", "hand_right_2_talk", "hand_right_3_talk",
     "hand_right_3", "hand_right_22_talk", "no", "happy_1", "happy_2", "happy_3", "happy_4", "happy_5", "happy_6"},
    {},
    {}};
// The three lists are told apart by position only, so the empty braces in the middle have to stay:
// without them "m_1" and "m_2" would land in the second list.
const SkeletonNeeds kSideMascot{
    {"scooter", "scooter2", "skateboard", "skateboard2", "heli", "heli2", "heli3", "bubble"}, {}, {"m_1", "m_2"}};
// Here the second list is the filled one and the third is empty, the reverse of the side mascot
// above.
const SkeletonNeeds kBird{{"fly", "touch"}, {"b1", "b2", "b3", "b4", "b5"}, {}};

// One-letter aliases keep each table row on a single line. Kinds that occur in only a few rows,
// such as Skeleton, Atlas and Font, have no alias and are written out.
constexpr Kind P = Kind::Picture;
constexpr Kind V = Kind::Voice;
constexpr Kind S = Kind::Sound;
constexpr Kind M = Kind::Music;
constexpr Kind X = Kind::Particle;

// clang-format off
const Row kRows[] = {
    // --- shared by several scenes ---
    {.name = "overlay.png", .kind = P, .group = "shared", .w = kSqueezedScreenWidth, .h = 768},
    {.name = "bg_well_done.png", .kind = P, .group = "shared", .w = 600, .h = 440},
    {.name = "btn_next.png", .kind = P, .group = "shared", .w = 112, .h = 112},
    {.name = "btn_back.png", .kind = P, .group = "shared", .w = 112, .h = 112},
    {.name = "btn_home.png", .kind = P, .group = "shared", .w = 112, .h = 112},
    {.name = "btn_hold_for.png", .kind = P, .group = "shared", .w = 520, .h = 170},
    {.name = "touchImgae.png", .kind = P, .group = "shared", .w = 40, .h = 40},
    {.name = "abc_write_hand.png", .kind = P, .group = "shared", .w = 120, .h = 140},
    {.name = "select_number_%d.png", .kind = P, .group = "shared", .w = 88, .h = 88, .first = 1, .last = 20},
    {.name = "count_%d_1.png", .kind = P, .group = "shared", .w = 240, .h = 110, .first = 1, .last = 20},
    {.name = "count_%d_2.png", .kind = P, .group = "shared", .w = 300, .h = 110, .first = 1, .last = 20},
    {.name = "number_counting_%d.png", .kind = P, .group = "shared", .first = 1, .last = 20, .sizes = kNumberCountingSize},
    {.name = "balloon_pop_clouds_%d.png", .kind = P, .group = "shared", .w = 220, .h = 120, .first = 1, .last = 3},
    {.name = "baloon_%d_%d.png", .kind = P, .group = "shared", .w = 160, .h = 200, .first = 1, .last = 6, .first2 = 1, .last2 = 6},
    {.name = "bike_ride_main_bike_back.png", .kind = P, .group = "shared", .w = 188, .h = 342},
    {.name = "bike_ride_main_bike_wheel_%d.png", .kind = P, .group = "shared", .w = 56, .h = 56, .first = 1, .last = 2},
    {.name = "bike_ride_main_bike_front_%d.png", .kind = P, .group = "shared", .w = 188, .h = 342, .first = 1, .last = 3},
    {.name = "FullScreen.plist", .kind = X, .group = "shared"},
    {.name = "GameComplete2.plist", .kind = X, .group = "shared"},
    {.name = "BallonBlast.plist", .kind = X, .group = "shared"},
    {.name = "btn.mp3", .kind = S, .group = "shared"},
    {.name = "%d.mp3", .kind = V, .group = "shared", .first = 1, .last = 20},
    {.name = "%d_1.mp3", .kind = V, .group = "shared", .first = 1, .last = 20},
    {.name = "negative_%d.mp3", .kind = V, .group = "shared", .first = 1, .last = 5},
    {.name = "Awesome.mp3", .kind = V, .group = "shared"},
    {.name = "Great Effort.mp3", .kind = V, .group = "shared"},
    {.name = "Bravo.mp3", .kind = V, .group = "shared"},
    {.name = "Amazing Effort.mp3", .kind = V, .group = "shared"},
    {.name = "Superb.mp3", .kind = V, .group = "shared"},
    {.name = "Excellent.mp3", .kind = V, .group = "shared"},
    {.name = "Very Good.mp3", .kind = V, .group = "shared"},
    {.name = "Marvellous.mp3", .kind = V, .group = "shared"},
    {.name = "Nice Going.mp3", .kind = V, .group = "shared"},
    {.name = "Wonderful.mp3", .kind = V, .group = "shared"},
    {.name = "Great.mp3", .kind = V, .group = "shared"},
    {.name = "Keep it up.mp3", .kind = V, .group = "shared"},
    {.name = "Brilliant.mp3", .kind = V, .group = "shared"},
    {.name = "Remarkable.mp3", .kind = V, .group = "shared"},
    {.name = "Bingo.mp3", .kind = V, .group = "shared"},
    {.name = "Outstanding.mp3", .kind = V, .group = "shared"},
    {.name = "Incredible.mp3", .kind = V, .group = "shared"},
    {.name = "Fantabulous.mp3", .kind = V, .group = "shared"},
    {.name = "Lovely.mp3", .kind = V, .group = "shared"},
    {.name = "You did it.mp3", .kind = V, .group = "shared"},
    {.name = "Outstanding performance.mp3", .kind = V, .group = "shared"},
    {.name = "Super Job.mp3", .kind = V, .group = "shared"},
    {.name = "Fantastic job.mp3", .kind = V, .group = "shared"},
    {.name = "Good Job.mp3", .kind = V, .group = "shared"},
    {.name = "happy_6.mp3", .kind = V, .group = "shared"},
    {.name = "happy_7.mp3", .kind = V, .group = "shared"},
    {.name = "all_complete.mp3", .kind = S, .group = "shared", .max = 5.0f},
    {.name = "task_complete.mp3", .kind = S, .group = "shared", .max = 5.0f},
    {.name = "%c1.mp3", .kind = S, .group = "shared", .first = 1, .last = 20, .letter = true},

    // --- skeletons and fonts ---
    {.name = "tilko_front.json", .kind = Kind::Skeleton, .group = "skeletons", .skeleton = &kFrontMascot},
    {.name = "tilko_front.atlas", .kind = Kind::Atlas, .group = "skeletons"},
    {.name = "tilko_front.png", .kind = P, .group = "skeletons", .w = 512, .h = 512, .namedBy = "tilko_front.atlas"},
    {.name = "tilko_side_new.json", .kind = Kind::Skeleton, .group = "skeletons", .skeleton = &kSideMascot},
    {.name = "tilko_side_new.atlas", .kind = Kind::Atlas, .group = "skeletons"},
    {.name = "tilko_side_new.png", .kind = P, .group = "skeletons", .w = 1024, .h = 512, .namedBy = "tilko_side_new.atlas"},
    {.name = "bird.json", .kind = Kind::Skeleton, .group = "skeletons", .skeleton = &kBird},
    {.name = "bird.atlas", .kind = Kind::Atlas, .group = "skeletons"},
    {.name = "bird.png", .kind = P, .group = "skeletons", .w = 256, .h = 256, .namedBy = "bird.atlas"},
    {.name = "ARLRDBD.TTF", .kind = Kind::Font, .group = "fonts"},
    {.name = "font_3.fnt", .kind = Kind::BitmapFont, .group = "fonts"},
    {.name = "font_3.png", .kind = P, .group = "fonts", .w = 512, .h = 512, .namedBy = "font_3.fnt"},
    {.name = "FONTS-LICENSE.txt", .kind = Kind::Document, .group = "fonts", .optional = true},
    // Pictures the particle files draw their particles with.
    {.name = "particle_dot.png", .kind = P, .group = "particles", .w = 32, .h = 32, .namedBy = "GameComplete4.plist"},
    {.name = "particle_star.png", .kind = P, .group = "particles", .w = 32, .h = 32, .namedBy = "GameComplete2.plist"},
    {.name = "particle_confetti.png", .kind = P, .group = "particles", .w = 16, .h = 16, .namedBy = "FullScreen.plist"},
    {.name = "particle_leaf.png", .kind = P, .group = "particles", .w = 32, .h = 32, .namedBy = "tree_particle_1.plist"},
    {.name = "particle_smoke.png", .kind = P, .group = "particles", .w = 64, .h = 64, .namedBy = "TrainSmoke.plist"},
    {.name = "particle_coin.png", .kind = P, .group = "particles", .w = 32, .h = 32, .namedBy = "CoinBlast.plist"},
    {.name = "particle_bubble.png", .kind = P, .group = "particles", .w = 32, .h = 32, .namedBy = "Bubbles.plist"},
    {.name = "particle_drop.png", .kind = P, .group = "particles", .w = 24, .h = 32, .namedBy = "Fountain1.plist"},

    // --- title screen ---
    {.name = "default_bg.png", .kind = P, .group = "title", .w = 1024, .h = 768},
    {.name = "default_title.png", .kind = P, .group = "title", .w = 620, .h = 230},
    {.name = "btn_play.png", .kind = P, .group = "title", .w = 200, .h = 150},
    {.name = "btn_for_parents.png", .kind = P, .group = "title", .w = 110, .h = 110},
    {.name = "btn_more.png", .kind = P, .group = "title", .w = 110, .h = 110},
    {.name = "cube_%d.png", .kind = P, .group = "title", .w = 120, .h = 120, .first = 1, .last = 3},
    {.name = "cat_%d.png", .kind = P, .group = "title", .w = 150, .h = 180, .first = 1, .last = 2},
    {.name = "monkey_%d.png", .kind = P, .group = "title", .w = 150, .h = 260, .first = 1, .last = 2},
    {.name = "main_bg.mp3", .kind = M, .group = "title"},
    {.name = "Tilkoland.mp3", .kind = V, .group = "title", .max = 3.0f},
    {.name = "cat.mp3", .kind = S, .group = "title"},
    {.name = "box.mp3", .kind = S, .group = "title"},
    {.name = "monkey.WAV", .kind = S, .group = "title"},
    {.name = "tilko_move.mp3", .kind = S, .group = "title"},
    {.name = "btn_play.mp3", .kind = S, .group = "title"},

    // --- parents' gate and corner, close control ---
    {.name = "bg_check.png", .kind = P, .group = "parents_gate", .w = 580, .h = 500},
    {.name = "btn_%d.png", .kind = P, .group = "parents_gate", .w = 96, .h = 88, .first = 1, .last = 12},
    {.name = "g6_tap_%d.mp3", .kind = S, .group = "parents_gate", .first = 1, .last = 12},
    {.name = "bg_for_parents.png", .kind = P, .group = "parents_corner", .w = 640, .h = 560},
    {.name = "btn_rate.png", .kind = P, .group = "parents_corner", .w = 200, .h = 90},
    {.name = "btn_share.png", .kind = P, .group = "parents_corner", .w = 200, .h = 90},
    {.name = "sound_slider_btn.png", .kind = P, .group = "parents_corner", .w = 44, .h = 44},
    {.name = "sound_slider_full.png", .kind = P, .group = "parents_corner", .w = 300, .h = 30},
    {.name = "btn_close.png", .kind = P, .group = "close_control", .w = 96, .h = 96},
    {.name = "close_arrow.png", .kind = P, .group = "close_control", .w = 720, .h = 64},

    // --- world map ---
    {.name = "bg_day.png", .kind = P, .group = "world_map", .w = 1024, .h = 768},
    {.name = "bg_night.png", .kind = P, .group = "world_map", .w = 1024, .h = 768},
    {.name = "world_sun.png", .kind = P, .group = "world_map", .w = 140, .h = 140},
    {.name = "world_moon.png", .kind = P, .group = "world_map", .w = 140, .h = 140},
    {.name = "ground_bg.png", .kind = P, .group = "world_map", .w = 1024, .h = 768},
    {.name = "cloud_%d.png", .kind = P, .group = "world_map", .w = 220, .h = 110, .first = 1, .last = 4},
    {.name = "up_tree_1.png", .kind = P, .group = "world_map", .w = 140, .h = 190},
    {.name = "up_tree_2.png", .kind = P, .group = "world_map", .w = 120, .h = 160},
    {.name = "up_tree_16.png", .kind = P, .group = "world_map", .w = 140, .h = 200},
    {.name = "up_tree_1_6.png", .kind = P, .group = "world_map", .w = 140, .h = 190},
    {.name = "light_off.png", .kind = P, .group = "world_map", .w = 50, .h = 230},
    {.name = "up_light_off.png", .kind = P, .group = "world_map", .w = 50, .h = 230},
    {.name = "up_light_on.png", .kind = P, .group = "world_map", .w = 50, .h = 230},
    {.name = "game_%d.png", .kind = P, .group = "world_map", .w = 84, .h = 104, .first = 1, .last = 9},
    {.name = "d_house_1_day_%d.png", .kind = P, .group = "world_map", .w = 170, .h = 170, .first = 1, .last = 2},
    {.name = "d_house_1_night_%d.png", .kind = P, .group = "world_map", .w = 170, .h = 170, .first = 1, .last = 2},
    {.name = "d_house_1_road.png", .kind = P, .group = "world_map", .w = 120, .h = 190},
    {.name = "d_house_1_number.png", .kind = P, .group = "world_map", .w = 100, .h = 140},
    {.name = "d_house_1_num.png", .kind = P, .group = "world_map", .w = 64, .h = 64},
    {.name = "d_house_1_num_%d.png", .kind = P, .group = "world_map", .w = 56, .h = 56, .first = 0, .last = 9},
    {.name = "d_game_1_house_day.png", .kind = P, .group = "world_map", .w = 180, .h = 190},
    {.name = "d_game_1_house_night.png", .kind = P, .group = "world_map", .w = 180, .h = 190},
    {.name = "d_house_2_road.png", .kind = P, .group = "world_map", .w = 110, .h = 180},
    {.name = "d_fountain_bg.png", .kind = P, .group = "world_map", .w = 440, .h = 300},
    {.name = "d_house_2_1_day.png", .kind = P, .group = "world_map", .w = 180, .h = 180},
    {.name = "d_house_2_1_night.png", .kind = P, .group = "world_map", .w = 180, .h = 180},
    {.name = "d_house_2_2_day.png", .kind = P, .group = "world_map", .w = 180, .h = 180},
    {.name = "d_house_2_2_night.png", .kind = P, .group = "world_map", .w = 180, .h = 180},
    {.name = "d_game_2_house_day.png", .kind = P, .group = "world_map", .w = 190, .h = 200},
    {.name = "d_game_2_house_night.png", .kind = P, .group = "world_map", .w = 190, .h = 200},
    {.name = "d_game_2_road.png", .kind = P, .group = "world_map", .w = 120, .h = 140},
    {.name = "d_dog_%d.png", .kind = P, .group = "world_map", .w = 70, .h = 60, .first = 1, .last = 2},
    {.name = "d_dog_food.png", .kind = P, .group = "world_map", .w = 40, .h = 22},
    {.name = "d_dog_house.png", .kind = P, .group = "world_map", .w = 100, .h = 90},
    {.name = "d_game_3_bg.png", .kind = P, .group = "world_map", .w = 320, .h = 220},
    {.name = "d_banch.png", .kind = P, .group = "world_map", .w = 120, .h = 60},
    {.name = "d_game_4_road.png", .kind = P, .group = "world_map", .w = 120, .h = 180},
    {.name = "d_game_4_ground.png", .kind = P, .group = "world_map", .w = 300, .h = 80},
    {.name = "d_game_4_house_day.png", .kind = P, .group = "world_map", .w = 190, .h = 200},
    {.name = "d_game_4_house_night.png", .kind = P, .group = "world_map", .w = 190, .h = 200},
    {.name = "d_game_5_balloon.png", .kind = P, .group = "world_map", .w = 180, .h = 300},
    {.name = "d_game_5_house_rope.png", .kind = P, .group = "world_map", .w = 110, .h = 270},
    {.name = "d_game_5_house_bg.png", .kind = P, .group = "world_map", .w = 220, .h = 200},
    {.name = "d_game_5_fire_1_%d.png", .kind = P, .group = "world_map", .w = 30, .h = 40, .first = 1, .last = 5},
    {.name = "d_house_3_hen_1_%d.png", .kind = P, .group = "world_map", .w = 60, .h = 56, .first = 1, .last = 2},
    {.name = "d_house_3_hen_2_%d.png", .kind = P, .group = "world_map", .w = 60, .h = 56, .first = 1, .last = 2},
    {.name = "d_house_3.png", .kind = P, .group = "world_map", .w = 220, .h = 200},
    {.name = "d_house_3_bg.png", .kind = P, .group = "world_map", .w = 420, .h = 190},
    {.name = "d_game_6_ground.png", .kind = P, .group = "world_map", .w = 200, .h = 160},
    {.name = "d_game_6_water.png", .kind = P, .group = "world_map", .w = 440, .h = 120},
    {.name = "d_game_6_duck_%d.png", .kind = P, .group = "world_map", .w = 56, .h = 44, .first = 1, .last = 3},
    {.name = "d_house_4.png", .kind = P, .group = "world_map", .w = 220, .h = 200},
    {.name = "d_house_4_road.png", .kind = P, .group = "world_map", .w = 120, .h = 80},
    {.name = "d_game_8_trian_day.png", .kind = P, .group = "world_map", .w = 380, .h = 340},
    {.name = "d_game_8_trian_night.png", .kind = P, .group = "world_map", .w = 380, .h = 340},
    {.name = "d_game_8_trian_road.png", .kind = P, .group = "world_map", .w = 440, .h = 60},
    {.name = "d_house_5_front.png", .kind = P, .group = "world_map", .w = 320, .h = 330},
    {.name = "d_house_5_center.png", .kind = P, .group = "world_map", .w = 70, .h = 160},
    {.name = "d_house_5_back.png", .kind = P, .group = "world_map", .w = 320, .h = 340},
    {.name = "d_game_9_mobile_off.png", .kind = P, .group = "world_map", .w = 110, .h = 170},
    {.name = "d_game_9_mobile_on.png", .kind = P, .group = "world_map", .w = 110, .h = 170},
    {.name = "d_game_9_mobile_on_%d.png", .kind = P, .group = "world_map", .w = 110, .h = 170, .first = 1, .last = 3},
    {.name = "d_game_9_bg.png", .kind = P, .group = "world_map", .w = 170, .h = 260},
    {.name = "d_game_9_road.png", .kind = P, .group = "world_map", .w = 120, .h = 170},
    {.name = "d_house_6_day.png", .kind = P, .group = "world_map", .w = 230, .h = 220},
    {.name = "d_house_6_night.png", .kind = P, .group = "world_map", .w = 230, .h = 220},
    {.name = "d_house_6_road.png", .kind = P, .group = "world_map", .w = 260, .h = 50},
    {.name = "d_game_10_scooter.png", .kind = P, .group = "world_map", .w = 160, .h = 120},
    {.name = "d_game_10_bg.png", .kind = P, .group = "world_map", .w = 300, .h = 240},
    {.name = "d_tree_%d.png", .kind = P, .group = "world_map", .first = 1, .last = 54, .sizes = kWorldTreeSize},
    {.name = "d_tree_55.png", .kind = P, .group = "world_map", .w = 130, .h = 200},
    {.name = "d_tree_55_%d.png", .kind = P, .group = "world_map", .w = 130, .h = 200, .first = 1, .last = 5},
    {.name = "d_tree_%d.png", .kind = P, .group = "world_map", .w = 90, .h = 210, .first = 91, .last = 95},
    {.name = "small_hill_%d.png", .kind = P, .group = "world_map", .w = 520, .h = 140, .first = 1, .last = 12},
    {.name = "hill_%d_day.png", .kind = P, .group = "world_map", .w = 640, .h = 260, .first = 1, .last = 26},
    {.name = "Fountain%d.plist", .kind = X, .group = "world_map", .first = 1, .last = 3},
    {.name = "TrainSmoke.plist", .kind = X, .group = "shared"},
    {.name = "dust.plist", .kind = X, .group = "world_map"},
    {.name = "tree_particle_%d.plist", .kind = X, .group = "world_map", .first = 1, .last = 5},
    {.name = "world_day.mp3", .kind = M, .group = "world_map"},
    {.name = "world_night.mp3", .kind = M, .group = "world_map"},
    {.name = "Hello Kids.mp3", .kind = V, .group = "world_map", .max = 1.15f},
    {.name = "I am Tilko.mp3", .kind = V, .group = "world_map", .max = 1.37f},
    {.name = "I hope you will enjoy my company.mp3", .kind = V, .group = "world_map", .max = 2.35f},
    {.name = "Lets start the ride and find a game for you.mp3", .kind = V, .group = "world_map", .max = 3.14f},
    {.name = "Let us try a new game today.mp3", .kind = V, .group = "world_map", .max = 2.47f},
    {.name = "Lets visit my amazing numbers world.mp3", .kind = V, .group = "world_map", .max = 2.71f},
    {.name = "Lets go on ride and choose a game for you.mp3", .kind = V, .group = "world_map", .max = 2.78f},
    {.name = "Ta-Da I am glad to see you back..mp3", .kind = V, .group = "world_map", .max = 2.4f},
    {.name = "Select the game you wish to enjoy.mp3", .kind = V, .group = "world_map", .max = 2.81f},
    {.name = "Lets play and have fun.mp3", .kind = V, .group = "world_map", .max = 1.99f},
    {.name = "1_number_write.mp3", .kind = V, .group = "world_map"},
    {.name = "2_number_counting.mp3", .kind = V, .group = "world_map"},
    {.name = "3_tap_number.mp3", .kind = V, .group = "world_map"},
    {.name = "4_touch_number.mp3", .kind = V, .group = "world_map"},
    {.name = "5_object_counting.mp3", .kind = V, .group = "world_map"},
    {.name = "6_7_touch_min_max_number.mp3", .kind = V, .group = "world_map"},
    {.name = "8_find_missing_number.mp3", .kind = V, .group = "world_map"},
    {.name = "9_memory_phone.mp3", .kind = V, .group = "world_map"},
    {.name = "10_scooter_ride.mp3", .kind = V, .group = "world_map"},
    {.name = "4_tn_ballon_wall_tap.mp3", .kind = S, .group = "shared", .max = 0.47f},
    {.name = "4_tn_ballon_pop.mp3", .kind = S, .group = "shared", .max = 0.63f},
    {.name = "scooter.mp3", .kind = S, .group = "world_map", .max = 1.01f},
    {.name = "skateboard.mp3", .kind = S, .group = "world_map", .max = 1.01f},
    {.name = "propeller.mp3", .kind = S, .group = "world_map", .max = 1.36f},
    {.name = "fountain.mp3", .kind = S, .group = "world_map"},
    {.name = "water.mp3", .kind = S, .group = "world_map"},
    {.name = "sun_to_moon.mp3", .kind = S, .group = "world_map"},
    {.name = "moon_to_sun.mp3", .kind = S, .group = "world_map"},
    {.name = "bird_%d.mp3", .kind = S, .group = "world_map", .first = 1, .last = 3},
    {.name = "tree_touch_%d.mp3", .kind = S, .group = "world_map", .first = 1, .last = 3},
    {.name = "hen.mp3", .kind = S, .group = "world_map"},
    {.name = "dog.mp3", .kind = S, .group = "world_map"},
    {.name = "duck.mp3", .kind = S, .group = "world_map"},
    {.name = "d_banch.mp3", .kind = S, .group = "world_map"},
    {.name = "d_house_%d.mp3", .kind = S, .group = "world_map", .first = 1, .last = 6},

    // --- number tracing and its picker ---
    {.name = "123_write_bg_1.png", .kind = P, .group = "tracing", .w = kSqueezedScreenWidth, .h = 768},
    {.name = "123_write_bg_2.png", .kind = P, .group = "tracing", .w = kSqueezedScreenWidth, .h = 768},
    {.name = "123_write_tree_%d.png", .kind = P, .group = "tracing", .w = 170, .h = 250, .first = 1, .last = 2},
    {.name = "123_write_tree_%d.png", .kind = P, .group = "tracing", .w = 190, .h = 280, .first = 3, .last = 9},
    {.name = "123_write_cloud_%d.png", .kind = P, .group = "tracing", .w = 220, .h = 120, .first = 1, .last = 3},
    {.name = "capital_%d.png", .kind = P, .group = "tracing", .w = tracing::kArtWidth, .h = tracing::kArtHeight, .first = 1, .last = 20},
    {.name = "line_%d_2_%d.png", .kind = P, .group = "tracing", .w = tracing::kArtWidth, .h = tracing::kArtHeight, .first = 1, .last = 20, .first2 = 1, .last2Of = strokesOf},
    {.name = "character_%d_2_%d.png", .kind = P, .group = "tracing", .w = tracing::kArtWidth, .h = tracing::kArtHeight, .first = 1, .last = 20, .first2 = 1, .last2Of = piecesOf},
    {.name = "write.mp3", .kind = S, .group = "tracing"},
    {.name = "1_nw_write.mp3", .kind = S, .group = "shared", .max = 0.78f},
    {.name = "1_nw_Lets learn to write numbers.mp3", .kind = V, .group = "tracing"},
    {.name = "1_nw_Lets write numbers.mp3", .kind = V, .group = "tracing"},
    {.name = "bg_select_number.png", .kind = P, .group = "tracing_picker", .w = 660, .h = 580},
    {.name = "1_nw_bg.mp3", .kind = M, .group = "tracing_picker"},
    {.name = "1_nw_Select a number.mp3", .kind = V, .group = "shared", .max = 5.0f},

    // --- number counting and its picker ---
    {.name = "number_count_bg_back.png", .kind = P, .group = "counting", .w = kSqueezedScreenWidth, .h = 768},
    {.name = "number_count_bg_front.png", .kind = P, .group = "counting", .w = kSqueezedScreenWidth, .h = 768},
    {.name = "number_counting_branch_%d.png", .kind = P, .group = "counting", .w = 280, .h = 130, .first = 1, .last = 3},
    {.name = "number_count_flower_%d.png", .kind = P, .group = "counting", .w = 80, .h = 130, .first = 1, .last = 2},
    {.name = "balloon_pop_counting.png", .kind = P, .group = "shared", .w = 480, .h = 470},
    {.name = "count_numbers_letter_%d.png", .kind = P, .group = "counting", .w = 44, .h = 44, .first = 1, .last = 20},
    {.name = "number_counting_cloud_%d.png", .kind = P, .group = "counting", .w = 220, .h = 120, .first = 1, .last = 3},
    {.name = "Count.mp3", .kind = V, .group = "counting", .max = 1.14f},
    {.name = "2_nc_Lets count the objects.mp3", .kind = V, .group = "counting"},
    {.name = "2_nc_touch the object.mp3", .kind = V, .group = "counting"},
    {.name = "2_nc_bg.mp3", .kind = M, .group = "counting_picker"},

    // --- balloon pop ---
    {.name = "bg_balloon_pop_back.png", .kind = P, .group = "balloon_pop", .w = kSqueezedScreenWidth, .h = 768},
    {.name = "bg_balloon_pop.png", .kind = P, .group = "balloon_pop", .w = kSqueezedScreenWidth, .h = 768},
    {.name = "balloon_pop_top_banner.png", .kind = P, .group = "balloon_pop", .w = 320, .h = 110},
    {.name = "balloon_capital_%d.png", .kind = P, .group = "balloon_pop", .w = 84, .h = 84, .first = 1, .last = 20},
    {.name = "dummyChar.png", .kind = P, .group = "balloon_pop", .w = 300, .h = 560},
    {.name = "4_tap_number_bg.mp3", .kind = M, .group = "balloon_pop"},
    {.name = "4_tn_Lets pop out all the balloons with number.mp3", .kind = V, .group = "balloon_pop", .max = 3.24f},

    // --- bubble number touch ---
    {.name = "bg_touch_number.png", .kind = P, .group = "bubble_touch", .w = kSqueezedScreenWidth, .h = 768},
    {.name = "touch_number_tree_1.png", .kind = P, .group = "bubble_touch", .w = 220, .h = 320},
    {.name = "touch_number_tree_3.png", .kind = P, .group = "bubble_touch", .w = 220, .h = 320},
    {.name = "touch_number_tree_4.png", .kind = P, .group = "bubble_touch", .w = 200, .h = 300},
    {.name = "touch_number_top_banner.png", .kind = P, .group = "bubble_touch", .w = 320, .h = 110},
    {.name = "touch_number_%d.png", .kind = P, .group = "bubble_touch", .w = 180, .h = 180, .first = 1, .last = 20},
    {.name = "touch_letter_bubble_%d.png", .kind = P, .group = "bubble_touch", .w = 180, .h = 180, .first = 1, .last = 8},
    {.name = "touch_number_counting_1.png", .kind = P, .group = "bubble_touch", .w = 480, .h = 470},
    {.name = "3_tn_bg.mp3", .kind = M, .group = "bubble_touch"},
    {.name = "3_tn_Lets pop out bubble with the number.mp3", .kind = V, .group = "bubble_touch"},
    {.name = "3_tn_touch the number.mp3", .kind = V, .group = "bubble_touch"},
    {.name = "3_tn_bubble_touch.mp3", .kind = S, .group = "bubble_touch", .max = 5.0f},

    // --- object counting ---
    {.name = "bg_counting_objects.png", .kind = P, .group = "object_counting", .w = kSqueezedScreenWidth, .h = 768},
    {.name = "counting_objects_cloud.png", .kind = P, .group = "object_counting", .w = kSqueezedScreenWidth, .h = 130},
    {.name = "counting_object_airship_shadow.png", .kind = P, .group = "object_counting", .w = 520, .h = 60},
    {.name = "counting_objects_airship.png", .kind = P, .group = "object_counting", .w = 660, .h = 600},
    {.name = "counting_objects_airship_front.png", .kind = P, .group = "object_counting", .w = 660, .h = 600},
    {.name = "counting_object_airship_fire_%d.png", .kind = P, .group = "object_counting", .w = 70, .h = 46, .first = 1, .last = 2},
    {.name = "counting_objects_baloon_back.png", .kind = P, .group = "object_counting", .w = 240, .h = 560},
    {.name = "counting_objects_baloon_front.png", .kind = P, .group = "object_counting", .w = 240, .h = 560},
    {.name = "counting_object_balloon_shadow.png", .kind = P, .group = "object_counting", .w = 160, .h = 40},
    {.name = "counting_objects_%d.png", .kind = P, .group = "object_counting", .first = 1, .last = 20, .sizes = kCountingObjectSize},
    {.name = "5_co_bg.mp3", .kind = M, .group = "object_counting"},
    {.name = "5_co_Lets count the objects.mp3", .kind = V, .group = "object_counting", .max = 2.04f},

    // --- min/max fishing ---
    {.name = "bg_touch_max_min_%d.png", .kind = P, .group = "fishing", .w = kSqueezedScreenWidth, .h = 768, .first = 1, .last = 10},
    {.name = "touch_max_min_boat.png", .kind = P, .group = "fishing", .w = 320, .h = 150},
    {.name = "touch_max_min_bubbles.png", .kind = P, .group = "fishing", .w = 160, .h = 220},
    {.name = "touch_max_min_fish_rod.png", .kind = P, .group = "fishing", .w = 200, .h = 200},
    {.name = "touch_max_min_fish_hook_rope.png", .kind = P, .group = "fishing", .w = 12, .h = 1240},
    {.name = "touch_max_min_fish_hook.png", .kind = P, .group = "fishing", .w = 40, .h = 60},
    {.name = "Hook_max_min_h_%d.png", .kind = P, .group = "fishing", .w = 120, .h = 170, .first = 1, .last = 20},
    {.name = "touch_max_min_shell_open.png", .kind = P, .group = "fishing", .w = 220, .h = 150},
    {.name = "max_min_%d.png", .kind = P, .group = "fishing", .w = 110, .h = 100, .first = 1, .last = 20},
    {.name = "touch_max_min_find_minimum.png", .kind = P, .group = "fishing", .w = 200, .h = 80},
    {.name = "touch_max_min_find_maximum.png", .kind = P, .group = "fishing", .w = 200, .h = 80},
    {.name = "touch_max_min_fish_1_%d.png", .kind = P, .group = "fishing", .w = 130, .h = 80, .first = 1, .last = 6},
    {.name = "touch_max_min_fish_2_%d.png", .kind = P, .group = "fishing", .w = 110, .h = 70, .first = 1, .last = 9},
    {.name = "touch_max_min_fish_3_%d.png", .kind = P, .group = "fishing", .w = 150, .h = 90, .first = 1, .last = 7},
    {.name = "touch_max_min_fish_4_%d.png", .kind = P, .group = "fishing", .w = 120, .h = 80, .first = 1, .last = 6},
    {.name = "Bubbles.plist", .kind = X, .group = "fishing"},
    {.name = "6_7_tmmn_bg.mp3", .kind = M, .group = "fishing"},
    {.name = "6_7_tmmn_Find out maximum number.mp3", .kind = V, .group = "fishing", .max = 2.33f},
    {.name = "6_7_tmmn_Find out minimum number.mp3", .kind = V, .group = "fishing", .max = 1.99f},
    {.name = "6_7_tmmn_Find out minimum or maximum number.mp3", .kind = V, .group = "fishing", .max = 3.05f},
    {.name = "6_7_tmmn_hook_catch_up.mp3", .kind = S, .group = "fishing", .max = 5.0f},

    // --- missing-number train ---
    {.name = "bg_find_missing_back.png", .kind = P, .group = "train", .w = kSqueezedScreenWidth, .h = 768},
    {.name = "bg_find_missing.png", .kind = P, .group = "train", .w = kSqueezedScreenWidth, .h = 768},
    {.name = "bg_find_missing_front.png", .kind = P, .group = "train", .w = kSqueezedScreenWidth, .h = 768},
    {.name = "find_missing_cloud_%d.png", .kind = P, .group = "train", .w = 220, .h = 120, .first = 1, .last = 4},
    {.name = "find_missing_train_back_fill.png", .kind = P, .group = "train", .w = 1130, .h = 400},
    {.name = "find_missing_train_front.png", .kind = P, .group = "train", .w = 1130, .h = 400},
    {.name = "find_missing_train_wheel_1.png", .kind = P, .group = "train", .w = 66, .h = 66},
    {.name = "find_missing_train_wheel_2.png", .kind = P, .group = "train", .w = 58, .h = 58},
    {.name = "find_missing_number_btn.png", .kind = P, .group = "train", .w = 220, .h = 240},
    {.name = "bg_find_missing_number_%d.png", .kind = P, .group = "train", .w = 120, .h = 120, .first = 1, .last = 20},
    {.name = "8_fmn_bg.mp3", .kind = M, .group = "train"},
    {.name = "8_fmn_Choose a number.mp3", .kind = V, .group = "train", .max = 1.66f},
    {.name = "8_fmn_Find out missing number.mp3", .kind = V, .group = "train", .max = 1.87f},
    {.name = "8_fmn_train_horn.mp3", .kind = S, .group = "train", .max = 2.53f},
    {.name = "8_fmn_train_moving.mp3", .kind = S, .group = "train", .max = 1.02f},

    // --- memory cards ---
    {.name = "bg_memory_card_%d.png", .kind = P, .group = "memory_cards", .w = kSqueezedScreenWidth, .h = 768, .first = 1, .last = 2},
    {.name = "memory_card_back.png", .kind = P, .group = "memory_cards", .w = 160, .h = 200},
    {.name = "memory_card_%d.png", .kind = P, .group = "memory_cards", .w = 160, .h = 200, .first = 1, .last = 20},
    {.name = "GameComplete4.plist", .kind = X, .group = "memory_cards"},
    {.name = "CoinBlast.plist", .kind = X, .group = "memory_cards"},
    {.name = "9_mp_bg.mp3", .kind = M, .group = "memory_cards"},
    {.name = "9_mp_Tap the phone, memorize the number and find its pair.mp3", .kind = V, .group = "memory_cards", .max = 4.88f},
    {.name = "particle.mp3", .kind = S, .group = "memory_cards"},

    // --- scooter ride ---
    {.name = "bg_bike_ride_1.png", .kind = P, .group = "scooter_ride", .w = kSqueezedScreenWidth, .h = 768},
    {.name = "bg_bike_ride_tilable_mountain.png", .kind = P, .group = "scooter_ride", .w = 1500, .h = 768},
    {.name = "bg_bike_ride_2.png", .kind = P, .group = "scooter_ride", .w = 1500, .h = 768},
    {.name = "bg_bike_ride_tilable_bush.png", .kind = P, .group = "scooter_ride", .w = 1500, .h = 768},
    {.name = "bg_bike_ride_tilable_road_1.png", .kind = P, .group = "scooter_ride", .w = 1500, .h = 768},
    {.name = "bike_ride_tree_%d.png", .kind = P, .group = "scooter_ride", .w = 120, .h = 170, .first = 1, .last = 9},
    {.name = "bike_ride_poll.png", .kind = P, .group = "scooter_ride", .w = 40, .h = 200},
    {.name = "bike_ride_cloud_%d.png", .kind = P, .group = "scooter_ride", .w = 220, .h = 120, .first = 1, .last = 3},
    {.name = "bike_ride_btn_stop.png", .kind = P, .group = "scooter_ride", .w = 140, .h = 140},
    {.name = "bike_ride_btn_jump.png", .kind = P, .group = "scooter_ride", .w = 140, .h = 140},
    {.name = "bike_ride_top_panel.png", .kind = P, .group = "scooter_ride", .w = kSqueezedScreenWidth, .h = 70},
    {.name = "bike_ride_bar_nuber_empty_%d.png", .kind = P, .group = "scooter_ride", .w = 110, .h = 56, .first = 1, .last = 20},
    {.name = "bike_ride_bar_nuber_fill_%d.png", .kind = P, .group = "scooter_ride", .w = 110, .h = 56, .first = 1, .last = 20},
    {.name = "bike_ride_number_%d.png", .kind = P, .group = "scooter_ride", .w = 70, .h = 90, .first = 1, .last = 20},
    {.name = "bg_car_ride_letters.png", .kind = P, .group = "scooter_ride", .w = 620, .h = 640},
    {.name = "letter_finish_fill_%d.png", .kind = P, .group = "scooter_ride", .w = 100, .h = 90, .first = 1, .last = 20},
    {.name = "ToolComplete.plist", .kind = X, .group = "scooter_ride"},
    {.name = "10_sr_bg.mp3", .kind = M, .group = "scooter_ride"},
    {.name = "10_sr_Lets ride & collect numbers.mp3", .kind = V, .group = "scooter_ride", .max = 5.0f},
    {.name = "scooter_loop.mp3", .kind = S, .group = "scooter_ride"},
    {.name = "10_sr_jump_%d.mp3", .kind = S, .group = "scooter_ride", .first = 1, .last = 2},
    {.name = "car_2_stop.mp3", .kind = S, .group = "scooter_ride"},
};
// clang-format on

std::string format1(const char* format, int n, bool letter) {
    // Longer names would be cut at 255 characters, as snprintf never writes past the size it is
    // given and ends the text with a zero. The table's names are far shorter.
    char buf[256];
    // Number 1 becomes 'A' and 20 becomes 'T', so "%c1.mp3" with n = 3 gives "C1.mp3". The '1' in
    // that format is fixed text and not part of the number. The arithmetic suits 1 to 26 only;
    // beyond that the result is no longer a capital letter.
    if (letter)
        std::snprintf(buf, sizeof buf, format, char('A' + n - 1));
    else
        std::snprintf(buf, sizeof buf, format, n);
    // The return type makes a std::string copy of the text before the local buffer goes out of
    // scope.
    return buf;
}

// The numbers fill the two %d from left to right. In "line_%d_2_%d.png" the 2 in the middle is
// fixed text, so 4 and 3 give "line_4_2_3.png".
std::string format2(const char* format, int a, int b) {
    char buf[256];
    std::snprintf(buf, sizeof buf, format, a, b);
    return buf;
}

// Fills in what all files of a row have in common. The file name, the family and the numbers
// differ from file to file and are left to build, which also overwrites the size when the row has
// a size table.
Entry entryOf(const Row& r) {
    Entry e;
    e.kind = r.kind;
    e.group = r.group;
    e.width = r.w;
    e.height = r.h;
    e.maxSeconds = r.max;
    e.skeleton = r.skeleton;
    // Assigned only when the row has a name here, so that an entry without one keeps its default
    // instead of being given a null pointer.
    if (r.namedBy) e.namedBy = r.namedBy;
    e.optional = r.optional;
    return e;
}

// Expands the table in order: entries follow the rows, and inside a row the first number changes
// slowest. The order matters to callers, because the group queries report in it, and where a name
// occurs twice the lookup keeps the earlier entry.
std::vector<Entry> build() {
    std::vector<Entry> out;
    for (const Row& r : kRows) {
        // Both ends must be 0. Testing first alone would turn the digit family that starts at 0
        // into one file with a literal %d in its name.
        const bool single = r.first == 0 && r.last == 0;
        if (single) {
            Entry e = entryOf(r);
            // Family and numbers are not set for a single file, so they keep the defaults of
            // Entry.
            e.file = r.name;
            out.push_back(std::move(e));
            continue;
        }
        for (int n = r.first; n <= r.last; ++n) {
            // A function for the second range is enough by itself, as the rows that have one leave
            // last2 at 0.
            const bool two = r.last2 > 0 || r.last2Of;
            // Asked anew for each n, so the second range can differ between numbers. If the
            // function returned 3 for some n, that number would get three files; if it returned 0,
            // the loop below would start at 1, end at once and add none.
            const int last2 = r.last2Of ? r.last2Of(n) : r.last2;
            // Serves both shapes of family. With one number it runs exactly once with m = 0; with
            // two it runs from first2 to last2 inclusive. For "cube_%d.png" with 1 to 3 that makes
            // three entries, each with a second number of 0.
            for (int m = two ? r.first2 : 0; m <= (two ? last2 : 0); ++m) {
                Entry e = entryOf(r);
                // The unexpanded format is kept so that the files of a family can be recognised as
                // belonging together after the expansion.
                e.family = r.name;
                e.index = n;
                e.index2 = m;
                // The choice has to follow the number of places in the format. The letter flag
                // counts only for one-number families, since format2 has no letter form.
                e.file = two ? format2(r.name, n, m) : format1(r.name, n, r.letter);
                // Overrides the row's own size, which entryOf has already copied. For
                // "d_tree_%d.png" number 21 becomes 540 by 560, while its neighbour 20 is 220 by
                // 300.
                if (r.sizes) {
                    e.width = r.sizes[n].w;
                    e.height = r.sizes[n].h;
                }
                // Moving is fine here because the entry is made afresh in each pass and not read
                // again afterwards.
                out.push_back(std::move(e));
            }
        }
    }
    return out;
}

// Built on the first call, which also builds the manifest if nobody has asked for it yet. It must
// therefore not be reached from the code that fills the manifest: that would enter the
// initialisation of a static that is still running, which the language leaves undefined.
const std::unordered_map<std::string_view, const Entry*>& index() {
    static const std::unordered_map<std::string_view, const Entry*> map = [] {
        std::unordered_map<std::string_view, const Entry*> m;
        // The keys are views into the entries' own file names and the values are pointers to the
        // entries, so nothing is copied. Both hold only as long as the manifest's list is neither
        // changed nor moved. For a name listed twice, emplace keeps the first entry and ignores
        // the later one.
        for (const Entry& e : manifest()) m.emplace(e.file, &e);
        return m;
    }();
    return map;
}

// Reports and does nothing more: the caller goes on with the name whether or not it is listed. The
// prefix in the key keeps these messages apart from other users of the same log function, and the
// name in it gives each missing file its own message.
void checkListed(const std::string& name) {
    if (!find(name)) eng::logOnce("asset-manifest:" + name, "asset not in the manifest: " + name);
}

// Every clip a duration table times gets the shortest length the tables give it: the
// game cuts the clip there (a SoundAction stops its clip when its time runs out).
void applyClipTables(std::vector<Entry>& entries) {
    // A map of its own instead of find, because this runs while the manifest is still being
    // initialised and find would ask for that same manifest. The entries also have to be changed
    // here, and find gives out const pointers only.
    std::unordered_map<std::string, Entry*> byName;
    // The pointers go into the vector, so no entry may be added or removed until this function is
    // done.
    for (Entry& e : entries) byName.emplace(e.file, &e);
    for (const ClipTable& t : clipTables()) {
        // Both ends are included, and the same i selects the clip's name and its length. Index 0
        // of the duration tables is not read, since each table starts at 1.
        for (int i = t.first; i <= t.last; ++i) {
            auto it = byName.find(t.clip(i));
            const float s = t.seconds(i);
            // A length of 0 or less counts as no length given. Letting it through would make the
            // minimum below 0, which stands for no limit, and so throw away a real one.
            if (it == byName.end() || s <= 0.0f) continue;  // the manifest test names what is missing
            float& max = it->second->maxSeconds;
            // A limit of 0 means none so far and is replaced; otherwise the shorter one wins. For
            // example a clip without a limit that meets 1.2 and then 0.9 and 1.5 goes from 0 to
            // 1.2, to 0.9, and stays there. A limit from the row takes part in the same way, and
            // the order of the tables does not affect the result.
            max = max > 0.0f ? std::min(max, s) : s;
        }
    }
}

// Wraps a bare array so that it fits the same function type as a table of records. Only the
// pointer is captured, so the array must outlive the function, and the caller has to keep i within
// it, because the length is not known here.
std::function<float(int)> lengths(const float* table) {
    return [table](int i) { return table[i]; };
}
// Like lengths, this keeps only the pointer to the list. The names are read with the table's
// index, which starts at 1, so a list for 2 clips needs valid names at 1 and 2.
std::function<std::string(int)> fromList(const char* const* names) {
    return [names](int i) { return std::string(names[i]); };
}
// Formats the name directly instead of calling the family. The family's call operator checks the
// name against the manifest, and these functions run while the manifest is being built. Only the
// format pointer is captured, so the Family object itself is not needed later.
std::function<std::string(int)> fromFamily(const Family& family) {
    return [format = family.format](int i) { return format1(format, i, false); };
}

}  // namespace

// Pairs each duration table with the clips it times. It depends on nothing in the manifest, which
// is what allows applyClipTables to use it during the manifest's construction. The list is made
// once and callers share it by reference.
const std::vector<ClipTable>& clipTables() {
    // Number tables hold a length for 21 too; the games pick numbers up to 20 only.
    static const std::vector<ClipTable> tables = [] {
        std::vector<ClipTable> t;
        // Covers the common case: an array of lengths whose first used index is 1. Here last is
        // the last index used and not the size of the array, so the array must have at least last
        // + 1 items.
        auto add = [&t](const char* name, const float* table, int last, std::function<std::string(int)> clip) {
            // The clip function is moved because it is a by-value parameter that is not needed
            // afterwards.
            t.push_back({name, 1, last, lengths(table), std::move(clip)});
        };
        // Six tables time the same number clips, for different uses. Each clip ends up with the
        // shortest of the six lengths, so raising a value in one table has no effect on the
        // manifest while another table holds a smaller one.
        add("TouchLatterSundDurationNO", TouchLatterSundDurationNO, 20, fromFamily(kNumberClip));
        add("SundDurationNO", SundDurationNO, 20, fromFamily(kNumberClip));
        add("AbcWriteSundDurationNO", AbcWriteSundDurationNO, 20, fromFamily(kNumberClip));
        add("CardSundDurationNO", CardSundDurationNO, 20, fromFamily(kNumberClip));
        add("CardSundDurationNO1", CardSundDurationNO1, 20, fromFamily(kNumberClip));
        add("BallonSundDurationNOo", BallonSundDurationNOo, 20, fromFamily(kNumberClip));
        // Three tables share the object clips, and the shortest of their lengths applies in the
        // same way.
        add("TouchLatterBallonSundDurationObj", TouchLatterBallonSundDurationObj, 20, fromFamily(kObjectClip));
        add("SundDurationObj", SundDurationObj, 20, fromFamily(kObjectClip));
        add("BallonSundDurationObjo", BallonSundDurationObjo, 20, fromFamily(kObjectClip));
        // Only 5 clips here, so the range stops at 5. A higher last would read past the lengths
        // that are meant for these clips.
        add("NegetiveSoundDuration", NegetiveSoundDuration, 5, fromFamily(kNegativeClip));
        add("NegetiveSoundDuration1", NegetiveSoundDuration1, 5, fromFamily(kNegativeClip));
        add("NegetiveSoundDuration2", NegetiveSoundDuration2, 5, fromFamily(kNegativeClip));
        // These clips have no number in a common format, so their names come from a list that runs
        // parallel to the lengths: item i of one belongs to item i of the other, and both must be
        // changed together.
        add("SundDurationTouchNo", SundDurationTouchNo, 2, fromList(kTouchIntroductions));
        add("SundDurationNOCount", SundDurationNOCount, 2, fromList(kCountingIntroductions));
        add("sundDurationAbc", sundDurationAbc, 2, fromList(kTracingIntroductions));
        // Each item of this table holds its file and its length together, so there is no separate
        // float array for add to wrap and the two functions are written out. Items 1 to 5 are
        // used, as with the other tables.
        t.push_back({"kCompletionClips", 1, 5, [](int i) { return kCompletionClips[i].seconds; },
                     [](int i) { return std::string(kCompletionClips[i].file); }});
        return t;
    }();
    return tables;
}

// The shared list behind the lookups and group queries. It is built on the first call and stays
// the same from then on, so pointers and references to its entries remain valid until the program
// shuts down. Initialisation of a local static also means that threads asking at the same time
// wait for one build.
const std::vector<Entry>& manifest() {
    static const std::vector<Entry> entries = [] {
        std::vector<Entry> e = build();
        // Has to happen inside the initialiser: once the list is returned it is const, and callers
        // could otherwise see limits that the duration tables have not yet shortened.
        applyClipTables(e);
        return e;
    }();
    return entries;
}

// The match is exact, including upper and lower case and the extension: "monkey.WAV" is found and
// "monkey.wav" is not. Returns null for a name that is not listed, and otherwise a pointer that
// the caller must not delete. A numbered file is found under its full name, not under its format.
const Entry* find(std::string_view file) {
    const auto& map = index();
    auto it = map.find(file);
    return it == map.end() ? nullptr : it->second;
}

// Goes through the whole list and keeps its order. An unknown group gives an empty result, not an
// error. The vector belongs to the caller, but the pointers in it lead to the shared entries.
std::vector<const Entry*> inGroup(std::string_view group) {
    std::vector<const Entry*> out;
    for (const Entry& e : manifest())
        if (e.group == group) out.push_back(&e);
    return out;
}

// Lists each group once, at the place of its first entry, so the result starts with "shared",
// "skeletons", "fonts". Later rows of a group that has already been seen, such as the "shared"
// ones between the world map rows, add nothing.
std::vector<std::string> groups() {
    std::vector<std::string> out;
    for (const Entry& e : manifest()) {
        bool seen = false;
        // A search through the names found so far is enough, as there are few groups. It also
        // keeps the order of first appearance, which a set would lose.
        for (const std::string& g : out) seen = seen || g == e.group;
        if (!seen) out.push_back(e.group);
    }
    return out;
}

// Returns string literals, so the caller has nothing to free and may keep the pointer.
const char* kindName(Kind kind) {
    // Without a default case, compilers that check switches over enums can warn when a new kind is
    // added and has no name here.
    switch (kind) {
        case Kind::Picture:
            return "picture";
        case Kind::Voice:
            return "voice clip";
        case Kind::Sound:
            return "sound";
        case Kind::Music:
            return "music";
        case Kind::Particle:
            return "particle file";
        case Kind::Font:
            return "font";
        case Kind::BitmapFont:
            return "bitmap font";
        case Kind::Skeleton:
            return "skeleton";
        case Kind::Atlas:
            return "atlas";
        case Kind::Document:
            return "document";
    }
    // Reached only for a value that matches none of the cases, and gives the caller a usable word
    // instead of running off the end of the function.
    return "file";
}

// Hands back the very reference it was given, which lets a checked name stand directly in a call.
// When the argument is a temporary, for example one made from a string literal, the result is
// valid only until the end of that full expression, so a caller that wants to keep it must copy
// it.
const std::string& file(const std::string& name) {
    checkListed(name);
    return name;
}

// Does not limit n. With the format "select_number_%d.png" and n = 21 the result is
// "select_number_21.png", which is not listed: the name is logged and still returned, and the
// caller meets the missing file when loading it. The letter form is not available here; letterClip
// covers it.
std::string Family::operator()(int n) const {
    std::string name = format1(format, n, false);
    checkListed(name);
    return name;
}

// The order of the arguments is that of the places in the format. With "baloon_%d_%d.png" the pair
// 3 and 6 is listed, while 3 and 7 is logged, because the second range ends at 6.
std::string Family2::operator()(int a, int b) const {
    std::string name = format2(format, a, b);
    checkListed(name);
    return name;
}

// The format is repeated from the table's letter row, so the two have to be changed together or
// each clip will be logged as missing. Numbers 1 to 20 give "A1.mp3" to "T1.mp3"; 21 would give
// "U1.mp3", which is not listed.
std::string letterClip(int n) {
    std::string name = format1("%c1.mp3", n, true);
    checkListed(name);
    return name;
}

// The checked counterpart of strokesOf: a number outside the tracing range gives 0, so a caller
// that loops from 1 to the result simply does nothing.
int traceStrokes(int n) {
    // The range test must come first, as it is what keeps the index inside the table. Both ends
    // are included.
    return n >= tracing::kFirstNumber && n <= tracing::kLastNumber ? tracing::strokeCount[n] : 0;
}
// Same rule as traceStrokes, for the pieces. The manifest lists the character files from the same
// counts, so for a number in its range each piece from 1 to this result has an entry.
int tracePieces(int n) { return n >= tracing::kFirstNumber && n <= tracing::kLastNumber ? tracing::pieceCount[n] : 0; }

}  // namespace assets
