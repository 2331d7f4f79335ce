// Frame animation: an Animation is the data (sprite frames, each lasting some delay units, the
// seconds per unit, how many loops, whether the sprite's earlier picture comes back at the end);
// Animate is the action that plays it on a sprite.
//
//   auto* a = Animation::create();
//   for (int i = 1; i <= 6; ++i) a->addSpriteFrameWithFile("pop_" + std::to_string(i) + ".png");
//   a->setDelayPerUnit(0.1f);
//   a->setRestoreOriginalFrame(true);
//   sprite->runAction(Sequence::create(Animate::create(a), Hide::create()));
//
// Frame i shows from the sum of the earlier frames' delays until its own delay is over; the first
// frame shows on the action's first frame, the last one stays when it ends (unless the original
// frame is restored). A frame whose picture file is missing keeps its time but changes nothing.
// AnimationCache keeps named animations for the whole game.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "eng/Actions.h"
#include "eng/Ref.h"
#include "eng/Sprite.h"
#include "eng/Types.h"

namespace eng {

class Animation : public Ref {
public:
    struct Frame {
        RefPtr<SpriteFrame> spriteFrame;  // null when the picture is missing
        float delayUnits = 1.0f;
    };

    static Animation* create();
    /// Frames of one delay unit each.
    static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned loops = 1);

    /// Adds a frame lasting `delayUnits` units (a negative or non-finite count counts as 0).
    void addSpriteFrame(SpriteFrame* frame, float delayUnits = 1.0f);
    /// Adds the whole picture of a file as a frame of one unit.
    void addSpriteFrameWithFile(const std::string& file);
    /// Adds a rectangle of a texture as a frame of one unit.
    void addSpriteFrameWithTexture(Texture2D* texture, const Rect& rect);

    /// Seconds per delay unit (a negative or non-finite value counts as 0: the frames flash by
    /// and the last one stays).
    void setDelayPerUnit(float seconds);
    float getDelayPerUnit() const { return _delayPerUnit; }
    /// How many times the frames play; 0 counts as 1, 4294967295 is for ever in practice.
    void setLoops(unsigned loops) { _loops = loops == 0 ? 1 : loops; }
    unsigned getLoops() const { return _loops; }
    /// When set, the sprite shows its earlier picture again when the animation ends or is stopped.
    void setRestoreOriginalFrame(bool restore) { _restoreOriginalFrame = restore; }
    bool getRestoreOriginalFrame() const { return _restoreOriginalFrame; }

    const std::vector<Frame>& getFrames() const { return _frames; }
    float getTotalDelayUnits() const;
    /// Seconds of one loop.
    float getDuration() const { return getTotalDelayUnits() * _delayPerUnit; }
    Animation* clone() const;

private:
    Animation() = default;
    std::vector<Frame> _frames;
    float _delayPerUnit = 0.0f;
    unsigned _loops = 1;
    bool _restoreOriginalFrame = false;
};

/// Plays an Animation on a sprite (other nodes only let the time pass). It works on its own copy of
/// the animation, so changing the Animation later does not touch an Animate already made.
class Animate : public PreciseInterval {
public:
    /// Null without an animation.
    static Animate* create(Animation* animation);
    Animation* getAnimation() const { return _animation.get(); }
    /// Index of the frame shown now (-1 before the first update).
    int getCurrentFrameIndex() const { return _shown; }

    void startWithTarget(Node* target) override;
    void update(float t) override;
    Animate* clone() const override;
    /// The frames in reverse order.
    Animate* reverse() const override;

protected:
    double run(double seconds) override;
    void onStop() override;

private:
    Animate() = default;
    bool initWithAnimation(Animation* animation);
    void showAt(double seconds);

    RefPtr<Animation> _animation;
    std::vector<double> _frameStarts;  // start of every frame within one loop
    double _loopDuration = 0.0;
    Sprite* _sprite = nullptr;  // the target, when it is a sprite
    RefPtr<SpriteFrame> _original;
    bool _begun = false;
    int _shown = -1;
};

/// Named animations kept for the whole game.
class AnimationCache {
public:
    static AnimationCache* getInstance();
    /// Forgets every animation and the cache itself.
    static void destroyInstance();

    void addAnimation(Animation* animation, const std::string& name);
    /// The animation of that name, or null.
    Animation* getAnimation(const std::string& name) const;
    void removeAnimation(const std::string& name);
    size_t getAnimationCount() const { return _animations.size(); }

private:
    AnimationCache() = default;
    std::unordered_map<std::string, RefPtr<Animation>> _animations;
};

}  // namespace eng
