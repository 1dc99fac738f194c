/*
 * Fills a pop-up with the details of one item and sends a result back through the parameter that
 * named it. The parameter is read once the enter transition is over, so the item's name must still
 * be in it then. Both ways out overwrite it before the base class closes the screen.
 */
#include "ui/potion_info_ui.h"

#include "data/json_tool.h"
#include "data/local_data.h"
#include "data/storage_data.h"
#include "engine/text.h"
#include "scene/ui_tool.h"
#include "ui/screen_tools.h"

namespace quorvane {

namespace {
const char* const kName = "PotionInfoUI";
}

void PotionInfoUI::initWidgets() {
    BaseUI::initWidgets();
    if (engine::Node* go = screens::findNode(infoPanel, "GoBtn", kName)) UITool::playJellyEffectA(go, 2.0f, 0.05f);
}

void PotionInfoUI::onEnterTransitionCallback() {
    BaseUI::onEnterTransitionCallback();
    const std::string& item = fromIntent.param;
    if (item.empty()) return;
    const rapidjson::Value& info = LocalData::getInstance()->getItemInfo(item);
    // The picture is a sprite frame named after the item: an item "abc" shows "abc.png".
    UITool::loadImageView(screens::findNode(infoPanel, "Icon", kName), item + ".png", true,
                          engine::ui::PictureSource::SpriteFrame);
    if (auto* text = screens::find<engine::ui::Text>(infoPanel, "Info", kName)) {
        text->setString(JsonTool::GetString(info, "info", ""));
    }
    if (auto* text = screens::find<engine::ui::Text>(infoPanel, "Name", kName)) {
        text->setString(JsonTool::GetString(info, "name", ""));
    }
    if (engine::Node* go = screens::findNode(infoPanel, "GoBtn", kName)) UITool::playJellyEffectA(go, 1.5f, 0.05f);
}

void PotionInfoUI::onTEnd(engine::ui::Widget* widget) {
    BaseUI::onTEnd(widget);
    const std::string& name = widget->getName();
    if (UITool::isEqualString(name, "ExitBtn")) {
        onTouchKeyBack();
    } else if (UITool::isEqualString(name, "GoBtn")) {
        // Set before onExitUI, so the level has replaced the item's name by the time the screen
        // starts to close.
        fromIntent.param = std::to_string(StorageData::getInstance()->getUnlockLevel());
        onExitUI("exit");
    }
}

void PotionInfoUI::onTouchKeyBack() {
    // Checked before the clearing: a press that is ignored must leave the parameter untouched.
    if (!isTouchAvailable()) return;
    // The item's name must not come back as a result.
    fromIntent.param.clear();
    BaseUI::onTouchKeyBack();
}

// --- MagicMapUI ------------------------------------------------------------------------------

void MagicMapUI::initWidgets() { BaseUI::initWidgets(); }

void MagicMapUI::onTEnd(engine::ui::Widget* widget) { BaseUI::onTEnd(widget); }

}  // namespace quorvane
