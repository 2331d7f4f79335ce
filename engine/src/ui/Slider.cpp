/*
 * Maps a touch position along the bar to a whole-number percent and draws the bar, progress and
 * ball from it. A touch that starts on the bar or the ball is followed until it ends: a down event
 * comes first, then a change event for each new value, then up or cancel. Changes made through the
 * setters emit nothing. _finger marks the touch being followed and also selects the pressed ball
 * picture.
 */
#include "eng/Slider.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "eng/Director.h"
#include "eng/Renderer.h"
#include "eng/Touch.h"
#include "ui/NineSlice.h"
#include "ui/UiCommon.h"

namespace eng::ui {

Slider* Slider::create() {
    auto* s = new Slider();
    if (!s->init()) {
        delete s;
        return nullptr;
    }
    s->autorelease();
    return s;
}

Slider* Slider::create(const std::string& barFile, const std::string& ballFile) {
    Slider* s = create();
    if (s) {
        s->loadBarTexture(barFile);
        s->loadSlidBallTextures(ballFile);
    }
    return s;
}

bool Slider::init() {
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    _listener = RefPtr<EventListenerTouchOneByOne>(EventListenerTouchOneByOne::create());
    _listener->onTouchBegan = [this](Touch* t) { return onTouchBegan(t); };
    _listener->onTouchMoved = [this](Touch* t) { onTouchMoved(t); };
    _listener->onTouchEnded = [this](Touch* t) { onTouchEnded(t, EventType::ON_SLIDEBALL_UP); };
    // End and cancel share one handler and differ only in the event reported.
    _listener->onTouchCancelled = [this](Touch* t) { onTouchEnded(t, EventType::ON_SLIDEBALL_CANCEL); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(_listener.get(), this);
    return true;
}

// --- pictures and size --------------------------------------------------------------------------

void Slider::loadBarTexture(const std::string& file) {
    _bar = WidgetPicture::load(file);
    updateSize();
}

void Slider::loadSlidBallTextures(const std::string& normal, const std::string& pressed, const std::string& disabled) {
    loadSlidBallTextureNormal(normal);
    loadSlidBallTexturePressed(pressed);
    loadSlidBallTextureDisabled(disabled);
}

// Ball pictures have no say in the widget's size, so these loaders do not call updateSize.
void Slider::loadSlidBallTextureNormal(const std::string& file) { _ballNormal = WidgetPicture::load(file); }
void Slider::loadSlidBallTexturePressed(const std::string& file) { _ballPressed = WidgetPicture::load(file); }
void Slider::loadSlidBallTextureDisabled(const std::string& file) { _ballDisabled = WidgetPicture::load(file); }

void Slider::loadProgressBarTexture(const std::string& file) {
    _progress = WidgetPicture::load(file);
    updateSize();
}

void Slider::setScale9Enabled(bool enabled) { _scale9 = enabled; }

void Slider::setCapInsets(const Rect& insets) {
    // One rectangle serves both pictures and has an effect only while _scale9 is on.
    _barInsets = insets;
    _progressInsets = insets;
}

void Slider::setContentSize(const Size& size) {
    // Negative sides become zero. Once a size is stored here, loading a picture no longer changes
    // the size.
    _ownSize = Size(std::max(0.0f, size.width), std::max(0.0f, size.height));
    updateSize();
}

// An explicit size wins over the bar picture, and the bar over the progress picture; with none of
// them the size stays as it was. The base class setter is called because the override would record
// a picture's size as an explicit one.
void Slider::updateSize() {
    if (_ownSize)
        Node::setContentSize(*_ownSize);
    else if (_bar.texture)
        Node::setContentSize(_bar.texture->getContentSize());
    else if (_progress.texture)
        Node::setContentSize(_progress.texture->getContentSize());
}

// --- percent ------------------------------------------------------------------------------------

void Slider::setPercent(int percent) { _percent = std::clamp(percent, 0, _maxPercent); }

void Slider::setMaxPercent(int maxPercent) {
    // The floor of 1 keeps the divisions by _maxPercent defined. Lowering the maximum pulls the
    // value along: 80 becomes 50 when the maximum drops to 50.
    _maxPercent = std::max(1, maxPercent);
    _percent = std::min(_percent, _maxPercent);
}

int Slider::percentAt(float x) const {
    float w = _contentSize.width;
    if (w <= 0.0f) return 0;
    // Rounds to the nearest step: with width 200 and maximum 10, x = 127 gives 6 and x = 137 gives
    // 7. The clamp covers a finger dragged past either end.
    long v = std::lround(double(x) / double(w) * _maxPercent);
    return int(std::clamp<long>(v, 0, _maxPercent));
}

Vec2 Slider::ballCentre() const {
    // The reverse of percentAt: 25 of 100 on a 200 x 20 slider gives (50, 10).
    return {_contentSize.width * float(_percent) / float(_maxPercent), _contentSize.height * 0.5f};
}

const WidgetPicture& Slider::ball() const {
    if (!_enabled && _ballDisabled.texture) return _ballDisabled;
    if (_finger >= 0 && _ballPressed.texture) return _ballPressed;
    return _ballNormal;
}

void Slider::emit(EventType type) {
    if (!_callback) return;
    RefPtr<Slider> keep(this);  // the callback may remove the slider
    // The copy stays intact if the callback installs another one while it runs.
    Callback callback = _callback;
    callback(this, type);
}

void Slider::changeByUser(int percent) {
    // Movement within one step emits nothing. A new value is stored before the event, so the
    // callback already reads it.
    if (percent == _percent) return;
    _percent = percent;
    emit(EventType::ON_PERCENTAGE_CHANGED);
}

// --- touches ------------------------------------------------------------------------------------

void Slider::setEnabled(bool enabled) {
    _enabled = enabled;
    // Drops the drag without an up or cancel event. Later moves of that finger are ignored because
    // its id no longer matches.
    if (!enabled) letGo();
}

void Slider::setTouchEnabled(bool enabled) {
    _touchEnabled = enabled;
    if (!enabled) letGo();
}

void Slider::letGo() { _finger = -1; }

bool Slider::onTouchBegan(Touch* touch) {
    if (_finger >= 0 || !_enabled || !_touchEnabled || !detail::isShownInTree(this)) return false;
    Vec2 p = convertTouchToNodeSpace(touch);
    bool onBar =
        _contentSize.width > 0.0f && _contentSize.height > 0.0f && Rect(Vec2::ZERO, _contentSize).containsPoint(p);
    bool onBall = false;
    // The ball can stick out past the bar, so its own rectangle counts as well. No finger is held
    // yet and the slider is enabled, so the normal picture is the one measured.
    if (const WidgetPicture& b = ball(); b.texture) {
        Size s = b.texture->getContentSize();
        Vec2 c = ballCentre();
        onBall = Rect(c.x - s.width * 0.5f, c.y - s.height * 0.5f, s.width, s.height).containsPoint(p);
    }
    if (!onBar && !onBall) return false;
    _finger = touch->getId();
    emit(EventType::ON_SLIDEBALL_DOWN);
    // The down callback may have disabled the slider, which resets _finger; the jump to the
    // touched position is then skipped.
    if (_finger >= 0) changeByUser(percentAt(p.x));
    return true;
}

void Slider::onTouchMoved(Touch* touch) {
    if (touch->getId() != _finger) return;
    changeByUser(percentAt(convertTouchToNodeSpace(touch).x));
}

void Slider::onTouchEnded(Touch* touch, EventType type) {
    if (touch->getId() != _finger) return;
    // Released before the event, so during the callback ball() no longer picks the pressed
    // picture.
    letGo();
    emit(type);
}

void Slider::onExit() {
    letGo();
    Node::onExit();
}

// --- drawing ------------------------------------------------------------------------------------

void Slider::draw(Renderer* renderer, const AffineTransform& transform, uint8_t opacity) {
    if (!renderer) return;
    const Size& size = _contentSize;
    if (_bar.texture) {
        Rect to(Vec2::ZERO, size);
        // The empty rectangle makes drawNineSlice stretch the whole picture.
        detail::drawNineSlice(renderer, _bar.texture.get(), _scale9 ? _barInsets : Rect(), to, transform, _color,
                              opacity);
    }
    float fraction = float(_percent) / float(_maxPercent);
    if (_progress.texture && fraction > 0.0f) {
        // At 30 of 100 on a slider 200 wide, the target is 60 wide. With _scale9 the whole picture
        // is fitted into it, end caps included; otherwise only the left 30 percent of the picture
        // is shown.
        Rect to(0.0f, 0.0f, size.width * fraction, size.height);
        if (_scale9)
            detail::drawNineSlice(renderer, _progress.texture.get(), _progressInsets, to, transform, _color, opacity);
        else
            detail::drawLeftPart(renderer, _progress.texture.get(), fraction, to, transform, _color, opacity);
    }
    if (const WidgetPicture& b = ball(); b.texture) {
        Size s = b.texture->getContentSize();
        Vec2 c = ballCentre();
        AffineTransform local{1.0f, 0.0f, 0.0f, 1.0f, c.x - s.width * 0.5f, c.y - s.height * 0.5f};
        renderer->drawTexture(b.texture.get(), Rect(Vec2::ZERO, s), transform.after(local), _color, opacity, false,
                              false);
    }
}

void Slider::describe(nlohmann::ordered_json& fields) const { fields["percent"] = _percent; }

}  // namespace eng::ui
