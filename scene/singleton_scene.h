#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/scene.h"

namespace engine {
class DebugDrawNode;
}

namespace quorvane {

class BaseUI;
class CommonUI;
class Message;

// The one scene of the application. It holds the stack of screens (each also a child of the
// scene; the child list holds the reference), keeps the top bar beside the stack, and drives
// three ticks: onUpdate every 1/60 s, onUpdateA every 0.1 s and onUpdateB every 1 s, each to
// the top bar and then to the stacked screens bottom to top; after the screens the 0.1 s tick
// advances the save store's countdowns.
class SingletonScene : public engine::Scene {
public:
    static constexpr int kCommonUIZ = 1001;
    static constexpr float kUpdateInterval = 1.0f / 60.0f;
    static constexpr float kUpdateAInterval = 0.1f;
    static constexpr float kUpdateBInterval = 1.0f;

    // What happened to the stack, for whoever watches it (tests, tools).
    struct StackChange {
        enum class Kind { Pushed, Popped } kind = Kind::Pushed;
        BaseUI* screen = nullptr;  // valid during the call only
        int flag = -1;
        std::string name;
    };
    using StackListener = std::function<void(const StackChange&)>;
    // One listener for the process; an empty one stops the reports.
    static void setStackListener(StackListener listener);

    // Null when allocating or initialising fails.
    static SingletonScene* create();
    ~SingletonScene() override;

    bool init() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void update(float dt) override;
    // A screen taken out of the scene by any path also leaves the stack.
    void removeChild(engine::Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    virtual engine::DebugDrawNode* getDrawNode() const { return drawNode; }
    virtual void setDrawNode(engine::DebugDrawNode* node) { drawNode = node; }

    // --- screen stack ----------------------------------------------------------------------
    void runUI(BaseUI* ui);
    void pushUI(BaseUI* ui, int z, int globalZ);
    void popUI(BaseUI* ui);
    // Every screen but keep (which may be null) leaves the stack and the scene.
    void removeAllUI(BaseUI* keep);
    BaseUI* getTopUI() const;
    const std::vector<BaseUI*>& getUIStack() const { return uiStack; }

    // --- top bar ---------------------------------------------------------------------------
    void initCommonUI();
    CommonUI* getCommonUI() const { return commonUI; }
    // Tests put a top bar of their own in place; null takes it away.
    void setCommonUI(CommonUI* bar);
    void hideCommonUI();
    void showCommonUI();
    void enbaleGold(bool on);
    void enbaleHeart(bool on);

    // --- ticks -----------------------------------------------------------------------------
    void onUpdate(float dt);
    void onUpdateA(float dt);
    void onUpdateB(float dt);

    // --- other services --------------------------------------------------------------------
    // A paw print at pos on the top screen, gone when its animation completes.
    void showTouchEft(const engine::Vec2& pos);
    void sendMessage(Message* message);
    const std::vector<Message*>& getMessages() const { return messages; }
    void addTimer(const std::string&, float) {}
    void removeTimer(const std::string&) {}
    // Frees the skeletal and frame-animation data and the unused sprite frames and textures.
    void releaseResource();

protected:
    SingletonScene() = default;

    CommonUI* commonUI = nullptr;
    std::vector<Message*> messages;
    std::vector<BaseUI*> uiStack;
    engine::DebugDrawNode* drawNode = nullptr;

private:
    template <class Tick>
    void tick(Tick call);
    void eraseFromStack(engine::Node* child);
    void report(StackChange::Kind kind, BaseUI* ui) const;
};

}  // namespace quorvane
