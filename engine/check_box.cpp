/*
 * Creates check boxes that take touches from init on and flip their state with each click.
 */
#include "engine/check_box.h"

namespace engine {
namespace ui {

CheckBox* CheckBox::create() {
    auto* box = new CheckBox;
    if (!box->init()) {
        delete box;
        return nullptr;
    }
    box->autorelease();
    return box;
}

bool CheckBox::init() {
    if (!Widget::init()) return false;
    setTouchEnabled(true);
    return true;
}

void CheckBox::onClicked() {
    selected_ = !selected_;
    if (selectCallback_) {
        // The copy keeps the callable alive if the listener replaces it.
        SelectCallback callback = selectCallback_;
        callback(this, selected_);
    }
}

}  // namespace ui
}  // namespace engine
