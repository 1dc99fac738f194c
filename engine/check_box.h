#pragma once

#include <functional>

#include "engine/widget.h"

namespace engine {
namespace ui {

// A box that a click selects or clears.
class CheckBox : public Widget {
public:
    using SelectCallback = std::function<void(CheckBox* sender, bool selected)>;

    static CheckBox* create();
    bool init() override;

    // Setting it in code calls no listener.
    void setSelected(bool selected) { selected_ = selected; }
    bool isSelected() const { return selected_; }
    // Called after a click has changed the state.
    void setSelectCallback(SelectCallback callback) { selectCallback_ = std::move(callback); }

protected:
    CheckBox() = default;
    void onClicked() override;

private:
    bool selected_ = false;
    SelectCallback selectCallback_;
};

}  // namespace ui
}  // namespace engine
