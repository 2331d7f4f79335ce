/*
 * Brings the game up once the engine is ready: services first, then the view and its design size,
 * then the layout globals, and last the title scene. Later background and foreground calls stop or
 * restart the animation and pass the news to whichever scene is running.
 */
#include "core/AppDelegate.h"

#include <eng/Director.h>
#include <eng/GLView.h>

#include "bridge/NativeInterface.h"
#include "core/AppLifecycle.h"
#include "core/GameState.h"
#include "core/Navigation.h"
#include "core/PluginKit.h"

AppDelegate::AppDelegate() = default;
AppDelegate::~AppDelegate() = default;

void AppDelegate::initGLContextAttrs() {
    eng::GLContextAttrs attrs;
    attrs.redBits = 8;
    attrs.greenBits = 8;
    attrs.blueBits = 8;
    attrs.alphaBits = 8;
    attrs.depthBits = 24;
    attrs.stencilBits = 8;
    attrs.multisamplingCount = 0;
    eng::GLView::setGLContextAttrs(attrs);
}

bool AppDelegate::applicationDidFinishLaunching() {
    plugin::review::init();
    plugin::analytics::init();
    plugin::analytics::setUserProperty("Tilkoland", "");

    auto* director = eng::Director::getInstance();
    // A view that already exists is kept; the lines below need one either way.
    if (!director->getOpenGLView()) director->setOpenGLView(eng::GLView::create("Tilkoland"));
    NativeInterface::hideMoreButton();

    // Exact fit: the design area is stretched over the whole window.
    eng::Size frame = director->getOpenGLView()->getFrameSize();
    // A 1920 by 1080 window gets 1024 by 768; a square one falls to the portrait branch.
    if (frame.width > frame.height)
        director->getOpenGLView()->setDesignResolutionSize(1024, 768, eng::ResolutionPolicy::EXACT_FIT);
    else
        director->getOpenGLView()->setDesignResolutionSize(768, 1024, eng::ResolutionPolicy::EXACT_FIT);

    // Every device takes the phone layout.
    isIphone = true;
    I5Width = 44.0f;

    // Comes after the design size and layout globals, so scene code can already read them.
    eng::Scene* scene = nav::titleScene();
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 60.0);
    director->runWithScene(scene);
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    auto* director = eng::Director::getInstance();
    director->stopAnimation();
    lifecycle::enterBackground(director->getRunningScene());
}

void AppDelegate::applicationWillEnterForeground() {
    auto* director = eng::Director::getInstance();
    director->startAnimation();
    lifecycle::enterForeground(director->getRunningScene());
}
