/*
 * Turns the running scene into a JSON tree for the trace. dumpEventFields pairs the game state
 * with the result of dumpRunningScene, which works out the window scale once and hands it to
 * dumpNode; that one recurses through the children with the same scale. Nothing is kept between
 * calls, so a dump shows the tree as it stands at that moment.
 */
#include "SceneDump.h"

#include <eng/Director.h>
#include <eng/GLView.h>
#include <eng/Layer.h>

#include "core/GameStateDump.h"

namespace runner {

Json dumpNode(const eng::Node* node, const eng::Vec2& windowScale) {
    Json j = Json::object();
    j["type"] = node->getTypeName();
    if (const char* cls = node->getClassName()) j["class"] = cls;
    j["name"] = node->getName();
    j["tag"] = node->getTag();
    j["z"] = node->getLocalZOrder();
    const eng::Vec2& pos = node->getPosition();
    j["pos"] = {pos.x, pos.y};
    const eng::Vec2& anchor = node->getAnchorPoint();
    j["anchor"] = {anchor.x, anchor.y};
    const eng::Size& size = node->getContentSize();
    j["size"] = {size.width, size.height};
    j["scale"] = {node->getScaleX(), node->getScaleY()};
    j["rotation"] = node->getRotation();
    j["opacity"] = int(node->getOpacity());
    j["visible"] = node->isVisible();
    j["actions"] = node->getNumberOfRunningActions();
    eng::Rect box = node->getWorldBoundingBox();
    // World box in window points: at scale 0.5 a box at x 200, 80 wide, is written as 100 and 40.
    // The pos and size above stay unscaled.
    j["bbox"] = {box.origin.x * windowScale.x, box.origin.y * windowScale.y, box.size.width * windowScale.x,
                 box.size.height * windowScale.y};
    node->describe(j);
    Json children = Json::array();
    for (const eng::Node* child : node->getChildren()) children.push_back(dumpNode(child, windowScale));
    j["children"] = std::move(children);
    return j;
}

Json dumpRunningScene() {
    auto* director = eng::Director::peekInstance();
    if (!director || !director->getRunningScene()) return nullptr;
    eng::Vec2 scale(1.0f, 1.0f);
    // Without a view the boxes keep scale 1.
    if (eng::GLView* view = director->getOpenGLView()) scale = eng::Vec2(view->getScaleX(), view->getScaleY());
    return dumpNode(director->getRunningScene(), scale);
}

Json dumpEventFields() {
    Json fields = Json::object();
    fields["globals"] = gameStateJson();
    fields["scene"] = dumpRunningScene();
    return fields;
}

}  // namespace runner
