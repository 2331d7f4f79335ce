// Layer and Scene: full-window containers.
//
// Both have the window's size as content size; their position is their bottom-left corner
// while they scale and rotate about their centre. A scene is the root of what is shown.
#pragma once

#include "eng/Node.h"

namespace eng {

class Layer : public Node {
public:
    ENG_CREATE_FUNC(Layer)
    bool init() override;
    const char* getTypeName() const override { return "Layer"; }

protected:
    Layer() = default;
};

class Scene : public Node {
public:
    ENG_CREATE_FUNC(Scene)
    bool init() override;
    const char* getTypeName() const override { return "Scene"; }
    /// The game class name of the first child that has one (the scene's game layer).
    const char* getGameLayerName() const;

protected:
    Scene() = default;
};

}  // namespace eng
