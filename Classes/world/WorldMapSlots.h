// The world map's landscape as data: the 193 pictures that stand along the 11264-point
// world, in the order the map creates them.
//
// A slot's y is measured downwards from the top of the world to the picture's bottom edge;
// the map stands each picture on that edge (anchor at its bottom centre, y = 768 - y) and
// draws it at order 200 - tag, so a lower tag stands further in front. Slots 1-24 (front
// trees and street lamps) go on the map's upper layer, the rest on the world layer. Names
// are read back by the touch handling ("tree", "tree2", "light", "game", the house and
// fountain states, the balloon numbers).
#pragma once

namespace world {

struct SlotRow {
    const char* picture;
    float x;                 // centre x in world points
    float yFromTop;          // bottom edge, measured down from the top of the world
    int tag;                 // drawing order is 200 - tag
    const char* name;        // "" for an unnamed slot
    bool edgeInset = false;  // stands against the right edge: x moves right by 2 x I5Width
};

inline constexpr int kSlotCount = 193;
/// Slots 1..24 go on the upper layer, in front of the mascot.
inline constexpr int kLastUpperSlot = 24;

/// kSlots[n] is slot n (1..193); kSlots[0] is empty.
extern const SlotRow kSlots[kSlotCount + 1];

/// The world layer's size and the ground tiles laid along it.
inline constexpr float kWorldWidth = 11264.0f;
inline constexpr float kWorldHeight = 768.0f;
inline constexpr int kGroundTiles = 13;

}  // namespace world
