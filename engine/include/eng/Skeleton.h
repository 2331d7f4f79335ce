// Skeleton animation: a character made of bones with pictures on them, played from named
// animations on tracks.
//
// A skeleton comes from two files (docs/skeleton-format.md gives both formats): a JSON
// skeleton file (bones, slots, skins, animations) and a text atlas beside it (the page
// pictures and the named rectangles on them).
//
//     auto* mascot = eng::SkeletonAnimation::createWithJsonFile("tilko_front.json", "tilko_front.atlas", 1.0f);
//     mascot->setAnimation(0, "talk", true);         // replaces track 0 at once
//     mascot->addAnimation(0, "still_1", true, 0);   // starts when "talk" ends its loop
//     layer->addChild(mascot, 50);                   // plays while it is in the running scene
//
// Tracks. setAnimation replaces the current entry of a track at once and drops what was
// queued on it. addAnimation queues an entry: with delay <= 0 it starts when the entry
// before it ends its loop (a looping one at the end of the loop under way, a played-once
// one when it is done; at once if that has already happened); with delay > 0 it starts
// that many seconds after the entry before it started (on an empty track: after the call).
// A finished played-once entry stays current, holding its last pose, until something
// replaces it. Tracks apply in index order, so a higher track wins where both key a value.
//
// Pose. Animations change only what they key: a bone or slot value that no current
// animation keys keeps what it had (setToSetupPose puts everything back). Slot colours set
// by code stay until a colour timeline of that slot or a setup-pose reset changes them.
//
// Files are checked as they are read. A missing or malformed file is logged once (with
// the file name and the reason) and gives an empty skeleton: it accepts every call,
// has no animations, slots or skins, and draws nothing.
//
// Skeletons loaded from the same files with the same scale share their data while any of
// them is alive.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "eng/Node.h"
#include "eng/Ref.h"
#include "eng/Texture.h"
#include "eng/Types.h"

namespace eng {

/// What a skeleton file and its atlas hold, read-only once loaded. Lengths (positions,
/// attachment sizes, translations) are already multiplied by the load scale.
class SkeletonData : public Ref {
public:
    struct Bone {
        std::string name;
        int parent = -1;  // index of the parent bone (always lower), -1 for a root
        float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;  // local setup transform
    };
    struct Slot {
        std::string name;
        int bone = 0;
        std::string attachment;  // setup attachment name ("" for none)
        Color4F color;           // setup colour
    };
    /// A picture placed on a slot's bone: a rectangle of the atlas, centred on (x, y).
    struct Attachment {
        std::string name;
        std::string region;  // atlas region name
        int regionIndex = -1;
        float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, width = 0, height = 0;
    };
    struct Skin {
        std::string name;
        std::map<std::pair<int, std::string>, Attachment> attachments;  // (slot, name) -> attachment
        const Attachment* find(int slot, const std::string& name) const;
    };
    struct Key {
        float time = 0;
        float v[4] = {0, 0, 0, 0};  // angle | x, y | r, g, b, a
        bool stepped = false;       // hold this value until the next key
    };
    struct Timeline {
        enum Kind { Rotate, Translate, Scale, Color };
        Kind kind = Rotate;
        int target = 0;  // bone index (rotate, translate, scale) or slot index (colour)
        std::vector<Key> keys;
    };
    struct AttachmentKey {
        float time = 0;
        std::string name;  // "" hides the slot's picture
    };
    struct AttachmentTimeline {
        int slot = 0;
        std::vector<AttachmentKey> keys;
    };
    struct Animation {
        std::string name;
        float duration = 0;
        std::vector<Timeline> timelines;
        std::vector<AttachmentTimeline> attachmentTimelines;
        const std::string& getName() const { return name; }
        float getDuration() const { return duration; }
    };
    struct Page {
        std::string file;           // picture file, relative to the asset folder
        RefPtr<Texture2D> texture;  // null when the picture is missing
    };
    struct Region {
        std::string name;
        int page = 0;
        Rect rect;  // in page pixels, top-left origin
    };

    /// Loads (or reuses) the data of a skeleton file and its atlas; null with one log line
    /// naming the file and the reason when either is missing or malformed.
    static SkeletonData* load(const std::string& jsonFile, const std::string& atlasFile, float scale);
    ~SkeletonData() override;

    const std::string& getFile() const { return _file; }
    float getScale() const { return _scale; }
    const std::vector<Bone>& getBones() const { return _bones; }
    const std::vector<Slot>& getSlots() const { return _slots; }
    /// Skins in file order.
    const std::vector<Skin>& getSkins() const { return _skins; }
    /// Animations in file order; two may share a name.
    const std::vector<Animation>& getAnimations() const { return _animations; }
    const std::vector<Page>& getPages() const { return _pages; }
    const std::vector<Region>& getRegions() const { return _regions; }

    int findBone(const std::string& name) const;
    int findSlot(const std::string& name) const;
    const Skin* findSkin(const std::string& name) const;
    /// The first animation of that name (exact, case-sensitive), or null.
    const Animation* findAnimation(const std::string& name) const;

private:
    SkeletonData() = default;
    friend class SkeletonLoader;
    friend class SkeletonAnimation;  // reads the cache key to log each problem once per loaded file
    std::string _file;
    std::string _cacheKey;
    float _scale = 1;
    std::vector<Bone> _bones;
    std::vector<Slot> _slots;
    std::vector<Skin> _skins;
    std::vector<Animation> _animations;
    std::vector<Page> _pages;
    std::vector<Region> _regions;
};

/// One bone of a skeleton in its current pose.
class SkeletonBone {
public:
    const std::string& getName() const { return _data->name; }
    float getX() const { return x; }
    float getY() const { return y; }
    float getRotation() const { return rotation; }
    float getScaleX() const { return scaleX; }
    float getScaleY() const { return scaleY; }
    /// Bone space to skeleton space (the skeleton's origin is the node's position).
    const AffineTransform& getWorldTransform() const { return _world; }

private:
    friend class SkeletonAnimation;
    const SkeletonData::Bone* _data = nullptr;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
    AffineTransform _world;
};

/// One slot of a skeleton: the picture it shows now and its colour.
class SkeletonSlot {
public:
    /// Colour multiplied into the slot's picture (r, g, b, a in 0..1). Set it freely; it
    /// stays until a colour timeline of this slot or a setup-pose reset changes it.
    Color4F color;

    const std::string& getName() const { return _data->name; }
    const std::string& getBoneName() const;
    /// Name of the attachment shown ("" for none).
    const std::string& getAttachmentName() const { return _attachmentName; }
    /// The attachment shown, looked up in the current skin then the default skin (null when
    /// neither has it).
    const SkeletonData::Attachment* getAttachment() const { return _attachment; }

private:
    friend class SkeletonAnimation;
    const SkeletonData::Slot* _data = nullptr;
    const SkeletonData* _skeleton = nullptr;
    std::string _attachmentName;
    const SkeletonData::Attachment* _attachment = nullptr;
};

/// One animation on a track, playing or queued.
class SkeletonTrackEntry {
public:
    const std::string& getAnimationName() const { return _animation->name; }
    const SkeletonData::Animation* getAnimation() const { return _animation; }
    bool getLoop() const { return _loop; }
    float getDuration() const { return _animation->duration; }
    /// Delay it was queued with (0 for setAnimation).
    float getDelay() const { return _delay; }
    /// Seconds played since it started (keeps counting after a played-once entry ends).
    float getTrackTime() const { return float(_trackTime); }
    /// Position in the animation: wraps for a looping entry, stops at the end otherwise.
    float getAnimationTime() const;
    /// True once a played-once entry has reached its end, or a looping one its first loop.
    bool isComplete() const { return _trackTime >= _animation->duration; }

private:
    friend class SkeletonAnimation;
    const SkeletonData::Animation* _animation = nullptr;
    bool _loop = false;
    float _delay = 0;
    double _trackTime = 0;
    double _startAt = 0;  // for the entry next in line: the previous entry's track time to start at
};

/// A skeleton node: draws the skeleton's pictures at its position and plays its tracks.
class SkeletonAnimation : public Node {
public:
    /// Track indices run from 0 to MAX_TRACKS - 1; others are refused.
    static constexpr int MAX_TRACKS = 16;
    /// Longest queue a track keeps; more entries are refused (logged once).
    static constexpr size_t MAX_QUEUED = 256;

    /// A skeleton from a JSON skeleton file and its atlas (asset-folder names), lengths
    /// multiplied by `scale` (> 0; anything else is logged and taken as 1). Never null: a
    /// missing or malformed file gives an empty skeleton.
    static SkeletonAnimation* createWithJsonFile(const std::string& jsonFile, const std::string& atlasFile,
                                                 float scale = 1.0f);
    ~SkeletonAnimation() override;
    const char* getTypeName() const override { return "Skeleton"; }

    /// True when the files could not be loaded (the node then draws nothing).
    bool isEmpty() const { return !_data; }
    /// The loaded data (null for an empty skeleton).
    const SkeletonData* getSkeletonData() const { return _data.get(); }

    // --- tracks ------------------------------------------------------------------------------
    /// Plays `name` on `track` at once, replacing the current entry and dropping the queued
    /// ones. An unknown name is logged once and leaves the track as it was (null then).
    const SkeletonTrackEntry* setAnimation(int track, const std::string& name, bool loop);
    /// Queues `name` on `track` (see the file comment for when it starts). Null when refused.
    const SkeletonTrackEntry* addAnimation(int track, const std::string& name, bool loop, float delay = 0.0f);
    /// The entry playing on `track`, or null. Valid until the track changes.
    const SkeletonTrackEntry* getCurrent(int track = 0) const;
    /// Entries queued on `track` after the current one, in the order they will play.
    const std::deque<SkeletonTrackEntry>& getQueue(int track = 0) const;
    /// Empties every track (the pose stays as it is).
    void clearTracks();
    void clearTrack(int track);
    /// Speed of every track (1 is normal; negative or non-finite values are refused).
    void setTimeScale(float scale);
    float getTimeScale() const { return _timeScale; }

    // --- data ----------------------------------------------------------------------------------
    /// Animations in file order, duplicates kept (empty for an empty skeleton).
    const std::vector<SkeletonData::Animation>& getAnimations() const;
    /// The first animation of that name, or null.
    const SkeletonData::Animation* findAnimation(const std::string& name) const;

    // --- skin, slots, bones ------------------------------------------------------------------
    /// Switches to a skin of the file; attachments the skin lacks come from "default". An
    /// unknown skin is logged once and changes nothing (false then).
    bool setSkin(const std::string& name);
    /// Name of the current skin ("default" at first; "" for an empty skeleton).
    const std::string& getSkinName() const { return _skinName; }
    /// The slot of that name, or null when there is none (always null for an empty skeleton).
    SkeletonSlot* findSlot(const std::string& name);
    /// Slots in drawing order.
    const std::vector<SkeletonSlot>& getSlots() const { return _slots; }
    /// Shows attachment `attachment` on `slot` ("" shows nothing); false when the slot is
    /// unknown or no skin has that attachment for it.
    bool setAttachment(const std::string& slot, const std::string& attachment);
    /// The bone of that name in its current pose, or null.
    const SkeletonBone* findBone(const std::string& name) const;

    /// Bones and slots back to the setup pose.
    void setToSetupPose();
    void setBonesToSetupPose();
    /// Slot colours and attachments back to the setup pose.
    void setSlotsToSetupPose();

    // --- node ------------------------------------------------------------------------------------
    /// Advances every track by dt (times the time scale) and poses the skeleton. Called every
    /// frame while the node is in the running scene.
    void update(float dt) override;
    void onEnter() override;
    void draw(Renderer* renderer, const AffineTransform& transform, uint8_t opacity) override;
    /// Dump fields: animation, loop, queued, skin, slots {name: alpha}.
    void describe(nlohmann::ordered_json& fields) const override;

protected:
    SkeletonAnimation() = default;
    bool initWithData(SkeletonData* data, const std::string& file);

private:
    struct Track {
        bool hasCurrent = false;
        SkeletonTrackEntry current;
        std::deque<SkeletonTrackEntry> queue;
        double idleTime = 0;  // time an empty track has waited for its first queued entry
    };
    Track* track(int index, const char* operation);
    const SkeletonTrackEntry* start(Track& t, const SkeletonTrackEntry& entry, double carry);
    void setNextStart(Track& t, double since);
    void advance(Track& t, double dt);
    void applyTracks();
    void applyAnimation(const SkeletonData::Animation& anim, float time);
    void setSlotAttachment(SkeletonSlot& slot, const std::string& name);
    void resolveAttachments();
    void updateWorld();
    const SkeletonData::Animation* animationOrLog(const std::string& name, const char* operation);
    void logProblem(const std::string& what, const std::string& message) const;

    RefPtr<SkeletonData> _data;
    std::string _file;
    const SkeletonData::Skin* _skin = nullptr;
    const SkeletonData::Skin* _defaultSkin = nullptr;
    std::string _skinName;
    std::vector<SkeletonBone> _bones;
    std::vector<SkeletonSlot> _slots;
    std::deque<Track> _tracks;
    float _timeScale = 1.0f;
};

}  // namespace eng
