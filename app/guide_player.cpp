/*
 * Plays a tutorial guide by reading its current step as JSON and queuing touches on the director,
 * while frames advance through the step hook. Each call of follow first settles which guide is
 * being watched, then leaves the turn to the caller, lets one frame pass, or makes one touch
 * chosen from the step's finger data. The touch compares the board before and after, so a shot it
 * sets off reaches the shotFired hook. Two separate memories persist between calls: the watched
 * guide, for reporting its end, and the last step acted on with its tries.
 */
#include "app/guide_player.h"

#include <rapidjson/document.h>

#include <cstdio>
#include <utility>

#include "data/guide.h"
#include "data/json_tool.h"
#include "data/storage_data.h"
#include "data/storage_types.h"
#include "engine/director.h"
#include "engine/node.h"
#include "engine/skeletal_armature.h"
#include "game/bubble.h"
#include "game/cat.h"
#include "game/game_manager.h"
#include "game/game_model.h"
#include "game/game_types.h"
#include "scene/base_ui.h"
#include "scene/guide_manager.h"
#include "scene/guide_ui.h"
#include "scene/scene_manager.h"

namespace quorvane::play {

namespace {

// Null for a null parent, a missing name or a value that is no object, so lookups can be chained
// from a step without a check at each level.
const rapidjson::Value* member(const rapidjson::Value* parent, const char* name) {
    if (!parent || !parent->IsObject()) return nullptr;
    auto it = parent->FindMember(name);
    return it != parent->MemberEnd() && it->value.IsObject() ? &it->value : nullptr;
}

std::string text(const rapidjson::Value* object, const char* name) {
    return object ? JsonTool::GetString(*object, name, "") : std::string();
}

// "GameUI/CDPanel/RainbowBall/Prop" from a finger's target list.
std::string targetPath(const rapidjson::Value* pos) {
    std::string path;
    if (!pos) return path;
    auto it = pos->FindMember("target");
    if (it == pos->MemberEnd() || !it->value.IsArray()) return path;
    for (const auto& name : it->value.GetArray()) {
        if (!name.IsString()) continue;
        if (!path.empty()) path += '/';
        path += name.GetString();
    }
    return path;
}

// The pattern must take a string, an int and a string, in that order; text past 255 characters is
// cut off.
std::string format(const char* pattern, const std::string& a, int b, const std::string& c) {
    char buffer[256];
    std::snprintf(buffer, sizeof(buffer), pattern, a.c_str(), b, c.c_str());
    return buffer;
}

std::string point(const engine::Vec2& at) {
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "(%.0f, %.0f)", at.x, at.y);
    return buffer;
}

bool inLevelOnTop() {
    const BaseUI* top = SceneManager::getInstance()->getTopUI();
    return top && top->getUIFlag() == GameFlag;
}

}  // namespace

GuidePlayer::GuidePlayer(int touchId, Hooks hooks) : touchId_(touchId), hooks_(std::move(hooks)) {}

// The colour and the number of bubbles in flight are read before the touch, because the frames
// stepped here can change both.
void GuidePlayer::touch(const engine::Vec2& at, bool held, const std::string& aim) {
    GameManager* manager = GameManager::getInstance();
    const GameModel* board = manager->getGameModel();
    const Bubble* bubble = board && board->getCat() ? board->getCat()->getBubble() : nullptr;
    const int colour = bubble ? bubble->getType() : -1;
    const size_t flying = board ? board->getRunBubbles().size() : 0;
    engine::Director* director = engine::Director::getInstance();
    director->queueTouchBegan(touchId_, at);
    // The extra frame lets the press be handled on its own before the release is queued.
    if (held) hooks_.step();
    director->queueTouchEnded(touchId_, at);
    hooks_.step();
    // A touch that the step lets on to the game may shoot, whatever it was meant for.
    board = manager->getGameModel();
    // Either sign counts as a shot: more bubbles in flight than before, say 1 after 0, or the game
    // state already at Shooting.
    const bool shot = board && (board->getRunBubbles().size() > flying || manager->getGameState() == game::Shooting);
    if (shot && hooks_.shotFired) hooks_.shotFired(colour, aim);
}

// The condition is tested before each frame and once more after the last, so one met by the final
// frame still counts, and 0 frames is a plain check.
bool GuidePlayer::waitFor(const std::function<bool()>& done, int frames) {
    for (int i = 0; i < frames; ++i) {
        if (done()) return true;
        hooks_.step();
    }
    return done();
}

void GuidePlayer::noteFinished() {
    const GuideManager* guides = GuideManager::getInstance();
    const zone::Guide* running = guides ? guides->getGuide() : nullptr;
    // When one guide directly replaces another, both blocks run in the same call: the old one is
    // reported, then the new one is watched. The key was copied earlier because the old guide is
    // no longer at hand.
    if (watchedId_ != -1 && (!running || running->id != watchedId_)) {
        const bool finished = StorageData::getInstance()->getGuide(watchedId_).state == StateDone;
        hooks_.say("guide " + watchedKey_ + (finished ? " finished" : " left unfinished"));
        watchedId_ = -1;
    }
    if (running && watchedId_ == -1) {
        watchedId_ = running->id;
        watchedKey_ = running->key;
    }
}

bool GuidePlayer::follow(bool boardReady) {
    noteFinished();
    GuideManager* guides = GuideManager::getInstance();
    zone::Guide* guide = guides ? guides->getGuide() : nullptr;
    GuideUI* overlay = guides ? guides->getGuideUI() : nullptr;
    // A hidden overlay (a hiding step) leaves the player to act freely; a step shown again later
    // (a guide that starts over on each visit) has its tries afresh.
    if (!guide || !overlay || !overlay->isVisible()) {
        triedId_ = -1;
        triedStep_ = -1;
        tries_ = 0;
        return false;
    }
    // The caller's own player takes over once the tries are used up; the count stays until the
    // step changes or the overlay goes.
    if (guide->id == triedId_ && guide->step == triedStep_ && tries_ >= kTries) return false;
    if (overlay->getState() != GuideUI::kWaiting) {
        // A step on its way in takes every touch.
        hooks_.step();
        return true;
    }

    const rapidjson::Value* step = guides->currentStep();
    const rapidjson::Value* area = member(step, "opera_area");
    const rapidjson::Value* finger = member(step, "finger");
    const rapidjson::Value* pos = member(finger, "pos");
    const std::string areaType = text(area, "type");
    const std::string fingerType = text(pos, "type");
    // A step that lets every touch on to the game wants it where the board takes it.
    if (areaType != "scene" && !boardReady && inLevelOnTop()) {
        hooks_.step();
        return true;
    }

    if (guide->id == triedId_ && guide->step == triedStep_) {
        ++tries_;
    } else {
        triedId_ = guide->id;
        triedStep_ = guide->step;
        tries_ = 1;
    }
    // Key and step number are copied before the touch, whose frames may move the guide on; the
    // messages and the check below need the step that was acted on.
    const std::string key = guide->key;
    const int at = guide->step;
    // A non-empty finger type means pos was found, so it can be dereferenced here.
    if (fingerType == "grid2d") {
        const int x = JsonTool::GetInt(*pos, "g2d_x", 0);
        const int y = JsonTool::GetInt(*pos, "g2d_y", 0);
        char cell[64];
        std::snprintf(cell, sizeof(cell), "cell (%d, %d)", x, y);
        hooks_.say(format("guide %s step %d: shot at %s", key, at, cell));
        touch(GameManager::getInstance()->convertToPosition(x, y, true), true, cell);
    } else if (finger && fingerType == "node" && guides->getOperaNode()) {
        const engine::Vec2 centre = guides->getOperaNode()->convertToWorldSpaceAR(engine::Vec2());
        hooks_.say(format("guide %s step %d: tap on %s", key, at, targetPath(pos)));
        touch(centre, false, point(centre));
    } else if (finger && overlay->getFinger()) {
        // The finger's position is relative to the overlay, while touches are queued in world
        // coordinates.
        const engine::Vec2 tip = overlay->convertToWorldSpace(overlay->getFinger()->getPosition());
        hooks_.say(format("guide %s step %d: tap where the finger points, %s", key, at, point(tip)));
        touch(tip, false, point(tip));
    } else {
        // Nothing pointed at: a tap on the dialog.
        const engine::Node* dialog = overlay->getDialog();
        const engine::Vec2 spot = dialog ? overlay->convertToWorldSpace(dialog->getPosition()) : engine::Vec2();
        hooks_.say(format("guide %s step %d: tap on the dialog, %s", key, at, point(spot)));
        touch(spot, false, point(spot));
    }
    // Reported once, on the third try, as the next call for this step returns early. The running
    // guide is compared first, so the old pointer is read only while it is still the current
    // guide.
    if (tries_ == kTries && guides->getGuide() == guide && guide->step == at && overlay->isVisible()) {
        hooks_.say(format("guide %s step %d: %s", key, at, "nothing the player does advances it"));
    }
    return true;
}

void GuidePlayer::afterResult(bool won) {
    noteFinished();
    GuideManager* guides = GuideManager::getInstance();
    if (!won || !guides || !guides->getGuide()) return;
    // Waits up to 1200 frames for no guide to be running. If the same guide is still there
    // afterwards, the last call reports nothing.
    waitFor([guides] { return guides->getGuide() == nullptr; }, kAfterResultFrames);
    noteFinished();
}

}  // namespace quorvane::play
