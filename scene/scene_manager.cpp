/*
 * Turns screen codes into screens and puts them on the stack of one scene, which the manager
 * points at but does not own. A code goes through createUI, where a maker is asked before the
 * factory table, and the screen then reaches the scene with whatever opener and intent the caller
 * gave. A change of main place has two halves: changeUI saves, notes both codes and pushes a
 * carrier screen, and transitionComplete later opens the destination and clears those codes. Calls
 * into the scene are skipped while none is set. Factories have to be registered before their codes
 * are opened, since an unregistered code only logs.
 */
#include "scene/scene_manager.h"

#include <new>

#include "data/storage_data.h"
#include "engine/debug_draw_node.h"
#include "engine/director.h"
#include "engine/event_dispatcher.h"
#include "engine/event_listener.h"
#include "engine/log.h"
#include "engine/particle_system.h"
#include "engine/text.h"
#include "platform/iap_manager.h"
#include "scene/base_ui.h"
#include "scene/common_ui.h"
#include "scene/message_dialogs.h"
#include "scene/singleton_scene.h"
#include "scene/sound_manager.h"
#include "scene/ui_tool.h"

namespace quorvane {

namespace {

// A function-local static exists from its first use, so a maker can be set before any manager is
// created. It lies outside the singleton and survives destroyInstance.
SceneManager::ScreenMaker& screenMaker() {
    static SceneManager::ScreenMaker maker;
    return maker;
}

// Returned as a reference to the array, so registerScreen writes straight into the table. Entries
// start as null, which isScreenRegistered reads as no screen.
SceneManager::ScreenFactory (&screenFactories())[SceneManager::kFlagCount] {
    static SceneManager::ScreenFactory factories[SceneManager::kFlagCount] = {};
    return factories;
}

// Layout names by code; null where a code has no screen.
const char* const kLayoutNames[SceneManager::kFlagCount] = {
    "LogoUI",        "LoadUI",        "MainUI",     "GameUI",       "GameTargetUI",  "MapUI",         "FarmUI",
    "CommonUI",      "ExitUI",        "FailUI",     "StatsScoreUI", "SucUI",         nullptr,         "RelifeUI",
    "GiveUpUI",      "LevelUI",       "MagicUI",    "PropUI",       "TransitionUI",  "GetItemUI",     "NewItemUI",
    "RewardItemUI",  "HeartUI",       "ShopUI",     nullptr,        "OnlineUI",      "StarUI",        "PotionInfoUI",
    "RequestUI",     "MessageUI",     "RateUI",     "LuckyDrawUI",  "TaskUI",        "SupplyUI",      "DailyRewardUI",
    "FlowerRoomUI",  "FlowerSpeedUI", "LackStarUI", "MoreUI",       "EditorStartUI", "EditorLevelUI", "StarterPackUI",
    "SpecialPackUI", "RewardBoxUI",   "SetUI",      "LanguageUI",   "TutorialUI",    "GuideUI",       "IapMsgUI",
};

// showTipText uses this name both to load the node and to start its clip, so the two cannot drift
// apart.
const char* const kTipTextFile = "prefabs/TipTextNode.csb";
const char* const kRibbonFile = "fx/fx_ribbon.plist";

}  // namespace

// SingletonScene's destructor reads this directly, because getInstance would create a manager
// during tear-down.
SceneManager* SceneManager::_gInstance = nullptr;

// Creates the manager on first use. A failed allocation gives null, and the next call tries again.
SceneManager* SceneManager::getInstance() {
    if (!_gInstance) {
        _gInstance = new (std::nothrow) SceneManager();
        if (_gInstance) _gInstance->init();
    }
    return _gInstance;
}

// A later getInstance builds a fresh manager with an empty queue, while the registered factories
// and the maker stay as they were.
void SceneManager::destroyInstance() { engine::releaseAndNull(_gInstance); }

// The carrier screen is the one object retained here, so its reference has to be given back. The
// pointer is compared with this so that only the current singleton clears it.
SceneManager::~SceneManager() {
    pending.clear();
    engine::releaseAndNull(changingUI_);
    if (_gInstance == this) _gInstance = nullptr;
}

void SceneManager::setScreenMaker(ScreenMaker maker) { screenMaker() = std::move(maker); }

// --- scene and back key ------------------------------------------------------------------------

SingletonScene* SceneManager::createSingletonScene() {
    // Reusing the scene also keeps the back key to one listener, since the registration below runs
    // only for a new scene.
    if (singletonScene) return singletonScene;
    SingletonScene* scene = SingletonScene::create();
    if (!scene) return nullptr;
    // Set before the listener is registered, because registerEventListenerKeyboard reads this
    // member. The scene arrives autoreleased and is not retained here, so the caller has to hand
    // it to something that holds it.
    singletonScene = scene;
    registerEventListenerKeyboard();
    return scene;
}

void SceneManager::registerEventListenerKeyboard() {
    SingletonScene* scene = singletonScene;
    if (!scene) return;
    engine::KeyboardListener* listener = engine::KeyboardListener::create();
    // Captures the scene and not the manager, so a key press goes to the scene the listener is
    // attached to, even if setSingletonScene has since changed the pointer.
    listener->onKeyPressed = [scene](engine::KeyCode code, engine::Event*) {
        if (code != engine::KeyCode::Back) return;
        // The top screen is looked up at each press, so the key reaches whichever screen is on top
        // at that moment. With an empty stack the press does nothing.
        if (BaseUI* top = scene->getTopUI()) top->onTouchKeyBack();
    };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, scene);
}

void SceneManager::runUI(UIFlag flag) {
    if (!singletonScene) return;
    if (BaseUI* ui = createUI(flag)) singletonScene->runUI(ui);
}

// --- creating screens --------------------------------------------------------------------------

const char* SceneManager::layoutName(UIFlag flag) {
    if (flag < 0 || flag >= kFlagCount) return "";
    const char* name = kLayoutNames[flag];
    // Callers use the result as a string: createUI passes it as a std::string and showRequestUI
    // compares a name with it. A null pointer would break both, so the gaps in the table become an
    // empty string.
    return name ? name : "";
}

// Registering a code again replaces its factory. The range check has to come first because the
// code is used directly as the table index.
void SceneManager::registerScreen(UIFlag flag, ScreenFactory factory) {
    if (flag < 0 || flag >= kFlagCount) {
        engine::log("screens: code %d is outside the screen codes; not registered", static_cast<int>(flag));
        return;
    }
    screenFactories()[flag] = factory;
}

bool SceneManager::isScreenRegistered(UIFlag flag) {
    // The range tests stand before the lookup, so a code such as -1 is answered with false without
    // touching the table.
    return flag >= 0 && flag < kFlagCount && screenFactories()[flag] != nullptr;
}

// Asks the maker first and falls back to the table when there is no maker or it answers null.
BaseUI* SceneManager::createUI(UIFlag flag) {
    BaseUI* ui = nullptr;
    // An empty std::function tests false here and is not called; calling one throws. The maker is
    // asked before the range check, so it may also answer codes the table could not hold.
    if (const ScreenMaker& maker = screenMaker()) ui = maker(flag);
    if (!ui) {
        // This test also covers codes out of range, which makes the table index further down
        // valid.
        if (!isScreenRegistered(flag)) {
            // Codes without a screen, and screens whose classes are not built yet.
            engine::log("screens: no screen is registered under code %d", static_cast<int>(flag));
            return nullptr;
        }
        ui = screenFactories()[flag](layoutName(flag));
    }
    // Screens from the maker and from the table both get their code here. showUI later reads it
    // from the top screen to choose how to open a pop-up, and the stack reports carry it too.
    if (ui) ui->setUIFlag(flag);
    return ui;
}

// --- putting screens on the stack --------------------------------------------------------------

BaseUI* SceneManager::pushUI(const UiIntent& intent, BaseUI* opener) {
    if (!singletonScene) return nullptr;
    // Copied before anything is created: the reference may point into storage that changes
    // meanwhile, such as the queue entry findUiItent hands out.
    const UiIntent request = intent;
    BaseUI* ui = createUI(request.flag);
    if (!ui) return nullptr;
    // Opener and intent are set before the push, because the push reports the screen and lets it
    // enter the scene, where it may already need them.
    ui->setOpener(opener);
    ui->setFromUiIntent(request);
    singletonScene->pushUI(ui, request.z, request.globalZ);
    return ui;
}

// The same as pushUI by intent: the opener is not popped, and the from and to codes are left to
// the overload that takes three codes.
BaseUI* SceneManager::changeUI(const UiIntent& intent, BaseUI* opener) { return pushUI(intent, opener); }

BaseUI* SceneManager::loadUI(const UiIntent& intent, const UiIntent& next, BaseUI* opener) {
    if (!singletonScene) return nullptr;
    // Only the code and the two z-orders of this intent are used; the screen itself is handed
    // next.
    const UiIntent request = intent;
    BaseUI* ui = createUI(request.flag);
    if (!ui) return nullptr;
    ui->setOpener(opener);
    ui->setToUiIntent(next);
    singletonScene->pushUI(ui, request.z, request.globalZ);
    return ui;
}

// Opens a screen by code alone, with neither an opener nor an intent set on it.
BaseUI* SceneManager::pushUI(UIFlag flag, int z, int globalZ) {
    if (!singletonScene) return nullptr;
    BaseUI* ui = createUI(flag);
    if (ui) singletonScene->pushUI(ui, z, globalZ);
    return ui;
}

void SceneManager::pushUI(BaseUI* ui, int z, int globalZ) {
    if (singletonScene) singletonScene->pushUI(ui, z, globalZ);
}

BaseUI* SceneManager::addUI(UIFlag flag, int z) {
    if (!singletonScene) return nullptr;
    BaseUI* ui = createUI(flag);
    // Goes round the stack, so getTopUI never returns this screen, popUI and removeAllUI leave it
    // alone, and the back key does not reach it.
    if (ui) singletonScene->addChild(ui, z);
    return ui;
}

void SceneManager::popUI(BaseUI* ui) {
    if (singletonScene) singletonScene->popUI(ui);
}

void SceneManager::removeAllUI(BaseUI* keep) {
    if (singletonScene) singletonScene->removeAllUI(keep);
}

BaseUI* SceneManager::getTopUI() const { return singletonScene ? singletonScene->getTopUI() : nullptr; }

// --- the home place ----------------------------------------------------------------------------

void SceneManager::setHomeFlag(UIFlag flag) {
    if (flag != FarmFlag && flag != MapFlag) {
        engine::log("screens: code %d is no home place; the home stays %d", static_cast<int>(flag),
                    static_cast<int>(homeFlag_));
        return;
    }
    homeFlag_ = flag;
}

// --- changing the main place -------------------------------------------------------------------

bool SceneManager::isChangingUI() const { return changingUI_ && changingUI_->getParent(); }

void SceneManager::changeUI(UIFlag via, UIFlag from, UIFlag to) {
    // A second request while the first is on its way would stack two loading screens.
    if (isChangingUI()) return;
    // Saved before the scene is checked, so progress is written even when there is no scene to
    // carry the change. A request refused above does not save.
    StorageData::getInstance()->onSave();
    if (!singletonScene) return;
    BaseUI* ui = createUI(via);
    if (!ui) return;
    // Stored only once the carrier exists, so a failed createUI leaves the codes as they were, and
    // before the push, so the carrier can read them while entering.
    fromUIFlag = from;
    toUIFlag = to;
    // Retained so that isChangingUI can still ask for its parent after it has left the scene. A
    // carrier removed without completing has no parent and no longer blocks the next change, which
    // replaces it here.
    engine::assignRetained(changingUI_, ui);
    singletonScene->pushUI(ui, kChangeZ, 0);
}

// Finishes what changeUI began. For a change from 6 to 3 through 18, screen 18 waits at z 2000;
// this call opens 3 at the default 1000, makes 3 the scene code and sets the from and to codes
// back to -1.
void SceneManager::transitionComplete(BaseUI* ui) {
    if (!ui) return;
    const UiIntent intent(std::string(), std::string(), std::string(), UiIntent::kDefaultZ, 0, toUIFlag, PushAtStart);
    // The from and to codes are still set during this push, while sceneFlag still names the old
    // place, so a screen that reads them on entering sees the change in progress.
    ui->pushUI(intent, OpenAloneState);
    sceneFlag = toUIFlag;
    fromUIFlag = NoneFlag;
    toUIFlag = NoneFlag;
    // Released after the push, because ui can be this same screen and the manager's reference may
    // be the one keeping it alive.
    engine::releaseAndNull(changingUI_);
}

// --- pop-ups -----------------------------------------------------------------------------------

bool SceneManager::isLargePanel(UIFlag flag) {
    // showUI asks this about the screen already on top, not about the one being opened.
    switch (flag) {
        case RelifeFlag:
        case LevelFlag:
        case PropFlag:
        case HeartFlag:
        case OnlineRewardFlag:
        case StarRewardFlag:
        case FlowerSpeedFlag:
            return true;
        default:
            return false;
    }
}

void SceneManager::showUI(UIFlag flag, const std::string& param) {
    // A shop request is dropped silently while purchases are not allowed; other codes are not
    // checked here.
    if (flag == ShopFlag && !IapManager::getInstance()->isAllowIap()) return;
    BaseUI* top = getTopUI();
    if (!top) return;
    // With the level panel, 15, on top, a request for the shop, 23, carries "hide" and "show" with
    // PushAtEnd and HideState. With the hub, 6, on top, the same request carries empty names with
    // PushAtStart and OpenState.
    if (isLargePanel(top->getUIFlag())) {
        top->pushUI(UiIntent("hide", "show", param, UiIntent::kDefaultZ, 0, flag, PushAtEnd), HideState);
    } else {
        top->pushUI(UiIntent(std::string(), std::string(), param, UiIntent::kDefaultZ, 0, flag, PushAtStart),
                    OpenState);
    }
}

void SceneManager::showGetItemUI(int z) {
    if (!singletonScene) return;
    if (BaseUI* ui = createUI(GetItemFlag)) singletonScene->pushUI(ui, z, 0);
}

void SceneManager::showRequestUI(const std::string& text, float time) {
    if (!singletonScene) return;
    // One on its way out (its exit clip playing) cannot be told anything new: a fresh one
    // takes the message.
    RequestUI* request = nullptr;
    // Searches the scene's children and stops at the first match, so at most one pop-up is reused.
    for (engine::Node* child : singletonScene->getChildren()) {
        auto* candidate = dynamic_cast<RequestUI*>(child);
        if (candidate && candidate->getName() == layoutName(RequestFlag) && candidate->getUIState() != ExitState) {
            request = candidate;
            break;
        }
    }
    if (!request) {
        // The cast gives null both when nothing was created and when the screen is of another
        // class, so one test covers both.
        request = dynamic_cast<RequestUI*>(createUI(RequestFlag));
        if (!request) return;
        singletonScene->pushUI(request, kTopZ, 0);
    }
    // Reached by reused and fresh pop-ups alike, so the latest text and time win: a call with 0
    // ends a pop-up that an earlier call left standing with -1.
    request->updateInfo(text, time);
}

void SceneManager::showIapMsgUI(const std::string& text) {
    if (!singletonScene) return;
    auto* message = dynamic_cast<IapMsgUI*>(createUI(IapMsgFlag));
    if (!message) return;
    // The text is set before the push, so the message already shows it when it enters. Unlike the
    // request pop-up, each call makes a new screen.
    message->updateInfo(text);
    singletonScene->pushUI(message, kTopZ, 0);
}

void SceneManager::showPackageUI() {
    IapManager* iap = IapManager::getInstance();
    if (!iap->isAllowIap() || !iap->isNeedPackage()) return;
    StorageData* storage = StorageData::getInstance();
    if (storage->haveStarterPack()) {
        showUI(StarterPackFlag, std::string());
    } else if (storage->needTipSpecialPack()) {
        showUI(SpecialPackFlag, std::string());
    }
    // Reached even when neither package was offered, so the count restarts after every pass
    // through the two checks above.
    iap->setPackageAmount(0);
}

// --- the pending queue -------------------------------------------------------------------------

void SceneManager::insertUiItent(const UiIntent& intent) {
    if (intent.flag == NoneFlag) return;
    pending.emplace(intent.flag, intent);  // keeps an intent already queued for the code
}

void SceneManager::insertUiItent(UIFlag flag, PushMode mode, int z, const std::string& param) {
    insertUiItent(UiIntent(std::string(), std::string(), param, z, 0, flag, mode));
}

// Erasing a code that is not queued does nothing. A pointer from findUiItent to this entry is
// invalid afterwards, so copy the intent first if it is still needed.
void SceneManager::removeUiItent(UIFlag flag) { pending.erase(flag); }

// The map is ordered by code, so its last entry is the highest. With 28, 44 and 33 queued this
// gives 44 until that is removed, then 33. The order of queueing plays no part.
const UiIntent* SceneManager::findUiItent() const { return pending.empty() ? nullptr : &pending.rbegin()->second; }

// --- effects and other services ----------------------------------------------------------------

void SceneManager::showTipText(const std::string& text, const engine::Vec2& pos) {
    if (!singletonScene) return;
    engine::Node* tip = UITool::loadCsb(kTipTextFile);
    if (!tip) return;
    // A layout without a "Text" label still shows, only without the given text.
    if (auto* label = dynamic_cast<engine::ui::Text*>(engine::ui::findWidget(tip, "Text"))) label->setString(text);
    tip->setPosition(pos);
    // In the scene before the clip starts, so a missing clip takes the text straight away.
    singletonScene->addChild(tip, kTopZ);
    // The callback is what takes the tip out; until then the scene holds the node.
    UITool::playAnimation(
        kTipTextFile, "tip", tip, [tip] { tip->removeFromParent(); }, false);
}

void SceneManager::screenRibbon(int count) {
    // A count of 7 returns here without sound or ribbons, and so does any count while there is no
    // scene.
    if (count < 8 || !singletonScene) return;
    SoundManager::getInstance()->playSound(kRibbonSound);
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    createRibbon(kRibbonFile, engine::Vec2(1.5f, 1.5f), engine::Vec2(0.0f, visible.height / 2.0f));
    // The negative x scale mirrors the burst so that it faces the left one. On a visible area of
    // 640 by 960 the two stand at (0, 480) and (640, 480).
    createRibbon(kRibbonFile, engine::Vec2(-1.5f, 1.5f), engine::Vec2(visible.width, visible.height / 2.0f));
}

engine::ParticleSystem* SceneManager::createRibbon(const std::string& file, const engine::Vec2& scale,
                                                   const engine::Vec2& position) {
    if (!singletonScene) return nullptr;
    engine::ParticleSystem* ribbon = UITool::createPsq(file, true);
    if (!ribbon) return nullptr;
    ribbon->setScaleX(scale.x);
    ribbon->setScaleY(scale.y);
    ribbon->setPosition(position);
    singletonScene->addChild(ribbon, kRibbonZ);
    return ribbon;
}

void SceneManager::initCommonUI() {
    if (singletonScene) singletonScene->initCommonUI();
}

// With a bar, call is handed over along with the target. Without one the scene runs it at once,
// and without a scene it is not run.
void SceneManager::flyHeart(const engine::Vec2& target, engine::Action* call) {
    CommonUI* bar = singletonScene ? singletonScene->getCommonUI() : nullptr;
    if (bar) {
        bar->flyHeart(target, call);
    } else if (call && singletonScene) {
        singletonScene->runAction(call);  // no bar to fly from: what follows still happens
    }
}

// Crediting is left to the bar when there is one. Without a bar, an amount of 30 is added to the
// store here, while 0 or less adds nothing.
void SceneManager::flyGold(int amount, const engine::Vec2& from, float startScale, float endScale, int chunk) {
    if (CommonUI* bar = singletonScene ? singletonScene->getCommonUI() : nullptr) {
        bar->flyGold(amount, from, startScale, endScale, chunk);
    } else if (amount >= 1) {
        // Nothing to show the coins on, but the gold is the player's all the same.
        StorageData::getInstance()->bonusItem(Gold, amount, CommonUI::kGoldSource);
    }
}

// No credit is made when the bar is absent, unlike in flyGold: the caller has already paid the
// gold, so it would count twice.
void SceneManager::flyCoins(int amount, const engine::Vec2& from, float startScale, float endScale, int chunk) {
    if (CommonUI* bar = singletonScene ? singletonScene->getCommonUI() : nullptr) {
        bar->flyCoins(amount, from, startScale, endScale, chunk);
    }
}

engine::ParticleSystem* SceneManager::createStarFx() {
    CommonUI* bar = singletonScene ? singletonScene->getCommonUI() : nullptr;
    return bar ? bar->createStarFx() : nullptr;
}

void SceneManager::hideCommonUI() {
    if (singletonScene) singletonScene->hideCommonUI();
}

void SceneManager::showCommonUI() {
    if (singletonScene) singletonScene->showCommonUI();
}

void SceneManager::enbaleGold(bool on) {
    if (singletonScene) singletonScene->enbaleGold(on);
}

void SceneManager::enbaleHeart(bool on) {
    if (singletonScene) singletonScene->enbaleHeart(on);
}

void SceneManager::showTouchEft(const engine::Vec2& pos) {
    if (singletonScene) singletonScene->showTouchEft(pos);
}

engine::Node* SceneManager::findNode(const rapidjson::Value& path) const {
    if (!singletonScene || !path.IsArray()) return nullptr;
    // Each name narrows the search to the node found before it. The first match is kept: if the
    // next name is not below it, the result is null, even when another node of the same name would
    // have led there.
    engine::Node* node = singletonScene;
    for (const rapidjson::Value& name : path.GetArray()) {
        if (!name.IsString()) return nullptr;
        // Built with the explicit length, because a JSON string may contain a null character that
        // would otherwise cut the name short.
        node = node->findChildByNameDepthFirst(std::string(name.GetString(), name.GetStringLength()));
        if (!node) return nullptr;
    }
    return node;
}

namespace {
// Folds a missing scene and a missing draw node into one null, so each draw call needs a single
// test.
engine::DebugDrawNode* drawTarget(SingletonScene* scene) { return scene ? scene->getDrawNode() : nullptr; }
}  // namespace

void SceneManager::drawDot(const engine::Vec2& pos, float radius, const engine::Color4F& color) {
    if (engine::DebugDrawNode* node = drawTarget(singletonScene)) node->drawDot(pos, radius, color);
}

void SceneManager::drawSegment(const engine::Vec2& from, const engine::Vec2& to, float radius,
                               const engine::Color4F& color) {
    if (engine::DebugDrawNode* node = drawTarget(singletonScene)) node->drawSegment(from, to, radius, color);
}

void SceneManager::drawTriangle(const engine::Vec2& a, const engine::Vec2& b, const engine::Vec2& c,
                                const engine::Color4F& color) {
    if (engine::DebugDrawNode* node = drawTarget(singletonScene)) node->drawTriangle(a, b, c, color);
}

void SceneManager::drawPolygon(const std::vector<engine::Vec2>& points, const engine::Color4F& fill, float borderWidth,
                               const engine::Color4F& border) {
    if (engine::DebugDrawNode* node = drawTarget(singletonScene)) node->drawPolygon(points, fill, borderWidth, border);
}

void SceneManager::drawQuadraticBezier(const engine::Vec2& origin, const engine::Vec2& control,
                                       const engine::Vec2& destination, unsigned segments,
                                       const engine::Color4F& color) {
    if (engine::DebugDrawNode* node = drawTarget(singletonScene)) {
        node->drawQuadBezier(origin, control, destination, segments, color);
    }
}

void SceneManager::drawCubicBezier(const engine::Vec2& origin, const engine::Vec2& control1,
                                   const engine::Vec2& control2, const engine::Vec2& destination, unsigned segments,
                                   const engine::Color4F& color) {
    if (engine::DebugDrawNode* node = drawTarget(singletonScene)) {
        node->drawCubicBezier(origin, control1, control2, destination, segments, color);
    }
}

void SceneManager::drawRect(const engine::Rect& rect, const engine::Color4F& fill, float borderWidth,
                            const engine::Color4F& border) {
    const engine::Vec2 low(rect.minX(), rect.minY());
    const engine::Vec2 high(rect.maxX(), rect.maxY());
    // The corners run round the edge, so the outline does not cross itself. A rectangle from (10,
    // 20) to (110, 70) gives (10, 20), (110, 20), (110, 70), (10, 70).
    drawPolygon({low, engine::Vec2(high.x, low.y), high, engine::Vec2(low.x, high.y)}, fill, borderWidth, border);
}

void SceneManager::sendMessage(Message* message) {
    if (singletonScene) singletonScene->sendMessage(message);
}

}  // namespace quorvane
