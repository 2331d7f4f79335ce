/*
 * Works out each axis's scale from the current view on every call, storing nothing, and falls back
 * to 1 when the view's frame is empty.
 */
#include "render/PixelMapping.h"

#include "eng/Director.h"
#include "eng/GLView.h"

namespace eng::render {

Vec2 viewScale(int widthPx, int heightPx) {
    Director* d = Director::peekInstance();
    GLView* view = d ? d->getOpenGLView() : nullptr;
    if (!view) return {1.0f, 1.0f};
    Size frame = view->getFrameSize();
    if (frame.width <= 0.0f || frame.height <= 0.0f) return {1.0f, 1.0f};
    // With view scale 2 and a view frame 1000 wide, a 2000-pixel target gives 2 * (2000 / 1000) =
    // 4.
    return {view->getScaleX() * (float(widthPx) / frame.width), view->getScaleY() * (float(heightPx) / frame.height)};
}

}  // namespace eng::render
