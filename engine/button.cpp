/*
 * Builds buttons, loads their three pictures and picks the one to show from the enabled and
 * highlighted states. Only the normal picture is required by the create function that takes names,
 * and only it is passed to adaptToPicture.
 */
#include "engine/button.h"

namespace engine {
namespace ui {

Button* Button::create() {
    auto* button = new Button;
    if (!button->init()) {
        delete button;
        return nullptr;
    }
    button->autorelease();
    return button;
}

Button* Button::create(const std::string& normal, const std::string& pressed, const std::string& disabled,
                       PictureSource source) {
    auto* button = new Button;
    if (!button->init() || !button->loadNormalPicture(normal, source)) {
        delete button;
        return nullptr;
    }
    // The results are ignored on purpose: without these pictures the button can still show its
    // normal one.
    button->loadPressedPicture(pressed, source);
    button->loadDisabledPicture(disabled, source);
    button->autorelease();
    return button;
}

bool Button::init() {
    if (!Widget::init()) return false;
    // Buttons take touches from the start.
    setTouchEnabled(true);
    return true;
}

bool Button::loadInto(Picture& picture, const std::string& name, PictureSource source) {
    // An empty name counts as success, so optional pictures can be left out.
    if (name.empty()) {
        picture.clear();
        return true;
    }
    return picture.load(name, source);
}

bool Button::loadPictures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                          PictureSource source) {
    // Stored separately so that all three loads run; chaining the calls with && would stop at the
    // first failure.
    const bool a = loadNormalPicture(normal, source);
    const bool b = loadPressedPicture(pressed, source);
    const bool c = loadDisabledPicture(disabled, source);
    return a && b && c;
}

bool Button::loadNormalPicture(const std::string& name, PictureSource source) {
    if (!loadInto(normal_, name, source)) return false;
    adaptToPicture(normal_);
    return true;
}

bool Button::loadPressedPicture(const std::string& name, PictureSource source) {
    return loadInto(pressed_, name, source);
}

bool Button::loadDisabledPicture(const std::string& name, PictureSource source) {
    return loadInto(disabled_, name, source);
}

const Picture& Button::getShownPicture() const {
    // Disabled wins over highlighted. Without a disabled picture, a disabled button that is
    // highlighted still shows the pressed one.
    if (!isEnabled() && !disabled_.empty()) return disabled_;
    if (isHighlighted() && !pressed_.empty()) return pressed_;
    return normal_;
}

}  // namespace ui
}  // namespace engine
