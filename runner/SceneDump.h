// The scene dump: the running scene's node tree with every node's common fields, the
// fields its own type adds (Node::describe), and its world box in window points.
#pragma once

#include <eng/Node.h>
#include <eng/Trace.h>

namespace runner {

using Json = eng::trace::Json;

/// One node and its subtree. `windowScale` maps design points to window points (the
/// view's frame size over its design size), so a box can be tapped with script points.
Json dumpNode(const eng::Node* node, const eng::Vec2& windowScale);

/// The running scene's tree (null when no scene runs yet).
Json dumpRunningScene();

/// The fields of a `dump` event: "globals" (the game state) and "scene".
Json dumpEventFields();

}  // namespace runner
