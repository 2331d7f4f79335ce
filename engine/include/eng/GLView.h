// The view: the window (or the headless frame buffer) the game is drawn into, and the
// mapping from design points to its pixels.
#pragma once

#include <memory>
#include <string>

#include "eng/Ref.h"
#include "eng/Types.h"

namespace eng {

enum class ResolutionPolicy {
    EXACT_FIT,  ///< the design area is stretched over the whole frame, aspect not kept
};

struct GLContextAttrs {
    int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8, depthBits = 24, stencilBits = 8;
    int multisamplingCount = 0;
};

class GLView : public Ref {
public:
    /// A window with this title where a display is available, else a headless frame.
    static GLView* create(const std::string& title);
    /// A headless frame of the given size in pixels.
    static GLView* createHeadless(const Size& framePixels);
    /// A resizable window of the given size (null when no display is available).
    static GLView* createWindowed(const std::string& title, const Size& framePixels);
    ~GLView() override;

    static void setGLContextAttrs(const GLContextAttrs& attrs);
    static const GLContextAttrs& getGLContextAttrs();

    const Size& getFrameSize() const { return _frame; }
    void setFrameSize(const Size& s);
    void setDesignResolutionSize(float w, float h, ResolutionPolicy policy);
    const Size& getDesignResolutionSize() const { return _design; }
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }
    Vec2 getVisibleOrigin() const { return Vec2::ZERO; }
    Size getVisibleSize() const { return _design; }
    bool isHeadless() const { return _window == nullptr; }
    const std::string& getTitle() const { return _title; }
    /// The platform window (null when headless).
    void* getWindowHandle() const { return _window; }
    /// Full screen on the window's display, or back to the window it was. Left to the window
    /// manager where one does it; without one (a bare X server), the window itself is made
    /// borderless, moved to the display's corner and sized to it, and given back its place,
    /// size and border afterwards. Either way the window's size events follow.
    void setFullscreen(bool on);
    bool isFullscreen() const { return _fullscreen; }

private:
    GLView() = default;
    void updateScale();
    Size _frame{1024, 768};
    Size _design{1024, 768};
    float _scaleX = 1.0f, _scaleY = 1.0f;
    std::string _title;
    void* _window = nullptr;
    bool _fullscreen = false;
    // Full screen made by the view itself: the window's place and size before it.
    bool _ownFullscreen = false;
    int _restoreX = 0, _restoreY = 0, _restoreW = 0, _restoreH = 0;
};

}  // namespace eng
