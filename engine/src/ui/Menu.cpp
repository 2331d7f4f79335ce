/*
 * Turns touches into item callbacks and lays items out in a column or a row. A menu follows one
 * press at a time: the began handler picks an item with itemAt and stores it with the touch id,
 * the moved handler switches its highlight, and the ended handler fires it only if the finger is
 * still on it. letGo is the common way out of a press, used on end, cancel, disable and exit. The
 * enabled and selected flags of an item decide which of its pictures is drawn.
 */
#include "eng/Menu.h"

#include <nlohmann/json.hpp>

#include "eng/Director.h"
#include "eng/Renderer.h"
#include "eng/Touch.h"
#include "ui/UiCommon.h"

namespace eng {

// --- MenuItem ------------------------------------------------------------------------------

MenuItem::MenuItem() {
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setCascadeOpacityEnabled(true);
}

void MenuItem::setEnabled(bool enabled) {
    _enabled = enabled;
    // Clears the highlight at once instead of waiting for the next touch event. A press in
    // progress cannot fire either, because itemAt skips disabled items.
    if (!enabled) unselected();
}

void MenuItem::activate() {
    if (!_enabled || !_callback) return;
    RefPtr<MenuItem> keep(this);  // the callback may remove the item (or its whole scene)
    // Running a copy lets the callback replace or clear _callback without destroying the function
    // object that is executing.
    Callback callback = _callback;
    callback(this);
}

void MenuItem::describe(nlohmann::ordered_json& fields) const { fields["enabled"] = _enabled; }

// --- MenuItemImage ---------------------------------------------------------------------------

MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                     const Callback& callback) {
    return create(normalFile, selectedFile, "", callback);
}

MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                     const std::string& disabledFile, const Callback& callback) {
    auto* item = new MenuItemImage();
    item->setNormalImage(normalFile);
    item->setSelectedImage(selectedFile);
    item->setDisabledImage(disabledFile);
    item->_callback = callback;
    item->autorelease();
    return item;
}

void MenuItemImage::setNormalImage(const std::string& file) {
    _normal = WidgetPicture::load(file);
    // The size comes from the normal picture alone and is also the touch area. Without a texture
    // it is zero, and Menu::itemAt passes the item over.
    setContentSize(_normal.texture ? _normal.texture->getContentSize() : Size());
}

void MenuItemImage::setSelectedImage(const std::string& file) { _selectedImage = WidgetPicture::load(file); }
void MenuItemImage::setDisabledImage(const std::string& file) { _disabledImage = WidgetPicture::load(file); }

const WidgetPicture& MenuItemImage::current() const {
    // Disabled is tested before selected, and a state whose picture has no texture falls through
    // to the next test.
    if (!_enabled && _disabledImage.texture) return _disabledImage;
    if (_selected && _selectedImage.texture) return _selectedImage;
    return _normal;
}

const std::string& MenuItemImage::getCurrentImageName() const { return current().file; }

void MenuItemImage::draw(Renderer* renderer, const AffineTransform& transform, uint8_t opacity) {
    const WidgetPicture& img = current();
    if (!renderer || !img.texture) return;
    // Pictures of another size than the normal one are centred on the item.
    Size size = img.texture->getContentSize();
    // A 120 x 50 picture on a 100 x 40 item gets the offset (-10, -5), so it overhangs equally on
    // opposite sides.
    AffineTransform local{
        1.0f, 0.0f, 0.0f, 1.0f, (_contentSize.width - size.width) * 0.5f, (_contentSize.height - size.height) * 0.5f};
    renderer->drawTexture(img.texture.get(), Rect(Vec2::ZERO, size), transform.after(local), _color, opacity, false,
                          false);
}

void MenuItemImage::describe(nlohmann::ordered_json& fields) const {
    MenuItem::describe(fields);
    fields["texture"] = getCurrentImageName();
}

// --- Menu ------------------------------------------------------------------------------------

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    auto* menu = new Menu();
    if (!menu->init()) {
        delete menu;
        return nullptr;
    }
    // Null entries are skipped, so a list with gaps is accepted.
    for (MenuItem* item : items)
        if (item) menu->addChild(item);
    menu->autorelease();
    return menu;
}

bool Menu::init() {
    Director* director = Director::getInstance();
    Size win = director->getWinSize();
    setContentSize(win);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    // With the anchor left out of positioning, the menu's origin sits in the middle of the window.
    // The align functions rely on this when they spread items around (0, 0).
    setIgnoreAnchorPointForPosition(true);
    setPosition(win.width * 0.5f, win.height * 0.5f);
    setCascadeOpacityEnabled(true);

    _listener = RefPtr<EventListenerTouchOneByOne>(EventListenerTouchOneByOne::create());
    // The handlers hold a plain this, so they are valid only while the menu is alive.
    _listener->onTouchBegan = [this](Touch* t) { return onTouchBegan(t); };
    _listener->onTouchMoved = [this](Touch* t) { onTouchMoved(t); };
    _listener->onTouchEnded = [this](Touch* t) { onTouchEnded(t); };
    _listener->onTouchCancelled = [this](Touch* t) { onTouchCancelled(t); };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(_listener.get(), this);
    return true;
}

void Menu::setEnabled(bool enabled) {
    _enabled = enabled;
    if (!enabled) letGo();
}

// Tested when a touch begins and again when it ends, since the menu can be hidden or disabled in
// between.
bool Menu::shown() const { return _enabled && detail::isShownInTree(this); }

MenuItem* Menu::itemAt(const Touch* touch) const {
    const auto& kids = getChildren();
    // Front-most first: the reverse of drawing order.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        // Hidden and disabled items let touches through, so one in front does not block an enabled
        // item behind it.
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        const Size& s = item->getContentSize();
        if (s.width <= 0.0f || s.height <= 0.0f) continue;
        if (Rect(Vec2::ZERO, s).containsPoint(item->convertTouchToNodeSpace(touch))) return item;
    }
    return nullptr;
}

// May be called with nothing pressed. A _finger of -1 means that no touch is being followed.
void Menu::letGo() {
    if (_pressed) _pressed->unselected();
    _pressed.reset();
    _finger = -1;
}

bool Menu::onTouchBegan(Touch* touch) {
    // A second finger is refused while the first one holds the menu.
    if (_finger >= 0 || !shown()) return false;
    MenuItem* item = itemAt(touch);
    if (!item) return false;
    _finger = touch->getId();
    // The reference keeps the item valid until letGo, even if it is removed from the menu during
    // the press.
    _pressed = RefPtr<MenuItem>(item);
    item->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch) {
    if (touch->getId() != _finger || !_pressed) return;
    // Sliding onto another item counts as leaving: the press is not handed over, and coming back
    // highlights the first item again.
    bool on = itemAt(touch) == _pressed.get();
    if (on && !_pressed->isSelected())
        _pressed->selected();
    else if (!on && _pressed->isSelected())
        _pressed->unselected();
}

void Menu::onTouchEnded(Touch* touch) {
    if (touch->getId() != _finger) return;
    RefPtr<MenuItem> item = _pressed;
    // Decided before letGo, which clears the selection tested here. The parent test rejects an
    // item that was removed from this menu during the press.
    bool fire = item && item->isSelected() && item->getParent() == this && shown() && itemAt(touch) == item.get();
    // The press is cleared before the callback runs, so code that disables or removes the menu
    // from there finds nothing pressed. The local reference carries the item across this call.
    letGo();
    if (fire) item->activate();
}

void Menu::onTouchCancelled(Touch* touch) {
    if (touch->getId() == _finger) letGo();
}

void Menu::onExit() {
    // Without this, a menu leaving in mid-press would keep its finger id and refuse touches after
    // coming back.
    letGo();
    Node::onExit();
}

// --- layout ----------------------------------------------------------------------------------

void Menu::alignItemsVertically(float padding) {
    // Starts at -padding because the loop adds one padding per child, one more than there are
    // gaps. Heights 40 and 60 with padding 10 give 110, so y starts at 55 and the children land at
    // 35 and -25. These are centres, which suits items anchored in their middle.
    float height = -padding;
    for (Node* child : getChildren()) height += child->getContentSize().height * child->getScaleY() + padding;
    float y = height * 0.5f;
    for (Node* child : getChildren()) {
        float h = child->getContentSize().height * child->getScaleY();
        child->setPosition(0.0f, y - h * 0.5f);
        y -= h + padding;
    }
}

// The same scheme from left to right: widths 40 and 60 with padding 10 give x positions -35 and
// 25.
void Menu::alignItemsHorizontally(float padding) {
    float width = -padding;
    for (Node* child : getChildren()) width += child->getContentSize().width * child->getScaleX() + padding;
    float x = -width * 0.5f;
    for (Node* child : getChildren()) {
        float w = child->getContentSize().width * child->getScaleX();
        child->setPosition(x + w * 0.5f, 0.0f);
        x += w + padding;
    }
}

}  // namespace eng
