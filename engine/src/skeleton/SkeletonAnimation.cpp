// The skeleton node: tracks of animations, posing bones and slots from them, drawing the
// slots' pictures with the renderer and reporting its state to scene dumps.
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "eng/Log.h"
#include "eng/Math.h"
#include "eng/Renderer.h"
#include "eng/Skeleton.h"

namespace eng {

namespace {

constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

// Translate, then rotate (degrees, clockwise on screen like nodes), then scale.
AffineTransform localTransform(float x, float y, float rotation, float scaleX, float scaleY) {
    // Skips the trigonometry for the common unrotated case. The results land in the same matrix
    // order as below, so with rotation 0 both branches describe the same transform.
    if (rotation == 0.0f) return {scaleX, 0, 0, scaleY, x, y};
    // The sign flip makes positive angles clockwise. At rotation 90 with unit scale, c is 0 and s
    // is -1, which gives {0, -1, 1, 0, x, y}: the local x axis then points down.
    float r = -rotation * kDegToRad;
    float c = math::cos(r), s = math::sin(r);
    return {c * scaleX, s * scaleX, -s * scaleY, c * scaleY, x, y};
}

AffineTransform attachmentTransform(const SkeletonData::Attachment& a) {
    return localTransform(a.x, a.y, a.rotation, a.scaleX, a.scaleY);
}

// Colour channels can leave 0 to 1 through key values or through code that writes a slot's colour.
// The finite test comes first because std::clamp would hand a NaN straight back.
float unit(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

// getQueue returns a reference, so it needs an empty queue that outlives the call when the track
// does not exist.
const std::deque<SkeletonTrackEntry>& noQueue() {
    static const std::deque<SkeletonTrackEntry> empty;
    return empty;
}

const std::vector<SkeletonData::Animation>& noAnimations() {
    static const std::vector<SkeletonData::Animation> empty;
    return empty;
}

// The value of a timeline at `time`: the first key's before it starts, the last key's after
// it ends, and in between the straight line between the two keys around `time` (or the
// earlier key's value when that key is stepped).
const float* sample(const std::vector<SkeletonData::Key>& keys, float time, float out[4]) {
    // `keys` must hold at least one key, since front() is read unchecked. The result points either
    // into `keys` or at `out`, so the caller's buffer has to live as long as the result is used.
    if (time <= keys.front().time) return keys.front().v;
    // Finds the first key strictly later than `time`. Of several keys sharing one time past the
    // first key's, the last therefore takes effect.
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const SkeletonData::Key& k) { return t < k.time; });
    if (next == keys.end()) return keys.back().v;
    const SkeletonData::Key& prev = *(next - 1);
    if (prev.stepped) return prev.v;
    // The divisor is above zero because next->time > time >= prev.time. With keys 10 at 0 s and 30
    // at 2 s, time 0.5 gives alpha 0.25 and the value 15.
    float alpha = (time - prev.time) / (next->time - prev.time);
    for (int i = 0; i < 4; ++i) out[i] = prev.v[i] + (next->v[i] - prev.v[i]) * alpha;
    return out;
}

}  // namespace

// --- track entries -------------------------------------------------------------------------------

float SkeletonTrackEntry::getAnimationTime() const {
    // Maps the ever-growing track time into the animation. With duration 2 and track time 5, a
    // looping entry gives 1 and a plain one holds at 2. A duration of 0 returns early, as fmod by
    // zero would give NaN.
    double d = _animation->duration;
    if (d <= 0) return 0.0f;
    if (_loop) return float(std::fmod(_trackTime, d));
    return float(std::min(_trackTime, d));
}

const std::string& SkeletonSlot::getBoneName() const { return _skeleton->getBones()[size_t(_data->bone)].name; }

// --- creation ----------------------------------------------------------------------------------

SkeletonAnimation* SkeletonAnimation::createWithJsonFile(const std::string& jsonFile, const std::string& atlasFile,
                                                         float scale) {
    if (!std::isfinite(scale) || scale <= 0.0f) {
        logOnce("skeleton-scale|" + jsonFile,
                "skeleton '" + jsonFile + "': scale " + std::to_string(scale) + " is not positive, using 1");
        scale = 1.0f;
    }
    // A failed load gives null here, and the node is still made and returned. Callers therefore
    // get a node in both cases, and the other methods check _data for themselves.
    SkeletonData* data = SkeletonData::load(jsonFile, atlasFile, scale);
    auto* node = new SkeletonAnimation();
    node->initWithData(data, jsonFile);
    node->autorelease();
    return node;
}

SkeletonAnimation::~SkeletonAnimation() = default;

bool SkeletonAnimation::initWithData(SkeletonData* data, const std::string& file) {
    _file = file;
    _data = RefPtr<SkeletonData>(data);
    if (!data) return true;  // empty skeleton: accepts every call, draws nothing
    _bones.resize(data->getBones().size());
    // Each bone and slot points into the vectors of `data`. Those pointers hold only while _data
    // keeps the object alive and its vectors are not resized.
    for (size_t i = 0; i < _bones.size(); ++i) _bones[i]._data = &data->getBones()[i];
    _slots.resize(data->getSlots().size());
    for (size_t i = 0; i < _slots.size(); ++i) {
        _slots[i]._data = &data->getSlots()[i];
        _slots[i]._skeleton = data;
    }
    // The skins must be set before the slots take their setup pose, because setSlotAttachment
    // looks pictures up in them. Either may be null when the data has no "default" skin.
    _defaultSkin = data->findSkin("default");
    _skin = _defaultSkin;
    _skinName = "default";
    setBonesToSetupPose();
    setSlotsToSetupPose();
    return true;
}

void SkeletonAnimation::onEnter() {
    Node::onEnter();
    // Scheduled on every entry: leaving with cleanup unschedules it.
    scheduleUpdate();
}

// --- tracks ------------------------------------------------------------------------------------

SkeletonAnimation::Track* SkeletonAnimation::track(int index, const char* operation) {
    // Checked before the list grows, so a wild index cannot make it allocate. Asking for track 3
    // on a new skeleton creates tracks 0 to 3, and the empty ones are passed over by advance and
    // applyTracks.
    if (index < 0 || index >= MAX_TRACKS) {
        logProblem("track|" + std::to_string(index), "skeleton '" + _file + "': " + operation + " on track " +
                                                         std::to_string(index) + " refused (tracks are 0 to " +
                                                         std::to_string(MAX_TRACKS - 1) + ")");
        return nullptr;
    }
    while (int(_tracks.size()) <= index) _tracks.emplace_back();
    return &_tracks[size_t(index)];
}

// Each problem is logged once per loaded file (not once per node: twelve birds with the
// same mistake give one line).
void SkeletonAnimation::logProblem(const std::string& what, const std::string& message) const {
    logOnce("skeleton|" + (_data ? _data->_cacheKey : _file) + "|" + what, message);
}

const SkeletonData::Animation* SkeletonAnimation::animationOrLog(const std::string& name, const char* operation) {
    // Uses _data without a test, so callers must have returned already when the skeleton is empty.
    const SkeletonData::Animation* anim = _data->findAnimation(name);
    if (!anim)
        logProblem("animation|" + name,
                   "skeleton '" + _file + "': " + operation + " of unknown animation '" + name + "'");
    return anim;
}

const SkeletonTrackEntry* SkeletonAnimation::start(Track& t, const SkeletonTrackEntry& entry, double carry) {
    // `entry` must not refer to an element that has been popped from the queue; callers pass a
    // copy of their own. `carry` is the time by which the entry is already late, so it begins that
    // far in.
    t.current = entry;
    t.current._trackTime = carry;
    t.hasCurrent = true;
    t.idleTime = 0;
    // Runs after the current entry is replaced because it reads that entry's duration and loop
    // flag. The 0 says that the next in line has been waiting since this entry's start.
    setNextStart(t, 0.0);
    return &t.current;
}

// Fixes when the entry next in line starts, in the current entry's track time. `since` is
// the current entry's track time at the moment the entry became next in line: its start
// (0) when the entry was queued behind one that has not started yet, else the time of the
// addAnimation call. A loop "under way" is the one running at that moment, so the result
// does not depend on how long the frames are.
void SkeletonAnimation::setNextStart(Track& t, double since) {
    if (!t.hasCurrent || t.queue.empty()) return;
    SkeletonTrackEntry& next = t.queue.front();
    double d = t.current._animation->duration;
    // A positive delay counts from the start of the current entry, not from the addAnimation call.
    // Otherwise a loop is left at its next boundary: with duration 2 and `since` 5 this gives 2 *
    // (2 + 1) = 6. At exactly 4 it also gives 6, a full further loop. A plain entry hands over at
    // its end.
    if (next._delay > 0)
        next._startAt = next._delay;
    else if (t.current._loop && d > 0)
        next._startAt = d * (std::floor(since / d) + 1.0);
    else
        next._startAt = d;
}

const SkeletonTrackEntry* SkeletonAnimation::setAnimation(int trackIndex, const std::string& name, bool loop) {
    if (!_data) return nullptr;
    // The name is looked up before the track is touched, so a misspelt name leaves what is playing
    // and queued as it was.
    const SkeletonData::Animation* anim = animationOrLog(name, "setAnimation");
    if (!anim) return nullptr;
    Track* t = track(trackIndex, "setAnimation");
    if (!t) return nullptr;
    SkeletonTrackEntry entry;
    entry._animation = anim;
    entry._loop = loop;
    t->queue.clear();
    const SkeletonTrackEntry* current = start(*t, entry, 0);
    // Poses the skeleton at once, so a draw before the next update already shows the new
    // animation's first moment.
    applyTracks();
    return current;
}

const SkeletonTrackEntry* SkeletonAnimation::addAnimation(int trackIndex, const std::string& name, bool loop,
                                                          float delay) {
    if (!_data) return nullptr;
    const SkeletonData::Animation* anim = animationOrLog(name, "addAnimation");
    if (!anim) return nullptr;
    Track* t = track(trackIndex, "addAnimation");
    if (!t) return nullptr;
    if (t->queue.size() >= MAX_QUEUED) {
        logProblem("queue",
                   "skeleton '" + _file + "': addAnimation refused, " + std::to_string(MAX_QUEUED) + " entries queued");
        return nullptr;
    }
    SkeletonTrackEntry entry;
    entry._animation = anim;
    entry._loop = loop;
    // A NaN or infinite delay counts as 0, which means "follow the entry before". Left in, it
    // would spoil the comparisons that decide when the entry starts.
    entry._delay = std::isfinite(delay) ? delay : 0.0f;

    // Nothing is playing or waiting. Without a positive delay the entry starts right here; with
    // one it waits in the queue while advance counts idleTime.
    if (!t->hasCurrent && t->queue.empty()) {
        if (entry._delay <= 0) {
            const SkeletonTrackEntry* current = start(*t, entry, 0);
            applyTracks();
            return current;
        }
        t->idleTime = 0;  // the delay counts from now
        t->queue.push_back(entry);
        return &t->queue.back();
    }
    t->queue.push_back(entry);
    // Only the entry at the head of the queue gets a start time now. One further back gets its own
    // when start makes the entry before it current.
    if (t->hasCurrent && t->queue.size() == 1) {
        setNextStart(*t, t->current._trackTime);
        // A plain animation of length 2 whose track time has reached 3 has a start time of 2,
        // already past. The new entry begins from 0 rather than 1, since it was asked for only
        // now.
        if (t->current._trackTime >= t->queue.front()._startAt) {
            // The entry before it is already done: start at once.
            SkeletonTrackEntry next = t->queue.front();
            t->queue.pop_front();
            const SkeletonTrackEntry* current = start(*t, next, 0);
            applyTracks();
            return current;
        }
    }
    return &t->queue.back();
}

const SkeletonTrackEntry* SkeletonAnimation::getCurrent(int trackIndex) const {
    if (trackIndex < 0 || trackIndex >= int(_tracks.size())) return nullptr;
    const Track& t = _tracks[size_t(trackIndex)];
    return t.hasCurrent ? &t.current : nullptr;
}

const std::deque<SkeletonTrackEntry>& SkeletonAnimation::getQueue(int trackIndex) const {
    if (trackIndex < 0 || trackIndex >= int(_tracks.size())) return noQueue();
    return _tracks[size_t(trackIndex)].queue;
}

// Drops the tracks but not the pose: bones and slots keep the values last written to them until
// something else sets them.
void SkeletonAnimation::clearTracks() { _tracks.clear(); }

void SkeletonAnimation::clearTrack(int trackIndex) {
    if (trackIndex < 0 || trackIndex >= int(_tracks.size())) return;
    _tracks[size_t(trackIndex)] = Track();
}

void SkeletonAnimation::setTimeScale(float scale) {
    // Zero is accepted and freezes the tracks, because update then advances them by nothing. A
    // negative scale is refused, which keeps track time from running backwards.
    if (!std::isfinite(scale) || scale < 0.0f) {
        logProblem("timescale", "skeleton '" + _file + "': time scale " + std::to_string(scale) + " refused");
        return;
    }
    _timeScale = scale;
}

void SkeletonAnimation::advance(Track& t, double dt) {
    if (!t.hasCurrent) {
        if (t.queue.empty()) return;
        t.idleTime += dt;
        // With a delay of 0.5, an idle time of 0.4 and a step of 0.2, the wait ends 0.1 late and
        // the entry starts at 0.1. Control then falls through to the loop below, so a long step
        // can pass through this entry too.
        double wait = std::max(0.0, double(t.queue.front()._delay));
        if (t.idleTime < wait) return;
        SkeletonTrackEntry first = t.queue.front();
        t.queue.pop_front();
        start(t, first, t.idleTime - wait);
    } else {
        t.current._trackTime += dt;
    }
    // Hand over to queued entries whose start has come; the time past the start carries
    // into the new entry, so a chain keeps exact time whatever the frame length.
    while (!t.queue.empty() && t.current._trackTime >= t.queue.front()._startAt) {
        // With track time 2.3 and a start at 2.0, the next entry begins at 0.3. Each pass removes
        // one entry, so the loop ends even when all the durations are 0.
        double carry = t.current._trackTime - t.queue.front()._startAt;
        // Copied out before pop_front, which destroys the element that start would otherwise read.
        SkeletonTrackEntry next = t.queue.front();
        t.queue.pop_front();
        start(t, next, carry);
    }
}

void SkeletonAnimation::update(float dt) {
    if (!_data || !std::isfinite(dt) || dt <= 0.0f) return;
    // Time is summed in double so that small steps still count after a track has run for a long
    // while.
    double step = double(dt) * double(_timeScale);
    for (Track& t : _tracks) advance(t, step);
    applyTracks();
}

// --- posing ------------------------------------------------------------------------------------

void SkeletonAnimation::applyTracks() {
    // Tracks are applied in index order and write values outright, so the higher track wins where
    // two drive the same property. Nothing is reset first: a bone or slot without a timeline keeps
    // what it had.
    for (const Track& t : _tracks)
        if (t.hasCurrent) applyAnimation(*t.current._animation, t.current.getAnimationTime());
    updateWorld();
}

void SkeletonAnimation::applyAnimation(const SkeletonData::Animation& anim, float time) {
    float buffer[4];
    for (const SkeletonData::Timeline& tl : anim.timelines) {
        // `v` may point at `buffer`, which the next timeline overwrites, so its values are used
        // within this pass.
        const float* v = sample(tl.keys, time, buffer);
        if (tl.kind == SkeletonData::Timeline::Color) {
            // Colour keys replace the slot's colour, unlike the bone keys below, which are
            // relative to the setup pose. For this kind the target is a slot index, so it must be
            // handled before _bones is indexed.
            _slots[size_t(tl.target)].color = Color4F{v[0], v[1], v[2], v[3]};
            continue;
        }
        SkeletonBone& bone = _bones[size_t(tl.target)];
        const SkeletonData::Bone& setup = *bone._data;
        switch (tl.kind) {
            case SkeletonData::Timeline::Rotate:
                // Rotation and translation keys add to the setup pose and scale keys multiply it.
                // A bone set up at 30 degrees with a key of 15 stands at 45. Starting from the
                // setup value each time keeps repeated frames from piling up.
                bone.rotation = setup.rotation + v[0];
                break;
            case SkeletonData::Timeline::Translate:
                bone.x = setup.x + v[0];
                bone.y = setup.y + v[1];
                break;
            case SkeletonData::Timeline::Scale:
                bone.scaleX = setup.scaleX * v[0];
                bone.scaleY = setup.scaleY * v[1];
                break;
            default:
                break;
        }
    }
    for (const SkeletonData::AttachmentTimeline& tl : anim.attachmentTimelines) {
        auto next = std::upper_bound(tl.keys.begin(), tl.keys.end(), time,
                                     [](float t, const SkeletonData::AttachmentKey& k) { return t < k.time; });
        // Names cannot be blended, so the latest key at or before `time` holds. Before the first
        // key, the first key's name is used.
        const SkeletonData::AttachmentKey& key = next == tl.keys.begin() ? tl.keys.front() : *(next - 1);
        setSlotAttachment(_slots[size_t(tl.slot)], key.name);
    }
}

void SkeletonAnimation::setSlotAttachment(SkeletonSlot& slot, const std::string& name) {
    // Timelines call this every frame, so an unchanged name skips the skin look-ups. It also means
    // that a change of skin alone does nothing here; see resolveAttachments.
    if (slot._attachmentName == name) return;
    slot._attachmentName = name;
    slot._attachment = nullptr;
    if (name.empty()) return;
    // The index is worked out from the address, so `slot` must be an element of _slots and not a
    // copy.
    int index = int(&slot - _slots.data());
    // The chosen skin comes first and the default skin fills its gaps. If neither has the picture
    // the slot shows nothing but keeps the name, so a later skin can still supply it.
    if (_skin) slot._attachment = _skin->find(index, name);
    if (!slot._attachment && _defaultSkin) slot._attachment = _defaultSkin->find(index, name);
}

void SkeletonAnimation::resolveAttachments() {
    for (SkeletonSlot& slot : _slots) {
        std::string name = slot._attachmentName;
        // Clearing the name gets past the early return in setSlotAttachment and forces a new
        // look-up. That is why the name is copied first.
        slot._attachmentName.clear();
        setSlotAttachment(slot, name);
    }
}

// Bone world transforms parent to child (a parent always comes first), then the content
// size and anchor point become the box of the pictures shown, with the skeleton's origin
// kept at the node's position: the node's bounding box is then where the pictures are.
void SkeletonAnimation::updateWorld() {
    for (SkeletonBone& bone : _bones) {
        AffineTransform local = localTransform(bone.x, bone.y, bone.rotation, bone.scaleX, bone.scaleY);
        int parent = bone._data->parent;
        // The parent's world transform is read as already computed for this pose, which works only
        // because parents precede their children in the list.
        bone._world = parent < 0 ? local : _bones[size_t(parent)]._world.after(local);
    }
    bool any = false;
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (const SkeletonSlot& slot : _slots) {
        const SkeletonData::Attachment* a = slot._attachment;
        if (!a) continue;
        AffineTransform m = _bones[size_t(slot._data->bone)]._world.after(attachmentTransform(*a));
        Rect box = m.applyToRect(Rect(-a->width / 2, -a->height / 2, a->width, a->height));
        // The first picture sets the box outright. Growing it from the zeros would pull the
        // skeleton's origin into the box even where no picture covers it.
        if (!any) {
            minX = box.getMinX(), minY = box.getMinY(), maxX = box.getMaxX(), maxY = box.getMaxY();
            any = true;
        } else {
            minX = std::min(minX, box.getMinX()), minY = std::min(minY, box.getMinY());
            maxX = std::max(maxX, box.getMaxX()), maxY = std::max(maxY, box.getMaxY());
        }
    }
    Size size(maxX - minX, maxY - minY);
    // Example: a box from -10 to 30 is 40 wide and gives an anchor of 0.25, so the anchor lies 10
    // from the left edge, exactly where the skeleton's origin is. An empty box gives 0 instead of
    // dividing by zero.
    Vec2 anchor(size.width > 0 ? -minX / size.width : 0.0f, size.height > 0 ? -minY / size.height : 0.0f);
    if (size != _contentSize) setContentSize(size);
    if (anchor != _anchor) setAnchorPoint(anchor);
}

void SkeletonAnimation::setToSetupPose() {
    // Leaves the tracks alone, so a running animation writes its keyed values again at the next
    // update.
    setBonesToSetupPose();
    setSlotsToSetupPose();
}

void SkeletonAnimation::setBonesToSetupPose() {
    for (SkeletonBone& bone : _bones) {
        const SkeletonData::Bone& s = *bone._data;
        bone.x = s.x, bone.y = s.y, bone.rotation = s.rotation, bone.scaleX = s.scaleX, bone.scaleY = s.scaleY;
    }
    updateWorld();
}

void SkeletonAnimation::setSlotsToSetupPose() {
    for (SkeletonSlot& slot : _slots) {
        slot.color = slot._data->color;
        // Brings back the setup picture too, undoing earlier setAttachment calls and attachment
        // keys.
        setSlotAttachment(slot, slot._data->attachment);
    }
    updateWorld();
}

// --- data, skins, slots, bones ----------------------------------------------------------------------

const std::vector<SkeletonData::Animation>& SkeletonAnimation::getAnimations() const {
    return _data ? _data->getAnimations() : noAnimations();
}

const SkeletonData::Animation* SkeletonAnimation::findAnimation(const std::string& name) const {
    return _data ? _data->findAnimation(name) : nullptr;
}

bool SkeletonAnimation::setSkin(const std::string& name) {
    if (!_data) return false;
    const SkeletonData::Skin* skin = _data->findSkin(name);
    // An unknown skin leaves the present one in place.
    if (!skin) {
        logProblem("skin|" + name, "skeleton '" + _file + "': no skin '" + name + "'");
        return false;
    }
    _skin = skin;
    _skinName = name;
    // Slots keep their attachment names and find the new skin's pictures for them. The box is
    // measured afterwards, since the new pictures may differ in size.
    resolveAttachments();
    updateWorld();
    return true;
}

SkeletonSlot* SkeletonAnimation::findSlot(const std::string& name) {
    if (!_data) return nullptr;
    int index = _data->findSlot(name);
    return index < 0 ? nullptr : &_slots[size_t(index)];
}

bool SkeletonAnimation::setAttachment(const std::string& slotName, const std::string& attachment) {
    SkeletonSlot* slot = findSlot(slotName);
    if (!slot) return false;
    int index = int(slot - _slots.data());
    // Both skins are asked before anything changes, so a refused call leaves the slot as it was.
    // An empty name needs no look-up and hides the slot's picture.
    if (!attachment.empty() && !(_skin && _skin->find(index, attachment)) &&
        !(_defaultSkin && _defaultSkin->find(index, attachment)))
        return false;
    setSlotAttachment(*slot, attachment);
    updateWorld();
    return true;
}

const SkeletonBone* SkeletonAnimation::findBone(const std::string& name) const {
    if (!_data) return nullptr;
    int index = _data->findBone(name);
    return index < 0 ? nullptr : &_bones[size_t(index)];
}

// --- drawing and dumps ---------------------------------------------------------------------------

void SkeletonAnimation::draw(Renderer* renderer, const AffineTransform& transform, uint8_t opacity) {
    if (!_data || !renderer || opacity == 0) return;
    // Skeleton space sits at the anchor point in node space (see updateWorld).
    Vec2 origin = getAnchorPointInPoints();
    AffineTransform skeletonToWorld = transform.after(AffineTransform{1, 0, 0, 1, origin.x, origin.y});
    const std::vector<SkeletonData::Region>& regions = _data->getRegions();
    const std::vector<SkeletonData::Page>& pages = _data->getPages();
    // Slots are drawn in list order, so a later slot covers an earlier one.
    for (const SkeletonSlot& slot : _slots) {
        const SkeletonData::Attachment* a = slot._attachment;
        if (!a || a->width <= 0 || a->height <= 0) continue;
        const SkeletonData::Region& region = regions[size_t(a->regionIndex)];
        Texture2D* tex = pages[size_t(region.page)].texture.get();
        if (!tex) continue;
        // Slot alpha 0.5 at node opacity 255 gives 127.5, rounded to 128. unit() keeps the product
        // within 0 to 255, so the cast cannot wrap.
        auto alpha = uint8_t(std::lround(unit(slot.color.a) * float(opacity)));
        if (alpha == 0) continue;
        Color3B tint{uint8_t(std::lround(unit(slot.color.r) * float(_color.r))),
                     uint8_t(std::lround(unit(slot.color.g) * float(_color.g))),
                     uint8_t(std::lround(unit(slot.color.b) * float(_color.b)))};
        // The region's pixel quad, scaled to the attachment's size and centred on it.
        const Size& px = region.rect.size;
        // Example: a 64 x 32 pixel region shown as a 32 x 16 attachment is scaled by 0.5 and moved
        // by (-16, -8), which puts its middle on the attachment's origin.
        AffineTransform quad{a->width / px.width, 0, 0, a->height / px.height, -a->width / 2, -a->height / 2};
        AffineTransform m =
            skeletonToWorld.after(_bones[size_t(slot._data->bone)]._world).after(attachmentTransform(*a)).after(quad);
        renderer->drawTexture(tex, region.rect, m, tint, alpha, false, false);
    }
}

void SkeletonAnimation::describe(nlohmann::ordered_json& fields) const {
    // Only track 0 is reported. When it is idle the fields are still written, with an empty name
    // and false, so a dump keeps the same shape.
    const SkeletonTrackEntry* current = getCurrent(0);
    fields["animation"] = current ? current->getAnimationName() : std::string();
    fields["loop"] = current ? current->getLoop() : false;
    // Created as an array explicitly so that an empty queue is written as [] and not as null; the
    // slots object below is made the same way.
    nlohmann::ordered_json queued = nlohmann::ordered_json::array();
    for (const SkeletonTrackEntry& e : getQueue(0)) queued.push_back(e.getAnimationName());
    fields["queued"] = std::move(queued);
    fields["skin"] = _skinName;
    nlohmann::ordered_json slots = nlohmann::ordered_json::object();
    for (const SkeletonSlot& slot : _slots) slots[slot.getName()] = slot.color.a;
    fields["slots"] = std::move(slots);
}

}  // namespace eng
