#include "core/FrameClouds.h"

#include <eng/Actions.h>
#include <eng/Random.h>
#include <eng/Sprite.h>

#include "core/AssetManifest.h"

using namespace eng;

namespace frame {

const CloudSet kTracingClouds{"123_write_cloud_%d.png", 3, {{-80, 694.498f}, {-100, 639.001f}, {-120, 697.192f}}};
const CloudSet kBalloonClouds{"balloon_pop_clouds_%d.png", 3, {{-80, 694.498f}, {-100, 639.001f}, {-120, 697.192f}}};
const CloudSet kBubbleClouds{"balloon_pop_clouds_%d.png", 3, {{-80, 617.701f}, {-100, 435.78f}, {-120, 746.199f}}};
const CloudSet kFishingClouds{"balloon_pop_clouds_%d.png", 3, {{-80, 716.236f}, {-100, 639.001f}, {-120, 548.351f}}};
const CloudSet kTrainClouds{
    "find_missing_cloud_%d.png", 4, {{-80, 644.343f}, {-100, 622.603f}, {-120, 665.763f}, {-140, 534.964f}}};
const CloudSet kCountingClouds{
    "number_counting_cloud_%d.png", 3, {{-80, 612.614f}, {-100, 515.623f}, {-120, 320.801f}}};

Sprite* addCloud(Node* layer, const CloudSet& clouds) {
    Sprite* cloud = Sprite::create(assets::Family{clouds.format, 1, clouds.count}(random(1, clouds.count)));
    layer->addChild(cloud, 0);
    cloud->setTag(kCloudTag);
    cloud->setPosition(clouds.starts[random(1, clouds.count) - 1]);
    // Once its drift is over the cloud is far off the right edge: it leaves the scene, so a
    // game that runs for hours holds only the clouds still drifting.
    cloud->runAction(Sequence::create(MoveBy::create(float(random(70, 80)), Vec2(5000, 0)), RemoveSelf::create()));
    return cloud;
}

}  // namespace frame
