#include "core/AppLifecycle.h"

#include <eng/Layer.h>

#include <vector>

namespace lifecycle {
namespace {
template <class F>
void tellGameLayers(eng::Scene* scene, F&& tell) {
    if (!scene) return;
    // A copy: a layer may change the scene's children while it is told.
    std::vector<eng::Node*> children = scene->getChildren();
    for (eng::Node* child : children)
        if (auto* aware = dynamic_cast<BackgroundAware*>(child)) tell(aware);
}
}  // namespace

void enterBackground(eng::Scene* scene) {
    tellGameLayers(scene, [](BackgroundAware* a) { a->didEnterBackground(); });
}

void enterForeground(eng::Scene* scene) {
    tellGameLayers(scene, [](BackgroundAware* a) { a->willEnterForeground(); });
}
}  // namespace lifecycle
