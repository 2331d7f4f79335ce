// The number picker of the tracing game: a board of twenty number tiles, 1 to 20, from
// which the child picks the number to trace, and a back button to the world map. The
// picker's music keeps playing into the tracing game, which has none of its own. Every
// tile is always live: the picker keeps no record of the numbers already traced.
//
// A tile or the back button is live while its opacity is 255 and it runs no action; a
// pressed one plays its press (a short grow and shrink) and so ignores a second tap.
#pragma once

#include <eng/Layer.h>
#include <eng/Sprite.h>
#include <eng/Touch.h>

class SelectLetterCapital : public eng::Layer {
public:
    /// A plain scene holding one picker.
    static eng::Scene* createScene();
    ENG_CREATE_FUNC(SelectLetterCapital)
    bool init() override;
    const char* getClassName() const override { return "SelectLetterCapital"; }

    /// The back button and the tiles; every touch is claimed.
    bool onTouchesBegan(eng::Touch* touch);
    void onTouchesMoved(eng::Touch* touch);
    void onTouchesEnded(eng::Touch* touch);
    /// Opens the tracing game for number k, at once and without a transition.
    void Navigation(int k);

    /// Where tile k (1..20) stands: 5 columns, 4 rows, tiles 1 to 5 in the top row.
    static eng::Vec2 tilePosition(int k);

    eng::Sprite* getTile(int k) const { return k >= 1 && k <= kTiles ? _tiles[k - 1] : nullptr; }
    eng::Sprite* getBackButton() const { return _back; }
    eng::Vec2 getLastTouch() const { return _lastTouch; }

    static constexpr int kTiles = 20;

private:
    SelectLetterCapital() = default;
    void speakPrompt();
    bool pressBack(eng::Vec2 p);
    int tileAt(eng::Vec2 p) const;
    void pressTile(int k);

    float sx = 1.0f, sy = 1.0f;
    eng::Sprite* _tiles[kTiles] = {};
    eng::Sprite* _back = nullptr;
    eng::Vec2 _lastTouch;
};
