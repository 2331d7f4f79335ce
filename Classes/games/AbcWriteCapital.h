// Number tracing: the child writes one number from 1 to 20 with a finger. The big outline
// of the number stands in the middle; a hand shows, over and over, how the current stroke
// is drawn; the finger fills the stroke piece by piece, only in writing order. When the
// last piece is filled the number celebrates, the mascot praises the child at the next lift,
// and next and back buttons appear that open the following or the previous number in a
// fresh scene (after 20, next leads back to the number picker).
//
// Tracing: every touch-down and every move tests the one piece that is due (`startIndex`)
// with the pixel hit test, nothing else; a filled piece goes from opacity 2 (all but
// invisible, still found by the pixel test) to 255. When a stroke's last piece is filled the
// next stroke needs a new touch: tracing is off (`canTrace`) until a finger is lifted. A
// cancelled touch is a lift.
//
// The number, its pieces, strokes and hint paths come from core/TracingStrokes.h; the scene
// copies the per-number tables into itself as it is built.
#pragma once

#include <eng/Layer.h>
#include <eng/Sprite.h>
#include <eng/Touch.h>

#include <cstdint>
#include <vector>

#include "core/TracingStrokes.h"

class CloseClass;

namespace eng {
class SkeletonAnimation;
}

class AbcWriteCapital : public eng::Layer {
public:
    /// A plain scene holding one tracing game for the number in `whichCapitalLetter`.
    static eng::Scene* createScene();
    /// Allocates, copies the per-number tables, builds the scene; null when that fails.
    static AbcWriteCapital* create();
    bool init() override;
    const char* getClassName() const override { return "AbcWriteCapital"; }

    /// Buttons first, then the tracing step; always claims the touch.
    bool onTouchesBegan(eng::Touch* touch);
    /// The tracing step.
    void onTouchesMoved(eng::Touch* touch);
    /// The lift (and a cancel): tracing on again, and the final praise once the number is done.
    void onTouchesEnded(eng::Touch* touch);

    /// The hint hand rides `path` for ever.
    void hintAnimation(const std::vector<eng::Vec2>& path);
    /// The mascot stops talking after the introduction.
    void AnimationCall(float dt);
    void CloudMovescall(float dt);
    /// Praise after a finished stroke.
    void CalpingSound(float dt);
    /// Ends a burst of the scribble sound.
    void proSoundRun(float dt);
    /// The mascot's happy animation after the final praise.
    void PlayAnimation(float dt);
    /// Leaves for the number now in `whichCapitalLetter`, or for the picker after 20.
    void RedirectLevel(float dt);
    /// Dims the back button on 1 and the next button on 20 until 20 is done.
    void update(float dt) override;

    // The scene's state, for its tests and benchmarks.
    int getNumber() const { return _n; }
    int getStartIndex() const { return startIndex; }
    int getStrokeIndex() const { return strokeIndex; }
    bool getCanTrace() const { return canTrace; }
    bool isLevelDone() const { return levelDone; }
    bool isFinalPraisePending() const { return finalPraisePending; }
    bool isLastNumberDone() const { return lastNumberDone; }
    bool isWriteSoundPlaying() const { return writeSoundPlaying; }
    uint32_t getWriteSoundId() const { return writeSoundId; }
    int getIntroduction() const { return _intro; }
    int getCelebration() const { return _celebration; }
    eng::Vec2 getLastTouch() const { return _lastTouch; }
    int getPieceCount() const { return pieceCount[_n]; }
    int getStrokeCount() const { return strokeCount[_n]; }
    /// Trace piece k (1..pieceCount) and stroke guide s (1..strokeCount); null outside.
    eng::Sprite* getPiece(int k) const;
    eng::Sprite* getGuide(int s) const;
    /// The hint path of stroke s of number n, as the scene built it.
    const std::vector<eng::Vec2>& getHintPath(int n, int s) const { return _hintPaths[n][s]; }
    eng::Sprite* getOutline() const { return _outline; }
    eng::Sprite* getCelebrationSprite() const { return _celebrationSprite; }
    eng::Sprite* getHintHand() const { return _hintHand; }
    eng::Sprite* getTouchMarker() const { return _touchMarker; }
    eng::Sprite* getNextButton() const { return _next; }
    eng::Sprite* getBackButton() const { return _back; }
    eng::SkeletonAnimation* getMascot() const { return _mascot; }
    CloseClass* getCloseControl() const { return _close; }

    /// A piece still to be traced has this opacity; a traced one is opaque.
    static constexpr uint8_t kUntraced = 2;

private:
    AbcWriteCapital() = default;
    void copyTables();
    void speakIntroduction();
    void addTrees();
    void addNumber();
    void buildHintPaths();
    void addBreathingTrees();
    void addButtons();
    void squeezeForPhone();

    bool pressButton(eng::Sprite* button, eng::Vec2 p, int step);
    void traceStep(eng::Touch* touch);
    void changeStroke();
    void completeNumber();
    void celebrate();

    // The per-number tables, copied from core/TracingStrokes.h.
    int pieceCount[tracing::kTableRows] = {};
    int strokeCount[tracing::kTableRows] = {};
    int strokeEnd[tracing::kTableRows][tracing::kStrokeSlots] = {};
    int firstDigitPieces[21] = {};

    int _n = 1;
    int startIndex = 1;
    int strokeIndex = 1;
    bool canTrace = true;
    bool levelDone = false;
    bool finalPraisePending = false;
    bool firstDigitPraised = false;
    bool lastNumberDone = false;
    bool writeSoundPlaying = false;
    uint32_t writeSoundId = 0;
    int _intro = 0;        // which spoken introduction (0: only the number)
    int _celebration = 0;  // which celebration variant ran (0: none yet)
    eng::Vec2 _lastTouch;

    // Hint paths of every stroke of every number, [n][s].
    std::vector<eng::Vec2> _hintPaths[tracing::kLastNumber + 1][tracing::kMostStrokes + 1];

    eng::SkeletonAnimation* _mascot = nullptr;
    eng::Sprite* _hintHand = nullptr;
    eng::Sprite* _touchMarker = nullptr;
    eng::Sprite* _outline = nullptr;
    // Slot s holds the guide of stroke s; the slot after the last stroke stays empty.
    eng::Sprite* _guides[tracing::kMostStrokes + 2] = {};
    eng::Sprite* _pieces[tracing::kMostPieces + 1] = {};  // 1..pieceCount
    eng::Sprite* _celebrationSprite = nullptr;
    eng::Sprite* _next = nullptr;
    eng::Sprite* _back = nullptr;
    eng::Sprite* _bgFront = nullptr;
    CloseClass* _close = nullptr;
};
