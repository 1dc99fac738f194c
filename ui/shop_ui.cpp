/*
 * Fills the shop's cards and the package offers from catalogue entries and hands purchases to
 * IapManager. The shop goes through its products once while it is built, and a card's buy button
 * takes the product key as its name, so one listener serves them all. An offer keeps the flags
 * paying_, leaving_ and over_, so that a close asked for at a bad moment is held and tried again
 * at each update. The two offers differ in where their price text is found and in the starter
 * package's countdown.
 */
#include "ui/shop_ui.h"

#include <algorithm>

#include "core/date_time.h"
#include "data/json_tool.h"
#include "data/storage_data.h"
#include "engine/image_view.h"
#include "engine/text.h"
#include "engine/ui_layout.h"
#include "engine/widget.h"
#include "platform/iap_manager.h"
#include "scene/scene_manager.h"
#include "scene/sound_manager.h"
#include "scene/ui_tool.h"
#include "ui/screen_tools.h"

namespace quorvane {

namespace {

const char* const kShop = "ShopUI";

// An absent field, or an entry that is not an object, yields a shared null value, so callers can
// test the result itself, as initPackage does with IsArray. Otherwise the reference points into
// the entry and is good only as long as the entry lives.
const rapidjson::Value& member(const rapidjson::Value& entry, const char* name) {
    static const rapidjson::Value none;
    if (!entry.IsObject()) return none;
    auto it = entry.FindMember(name);
    return it == entry.MemberEnd() ? none : it->value;
}

void setText(engine::ui::Text* text, const std::string& value) {
    if (text) text->setString(value);
}

void loadFrame(engine::Node* image, const std::string& frame) {
    UITool::loadImageView(image, frame, true, engine::ui::PictureSource::SpriteFrame);
}

}  // namespace

// --- ShopUI ------------------------------------------------------------------------------------------

bool ShopUI::packagePlace(int count, engine::Vec2& place) {
    // Counts of 4, 6, 7 and 8 share one spot and 5 has its own. For others, 9 for example, `place`
    // is left untouched and the caller must not use it.
    if (count == 5) {
        place = engine::Vec2(500.0f, 200.0f);
        return true;
    }
    if (count == 4 || (count >= 6 && count <= 8)) {
        place = engine::Vec2(495.0f, 180.0f);
        return true;
    }
    return false;
}

void ShopUI::initWidgets() {
    BaseUI::initWidgets();
    SceneManager::getInstance()->hideCommonUI();
    goldText_ = screens::find<engine::ui::Text>(screens::findNode(uiPanel, "GoldPanel", kShop), "Num", kShop);
    IapManager* iap = IapManager::getInstance();
    for (int index : kProducts) {
        const std::string key = IapManager::getIapKey(index);
        const rapidjson::Value& entry = iap->getIapInfo(key);
        if (!entry.IsObject() || !entry.HasMember("icon")) {
            // The cards from here on keep the layout's look and sell nothing.
            engine::log("%s: the catalogue has no picture for %s; the shop's set-up ends there", kShop, key.c_str());
            // Leaves the method, not just the loop, so the closing onUpdateA is skipped too and
            // the gold text waits for the next regular update.
            return;
        }
        engine::Node* card = screens::findNode(infoPanel, key.c_str(), kShop);
        if (!card) continue;
        initCommon(card, key, entry);
        const rapidjson::Value& content = member(entry, "content");
        if (index < kFirstPackage) {
            setText(screens::find<engine::ui::Text>(card, "Gold", kShop),
                    std::to_string(JsonTool::GetInt(content, "amount", 0)));
        } else {
            engine::Node* info = screens::find<engine::ui::ImageView>(card, "Info", kShop);
            loadFrame(info, JsonTool::GetString(entry, "panel", std::string()));
            setText(screens::find<engine::ui::Text>(card, "Name", kShop), JsonTool::GetString(entry, "name", std::string()));
            initPackage(info, content);
        }
    }
    onUpdateA(0.0f);
}

void ShopUI::initCommon(engine::Node* card, const std::string& key, const rapidjson::Value& entry) {
    if (!card) return;
    loadFrame(screens::findNode(card, "Icon", kShop), JsonTool::GetString(entry, "icon", std::string()));
    const std::string off = JsonTool::GetString(entry, "off", std::string());
    if (engine::Node* offNode = screens::findNode(card, "OffNode", kShop)) {
        if (off.empty()) {
            offNode->setVisible(false);
        } else {
            setText(screens::find<engine::ui::Text>(offNode, "Info", kShop), off);
        }
    }
    auto* buy = screens::find<engine::ui::Widget>(card, "BuyBtn", kShop);
    if (!buy) return;
    // Makes the button's name the product key that onPurchaseTouch passes to onPay. The lookup of
    // BuyBtn has to come first, and a second run on the same card would no longer find the button
    // under that name.
    buy->setName(key);
    buy->setTouchEnabled(true);
    addTouchListener(buy, [this](engine::ui::Widget* sender, TouchType type) { onPurchaseTouch(sender, type); });
    setText(screens::find<engine::ui::Text>(buy, "Price", kShop), JsonTool::GetString(entry, "price", std::string()));
}

void ShopUI::initPackage(engine::Node* info, const rapidjson::Value& content) {
    if (!info || !content.IsArray()) return;
    const int count = static_cast<int>(content.Size());
    if (count < 4) return;
    const std::string file = "prefabs/Package" + std::to_string(count) + ".csb";
    engine::Node* list = UITool::loadCsb(file);
    if (!list) {
        engine::log("%s: no %s; a package of %d items shows no item list", kShop, file.c_str(), count);
        return;
    }
    UITool::initPackage(list, content);
    info->addChild(list);
    engine::Vec2 place;
    if (packagePlace(count, place)) list->setPosition(place);
}

void ShopUI::onPurchaseTouch(engine::ui::Widget* sender, TouchType type) {
    if (!sender || !isTouchAvailable()) return;
    switch (type) {
        case TouchType::Began:
            UITool::onTouchDown(sender);
            break;
        case TouchType::Ended:
            UITool::onTouchUp(sender);
            SoundManager::getInstance()->playSound(kClickSound);
            // The shop does nothing with the result: the bridge grants and shows what was bought.
            IapManager::getInstance()->onPay(sender->getName(), nullptr, this);
            break;
        case TouchType::Cancelled:
            UITool::onTouchUp(sender);
            break;
        case TouchType::Moved:
            break;
    }
}

void ShopUI::onUpdateA(float dt) {
    BaseUI::onUpdateA(dt);
    setText(goldText_, std::to_string(StorageData::getInstance()->getItemAmount(Gold)));
}

void ShopUI::onTEnd(engine::ui::Widget* widget) {
    BaseUI::onTEnd(widget);
    if (UITool::isEqualString(widget->getName(), "ExitBtn")) onTouchKeyBack();
}

void ShopUI::onEnterUI(const std::string& name) {
    // Taken before the clip: without one the shop is ready, and may be left, at once.
    if (opener) openerFlag_ = opener->getUIFlag();
    BaseUI::onEnterUI(name);
}

void ShopUI::onEnterUICallback() {
    BaseUI::onEnterUICallback();
    StorageData* storage = StorageData::getInstance();
    UIFlag offer = NoneFlag;
    // One offer at most: the starter package goes first, and the special one is asked about only
    // when there is no starter package.
    if (storage->haveStarterPack()) {
        offer = StarterPackFlag;
    } else if (storage->needTipSpecialPack()) {
        offer = SpecialPackFlag;
    }
    if (offer == NoneFlag) return;
    pushUI(UiIntent(std::string(), std::string(), std::string(), UiIntent::kDefaultZ, 0, offer, PushAtStart), OpenState);
}

void ShopUI::onExitUICallback() {
    // Copied before the base handler, so the test below reads no member after the exit was
    // processed. Without an opener the value is NoneFlag, which is not one of the three
    // exceptions, and the common UI comes back.
    const int from = openerFlag_;
    BaseUI::onExitUICallback();
    if (from != GameFlag && from != FlowerRoomFlag && from != FlowerSpeedFlag) SceneManager::getInstance()->showCommonUI();
}

// --- the package offers ------------------------------------------------------------------------------

std::string PackOfferUI::getKey() const { return IapManager::getIapKey(index_); }

void PackOfferUI::initWidgets() {
    BaseUI::initWidgets();
    StorageData* storage = StorageData::getInstance();
    // Runs for the special offer as well. Only StateOffer is moved on, so opening an offer that is
    // already running does not start it again.
    if (storage->getStarterPack()->state == StateOffer) storage->updateStarterPack(StateRunning, 0);
    const rapidjson::Value& entry = IapManager::getInstance()->getIapInfo(getKey());
    UITool::initPackage(infoPanel, member(entry, "content"));
    buyBtn_ = screens::findNode(infoPanel, "BuyBtn", getName().c_str());
    if (buyBtn_) UITool::playJellyEffect(buyBtn_, 2.0f, 0.05f);
    // findPrice belongs to the derived offer, and the starter one searches inside buyBtn_, so the
    // button has to be found before this.
    setText(findPrice(), JsonTool::GetString(entry, "price", std::string()));
    engine::Node* offNode = screens::findNode(infoPanel, "OffNode", getName().c_str());
    setText(offNode ? screens::find<engine::ui::Text>(offNode, "Info", getName().c_str()) : nullptr,
            JsonTool::GetString(entry, "off", std::string()));
    setText(screens::find<engine::ui::Text>(infoPanel, "Name", getName().c_str()),
            JsonTool::GetString(entry, "name", std::string()));
}

void PackOfferUI::onTEnd(engine::ui::Widget* widget) {
    BaseUI::onTEnd(widget);
    const std::string& name = widget->getName();
    if (UITool::isEqualString(name, "BuyBtn")) {
        buy();
    } else if (UITool::isEqualString(name, "ExitBtn")) {
        onTouchKeyBack();
    }
}

void PackOfferUI::buy() {
    IapManager* iap = IapManager::getInstance();
    if (paying_ || over_ || leaving_ || iap->isPurchasing()) return;
    iap->onPay(
        getKey(),
        [this](int result) {
            // Cleared first, because leave() only notes the request while paying_ is set.
            paying_ = false;
            if (result == IapManager::kPaySuccess) leave();
        },
        this);
    // Asked of the manager after the call instead of being set to true: if the answer comes inside
    // onPay, the callback has already run, and a plain true would hold back every later leave().
    paying_ = iap->isPurchasing();
}

void PackOfferUI::runOut() {
    if (over_) return;
    over_ = true;
    // A purchase under way keeps its button. If it fails, leaving_ is still set from the call
    // below, and onUpdateA closes the offer once paying_ is clear.
    if (buyBtn_ && !paying_) buyBtn_->setVisible(false);
    leave();
}

void PackOfferUI::leave() {
    // The request is stored before the test, so a close that cannot happen yet is repeated from
    // onUpdateA. It is cleared before closing, so the next update does not ask again.
    leaving_ = true;
    if (!isTouchAvailable() || paying_) return;
    leaving_ = false;
    onTouchKeyBack();
}

void PackOfferUI::onUpdateA(float dt) {
    BaseUI::onUpdateA(dt);
    if (leaving_) leave();
}

void PackOfferUI::onExitUICallback() {
    BaseUI::onExitUICallback();
    SceneManager::getInstance()->enbaleGold(true);
}

engine::ui::Text* StarterPackUI::findPrice() {
    return screens::find<engine::ui::Text>(buyBtn_, "Price", getName().c_str());
}

void StarterPackUI::initWidgets() {
    PackOfferUI::initWidgets();
    timer_ = screens::find<engine::ui::Text>(infoPanel, "Timer", getName().c_str());
}

void StarterPackUI::onUpdateA(float dt) {
    PackOfferUI::onUpdateA(dt);
    const zone::Timer* offer = StorageData::getInstance()->getStarterPack();
    if (offer->state == StateRunning) {
        if (timer_) {
            // Clamped so that a late update gives 0 and not a negative time, and so that the cast
            // stays in range. An end of 5000 and a current of 4400.7 leave 599.3, passed on as
            // 599.
            const double left = std::clamp(offer->end - offer->current, 0.0, 1e9);
            timer_->setString(DateTime::FormatAuto(static_cast<int64_t>(left)));
        }
    } else if (offer->state == StateWaiting || offer->state == StateNew) {
        // Run out, or bought by another path: the countdown shows its last text.
        timer_ = nullptr;
        // Reached at each update until the screen is gone; over_ turns the repeats into no-ops.
        runOut();
    }
}

engine::ui::Text* SpecialPackUI::findPrice() {
    return screens::find<engine::ui::Text>(infoPanel, "Price", getName().c_str());
}

}  // namespace quorvane
