/*
 * Sells, gives away and shows items. PropUI and the two card screens take their item as a decimal
 * number in fromIntent.param, which parseItem turns into an ItemID or NoItem; texts and the price
 * come from LocalData, and purchases and single grants go to StorageData. SupplyUI grants through
 * GameManager, whose item list GetItemUI shows and empties before closing itself after kLife. A
 * screen that asks for a video passes one callback for itself and one that works without it, so an
 * earned reward does not depend on the screen staying open.
 */
#include "ui/item_popups.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/date_time.h"
#include "data/json_tool.h"
#include "data/local_data.h"
#include "data/storage_data.h"
#include "engine/image_view.h"
#include "engine/text.h"
#include "engine/ui_layout.h"
#include "game/game_manager.h"
#include "platform/ads_manager.h"
#include "scene/scene_manager.h"
#include "scene/sound_manager.h"
#include "scene/ui_tool.h"
#include "ui/screen_tools.h"

namespace quorvane {

namespace {

// Results handed to the requestVideo callbacks. Any other value grants nothing: PropUI then stays
// open, while SupplyUI closes as it does for a cancelled video.
constexpr int kVideoEarned = 1;
constexpr int kVideoCancelled = 2;
constexpr int kVideoSource = 12;

// The item a screen's parameter names: a plain decimal item number, else NoItem.
ItemID parseItem(const std::string& text) {
    // At most three characters, all digits, keep atoi within 0 to 999, so it cannot overflow. "7"
    // and "007" both read as 7, while "", "-1", "12a" and "1000" give NoItem.
    if (text.empty() || text.size() > 3) return NoItem;
    for (char c : text) {
        if (c < '0' || c > '9') return NoItem;
    }
    const int id = std::atoi(text.c_str());
    return isItemID(id) ? static_cast<ItemID>(id) : NoItem;
}

std::string stringMember(const rapidjson::Value& entry, const char* name) {
    // FindMember may be called on an object only, so any other entry is turned away first. It ends
    // as an empty text, as does a member that is absent or not a string.
    if (!entry.IsObject()) return std::string();
    auto it = entry.FindMember(name);
    return it != entry.MemberEnd() && it->value.IsString()
               ? std::string(it->value.GetString(), it->value.GetStringLength())
               : std::string();
}

void setText(engine::Node* parent, const char* name, const std::string& text) {
    if (!parent) return;
    // A missing child and one that is not a Text both come out of the cast as null and are
    // skipped.
    if (auto* label = dynamic_cast<engine::ui::Text*>(parent->findChildByNameDepthFirst(name))) label->setString(text);
}

void loadFrame(engine::Node* image, const std::string& frame) {
    UITool::loadImageView(image, frame, true, engine::ui::PictureSource::SpriteFrame);
}

}  // namespace

// --- PropUI -----------------------------------------------------------------------------------------

PropUI* PropUI::create(const std::string& name) { return createScreen<PropUI>(name); }

void PropUI::initWidgets() {
    BaseUI::initWidgets();
    if (infoPanel) UITool::playJellyEffectA(infoPanel->findChildByNameDepthFirst("BuyBtn"), 2.0f, 0.05f);
}

void PropUI::onEnterTransitionCallback() {
    BaseUI::onEnterTransitionCallback();
    SceneManager* screens = SceneManager::getInstance();
    // Switched back on in onExitUI, so every way of closing this pop-up has to pass through that
    // method.
    screens->enbaleHeart(false);
    screens->showCommonUI();
    // An empty parameter keeps the item_ already set; one that cannot be parsed replaces it with
    // NoItem.
    if (!fromIntent.param.empty()) item_ = parseItem(fromIntent.param);
    if (item_ == NoItem || !infoPanel) return;  // nothing to offer: Buy sells nothing
    const rapidjson::Value& entry = LocalData::getInstance()->getItemInfo(item_);

    engine::Node* fx = infoPanel->findChildByNameDepthFirst("FXNode");
    loadFrame(fx ? fx->findChildByNameDepthFirst("Icon") : nullptr, itemName(item_) + ".png");
    setText(infoPanel, "Name", stringMember(entry, "name"));
    setText(infoPanel, "Info", stringMember(entry, "info"));
    engine::Node* buy = infoPanel->findChildByNameDepthFirst("BuyBtn");
    UITool::playJellyEffectA(buy, 2.0f, 0.05f);
    engine::Node* video = infoPanel->findChildByNameDepthFirst("VideoBtn");
    // Buy moves aside only when the video button stands next to it. Both branches set the position
    // and the visibility, so nothing is left over from an item shown earlier.
    if (GameManager::getInstance()->isVideoItem(item_)) {
        UITool::playJellyEffectA(video, 2.0f, 0.05f);
        if (video) video->setVisible(true);
        if (buy) buy->setPosition(engine::Vec2(kVideoBuyX, kBuyY));
    } else {
        if (video) video->setVisible(false);
        if (buy) buy->setPosition(engine::Vec2(kBuyX, kBuyY));
    }
    // Kept for onTEnd, so the amount charged is the amount shown.
    price_ = entry.IsObject() ? JsonTool::GetInt(entry, "price", 0) : 0;
    setText(buy, "Price", std::to_string(price_));
}

void PropUI::onExitUI(const std::string& name) {
    BaseUI::onExitUI(name);
    SceneManager* screens = SceneManager::getInstance();
    screens->enbaleHeart(true);
    // showCommonUI was called on entry whatever the scene, but only the game scene hides it again.
    if (screens->getSceneFlag() == GameFlag) screens->hideCommonUI();
}

void PropUI::onTEnd(engine::ui::Widget* widget) {
    BaseUI::onTEnd(widget);
    if (!widget) return;
    const std::string& name = widget->getName();
    if (name == "ExitBtn") {
        onExitUI("exit");
    } else if (name == "BuyBtn") {
        // No price (a missing entry or a price of 0) sells nothing.
        if (item_ == NoItem || price_ <= 0) return;
        StorageData* storage = StorageData::getInstance();
        // The balance is checked before anything is taken. A player short of gold is sent to the
        // shop, and onExitUI is not called on that path.
        if (storage->enoughItem(Gold, price_)) {
            storage->useItem(Gold, price_);
            storage->buyItem(item_, 1);
            onExitUI("exit");
        } else {
            SceneManager::getInstance()->showUI(ShopFlag, std::string());
        }
    } else if (name == "VideoBtn") {
        const char* placement = nullptr;
        // Both tests are ranges over ItemID, so they rest on the order of its enumerators. An item
        // outside both has no placement and starts no video.
        if (item_ >= MagicArray && item_ <= GuardElf) placement = AdsManager::kLevelItem;
        if (item_ >= SightBall && item_ <= LightningBall) placement = AdsManager::kGameItem;
        if (!placement) return;
        // Copied, because keep may run when this screen and its item_ are gone.
        const ItemID item = item_;
        // What an answer grants, whether or not the pop-up is still there to close.
        const auto keep = [item](int result) {
            if (result == kVideoEarned) StorageData::getInstance()->bonusItem(item, 1, kVideoSource);
            // An earned video and a cancelled one both reset the video item. Any other result
            // leaves it as it was, so the offer is not used up by a video that failed.
            if (result == kVideoEarned || result == kVideoCancelled) GameManager::getInstance()->resetVideoItem(item);
        };
        // Busy until the answer: no Buy, Exit or second video under the waiting pop-up.
        screens::requestVideo(
            this, placement,
            [this, item, keep](int result) {
                // Comes first for every result: unless the video was earned or cancelled the
                // pop-up stays open and has to take touches again.
                setUIState(ReadyState);
                keep(result);
                // Written before the exit begins, as a plain decimal number, the form parseItem
                // reads.
                if (result == kVideoEarned) fromIntent.param = std::to_string(static_cast<int>(item));
                if (result == kVideoEarned || result == kVideoCancelled) onExitUI("exit");
            },
            keep);
    }
}

// --- SupplyUI ---------------------------------------------------------------------------------------

SupplyUI* SupplyUI::create(const std::string& name) { return createScreen<SupplyUI>(name); }

void SupplyUI::initWidgets() {
    BaseUI::initWidgets();
    if (infoPanel) UITool::playJellyEffectA(infoPanel->findChildByNameDepthFirst("VideoBtn"), 2.0f, 0.05f);
}

void SupplyUI::onTEnd(engine::ui::Widget* widget) {
    BaseUI::onTEnd(widget);
    if (!widget) return;
    const std::string& name = widget->getName();
    if (name == "ExitBtn") {
        onTouchKeyBack();
    } else if (name == "VideoBtn") {
        screens::requestVideo(
            this, kPlacement,
            [this](int result) {
                setUIState(ReadyState);
                if (result == kVideoEarned) {
                    getSupply();
                } else {
                    onTouchKeyBack();
                }
            },
            [](int result) {
                // The pop-up has gone: the supply earned is still granted and the balloon
                // counts again; the waiting pop-up shows the items as it closes.
                if (result != kVideoEarned) return;
                GameManager::getInstance()->randomSupply();
                StorageData::getInstance()->resetBalloonTimer(1, DateTime::SystemTime());
            });
    }
}

void SupplyUI::getSupply() {
    // The grant has to come before the item pop-up is asked for, since GetItemUI builds no row
    // when it finds the list empty. The balloon timer is reset in the same step, as in the
    // callback that runs without the screen.
    GameManager::getInstance()->randomSupply();
    StorageData::getInstance()->resetBalloonTimer(1, DateTime::SystemTime());
    SceneManager::getInstance()->showGetItemUI(kItemsZ);
    onTouchKeyBack();
}

// --- GetItemUI --------------------------------------------------------------------------------------

GetItemUI* GetItemUI::create(const std::string& name) { return createScreen<GetItemUI>(name); }

void GetItemUI::initWidgets() { BaseUI::initWidgets(); }

void GetItemUI::onEnterTransitionCallback() {
    BaseUI::onEnterTransitionCallback();
    engine::Node* light = centerPanel ? centerPanel->findChildByNameDepthFirst("LightNode") : nullptr;
    UITool::playAnimation("prefabs/LightNode.csb", "light", light, nullptr, true);
    // Scheduled before the return for an empty list, so a pop-up with nothing to show still closes
    // by itself.
    scheduleOnce([this](float dt) { onEnd(dt); }, kLife, "end");

    GameManager* manager = GameManager::getInstance();
    const std::vector<Item>& items = manager->getItems();
    if (items.empty()) return;
    // The count picks the layout: three items load "prefabs/GetItem3.csb" with the slots Item_0 to
    // Item_2. Items beyond kMaxShown get no slot and are cleared with the rest.
    const int n = static_cast<int>(items.size() < kMaxShown ? items.size() : kMaxShown);
    char path[40];
    std::snprintf(path, sizeof(path), "prefabs/GetItem%d.csb", n);
    if (engine::Node* row = UITool::loadCsb(path)) {
        row->setPosition(engine::Vec2(220.0f, 350.0f));
        if (infoPanel) {
            infoPanel->addChild(row);
        } else {
            addChild(row);
        }
        for (int i = 0; i < n; ++i) {
            char name[24];
            std::snprintf(name, sizeof(name), "Item_%d", i);
            createItemNode(items[static_cast<size_t>(i)], row->findChildByNameDepthFirst(name));
        }
    }
    // Must follow the loop, because items is bound by reference and may be the manager's own list.
    // It also runs when the row failed to load, so old items do not show up next time.
    manager->clearItems();
    SoundManager::getInstance()->playSound(kSound);
}

void GetItemUI::createItemNode(const Item& item, engine::Node* node) {
    if (!node) return;
    loadFrame(node->getChildByName("Icon"), item.id + ".png");
    auto* num = dynamic_cast<engine::ui::Text*>(node->getChildByName("Num"));
    if (!num) return;
    // A heart amount is written as a time, other items as a plain number.
    num->setString(item.id == itemName(Heart) ? UITool::HeartToString(item.amount) : std::to_string(item.amount));
}

void GetItemUI::onEnd(float) { onExitUI("exit"); }

void GetItemUI::onTEnd(engine::ui::Widget* widget) { BaseUI::onTEnd(widget); }

// --- NewItemUI and RewardItemUI ---------------------------------------------------------------------

NewItemUI* NewItemUI::create(const std::string& name) { return createScreen<NewItemUI>(name); }

void NewItemUI::initWidgets() { BaseUI::initWidgets(); }

ItemID NewItemUI::showCard() {
    const ItemID id = parseItem(fromIntent.param);
    // The id is returned even without a panel, so RewardItemUI still grants its item when the
    // layout lacks one.
    if (!infoPanel) return id;
    // An unknown item shows an empty card.
    const std::string name = id == NoItem ? std::string() : itemName(id);
    if (!name.empty()) loadFrame(infoPanel->findChildByNameDepthFirst("Icon"), name + ".png");
    const rapidjson::Value& entry = LocalData::getInstance()->getItemInfo(id);
    setText(infoPanel, "Name", stringMember(entry, "name"));
    setText(infoPanel, "Info", stringMember(entry, "info"));
    return id;
}

void NewItemUI::onEnterTransitionCallback() {
    BaseUI::onEnterTransitionCallback();
    const ItemID id = showCard();
    if (id != NoItem) SoundManager::getInstance()->playSound(kSound);
    if (infoPanel) UITool::playJellyEffectA(infoPanel->findChildByNameDepthFirst("ConfirmBtn"), 2.2f, 0.05f);
}

void NewItemUI::onTEnd(engine::ui::Widget* widget) {
    BaseUI::onTEnd(widget);
    if (widget && widget->getName() == "ConfirmBtn") onTouchKeyBack();
}

RewardItemUI* RewardItemUI::create(const std::string& name) { return createScreen<RewardItemUI>(name); }

void RewardItemUI::onEnterTransitionCallback() {
    BaseUI::onEnterTransitionCallback();
    const ItemID id = showCard();
    if (infoPanel) UITool::playJellyEffectA(infoPanel->findChildByNameDepthFirst("ConfirmBtn"), 2.2f, 0.05f);
    // A parameter that names no item grants nothing.
    if (id == NoItem) return;
    // Granted on entry and not on a button, so the item is stored however the card is closed.
    StorageData::getInstance()->bonusItem(id, kGrant, kSource);
    SoundManager::getInstance()->playSound(kSound);
}

}  // namespace quorvane
