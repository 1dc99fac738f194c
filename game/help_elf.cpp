/*
 * Slides a helper node in from its parked spot, keeps it waiting with a looping tip clip, and
 * sends it away once a tap on the tip has bought more shots. state_ carries the visit from Parked
 * through Entering, Waiting and Exiting back to Parked, each stage started by the end of the move
 * or clip before it. initHelpElf must run before playEnter, since it reads the screen size and
 * builds the tip that takes the touches. park() cuts a visit short from any state.
 */
#include "game/help_elf.h"

#include <new>
#include <string>
#include <utility>

#include "data/storage_data.h"
#include "engine/actions.h"
#include "engine/director.h"
#include "engine/frame_armature.h"
#include "game/game_manager.h"
#include "platform/stats_manager.h"
#include "scene/scene_manager.h"
#include "scene/ui_tool.h"

namespace quorvane {

const engine::Vec2 HelpElf::kParked(1080.0f, 360.0f);

HelpElf* HelpElf::create() {
    auto* elf = new (std::nothrow) HelpElf();
    if (!elf) return nullptr;
    elf->onClear(true);
    if (!elf->init()) {
        delete elf;
        return nullptr;
    }
    elf->autorelease();
    return elf;
}

HelpElf::~HelpElf() { onClear(false); }

bool HelpElf::init() { return engine::Node::init(); }

void HelpElf::onClear(bool) {
    // The parts are children: the node lets go of them.
    effect_ = nullptr;
    tip_ = nullptr;
    balloon_ = nullptr;
    entered_ = false;
    price_ = kPrice;
    state_ = Parked;
}

void HelpElf::initHelpElf() {
    // effect_ doubles as the mark that building is done: while it is null, each call tries again.
    if (!effect_) {
        setName("HelpElf");
        visibleSize_ = engine::Director::getInstance()->getVisibleSize();
        // Each part once: without its armature data the effect is tried again on the next
        // call, and the balloon and tip must not be doubled by that.
        if (!balloon_) buildBalloon();
        effect_ = engine::frames::Armature::create(kEffect);
        if (effect_) {
            effect_->setScale(-0.8f, 0.8f);
            effect_->getAnimation()->play(kEffectMovement);
            addChild(effect_);
        }
        if (!tip_) buildTip();
    }
    // Runs on every call, so a repeated call also ends a visit in progress. entered_ is left
    // alone, so this grants no second entry.
    park();
}

void HelpElf::buildBalloon() {
    balloon_ = UITool::loadCsb(kBalloonLayout);
    if (!balloon_) return;
    balloon_->setScale(0.6f);
    balloon_->setPosition(engine::Vec2(0.0f, 100.0f));
    UITool::playAnimation(kBalloonLayout, "idle", balloon_, nullptr, true);
    addChild(balloon_);
}

void HelpElf::buildTip() {
    tip_ = UITool::loadCsb(kTipLayout);
    if (!tip_) return;
    tip_->setScale(0.9f);
    tip_->setPosition(engine::Vec2(-30.0f, 170.0f));
    addChild(tip_);
    if (engine::ui::Widget* button = engine::ui::findWidget(tip_, "Tip")) {
        button->setTouchEnabled(true);
        UITool::addTouchListener(button, [this](engine::ui::Widget* sender, engine::ui::Widget::TouchEventType type) {
            onDialogTouch(sender, type);
        });
    }
}

void HelpElf::park() {
    // A move or clip still under way must not bring a parked elf back.
    stopAllActionsByTag(kMoveTag);
    if (tip_) tip_->stopAllActions();
    state_ = Parked;
    setPosition(kParked);
    setVisible(false);
}

// Without a tip, done runs at once inside this call, so the chain of states still moves on: an
// entry goes straight to Waiting.
void HelpElf::playTip(const char* clip, bool loop, std::function<void()> done) {
    if (!tip_) {
        if (done) done();
        return;
    }
    tip_->stopAllActions();
    UITool::playAnimation(kTipLayout, clip, tip_, std::move(done), loop);
}

void HelpElf::playEnter() {
    // entered_ is set only past this test, so a call made while the game is not playing does not
    // use up the level's one entry.
    if (!GameManager::getInstance()->isPlaying() || entered_) return;
    entered_ = true;
    state_ = Entering;
    // Undoes the mirroring that the last playExit left on the x scale.
    setScale(1.0f);
    setVisible(true);
    // On a screen 720 wide this is x = 360 + 300 = 660, at the parked height, so the move is
    // level.
    const engine::Vec2 target(visibleSize_.width * 0.5f + kEnterOffset, kParked.y);
    engine::Action* move = engine::Sequence::create({
        engine::EaseSineInOut::create(engine::MoveTo::create(kEnterSeconds, target)),
        engine::CallFunc::create([this] { playTip("enter", false, [this] { playIdle(); }); }),
    });
    move->setTag(kMoveTag);
    runAction(move);
}

void HelpElf::playIdle() {
    state_ = Waiting;
    playTip("idle", true, nullptr);
}

void HelpElf::playExit() {
    if (state_ != Waiting || !tip_) return;
    // Leaving Waiting at once makes onDialogTouch ignore further taps, so one visit cannot be paid
    // for twice.
    state_ = Exiting;
    playTip("exit", false, [this] {
        setScaleX(-1.0f);
        engine::Action* move = engine::Sequence::create({
            engine::EaseSineInOut::create(engine::MoveTo::create(kExitSeconds, kParked)),
            engine::CallFunc::create([this] {
                state_ = Parked;
                setPosition(kParked);
                setVisible(false);
            }),
        });
        move->setTag(kMoveTag);
        runAction(move);
    });
}

void HelpElf::reset(bool newLevel) {
    park();
    if (newLevel) entered_ = false;
}

void HelpElf::onDialogTouch(engine::ui::Widget* widget, engine::ui::Widget::TouchEventType type) {
    using Type = engine::ui::Widget::TouchEventType;
    if (state_ != Waiting || !widget) return;
    if (type == Type::Began) UITool::onTouchDown(widget);
    // A cancelled touch only gets its release handling; buying needs Ended.
    if (type == Type::Cancelled) UITool::onTouchUp(widget);
    if (type != Type::Ended) return;
    UITool::onTouchUp(widget);
    if (widget->getName() == "Tip") buy();
}

void HelpElf::buy() {
    // When useItem answers false the state stays Waiting, so the tip can be tapped again after the
    // shop.
    if (StorageData::getInstance()->useItem(Gold, price_)) {
        playExit();
        StatsManager::getInstance()->statsUseItem("Revive8", 1);
        GameManager::getInstance()->doRevive(true, kReviveShots);
    } else {
        SceneManager::getInstance()->showUI(ShopFlag, std::string());
    }
}

}  // namespace quorvane
