/*
 * Steps the tutorial overlay through a guide: an advance raises the guide's step number, looks up
 * that step's object in the guide document and places finger, mark and dialog from it. state_
 * works as the lock, since stepGuide acts only from kIdle or kWaiting and holds kShowing while the
 * dialog clips run. dialogClip_ remembers which dialog was last brought in, so the next step knows
 * which exit to play first. startGuide makes the nodes and enters through stepGuide; a finished
 * guide leaves through endGuide, a hiding step through hideStep. The guide manager gets the
 * touches during a wait and is told when the guide ends.
 */
#include "scene/guide_ui.h"

#include <cstdio>

#include "data/json_tool.h"
#include "data/local_data.h"
#include "data/storage_data.h"
#include "engine/actions.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/skeletal_armature.h"
#include "engine/skeletal_factory.h"
#include "engine/text.h"
#include "engine/widget.h"
#include "game/game_manager.h"
#include "scene/guide_manager.h"
#include "scene/scene_manager.h"
#include "scene/ui_tool.h"

namespace quorvane {

namespace {

// A member that is an object, or null.
const rapidjson::Value* object(const rapidjson::Value* parent, const char* name) {
    // A null parent is accepted, so lookups can be chained: a guide absent from the document gives
    // null, and a step looked up in that null gives null again.
    if (!parent || !parent->IsObject()) return nullptr;
    auto it = parent->FindMember(name);
    return it != parent->MemberEnd() && it->value.IsObject() ? &it->value : nullptr;
}

// Step 3 gives "step_3". The 32 bytes are ample: the prefix, the longest int and the terminator
// need 17.
std::string stepName(int step) {
    char name[32];
    std::snprintf(name, sizeof(name), "step_%d", step);
    return name;
}

// A missing position object or coordinate counts as 0, so a step need only name the offsets it
// uses.
engine::Vec2 offsets(const rapidjson::Value* pos) {
    if (!pos) return engine::Vec2();
    return engine::Vec2(JsonTool::GetFloat(*pos, "x", 0.0f), JsonTool::GetFloat(*pos, "y", 0.0f));
}

engine::Vec2 screenCentre() {
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    return engine::Vec2(visible.width / 2.0f, visible.height / 2.0f);
}

}  // namespace

GuideUI* GuideUI::create(const std::string& name) { return createScreen<GuideUI>(name); }

// Only the finger is retained by this class, so only the finger is given back here; mark_ and
// dialog_ are held as children. It leaves its parent before it is disposed, and our reference goes
// last.
GuideUI::~GuideUI() {
    if (finger_) {
        finger_->removeFromParent();
        finger_->dispose();
        engine::releaseAndNull(finger_);
    }
}

// The overlay stays invisible until startGuide or stepGuide shows it.
void GuideUI::initWidgets() {
    BaseUI::initWidgets();
    setTouchEnabled(true);
    setSwallowsTouches(true);
    setVisible(false);
}

void GuideUI::onEnterUICallback() { BaseUI::onEnterUICallback(); }

// Null also when the widget called "Text" is of another type, since the cast then fails; callers
// test the result.
engine::ui::Text* GuideUI::getDialogText() const {
    return dialog_ ? dynamic_cast<engine::ui::Text*>(engine::ui::findWidget(dialog_, "Text")) : nullptr;
}

// --- touches -----------------------------------------------------------------------------------

bool GuideUI::onTouchBegan(engine::Touch* touch, engine::Event*) {
    GuideManager* guides = GuideManager::getInstance();
    // Without a running guide the touch is declined and goes on to the screens below.
    if (!guides->isGuiding(-1)) return false;
    if (state_ == kWaiting) return guides->onTBegan(touch);
    return true;  // a step on its way in takes every touch
}

void GuideUI::onTouchMoved(engine::Touch* touch, engine::Event*) {
    if (state_ == kWaiting) GuideManager::getInstance()->onTMoved(touch);
}

void GuideUI::onTouchEnded(engine::Touch* touch, engine::Event*) {
    if (state_ == kWaiting) GuideManager::getInstance()->onTEnded(touch);
}

// --- the step machine --------------------------------------------------------------------------

void GuideUI::startGuide(zone::Guide* guide, const rapidjson::Value& doc) {
    setVisible(true);
    if (!mark_) {
        mark_ = UITool::loadCsb(kMarkFile);
        if (mark_) {
            // Hidden at first, so the mark does not appear before a step that asks for it.
            mark_->setVisible(false);
            addChild(mark_);
        } else {
            engine::log("guide: no mark in %s", kMarkFile);
        }
    }
    if (!finger_) {
        finger_ = engine::skeletal::Factory::getInstance()->buildArmatureDisplay(kFingerArmature);
        if (finger_) {
            // The extra reference keeps the finger valid even if it is taken off the overlay; the
            // destructor releases it.
            finger_->retain();
            addChild(finger_);
        } else {
            engine::log("guide: no armature %s", kFingerArmature);
        }
    }
    if (!dialog_) {
        dialog_ = UITool::loadCsb(kDialogFile);
        if (dialog_) {
            addChild(dialog_);
        } else {
            engine::log("guide: no dialog in %s", kDialogFile);
        }
    }
    // A guide that starts while another's step is still on its way in starts from a clean state.
    if (dialog_) dialog_->stopAllActions();
    if (mark_) mark_->stopAllActions();
    // Needed because stepGuide returns at once in kShowing, which is where an interrupted step
    // would have left the state. dialogClip_ is kept, so a dialog left standing still plays its
    // exit before the new guide's first one enters.
    state_ = kIdle;
    stepGuide(guide, doc, nullptr);
}

void GuideUI::stepGuide(zone::Guide* guide, const rapidjson::Value& doc, std::function<void()> callback) {
    // An advance that arrives during a transition is dropped whole: the step number does not move
    // and its callback is not run.
    if (state_ != kIdle && state_ != kWaiting) return;
    if (!guide) return;
    state_ = kShowing;
    GuideManager* guides = GuideManager::getInstance();
    // The former step's target is forgotten before the new step is read; basePosition sets another
    // only for a "node" position.
    guides->setOperaNode(nullptr);
    guide->step += 1;
    const int step = guide->step;
    const rapidjson::Value* member = object(&doc, guide->key.c_str());
    // With steps 4, the advances to 1, 2 and 3 show something and the one to 4 ends the guide.
    // This is tested before the member, so the last advance plays the dialog's exit even if the
    // document lacks the guide.
    if (step >= guide->steps) {
        endGuide();
        return;
    }
    if (!member) {
        // Nothing of this guide can be shown: it ends rather than hold a gate over the game.
        engine::log("guide: %s has no steps in %s; it ends", guide->key.c_str(), GuideManager::kGuideFile);
        // endGuide is bypassed, so the state has to be put back here; left at kShowing it would
        // block later steps.
        state_ = kIdle;
        guides->finishGuide();
        return;
    }
    // A hiding step may have made the whole overlay invisible, so each later step shows it again
    // first.
    setVisible(true);
    const rapidjson::Value* shown = object(member, stepName(step).c_str());
    if (!shown) {
        engine::log("guide: %s has no %s; the overlay steps aside", guide->key.c_str(), stepName(step).c_str());
        hideStep(guide, std::move(callback));
        return;
    }
    if (JsonTool::GetBool(*shown, "hide", false)) {
        hideStep(guide, std::move(callback));
        return;
    }

    // The finger.
    engine::Vec2 base;
    const rapidjson::Value* finger = object(shown, "finger");
    if (finger) {
        const rapidjson::Value* pos = object(finger, "pos");
        // base is kept without the finger's own offsets because the mark is measured from it too.
        // On a 1280 x 720 view, "center" gives (640, 360); finger offsets (20, -30) put the finger
        // at (660, 330), while a mark with x 5, y 0 lands at (645, 360).
        base = basePosition(pos);
        if (finger_) {
            finger_->setVisible(true);
            finger_->setPosition(base + offsets(pos));
            finger_->setScale(JsonTool::GetFloat(*finger, "scale", 1.0f));
            const std::string idle = JsonTool::GetString(*finger, "idle", "");
            if (!idle.empty() && !finger_->getAnimation()->play(idle, 0)) {
                engine::log("guide: the finger has no animation %s", idle.c_str());
            }
            finger_->getAnimation()->setTimeScale(JsonTool::GetFloat(*finger, "time_scale", kDefaultTimeScale));
            // The fade needs a transparent start, as the finger may still be opaque from the step
            // before.
            finger_->setOpacity(0);
            finger_->runAction(engine::FadeIn::create(kFingerFade));
        }
    } else if (finger_) {
        finger_->setScale(0.0f);
        finger_->setVisible(false);
    }

    // The mark.
    const rapidjson::Value* markStep = object(shown, "mark");
    engine::Vec2 markAt;
    float markScale = 1.0f;
    if (markStep) {
        // Without a finger, base is (0, 0) and the mark's x and y are used as they stand.
        markAt = base + engine::Vec2(JsonTool::GetFloat(*markStep, "x", 0.0f), JsonTool::GetFloat(*markStep, "y", 0.0f));
        markScale = JsonTool::GetFloat(*markStep, "scale", 1.0f);
        if (mark_) mark_->setVisible(true);
    } else if (mark_ && mark_->isVisible()) {
        mark_->setVisible(false);
    }
    // This may run after stepGuide has returned, so position and scale are captured by value;
    // markStep is only compared with null, never read through.
    auto showMark = [this, markStep, markAt, markScale] {
        if (!markStep || !mark_) return;
        playMark("show");
        mark_->setPosition(markAt);
        mark_->setScale(markScale);
    };

    // The dialog.
    const rapidjson::Value* dialog = object(shown, "dialog");
    if (!dialog) {
        // Nothing to read: the step waits for the player with what it shows.
        if (dialog_) dialog_->setVisible(false);
        state_ = kWaiting;
        saveGuide(guide);
        return;
    }
    if (dialog_) dialog_->setVisible(true);
    const rapidjson::Value* dialogPos = object(dialog, "pos");
    engine::Vec2 at;
    // Only "center" positions the dialog; for other types the offsets are not read and it sits at
    // (0, 0).
    if (dialogPos && JsonTool::GetString(*dialogPos, "type", "") == "center") at = screenCentre() + offsets(dialogPos);
    const std::string ani = JsonTool::GetString(*dialog, "ani", "");
    LocalData* local = LocalData::getInstance();
    const std::string words = local ? local->getText(JsonTool::GetString(*dialog, "text", "")) : std::string();
    const bool hasFinger = finger != nullptr;
    // One dialog node serves all steps, so a swap is sequential. With "A" up and "B" next, "AIn"
    // plays first; its callback moves the node, restores finger and mark, starts "BOut" and
    // changes the words, so the old dialog leaves with its own text. The wait begins when "BOut"
    // ends.
    if (!dialogClip_.empty()) {
        const std::string old = dialogClip_;
        dialogClip_ = ani;
        if (finger_) finger_->setVisible(false);
        if (markStep) playMark("hide");
        playDialog(old + "In", [this, at, ani, words, hasFinger, showMark] {
            if (dialog_) dialog_->setPosition(at);
            if (finger_ && hasFinger) finger_->setVisible(true);
            showMark();
            playDialog(ani + "Out", [this] { state_ = kWaiting; });
            if (engine::ui::Text* label = getDialogText()) label->setString(words);
        });
    } else {
        // No dialog to take away: text and mark are set at once and only the entry clip delays the
        // wait.
        dialogClip_ = ani;
        if (engine::ui::Text* label = getDialogText()) label->setString(words);
        showMark();
        playDialog(ani + "Out", [this] { state_ = kWaiting; });
        if (dialog_) dialog_->setPosition(at);
    }
    if (dialog_ && !getDialogText()) engine::log("guide: the dialog has no Text widget");
    saveGuide(guide);
}

// The state remains kShowing until the exit clip has called back, so a further advance in between
// is ignored and finishGuide runs once per ending.
void GuideUI::endGuide() {
    auto finish = [this] {
        state_ = kIdle;
        GuideManager::getInstance()->finishGuide();
    };
    if (dialogClip_.empty()) {
        finish();
        return;
    }
    if (mark_ && mark_->isVisible()) playMark("hide");
    playDialog(dialogClip_ + "In", finish);
}

void GuideUI::hideStep(zone::Guide* /*guide*/, std::function<void()> callback) {
    if (mark_ && mark_->isVisible()) playMark("hide");
    if (finger_) finger_->setVisible(false);
    // Copied before clearing, since the clip's name is still needed. With dialogClip_ empty, the
    // next dialog enters directly.
    const std::string old = dialogClip_;
    dialogClip_.clear();
    // The callback comes last, when the state already accepts steps, so it may itself advance the
    // guide.
    auto done = [this, callback = std::move(callback)] {
        state_ = kWaiting;
        setVisible(false);
        if (callback) callback();
    };
    if (old.empty()) {
        done();
    } else {
        playDialog(old + "In", std::move(done));
    }
}

void GuideUI::playDialog(const std::string& clip, std::function<void()> callback) {
    // A missing dialog completes at once; otherwise the state machine would stay in kShowing with
    // no clip to end it.
    if (!dialog_) {
        if (callback) callback();
        return;
    }
    UITool::playAnimation(kDialogFile, clip, dialog_, std::move(callback), false);
}

void GuideUI::playMark(const char* clip) {
    // No callback: nothing in the step machine waits for the mark.
    if (mark_) UITool::playAnimation(kMarkFile, clip, mark_, nullptr, false);
}

void GuideUI::saveGuide(zone::Guide* guide) { StorageData::getInstance()->saveGuide(guide); }

engine::Vec2 GuideUI::basePosition(const rapidjson::Value* pos) const {
    if (!pos) return engine::Vec2();
    const std::string type = JsonTool::GetString(*pos, "type", "");
    if (type == "center") return screenCentre();
    if (type == "node") {
        auto target = pos->FindMember("target");
        engine::Node* node = nullptr;
        if (target != pos->MemberEnd() && target->value.IsArray()) {
            node = SceneManager::getInstance()->findNode(target->value);
        }
        // The step still goes on: the finger then stands at its offsets alone, and no opera node
        // is set.
        if (!node) {
            engine::log("guide: the finger's target node is not on the screen; it points at the origin");
            return engine::Vec2();
        }
        GuideManager::getInstance()->setOperaNode(node);
        // The node's local zero point in world coordinates, to which the caller adds the offsets.
        return node->convertToWorldSpaceAR(engine::Vec2());
    }
    if (type == "grid2d") {
        return GameManager::getInstance()->convertToPosition(JsonTool::GetInt(*pos, "g2d_x", 0),
                                                             JsonTool::GetInt(*pos, "g2d_y", 0), true);
    }
    return engine::Vec2();
}

}  // namespace quorvane
