// Slider: a UI widget for picking a percentage by dragging a ball along a bar.
//
//   auto* s = ui::Slider::create();
//   s->loadBarTexture("bar.png");                       // the track (optional)
//   s->loadSlidBallTextures("ball.png", "ball_down.png");
//   s->loadProgressBarTexture("bar_full.png");          // the filled part, left of the ball
//   s->setScale9Enabled(true);
//   s->setCapInsets(Rect(0, 0, 0, 0));                   // stretch the whole picture
//   s->setContentSize(Size(300, 30));
//   s->addEventListener([](Ref* sender, ui::Slider::EventType type) { ... });
//
// The percent runs from 0 to the maximum percent (100 unless set) and is a whole number.
// Without a size of its own the slider has the bar picture's size (or the progress bar's).
// The bar fills the slider; the progress bar fills it from the left edge up to the ball;
// the ball's centre sits at percent / maximum of the width, halfway up. With nine-slice on,
// the bar pictures stretch only between their cap insets (the corners keep their size);
// with it off they stretch whole, and the progress bar shows the left part of its picture.
//
// A finger that lands on the bar or the ball grabs the slider: the percent follows the
// finger's x in the slider's own space (clamped to the ends) until it is lifted. Each change
// made by a finger fires ON_PERCENTAGE_CHANGED; setPercent from code fires nothing. The
// slider reacts only while it is enabled, visible (with all its parents) and running.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "eng/Node.h"
#include "eng/Texture.h"
#include "eng/WidgetPicture.h"

namespace eng {

class EventListenerTouchOneByOne;

namespace ui {

class Slider : public Node {
public:
    enum class EventType {
        ON_PERCENTAGE_CHANGED,  // a finger changed the percent
        ON_SLIDEBALL_DOWN,      // a finger grabbed the slider
        ON_SLIDEBALL_UP,        // the finger was lifted
        ON_SLIDEBALL_CANCEL,    // the system cancelled the finger's touch
    };
    using Callback = std::function<void(Ref* sender, EventType type)>;

    static Slider* create();
    /// A slider with a bar and a ball picture.
    static Slider* create(const std::string& barFile, const std::string& ballFile);
    const char* getTypeName() const override { return "Slider"; }

    void loadBarTexture(const std::string& file);
    /// Ball pictures; an empty pressed or disabled name shows the normal ball in that state.
    void loadSlidBallTextures(const std::string& normal, const std::string& pressed = "",
                              const std::string& disabled = "");
    void loadSlidBallTextureNormal(const std::string& file);
    void loadSlidBallTexturePressed(const std::string& file);
    void loadSlidBallTextureDisabled(const std::string& file);
    void loadProgressBarTexture(const std::string& file);

    /// Nine-slice drawing of the bar and the progress bar.
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _scale9; }
    /// Cap insets as the stretchable centre of a picture, in its pixels (origin top left);
    /// an empty rectangle stretches the whole picture. Sets both bars' insets.
    void setCapInsets(const Rect& insets);
    void setCapInsetsBarRenderer(const Rect& insets) { _barInsets = insets; }
    void setCapInsetProgressBarRenderer(const Rect& insets) { _progressInsets = insets; }
    const Rect& getCapInsetsBarRenderer() const { return _barInsets; }
    const Rect& getCapInsetsProgressBarRenderer() const { return _progressInsets; }

    /// A size of the slider's own; the pictures stretch to it.
    void setContentSize(const Size& size) override;

    /// Sets the percent (clamped to 0..maximum); fires no event.
    void setPercent(int percent);
    int getPercent() const { return _percent; }
    /// The percent at the right end (at least 1); the percent is clamped to it.
    void setMaxPercent(int maxPercent);
    int getMaxPercent() const { return _maxPercent; }

    /// The one callback that hears this slider's events (replaces the previous one).
    void addEventListener(const Callback& callback) { _callback = callback; }

    /// A disabled slider ignores touches and shows its disabled ball.
    void setEnabled(bool enabled);
    bool isEnabled() const { return _enabled; }
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return _touchEnabled; }
    /// True while a finger holds the slider.
    bool isBallPressed() const { return _finger >= 0; }

    void onExit() override;
    void draw(Renderer* renderer, const AffineTransform& transform, uint8_t opacity) override;
    void describe(nlohmann::ordered_json& fields) const override;

protected:
    Slider() = default;
    bool init() override;

private:
    void updateSize();
    int percentAt(float x) const;
    Vec2 ballCentre() const;
    const WidgetPicture& ball() const;
    void changeByUser(int percent);
    void emit(EventType type);
    void letGo();
    bool onTouchBegan(Touch* touch);
    void onTouchMoved(Touch* touch);
    void onTouchEnded(Touch* touch, EventType type);

    WidgetPicture _bar, _progress, _ballNormal, _ballPressed, _ballDisabled;
    bool _scale9 = false;
    Rect _barInsets, _progressInsets;
    std::optional<Size> _ownSize;
    int _percent = 0;
    int _maxPercent = 100;
    bool _enabled = true;
    bool _touchEnabled = true;
    int _finger = -1;
    Callback _callback;
    RefPtr<EventListenerTouchOneByOne> _listener;
};

}  // namespace ui
}  // namespace eng
