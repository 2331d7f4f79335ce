// The table of mini-games: one row per game the world map can open.
//
// A row says how to build the game's scene, where its close control leads back to and which
// sounds of its own the game keeps outside the effect list. The world map opens the row of
// `WhichGameMiniGame`; the close control leaves through the same row. A new game adds its
// row to the table (Classes/games/GameTable.cpp) and edits nothing else.
#pragma once

namespace eng {
class Node;
class Scene;
}  // namespace eng

struct GameRow {
    int id;            ///< the value of WhichGameMiniGame that opens it (1..9)
    const char* name;  ///< the screen class, for logs and tests
    eng::Scene* (*createScene)();
    /// The screen the close control returns to; null for the world map.
    eng::Scene* (*returnScene)();
    /// Stops the sounds the game keeps on its own layer before it is left; null when none.
    void (*stopSounds)(eng::Node* gameLayer);
};

/// The row of game `id`, or null while that game is not built.
const GameRow* findGame(int id);
