// The JSON skeleton file: bones, slots, skins and animations, checked as they are read.
//
// Every name a part refers to must exist by then: a bone's parent comes before it, a slot's
// bone exists, a skin's slots exist and its attachments name atlas regions, an animation
// keys existing bones and slots. Counts are bounded before anything is stored.
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <unordered_map>
#include <unordered_set>

#include "skeleton/SkeletonLoader.h"

namespace eng {

namespace {

using Json = nlohmann::ordered_json;
using Error = SkeletonLoader::Error;

// Carries the bare reason; load puts the skeleton's file name in front when it logs.
[[noreturn]] void fail(const std::string& reason) { throw Error{reason}; }

// Cuts at 64 bytes to keep messages short however long the name in the file is: a 70-byte name
// shows its first 64 bytes and then "...".
std::string inQuotes(const std::string& s) { return "'" + s.substr(0, 64) + (s.size() > 64 ? "...'" : "'"); }

// Deepest nesting of arrays and objects, found before the parser builds anything (a file of
// nothing but brackets must not become a deep tree).
size_t nestingDepth(const std::string& text) {
    // One flat pass over the raw text, without recursion. Brackets inside strings do not count, so
    // [{"a":"]"}] has depth 2. The text need not be valid JSON; the parser judges that later.
    size_t depth = 0, deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if ((c == ']' || c == '}') && depth > 0) {
            // The test for depth above 0 keeps a stray closing bracket from wrapping the unsigned
            // counter round to a huge depth.
            --depth;
        }
    }
    return deepest;
}

void lineAndColumn(const std::string& text, size_t byte, size_t& line, size_t& column) {
    line = 1;
    column = 1;
    for (size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
}

// An explicit null counts as absent, so "x": null takes the same default as no "x" at all. The
// pointer refers into the parsed tree and is good as long as that tree is.
const Json* member(const Json& obj, const char* key) {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return nullptr;
    return &*it;
}

// Integers and fractions are both accepted. A value that is absent yields `fallback` as given,
// without the range check.
float number(const Json& obj, const char* key, float fallback, const std::string& where) {
    const Json* v = member(obj, key);
    if (!v) return fallback;
    if (!v->is_number()) fail(where + ": '" + key + "' is not a number");
    double d = v->get<double>();
    // Tested as a double, before narrowing, so that the float returned is finite.
    if (!std::isfinite(d) || std::fabs(d) > 1e9) fail(where + ": '" + key + "' is out of range");
    return float(d);
}

// An empty result means the member was absent, because an empty string in the file is refused.
// Callers rely on this when they use empty() to ask whether an optional name was given.
std::string text(const Json& obj, const char* key, const std::string& where, bool required) {
    const Json* v = member(obj, key);
    if (!v) {
        if (required) fail(where + " has no '" + key + "'");
        return {};
    }
    if (!v->is_string()) fail(where + ": '" + key + "' is not a string");
    const std::string& s = v->get_ref<const std::string&>();
    if (s.empty()) fail(where + ": '" + key + "' is empty");
    if (s.size() > SkeletonLoader::kMaxNameBytes)
        fail(where + ": '" + key + "' is longer than " + std::to_string(SkeletonLoader::kMaxNameBytes) + " bytes");
    return s;
}

// A member that must be of one kind (`kindName` says which, for the message) and hold at most
// `max` entries; null when absent.
const Json* bounded(const Json& obj, const char* key, size_t max, const std::string& where, Json::value_t kind,
                    const char* kindName) {
    // The count is checked here, before callers reserve space or walk the entries. `key` doubles
    // as the noun in the message, as in "more than N bones".
    const Json* v = member(obj, key);
    if (!v) return nullptr;
    if (v->type() != kind) fail(where + ": '" + key + "' is not " + kindName);
    if (v->size() > max) fail(where + ": more than " + std::to_string(max) + " " + key);
    return v;
}

const Json* list(const Json& obj, const char* key, size_t max, const std::string& where) {
    return bounded(obj, key, max, where, Json::value_t::array, "a list");
}

const Json* table(const Json& obj, const char* key, size_t max, const std::string& where) {
    return bounded(obj, key, max, where, Json::value_t::object, "an object");
}

void requireObject(const Json& v, const std::string& where) {
    if (!v.is_object()) fail(where + " is not an object");
}

// The name of entry `index` of a list of `kind`s ("bone", "slot", "animation"): the entry must be
// an object with a name. `where` then names the entry by its name for the messages that follow.
std::string entryName(const Json& entry, const char* kind, size_t index, std::string& where) {
    where = std::string(kind) + " " + std::to_string(index);
    // Until the name is known, errors refer to the entry by its zero-based position, such as "bone
    // 3"; after that they say "bone 'arm'".
    requireObject(entry, where);
    std::string name = text(entry, "name", where, true);
    where = std::string(kind) + " " + inQuotes(name);
    return name;
}

// A name that is a key of the file (a skin's, an attachment's) is as bounded as a name value.
void requireKeyName(const std::string& name, const std::string& where) {
    if (name.empty() || name.size() > SkeletonLoader::kMaxNameBytes) fail(where + " has a bad name");
}

// Returns -1 for anything that is not a hex digit; both cases of letter are accepted.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "rrggbb" or "rrggbbaa", two hex digits a channel.
Color4F colour(const Json& obj, const char* key, const std::string& where) {
    // An absent colour yields a default-built Color4F, while a malformed one refuses the file.
    // There is no leading '#': the length must be exactly 6 or 8.
    const Json* v = member(obj, key);
    if (!v) return Color4F{};
    std::string bad = where + ": '" + key + "' is not a colour \"rrggbbaa\"";
    if (!v->is_string()) fail(bad);
    const std::string& s = v->get_ref<const std::string&>();
    if (s.size() != 6 && s.size() != 8) fail(bad);
    // Alpha starts at 1 and stays there for six digits: "ff8000" gives 1, 128/255 (about 0.502), 0
    // and 1.
    float ch[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < s.size() / 2; ++i) {
        int hi = hexDigit(s[2 * i]), lo = hexDigit(s[2 * i + 1]);
        if (hi < 0 || lo < 0) fail(bad);
        ch[i] = float(hi * 16 + lo) / 255.0f;
    }
    return Color4F{ch[0], ch[1], ch[2], ch[3]};
}

// Makes one pass over the tree and writes straight into the lists of the SkeletonData. The vector
// references and `_data` are the same object seen two ways, so findBone and findSlot see an entry
// as soon as it is pushed.
class Parser {
public:
    Parser(SkeletonData& data, float scale, std::vector<SkeletonData::Bone>& bones,
           std::vector<SkeletonData::Slot>& slots, std::vector<SkeletonData::Skin>& skins,
           std::vector<SkeletonData::Animation>& animations)
        : _data(data), _scale(scale), _bones(bones), _slots(slots), _skins(skins), _animations(animations) {
        // Needs the atlas to be parsed already: the regions are indexed once here, and one added
        // later would not be found.
        const std::vector<SkeletonData::Region>& regions = _data.getRegions();
        for (size_t r = 0; r < regions.size(); ++r) _regionIndex.emplace(regions[r].name, int(r));
    }

    void parse(const Json& root) {
        if (!root.is_object()) fail("the top level is not an object");
        if (const Json* version = member(root, "version")) {
            // A file without a version is accepted. The value must be a JSON integer, so 1.0 is
            // refused as well as 2.
            if (!version->is_number_integer() || version->get<long long>() != 1)
                fail("unsupported version (this engine reads version 1)");
        }
        // The order matters. Slots look up bones, skins look up slots, and animations look up
        // bones, slots and skin attachments. Setup attachments are checked after the skins because
        // slots are read before any skin exists.
        parseBones(root);
        parseSlots(root);
        parseSkins(root);
        checkSetupAttachments();
        parseAnimations(root);
    }

private:
    void parseBones(const Json& root) {
        const Json* bones = list(root, "bones", SkeletonLoader::kMaxBones, "skeleton");
        // At least one bone is required; slots, skins and animations may be left out.
        if (!bones || bones->empty()) fail("no bones");
        _bones.reserve(bones->size());
        std::unordered_set<std::string> names;
        for (size_t i = 0; i < bones->size(); ++i) {
            const Json& b = (*bones)[i];
            std::string where;
            SkeletonData::Bone bone;
            bone.name = entryName(b, "bone", i, where);
            if (!names.insert(bone.name).second) fail(where + " appears twice");
            std::string parent = text(b, "parent", where, false);
            if (!parent.empty()) {
                // Only bones already pushed can be found, so a bone that names itself or a later
                // bone is refused. Each parent therefore has a lower index than its child, which
                // rules out cycles and lets a single forward walk meet parents first.
                bone.parent = _data.findBone(parent);
                if (bone.parent < 0)
                    fail(where + ": unknown parent bone " + inQuotes(parent) + " (a parent comes before its children)");
            }
            // The load scale applies to lengths. Rotation and the scale factors are independent of
            // size and stay as written.
            bone.x = number(b, "x", 0, where) * _scale;
            bone.y = number(b, "y", 0, where) * _scale;
            bone.rotation = number(b, "rotation", 0, where);
            bone.scaleX = number(b, "scaleX", 1, where);
            bone.scaleY = number(b, "scaleY", 1, where);
            _bones.push_back(std::move(bone));
        }
    }

    void parseSlots(const Json& root) {
        const Json* slots = list(root, "slots", SkeletonLoader::kMaxSlots, "skeleton");
        if (!slots) return;
        _slots.reserve(slots->size());
        std::unordered_set<std::string> names;
        for (size_t i = 0; i < slots->size(); ++i) {
            const Json& s = (*slots)[i];
            std::string where;
            SkeletonData::Slot slot;
            slot.name = entryName(s, "slot", i, where);
            if (!names.insert(slot.name).second) fail(where + " appears twice");
            std::string bone = text(s, "bone", where, true);
            slot.bone = _data.findBone(bone);
            if (slot.bone < 0) fail(where + " is on a missing bone " + inQuotes(bone));
            // Kept as a bare name for now, since the skins that could hold it are not read yet;
            // checkSetupAttachments tests it later.
            slot.attachment = text(s, "attachment", where, false);
            slot.color = colour(s, "color", where);
            _slots.push_back(std::move(slot));
        }
    }

    void parseSkins(const Json& root) {
        const Json* skins = table(root, "skins", SkeletonLoader::kMaxSkins, "skeleton");
        if (!skins) return;
        _skins.reserve(skins->size());
        // Runs across all skins and slots, so the attachment limit is for the whole skeleton, not
        // for each skin.
        size_t total = 0;
        for (auto it = skins->begin(); it != skins->end(); ++it) {
            SkeletonData::Skin skin;
            skin.name = it.key();
            std::string where = "skin " + inQuotes(skin.name);
            requireKeyName(skin.name, where);
            requireObject(it.value(), where);
            for (auto slotIt = it.value().begin(); slotIt != it.value().end(); ++slotIt) {
                int slot = _data.findSlot(slotIt.key());
                if (slot < 0) fail(where + " names a missing slot " + inQuotes(slotIt.key()));
                std::string slotWhere = where + ", slot " + inQuotes(slotIt.key());
                requireObject(slotIt.value(), slotWhere);
                // A slot's whole table is added before its attachments are read, so an oversized
                // table is refused before one of its entries is stored.
                total += slotIt.value().size();
                if (total > SkeletonLoader::kMaxAttachments)
                    fail("more than " + std::to_string(SkeletonLoader::kMaxAttachments) + " attachments");
                for (auto attIt = slotIt.value().begin(); attIt != slotIt.value().end(); ++attIt)
                    parseAttachment(skin, slot, attIt.key(), attIt.value(), slotWhere);
            }
            _skins.push_back(std::move(skin));
        }
    }

    void parseAttachment(SkeletonData::Skin& skin, int slot, const std::string& name, const Json& a,
                         const std::string& slotWhere) {
        std::string where = slotWhere + ", attachment " + inQuotes(name);
        requireKeyName(name, where);
        requireObject(a, where);
        // A missing type means "region", the one kind supported.
        std::string type = text(a, "type", where, false);
        if (!type.empty() && type != "region")
            fail(where + ": attachment type " + inQuotes(type) + " is not supported");
        SkeletonData::Attachment att;
        att.name = name;
        att.region = text(a, "region", where, false);
        // An attachment "head" without a region member uses the atlas region "head". Naming a
        // region lets several attachments share one picture.
        if (att.region.empty()) att.region = name;
        auto region = _regionIndex.find(att.region);
        if (region == _regionIndex.end()) fail(where + " names a missing atlas region " + inQuotes(att.region));
        att.regionIndex = region->second;
        // The index came from the same region list, so it is within range.
        const Rect& rect = _data.getRegions()[size_t(att.regionIndex)].rect;
        att.x = number(a, "x", 0, where) * _scale;
        att.y = number(a, "y", 0, where) * _scale;
        att.rotation = number(a, "rotation", 0, where);
        att.scaleX = number(a, "scaleX", 1, where);
        att.scaleY = number(a, "scaleY", 1, where);
        // The region's pixel size is the default, and the load scale applies to default and
        // written sizes alike. A 64-pixel-wide region at scale 0.5 becomes 32 wide; a written
        // width of 100 becomes 50.
        att.width = number(a, "width", rect.size.width, where) * _scale;
        att.height = number(a, "height", rect.size.height, where) * _scale;
        // A zero size is allowed.
        if (att.width < 0 || att.height < 0) fail(where + " has a negative size");
        // The key pairs slot and name, so two slots may each have an attachment of the same name.
        skin.attachments[{slot, name}] = std::move(att);
    }

    // One skin having the attachment is enough. It may still be absent from another skin, so a
    // look-up in a particular skin has to allow for null.
    bool anySkinHas(int slot, const std::string& name) const {
        for (const SkeletonData::Skin& s : _skins)
            if (s.find(slot, name)) return true;
        return false;
    }

    // The position in `_slots` is the slot number that the skins use as a key, so `i` can be
    // passed on directly.
    void checkSetupAttachments() const {
        for (size_t i = 0; i < _slots.size(); ++i) {
            const SkeletonData::Slot& s = _slots[i];
            if (!s.attachment.empty() && !anySkinHas(int(i), s.attachment))
                fail("slot " + inQuotes(s.name) + " shows attachment " + inQuotes(s.attachment) + " that no skin has");
        }
    }

    void parseAnimations(const Json& root) {
        const Json* anims = list(root, "animations", SkeletonLoader::kMaxAnimations, "skeleton");
        if (!anims) return;
        _animations.reserve(anims->size());
        for (size_t i = 0; i < anims->size(); ++i) {
            const Json& a = (*anims)[i];
            std::string where;
            SkeletonData::Animation anim;
            anim.name = entryName(a, "animation", i, where);
            // Shared by reference with all bone and slot timelines of this animation; keyTime
            // raises it to the latest key time seen.
            float lastKey = 0;
            if (const Json* bones = table(a, "bones", SkeletonLoader::kMaxBones, where)) {
                for (auto it = bones->begin(); it != bones->end(); ++it) {
                    int bone = _data.findBone(it.key());
                    if (bone < 0) fail(where + " keys a missing bone " + inQuotes(it.key()));
                    parseBoneTimelines(anim, bone, it.value(), where + ", bone " + inQuotes(it.key()), lastKey);
                }
            }
            if (const Json* slots = table(a, "slots", SkeletonLoader::kMaxSlots, where)) {
                for (auto it = slots->begin(); it != slots->end(); ++it) {
                    int slot = _data.findSlot(it.key());
                    if (slot < 0) fail(where + " keys a missing slot " + inQuotes(it.key()));
                    parseSlotTimelines(anim, slot, it.value(), where + ", slot " + inQuotes(it.key()), lastKey);
                }
            }
            // A written duration wins even if it is shorter or longer than the keys. Without one,
            // the last key decides: keys at 0 and 1.5 give 1.5, and an animation without keys
            // gives 0.
            if (member(a, "duration")) {
                anim.duration = number(a, "duration", 0, where);
                if (anim.duration < 0) fail(where + " has a negative duration");
            } else {
                anim.duration = lastKey;
            }
            _animations.push_back(std::move(anim));
        }
    }

    // The keys of one timeline: a non-empty list of objects with times that never go back.
    const Json& keyList(const Json& v, const std::string& where) {
        // Hands back the same node once checked. Since an empty list is refused, each timeline
        // stored has at least one key.
        if (!v.is_array()) fail(where + " is not a list of keys");
        if (v.empty()) fail(where + " has no keys");
        if (v.size() > SkeletonLoader::kMaxKeys)
            fail(where + ": more than " + std::to_string(SkeletonLoader::kMaxKeys) + " keys");
        return v;
    }

    // Returns the key's time, which the caller passes back as `previous` for the next key. A
    // missing time counts as 0, so it suits a first key but is refused after a key at 0.5.
    float keyTime(const Json& k, const std::string& where, float previous, size_t index, float& lastKey) {
        requireObject(k, where + ", key " + std::to_string(index));
        float t = number(k, "time", 0, where);
        if (t < 0) fail(where + ": key " + std::to_string(index) + " has a negative time");
        // Equal times pass, so two keys may share a moment, and code that divides by the gap
        // between keys must expect 0.
        if (index > 0 && t < previous) fail(where + ": keys out of time order");
        lastKey = std::max(lastKey, t);
        return t;
    }

    // A missing curve means the same as "linear". Other names are refused rather than replaced by
    // a default.
    bool stepped(const Json& k, const std::string& where) {
        std::string curve = text(k, "curve", where, false);
        if (curve.empty() || curve == "linear") return false;
        if (curve == "stepped") return true;
        fail(where + ": unknown curve " + inQuotes(curve));
    }

    // Each member of `v` becomes a timeline of its own, so a bone can have separate rotate,
    // translate and scale keys at different times.
    void parseBoneTimelines(SkeletonData::Animation& anim, int bone, const Json& v, const std::string& where,
                            float& lastKey) {
        requireObject(v, where);
        for (auto it = v.begin(); it != v.end(); ++it) {
            SkeletonData::Timeline tl;
            tl.target = bone;
            const std::string& kind = it.key();
            if (kind == "rotate")
                tl.kind = SkeletonData::Timeline::Rotate;
            else if (kind == "translate")
                tl.kind = SkeletonData::Timeline::Translate;
            else if (kind == "scale")
                tl.kind = SkeletonData::Timeline::Scale;
            else
                fail(where + ": unknown timeline " + inQuotes(kind));
            std::string tlWhere = where + ", " + kind;
            const Json& keys = keyList(it.value(), tlWhere);
            tl.keys.reserve(keys.size());
            float previous = 0;
            for (size_t i = 0; i < keys.size(); ++i) {
                const Json& k = keys[i];
                SkeletonData::Key key;
                // `previous` is updated in the same statement, ready for the order check on the
                // next key.
                key.time = previous = keyTime(k, tlWhere, previous, i, lastKey);
                key.stepped = stepped(k, tlWhere);
                // Absent values fall back to the neutral one for the kind: 0 for an angle or an
                // offset, 1 for a scale factor. Only translation is a length, so only it takes the
                // load scale.
                switch (tl.kind) {
                    case SkeletonData::Timeline::Rotate:
                        key.v[0] = number(k, "angle", 0, tlWhere);
                        break;
                    case SkeletonData::Timeline::Translate:
                        key.v[0] = number(k, "x", 0, tlWhere) * _scale;
                        key.v[1] = number(k, "y", 0, tlWhere) * _scale;
                        break;
                    // This is the Scale case, since the name check above lets no other kind
                    // through.
                    default:
                        key.v[0] = number(k, "x", 1, tlWhere);
                        key.v[1] = number(k, "y", 1, tlWhere);
                        break;
                }
                tl.keys.push_back(key);
            }
            anim.timelines.push_back(std::move(tl));
        }
    }

    // The two kinds go to separate lists: colour keys hold four numbers like the bone keys, while
    // attachment keys hold a name and have no curve.
    void parseSlotTimelines(SkeletonData::Animation& anim, int slot, const Json& v, const std::string& where,
                            float& lastKey) {
        requireObject(v, where);
        for (auto it = v.begin(); it != v.end(); ++it) {
            const std::string& kind = it.key();
            std::string tlWhere = where + ", " + kind;
            if (kind == "color") {
                const Json& keys = keyList(it.value(), tlWhere);
                SkeletonData::Timeline tl;
                tl.kind = SkeletonData::Timeline::Color;
                tl.target = slot;
                tl.keys.reserve(keys.size());
                float previous = 0;
                for (size_t i = 0; i < keys.size(); ++i) {
                    SkeletonData::Key key;
                    key.time = previous = keyTime(keys[i], tlWhere, previous, i, lastKey);
                    key.stepped = stepped(keys[i], tlWhere);
                    // A key without a colour stores the default-built Color4F, not the slot's
                    // setup colour.
                    Color4F c = colour(keys[i], "color", tlWhere);
                    key.v[0] = c.r, key.v[1] = c.g, key.v[2] = c.b, key.v[3] = c.a;
                    tl.keys.push_back(key);
                }
                anim.timelines.push_back(std::move(tl));
            } else if (kind == "attachment") {
                const Json& keys = keyList(it.value(), tlWhere);
                SkeletonData::AttachmentTimeline tl;
                tl.slot = slot;
                tl.keys.reserve(keys.size());
                float previous = 0;
                for (size_t i = 0; i < keys.size(); ++i) {
                    SkeletonData::AttachmentKey key;
                    key.time = previous = keyTime(keys[i], tlWhere, previous, i, lastKey);
                    // An absent or null name is allowed and is stored as an empty string, with no
                    // skin check. Writing "" in the file is refused by text().
                    key.name = text(keys[i], "name", tlWhere, false);
                    if (!key.name.empty() && !anySkinHas(slot, key.name))
                        fail(tlWhere + ": no skin has attachment " + inQuotes(key.name));
                    tl.keys.push_back(std::move(key));
                }
                anim.attachmentTimelines.push_back(std::move(tl));
            } else {
                fail(where + ": unknown timeline " + inQuotes(kind));
            }
        }
    }

    SkeletonData& _data;
    // Baked into the stored lengths while reading, which is why load makes the scale part of its
    // cache key.
    float _scale;
    std::vector<SkeletonData::Bone>& _bones;
    std::vector<SkeletonData::Slot>& _slots;
    std::vector<SkeletonData::Skin>& _skins;
    std::vector<SkeletonData::Animation>& _animations;
    // Region name to its index in getRegions(), so that each attachment avoids a search through
    // the whole region list.
    std::unordered_map<std::string, int> _regionIndex;
};

}  // namespace

// Fills `data` in place. A throw can leave it partly filled, and load then discards it instead of
// putting it in the cache.
void SkeletonLoader::parseSkeleton(SkeletonData& data, const std::string& text, float scale) {
    // Has to come before Json::parse, because its purpose is to refuse deep nesting before a tree
    // exists.
    if (nestingDepth(text) > kMaxJsonDepth) fail("nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    Json root;
    try {
        root = Json::parse(text);
    } catch (const Json::parse_error& e) {
        size_t line = 0, column = 0;
        // The library's byte position counts from 1 and lineAndColumn wants an offset from 0. The
        // test for 0 keeps the subtraction from wrapping.
        lineAndColumn(text, e.byte > 0 ? e.byte - 1 : 0, line, column);
        fail("bad JSON at line " + std::to_string(line) + ", column " + std::to_string(column));
    } catch (const Json::exception&) {
        // Covers library errors that are not parse errors, such as a number like 1e999 that
        // overflows a double; no position is reported for them.
        fail("bad JSON");
    }
    try {
        // Errors thrown by the checks are of type Error, not Json::exception, so they pass this
        // catch and reach load with their own text.
        Parser(data, scale, data._bones, data._slots, data._skins, data._animations).parse(root);
    } catch (const Json::exception&) {
        fail("bad JSON value");  // a type the checks above did not foresee
    }
}

}  // namespace eng
