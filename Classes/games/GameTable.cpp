// The rows of the mini-game table, by the id the world map's entrances set.

#include "core/GameRegistry.h"
#include "games/BallonPop.h"
#include "games/BikeRide.h"
#include "games/CardMatch.h"
#include "games/FindMaxNumber.h"
#include "games/FindMissingNumber.h"
#include "games/NumberCountingScene.h"
#include "games/ObjectCountingScene.h"
#include "games/SelectLetterCapital.h"
#include "games/SelectNoScene.h"
#include "games/TouchLetter.h"

namespace {

// 1 SelectLetterCapital, 2 SelectNoScene, 3 BallonPop, 4 TouchLetter, 5 ObjectCountingScene,
// 6 FindMaxNumber, 7 FindMissingNumber, 8 CardMatch, 9 BikeRide.
const GameRow kGames[] = {
    // Number tracing opens its number picker, and its close control goes back there.
    {1, "SelectLetterCapital", &SelectLetterCapital::createScene, &SelectLetterCapital::createScene, nullptr},
    // The counting game is entered through its picker, and its close control goes back there.
    {2, "SelectNoScene", &SelectNoScene::createScene, &SelectNoScene::createScene, &NumberCountingScene::stopSounds},
    {3, "BallonPop", &BallonPop::createScene, nullptr, nullptr},
    {4, "TouchLetter", &TouchLetter::createScene, nullptr, nullptr},
    {5, "ObjectCountingScene", &ObjectCountingScene::createScene, nullptr, nullptr},
    {6, "FindMaxNumber", &FindMaxNumber::createScene, nullptr, nullptr},
    {7, "FindMissingNumber", &FindMissingNumber::createScene, nullptr, nullptr},
    {8, "CardMatch", &CardMatch::createScene, nullptr, nullptr},
    {9, "BikeRide", &BikeRide::createScene, nullptr, &BikeRide::stopSounds},
};

}  // namespace

const GameRow* findGame(int id) {
    for (const GameRow& row : kGames)
        if (row.id == id) return &row;
    return nullptr;
}
