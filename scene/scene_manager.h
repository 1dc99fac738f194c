#pragma once

#include <rapidjson/document.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/ref_counted.h"
#include "scene/ui_intent.h"

namespace engine {
class Action;
class Node;
class ParticleSystem;
}  // namespace engine

namespace quorvane {

class BaseUI;
class Message;
class SingletonScene;

// Opens every screen of the game. It creates the single scene with its back-key listener,
// turns screen codes into screens, puts them on the scene's stack by intent, changes between
// the three main places (title 2, hub 6, level 3) through a loading or transition screen, and
// keeps the queue of screens waiting to pop up over the hub.
//
// Z-orders in the scene: boot screen 0; screens opened by intent 1000 (the default); top bar
// and ribbons 1001; hub pop-ups and queued offers 1002; get-item shortcuts 1003; exit dialog
// 1004; guide overlay 1006 (not stacked); loading and transition screens 2000; waiting pop-up,
// purchase message and tip texts 3000.
class SceneManager : public engine::RefCounted {
public:
    static constexpr int kFlagCount = 49;  // codes 0 to 48
    static constexpr int kChangeZ = 2000;
    static constexpr int kTopZ = 3000;
    static constexpr int kRibbonZ = 1001;
    static constexpr int kRibbonSound = 56;

    static SceneManager* _gInstance;
    static SceneManager* getInstance();
    // Releases the singleton (the application's end does it; tests reset with it).
    static void destroyInstance();

    ~SceneManager() override;

    virtual UIFlag getFromUIFlag() const { return fromUIFlag; }
    virtual void setFromUIFlag(UIFlag flag) { fromUIFlag = flag; }
    virtual UIFlag getToUIFlag() const { return toUIFlag; }
    virtual void setToUIFlag(UIFlag flag) { toUIFlag = flag; }
    virtual UIFlag getSceneFlag() const { return sceneFlag; }
    virtual void setSceneFlag(UIFlag flag) { sceneFlag = flag; }
    virtual SingletonScene* getSingletonScene() const { return singletonScene; }
    virtual void setSingletonScene(SingletonScene* scene) { singletonScene = scene; }
    virtual bool init() { return true; }

    // --- scene and back key ----------------------------------------------------------------
    // The existing scene, or a new one with the back-key listener; null when creating fails.
    SingletonScene* createSingletonScene();
    void registerEventListenerKeyboard();
    // Creates the screen and puts it on the scene at z 0 (the boot screen).
    void runUI(UIFlag flag);

    // --- creating screens ------------------------------------------------------------------
    // The layout name of a code; empty for 12, 24 and codes outside 0-48.
    static const char* layoutName(UIFlag flag);
    // A new screen of the code's class loaded from its layout, with its code set; null for
    // codes without a screen, screens not built yet (logged) and layouts that fail to load.
    BaseUI* createUI(UIFlag flag);
    // Screens live above the shell, so they register under their codes: the application's
    // start-up registers every screen from one list (app/screen_list.cpp). A factory loads the
    // screen from the layout it is given; null clears the code. Codes outside 0-48 are refused.
    using ScreenFactory = BaseUI* (*)(const std::string& layout);
    static void registerScreen(UIFlag flag, ScreenFactory factory);
    static bool isScreenRegistered(UIFlag flag);
    // Tests put screens of their own under codes of their choice: a maker that answers a
    // screen for a code comes before the table. An empty maker restores the table alone.
    using ScreenMaker = std::function<BaseUI*(UIFlag flag)>;
    static void setScreenMaker(ScreenMaker maker);

    // --- putting screens on the stack ------------------------------------------------------
    // Creates intent.flag, links it to opener (may be null) with intent as its fromIntent and
    // pushes it at intent.z / intent.globalZ. The new screen, or null when nothing was created.
    BaseUI* pushUI(const UiIntent& intent, BaseUI* opener);
    BaseUI* changeUI(const UiIntent& intent, BaseUI* opener);
    // As pushUI, with next as the new screen's toIntent instead of its fromIntent.
    BaseUI* loadUI(const UiIntent& intent, const UiIntent& next, BaseUI* opener);
    BaseUI* pushUI(UIFlag flag, int z, int globalZ);
    void pushUI(BaseUI* ui, int z, int globalZ);
    // A plain child of the scene at z: not stacked, no ticks.
    BaseUI* addUI(UIFlag flag, int z);
    void popUI(BaseUI* ui);
    void removeAllUI(BaseUI* keep);
    BaseUI* getTopUI() const;

    // --- the home place ----------------------------------------------------------------------
    // Where the title's tap leads and where every level returns: the farm hub (6) unless it is
    // set to the island map (5). Any other code is refused (logged) and the home stays.
    UIFlag getHomeFlag() const { return homeFlag_; }
    void setHomeFlag(UIFlag flag);

    // --- changing the main place -----------------------------------------------------------
    // Full save, then the loading (1) or transition (18) screen at z 2000 carries the change
    // from `from` to `to`. Ignored while an earlier change is still running.
    void changeUI(UIFlag via, UIFlag from, UIFlag to);
    bool isChangingUI() const;
    // Called by the loading or transition screen: it opens the destination without an opener.
    void transitionComplete(BaseUI* ui);

    // --- pop-ups ---------------------------------------------------------------------------
    // Opens the code over the top screen: the large panels (13, 15, 17, 22, 25, 26, 36) hide
    // first ("hide", mode 2, "show" when it closes); any other top screen waits in state 1.
    void showUI(UIFlag flag, const std::string& param);
    static bool isLargePanel(UIFlag flag);
    // The get-item screen without an opener at z.
    void showGetItemUI(int z);
    // The one waiting pop-up (28) at z 3000, reused: t -1 stays, 0 closes at once, t > 0 closes
    // after t seconds.
    void showRequestUI(const std::string& text, float t);
    // The purchase message (48) with the host's text at z 3000.
    void showIapMsgUI(const std::string& text);
    // A package offer when purchases are allowed and one is due: the starter package while it
    // is on offer, else the special package when it should be offered; the counter restarts.
    void showPackageUI();

    // --- the pending queue -----------------------------------------------------------------
    // The first request per code wins; code -1 is ignored.
    void insertUiItent(const UiIntent& intent);
    void insertUiItent(UIFlag flag, PushMode mode, int z, const std::string& param);
    void removeUiItent(UIFlag flag);
    // The queued intent with the highest code, or null; it stays queued until removed.
    const UiIntent* findUiItent() const;
    size_t pendingCount() const { return pending.size(); }

    // --- effects and other services --------------------------------------------------------
    // A floating text from "prefabs/TipTextNode.csb" at pos, gone after its "tip" clip.
    void showTipText(const std::string& text, const engine::Vec2& pos);
    // Two mirrored ribbon bursts at the screen's sides for a drop of 8 bubbles or more.
    void screenRibbon(int count);
    engine::ParticleSystem* createRibbon(const std::string& file, const engine::Vec2& scale,
                                         const engine::Vec2& position);
    void initCommonUI();
    // Forwarded to the top bar; nothing without one.
    void flyHeart(const engine::Vec2& target, engine::Action* call);
    void flyGold(int amount, const engine::Vec2& from, float startScale, float endScale, int chunk);
    // Coins for gold the caller has already credited; nothing without a top bar.
    void flyCoins(int amount, const engine::Vec2& from, float startScale, float endScale, int chunk);
    // Null before the scene or the top bar exists.
    engine::ParticleSystem* createStarFx();
    void hideCommonUI();
    void showCommonUI();
    void enbaleGold(bool on);
    void enbaleHeart(bool on);
    void showTouchEft(const engine::Vec2& pos);
    // path: a JSON array of node names, each searched depth first below the node found before
    // it, starting at the scene. Null when a name is not found; [] gives the scene.
    engine::Node* findNode(const rapidjson::Value& path) const;

    void drawDot(const engine::Vec2& pos, float radius, const engine::Color4F& color);
    void drawSegment(const engine::Vec2& from, const engine::Vec2& to, float radius, const engine::Color4F& color);
    void drawTriangle(const engine::Vec2& a, const engine::Vec2& b, const engine::Vec2& c,
                      const engine::Color4F& color);
    void drawPolygon(const std::vector<engine::Vec2>& points, const engine::Color4F& fill, float borderWidth,
                     const engine::Color4F& border);
    void drawQuadraticBezier(const engine::Vec2& origin, const engine::Vec2& control, const engine::Vec2& destination,
                             unsigned segments, const engine::Color4F& color);
    void drawCubicBezier(const engine::Vec2& origin, const engine::Vec2& control1, const engine::Vec2& control2,
                         const engine::Vec2& destination, unsigned segments, const engine::Color4F& color);
    void drawRect(const engine::Rect& rect, const engine::Color4F& fill, float borderWidth,
                  const engine::Color4F& border);
    void clearDraw() {}

    void sendMessage(Message* message);
    void addTimer(const std::string&, float) {}
    void removeTimer(const std::string&) {}
    void onPause() {}
    void onResume() {}

protected:
    SceneManager() = default;

    UIFlag fromUIFlag = NoneFlag;
    UIFlag toUIFlag = NoneFlag;
    UIFlag sceneFlag = NoneFlag;
    SingletonScene* singletonScene = nullptr;  // the engine owns it; it clears this when it goes
    std::map<int, UiIntent> pending;

private:
    BaseUI* changingUI_ = nullptr;  // retained: the screen carrying a change of place
    UIFlag homeFlag_ = FarmFlag;
};

}  // namespace quorvane
