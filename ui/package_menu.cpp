/*
 * Builds the tagged entries of a package menu and answers their touches. addMenu puts a layout
 * into the list and, for the two offers, hangs an animated picture in it that starts on "idle1".
 * Finished clips reach the onClip callback, and cycleClips, when passed as that callback, starts
 * the clip that follows. The flag stored as the entry's tag comes back through onMenuTouch to the
 * open callback. The pictures are held by the caller's two pointers until disposeDisplay empties
 * them.
 */
#include "ui/package_menu.h"

#include <string>
#include <utility>

#include "engine/event_dispatcher.h"
#include "engine/list_view.h"
#include "engine/skeletal_armature.h"
#include "engine/ui_layout.h"
#include "platform/iap_manager.h"
#include "scene/base_ui.h"
#include "scene/sound_manager.h"
#include "scene/ui_tool.h"
#include "ui/screen_tools.h"

namespace quorvane::packages {

void addMenu(engine::ui::ListView* list, UIFlag flag, float size, const char* screen,
             engine::skeletal::ArmatureDisplay*& starter, engine::skeletal::ArmatureDisplay*& special,
             engine::ui::Widget::TouchCallback onTouch,
             std::function<void(const engine::skeletal::EventObject&)> onClip) {
    // No offer that cannot be bought.
    if (!IapManager::getInstance()->isAllowIap() || !list) return;
    // The tag is the entry's identity, so a second call with the same flag changes nothing.
    if (list->getItemByTag(flag)) return;
    engine::ui::Layout* entry = engine::ui::Layout::create();
    if (!entry) return;
    entry->setContentSize(engine::Size(size, size));
    entry->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    entry->setTouchEnabled(true);
    entry->setTag(flag);
    entry->setTouchCallback(std::move(onTouch));
    list->insertItem(entry, 0);

    const bool isStarter = flag == StarterPackFlag;
    if (!isStarter && flag != SpecialPackFlag) return;
    engine::skeletal::ArmatureDisplay*& field = isStarter ? starter : special;
    // A picture still held by the caller is not built again; disposeDisplay has to null the
    // pointer first.
    if (field) return;
    field = screens::buildArmature(isStarter ? "StarterPack" : "SpecialPack", screen);
    if (!field) return;
    // This reference belongs to the caller's pointer, apart from the parent's own; disposeDisplay
    // gives it back.
    field->retain();
    field->getAnimation()->setTimeScale(1.0f);
    field->getAnimation()->play("idle1", 2);
    field->setPosition(isStarter ? engine::Vec2(70.0f, 70.0f) : engine::Vec2(60.0f, 60.0f));
    field->getEventDispatcher()->setEnabled(true);
    field->addEventListener(engine::skeletal::EventObject::kComplete, std::move(onClip));
    entry->addChild(field);
}

void cycleClips(const engine::skeletal::EventObject& event) {
    engine::skeletal::ArmatureDisplay* display = event.armature;
    if (!display) return;
    engine::skeletal::Animation* animation = display->getAnimation();
    const std::string& clip = event.animationName;
    if (clip == "idle1" || clip == "idle2") {
        animation->setTimeScale(1.5f);
        animation->play(clip == "idle1" ? "change1" : "change2", 1);
    } else if (clip == "change1" || clip == "change2") {
        // Back to normal speed after the 1.5 of the change clip, or the idle look would run fast
        // too.
        animation->setTimeScale(1.0f);
        animation->play(clip == "change1" ? "idle2" : "idle1", 3);
    }
}

void onMenuTouch(engine::ui::Widget* sender, TouchType type, const std::function<void(UIFlag)>& open) {
    if (!sender) return;
    switch (type) {
        case TouchType::Began:
            UITool::onTouchDown(sender);
            SoundManager::getInstance()->playSound(BaseUI::kClickSound);
            break;
        case TouchType::Ended:
            UITool::onTouchUp(sender);
            open(static_cast<UIFlag>(sender->getTag()));
            break;
        case TouchType::Cancelled:
            UITool::onTouchUp(sender);
            break;
        case TouchType::Moved:
            break;
    }
}

void disposeDisplay(engine::skeletal::ArmatureDisplay*& display) {
    if (!display) return;
    display->removeFromParent();
    display->dispose();
    // Nulling through the reference turns a second call into a no-op and lets addMenu build the
    // picture anew.
    engine::releaseAndNull(display);
}

}  // namespace quorvane::packages
