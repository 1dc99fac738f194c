/*
 * Prepares a level and starts it. The level number comes in with the intent and is read when the
 * enter transition begins; the prop choices are kept in the game manager's gameInfo, so they
 * outlive the screen. Play takes a heart, lets it fly to the button, waits and then calls
 * gotoGame, which restarts the board or changes the place. startPending_ and heartSpent_ follow
 * that path, so that a start that fails or is cut short gives the heart back once.
 */
#include "ui/level_ui.h"

#include <cstdlib>
#include <memory>

#include "core/root_object.h"
#include "data/local_data.h"
#include "data/storage_data.h"
#include "engine/actions.h"
#include "engine/event_dispatcher.h"
#include "engine/particle_system.h"
#include "engine/skeletal_armature.h"
#include "engine/text.h"
#include "game/bubble.h"
#include "game/cat.h"
#include "game/game_manager.h"
#include "platform/ads_manager.h"
#include "scene/guide_manager.h"
#include "scene/scene_manager.h"
#include "scene/sound_manager.h"
#include "scene/ui_tool.h"
#include "ui/screen_tools.h"

namespace quorvane {

namespace {
const char* const kName = "LevelUI";
const char* const kBadgeFile = "prefabs/VideoNode.csb";
const char* const kHeartFx = "fx/fx_heart.plist";
constexpr int kLevelGuide = 6;
const engine::Vec2 kBoxPosition(400.0f, 90.0f);
constexpr int kMagicBubble = 11;
constexpr int kAddBubble = 23;

// The places a level is started from and left for: the farm hub and the island map.
bool isHomePlace(UIFlag scene) { return scene == FarmFlag || scene == MapFlag; }
}  // namespace

LevelUI* LevelUI::create(const std::string& name) { return createScreen<LevelUI>(name); }

LevelUI::~LevelUI() { releaseOwned(); }

void LevelUI::initWidgets() {
    BaseUI::initWidgets();
    if (!infoPanel) engine::log("%s: no InfoPanel", kName);
    box_ = screens::buildArmature("LevelBox", kName);
    if (box_) {
        // The screen holds its own reference besides the panel's, so box_ stays valid whatever
        // happens to the panel; releaseOwned gives it up.
        box_->retain();
        box_->getAnimation()->play("idle", 0);
        box_->setPosition(kBoxPosition);
        if (infoPanel) infoPanel->addChild(box_);
    }
    boxBtn_ = screens::findNode(infoPanel, "BoxBtn", kName);
    // At unlock level 10 the button is hidden and no video badge is loaded; at 11 the badge is
    // added. A hidden button can come back in onEnterUICallback, once the level is known.
    if (StorageData::getInstance()->getUnlockLevel() < kBoxFreeBelow) {
        if (boxBtn_) boxBtn_->setVisible(false);
        return;
    }
    badge_ = UITool::loadCsb(kBadgeFile);
    if (!badge_) {
        engine::log("%s: no %s", kName, kBadgeFile);
        return;
    }
    badge_->setScale(0.8f);
    badge_->setPosition(engine::Vec2(kBoxPosition.x + 20.0f, kBoxPosition.y + 40.0f));
    if (infoPanel) infoPanel->addChild(badge_);
    UITool::playAnimation(kBadgeFile, "idle", badge_, nullptr, true);
}

// The bubble goes back to the pool first, because it may hang inside the box that is disposed of
// below. Each pointer ends as null, so the destructor can run this again after onClear.
void LevelUI::releaseOwned() {
    if (boxBubble_) {
        boxBubble_->returnToPool();
        boxBubble_ = nullptr;
    }
    if (finger_) {
        finger_->removeFromParent();
        finger_->dispose();
        engine::releaseAndNull(finger_);
    }
    if (box_) {
        box_->removeFromParent();
        box_->dispose();
        engine::releaseAndNull(box_);
    }
}

// With keepTimeline the owned pointers are only set to null, with no release, so that form fits
// only a screen that holds none of them yet. The other form lets go of them through releaseOwned.
void LevelUI::onClear(bool keepTimeline) {
    BaseUI::onClear(keepTimeline);
    badge_ = nullptr;
    boxBtn_ = nullptr;
    playBtn_ = nullptr;
    pending_ = NoItem;
    level_ = 0;
    heartSpent_ = false;
    startPending_ = false;
    if (keepTimeline) {
        boxBubble_ = nullptr;
        finger_ = nullptr;
        cat_ = nullptr;
        box_ = nullptr;
    } else {
        releaseOwned();
        cat_ = nullptr;
    }
}

void LevelUI::onEnterTransitionCallback() {
    BaseUI::onEnterTransitionCallback();
    SceneManager::getInstance()->showCommonUI();
    auto* levelText = screens::find<engine::ui::Text>(infoPanel, "Level", kName);
    auto* scoreText = screens::find<engine::ui::Text>(infoPanel, "Score", kName);
    playBtn_ = screens::findNode(infoPanel, "PlayBtn", kName);
    if (playBtn_) UITool::playJellyEffectA(playBtn_, 1.5f, 0.05f);
    // Text that is no number gives level 0. The guides, the finger and Play all use this value, so
    // it must be read before onEnterUICallback.
    level_ = screens::parseInt(fromIntent.param, 0);
    if (levelText) levelText->setString(screens::fill(LocalData::getInstance()->getText("Level"), level_));
    if (scoreText) {
        const Level& record = StorageData::getInstance()->getLevel(level_);
        scoreText->setString("[" + std::to_string(record.shoot) + ":" + std::to_string(record.score) + "]");
        scoreText->setVisible(false);
    }
    updateCat(true);
}

void LevelUI::onEnterUICallback() {
    BaseUI::onEnterUICallback();
    zone::Guide* guide = StorageData::getInstance()->findGuide(level_);
    // The box's guide takes precedence: it shows the button and returns, so the finger is not
    // added on top of it.
    if (guide && guide->id == kLevelGuide) {
        if (boxBtn_) boxBtn_->setVisible(true);
        GuideManager::getInstance()->checkGuide(level_, kLevelGuide);
        return;
    }
    if (level_ < kFingerFrom) return;
    if (boxBtn_) boxBtn_->setVisible(true);
    // The screen can be entered again with the finger still in place; a second one would overwrite
    // the pointer and lose its reference.
    if (finger_) return;
    finger_ = screens::buildArmature("Finger", kName);
    if (!finger_) return;
    finger_->retain();
    finger_->getAnimation()->play("idle", 0);
    finger_->getAnimation()->setTimeScale(0.25f);
    finger_->setPosition(engine::Vec2(kBoxPosition.x - 10.0f, kBoxPosition.y + 40.0f));
    if (infoPanel) infoPanel->addChild(finger_);
}

void LevelUI::onShowUI(const UiIntent& intent) {
    // Unchosen before the show clip starts: without that clip the pending choice below is
    // made within the base call.
    const int id = screens::parseInt(intent.param, NoItem);
    // This is the way back from the prop offer, which returns the item number. selectProp toggles,
    // so a prop still marked as chosen would be switched off by the pending choice; clearing it
    // first makes that choice switch it on.
    if (id >= MagicArray && id <= GuardElf && StorageData::getInstance()->enoughItem(static_cast<ItemID>(id), 1)) {
        changeSelected(id, false);
    }
    BaseUI::onShowUI(intent);
}

void LevelUI::onShowUICallback() {
    BaseUI::onShowUICallback();
    // Taken and cleared first, so one return from the offer makes one choice. With fromTouch
    // false, a prop that is still not owned does not open the offer again.
    const int pending = pending_;
    pending_ = NoItem;
    selectProp(pending, false);
}

void LevelUI::onTEnd(engine::ui::Widget* widget) {
    BaseUI::onTEnd(widget);
    const std::string& name = widget->getName();
    if (UITool::isEqualString(name, "ExitBtn")) {
        onTouchKeyBack();
    } else if (UITool::isEqualString(name, "BoxBtn")) {
        if (StorageData::getInstance()->getUnlockLevel() < kBoxFreeBelow) {
            // The box opens even when no guide is running; clickGuide only decides whether a guide
            // step is finished along with it.
            GuideManager* guides = GuideManager::getInstance();
            if (guides->clickGuide(kLevelGuide, -1)) guides->onStep([] {});
            openBox();
        } else {
            // The screen becomes ready again whatever the result, but only an earned video opens
            // the box.
            screens::requestVideo(
                this, AdsManager::kLevelItem,
                [this](int result) {
                    setUIState(ReadyState);
                    if (result == AdsManager::kVideoEarned) openBox();
                },
                nullptr);
        }
    } else if (UITool::isEqualString(name, "PlayBtn")) {
        play();
    } else {
        // Any other widget's tag is taken as an item number; selectProp turns away numbers outside
        // the item range and items that are not unlocked.
        selectProp(widget->getTag(), true);
    }
}

void LevelUI::onTouchKeyBack() {
    if (!isTouchAvailable() || GuideManager::getInstance()->isGuiding(-1)) return;
    GameManager* game = GameManager::getInstance();
    // The choices live in the game manager, so leaving without playing has to clear them or they
    // would carry over to the next level.
    changeSelected(AddFive, false);
    changeSelected(MagicArray, false);
    const UIFlag scene = SceneManager::getInstance()->getSceneFlag();
    if (scene == GameFlag) {
        game->gotoMap(false);
    } else if (isHomePlace(scene)) {
        updateCat(false);
    }
    onExitUI("exit");
}

// --- props -----------------------------------------------------------------------------------

bool LevelUI::isSelected(int id) const {
    const GameInfo& info = GameManager::getInstance()->gameInfo;
    if (id == MagicArray) return info.magic_array;
    if (id == AddFive) return info.add_five;
    return false;
}

// The free mark is kept only together with a choice: unselecting clears both, even if `free` is
// passed as true. Items other than the two pre-level props are ignored.
void LevelUI::changeSelected(int id, bool selected, bool free) {
    GameInfo& info = GameManager::getInstance()->gameInfo;
    if (id == MagicArray) {
        info.magic_array = selected;
        info.magic_array_free = selected && free;
    }
    if (id == AddFive) {
        info.add_five = selected;
        info.add_five_free = selected && free;
    }
}

// Toggles a prop. A chosen one is switched off, an owned one is switched on, and a missing one
// opens the offer if the player touched it. While the prop's guide runs, the choice is free and
// cannot be taken back.
void LevelUI::selectProp(int id, bool fromTouch) {
    if (id < 0 || id >= kItemCount) return;
    StorageData* storage = StorageData::getInstance();
    const Item* item = storage->getItem(static_cast<ItemID>(id));
    if (!item || item->state != StateUnlocked) return;
    GuideManager* guides = GuideManager::getInstance();
    const bool guide = guides->isPropGuide(static_cast<ItemID>(id), level_);
    if (isSelected(id)) {
        if (!guide) changeSelected(id, false);
        return;
    }
    if (guide) {
        if (guides->clickPropGuide(static_cast<ItemID>(id), 1)) {
            guides->onStep([] {});
            changeSelected(id, true, true);
        }
        return;
    }
    if (storage->enoughItem(static_cast<ItemID>(id), 1)) {
        changeSelected(id, true);
    } else if (fromTouch) {
        // Remembered while the offer covers this screen; onShowUICallback tries the choice again
        // when it returns.
        pending_ = id;
        pushUI(PropFlag, PushAtEnd, HideState, std::to_string(id), "hide", "show");
    }
}

void LevelUI::tipPropAI() {
    if (GuideManager::getInstance()->isGuiding(-1)) return;
    // A prop is suggested only after at least one failure, and fromTouch is false, so a suggestion
    // cannot open the offer.
    if (GameManager::getInstance()->getFailNum() <= 0) return;
    pending_ = StorageData::getInstance()->findLevelProp();
    selectProp(pending_, false);
}

// True from unlock level 11, the same limit as kBoxFreeBelow; the two have to change together.
bool LevelUI::isNeedVideo() const { return StorageData::getInstance()->getUnlockLevel() > 10; }

// --- the bonus box ---------------------------------------------------------------------------

void LevelUI::openBox() {
    if (boxBubble_) return;  // opened already
    if (boxBtn_) boxBtn_->setVisible(false);
    if (finger_) finger_->setVisible(false);
    if (badge_) badge_->setVisible(false);
    if (box_) {
        box_->getEventDispatcher()->setEnabled(true);
        // Has animationListener carry on from the opening clip once it completes.
        box_->addEventListener(engine::skeletal::EventObject::kComplete,
                               [this](const engine::skeletal::EventObject& event) { animationListener(event); });
        box_->getAnimation()->play("open", 1);
    }
    // The random number is scaled to at least 0 and below 1, doubled and cut to 0 or 1: 0.3 gives
    // 0.6, so 0 and AddFive; 0.7 gives 1.4, so 1 and MagicArray. The even split relies on RAND_MAX
    // being 2147483647.
    const bool magic = static_cast<int>(2.0 * (static_cast<double>(std::rand()) / 2147483648.0)) == 1;
    boxBubble_ = RootObject::borrowObject<Bubble>();
    if (magic) {
        changeSelected(MagicArray, true, true);
        if (boxBubble_) boxBubble_->init(kMagicBubble, false);
    } else {
        changeSelected(AddFive, true, true);
        if (boxBubble_) {
            boxBubble_->init(kAddBubble, false);
            boxBubble_->initAdd(5);
        }
    }
    // The prop is already set for the run by now; the bubble only shows which one it was.
    if (!boxBubble_) return;
    boxBubble_->setScale(1.4f);
    boxBubble_->setPosition(engine::Vec2(35.0f, 35.0f));
    engine::skeletal::Slot* slot = box_ && box_->getArmature() ? box_->getArmature()->getSlot("bubble") : nullptr;
    if (slot && slot->getDisplayNode()) {
        slot->getDisplayNode()->addChild(boxBubble_);
    } else {
        engine::log("%s: the box has no slot bubble", kName);
    }
}

void LevelUI::animationListener(const engine::skeletal::EventObject& event) {
    // Completion is reported for other clips too; without the name test, the end of "idle_open"
    // would start it over.
    if (event.animationName != "open" || !box_) return;
    box_->getAnimation()->play("idle_open", 0);
    box_->getAnimation()->setTimeScale(0.5f);
}

// --- play ------------------------------------------------------------------------------------

void LevelUI::play() {
    GuideManager* guides = GuideManager::getInstance();
    const bool guide = guides->isGuiding(kLevelGuide);
    if (guide) {
        // During the box's guide, Play works only if the guide accepts this click. The level then
        // starts even without a heart.
        if (!guides->clickGuide(kLevelGuide, 2)) return;
        guides->onStep([] {});
    }
    StorageData* storage = StorageData::getInstance();
    const bool hearts = storage->enoughItem(Heart, 1);
    if (!guide && !hearts) {
        SceneManager::getInstance()->showUI(HeartFlag, std::string());
        return;
    }
    const engine::Vec2 target = playBtn_ ? playBtn_->convertToWorldSpaceAR(engine::Vec2()) : engine::Vec2();
    // Worked out before useHeart. With endless hearts nothing is really taken, so nothing may be
    // given back later.
    heartSpent_ = hearts && !storage->isHeartEndless();
    if (hearts) storage->useHeart(1);
    // From here until gotoGame begins, onExit is the one to return the heart if the screen goes
    // away.
    startPending_ = true;
    SoundManager::getInstance()->playSound(kPlaySound);
    setUIState(BusyState);
    // Held until the heart arrives: the screen may be gone by then (onExit gave the heart back).
    retain();
    // The deleter releases instead of deleting. However many copies of the callback are made, the
    // single retain above is matched by one release when the last copy goes.
    std::shared_ptr<LevelUI> self(this, [](LevelUI* ui) { ui->release(); });
    SceneManager::getInstance()->flyHeart(target, engine::CallFunc::create([self, target] {
        // A screen that has left its parent or has no start pending must not start the level:
        // onExit has already dealt with the heart.
        if (!self->getParent() || !self->startPending_) return;
        LevelUI* ui = self.get();
        UITool::doCallFunc(
            ui, [ui] { ui->gotoGame(ui->getLevel()); }, kStartDelay);
        if (engine::ParticleSystem* fx = UITool::createPsq(kHeartFx, true)) {
            fx->setScale(1.5f);
            // The target is in world coordinates, while the effect becomes a child of this screen.
            fx->setPosition(ui->convertToNodeSpace(target));
            ui->addChild(fx);
        } else {
            engine::log("%s: no %s", kName, kHeartFx);
        }
    }));
}

void LevelUI::gotoGame(int level) {
    // Cleared first, so that onExit does not handle the heart again; from here on the failing
    // branches below return it themselves.
    startPending_ = false;
    SceneManager* screens = SceneManager::getInstance();
    if (screens->isChangingUI()) {
        // Another change of place is under way and would refuse this one; it takes this screen
        // away, and the level is not played.
        engine::log("%s: level %d not started while the place changes", kName, level);
        giveHeartBack();
        return;
    }
    screens->hideCommonUI();
    GameManager* game = GameManager::getInstance();
    if (!game->gotoGame(level)) {
        // The level cannot be played: the heart comes back and the screen stays.
        engine::log("%s: level %d cannot be loaded", kName, level);
        giveHeartBack();
        screens->showCommonUI();
        setUIState(ReadyState);
        return;
    }
    const UIFlag scene = screens->getSceneFlag();
    // Already inside a level, so the board is restarted in place. From the hub or the map the
    // transition screen leads to the game instead.
    if (scene == GameFlag) {
        updateCat(false);
        game->onRetry();
        // No change of place follows to save the store: without this a retry's heart would
        // come back to a player whose game is killed before the level is left.
        if (heartSpent_) StorageData::getInstance()->saveHeart();
    } else if (isHomePlace(scene)) {
        screens->changeUI(TransitionFlag, scene, GameFlag);
    }
    setOpener(nullptr);
    onExitUI("exit");
}

void LevelUI::giveHeartBack() {
    // Saved at once: the spend was not, but a full save may have written it since.
    if (heartSpent_) StorageData::getInstance()->addItem(Heart, 1);
    // Makes a second call add nothing.
    heartSpent_ = false;
}

void LevelUI::onExit() {
    // Gone before the level it paid for started (a change of place took the screen away while
    // the heart flew or during the wait after it). The heart comes back rather than the level
    // starting: the player is somewhere else by now, and a level started from a screen no longer
    // shown would pull them out of it.
    if (startPending_) {
        startPending_ = false;
        engine::log("%s: gone before level %d started; the heart comes back", kName, level_);
        // The store may be gone or not fully loaded when the screen goes away; peekInstance is
        // used so the heart is returned only to a store that is there.
        if (StorageData* storage = StorageData::peekInstance(); storage && storage->isComplete()) giveHeartBack();
    }
    BaseUI::onExit();
}

void LevelUI::updateCat(bool onStage) {
    if (onStage) {
        cat_ = GameManager::getInstance()->getCat();
        if (cat_ && infoPanel) cat_->jumpOnStage(infoPanel);
    } else if (cat_) {
        // Forgotten after the jump, so a second call leaves the cat alone. The cat belongs to the
        // game manager and is not released here.
        cat_->jumpOffStage();
        cat_ = nullptr;
    }
}

}  // namespace quorvane
