// The asset manifest: every file the game reads from its asset folder, as one table.
//
// Each entry names one file (numbered families are written out with their real ranges),
// says what kind of file it is, which scene uses it, and what the pack must get right for
// the game to work with it: a picture's size in the pack, the longest the game lets a clip
// play (a SoundAction cuts a clip at its duration), and for a skeleton the animations,
// skins and slots the game sets on it. The placeholder pack generator writes the pack from
// this table and the audit checks a pack against it, so the names the game uses, the names
// the generator writes and the names the audit looks for come from one place. What a clip
// says and the words on the pictures are the pack's, in each language's text table
// (tools/assets/texts), keyed by these file names.
//
// Game code can take a numbered name from a family constant below (`assets::kSelectNumber(7)`
// is "select_number_7.png") and can check a single name with `assets::file("btn_next.png")`,
// which logs once when the name is not in the manifest.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/TracingStrokes.h"

namespace assets {

enum class Kind {
    Picture,     // PNG
    Voice,       // spoken clip (MP3)
    Sound,       // sound effect (MP3, one WAV)
    Music,       // background music, played looped (MP3)
    Particle,    // particle description (property list)
    Font,        // TrueType font
    BitmapFont,  // bitmap font description (.fnt)
    Skeleton,    // skeleton animation data (.json)
    Atlas,       // texture atlas of a skeleton (.atlas)
    Document,    // a note that ships with the pack (licences); the game never reads it
};

/// What the game sets on a skeleton; a skeleton file lacking any of these breaks a scene.
struct SkeletonNeeds {
    std::vector<std::string> animations;
    std::vector<std::string> skins;
    std::vector<std::string> slots;
};

struct Entry {
    std::string file;  // file name in the asset folder
    Kind kind = Kind::Picture;
    std::string group;                        // scene that uses it ("shared" for several)
    int width = 0, height = 0;                // pictures: size in the pack, in pixels
    float maxSeconds = 0.0f;                  // clips: longest the game plays it (0: not cut)
    const SkeletonNeeds* skeleton = nullptr;  // skeletons: what the game sets on it
    std::string namedBy;                      // pages named by an atlas or bitmap font, not the game
    bool optional = false;                    // the game does not need it (notes of the pack)
    std::string family;                       // the printf format the name comes from ("" if single)
    int index = 0, index2 = 0;                // the numbers put into that format
};

/// The whole manifest, in scene order (built once, on first use).
const std::vector<Entry>& manifest();
/// The entry of a file name, or null.
const Entry* find(std::string_view file);
/// The entries of one group.
std::vector<const Entry*> inGroup(std::string_view group);
/// Every group name, in manifest order.
std::vector<std::string> groups();
/// "picture", "voice", ... as the audit prints them.
const char* kindName(Kind kind);

/// Returns the name unchanged; logs once when the manifest does not list it.
const std::string& file(const std::string& name);

/// A printf-style family of names with one number ("select_number_%d.png", 1 to 20).
struct Family {
    const char* format;
    int first;
    int last;
    /// The name for n; logs once when the manifest does not list it.
    std::string operator()(int n) const;
};

/// A family with two numbers ("baloon_%d_%d.png": colour 1 to 6, frame 1 to 6).
struct Family2 {
    const char* format;
    int first1, last1;
    int first2, last2;
    std::string operator()(int a, int b) const;
};

// Numbered families the scenes build names from.
inline constexpr Family kNumberClip{"%d.mp3", 1, 20};            // says the number
inline constexpr Family kObjectClip{"%d_1.mp3", 1, 20};          // says the number with its object
inline constexpr Family kNegativeClip{"negative_%d.mp3", 1, 5};  // encouragement after a wrong answer
inline constexpr Family kSelectNumber{"select_number_%d.png", 1, 20};
inline constexpr Family kCountPicture1{"count_%d_1.png", 1, 20};
inline constexpr Family kCountPicture2{"count_%d_2.png", 1, 20};
inline constexpr Family kNumberCountingObject{"number_counting_%d.png", 1, 20};
inline constexpr Family kCountBadge{"count_numbers_letter_%d.png", 1, 20};
inline constexpr Family kCountingObject{"counting_objects_%d.png", 1, 20};
inline constexpr Family kBalloonNumber{"balloon_capital_%d.png", 1, 20};
inline constexpr Family kTouchNumber{"touch_number_%d.png", 1, 20};
inline constexpr Family kBubbleFrame{"touch_letter_bubble_%d.png", 1, 8};
inline constexpr Family kMaxMinNumber{"max_min_%d.png", 1, 20};
inline constexpr Family kHookNumber{"Hook_max_min_h_%d.png", 1, 20};
inline constexpr Family kTrainNumber{"bg_find_missing_number_%d.png", 1, 20};
inline constexpr Family kMemoryCard{"memory_card_%d.png", 1, 20};
inline constexpr Family kRideNumber{"bike_ride_number_%d.png", 1, 20};
inline constexpr Family kRideBarEmpty{"bike_ride_bar_nuber_empty_%d.png", 1, 20};
inline constexpr Family kRideBarFill{"bike_ride_bar_nuber_fill_%d.png", 1, 20};
inline constexpr Family kRideFinish{"letter_finish_fill_%d.png", 1, 20};
inline constexpr Family kTraceOutline{"capital_%d.png", 1, 20};
inline constexpr Family kKeypadButton{"btn_%d.png", 1, 12};
inline constexpr Family kKeypadTap{"g6_tap_%d.mp3", 1, 12};
inline constexpr Family kWorldCloud{"cloud_%d.png", 1, 4};
inline constexpr Family kTraceCloud{"123_write_cloud_%d.png", 1, 3};
inline constexpr Family kTraceTree{"123_write_tree_%d.png", 1, 9};
inline constexpr Family kBalloonCloud{"balloon_pop_clouds_%d.png", 1, 3};
inline constexpr Family kCountingCloud{"number_counting_cloud_%d.png", 1, 3};
inline constexpr Family kTrainCloud{"find_missing_cloud_%d.png", 1, 4};
inline constexpr Family kRideCloud{"bike_ride_cloud_%d.png", 1, 3};
inline constexpr Family kBirdCall{"bird_%d.mp3", 1, 3};
inline constexpr Family kTreeTouch{"tree_touch_%d.mp3", 1, 3};
inline constexpr Family kJumpSound{"10_sr_jump_%d.mp3", 1, 2};
inline constexpr Family kNumberBoardDigit{"d_house_1_num_%d.png", 0, 9};
inline constexpr Family kFishingSea{"bg_touch_max_min_%d.png", 1, 10};
inline constexpr Family kRideFront{"bike_ride_main_bike_front_%d.png", 1, 3};
inline constexpr Family kTitleCube{"cube_%d.png", 1, 3};
inline constexpr Family kPhoneLit{"d_game_9_mobile_on_%d.png", 1, 3};
inline constexpr Family kDogFrame{"d_dog_%d.png", 1, 2};
inline constexpr Family kBalloonFire{"d_game_5_fire_1_%d.png", 1, 5};
inline constexpr Family kHenFrame1{"d_house_3_hen_1_%d.png", 1, 2};
inline constexpr Family kHenFrame2{"d_house_3_hen_2_%d.png", 1, 2};
inline constexpr Family kTreeParticle{"tree_particle_%d.plist", 1, 5};
inline constexpr Family2 kBalloonFrame{"baloon_%d_%d.png", 1, 6, 1, 6};
// The tracing game's second range depends on the number: strokes 1 to strokeCount[n],
// pieces 1 to pieceCount[n] (see traceStrokes and tracePieces).
inline constexpr Family2 kTraceGuide{"line_%d_2_%d.png", tracing::kFirstNumber, tracing::kLastNumber, 1,
                                     tracing::kMostStrokes};  // number, stroke
inline constexpr Family2 kTracePiece{"character_%d_2_%d.png", tracing::kFirstNumber, tracing::kLastNumber, 1,
                                     tracing::kMostPieces};  // number, piece

/// How many strokes and trace pieces number n (1 to 20) has in the tracing game.
int traceStrokes(int n);
int tracePieces(int n);

/// The two spoken introductions of a game, index 1 or 2 (index 0 is empty); their lengths
/// stand in the game's introduction tables (SundDurationTouchNo, SundDurationNOCount,
/// sundDurationAbc).
inline constexpr const char* kTouchIntroductions[3] = {"", "3_tn_Lets pop out bubble with the number.mp3",
                                                       "3_tn_touch the number.mp3"};
inline constexpr const char* kCountingIntroductions[3] = {"", "2_nc_Lets count the objects.mp3",
                                                          "2_nc_touch the object.mp3"};
inline constexpr const char* kTracingIntroductions[3] = {"", "1_nw_Lets learn to write numbers.mp3",
                                                         "1_nw_Lets write numbers.mp3"};

/// One of the game's clip-duration tables (core/ClipDurations.h) and the clip each of its
/// entries times. The manifest takes its clips' lengths from these tables: a clip's
/// `maxSeconds` is the shortest time any table gives it, so the pack is made to fit the
/// game and the audit judges a pack by what the game really plays.
struct ClipTable {
    const char* name;                      // the table as the game names it
    int first, last;                       // the clip numbers the games play
    std::function<float(int)> seconds;     // the table's length for clip number i
    std::function<std::string(int)> clip;  // the file of clip number i
};
/// Every duration table of the game, with its clips.
const std::vector<ClipTable>& clipTables();

/// The letter clip of number n ("A1.mp3" for 1 up to "T1.mp3" for 20).
std::string letterClip(int n);

}  // namespace assets
