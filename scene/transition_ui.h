#pragma once

#include <rapidjson/document.h>

#include <memory>
#include <string>

#include "scene/base_ui.h"

namespace engine {
class Texture;
namespace skeletal {
struct EventObject;
}
}  // namespace engine

namespace quorvane {

// The transition into a level: it saves, shows the level's goal picture and text, removes
// every other screen once its entry clip has ended, empties the object pools at the next 0.1 s
// tick, has the level display pushed 0.5 s later and closes with "exit" 0.5 s after that.
// Steps 2 to 10 release the resources of the place left and load those of the place entered,
// one step per frame; nothing sets step 2 on the live road.
class TransitionUI : public BaseUI {
public:
    enum TransitionState : int {
        RemoveScreens = 1,
        ReleaseTextures = 2,
        ReleaseFrames = 3,
        PauseAfterFrames = 4,
        ReleaseBones = 5,
        PauseAfterBones = 6,
        LoadTextures = 7,
        LoadFrames = 8,
        PauseAfterLoad = 9,
        LoadBones = 10,
        Finish = 11,
    };
    static constexpr float kPushDelay = 0.5f;  // from the pools emptied to the destination pushed
    static constexpr float kExitDelay = 0.5f;  // from the destination pushed to the exit clip

    static TransitionUI* create(const std::string& name);
    ~TransitionUI() override;

    void initWidgets() override;
    void onClear(bool keepTimeline) override;
    void onEnterUICallback() override;
    void onUpdate(float dt) override;
    void onUpdateA(float dt) override;
    void onUpdateB(float) override {}
    void onTouchKeyBack() override {}

    void setTranstionState(TransitionState state);
    TransitionState getTransitionState() const { return transitionState; }
    int getPendingTextures() const { return pendingTextures; }
    void removeAllUI();

    void loadTexture(const rapidjson::Value& list);
    void loadTextureCallback(engine::Texture* texture);
    void loadFrames(const rapidjson::Value& list);
    void releaseFrames(const rapidjson::Value& list);
    void releaseTexture(const rapidjson::Value& list);
    // Each sheet of the first list with the texture of the same place in the second; a sheet
    // without a texture path there is skipped.
    void loadFramesAndTexture(const rapidjson::Value& frames, const rapidjson::Value& textures);
    void loadDragonBones(const rapidjson::Value& list);
    void releaseDragonBones(const rapidjson::Value& list);

    void onComplete(float dt);
    void onEnd(float dt);
    void onIdle() {}
    void onDestory(float dt);
    void dragonListener(const engine::skeletal::EventObject& event);

    // The resource group of a main place: 2 "main", 3 "game", 5 "map"; null for the others.
    static const char* groupOf(int flag);

protected:
    TransitionState transitionState = static_cast<TransitionState>(0);
    int pendingTextures = 0;

private:
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quorvane
