/*
 * Runs the brewing slots of the magic school. Each slot's entry in the store moves from unset to
 * running when brew starts it, and from ready to new when this screen notices that it is done;
 * collect then grants the prop and has the next one drawn. initMakePanelInfo builds the panels
 * once and later redraws them from the entries, while onUpdateA refreshes only what time changes.
 * Touches on a slot's button go through act, which picks the step by the entry's state, so the
 * store and not the picture decides what happens.
 */
#include "ui/magic_ui.h"

#include <algorithm>

#include "core/date_time.h"
#include "data/formula.h"
#include "data/local_data.h"
#include "data/magic_school.h"
#include "data/storage_data.h"
#include "engine/action.h"
#include "engine/actions.h"
#include "engine/button.h"
#include "engine/image_view.h"
#include "engine/log.h"
#include "engine/text.h"
#include "engine/ui_layout.h"
#include "game/game_manager.h"
#include "platform/ads_manager.h"
#include "scene/guide_manager.h"
#include "scene/scene_manager.h"
#include "scene/ui_tool.h"
#include "ui/screen_tools.h"

namespace quorvane {

// A panel's resting place and the place it slides to while its slot is renewed, both relative to
// its container.
const engine::Vec2 MagicUI::kPanelAt(550.0f, 0.0f);
const engine::Vec2 MagicUI::kPanelAway(1700.0f, 0.0f);

namespace {

using TouchType = engine::ui::Widget::TouchEventType;

// The pressed look while a slot's button or a potion is held; true on its release.
bool pressedAndReleased(engine::ui::Widget* widget, TouchType type) {
    switch (type) {
        case TouchType::Began:
            UITool::onTouchDown(widget);
            return false;
        case TouchType::Cancelled:
            UITool::onTouchUp(widget);
            return false;
        case TouchType::Ended:
            UITool::onTouchUp(widget);
            return true;
        default:
            return false;
    }
}

const char* const kName = "MagicUI";
const char* const kGetFrame = "magicUI(7).png";
const char* const kMakeFrame = "magicUI(8).png";
const char* const kSpeedFrame = "magicUI(11).png";

void show(engine::Node* node, bool visible) {
    if (node) node->setVisible(visible);
}

engine::Node* child(engine::Node* parent, const char* name) {
    return parent ? parent->findChildByNameDepthFirst(name) : nullptr;
}

void setText(engine::Node* node, const std::string& text) {
    if (auto* label = dynamic_cast<engine::ui::Text*>(node)) label->setString(text);
}

void setButtonFrame(engine::Node* node, const char* frame) {
    auto* button = dynamic_cast<engine::ui::Button*>(node);
    if (!button) return;
    button->loadNormalPicture(frame, engine::ui::PictureSource::SpriteFrame);
    button->loadPressedPicture(frame, engine::ui::PictureSource::SpriteFrame);
}

void setBright(engine::Node* node, bool bright) {
    if (auto* widget = dynamic_cast<engine::ui::Widget*>(node)) widget->setBright(bright);
}

// end - current as "mm:ss"; a finished or broken timer shows 00:00.
std::string timeLeft(const zone::MagicInfo& entry) {
    // An end of 130 and a current of 70 leave 60, shown as 01:00; an end before the current time
    // is raised to 0. The upper bound keeps the cast below within range.
    const double left = std::clamp(entry.timer.end - entry.timer.current, 0.0, 1e9);
    return DateTime::FormatMinute(static_cast<int64_t>(left));
}

std::string text(const char* key) { return LocalData::getInstance()->getText(key); }

}  // namespace

void MagicUI::initWidgets() {
    BaseUI::initWidgets();
    initMakePanelInfo(true);
}

void MagicUI::onClear(bool keepTimeline) {
    BaseUI::onClear(keepTimeline);
    // With the list empty, getMakePanel returns null for any slot, so updates and renewals pass
    // over the panels until they are built again.
    makePanels.clear();
}

// The pointer leads into the store's vector, so it is good only until that vector is resized; look
// it up again rather than keeping it. Null means the slot has no entry.
zone::MagicInfo* MagicUI::entryOf(int slot) const {
    std::vector<zone::MagicInfo>& infos = StorageData::getInstance()->getMagicSchool()->infos;
    if (slot < 0 || static_cast<size_t>(slot) >= infos.size()) return nullptr;
    return &infos[static_cast<size_t>(slot)];
}

engine::Node* MagicUI::getMakePanel(int slot) const {
    if (slot < 0 || static_cast<size_t>(slot) >= makePanels.size() || !makePanels[static_cast<size_t>(slot)]) {
        return nullptr;
    }
    // The list holds the containers from the screen's layout; the loaded panel is the child
    // inside, found by the name that initMakePanelInfo gave it.
    return makePanels[static_cast<size_t>(slot)]->getChildByName("MakePanel");
}

// With `first` it loads the panels, logs missing parts and adds the touch listeners; without it,
// it only redraws the panels that exist. It can therefore be called after any change to an entry.
void MagicUI::initMakePanelInfo(bool first) {
    StorageData* storage = StorageData::getInstance();
    const zone::MagicSchool* school = storage->getMagicSchool();
    const bool locked = school->state == StateLocked;
    engine::Node* down = first ? screens::findNode(uiPanel, "DownPanel", kName) : child(uiPanel, "DownPanel");
    show(first ? screens::findNode(down, "Locked", kName) : child(down, "Locked"), locked);
    // A slot whose container or panel cannot be found is skipped below and must not keep an old
    // pointer.
    if (first) makePanels.assign(kSlots, nullptr);

    for (int s = 0; s < kSlots; ++s) {
        engine::Node* panel = nullptr;
        if (first) {
            const std::string name = "MakePanel_" + std::to_string(s);
            engine::Node* container = screens::findNode(uiPanel, name.c_str(), kName);
            if (!container) continue;
            panel = UITool::loadCsb(kMakeFile);
            if (!panel) {
                engine::log("%s: no %s", kName, kMakeFile);
                continue;
            }
            panel->setName("MakePanel");
            makePanels[static_cast<size_t>(s)] = container;
        } else {
            panel = getMakePanel(s);
            if (!panel) continue;
        }
        engine::Node* makeNode = child(panel, "MakeNode");
        engine::Node* button = child(panel, "MakeBtn");
        engine::Node* timer = child(button, "Timer");
        engine::Node* videoTip = child(button, "VideoTip");
        if (first) {
            panel->setPosition(kPanelAt);
            makePanels[static_cast<size_t>(s)]->addChild(panel);
            UITool::playAnimation(kVideoFile, "idle", videoTip, nullptr, true);
            // Added on the first pass only, because later passes reuse the same button. The
            // listener learns the slot from the tag set further down.
            if (auto* widget = dynamic_cast<engine::ui::Widget*>(button)) {
                addTouchListener(widget, [this](engine::ui::Widget* w, TouchType type) { onMakeTouch(w, type); });
            }
        }
        zone::MagicInfo* entry = entryOf(s);
        // A slot without an entry brews nothing: it shows nothing.
        panel->setVisible(entry != nullptr);
        if (!entry) continue;

        const zone::Formula* formula = LocalData::getInstance()->getFormula(entry->name);
        UITool::loadImageView(child(makeNode, "Icon"), entry->name + ".png", true,
                              engine::ui::PictureSource::SpriteFrame);
        bool enough = formula != nullptr && formula->time > 0;  // a formula of no time brews nothing
        // Without a formula no ingredient is shown, and `enough` is already false.
        const size_t shown = formula ? std::min<size_t>(formula->potions.size(), kIngredients) : 0;
        for (size_t j = 0; j < static_cast<size_t>(kIngredients); ++j) {
            engine::Node* ingredient = child(panel, ("PotionInfo_" + std::to_string(j)).c_str());
            // A formula with fewer ingredients leaves the rest of the row empty.
            show(ingredient, j < shown);
            if (j >= shown) continue;
            const zone::Potion& potion = formula->potions[j];
            engine::Node* icon = child(ingredient, "Icon");
            // Set on every pass: the slot's formula changes while the icon and its listener stay,
            // and the touch reads the potion from this tag.
            if (icon) icon->setTag(potion.id);
            if (first) {
                if (auto* widget = dynamic_cast<engine::ui::Widget*>(icon)) {
                    addTouchListener(widget, [this](engine::ui::Widget* w, TouchType type) { onPotionTouch(w, type); });
                }
            }
            const Item* item = storage->getItem(potion.name);
            const int have = item ? item->amount : 0;
            // Having 2 of a potion that needs 3 shows "2/3" with the Empty picture, and one such
            // potion is enough to dim the button.
            const bool lacking = have < potion.amount;
            if (lacking) enough = false;
            UITool::loadImageView(icon, potion.name + (lacking ? "Empty.png" : ".png"), true,
                                  engine::ui::PictureSource::SpriteFrame);
            setText(child(ingredient, "NeedInfo"), std::to_string(have) + "/" + std::to_string(potion.amount));
        }
        // While a guide runs, the first slot looks ready whatever the stock; brew passes the
        // matching flag to tryMake.
        if (s == 0 && GuideManager::getInstance()->isGuiding(-1)) enough = true;

        if (button) button->setTag(s);
        // Undoes the dimming of an earlier pass, since only the unset state below dims the button.
        setBright(button, true);
        // These defaults serve the ready and new states, where the brew waits to be collected; the
        // other two states replace them.
        const char* frame = kGetFrame;
        const char* key = "Get";
        show(timer, false);
        switch (entry->state) {
            case StateUnset:
                if (makeNode) {
                    // Ends the idle clip of a brew that has just been collected before the picture
                    // is reset.
                    makeNode->stopAllActions();
                    UITool::playAnimation(kPropFile, "reset", makeNode, nullptr, false);
                }
                // Changes the look only. A dimmed button still reaches brew, where tryMake
                // decides.
                setBright(button, enough);
                key = "Make";
                frame = kMakeFrame;
                show(videoTip, false);
                break;
            case StateRunning:
                show(videoTip, true);
                show(timer, true);
                frame = kSpeedFrame;
                setText(timer, timeLeft(*entry));
                key = "Speed";
                break;
            case StateReady:
                entry->state = StateNew;
                show(videoTip, false);
                break;
            case StateNew:
                show(videoTip, false);
                // A freshly built panel has no clip running yet, so a brew that was finished
                // earlier needs it started here.
                if (first) UITool::playAnimation(kPropFile, "idle", makeNode, nullptr, true);
                break;
            default:
                break;
        }
        setButtonFrame(button, frame);
        setText(child(button, "Info"), text(key));
        show(button, !locked);
    }
}

void MagicUI::onUpdateA(float dt) {
    BaseUI::onUpdateA(dt);
    for (int s = 0; s < kSlots; ++s) {
        engine::Node* panel = getMakePanel(s);
        zone::MagicInfo* entry = entryOf(s);
        if (!panel || !entry) continue;
        engine::Node* button = child(panel, "MakeBtn");
        engine::Node* timer = child(button, "Timer");
        engine::Node* videoTip = child(button, "VideoTip");
        switch (entry->state) {
            case StateRunning:
                show(videoTip, true);
                show(timer, true);
                setText(timer, timeLeft(*entry));
                break;
            // Turning ready into new right away makes this branch run once for each brew;
            // otherwise the clip would restart on every update.
            case StateReady:
                UITool::playAnimation(kPropFile, "idle", child(panel, "MakeNode"), nullptr, true);
                show(timer, false);
                show(videoTip, false);
                entry->state = StateNew;
                setButtonFrame(button, kGetFrame);
                setText(child(button, "Info"), text("Get"));
                break;
            case StateNew:
                show(timer, false);
                show(videoTip, false);
                break;
            default:
                break;
        }
    }
}

void MagicUI::onMakeTouch(engine::ui::Widget* widget, TouchType type) {
    if (!widget || !isTouchAvailable()) return;
    if (pressedAndReleased(widget, type)) act(widget->getTag());
}

void MagicUI::act(int slot) {
    const zone::MagicInfo* entry = entryOf(slot);
    if (!entry) return;
    // A ready brew falls to the default and ignores the touch; it can be collected as soon as an
    // update has turned it into new.
    switch (entry->state) {
        case StateNew:
            collect(slot);
            break;
        case StateRunning:
            speed(slot);
            break;
        case StateUnset:
            brew(slot);
            break;
        default:
            break;
    }
}

void MagicUI::collect(int slot) {
    StorageData* storage = StorageData::getInstance();
    zone::MagicInfo* entry = entryOf(slot);
    // Copied, because randomMagicMake below gives the same entry its next prop and the grant needs
    // the old name.
    const std::string brewed = entry->name;
    // The slot's next prop is drawn now and written with the grant, in one write: a restart finds
    // the slot renewed, never the brew to collect again. The move only shows it.
    storage->randomMagicMake(slot);
    storage->saveStorage(MagicSchoolSection, false);
    GameManager::getInstance()->addItem(brewed, 1, kSource);
    storage->onFlush();
    getMake(slot);
    pushUI(UiIntent("exit", std::string(), std::string(), UiIntent::kDefaultZ, 0, GetItemFlag, PushAtStart), OpenState);
}

void MagicUI::getMake(int slot) {
    engine::Node* panel = getMakePanel(slot);
    if (!panel) return;
    // Stops a renewal that is still running, so that two do not pull the panel at once. The new
    // one starts from wherever the panel is and still ends at kPanelAt.
    panel->stopActionByTag(kRenewTag);
    engine::Action* renew = engine::Sequence::create({engine::MoveTo::create(kRenewMove, kPanelAway),
                                                      engine::CallFunc::create([this] { initMakePanelInfo(false); }),
                                                      engine::MoveTo::create(kRenewMove, kPanelAt)});
    renew->setTag(kRenewTag);
    panel->runAction(renew);
}

bool MagicUI::speedUp(int slot, const std::string& name) {
    StorageData* storage = StorageData::getInstance();
    std::vector<zone::MagicInfo>& infos = storage->getMagicSchool()->infos;
    if (slot < 0 || static_cast<size_t>(slot) >= infos.size()) return false;
    zone::MagicInfo& entry = infos[static_cast<size_t>(slot)];
    // The video takes time, and the slot may have finished or been renewed meanwhile. Without the
    // name test the reward could shorten a different brew.
    if (entry.state != StateRunning || entry.name != name) return false;
    entry.timer.end -= kSpeedSeconds;
    // Less than a second left counts as finished: if the cut moves the end from 1000 to 400 while
    // current is 990, current becomes 400 too and the time left is exactly 0, not negative.
    if (entry.timer.end - entry.timer.current < 1.0) entry.timer.current = entry.timer.end;
    storage->saveMagicSchool();
    return true;
}

// Expects a slot that has an entry, which act has checked. The name is copied because the answer
// arrives later, when the entry may hold another brew.
void MagicUI::speed(int slot) {
    const std::string name = entryOf(slot)->name;
    screens::requestVideo(
        this, AdsManager::kSpeed,
        [this, slot, name](int result) {
            setUIState(ReadyState);
            if (result == AdsManager::kVideoEarned && speedUp(slot, name)) initMakePanelInfo(false);
        },
        [slot, name](int result) {
            if (result == AdsManager::kVideoEarned) speedUp(slot, name);
        });
}

void MagicUI::brew(int slot) {
    GuideManager* guides = GuideManager::getInstance();
    // Read before onStep, which may end the guide; tryMake below still has to know that this brew
    // was the guided one.
    const bool guiding = guides->isGuiding(-1);
    if (guiding) guides->onStep([] {});
    StorageData* storage = StorageData::getInstance();
    zone::MagicInfo* entry = entryOf(slot);
    const int seconds = storage->tryMake(entry->name, guiding && slot == 0);
    // Zero means that no brew was started, so the entry stays unset and nothing is saved.
    if (seconds == 0) return;
    const int64_t now = DateTime::SystemTime();
    entry->state = StateRunning;
    entry->timer.start = static_cast<double>(now);
    entry->timer.current = static_cast<double>(now);
    // With now at 1000 and 90 seconds, the end is 1090 and the button shows 01:30. A negative
    // duration counts as 0, so the end never lies before the start.
    entry->timer.end = static_cast<double>(now + std::max(seconds, 0));
    storage->saveMagicSchool();
    initMakePanelInfo(false);
}

void MagicUI::onPotionTouch(engine::ui::Widget* widget, TouchType type) {
    if (!widget || !isTouchAvailable()) return;
    if (pressedAndReleased(widget, type)) openPotionInfo(widget->getTag());
}

void MagicUI::openPotionInfo(int id) {
    // The number comes from a widget's tag, so it is checked before it is used to look up a name.
    if (!isItemID(id)) {
        engine::log("%s: %d is no item; no potion info", kName, id);
        return;
    }
    pushUI(UiIntent(std::string(), std::string(), itemName(id), UiIntent::kDefaultZ, 0, PotionInfoFlag, PushAtStart),
           OpenState);
}

void MagicUI::onTEnd(engine::ui::Widget* widget) {
    BaseUI::onTEnd(widget);
    if (UITool::isEqualString(widget->getName(), "ExitBtn")) {
        // Potion widgets that report through the screen's own touch handling are told apart by
        // their tag range and open the same pop-up as onPotionTouch.
        onTouchKeyBack();
    } else if (widget->getTag() >= kFirstPotionTag && widget->getTag() <= kLastPotionTag) {
        openPotionInfo(widget->getTag());
    }
}

void MagicUI::onShowUI(const UiIntent& intent) {
    // Only a level number is a level: the item name or any other text just shows this screen again.
    const int level = screens::parseInt(intent.param, -1);
    if (level >= 1 && level <= StorageData::kLevelCount) {
        // "12" puts the start screen of level 12 in the queue and closes this one without showing
        // it again. The queueing comes before the exit. Text that is no number becomes -1 and
        // fails the range test, as does 0.
        SceneManager::getInstance()->insertUiItent(LevelFlag, PushAtStart, UiIntent::kDefaultZ, std::to_string(level));
        onExitUI("exit");
        return;
    }
    BaseUI::onShowUI(intent);
}

}  // namespace quorvane
