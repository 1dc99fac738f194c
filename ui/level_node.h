#pragma once

#include <functional>

#include "core/root_object.h"
#include "engine/node.h"
#include "engine/widget.h"

namespace engine::ui {
class ImageView;
class Text;
}  // namespace engine::ui

namespace quorvane {

// A stand-alone, pooled level button: its prefab shows a level's number, kind icon and stars,
// or its lock, or a reward box, and reports touches on its picture to a callback. The island
// map shows its buttons through the islands' own layouts; this one has a prefab of its own,
// "prefabs/LevelButton.csb", whose parts (the number, the icon and the stars inside the picture)
// are not the island button's.
//
// Borrow it with RootObject::borrowObject and give it back with returnToPool(); never
// autorelease or release it (see RootObject).
class LevelNode : public engine::Node, public RootObject {
public:
    using TouchCallback = engine::ui::Widget::TouchCallback;
    static constexpr const char* kPrefab = "prefabs/LevelButton.csb";

    LevelNode();
    ~LevelNode() override;

    QUORVANE_POOLED_CLASS(LevelNode)
    bool init() override;
    void onClear(bool first) override;

    // Shows the level (its prefab loaded the first time) and sends the picture's touches to the
    // callback.
    void initPrefab(int level, const TouchCallback& callback);
    // The look of the level's record; `claimed` picks the reward box's claimed picture.
    void updateInfo(bool claimed);

    int getLevel() const { return level_; }
    engine::Node* getPrefab() const { return prefab_; }
    engine::ui::Text* getNumber() const { return number_; }
    engine::ui::ImageView* getIcon() const { return icon_; }
    engine::ui::ImageView* getLevelImage() const { return levelImage_; }

private:
    engine::Node* prefab_ = nullptr;  // a child for the object's whole life
    int level_ = -1;
    engine::ui::Text* number_ = nullptr;
    engine::ui::ImageView* icon_ = nullptr;
    engine::ui::ImageView* levelImage_ = nullptr;
};

}  // namespace quorvane
