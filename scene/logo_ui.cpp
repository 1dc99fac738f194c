/*
 * Boots the game in stages behind the logo, then opens the main screen. loadFlag names the current
 * stage: onUpdate polls configuration and save data, the texture groups follow one another as
 * their asynchronous requests complete, and onUpdate again takes sprite frames, effects and
 * skeletal groups a stage at a time. pendingTextures ties the two drivers together, counting the
 * answers still due. Helpers that advance read loadFlag, so it must be stored before a stage's
 * work is started. gotoMain ends the sequence.
 */
#include "scene/logo_ui.h"

#include "data/local_data.h"
#include "data/storage_data.h"
#include "engine/director.h"
#include "engine/frame_armature.h"
#include "engine/log.h"
#include "engine/skeletal_factory.h"
#include "engine/sprite_frame.h"
#include "engine/texture.h"
#include "engine/ui_layout.h"
#include "platform/iap_manager.h"
#include "scene/scene_manager.h"
#include "scene/ui_tool.h"

namespace quorvane {

namespace {

// Indexed by a stage's distance from the first of its kind, so this order must match the texture
// and the skeletal enumerators.
const char* const kGroups[] = {"main", "common", "map", "game"};

// A missing, empty or mistyped list counts as nothing to load, which the loaders below rely on.
bool isList(const rapidjson::Value& list) { return list.IsArray() && !list.Empty(); }

}  // namespace

LogoUI* LogoUI::create(const std::string& name) { return createScreen<LogoUI>(name); }

LogoUI::LogoUI() = default;

// Texture requests can outlive the screen. Clearing the shared flag makes late answers stop before
// they touch this object.
LogoUI::~LogoUI() {
    *alive_ = false;
    loadFlag = Idle;
    loadNode = nullptr;
}

const char* LogoUI::textureGroup(LoadFlag flag) {
    // The range test keeps the index within the four names; a distance of 3, for instance, is
    // "game". Other flags give null, which callers take as no group.
    return flag >= MainTextures && flag <= GameTextures ? kGroups[flag - MainTextures] : nullptr;
}

// Spelled out case by case, so the order of the frame enumerators does not matter here.
const char* LogoUI::framesGroup(LoadFlag flag) {
    switch (flag) {
        case CommonFrames:
            return "common";
        case MainFrames:
            return "main";
        case MapFrames:
            return "map";
        case GameFrames:
            return "game";
        default:
            return nullptr;
    }
}

const char* LogoUI::bonesGroup(LoadFlag flag) {
    // Covers the Done stages only: MainBones itself has no group and just leads to MainBonesDone.
    return flag >= MainBonesDone && flag <= GameBonesDone ? kGroups[flag - MainBonesDone] : nullptr;
}

void LogoUI::initWidgets() {
    BaseUI::initWidgets();
    loadNode = centerPanel ? centerPanel->findChildByNameDepthFirst("LoadNode") : nullptr;
}

void LogoUI::onEnterUICallback() {
    BaseUI::onEnterUICallback();
    startLoad();
}

// Setting LoadConfig is what puts onUpdate to work; loading does not wait for the animation. The
// node is copied to a local so that the callback does not need this object.
void LogoUI::startLoad() {
    engine::Node* node = loadNode;
    UITool::playAnimation(
        kLoadNodeFile, "enter", node,
        [node] { UITool::playAnimation(kLoadNodeFile, "load", node, nullptr, true); }, false);
    loadFlag = LoadConfig;
}

// Jumps to a stage and starts its work at once, where onUpdate would move on from it. The alias
// flags are replaced in loadFlag before loading, because framesGroup and advanceTextures do not
// know them and the sequence would stop there.
void LogoUI::setLoadFlag(LoadFlag flag) {
    loadFlag = flag;
    switch (flag) {
        case CommonTexturesAlias:
            loadFlag = CommonTextures;
            requestTextures(CommonTextures);
            break;
        case MainTextures:
        case CommonTextures:
        case MapTextures:
        case GameTextures:
            requestTextures(flag);
            break;
        case MainFramesAlias:
            loadFlag = MainFrames;
            loadFrames(MainFrames);
            break;
        case CommonFrames:
        case MainFrames:
        case MapFrames:
        case GameFrames:
            loadFrames(flag);
            break;
        case EffectsFile:
            engine::frames::ArmatureLibrary::getInstance()->addFile(kEffectsFile);
            loadFlag = MainBonesDone;
            loadDragonBones(MainBonesDone);
            break;
        case MainBones:
            loadFlag = MainBonesDone;
            loadDragonBones(MainBonesDone);
            break;
        case MainBonesDone:
        case CommonBonesDone:
        case MapBonesDone:
        case GameBonesDone:
            loadDragonBones(flag);
            break;
        case HandedOver:
            gotoMain();
            break;
        default:
            break;
    }
}

// A frame stage found here has already been loaded, so its case stores and loads the following
// one; that leaves a frame between groups for drawing. Texture stages have no case, since their
// callbacks advance them, and neither has HandedOver, so the hand-over is not repeated.
void LogoUI::onUpdate(float) {
    switch (loadFlag) {
        case LoadConfig: {
            LocalData* local = LocalData::getInstance();
            // onLoad is called once a frame until the data is complete. Completion is noticed on
            // the next frame, so data that needs three calls moves on at the fourth update.
            if (!local->isComplete()) {
                local->onLoad();
            } else {
                loadFlag = LoadStorage;
            }
            break;
        }
        case LoadStorage: {
            StorageData* storage = StorageData::getInstance();
            if (!storage->isComplete()) {
                storage->onLoad();
            } else {
                // The school and the task, which no stage of the save state loads, with their tables.
                storage->initMagicSchool();
                storage->initTask();
                // Stored before the request, because an empty group advances within that very
                // call, and from the stored stage.
                loadFlag = CommonTextures;
                requestTextures(CommonTextures);
            }
            break;
        }
        case MainFramesAlias:
            loadFlag = MainFrames;
            loadFrames(MainFrames);
            break;
        case MainFrames:
            loadFlag = CommonFrames;
            loadFrames(CommonFrames);
            break;
        case CommonFrames:
            loadFlag = MapFrames;
            loadFrames(MapFrames);
            break;
        case MapFrames:
            loadFlag = GameFrames;
            loadFrames(GameFrames);
            break;
        case GameFrames:
            // This one update adds the effects file and also loads the main skeletal group, as
            // setLoadFlag goes straight on to MainBonesDone.
            setLoadFlag(EffectsFile);
            break;
        // The step to the next stage adds 1 to the flag, so these enumerators and GameBonesDone
        // must stay adjacent and in loading order.
        case MainBones:
        case MainBonesDone:
        case CommonBonesDone:
        case MapBonesDone: {
            // One skeletal group a frame: the next stage names the group it loads.
            const LoadFlag next = static_cast<LoadFlag>(loadFlag + 1);
            loadFlag = next;
            loadDragonBones(next);
            break;
        }
        case GameBonesDone:
            // Stored before the hand-over so that the next update falls through to the default
            // case.
            loadFlag = HandedOver;
            checkBubbleArmatures();
            gotoMain();
            break;
        default:
            break;
    }
}

// --- textures --------------------------------------------------------------------------------

void LogoUI::requestTextures(LoadFlag flag) {
    const int before = pendingTextures;
    loadTexture(flag);
    // A group that asks for nothing has nothing to wait for.
    if (pendingTextures == before && pendingTextures <= 0 && textureGroup(flag)) advanceTextures();
}

// A group has two lists, and both add to the same count.
void LogoUI::loadTexture(LoadFlag flag) {
    const char* group = textureGroup(flag);
    if (!group) return;
    LocalData* local = LocalData::getInstance();
    loadTexture(local->getTexture(group, false));
    loadTexture(local->getTexture(group, true));
}

void LogoUI::loadTexture(const rapidjson::Value& list) {
    if (!isList(list)) return;
    // The whole list is counted before the first request, so no early completion can find
    // the count at zero.
    pendingTextures += static_cast<int>(list.Size());
    engine::TextureCache* cache = engine::Director::getInstance()->getTextureCache();
    // The request captures a raw this, so it is used only after the weak pointer has locked and
    // the flag still reads true.
    std::weak_ptr<bool> alive = alive_;
    for (const rapidjson::Value& path : list.GetArray()) {
        // Every entry is asked for, so every entry is answered (an entry that is no path fails
        // like a missing file).
        const std::string file = path.IsString() ? std::string(path.GetString(), path.GetStringLength()) : "";
        cache->addImageAsync(file, [this, alive](engine::Texture* texture) {
            if (auto live = alive.lock(); live && *live) loadTextureCallback(texture);
        });
    }
}

// The texture is not looked at: a null one lowers the count like any other, so a failed image
// cannot hold up the boot. With five requests due, the fifth answer brings the count to 0 and
// advances.
void LogoUI::loadTextureCallback(engine::Texture*) {
    --pendingTextures;
    if (pendingTextures <= 0) advanceTextures();
}

// Empty groups pass straight through: if none of them lists a file, a single request for
// CommonTextures runs on to the main sprite frames in the same call. A stage that is not a texture
// stage is left alone, so a late answer cannot move a later stage.
void LogoUI::advanceTextures() {
    switch (loadFlag) {
        case MainTextures:
            loadFlag = CommonTextures;
            requestTextures(CommonTextures);
            break;
        case CommonTextures:
            loadFlag = MapTextures;
            requestTextures(MapTextures);
            break;
        case MapTextures:
            loadFlag = GameTextures;
            requestTextures(GameTextures);
            break;
        case GameTextures:
            loadFlag = MainFrames;
            loadFrames(MainFrames);
            break;
        default:
            break;
    }
}

// --- sprite frames and skeletal data ---------------------------------------------------------

void LogoUI::loadFrames(LoadFlag) {
    // By the stored step, as the live sequence stores it before it loads.
    const char* group = framesGroup(loadFlag);
    if (!group) return;
    LocalData* local = LocalData::getInstance();
    loadFrames(local->getPlist(group, false));
    loadFrames(local->getPlist(group, true));
}

void LogoUI::loadFrames(const rapidjson::Value& list) {
    if (!isList(list)) return;
    engine::SpriteFrameCache* cache = engine::Director::getInstance()->getSpriteFrameCache();
    for (const rapidjson::Value& path : list.GetArray()) {
        // Entries that are not strings are simply skipped; nothing is counted here, as these loads
        // are not waited for.
        if (path.IsString()) cache->addSpriteFramesWithFile(std::string(path.GetString(), path.GetStringLength()));
    }
}

void LogoUI::loadDragonBones(LoadFlag flag) {
    // Unlike textures and frames, a skeletal group reads only the one list.
    if (const char* group = bonesGroup(flag)) loadDragonBones(LocalData::getInstance()->getDragonBones(group, false));
}

void LogoUI::loadDragonBones(const rapidjson::Value& list) {
    if (!isList(list)) return;
    engine::skeletal::Factory* factory = engine::skeletal::Factory::getInstance();
    for (const rapidjson::Value& path : list.GetArray()) {
        if (!path.IsString()) continue;
        // An entry is a path without its ending: "a/b" loads "a/b_ske.json" and then
        // "a/b_tex.json".
        const std::string base(path.GetString(), path.GetStringLength());
        factory->loadSkeletonData(base + "_ske.json", std::string(), 1.0f);
        factory->loadTextureAtlasData(base + "_tex.json", std::string(), 1.0f);
    }
}

// Continues at MainBones rather than EffectsFile, which would add the effects file a second time.
void LogoUI::loadAnimation() {
    engine::frames::ArmatureLibrary::getInstance()->addFile(kEffectsFile);
    setLoadFlag(MainBones);
}

// Goes to the main screen directly, without the armature check that the normal sequence makes.
void LogoUI::loadFinish(float) {
    loadFlag = HandedOver;
    gotoMain();
}

// --- hand-over -------------------------------------------------------------------------------

void LogoUI::checkBubbleArmatures() {
    const rapidjson::Value& table = LocalData::getInstance()->getBubbleTable();
    if (!table.IsObject() || table.ObjectEmpty()) return;  // the table's own load already said why
    std::string error;
    // A mismatch is only logged and the boot continues. onUpdate calls this after the last
    // skeletal group, when the load calls for all four have been made.
    if (!LocalData::checkBubbleArmatures(table, error)) {
        engine::log("boot: the bubble armatures do not fit: %s", error.c_str());
    }
}

void LogoUI::gotoMain() {
    IapManager* iap = IapManager::getInstance();
    // Refreshed first, since the offer below depends on isAllowIap.
    iap->checkAllowIap();
    UITool::loadCsb(kGuideDialogFile);  // read once now, so the first guide opens without a wait

    StorageData* storage = StorageData::getInstance();
    zone::Player* player = storage->getPlayer();
    // Runs once per save: stats is false only until the first hand-over, which sets it, zeroes
    // pass_level and stores the player section. Later boots keep their progress.
    if (!player->stats) {
        player->stats = true;
        player->pass_level = 0;
        storage->saveStorage(PlayerSection, true);
    }

    SceneManager* screens = SceneManager::getInstance();
    // At most one offer is queued, and none when haveDailyReward holds or purchases are not
    // allowed. The starter pack goes first; the special pack is considered only when the starter
    // is in neither of its two active states.
    if (!storage->haveDailyReward() && iap->isAllowIap()) {
        const int starter = storage->getStarterPack()->state;
        if (starter == StateOffer || starter == StateRunning) {
            screens->insertUiItent(StarterPackFlag, PushAtStart, kOfferZ, std::string());
        } else if (storage->needTipSpecialPack()) {
            screens->insertUiItent(SpecialPackFlag, PushAtStart, kOfferZ, std::string());
        }
    }

    screens->initCommonUI();
    // The main screen goes in at the end and the offers at the start; ExitState is the state asked
    // of this screen as it hands over.
    pushUI(UiIntent("exit", "enter", std::string(), UiIntent::kDefaultZ, 0, MainFlag, PushAtEnd), ExitState);
    screens->setSceneFlag(MainFlag);
}

}  // namespace quorvane
