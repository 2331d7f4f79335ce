// The game's own timed actions, usable anywhere in an action sequence:
//  - SoundAction: plays a clip for a fixed time and silences it when the time is up
//    (or when the action is stopped);
//  - SetAnimation: switches a skeleton's animation as an instant step;
//  - ImageChange: changes a sprite's picture after a delay;
//  - FShake: shakes a node and puts it back where it stood.
#pragma once

#include <eng/Action.h>
#include <eng/Types.h>

#include <cstdint>
#include <string>

namespace eng {
class SkeletonAnimation;
}

class SoundAction : public eng::ActionInterval {
public:
    /// Null when the engine refuses the duration.
    static SoundAction* create(const std::string& fileName, float duration, int loop);
    ~SoundAction() override;

    void startWithTarget(eng::Node* target) override;
    void stop() override;
    const std::string& getFileName() const { return _fileName; }
    /// The effect id the clip got when it started (0 before).
    uint32_t getID() const { return _soundID; }
    /// The loop flag (non-zero loops the clip).
    int getIDD() const { return _loop; }
    bool initWithFileName(const std::string& fileName, float duration, int loop);
    SoundAction* clone() const override;
    SoundAction* reverse() const override;

private:
    SoundAction() = default;
    std::string _fileName;
    uint32_t _soundID = 0;
    int _loop = 0;
};

class SetAnimation : public eng::ActionInterval {
public:
    static SetAnimation* create(eng::SkeletonAnimation* skeleton, const char* name, bool loop, int track);
    ~SetAnimation() override;
    bool initWithAniamtion(eng::SkeletonAnimation* skeleton, const char* name, bool loop, int track);
    void startWithTarget(eng::Node* target) override;
    void update(float t) override;
    SetAnimation* clone() const override;

private:
    SetAnimation() = default;
    void holdSkeleton(eng::SkeletonAnimation* skeleton);
    void letGoOfSkeleton();
    // The skeleton is held from creation, so a step queued for later never switches a
    // skeleton that has gone. Run on the skeleton itself (the usual case) the step lets go
    // of it: a node outlives its running actions, and holding it would keep a skeleton
    // that never enters a scene alive through its own action.
    eng::SkeletonAnimation* _skeleton = nullptr;
    bool _holdsSkeleton = false;
    std::string _name;  // copied: the caller's text may be a temporary
    bool _loop = false;
    int _track = 0;
};

class ImageChange : public eng::ActionInterval {
public:
    static ImageChange* create(const std::string& fileName, float duration);
    static ImageChange* create(const std::string& fileName);
    ~ImageChange() override;
    void startWithTarget(eng::Node* target) override;
    const std::string& getFileName() const { return _fileName; }
    bool initWithFileName(const std::string& fileName, float duration);
    bool initWithFileName(const std::string& fileName);
    ImageChange* clone() const override;

private:
    ImageChange() = default;
    std::string _fileName;
};

class FShake : public eng::ActionInterval {
public:
    static FShake* actionWithDuration(float duration, float strength);
    static FShake* actionWithDuration(float duration, float strengthX, float strengthY);
    ~FShake() override;
    bool initWithDuration(float duration, float strengthX, float strengthY);
    void stop() override;
    void update(float t) override;
    FShake* clone() const override;

private:
    FShake() = default;
    float _lastX = 0.0f, _lastY = 0.0f;
    float _strengthX = 0.0f, _strengthY = 0.0f;
};

/// min + (max - min) * r with r = eng::rand() / 2^31 in [0, 1); the result stays below max.
float fgRangeRand(float min, float max);
