/*
 * Runs the screen shown between two places as a state machine. The end of the entry clip sets
 * RemoveScreens, a 0.1 s tick turns that into Finish, and one-shot timers then lead through
 * transitionComplete and the exit clip to the pop from the stack. setTranstionState does a state's
 * work on entering it, and the ticks decide when to move on. LoadTextures is the exception: it
 * waits for the texture callbacks to bring pendingTextures down to zero.
 */
#include "scene/transition_ui.h"

#include "core/root_object.h"
#include "data/local_data.h"
#include "data/storage_data.h"
#include "engine/ui_layout.h"
#include "engine/director.h"
#include "engine/skeletal_armature.h"
#include "engine/skeletal_factory.h"
#include "engine/sprite_frame.h"
#include "engine/text.h"
#include "engine/texture.h"
#include "game/game_manager.h"
#include "scene/scene_manager.h"
#include "scene/ui_tool.h"

namespace quorvane {

namespace {

bool isList(const rapidjson::Value& list) { return list.IsArray() && !list.Empty(); }

std::string text(const rapidjson::Value& entry) {
    return entry.IsString() ? std::string(entry.GetString(), entry.GetStringLength()) : std::string();
}

}  // namespace

TransitionUI* TransitionUI::create(const std::string& name) { return createScreen<TransitionUI>(name); }

// Texture requests may still be under way; their callbacks hold a weak reference to this flag and
// do nothing once it is false or gone.
TransitionUI::~TransitionUI() { *alive_ = false; }

// Null means the place has no resource group; the release and load steps then skip their work but
// still follow one another.
const char* TransitionUI::groupOf(int flag) {
    switch (flag) {
        case MainFlag:
            return "main";
        case GameFlag:
            return "game";
        case MapFlag:
            return "map";
        default:
            return nullptr;
    }
}

void TransitionUI::initWidgets() {
    BaseUI::initWidgets();
    StorageData* storage = StorageData::getInstance();
    storage->onSave();
    // The type picks both the picture and the text: a type "x" gives the frame "Target_x.png" and
    // the text key "Target_x".
    const std::string& type = storage->getLevel(GameManager::getInstance()->getCurrentLevel()).type;
    UITool::loadImageView(infoPanel ? infoPanel->findChildByNameDepthFirst("Target") : nullptr,
                          "Target_" + type + ".png", true, engine::ui::PictureSource::SpriteFrame);
    auto* label =
        dynamic_cast<engine::ui::Text*>(centerPanel ? centerPanel->findChildByNameDepthFirst("TargetText") : nullptr);
    if (label) label->setString(LocalData::getInstance()->getText("Target_" + type));
}

void TransitionUI::onClear(bool keepTimeline) {
    BaseUI::onClear(keepTimeline);
    // State 0 has no case in the ticks, so nothing advances until the entry callback sets
    // RemoveScreens.
    transitionState = static_cast<TransitionState>(0);
    pendingTextures = 0;
}

void TransitionUI::onEnterUICallback() {
    BaseUI::onEnterUICallback();
    setTranstionState(RemoveScreens);
}

void TransitionUI::removeAllUI() { SceneManager::getInstance()->removeAllUI(this); }

void TransitionUI::setTranstionState(TransitionState state) {
    // Set before the work, because loadTextureCallback compares against it and the LoadTextures
    // case may go on to LoadFrames within this same call.
    transitionState = state;
    SceneManager* screens = SceneManager::getInstance();
    LocalData* local = LocalData::getInstance();
    const char* left = groupOf(screens->getFromUIFlag());
    const char* entered = groupOf(screens->getToUIFlag());
    switch (state) {
        case RemoveScreens:
            removeAllUI();
            break;
        case ReleaseTextures:
            if (left) {
                releaseTexture(local->getTexture(left, false));
                releaseTexture(local->getTexture(left, true));
            }
            break;
        case ReleaseFrames:
            if (left) {
                releaseFrames(local->getPlist(left, false));
                releaseFrames(local->getPlist(left, true));
            }
            break;
        case ReleaseBones:
            // Release goes by data name while loading goes by base path, hence the two different
            // lookups.
            if (left) releaseDragonBones(local->getDragonBonesName(left, false));
            break;
        case LoadTextures: {
            // Without a new request no new callback would come to leave this state, so the step
            // moves on by itself. If earlier requests are still counted, it waits for theirs.
            const int before = pendingTextures;
            if (entered) {
                loadTexture(local->getTexture(entered, false));
                loadTexture(local->getTexture(entered, true));
            }
            // Nothing asked for: nothing to wait for.
            if (pendingTextures == before && pendingTextures <= 0) setTranstionState(LoadFrames);
            break;
        }
        case LoadFrames:
            if (entered) {
                loadFrames(local->getPlist(entered, false));
                loadFrames(local->getPlist(entered, true));
            }
            break;
        case LoadBones:
            if (entered) loadDragonBones(local->getDragonBones(entered, false));
            break;
        case Finish:
            RootObject::clearPool(0);
            // From here the delays add up: transitionComplete at 0.5 s, the exit clip at 1.0 s,
            // and the pop 0.1 s after the clip's event reaches dragonListener.
            scheduleOnce([this](float dt) { onComplete(dt); }, kPushDelay, "TransitionUI.onComplete");
            break;
        default:
            break;
    }
}

// One case runs per tick. With ReleaseTextures set at tick 0, ReleaseFrames comes at 1, a pause at
// 2, ReleaseBones at 3, a pause at 4 and LoadTextures at 5. The pause states are assigned directly
// because they have no work of their own.
void TransitionUI::onUpdate(float) {
    switch (transitionState) {
        case ReleaseTextures:
            setTranstionState(ReleaseFrames);
            break;
        case ReleaseFrames:
            transitionState = PauseAfterFrames;
            break;
        case PauseAfterFrames:
            setTranstionState(ReleaseBones);
            break;
        case ReleaseBones:
            transitionState = PauseAfterBones;
            break;
        case PauseAfterBones:
            setTranstionState(LoadTextures);
            break;
        case LoadFrames:
            transitionState = PauseAfterLoad;
            break;
        case PauseAfterLoad:
            setTranstionState(LoadBones);
            break;
        case LoadBones:
            setTranstionState(Finish);
            break;
        default:
            break;
    }
}

// RemoveScreens is left here and not in onUpdate, so the pools are cleared on a later tick than
// the removal of the screens. The state change keeps further ticks from repeating Finish.
void TransitionUI::onUpdateA(float) {
    if (transitionState == RemoveScreens) setTranstionState(Finish);
}

void TransitionUI::loadTexture(const rapidjson::Value& list) {
    if (!isList(list)) return;
    // The whole list is counted before its first request, so a callback arriving during the loop
    // cannot reach zero early: 3 paths count down 3, 2, 1, 0. Non-string entries are requested
    // with an empty path, which keeps requests and count equal.
    pendingTextures += static_cast<int>(list.Size());
    engine::TextureCache* cache = engine::Director::getInstance()->getTextureCache();
    std::weak_ptr<bool> alive = alive_;
    for (const rapidjson::Value& path : list.GetArray()) {
        cache->addImageAsync(text(path), [this, alive](engine::Texture* texture) {
            if (auto live = alive.lock(); live && *live) loadTextureCallback(texture);
        });
    }
}

// The texture is not examined, so a null one counts as done too. The state test stops a callback
// that arrives after onClear from starting LoadFrames.
void TransitionUI::loadTextureCallback(engine::Texture*) {
    --pendingTextures;
    if (pendingTextures <= 0 && transitionState == LoadTextures) setTranstionState(LoadFrames);
}

void TransitionUI::loadFrames(const rapidjson::Value& list) {
    if (!isList(list)) return;
    engine::SpriteFrameCache* cache = engine::Director::getInstance()->getSpriteFrameCache();
    for (const rapidjson::Value& path : list.GetArray()) {
        if (path.IsString()) cache->addSpriteFramesWithFile(text(path));
    }
}

void TransitionUI::loadFramesAndTexture(const rapidjson::Value& frames, const rapidjson::Value& textures) {
    if (!isList(frames)) return;
    engine::SpriteFrameCache* cache = engine::Director::getInstance()->getSpriteFrameCache();
    // Zero when the second value is not an array, so the index test below rejects each sheet
    // before textures[i] is touched.
    const rapidjson::SizeType paired = textures.IsArray() ? textures.Size() : 0;
    for (rapidjson::SizeType i = 0; i < frames.Size(); ++i) {
        // The lists come from a file: a shorter or broken texture list pairs only what it has.
        if (i >= paired || !frames[i].IsString() || !textures[i].IsString()) continue;
        cache->addSpriteFramesWithFile(text(frames[i]), text(textures[i]));
    }
}

void TransitionUI::releaseFrames(const rapidjson::Value& list) {
    if (!isList(list)) return;
    engine::SpriteFrameCache* cache = engine::Director::getInstance()->getSpriteFrameCache();
    for (const rapidjson::Value& path : list.GetArray()) {
        if (path.IsString()) cache->removeSpriteFramesFromFile(text(path));
    }
}

void TransitionUI::releaseTexture(const rapidjson::Value& list) {
    if (!isList(list)) return;
    engine::TextureCache* cache = engine::Director::getInstance()->getTextureCache();
    for (const rapidjson::Value& path : list.GetArray()) {
        if (path.IsString()) cache->removeTextureForKey(text(path));
    }
}

void TransitionUI::loadDragonBones(const rapidjson::Value& list) {
    if (!isList(list)) return;
    engine::skeletal::Factory* factory = engine::skeletal::Factory::getInstance();
    for (const rapidjson::Value& path : list.GetArray()) {
        if (!path.IsString()) continue;
        // One base path stands for two files: "a/b" loads "a/b_ske.json" and "a/b_tex.json".
        const std::string base = text(path);
        factory->loadSkeletonData(base + "_ske.json", std::string(), 1.0f);
        factory->loadTextureAtlasData(base + "_tex.json", std::string(), 1.0f);
    }
}

void TransitionUI::releaseDragonBones(const rapidjson::Value& list) {
    if (!isList(list)) return;
    engine::skeletal::Factory* factory = engine::skeletal::Factory::getInstance();
    for (const rapidjson::Value& name : list.GetArray()) {
        if (!name.IsString()) continue;
        factory->removeSkeletonData(text(name));
        factory->removeTextureAtlasData(text(name));
    }
}

void TransitionUI::onComplete(float) {
    SceneManager::getInstance()->transitionComplete(this);
    scheduleOnce([this](float dt) { onEnd(dt); }, kExitDelay, "TransitionUI.onEnd");
}

void TransitionUI::onEnd(float) { onExitUI("exit"); }

void TransitionUI::onDestory(float) { SceneManager::getInstance()->popUI(this); }

// The pop is put off by 0.1 s, so the screen does not leave the stack from inside the event call.
void TransitionUI::dragonListener(const engine::skeletal::EventObject& event) {
    if (event.animationName == "exit") {
        scheduleOnce([this](float dt) { onDestory(dt); }, 0.1f, "TransitionUI.onDestory");
    }
}

}  // namespace quorvane
