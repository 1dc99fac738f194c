/*
 * Runs the display of a level: it binds the layout, builds the background and the board, and
 * registers itself and the board with the game manager. The manager's state changes drive the
 * level; the display starts the set-up state once it has entered or on a retry. Score and bar do
 * not jump: updateScore and updateScoreBar set targets, and onUpdate moves the shown values toward
 * them step by step. The settings panel and the entry clip use the UI state to decide when the
 * screen takes touches again. Layout pointers may be null throughout, so each use is tested.
 */
#include "ui/game_ui.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "core/app_service.h"
#include "data/storage_data.h"
#include "engine/actions.h"
#include "engine/button.h"
#include "engine/director.h"
#include "engine/image_view.h"
#include "engine/loading_bar.h"
#include "engine/skeletal_armature.h"
#include "engine/skeletal_factory.h"
#include "engine/text.h"
#include "engine/ui_layout.h"
#include "game/game_background.h"
#include "game/game_manager.h"
#include "game/game_model.h"
#include "scene/guide_manager.h"
#include "scene/sound_manager.h"
#include "scene/ui_tool.h"

namespace quorvane {

namespace {

// Indexed by the numeric value of the game type, so the order must follow that enum.
const char* const kLevelKinds[] = {"Star", "Bird", "Sprite", "Animal", "Witch"};

// Null for a missing parent, a missing node or a node of another type, which lets initWidgets bind
// an incomplete layout.
template <class T>
T* findIn(engine::Node* parent, const char* name) {
    return parent ? dynamic_cast<T*>(parent->findChildByNameDepthFirst(name)) : nullptr;
}

}  // namespace

// Makes a display without a layout name; the widget pointers can then be null and doEnter may have
// no root to play on.
GameUI* GameUI::create() {
    auto* ui = new (std::nothrow) GameUI();
    if (ui && ui->init()) {
        ui->autorelease();
        return ui;
    }
    delete ui;
    return nullptr;
}

GameUI* GameUI::create(const std::string& name) {
    auto* ui = new (std::nothrow) GameUI();
    BaseUI* base = ui;
    // Clears the members before init(name) runs. True says nothing is owned yet, so finger_ is set
    // to null without a release.
    if (ui) ui->onClear(true);
    // The call goes through the base pointer, which finds init(name) even where GameUI's own
    // init() would hide that overload.
    if (ui && base->init() && base->init(name)) {
        ui->autorelease();
        return ui;
    }
    delete ui;
    return nullptr;
}

GameUI::~GameUI() {
    onClear(false);
    // Reads the instance directly and tests it, so the display can be destroyed when there is no
    // manager. The comparison keeps an old display from clearing the registration of a newer one.
    GameManager* manager = GameManager::_gInstance;
    if (manager && manager->getGameUI() == this) {
        manager->setGameUI(nullptr);
        manager->setGameModel(nullptr);
    }
}

bool GameUI::init() {
    setName("GameUI");
    return BaseUI::init();
}

// --- set-up and entry ---------------------------------------------------------------------------

void GameUI::initWidgets() {
    BaseUI::initWidgets();
    GameManager* manager = GameManager::getInstance();

    gameTop_ = uiPanel ? uiPanel->findChildByNameDepthFirst("GameTop") : nullptr;
    setNode_ = gameTop_ ? gameTop_->findChildByNameDepthFirst("SetNode") : nullptr;
    scoreNum_ = findIn<engine::ui::Text>(gameTop_, "ScoreNum");
    scoreBar_ = findIn<engine::ui::LoadingBar>(gameTop_, "ScoreBar");
    completed_ = gameTop_ ? gameTop_->findChildByNameDepthFirst("Completed") : nullptr;
    targetIcon_ = findIn<engine::ui::ImageView>(gameTop_, "TargetIcon");
    targetNum_ = findIn<engine::ui::Text>(gameTop_, "TargetNum");

    if (scoreBar_) scoreBar_->setPercent(0.0f);
    if (completed_) completed_->setVisible(false);

    starMarks_.clear();
    for (int i = 0; i < 3; ++i) {
        char name[24];
        std::snprintf(name, sizeof(name), "Star_%d", i);
        // A missing mark is stored as null instead of being skipped, so entry i stays the mark of
        // star i + 1, as flyStarEffect and the thresholds expect.
        starMarks_.push_back(findIn<engine::ui::Button>(gameTop_, name));
    }

    // The goal icon of the level's kind, as the level's save record names it.
    std::string kind = StorageData::getInstance()->getLevel(manager->getCurrentLevel()).type;
    // Without a recorded kind the game type decides, and a value outside 0 to 4 falls back to
    // "Star". A kind of "Bird" loads "TargetIconBird.png".
    if (kind.empty()) {
        const int mode = static_cast<int>(manager->getGameType());
        kind = kLevelKinds[mode >= 0 && mode < 5 ? mode : 0];
    }
    UITool::loadImageView(targetIcon_, "TargetIcon" + kind + ".png", true, engine::ui::PictureSource::SpriteFrame);

    // The origin and the bar's width must be set before initStarsPos, which places the marks from
    // both.
    starOrigin_ = engine::Vec2(kStarOriginX, kStarOriginY);
    barWidth_ = scoreBar_ ? scoreBar_->getContentSize().width : 0.0f;
    initStarsPos();

    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    // The background goes in at order 0, under the board at 1, and centred on the visible width.
    if (GameBackground* background = GameBackground::create()) {
        background->initPrefab();
        background->setPosition(engine::Vec2(visible.width / 2.0f, 0.0f));
        addChild(background, 0);
        background_ = background;
    }
    if (GameModel* board = GameModel::create()) {
        addChild(board, 1);
        board_ = board;
    }
    if (root) root->setLocalZOrder(kLayoutZ);

    // Registered once the board has been made, so the manager gets the pair together. onUpdate
    // takes the board from the manager, and the destructor withdraws both.
    manager->setGameUI(this);
    manager->setGameModel(board_);

    cdPanel_ = uiPanel ? uiPanel->findChildByNameDepthFirst("CDPanel") : nullptr;
    musicBtn_ = findIn<engine::ui::Button>(setNode_, "MusicBtn");
    soundBtn_ = findIn<engine::ui::Button>(setNode_, "SoundBtn");
    updateMusic();
    updateSound();

    updateAllProps(true);
    initBalloon();
}

// Places each mark along the score bar at its threshold's share of the full score. With a
// threshold of 3000, a full score of 10000 and a bar 400 wide, the mark stands 120 to the right of
// the origin.
void GameUI::initStarsPos() {
    GameManager* manager = GameManager::getInstance();
    const GameInfo& info = manager->gameInfo;
    const int thresholds[3] = {info.one_star, info.two_star, info.three_star};
    for (size_t i = 0; i < starMarks_.size(); ++i) {
        engine::ui::Button* mark = starMarks_[i];
        if (!mark) continue;
        mark->setBright(false);
        // A level without a full score has no scale to place the marks on: they stay at 0 %.
        const float share =
            info.max_star > 0 ? static_cast<float>(thresholds[i]) / static_cast<float>(info.max_star) : 0.0f;
        mark->setPosition(engine::Vec2(starOrigin_.x + barWidth_ * share, starOrigin_.y));
    }
}

void GameUI::onClear(bool fresh) {
    BaseUI::onClear(fresh);
    gameTop_ = nullptr;
    setNode_ = nullptr;
    cdPanel_ = nullptr;
    scoreNum_ = nullptr;
    scoreBar_ = nullptr;
    completed_ = nullptr;
    targetIcon_ = nullptr;
    targetNum_ = nullptr;
    musicBtn_ = nullptr;
    soundBtn_ = nullptr;
    starMarks_.clear();
    resetData();
    // Only finger_ is released here, because this display holds a reference to it; the pointers
    // around it are just forgotten. On a fresh clear there is nothing to give back.
    if (!fresh && finger_) {
        finger_->removeFromParent();
        finger_->release();
    }
    finger_ = nullptr;
    videoBadge_ = nullptr;
    balloon_ = nullptr;
    balloonTimer_ = nullptr;
    balloonLight_ = nullptr;
}

void GameUI::resetData() {
    shownScore_ = 0;
    targetScore_ = 0;
    rollStep_ = 0;
    barTarget_ = 0;
    settingsOpen_ = false;
    starOrigin_ = engine::Vec2(kStarOriginX, kStarOriginY);
    clearStarEffects();
}

// Gives back the reference flyStarEffect took on each display. That reference keeps a display
// valid while it leaves its parent, and the list is emptied afterwards so that no released pointer
// stays in it.
void GameUI::clearStarEffects() {
    for (engine::skeletal::ArmatureDisplay* display : starEffects_) {
        display->removeFromParent();
        display->release();
    }
    starEffects_.clear();
}

void GameUI::onEnterTransitionCallback() {
    BaseUI::onEnterTransitionCallback();
    SoundManager::getInstance()->playMusic(kLevelMusic);
}

void GameUI::onEnterUICallback() {
    BaseUI::onEnterUICallback();
    // The icon's place in world space is stored before set-up begins, as the end point for
    // flyTargetEffect.
    if (targetIcon_) goalPoint_ = targetIcon_->convertToWorldSpaceAR(engine::Vec2());
    GameManager::getInstance()->setGameState(game::SetUp, 0.0f);
}

// --- what the game manager calls ------------------------------------------------------------------

void GameUI::onInit() {
    // Brings the display back to the start of a level without rebuilding it: flying stars go, the
    // score and the bar return to zero and the marks go dark. The marks keep the places
    // initStarsPos gave them.
    clearStarEffects();
    shownScore_ = 0;
    targetScore_ = 0;
    rollStep_ = 0;
    barTarget_ = 0;
    if (scoreBar_) scoreBar_->setPercent(0.0f);
    if (completed_) completed_->setVisible(false);
    if (targetNum_) targetNum_->setVisible(true);
    GameManager::getInstance()->updateScore();
    for (engine::ui::Button* mark : starMarks_) {
        if (mark) mark->setBright(false);
    }
    for (ItemID id : {RainbowBall, FireBall, LightningBall}) {
        // The prop is given up first, so the refresh that follows shows it as no longer in use.
        giveupProp(id);
        updateProp(id, false);
    }
    if (background_) background_->onInit();
}

void GameUI::doEnter() {
    // A display without a layout (the board's own tests) leaves the level's start to its caller.
    if (!root) return;
    // The state turns ready only when the entry clip ends, and the level's tutorial is asked for
    // after that.
    BaseUI::onShowUI("init", [this] {
        setUIState(ReadyState);
        GameManager::getInstance()->showTutorial();
    });
}

void GameUI::showTarget() {
    // The intro moves the level on itself when it closes: it sets the next game state and calls
    // the manager's showTutorial, so nothing has to wait for it here.
    pushUI(UiIntent(std::string(), std::string(), std::string(), kPopupZ, 0, GameTargetFlag, PushAtStart),
           OpenState);
}

void GameUI::showTutorial(const std::string& clip) {
    pushUI(UiIntent(std::string(), std::string(), clip, kPopupZ, 0, TutorialFlag, PushAtStart), OpenState);
}

void GameUI::completeTarget() {
    if (completed_) completed_->setVisible(true);
    if (targetNum_) targetNum_->setVisible(false);
}

// Sets a new target and takes the first step; -1 keeps the target and only steps. From 0 to 500
// the step is 50, so ten steps get there. The step is worked out from the score shown at that
// moment, so a rise during a roll changes the pace.
void GameUI::updateScore(int value) {
    if (value != -1) {
        targetScore_ = value;
        const int d = value - shownScore_;
        // A rise under 10 still moves the shown score: a step of 0 would freeze it.
        rollStep_ = d <= -10 ? 10 : std::max(d / 10, 1);
    }
    rollStep();
}

void GameUI::rollStep() {
    // A shown score at or past the target is set to it, which settles a last step that went over:
    // toward 505 in steps of 50 it reaches 550, then 505. A lower target is therefore taken at
    // once, without rolling down.
    if (shownScore_ < targetScore_) {
        shownScore_ += rollStep_;
    } else {
        shownScore_ = targetScore_;
    }
    if (scoreNum_) {
        char text[24];
        // Pads to six digits, so 1250 shows as 001250; a larger score simply takes more room.
        std::snprintf(text, sizeof(text), "%.6d", shownScore_);
        scoreNum_->setString(text);
    }
}

void GameUI::updateScoreBar(float percent) {
    // -1 keeps the target, as in updateScore. Other values are held within 0 to 100 and cut to a
    // whole percent: 62.9 becomes 62.
    if (percent != -1.0f) barTarget_ = static_cast<int>(std::min(std::max(percent, 0.0f), 100.0f));
    barStep();
}

void GameUI::barStep() {
    if (!scoreBar_) return;
    const float p = scoreBar_->getPercent();
    // Half a percent a call, so 0 to 62 takes 124 steps. The bar only rises here; a lower target
    // leaves it where it is, and onInit is what empties it.
    if (p < static_cast<float>(barTarget_)) scoreBar_->setPercent(std::min(p + 0.5f, 100.0f));
}

void GameUI::flyStarEffect(int star) {
    // Star 1 to 3 selects sound 4 to 6 and mark 0 to 2; other numbers do nothing.
    if (star < 1 || star > 3) return;
    SoundManager::getInstance()->playSound(3 + star);
    // A display without its layout has no marks to fly to.
    const size_t index = static_cast<size_t>(star - 1);
    engine::ui::Button* mark = index < starMarks_.size() ? starMarks_[index] : nullptr;
    const engine::Vec2 target = mark ? mark->convertToWorldSpaceAR(engine::Vec2()) : engine::Vec2();
    engine::skeletal::ArmatureDisplay* display =
        engine::skeletal::Factory::getInstance()->buildArmatureDisplay("GetStar", "", "", "");
    if (!display) {
        // Without its armature the star is lit at once.
        if (mark) mark->setBright(true);
        return;
    }
    display->setPosition(AppService::getInstance()->fitXY(405.0f, 880.0f));
    display->getAnimation()->play("enter", 1);
    // After half a second the star shrinks and flies for 0.6 seconds, so its mark lights 1.1
    // seconds after the start, on arrival, while the exit clip plays.
    display->runAction(engine::Sequence::create({
        engine::DelayTime::create(0.5f),
        engine::Spawn::create({engine::ScaleTo::create(0.6f, 0.25f), engine::JumpTo::create(0.6f, target, -300.0f, 1)}),
        engine::CallFunc::create([display, mark] {
            display->getAnimation()->setTimeScale(1.5f);
            display->getAnimation()->play("exit", 1);
            if (mark) mark->setBright(true);
        }),
    }));
    addChild(display, kEffectZ);
    // Held beyond the parent's own reference, so clearStarEffects can remove the display whether
    // its flight is over or still running.
    display->retain();
    starEffects_.push_back(display);
}

void GameUI::updateTarget(const std::string& text) {
    if (targetNum_) targetNum_->setString(text);
}

void GameUI::flyTargetEffect(engine::Node* node, std::function<void()> call) {
    // Without a node there is no flight, and call is not run either.
    if (!node) return;
    addChild(node, kEffectZ);
    const float d = node->getPosition().distance(goalPoint_);
    // The time grows with the distance but is at least one second: 600 units take 1.5 seconds, and
    // anything up to 400 takes 1.
    const float seconds = std::max(3.0f * d / 1200.0f, 1.0f);
    node->runAction(engine::Sequence::create({
        engine::EaseSineInOut::create(engine::JumpTo::create(seconds, goalPoint_, -150.0f, 1)),
        engine::CallFunc::create([call = std::move(call)] {
            // The node stays a child of the display after it lands; removing it is left to call,
            // which may be empty.
            if (call) call();
        }),
    }));
}

void GameUI::changeGameTopOpacity(bool restore) {
    if (!gameTop_) return;
    // Dims the top panel to 150 of 255, or brings it back to full opacity.
    gameTop_->runAction(engine::FadeTo::create(0.05f, restore ? 255 : 150));
}

void GameUI::onRetry() {
    if (background_) background_->onRetry();
    GameManager::getInstance()->setGameState(game::SetUp, 0.0f);
}

void GameUI::onReplay() {
    if (background_) background_->onReplay();
}

void GameUI::gotoSuc() {
    if (background_) background_->gotoSuc();
}

void GameUI::onReset(bool hide) {
    if (videoBadge_) {
        // The pointer must be dropped along with the node, since no reference is held that would
        // keep it valid.
        videoBadge_->removeFromParent();
        videoBadge_ = nullptr;  // the next refresh makes a new one
    }
    if (hide) onHideUI("exit");
}

// --- the display's own ----------------------------------------------------------------------------

void GameUI::onUpdate(float dt) {
    // The board the level registered: the display's own once it has built one.
    if (GameModel* board = GameManager::getInstance()->getGameModel()) board->onUpdate(dt);
    // The board has been updated by now, so a score it raised in this call already takes its first
    // step below.
    updateBalloon();
    rollStep();
    barStep();
}

void GameUI::updateMusic() {
    if (musicBtn_) musicBtn_->setBright(StorageData::getInstance()->isMusic());
}

void GameUI::updateSound() {
    if (soundBtn_) soundBtn_->setBright(StorageData::getInstance()->isSound());
}

void GameUI::onTEnd(engine::ui::Widget* widget) {
    BaseUI::onTEnd(widget);
    if (!widget) return;
    const std::string& name = widget->getName();
    GameManager* manager = GameManager::getInstance();
    if (name == "SetBtn" || name == "BlackPanel") {
        onTouchKeyBack();
    } else if (name == "Balloon") {
        showSupply();
    } else if (name == "MusicBtn") {
        SoundManager::getInstance()->updateMusic(kLevelMusic);
        // The button is refreshed after the sound manager's call, so it shows the setting as that
        // call left it.
        updateMusic();
    } else if (name == "SoundBtn") {
        SoundManager::getInstance()->updateSound();
        updateSound();
    } else if (name == "HomeBtn") {
        updateSet(!settingsOpen_);
        manager->giveUpGame();
    } else if (name == "RetryBtn") {
        // Set here as well as in updateSet, which returns before its own change when the layout
        // has no settings node.
        setUIState(BusyState);
        updateSet(!settingsOpen_);
        manager->onFailRetry();
    }
}

void GameUI::onTouchKeyBack() {
    // The settings button and the dark panel come through here too, so the panel opens and closes
    // only during play and outside a tutorial.
    if (!GameManager::getInstance()->isPlaying() || GuideManager::getInstance()->isGuiding(-1)) return;
    updateSet(!settingsOpen_);
}

void GameUI::updateSet(bool open) {
    if (!setNode_) return;
    settingsOpen_ = open;
    if (auto* black = findIn<engine::ui::Widget>(setNode_, "BlackPanel")) {
        // The dark panel takes touches only while the settings are open; a touch on it closes them
        // through onTEnd.
        black->setTouchEnabled(open);
        addTouchListener(black, nullptr);
    }
    // Busy for the length of the clip, and it must be set before the clip starts, because the
    // callback returns to ready only from this state.
    setUIState(BusyState);
    UITool::playAnimation(kSetNodeFile, open ? "show" : "hide", setNode_,
                          [this] {
                              // Home and Retry hand the level on while the clip plays: the
                              // board must not become touchable under what they open.
                              if (getUIState() == BusyState) setUIState(ReadyState);
                          },
                          false);
}

void GameUI::onShowUI(const std::string& name, std::function<void()> callback) {
    BaseUI::onShowUI(name, std::move(callback));
}

void GameUI::onShowUI(const UiIntent& intent) {
    BaseUI::onShowUI(intent);
    const std::string& param = intent.param;
    // Accepts exactly one character from 6 to 9 and reads it as an item id, so "7" becomes item 7
    // while "" and "10" are ignored. The prop is started only when the store holds at least one.
    if (param.size() != 1 || param[0] < '6' || param[0] > '9') return;
    const auto id = static_cast<ItemID>(param[0] - '0');
    if (StorageData::getInstance()->enoughItem(id, 1)) GameManager::getInstance()->preuseProp(id);
}

void GameUI::onShowUICallback() {
    BaseUI::onShowUICallback();
    // The amounts may have changed while another screen was in front, so the three props are
    // refreshed on return.
    for (ItemID id : {RainbowBall, FireBall, LightningBall}) updateProp(id, false);
}

}  // namespace quorvane
