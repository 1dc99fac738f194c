/*
 * Runs one guide at a time over the current scene and decides which touches get through meanwhile.
 * checkGuide finds a guide record in StorageData, and startGuide hands it with the JSON document
 * to an overlay that ensureOverlay creates or reuses. onStep moves the overlay on, finishGuide
 * saves the record as finished, and reset drops the guide without saving. guide_ marks the active
 * guide, and most queries answer from it together with guideUI_. onTBegan reads the current step's
 * "opera_area" and returns true to hold a touch back.
 */
#include "scene/guide_manager.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "data/json_tool.h"
#include "data/storage_data.h"
#include "engine/event.h"
#include "engine/log.h"
#include "engine/node.h"
#include "game/game_manager.h"
#include "scene/guide_ui.h"
#include "scene/scene_manager.h"
#include "scene/singleton_scene.h"

namespace quorvane {

namespace {
GuideManager* gGuides = nullptr;

// Values of a guide record's state.
constexpr int kFinished = 10;
constexpr int kArmed = 13;
constexpr int kRunning = 1;
constexpr int kFirstPropGuide = 3;
constexpr int kLastPropGuide = 5;
constexpr int kPropOffset = 4;  // prop guide n teaches the prop n + 4

bool isGuideProp(ItemID prop) { return prop == RainbowBall || prop == FireBall || prop == LightningBall; }
}  // namespace

GuideManager* GuideManager::getInstance() {
    // The result can be null if the allocation fails. After destroyInstance the next call builds a
    // new manager, which loads the guide document again when a guide starts.
    if (!gGuides) gGuides = new (std::nothrow) GuideManager();
    return gGuides;
}

void GuideManager::destroyInstance() {
    delete gGuides;
    gGuides = nullptr;
}

// guide_ is not released: it only points to a record obtained from StorageData.
GuideManager::~GuideManager() {
    engine::releaseAndNull(operaNode_);
    engine::releaseAndNull(guideUI_);
}

void GuideManager::setOperaNode(engine::Node* node) { engine::assignRetained(operaNode_, node); }

// --- starting, stepping, finishing -------------------------------------------------------------

bool GuideManager::checkGuide(int level, int id) {
    StorageData* storage = StorageData::getInstance();
    // An id of -1 takes whatever guide the level has; any other id asks for that guide on that
    // level. True means one was found and passed to startGuide, even if no overlay could be made
    // for it.
    zone::Guide* guide = id == -1 ? storage->findGuide(level) : storage->needGuide(id, level);
    if (!guide) return false;
    startGuide(guide);
    return true;
}

GuideUI* GuideManager::ensureOverlay() {
    SceneManager* screens = SceneManager::getInstance();
    SingletonScene* scene = screens ? screens->getSingletonScene() : nullptr;
    if (!scene) return nullptr;
    // An overlay left in an earlier scene is not reused. The reference held on it keeps this
    // parent test valid after that scene has gone.
    if (guideUI_ && guideUI_->getParent() == scene) return guideUI_;
    // First start, or the scene it lived in has gone.
    engine::releaseAndNull(guideUI_);
    // The cast of a null result is null too, so one test covers a failed creation and a wrong
    // type.
    auto* overlay = dynamic_cast<GuideUI*>(screens->addUI(GuideFlag, kOverlayZ));
    if (!overlay) {
        engine::log("guide: the overlay could not be made");
        return nullptr;
    }
    engine::assignRetained(guideUI_, overlay);
    return guideUI_;
}

void GuideManager::startGuide(zone::Guide* guide) {
    if (!guide) return;
    // An unfinished guide that is displaced is saved at step 0. One interrupted at step 3 thus
    // starts from its beginning next time.
    if (guide_ && guide_->state != kFinished) {
        guide_->step = 0;
        setOperaNode(nullptr);
        StorageData::getInstance()->saveGuide(guide_);
        if (guideUI_) guideUI_->reset();
    }
    guide_ = guide;
    GuideUI* overlay = ensureOverlay();
    if (!docLoaded_) {
        // Set before loading, so a broken file is tried only once. The empty object put in its
        // place keeps later lookups valid; they just find nothing.
        docLoaded_ = true;
        if (!JsonTool::loadJson(kGuideFile, guideDoc_) || !guideDoc_.IsObject()) {
            engine::log("guide: %s is missing or broken; guides end at once", kGuideFile);
            guideDoc_.SetObject();
        }
    }
    if (!overlay) {
        // Without an overlay no guide may stay active, or the next start would treat it as
        // interrupted.
        guide_ = nullptr;
        return;
    }
    overlay->startGuide(guide_, guideDoc_);
}

void GuideManager::onStep(std::function<void()> callback) {
    // With no active guide the callback is dropped, not run.
    if (!guide_ || !guideUI_) return;
    guideUI_->stepGuide(guide_, guideDoc_, std::move(callback));
}

// The record is changed and saved before guide_ is cleared, since the pointer is the only link to
// it here.
void GuideManager::finishGuide() {
    if (!guide_) return;
    setOperaNode(nullptr);
    guide_->state = kFinished;
    StorageData::getInstance()->saveGuide(guide_);
    if (guideUI_) {
        guideUI_->setVisible(false);
        guideUI_->reset();
    }
    guide_ = nullptr;
}

// Unlike finishGuide, this leaves the record's state and step as they are.
void GuideManager::reset() {
    setOperaNode(nullptr);
    if (guideUI_) {
        guideUI_->setVisible(false);
        guideUI_->reset();
    }
    guide_ = nullptr;
}

// --- questions ---------------------------------------------------------------------------------

bool GuideManager::isGuiding(int id) const {
    if (!guide_ || !guideUI_) return false;
    if (id == guide_->id) return true;
    return guideUI_->isVisible();
}

bool GuideManager::clickGuide(int id, int step) const {
    if (!guide_ || !guideUI_) return false;
    // A step of -1 stands for the current step, so only the id is compared.
    if (step == -1) step = guide_->step;
    return id == guide_->id && step == guide_->step;
}

// Answers from the stored record, not from guide_, so it also holds for a guide that is armed but
// not started. The prop test comes first so that only prop guide ids reach getGuide.
bool GuideManager::isPropGuide(ItemID prop, int level) const {
    if (!isGuideProp(prop)) return false;
    const zone::Guide& guide = StorageData::getInstance()->getGuide(prop - kPropOffset);
    return (guide.state == kArmed || guide.state == kRunning) && guide.level == level;
}

bool GuideManager::clickPropGuide(ItemID prop, int step) const {
    if (!isGuideProp(prop) || !guide_) return false;
    return guide_->id + kPropOffset == prop && step == guide_->step;
}

// Returns the prop and not the guide's own id: guides 3 to 5 give 7 to 9, anything else -1.
int GuideManager::getPropGuideID() const {
    if (!guide_ || guide_->id < kFirstPropGuide || guide_->id > kLastPropGuide) return -1;
    return guide_->id + kPropOffset;
}

const rapidjson::Value* GuideManager::guideMember() const {
    if (!guide_ || !guideDoc_.IsObject()) return nullptr;
    // StringRef wraps the key without copying it, which is enough because the lookup ends before
    // the key can change.
    auto it = guideDoc_.FindMember(rapidjson::StringRef(guide_->key.data(), guide_->key.size()));
    return it != guideDoc_.MemberEnd() && it->value.IsObject() ? &it->value : nullptr;
}

const rapidjson::Value* GuideManager::currentStep() const {
    const rapidjson::Value* member = guideMember();
    if (!member) return nullptr;
    char name[32];
    // Step 2 is looked up as "step_2". A step absent from the document gives null, and onTBegan
    // then holds the touch.
    std::snprintf(name, sizeof(name), "step_%d", guide_->step);
    auto it = member->FindMember(name);
    return it != member->MemberEnd() && it->value.IsObject() ? &it->value : nullptr;
}

// --- the touch gate ----------------------------------------------------------------------------

bool GuideManager::onTBegan(engine::Touch* touch) {
    // False lets the touch pass on, so a hidden overlay or no guide never blocks input.
    if (!guide_ || !guideUI_ || !guideUI_->isVisible() || !touch) return false;
    const rapidjson::Value* step = currentStep();
    if (!step) return true;
    auto area = step->FindMember("opera_area");
    if (area == step->MemberEnd() || !area->value.IsObject()) return true;
    const std::string type = JsonTool::GetString(area->value, "type", "");
    const engine::Vec2 at = touch->getLocation();
    if (type == "scene") {
        // A touch anywhere moves the guide on and still reaches what lies below.
        guideUI_->stepGuide(guide_, guideDoc_, nullptr);
        return false;
    }
    if (type == "node") {
        // A step whose node is not on the screen must not hold every touch: it lets them through.
        if (!step->HasMember("finger") || !operaNode_) return false;
        // The node's own origin and content size form its rectangle in world space. With a corner
        // at (100, 200) and a size of 80 by 60, a touch at (150, 230) passes and one at (190, 230)
        // is held.
        const engine::Vec2 corner = operaNode_->convertToWorldSpace(engine::Vec2());
        const engine::Size size = operaNode_->getContentSize();
        return !engine::Rect(corner.x, corner.y, size.width, size.height).containsPoint(at);
    }
    if (type == "grid2d") {
        const engine::Vec2 centre = GameManager::getInstance()->convertToPosition(
            JsonTool::GetInt(area->value, "g2d_x", 0), JsonTool::GetInt(area->value, "g2d_y", 0), true);
        // The open area is a square centred on the cell, and a touch exactly on its edge still
        // passes.
        const float half = kGridArea / 2.0f;
        return std::fabs(at.x - centre.x) > half || std::fabs(at.y - centre.y) > half;
    }
    if (type == "none") return false;
    // An unknown type holds the touch, as a step without an area does.
    return true;
}

}  // namespace quorvane
