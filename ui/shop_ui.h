#pragma once

#include <rapidjson/document.h>

#include <string>

#include "engine/math.h"
#include "scene/base_ui.h"

namespace engine::ui {
class Text;
}

namespace quorvane {

// The store's screens: the shop and the two package offers. What they sell comes from the
// catalogue data/iap.json; the purchase, its grant and its messages are the purchase bridge's.

// The shop (23): the player's gold, six gold packs and three packages, each with its picture,
// price and discount label, and a buy button that starts a purchase. The top bar is hidden while
// it is open; on entry it puts a package offer over itself.
class ShopUI : public BaseUI {
public:
    // The products of the cards, by catalogue index: the gold packs, then the packages (the
    // starter package has its own offer).
    static constexpr int kProducts[] = {0, 1, 2, 3, 4, 5, 7, 8, 9};
    static constexpr int kFirstPackage = 7;

    static ShopUI* create(const std::string& name) { return createScreen<ShopUI>(name); }
    // Where a package's item list of `count` items stands in its picture; false where the prefab
    // keeps its own place.
    static bool packagePlace(int count, engine::Vec2& place);

    void initWidgets() override;
    void onEnterUI(const std::string& name) override;
    void onEnterUICallback() override;
    void onExitUICallback() override;
    void onUpdateA(float dt) override;
    void onTEnd(engine::ui::Widget* widget) override;

    void initCommon(engine::Node* card, const std::string& key, const rapidjson::Value& entry);
    // Adds the item list of a package of four items or more ("prefabs/Package%d.csb") to its
    // picture; a count without a prefab shows no list.
    void initPackage(engine::Node* info, const rapidjson::Value& content);
    // The buy buttons' listener: each button is named by its product.
    void onPurchaseTouch(engine::ui::Widget* sender, TouchType type);

    // The code of the screen that opened the shop; -1 without one.
    int getOpenerFlag() const { return openerFlag_; }

    ShopUI() = default;

private:
    engine::ui::Text* goldText_ = nullptr;
    int openerFlag_ = NoneFlag;
};

// What the two package offers share: one catalogue product with its items, price, discount
// label and title, and a buy button. Building either starts the starter package's offer when
// it is only ready. A paid purchase closes the offer (the purchase bridge records what it
// granted); a closing the offer asks for waits until the screen takes touches and no purchase
// of it runs.
class PackOfferUI : public BaseUI {
public:
    void initWidgets() override;
    void onExitUICallback() override;
    void onUpdateA(float dt) override;
    void onTEnd(engine::ui::Widget* widget) override;
    void initPackage(engine::Node*, const rapidjson::Value&) {}

    // The offer's catalogue key.
    std::string getKey() const;
    // A purchase of this offer waits for its answer.
    bool isPaying() const { return paying_; }

protected:
    explicit PackOfferUI(int index) : index_(index) {}
    // The price text of the layout.
    virtual engine::ui::Text* findPrice() = 0;
    // The offer is over: Buy goes (unless its purchase runs) and the screen closes when it can.
    void runOut();
    // Closes now when the screen takes touches and no purchase of it runs, else as soon as it does.
    void leave();

    engine::Node* buyBtn_ = nullptr;

private:
    void buy();

    int index_;
    bool paying_ = false;
    bool leaving_ = false;
    bool over_ = false;
};

// The timed starter package offer (41): 12 hours on offer with a countdown, then 24 hours away,
// until it is bought.
class StarterPackUI : public PackOfferUI {
public:
    static constexpr int kIndex = 6;

    static StarterPackUI* create(const std::string& name) { return createScreen<StarterPackUI>(name); }

    void initWidgets() override;
    void onUpdateA(float dt) override;

    engine::ui::Text* getTimerText() const { return timer_; }

    StarterPackUI() : PackOfferUI(kIndex) {}

protected:
    engine::ui::Text* findPrice() override;

private:
    engine::ui::Text* timer_ = nullptr;
};

// The special package offer (42), for players above level 21 while the starter package is not
// on offer.
class SpecialPackUI : public PackOfferUI {
public:
    static constexpr int kIndex = 7;

    static SpecialPackUI* create(const std::string& name) { return createScreen<SpecialPackUI>(name); }

    SpecialPackUI() : PackOfferUI(kIndex) {}

protected:
    engine::ui::Text* findPrice() override;
};

}  // namespace quorvane
