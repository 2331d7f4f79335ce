/*
 * Shows the parents' corner: two volume sliders, a rate button, a share button and a way home. The
 * sliders read their start from AudioEngine and write each change straight back, so the panel
 * keeps no volume of its own. Rate and share are plain sprites tested in onTouchesBegan, while
 * home is a menu item that calls HomeCallback. isParentScene locks the title screen from init
 * until the panel closes.
 */
#include "screens/SoundSetting.h"

#include <eng/ActionEase.h>
#include <eng/Actions.h>
#include <eng/Audio.h>
#include <eng/Director.h>
#include <eng/Log.h>
#include <eng/Menu.h>

#include "bridge/NativeInterface.h"
#include "core/GameState.h"
#include "core/Helpers.h"
#include "core/PluginKit.h"

using namespace eng;

namespace {
// Every 4 s the button beats twice.
Action* pulse() {
    // The whole loop counts as one running action, the number onTouchesBegan expects of a button
    // at rest. A round lasts 4 + 4 * 0.3 = 5.2 s and ends at scale 1.
    return RepeatForever::create(Sequence::create(DelayTime::create(4.0f), ScaleTo::create(0.3f, 1.1f),
                                                  ScaleTo::create(0.3f, 1.0f), ScaleTo::create(0.3f, 1.1f),
                                                  ScaleTo::create(0.3f, 1.0f)));
}

// Runs beside the pulse for 0.2 s and so raises the button's action count to 2, which makes a
// second tap in that time go unanswered.
FiniteTimeAction* press() { return Sequence::create(ScaleTo::create(0.1f, 0.9f), ScaleTo::create(0.1f, 1.0f)); }
}  // namespace

Scene* SoundSetting::createScene() {
    Scene* scene = Scene::create();
    if (SoundSetting* layer = SoundSetting::create()) scene->addChild(layer);
    return scene;
}

// Whatever takes this panel out of the running scene (its own close button, or the title
// screen ending under it while a fade runs) ends its hold on the title screen.
void SoundSetting::onExit() {
    isParentScene = false;
    Layer::onExit();
}

bool SoundSetting::init() {
    if (!Layer::init()) return false;
    // Set here as well as by the title screen, so the panel brings its own lock however it is
    // created; onExit is the matching release.
    isParentScene = true;
    auto* listener = EventListenerTouchOneByOne::create();
    // Despite the plural names, each handler gets a single touch, because the listener delivers
    // them one by one.
    listener->onTouchBegan = [this](Touch* t) { return onTouchesBegan(t); };
    listener->onTouchMoved = [this](Touch* t) { onTouchesMoved(t); };
    listener->onTouchEnded = [this](Touch* t) { onTouchesEnded(t); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);

    _overlay = createSprite(this, "overlay.png", Vec2(512, 384), 0, 0);
    _panel = createSprite(this, "bg_for_parents.png", Vec2(512, 393.795f), 0, 0);
    _rate = createSprite(this, "btn_rate.png", Vec2(372, 478), 1, 1);
    _share = createSprite(this, "btn_share.png", Vec2(652, 478), 3, 3);

    // Both states use the same picture, so the only sign of a press is the press() action in
    // HomeCallback.
    _home = MenuItemImage::create("btn_home.png", "btn_home.png", [this](Ref* sender) { HomeCallback(sender); });
    _home->setPosition(512, 141.044f);
    Menu* menu = Menu::create(_home);
    // With the menu at the origin, the item's position reads in the panel's own coordinates.
    menu->setPosition(0, 0);
    addChild(menu, 20);

    _soundSlider = makeSlider(Vec2(537.466f, 356), Size(300, 30));
    _soundSlider->addEventListener([this](Ref* s, ui::Slider::EventType e) { sliderEventSound(s, e); });
    _musicSlider = makeSlider(Vec2(537.466f, 277), Size(300, 32));
    _musicSlider->addEventListener([this](Ref* s, ui::Slider::EventType e) { sliderEventMusic(s, e); });

    _home->runAction(pulse());
    _rate->runAction(pulse());
    _share->runAction(pulse());

    auto* audio = AudioEngine::getInstance();
    // Volumes run from 0 to 1 and the sliders from 0 to 100. The cast drops the fraction, so 0.756
    // shows as 75.
    _musicSlider->setPercent(int(audio->getBackgroundMusicVolume() * 100.0f));
    _soundSlider->setPercent(int(audio->getEffectsVolume() * 100.0f));
    scheduleUpdate();
    return true;
}

// Scale-9 drawing is switched on before the size is set, so the bar takes the given size instead
// of that of its picture.
ui::Slider* SoundSetting::makeSlider(Vec2 at, Size size) {
    auto* slider = ui::Slider::create();
    slider->loadSlidBallTextures("sound_slider_btn.png", "sound_slider_btn.png", "");
    slider->loadProgressBarTexture("sound_slider_full.png");
    slider->setScale9Enabled(true);
    slider->setCapInsets(Rect(0, 0, 0, 0));
    slider->setContentSize(size);
    // The event handlers divide by 100, so this limit is what keeps a volume from going above 1.
    slider->setMaxPercent(100);
    slider->setPosition(at);
    addChild(slider, 0);
    return slider;
}

// Acts on the whole running scene, not just this panel: any vertical scaling of it is undone on
// each frame while the panel is open.
void SoundSetting::update(float) {
    if (Scene* scene = Director::getInstance()->getRunningScene()) scene->setScaleY(1.0f);
}

// Other slider events are ignored. A change takes effect while the ball is still being dragged: 40
// percent sets 0.4.
void SoundSetting::sliderEventSound(Ref* sender, ui::Slider::EventType type) {
    if (type != ui::Slider::EventType::ON_PERCENTAGE_CHANGED) return;
    float p = float(static_cast<ui::Slider*>(sender)->getPercent());
    log("percentSound,%f", p);
    AudioEngine::getInstance()->setEffectsVolume(p / 100.0f);
}

void SoundSetting::sliderEventMusic(Ref* sender, ui::Slider::EventType type) {
    if (type != ui::Slider::EventType::ON_PERCENTAGE_CHANGED) return;
    float p = float(static_cast<ui::Slider*>(sender)->getPercent());
    log("percentSound,%f", p);
    AudioEngine::getInstance()->setBackgroundMusicVolume(p / 100.0f);
}

bool SoundSetting::onTouchesBegan(Touch* touch) {
    Vec2 p = convertTouchToNodeSpace(touch);
    // A button answers only while its pulse is all it runs.
    if (_rate->getBoundingBox().containsPoint(p) && _rate->getNumberOfRunningActions() == 1) {
        AudioEngine::getInstance()->playEffect("btn.mp3");
        plugin::review::show(true);
        _rate->runAction(press());
    }
    // The action count must be read before press() is started, since press() itself changes it.
    if (_share->getBoundingBox().containsPoint(p) && _share->getNumberOfRunningActions() == 1) {
        _share->runAction(press());
        AudioEngine::getInstance()->playEffect("btn.mp3");
        NativeInterface::OpenShareActivityWithScore(0);
    }
    return true;
}

void SoundSetting::onTouchesMoved(Touch*) {}
void SoundSetting::onTouchesEnded(Touch*) {}

void SoundSetting::HomeCallback(Ref*) {
    // The title screen takes touches again from here on, while this panel is still shrinking;
    // onExit later clears the flag once more.
    isParentScene = false;
    _home->runAction(press());
    AudioEngine::getInstance()->playEffect("btn.mp3");
    // RemoveSelf has to come last: the panel shrinks for 0.5 s, and only its removal leads to
    // onExit.
    runAction(Sequence::create(EaseBackInOut::create(ScaleTo::create(0.5f, 0.0f)), RemoveSelf::create()));
}
