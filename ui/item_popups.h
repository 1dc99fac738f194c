#pragma once

#include <string>

#include "data/item.h"
#include "data/storage_types.h"
#include "scene/base_ui.h"

namespace quorvane {

// The pop-ups that sell, grant and show items: the prop offer, the balloon's supply, the
// granted-items row and the new-item and reward-item cards.

// Offers one prop for gold, or for a rewarded video when it is the level's video prop. The
// opener always gets the item number back in the intent's parameter.
class PropUI : public BaseUI {
public:
    static constexpr float kVideoBuyX = 208.0f;
    static constexpr float kBuyX = 330.0f;
    static constexpr float kBuyY = 160.0f;

    static PropUI* create(const std::string& name);
    void initWidgets() override;
    void onEnterTransitionCallback() override;
    using BaseUI::onExitUI;
    void onExitUI(const std::string& name) override;
    void onTEnd(engine::ui::Widget* widget) override;

    int getPrice() const { return price_; }
    ItemID getItem() const { return item_; }

private:
    int price_ = 0;
    ItemID item_ = NoItem;
};

// The balloon's supply: a rewarded video grants some gold and one in-level prop.
class SupplyUI : public BaseUI {
public:
    static constexpr const char* kPlacement = "supply";
    static constexpr int kItemsZ = 3000;

    static SupplyUI* create(const std::string& name);
    void initWidgets() override;
    void onTEnd(engine::ui::Widget* widget) override;
    void getSupply();
};

// Shows up to six of the items the game manager has just granted, then closes after 1.2 s.
class GetItemUI : public BaseUI {
public:
    static constexpr int kMaxShown = 6;
    static constexpr float kLife = 1.2f;
    static constexpr int kSound = 22;

    static GetItemUI* create(const std::string& name);
    void initWidgets() override;
    void onEnterTransitionCallback() override;
    void onTEnd(engine::ui::Widget* widget) override;
    void onTouchKeyBack() override {}
    static void createItemNode(const Item& item, engine::Node* node);
    void onEnd(float);
};

// The card of an item that has just been unlocked.
class NewItemUI : public BaseUI {
public:
    static constexpr int kSound = 22;

    static NewItemUI* create(const std::string& name);
    void initWidgets() override;
    void onEnterTransitionCallback() override;
    void onTEnd(engine::ui::Widget* widget) override;

protected:
    // The item of the parameter, NoItem when it names none; fills the card.
    ItemID showCard();
};

// The same card for a prop whose guide ran in a won level; it grants three of it.
class RewardItemUI : public NewItemUI {
public:
    static constexpr int kGrant = 3;
    static constexpr int kSource = 2;

    static RewardItemUI* create(const std::string& name);
    void onEnterTransitionCallback() override;
};

}  // namespace quorvane
