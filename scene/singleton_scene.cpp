/*
 * Keeps the scene's stack of screens and its top bar, and ticks both from three timers. The stack
 * mirrors part of the child list: pushUI records a screen before adding it, while popUI,
 * removeChild and removeAllChildrenWithCleanup go through eraseFromStack before the child leaves.
 * The last entry is the top screen. The timers run from the end of the enter transition until the
 * exit, and destruction returns queued messages, saves, and detaches the scene from SceneManager.
 */
#include "scene/singleton_scene.h"

#include <algorithm>
#include <new>

#include "core/message.h"
#include "data/storage_data.h"
#include "engine/debug_draw_node.h"
#include "engine/director.h"
#include "engine/event_dispatcher.h"
#include "engine/frame_armature.h"
#include "engine/skeletal_factory.h"
#include "engine/sprite_frame.h"
#include "engine/texture.h"
#include "scene/base_ui.h"
#include "scene/common_ui.h"
#include "scene/scene_manager.h"

namespace quorvane {

namespace {
// Shared by all scenes and kept when one is destroyed, so it can be set before a scene exists.
SingletonScene::StackListener& stackListener() {
    static SingletonScene::StackListener listener;
    return listener;
}

// Each timer has its own key, and onExit stops it by the same one.
const char* const kTickKey = "SingletonScene.onUpdate";
const char* const kTickAKey = "SingletonScene.onUpdateA";
const char* const kTickBKey = "SingletonScene.onUpdateB";
}  // namespace

void SingletonScene::setStackListener(StackListener listener) { stackListener() = std::move(listener); }

SingletonScene* SingletonScene::create() {
    auto* scene = new (std::nothrow) SingletonScene();
    if (scene && scene->init()) {
        // The caller gets no reference of its own and has to pass the scene to something that
        // retains it.
        scene->autorelease();
        return scene;
    }
    // Covers both failures: deleting null after a failed allocation does nothing, and a scene
    // whose init failed is freed.
    delete scene;
    return nullptr;
}

SingletonScene::~SingletonScene() {
    while (!messages.empty()) {
        Message* message = messages.front();
        // Taken out before it is returned, so the queue never holds a message that is already back
        // in the pool.
        messages.erase(messages.begin());
        message->returnToPool();
    }
    // Follows the loop so that the messages just returned are cleared as well.
    RootObject::clearPool(Message::getTypeIndex());
    // The last full save. Tear-down creates no singleton, and a store that has not finished
    // loading would write its defaults over the player's progress.
    if (StorageData* storage = StorageData::peekInstance()) {
        if (storage->isComplete()) storage->onSave();
    }
    // A manager that already points at another scene keeps its pointer.
    if (SceneManager::_gInstance && SceneManager::_gInstance->getSingletonScene() == this) {
        SceneManager::_gInstance->setSingletonScene(nullptr);
    }
    // Cleared directly, so the listener gets no Popped reports at tear-down.
    uiStack.clear();
    commonUI = nullptr;
}

bool SingletonScene::init() { return engine::Scene::init(); }

void SingletonScene::onEnterTransitionDidFinish() {
    engine::Scene::onEnterTransitionDidFinish();
    // Started here and not in init, so screens get no ticks while the transition is still running.
    schedule([this](float dt) { onUpdate(dt); }, kUpdateInterval, kTickKey);
    schedule([this](float dt) { onUpdateA(dt); }, kUpdateAInterval, kTickAKey);
    schedule([this](float dt) { onUpdateB(dt); }, kUpdateBInterval, kTickBKey);
}

void SingletonScene::onExit() {
    engine::Scene::onExit();
    unschedule(kTickKey);
    unschedule(kTickAKey);
    unschedule(kTickBKey);
}

void SingletonScene::update(float) {}

// --- stack -----------------------------------------------------------------------------------

void SingletonScene::report(StackChange::Kind kind, BaseUI* ui) const {
    const StackListener& listener = stackListener();
    if (!listener) return;
    StackChange change;
    change.kind = kind;
    change.screen = ui;
    change.flag = ui->getUIFlag();
    change.name = ui->getName();
    listener(change);
}

void SingletonScene::eraseFromStack(engine::Node* child) {
    // The bar is a child but not on the stack, so its pointer has to be cleared before the search
    // below returns early.
    if (child && child == commonUI) commonUI = nullptr;
    auto it = std::find(uiStack.begin(), uiStack.end(), child);
    if (it == uiStack.end()) return;
    BaseUI* ui = *it;
    uiStack.erase(it);
    // Reported after the erase but before the callers remove the child, so the listener sees the
    // shortened stack while the screen still exists.
    report(StackChange::Kind::Popped, ui);
}

void SingletonScene::removeChild(engine::Node* child, bool cleanup) {
    // Must come first: removing the child may free it, and the stack would then hold a dangling
    // pointer.
    eraseFromStack(child);
    engine::Scene::removeChild(child, cleanup);
}

void SingletonScene::removeAllChildrenWithCleanup(bool cleanup) {
    while (!uiStack.empty()) eraseFromStack(uiStack.back());
    // The loop above covers stacked screens only, and the bar is not one of them.
    commonUI = nullptr;
    engine::Scene::removeAllChildrenWithCleanup(cleanup);
}

void SingletonScene::runUI(BaseUI* ui) { pushUI(ui, 0, 0); }

void SingletonScene::pushUI(BaseUI* ui, int z, int globalZ) {
    // A screen that already has a parent is refused, which also keeps the same screen from being
    // stacked twice.
    if (!ui || ui->getParent()) return;
    ui->setGlobalZOrder(static_cast<float>(globalZ));
    ui->setLocalZOrder(z);
    // On the stack before it enters, so a screen that closes itself while entering leaves
    // the stack as well.
    uiStack.push_back(ui);
    // Reported before the screen enters, so Pushed still comes before Popped when it closes itself
    // while entering.
    report(StackChange::Kind::Pushed, ui);
    addChild(ui, z);
}

void SingletonScene::popUI(BaseUI* ui) {
    if (!ui || std::find(uiStack.begin(), uiStack.end(), ui) == uiStack.end()) return;
    eraseFromStack(ui);
    // Calls the base class directly, since the stack entry is already gone.
    engine::Scene::removeChild(ui, true);
}

void SingletonScene::removeAllUI(BaseUI* keep) {
    // Works on a copy because popUI changes uiStack. The references keep every screen alive if
    // closing one also removes others; popUI then ignores those already gone. With 6, 15 and 23
    // stacked and 6 kept, only 6 remains.
    std::vector<BaseUI*> screens = uiStack;
    for (BaseUI* ui : screens) ui->retain();
    for (BaseUI* ui : screens) {
        if (ui != keep) popUI(ui);
    }
    for (BaseUI* ui : screens) ui->release();
}

BaseUI* SingletonScene::getTopUI() const { return uiStack.empty() ? nullptr : uiStack.back(); }

// --- top bar ---------------------------------------------------------------------------------

void SingletonScene::initCommonUI() {
    if (commonUI) return;
    CommonUI* bar = CommonUI::create("CommonUI");
    if (!bar) return;
    // Set before the bar is added, so a bar that is removed while entering clears the pointer
    // again.
    commonUI = bar;
    bar->setLocalZOrder(kCommonUIZ);
    addChild(bar, kCommonUIZ);
}

void SingletonScene::setCommonUI(CommonUI* bar) {
    if (bar == commonUI) return;
    // This also clears commonUI through eraseFromStack, so a null bar, or one that already has a
    // parent, leaves the scene without a bar.
    if (commonUI) removeChild(commonUI);
    if (!bar) return;
    if (bar->getParent()) return;
    commonUI = bar;
    addChild(bar, kCommonUIZ);
}

void SingletonScene::hideCommonUI() {
    if (commonUI) commonUI->onHideUI("hide");
}

void SingletonScene::showCommonUI() {
    if (commonUI) commonUI->onShowUI("show");
}

void SingletonScene::enbaleGold(bool on) {
    if (commonUI) commonUI->enbaleGold(on);
}

void SingletonScene::enbaleHeart(bool on) {
    if (commonUI) commonUI->enbaleHeart(on);
}

// --- ticks -----------------------------------------------------------------------------------

template <class Tick>
void SingletonScene::tick(Tick call) {
    if (commonUI) {
        // Held through a local pointer and a reference, because the call may remove the bar and
        // clear commonUI.
        BaseUI* bar = commonUI;
        bar->retain();
        call(bar);
        bar->release();
    }
    // By position, re-reading the length: a screen pushed during the walk is ticked in this
    // pass, and one that leaves is held until its own tick is over.
    for (size_t i = 0; i < uiStack.size(); ++i) {
        BaseUI* ui = uiStack[i];
        ui->retain();
        call(ui);
        ui->release();
    }
}

void SingletonScene::onUpdate(float dt) {
    tick([dt](BaseUI* ui) { ui->onUpdate(dt); });
}

void SingletonScene::onUpdateA(float dt) {
    tick([dt](BaseUI* ui) { ui->onUpdateA(dt); });
    // After the screens, so the store's tick sees what they changed in this pass.
    StorageData::getInstance()->onUpdate(dt);
}

void SingletonScene::onUpdateB(float dt) {
    tick([dt](BaseUI* ui) { ui->onUpdateB(dt); });
}

// --- other services --------------------------------------------------------------------------

void SingletonScene::showTouchEft(const engine::Vec2& pos) {
    BaseUI* top = getTopUI();
    if (!top) return;
    engine::skeletal::ArmatureDisplay* paw = engine::skeletal::Factory::getInstance()->buildArmatureDisplay("CatFeet");
    if (!paw) return;
    paw->getEventDispatcher()->setEnabled(true);
    paw->addEventListener(engine::skeletal::EventObject::kComplete, [paw](const engine::skeletal::EventObject&) {
        paw->removeFromParent();
        paw->dispose();
    });
    // The paw becomes a child of the top screen, so pos is read in that screen's coordinates and
    // the paw leaves with it.
    paw->setPosition(pos);
    top->addChild(paw);
    // Plays once; the listener set above then removes the paw.
    paw->getAnimation()->play("idle", 1);
}

void SingletonScene::sendMessage(Message* message) {
    // New messages go in at the front, while the destructor also drains from the front, so it
    // returns the newest first.
    if (message) messages.insert(messages.begin(), message);
}

void SingletonScene::releaseResource() {
    // Holders go before what they hold: the armature data first, then unused frames, then the
    // textures those frames kept in use. In another order some textures would still count as used.
    engine::skeletal::Factory::getInstance()->clear();
    engine::frames::ArmatureLibrary::destroyInstance();
    engine::Director* director = engine::Director::getInstance();
    director->getSpriteFrameCache()->removeUnusedSpriteFrames();
    director->getTextureCache()->removeUnusedTextures();
}

}  // namespace quorvane
