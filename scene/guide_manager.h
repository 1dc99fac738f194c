#pragma once

#include <rapidjson/document.h>

#include <functional>

#include "data/guide.h"
#include "data/storage_types.h"

namespace engine {
class Node;
class Touch;
}  // namespace engine

namespace quorvane {

class GuideUI;

// Runs the eight scripted tutorial guides: starts the guide that belongs to the moment, owns
// the overlay (GuideUI, code 47, a plain child of the scene at z 1006) that shows each step,
// answers the screens' questions whether a guide or one of its steps runs, advances the guide
// when a screen has performed the guided action, and decides, while the overlay waits, which
// touches reach the game.
//
// data/guide.json: {"<guide key>": {"step_1": {...}, "step_2": {...}, ...}, ...}; a guide of
// `steps` n shows the steps 1 to n-1 and finishes at the n-th advance.
class GuideManager {
public:
    static constexpr const char* kGuideFile = "data/guide.json";
    static constexpr int kOverlayZ = 1006;
    static constexpr float kGridArea = 200.0f;  // side of the square a "grid2d" area lets through

    static GuideManager* getInstance();
    // Deletes the instance and lets go of the overlay (tests reset with it).
    static void destroyInstance();
    virtual ~GuideManager();

    void onInit() {}
    void onPause() {}
    void onResume() {}

    // Starts the guide of the level (id -1) or guide `id` when armed for the level (-1: any).
    bool checkGuide(int level, int id);
    // Abandons an unfinished running guide (back to step 0, saved) and starts this one.
    void startGuide(zone::Guide* guide);
    // Advances the running guide; the callback runs when the next step hides the overlay.
    void onStep(std::function<void()> callback);
    // Marks the running guide finished and saved; hides the overlay.
    void finishGuide();
    bool isGuiding(int id) const;
    bool clickGuide(int id, int step) const;
    bool isPropGuide(ItemID prop, int level) const;
    bool clickPropGuide(ItemID prop, int step) const;
    // The prop (7 to 9) of a running prop guide (3 to 5), or -1.
    int getPropGuideID() const;

    // The touch gate while the overlay waits: true swallows the touch, false lets it through.
    bool onTBegan(engine::Touch* touch);
    void onTMoved(engine::Touch*) {}
    void onTEnded(engine::Touch*) {}

    const rapidjson::Document& getGuideDoc() const { return guideDoc_; }
    bool isCanTouch(int id) const { return isGuiding(id); }
    // No guide running, the overlay hidden, nothing saved.
    void reset();

    // The running guide's member of the document and its current step; null when missing or
    // not an object.
    const rapidjson::Value* guideMember() const;
    const rapidjson::Value* currentStep() const;
    GuideUI* getGuideUI() const { return guideUI_; }

    virtual int getState() const { return state_; }
    virtual void setState(int state) { state_ = state; }
    virtual zone::Guide* getGuide() const { return guide_; }
    virtual void setGuide(zone::Guide* guide) { guide_ = guide; }
    virtual engine::Node* getOperaNode() const { return operaNode_; }
    // Held while set, so the gate never reads a node that has gone.
    virtual void setOperaNode(engine::Node* node);

private:
    GuideManager() = default;
    // The overlay in the current scene, made (again) when missing; null without a scene.
    GuideUI* ensureOverlay();

    rapidjson::Document guideDoc_;
    GuideUI* guideUI_ = nullptr;  // retained
    int state_ = 0;
    zone::Guide* guide_ = nullptr;
    engine::Node* operaNode_ = nullptr;  // retained
    bool docLoaded_ = false;
};

}  // namespace quorvane
