// Menus: touchable image buttons grouped in a node that handles their touches.
//
//   auto* home = MenuItemImage::create("btn_home.png", "btn_home.png",
//                                      [this](Ref* sender) { onHome(sender); });
//   home->setPosition(512, 141);
//   Menu* menu = Menu::create(home);
//   menu->setPosition(0, 0);          // items are placed in the menu's space
//   layer->addChild(menu, 20);
//
// The menu has the window's size; like a layer, its position is its bottom-left corner,
// and it starts at the window's centre. It listens to single touches with scene-graph
// priority and claims a touch only when it lands on an enabled, visible item while the
// menu is enabled and shown; it follows one finger at a time. The item shows its selected
// picture while the finger is on it, goes back to normal when the finger moves off it or
// the touch is cancelled, and fires its callback when the finger is lifted on it.
// Opacity cascades from the menu to its items.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "eng/Node.h"
#include "eng/Texture.h"
#include "eng/WidgetPicture.h"

namespace eng {

class EventListenerTouchOneByOne;

/// An entry of a menu: something with a callback that a finger can press.
class MenuItem : public Node {
public:
    using Callback = std::function<void(Ref* sender)>;

    const char* getTypeName() const override { return "MenuItem"; }
    void setCallback(const Callback& callback) { _callback = callback; }
    /// A disabled item ignores touches (and shows its disabled picture, if any).
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return _enabled; }
    /// True while a finger is on the item.
    bool isSelected() const { return _selected; }

    /// Called by the menu: a finger came onto the item / left it.
    virtual void selected() { _selected = true; }
    virtual void unselected() { _selected = false; }
    /// Called by the menu when the finger is lifted on the item: fires the callback.
    virtual void activate();

    void describe(nlohmann::ordered_json& fields) const override;

protected:
    MenuItem();
    Callback _callback;
    bool _enabled = true;
    bool _selected = false;
};

/// A menu item drawn with pictures: normal, selected (finger on it) and disabled.
class MenuItemImage : public MenuItem {
public:
    /// The item's size is the normal picture's; an empty selected or disabled name means
    /// the normal picture is shown in that state.
    static MenuItemImage* create(const std::string& normalFile, const std::string& selectedFile,
                                 const Callback& callback = nullptr);
    static MenuItemImage* create(const std::string& normalFile, const std::string& selectedFile,
                                 const std::string& disabledFile, const Callback& callback);

    void setNormalImage(const std::string& file);
    void setSelectedImage(const std::string& file);
    void setDisabledImage(const std::string& file);
    /// File name of the picture shown now ("" when it is missing).
    const std::string& getCurrentImageName() const;

    void draw(Renderer* renderer, const AffineTransform& transform, uint8_t opacity) override;
    void describe(nlohmann::ordered_json& fields) const override;

private:
    MenuItemImage() = default;
    const WidgetPicture& current() const;

    WidgetPicture _normal, _selectedImage, _disabledImage;
};

class Menu : public Node {
public:
    static Menu* create() { return createWithArray({}); }
    /// A menu of the given items, in drawing order.
    template <class... More>
    static Menu* create(MenuItem* first, More*... more) {
        return createWithArray({first, static_cast<MenuItem*>(more)...});
    }
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    const char* getTypeName() const override { return "Menu"; }

    /// A disabled menu claims no touches.
    void setEnabled(bool enabled);
    bool isEnabled() const { return _enabled; }
    /// Stacks the items top to bottom, centred on the menu's origin, `padding` apart.
    void alignItemsVertically(float padding = 5.0f);
    /// Lines the items up left to right, centred on the menu's origin, `padding` apart.
    void alignItemsHorizontally(float padding = 5.0f);
    /// The item the current finger pressed (null when no finger is on the menu).
    MenuItem* getPressedItem() const { return _pressed.get(); }

    void onExit() override;

protected:
    Menu() = default;
    bool init() override;

private:
    MenuItem* itemAt(const Touch* touch) const;
    bool shown() const;
    void letGo();
    bool onTouchBegan(Touch* touch);
    void onTouchMoved(Touch* touch);
    void onTouchEnded(Touch* touch);
    void onTouchCancelled(Touch* touch);

    bool _enabled = true;
    int _finger = -1;  // id of the finger the menu follows
    RefPtr<MenuItem> _pressed;
    RefPtr<EventListenerTouchOneByOne> _listener;
};

}  // namespace eng
