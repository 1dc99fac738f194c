#pragma once

#include <rapidjson/document.h>

#include <memory>
#include <string>

#include "scene/base_ui.h"

namespace engine {
class Texture;
}

namespace quorvane {

// The boot screen. Behind a looping loading animation it brings up, one step per frame, the
// configuration tables (five stages), the save state (six stages) and the display resources of
// the groups "main", "common", "map" and "game": textures (asynchronous, one group after the
// other), sprite frames, the effects' frame-animation file and the skeletal data. Then it asks
// the host whether purchases are allowed, queues at most one package offer, adds the top bar and
// hands over to the title screen. The magic school and the task, with their tables, load in the
// frame that finds the save state complete.
class LogoUI : public BaseUI {
public:
    // The loading steps (see setLoadFlag and onUpdate).
    enum LoadFlag : int {
        Idle = -1,
        LoadConfig = 0,
        LoadStorage = 1,
        CommonTexturesAlias = 2,
        MainTextures = 3,
        CommonTextures = 4,
        MapTextures = 5,
        GameTextures = 6,
        MainFramesAlias = 7,
        CommonFrames = 8,
        MainFrames = 9,
        MapFrames = 10,
        GameFrames = 11,
        EffectsFile = 12,
        MainBones = 13,
        MainBonesDone = 14,
        CommonBonesDone = 15,
        MapBonesDone = 16,
        GameBonesDone = 17,
        HandedOver = 18,
    };

    static constexpr const char* kLoadNodeFile = "prefabs/LoadNode.csb";
    static constexpr const char* kGuideDialogFile = "prefabs/GuideDialog.csb";
    static constexpr const char* kEffectsFile = "anim/XJL_FX_Effect.ExportJson";
    static constexpr int kOfferZ = 1002;

    static LogoUI* create(const std::string& name);
    LogoUI();
    ~LogoUI() override;

    void initWidgets() override;
    void onEnterUICallback() override;
    void onUpdate(float dt) override;
    void onUpdateB(float) override {}
    void onTouchKeyBack() override {}

    // Starts the loading clips on "LoadNode" and the loading itself with the next frame.
    void startLoad();
    void setLoadFlag(LoadFlag flag);
    LoadFlag getLoadFlag() const { return loadFlag; }
    int getPendingTextures() const { return pendingTextures; }

    void loadTexture(LoadFlag flag);
    void loadTexture(const rapidjson::Value& list);
    void loadTextureCallback(engine::Texture* texture);
    void loadFrames(LoadFlag flag);
    void loadFrames(const rapidjson::Value& list);
    void loadDragonBones(LoadFlag flag);
    void loadDragonBones(const rapidjson::Value& list);
    void loadAnimation();
    void loadFinish(float dt);
    // The hand-over to the title screen.
    void gotoMain();
    // The bubble table against the skeletal data just loaded: a kind whose armature, animation or
    // slot display is missing is logged by name (the board would wait for it for ever).
    void checkBubbleArmatures();

    // The group of a texture, sprite-frame or skeletal step; null for any other step.
    static const char* textureGroup(LoadFlag flag);
    static const char* framesGroup(LoadFlag flag);
    static const char* bonesGroup(LoadFlag flag);

protected:
    LoadFlag loadFlag = Idle;
    engine::Node* loadNode = nullptr;
    int pendingTextures = 0;

private:
    // Asks for a group's textures; a group that asks for none moves on at once.
    void requestTextures(LoadFlag flag);
    // After the last texture of the stored step's group.
    void advanceTextures();
    // Texture completions outlive nothing: a screen gone before they arrive ignores them.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quorvane
