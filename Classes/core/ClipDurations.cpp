/*
 * Holds the playing times of the voice clips as plain arrays read by clip number, together with
 * the file names of the praise and completion clips. Lists shared by several arrays are written
 * once as macros and expanded into each array, so a re-recorded clip needs one edit here to reach
 * them all.
 */
#include "core/ClipDurations.h"

// The recordings' lengths from index 1 on (index 0 is empty); the rest of a table is zero.
#define NUMBER_CLIPS                                                                                             \
    0.0f, 0.98f, 0.86f, 0.77f, 0.98f, 0.96f, 0.86f, 0.98f, 0.65f, 0.98f, 0.79f, 0.98f, 1.08f, 0.98f, 1.2f, 1.2f, \
        0.98f, 1.2f, 1.2f, 1.01f, 1.32f, 0.72f
// The last length stands at index 20, one earlier than in NUMBER_CLIPS, so index 21 reads 0.0 here
// but 0.72 there.
#define OBJECT_CLIPS                                                                                             \
    0.0f, 0.84f, 1.2f, 0.84f, 1.08f, 0.7f, 0.89f, 0.79f, 0.82f, 0.62f, 1.13f, 0.72f, 1.13f, 0.94f, 1.25f, 1.01f, \
        1.25f, 1.03f, 1.25f, 0.89f, 0.82f
#define NEGATIVE_CLIPS 0.0f, 1.25f, 1.34f, 1.39f, 2.11f, 1.61f

// Each array is its own writable copy: assigning to an element of one at run time leaves the other
// six as they were.
float TouchLatterSundDurationNO[30] = {NUMBER_CLIPS};
float SundDurationNO[30] = {NUMBER_CLIPS};
float AbcWriteSundDurationNO[30] = {NUMBER_CLIPS};
float CardSundDurationNO[30] = {NUMBER_CLIPS};
float CardSundDurationNO1[30] = {NUMBER_CLIPS};
float BallonSundDurationNOo[40] = {NUMBER_CLIPS};
float ObjectCountSundDurationNO[40] = {NUMBER_CLIPS};

float TouchLatterBallonSundDurationObj[30] = {OBJECT_CLIPS};
float SundDurationObj[30] = {OBJECT_CLIPS};
float BallonSundDurationObjo[40] = {OBJECT_CLIPS};
float ObjectCountSundDurationObj[40] = {OBJECT_CLIPS};

float NegetiveSoundDuration[10] = {NEGATIVE_CLIPS};
float NegetiveSoundDuration1[10] = {NEGATIVE_CLIPS};
float NegetiveSoundDuration2[20] = {NEGATIVE_CLIPS};

float SundDurationTouchNo[5] = {0.0f, 2.59f, 1.51f};
float SundDurationNOCount[5] = {0.0f, 2.06f, 1.56f};
float sundDurationAbc[5] = {0.0f, 2.35f, 1.99f};

// The position is the clip's number, so inserting a name in the middle renumbers those after it.
// The 20 initialisers fill the array exactly; with one fewer, index 19 would be a null pointer.
const char* const kAppreciationClips[20] = {
    "",
    "Awesome.mp3",
    "Great Effort.mp3",
    "Bravo.mp3",
    "Amazing Effort.mp3",
    "Superb.mp3",
    "Excellent.mp3",
    "Very Good.mp3",
    "Marvellous.mp3",
    "Nice Going.mp3",
    "Wonderful.mp3",
    "Great.mp3",
    "Keep it up.mp3",
    "Brilliant.mp3",
    "Remarkable.mp3",
    "Bingo.mp3",
    "Outstanding.mp3",
    "Incredible.mp3",
    "Fantabulous.mp3",
    "Lovely.mp3",
};

const CompletionClip kCompletionClips[6] = {
    {"", 0.0f},
    {"You did it.mp3", 1.2f},
    {"Outstanding performance.mp3", 1.99f},
    {"Super Job.mp3", 1.68f},
    {"Fantastic job.mp3", 1.8f},
    {"Good Job.mp3", 1.22f},
};
