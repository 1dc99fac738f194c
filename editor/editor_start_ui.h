#pragma once

#include <string>

#include "scene/base_ui.h"

namespace quorvane {

// The level editor's entry screen (code 39): a level number field ("Level"/"Text") and the
// button "EditorBtn" that opens the editor screen for the typed number. It may be the first
// screen a desktop build shows, so it loads the configuration tables itself while it is built.
// The back key leaves it open.
class EditorStartUI : public BaseUI {
public:
    static EditorStartUI* create(const std::string& layout);

    void initWidgets() override;
    void onTEnd(engine::ui::Widget* widget) override;
    void onTouchKeyBack() override {}
};

}  // namespace quorvane
