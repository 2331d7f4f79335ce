// The number picker of the counting game: the counting game's garden with a board of
// twenty number tiles. A tile opens the counting game for its number; the back button
// goes to the world map. The world map opens the picker, the counting game comes back to
// it after number 20, and the close control brings the child back here from counting.
#pragma once

#include <eng/Layer.h>
#include <eng/Sprite.h>
#include <eng/Touch.h>

class SelectNoScene : public eng::Layer {
public:
    static eng::Scene* createScene();
    ENG_CREATE_FUNC(SelectNoScene)
    bool init() override;
    const char* getClassName() const override { return "SelectNoScene"; }

    bool onTouchesBegan(eng::Touch* touch);
    void onTouchesMoved(eng::Touch* touch);
    void onTouchesEnded(eng::Touch* touch);
    void CloudMovescall(float dt);

    /// Where tile k (1..20) stands: five columns, four rows, numbered left to right.
    static eng::Vec2 tilePlace(int k);

    eng::Sprite* getTile(int k) const { return _tiles[k]; }
    eng::Sprite* getBackButton() const { return _back; }
    eng::Vec2 getLastTouch() const { return _lastTouch; }

private:
    SelectNoScene() = default;
    void addTiles();
    bool pressBack(eng::Vec2 p);
    bool pickTile(eng::Vec2 p);
    void leave();

    float sx = 1.0f, sy = 1.0f;
    eng::Sprite* _tiles[21] = {};  // tile k at index k
    eng::Sprite* _back = nullptr;
    eng::Vec2 _lastTouch;
    bool _leaving = false;  // a tile or the back button has started the scene change
};
