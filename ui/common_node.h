#pragma once

#include <string>

#include "engine/node.h"
#include "engine/widget.h"

namespace engine::ui {
class Text;
}

namespace quorvane {

// A small display of the hearts, the heart timer and the gold from "prefabs/CommonNode.csb".
// The shared top bar shows these values on every screen; this node is for a screen that
// wants them inside its own layout.
class CommonNode : public engine::Node {
public:
    static CommonNode* create();
    ~CommonNode() override;

    bool init() override;
    virtual void onClear(bool first);

    // Loads the prefab at (100, 0) and gives every touchable widget of it the callback.
    void initPrefab(const engine::ui::Widget::TouchCallback& callback);
    void onTouch(engine::ui::Widget* sender, engine::ui::Widget::TouchEventType type);
    void onShow();
    void onHide();
    // Refreshes the texts; nothing before initPrefab.
    void onUpdate(float dt);

    engine::ui::Text* getHeartText() const { return heartNum_; }
    engine::ui::Text* getTimerText() const { return heartTimer_; }
    engine::ui::Text* getGoldText() const { return goldNum_; }

protected:
    CommonNode();

private:
    engine::ui::Text* heartNum_ = nullptr;
    engine::ui::Text* heartTimer_ = nullptr;
    engine::ui::Text* goldNum_ = nullptr;
    engine::Node* prefab_ = nullptr;
};

}  // namespace quorvane
