// Measured lengths of the voice clips, in seconds, indexed by the clip's number.
//
// Every clip is played for exactly its length, so the step after it in a sequence starts
// when the clip ends. Index 0 is unused and holds 0.0, as does every entry past the listed
// ones. Several tables hold the same values; each game reads its own.
#pragma once

// The clip that says the number n ("%d.mp3"), n = 1..21.
extern float TouchLatterSundDurationNO[30];  // bubble number touch
extern float SundDurationNO[30];             // number counting
extern float AbcWriteSundDurationNO[30];     // number tracing
extern float CardSundDurationNO[30];         // memory cards
extern float CardSundDurationNO1[30];        // scooter ride
extern float BallonSundDurationNOo[40];      // balloon pop
extern float ObjectCountSundDurationNO[40];  // object counting

// The second clip about n, naming n things ("%d_1.mp3"), n = 1..20.
extern float TouchLatterBallonSundDurationObj[30];  // bubble number touch
extern float SundDurationObj[30];                   // number counting
extern float BallonSundDurationObjo[40];            // balloon pop
extern float ObjectCountSundDurationObj[40];        // object counting

// Encouragement after a wrong answer ("negative_%d.mp3"), k = 1..5.
extern float NegetiveSoundDuration[10];   // bubble number touch
extern float NegetiveSoundDuration1[10];  // memory cards
extern float NegetiveSoundDuration2[20];  // balloon pop

// The two spoken introductions of a game, index 1 or 2.
extern float SundDurationTouchNo[5];  // bubble number touch
extern float SundDurationNOCount[5];  // number counting
extern float sundDurationAbc[5];      // number tracing

/// The praise clips, index 1..19 (index 0 is empty).
extern const char* const kAppreciationClips[20];

/// The completion clips with the length each is played for, index 1..5.
struct CompletionClip {
    const char* file;
    float seconds;
};
extern const CompletionClip kCompletionClips[6];
