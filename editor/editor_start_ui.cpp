/*
 * Loads the configuration tables while the entry screen is built, then passes the typed level text
 * to the editor screen when its button is released.
 */
#include "editor/editor_start_ui.h"

#include "data/local_data.h"
#include "engine/text.h"
#include "engine/ui_layout.h"

namespace quorvane {

EditorStartUI* EditorStartUI::create(const std::string& layout) { return createScreen<EditorStartUI>(layout); }

void EditorStartUI::initWidgets() {
    BaseUI::initWidgets();
    LocalData* tables = LocalData::getInstance();
    // Each stage moves on by one; once complete it stays so.
    for (int stage = 0; tables && !tables->isComplete() && stage < LocalData::kStageCount; ++stage) tables->onLoad();
}

void EditorStartUI::onTEnd(engine::ui::Widget* widget) {
    if (!widget || widget->getName() != "EditorBtn") return;
    engine::Node* panel = uiPanel ? static_cast<engine::Node*>(uiPanel) : root;
    engine::Node* level = panel ? panel->findChildByNameDepthFirst("Level") : nullptr;
    auto* field = level ? dynamic_cast<engine::ui::TextField*>(level->findChildByNameDepthFirst("Text")) : nullptr;
    // A missing node or field gives an empty string, and the editor is still opened with it.
    const std::string typed = field ? field->getString() : std::string();
    pushUI(UiIntent("hide", "show", typed, UiIntent::kDefaultZ, 0, EditorLevelFlag, PushAtEnd), HideState);
}

}  // namespace quorvane
