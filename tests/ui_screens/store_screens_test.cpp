// The store through real taps and frames: the shop's cards from the catalogue, the offer it puts
// over itself and the top bar it gives back; the package offers' countdown, purchase and running
// out; the screens that ask for the shop and the offers now opening them; and a gold pack bought
// through the shop against the host's faults, each granting at most once and saving what it grants.
#include <gtest/gtest.h>
#include <jni.h>

#include <memory>
#include <string>
#include <vector>

#include "core/date_time.h"
#include "engine/director.h"
#include "scene/common_ui.h"
#include "tests/ui_screens/store_fixture.h"
#include "ui/heart_ui.h"
#include "ui/item_popups.h"
#include "ui/relife_ui.h"
#include "ui/shop_ui.h"

// Both callbacks are declared here by hand so the tests can call them directly, as Java would.
// With C linkage the linker does not compare parameter lists, so these declarations must be kept
// equal to the definitions.
extern "C" JNIEXPORT void JNICALL Java_org_vantorix_cpp_IapManager_nativePurchaseCallback(JNIEnv*, jclass, jstring,
                                                                                         jint, jstring);
extern "C" JNIEXPORT void JNICALL Java_org_vantorix_cpp_IapManager_nativeMissPurchaseCallback(JNIEnv*, jclass, jstring);

namespace quorvane::test {
namespace {

// The host knows a product by this id, while the shop's widgets carry the catalogue key, such as
// Gold200. A test taps by key, then checks or answers by id.
const char* const kGold200Sku = "org.vantorix.glimwick.gold200";
const char* const kGold500Sku = "org.vantorix.glimwick.gold500";
const char* const kStarterSku = "org.vantorix.glimwick.starter";

// Just enough of a Java VM's strings for the exported callbacks to read their arguments.
class JavaStrings {
public:
    // Three entries of the function table are filled and the rest stay null. A callback that
    // starts to use another JNI function would call through a null pointer, so that function has
    // to be added here first.
    JavaStrings() {
        table_.GetStringLength = [](JNIEnv*, jstring s) { return static_cast<jsize>(text(s).size()); };
        // Copies UTF-16 units without checking the range. The caller must keep start + length
        // within the string, because ExceptionCheck below reports no exception whatever happens.
        table_.GetStringRegion = [](JNIEnv*, jstring s, jsize start, jsize length, jchar* out) {
            for (jsize i = 0; i < length; ++i) out[i] = static_cast<jchar>(text(s)[static_cast<size_t>(start + i)]);
        };
        table_.ExceptionCheck = [](JNIEnv*) -> jboolean { return JNI_FALSE; };
        // The environment points at this object's own table, so a JavaStrings must stay where it
        // was built. A moved one would still call through the old object's table.
        env_.functions = &table_;
    }
    JNIEnv* env() { return &env_; }
    // Widens one char to one UTF-16 unit, which is right for ASCII alone. The handle stays valid
    // as long as this object lives: the vector may move its pointers when it grows, but the
    // strings themselves stay in place.
    jstring make(const std::string& ascii) {
        auto string = std::make_unique<Str>();
        string->text.assign(ascii.begin(), ascii.end());
        strings_.push_back(std::move(string));
        return strings_.back().get();
    }

private:
    // Deriving from _jstring lets a Str pointer pass as a jstring and lets text() cast it back.
    // That cast is unchecked, so a handle given to this environment must come from make().
    struct Str : _jstring {
        std::u16string text;
    };
    static const std::u16string& text(jstring s) { return static_cast<Str*>(s)->text; }

    JNINativeInterface_ table_{};
    JNIEnv env_{};
    std::vector<std::unique_ptr<Str>> strings_;
};

// Gives the cases a player with known gold, hearts, level and starter offer, and sends the host's
// answers through the JNI callbacks. The using lines make inherited members public because the
// case tables hold lambdas that take a Store&, and C++ does not let those reach protected members
// through a base reference.
class Store : public StoreFixture {
public:
    // For the cases' steps.
    using LevelScreensFixture::display;
    using LevelScreensFixture::enterTestLevel;
    using LevelScreensFixture::manager;
    using LevelScreensFixture::storage;
    using StoreFixture::openReady;
    using testsupport::AppFixture::press;
    using testsupport::AppFixture::step;
    using testsupport::AppFixture::stepFrames;
    using testsupport::AppFixture::topUI;
    using StoreFixture::stepUntil;

    void SetUp() override {
        StoreFixture::SetUp();
        setGold(100);
        // Written to disk as well, so checks on the stored amount start from 100. A purchase that
        // grants nothing is then expected to leave 100 there, not the -1 that stored() gives for a
        // missing record.
        storage->saveItem(Gold);
        setHearts(3, StateRunning);
        // Level 15 with a locked starter offer is a combination in which the shop puts no offer
        // over itself, so a test that opens the shop finds it on top. Tests about offers change
        // both values first.
        storage->getPlayer()->level = 15;
        storage->getStarterPack()->state = StateLocked;
    }
    // What the host's store sends back, through the exported callbacks.
    void hostAnswers(const char* sku, int state, const char* message = "") {
        // The cases send state 1 for a paid purchase, 0 for a failed one and 2 for a cancelled
        // one. The class argument is null, so the callback must not use it.
        Java_org_vantorix_cpp_IapManager_nativePurchaseCallback(java.env(), nullptr, java.make(sku), state,
                                                                java.make(message));
    }
    // Reports a purchase by product id alone, with no state. It can grant on its own, as the case
    // of a failed answer followed by two such reports shows.
    void hostReportsMissed(const char* sku) {
        Java_org_vantorix_cpp_IapManager_nativeMissPurchaseCallback(java.env(), nullptr, java.make(sku));
    }
    // The shop over the heart screen, as a player without enough gold for a refill reaches it.
    ShopUI* shopFromTheHeartScreen() {
        HeartUI* heart = openReady<HeartUI>(HeartFlag);
        if (!heart || !press("RefillBtn")) return nullptr;
        ShopUI* shop = nullptr;
        // The condition assigns shop anew on each check, so if some other screen is on top when
        // the wait ends, shop is null and the caller's ASSERT_NE stops the test.
        stepUntil([this, &shop] {
            shop = dynamic_cast<ShopUI*>(topUI());
            return shop && shop->getUIState() == ReadyState;
        });
        if (shop) {
            // Retained because tests go on using the pointer after the shop may have left the
            // stack. Adding it to held_ hands that reference over to the fixture, so the test must
            // not release it itself.
            shop->retain();
            held_.push_back(shop);
        }
        return shop;
    }
    // Returns copies in the order the calls were made, so a result stays usable after host.calls
    // is cleared or grows.
    std::vector<engine::HostCallInfo> hostCalls(const std::string& method) const {
        std::vector<engine::HostCallInfo> out;
        for (const auto& call : host.calls) {
            if (call.method == method) out.push_back(call);
        }
        return out;
    }
    CommonUI* topBar() const { return scene()->getCommonUI(); }
    void showTopBar() {
        SceneManager::getInstance()->showCommonUI();
        step(0.5f);
        EXPECT_TRUE(topBar()->isVisible());
    }
    // Off the level the test stood in, and every screen off the stack.
    void leaveLevel() {
        // The game's pointer to the board is cleared before the board leaves its parent, so the
        // game never points at a removed board. The null checks here and for the display let a
        // case that entered no level call this too.
        if (board) {
            game->setGameModel(nullptr);
            board->removeFromParent();
            board = nullptr;
        }
        if (display) {
            game->setGameUI(nullptr);
            display = nullptr;
        }
        manager->removeAllUI(nullptr);
        stepFrames(1);
    }

    JavaStrings java;
};

// --- the shop --------------------------------------------------------------------------------

TEST_F(Store, TheShopsCardsShowTheCatalogueAndItsButtonsAreNamedByTheirProducts) {
    // Shown first on purpose: the later check that the bar is hidden would prove nothing if it had
    // never been visible.
    showTopBar();
    ShopUI* shop = openReady<ShopUI>(ShopFlag);
    ASSERT_NE(shop, nullptr);
    engine::Node* info = shop->getInfoPanel();
    EXPECT_EQ(textOf(shop->getUIPanel(), "GoldPanel/Num"), "100");
    EXPECT_FALSE(topBar()->isVisible());

    struct Card {
        const char* key;
        const char* price;
        const char* off;  // null: hidden
        const char* icon;
    };
    const Card cards[] = {{"Gold200", "$0.99", nullptr, "shop_gold0.png"},
                          {"Gold500", "$1.99", "+10%", "shop_gold1.png"},
                          {"Gold7000", "$19.99", "+50%", "shop_gold5.png"},
                          {"SpecialPackage", "$4.99", "-60%", "shop_pack1.png"},
                          {"FreelyPackage", "$2.99", "-40%", "shop_pack3.png"}};
    for (const Card& c : cards) {
        SCOPED_TRACE(c.key);
        engine::Node* card = widget(info, c.key);
        ASSERT_NE(card, nullptr);
        // The shop renames a card's BuyBtn to the product's key, so card and button share one
        // name. The path Gold500/Gold500 therefore means the button inside the Gold500 card.
        EXPECT_EQ(widget(card, "BuyBtn"), nullptr);
        auto* buy = widget<engine::ui::Widget>(card, c.key);
        ASSERT_NE(buy, nullptr);
        EXPECT_TRUE(buy->isTouchEnabled());
        EXPECT_EQ(textOf(buy, "Price"), c.price);
        EXPECT_EQ(shown(card, "OffNode"), c.off != nullptr);
        if (c.off) {
            EXPECT_EQ(textOf(card, "OffNode/Info"), c.off);
        }
        EXPECT_EQ(widget<engine::ui::ImageView>(card, "Icon")->getPictureName(), c.icon);
    }
    EXPECT_EQ(textOf(info, "Gold500/Gold"), "500");
    EXPECT_EQ(textOf(info, "SpecialPackage/Name"), "Special Pack");
    EXPECT_EQ(widget<engine::ui::ImageView>(info, "SpecialPackage/Info")->getPictureName(), "shop_panel1.png");
    // Five items at (500, 200), four at (495, 180), each filled from the catalogue.
    engine::Node* five = widget(info, "SpecialPackage/Info/Package5");
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(five->getPosition(), engine::Vec2(500.0f, 200.0f));
    EXPECT_EQ(textOf(five, "Item_0/Num"), "1500");
    EXPECT_EQ(widget<engine::ui::ImageView>(five, "Item_4/Icon")->getPictureName(), "HeartEndless.png");
    engine::Node* four = widget(info, "FreelyPackage/Info/Package4");
    ASSERT_NE(four, nullptr);
    EXPECT_EQ(four->getPosition(), engine::Vec2(495.0f, 180.0f));

    // The gold count follows within a tenth of a second.
    setGold(345);
    step(0.1f);
    EXPECT_EQ(textOf(shop->getUIPanel(), "GoldPanel/Num"), "345");
}

TEST_F(Store, APackagesItemListTakesThePrefabOfItsSizeAndASizeWithoutOneShowsNone) {
    ShopUI* shop = openReady<ShopUI>(ShopFlag);
    ASSERT_NE(shop, nullptr);
    struct Case {
        int count;
        bool list;
        engine::Vec2 place;
    };
    // The place tells the prefabs apart: five items stand at (500, 200), while four, six and eight
    // stand at (495, 180). Three and nine have no prefab and must add no child at all.
    const Case cases[] = {{3, false, {}},
                          {4, true, {495.0f, 180.0f}},
                          {5, true, {500.0f, 200.0f}},
                          {6, true, {495.0f, 180.0f}},
                          {8, true, {495.0f, 180.0f}},
                          {9, false, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        rapidjson::Document content;
        content.SetArray();
        for (int i = 0; i < c.count; ++i) {
            rapidjson::Value item(rapidjson::kObjectType);
            item.AddMember("id", "Gold", content.GetAllocator());
            // Amounts count up from 1, so the last entry's number equals the size of the list:
            // with six items, Item_5 must read 6. A list that filled its rows from the wrong entry
            // would fail.
            item.AddMember("amount", i + 1, content.GetAllocator());
            content.PushBack(item, content.GetAllocator());
        }
        engine::Node* picture = engine::Node::create();
        shop->initPackage(picture, content);
        ASSERT_EQ(picture->getChildrenCount(), c.list ? 1u : 0u);
        if (!c.list) continue;
        engine::Node* list = picture->getChildren()[0];
        EXPECT_EQ(list->getPosition(), c.place);
        EXPECT_EQ(textOf(list, "Item_" + std::to_string(c.count - 1) + "/Num"), std::to_string(c.count));
    }
}

TEST_F(Store, TheShopsSetUpEndsAtTheFirstProductWithoutAPicture) {
    useAssets("store_no_icon");  // Gold1000 has no "icon"
    // Reads the catalogue again with the test's folder in front. It has to run after useAssets and
    // before the shop opens, or the shop would be built from the complete catalogue.
    IapManager::getInstance()->onInit();
    ShopUI* shop = openReady<ShopUI>(ShopFlag);
    ASSERT_NE(shop, nullptr);
    engine::Node* info = shop->getInfoPanel();
    // Gold500 comes before the product without a picture, so it is fully set up. The product at
    // fault and those after it keep the name BuyBtn and take no touches.
    EXPECT_NE(widget(info, "Gold500/Gold500"), nullptr);
    for (const char* key : {"Gold1000", "Gold7000", "SpecialPackage"}) {
        SCOPED_TRACE(key);
        auto* buy = widget<engine::ui::Widget>(widget(info, key), "BuyBtn");
        ASSERT_NE(buy, nullptr);
        EXPECT_FALSE(buy->isTouchEnabled());
    }
    host.calls.clear();
    // The result of press is ignored because the button takes no touches. What counts is that no
    // payment request reaches the host.
    press("BuyBtn");
    EXPECT_TRUE(hostCalls("jniOnPay").empty());
}

TEST_F(Store, TheBuyButtonSoundsOnReleaseAndAsksForItsProduct) {
    ShopUI* shop = openReady<ShopUI>(ShopFlag);
    ASSERT_NE(shop, nullptr);
    auto* buy = widget<engine::ui::Widget>(shop->getInfoPanel(), "Gold500/Gold500");
    ASSERT_NE(buy, nullptr);
    // Cleared after the shop is open, so that sounds and host calls from opening it do not count
    // towards the tap.
    clearRecords();
    host.calls.clear();
    // The touch is sent in two halves with a frame after each, so the test can see silence while
    // the finger is down and both the sound and the request after it lifts.
    touchBegan(buy->getWorldCenter());
    stepFrames(1);
    EXPECT_TRUE(sounds().empty());
    touchEnded(buy->getWorldCenter());
    stepFrames(1);
    EXPECT_EQ(sounds(), std::vector<int>{0});
    const auto pays = hostCalls("jniOnPay");
    ASSERT_EQ(pays.size(), 1u);
    EXPECT_EQ(pays[0].args[0].asString(), kGold500Sku);
}

// On entry the shop puts the starter offer over itself while it is ready or on offer, otherwise
// the special offer above level 21.
TEST_F(Store, TheShopPutsTheOfferThatIsDueOverItself) {
    struct Case {
        int starter;
        int level;
        int offer;
    };
    // The running starter offer at level 30 shows that it goes before the special offer even where
    // both could apply. Levels 21 and 22 with StateNew mark the border: 21 brings nothing, 22
    // brings the special offer.
    const Case cases[] = {{StateOffer, 5, StarterPackFlag},   {StateRunning, 30, StarterPackFlag},
                          {StateNew, 22, SpecialPackFlag},     {StateNew, 21, NoneFlag},
                          {StateWaiting, 22, SpecialPackFlag}, {StateLocked, 15, NoneFlag}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.starter) + " at level " + std::to_string(c.level));
        storage->getStarterPack()->state = c.starter;
        storage->getPlayer()->level = c.level;
        // Opened without waiting for the ready state, because an offer that is due may cover the
        // shop first. The half second that follows leaves time for either outcome.
        ShopUI* shop = openAs<ShopUI>(ShopFlag);
        ASSERT_NE(shop, nullptr);
        step(0.5f);  // entered; an offer due is over it
        BaseUI* top = topUI();
        if (c.offer == NoneFlag) {
            EXPECT_EQ(top, shop);
        } else {
            ASSERT_NE(top, shop);
            EXPECT_EQ(top->getUIFlag(), c.offer);
            // The shop must be recorded as the offer's opener, and closing the offer must bring
            // the shop back on top and ready for touches.
            EXPECT_EQ(top->getOpener(), shop);
            ASSERT_TRUE(stepUntil([top] { return top->getUIState() == ReadyState; }));
            ASSERT_TRUE(press("ExitBtn"));
            EXPECT_TRUE(stepUntil([this, shop] { return topUI() == shop && shop->getUIState() == ReadyState; }));
        }
        manager->removeAllUI(nullptr);
        stepFrames(1);
    }
}

// The top bar, hidden while the shop is open, comes back when it closes, unless the shop came
// from the in-level display, the flower room or the flower speed-up dialog.
TEST_F(Store, ClosingTheShopGivesTheTopBarBackUnlessALevelOrTheFlowerScreensOpenedIt) {
    // Four of the opener flags get a plain message screen in place of the real one, since the
    // shop's rule depends on the opener's flag and not on its content. For other flags the maker
    // returns null and the usual screens are built, the shop among them.
    SceneManager::setScreenMaker([](UIFlag flag) -> BaseUI* {
        return flag == FarmFlag || flag == FlowerRoomFlag || flag == FlowerSpeedFlag || flag == GameFlag
                   ? createScreen<BaseUI>("MessageUI")
                   : nullptr;
    });
    struct Case {
        UIFlag opener;
        bool barBack;
    };
    for (const Case& c : {Case{FarmFlag, true}, Case{HeartFlag, true}, Case{FlowerRoomFlag, false},
                          Case{FlowerSpeedFlag, false}, Case{GameFlag, false}}) {
        SCOPED_TRACE(c.opener);
        showTopBar();
        BaseUI* below = openReady<BaseUI>(c.opener);
        ASSERT_NE(below, nullptr);
        // No opener is named in this request. The check of getOpenerFlag below shows that the shop
        // takes the screen beneath it as its opener, and the rule for the top bar rests on that.
        manager->showUI(ShopFlag, std::string());
        ShopUI* shop = nullptr;
        ASSERT_TRUE(stepUntil([this, &shop] {
            shop = dynamic_cast<ShopUI*>(topUI());
            return shop && shop->getUIState() == ReadyState;
        }));
        EXPECT_EQ(shop->getOpenerFlag(), c.opener);
        step(0.5f);
        EXPECT_FALSE(topBar()->isVisible());
        ASSERT_TRUE(press("ExitBtn"));
        step(1.0f);
        EXPECT_NE(topUI(), shop);
        EXPECT_EQ(topBar()->isVisible(), c.barBack);
        manager->removeAllUI(nullptr);
        stepFrames(1);
    }
}

// --- the screens that ask for the shop and the offers ----------------------------------------

TEST_F(Store, TheTopBarTheHeartScreenThePropOfferAndTheReviveOfferOpenTheShop) {
    struct Case {
        const char* name;
        std::function<bool(Store&)> ask;  // true when the request was made
    };
    const std::vector<Case> cases = {
        {"top bar",
         [](Store& t) {
             t.openReady<HeartUI>(HeartFlag);  // any screen under the bar
             t.showTopBar();
             // The gold button has to be enabled before the tap.
             SceneManager::getInstance()->enbaleGold(true);
             return t.press("AddGoldBtn");
         }},
        {"heart screen",
         [](Store& t) {
             t.openReady<HeartUI>(HeartFlag);
             return t.press("RefillBtn");
         }},
        {"prop offer",
         [](Store& t) {
             // The prop offer is opened for one item, passed as its number in text form, and that
             // item is put into the unlocked state first.
             t.storage->getItem(RainbowBall)->state = StateUnlocked;
             t.openReady<PropUI>(PropFlag, std::to_string(RainbowBall));
             return t.press("BuyBtn");
         }},
        {"revive offer",
         [](Store& t) {
             t.enterTestLevel();
             t.openReady<RelifeUI>(RelifeFlag, std::string(), t.display);
             return t.press("PlayOnBtn");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for each case and kept low, so that the heart, prop and revive buttons lead to
        // the shop instead of spending gold.
        setGold(10);
        ASSERT_TRUE(c.ask(*this));
        EXPECT_TRUE(stepUntil([this] { return dynamic_cast<ShopUI*>(topUI()) != nullptr; }));
        leaveLevel();
    }
}

TEST_F(Store, TheReviveOffersPackageRuleOpensTheOfferThatIsDue) {
    struct Case {
        int starter;
        int level;
        int offer;
    };
    for (const Case& c : {Case{StateOffer, 22, StarterPackFlag}, Case{StateNew, 22, SpecialPackFlag}}) {
        SCOPED_TRACE(c.offer);
        storage->getStarterPack()->state = c.starter;
        storage->getPlayer()->level = c.level;
        enterTestLevel();
        // An amount of 1 makes the revive offer's package rule due. Opening the offer sets it back
        // to 0, as checked below, so it has to be set again in each round.
        IapManager::getInstance()->setPackageAmount(1);
        RelifeUI* relife = openAs<RelifeUI>(RelifeFlag, std::string(), display);
        ASSERT_NE(relife, nullptr);
        BaseUI* offer = nullptr;
        ASSERT_TRUE(stepUntil([this, &offer] {
            offer = topUI();
            // The revive offer is itself on top at first, so the wait passes over it and ends at
            // the screen that opens above it.
            return offer && offer->getUIFlag() != RelifeFlag && offer->getUIState() == ReadyState;
        }));
        EXPECT_EQ(offer->getUIFlag(), c.offer);
        EXPECT_EQ(IapManager::getInstance()->getPackageAmount(), 0);
        // Closed, the revive offer comes back.
        ASSERT_TRUE(press("ExitBtn"));
        EXPECT_TRUE(stepUntil([this, relife] { return topUI() == relife && relife->getUIState() == ReadyState; }));
        leaveLevel();
    }
}

TEST_F(Store, TheOffersTheBootQueuesOpenFromTheQueue) {
    for (UIFlag flag : {StarterPackFlag, SpecialPackFlag}) {
        SCOPED_TRACE(flag);
        manager->insertUiItent(flag, PushAtStart, 1002, std::string());
        const UiIntent* queued = manager->findUiItent();
        ASSERT_NE(queued, nullptr);
        BaseUI* offer = manager->pushUI(*queued, nullptr);
        // Taken off the queue only after the push, because pushUI reads the intent through the
        // pointer that findUiItent returned.
        manager->removeUiItent(flag);
        ASSERT_NE(offer, nullptr);
        EXPECT_EQ(offer->getUIFlag(), flag);
        EXPECT_EQ(offer->getLocalZOrder(), 1002);
        manager->removeAllUI(nullptr);
        stepFrames(1);
    }
}

// --- the package offers ----------------------------------------------------------------------

TEST_F(Store, OpeningTheStarterOfferStartsAFreshOfferOnceAndCountsItDown) {
    storage->getPlayer()->level = 22;
    storage->getStarterPack()->state = StateOffer;
    StarterPackUI* offer = openReady<StarterPackUI>(StarterPackFlag);
    ASSERT_NE(offer, nullptr);
    zone::Timer& starter = *storage->getStarterPack();
    EXPECT_EQ(starter.state, StateRunning);
    // A fresh offer runs for 43200 seconds, which is 12 hours. The exact comparison works because
    // the test's wall clock is fixed.
    EXPECT_EQ(starter.end, static_cast<double>(kNow + 43200));
    // The running state must be on disk as soon as the offer opens. Otherwise a restart would find
    // StateOffer again and could begin a new 12 hours.
    EXPECT_EQ(storedSection(StarterPackSection, "state"), StateRunning);
    EXPECT_EQ(textOf(offer->getInfoPanel(), "Name"), "Starter Pack");
    EXPECT_EQ(textOf(offer->getInfoPanel(), "BuyBtn/Price"), "$1.99");
    EXPECT_EQ(textOf(offer->getInfoPanel(), "OffNode/Info"), "-70%");
    EXPECT_EQ(textOf(offer->getInfoPanel(), "Item_0/Num"), "600");
    EXPECT_EQ(widget<engine::ui::ImageView>(offer->getInfoPanel(), "Item_2/Icon")->getPictureName(), "FireBall.png");

    struct Left {
        double seconds;
        const char* text;
    };
    // The largest unit sets the format: 5000.5 seconds are 1 hour, 23 minutes and 20 seconds,
    // shown without the seconds; 90.5 gives 01:30 and 45.5 gives 45s. The extra half second keeps
    // the 0.1 second step from lowering the whole number shown.
    for (const Left& l : {Left{5000.5, "1h23m"}, Left{90.5, "01:30"}, Left{45.5, "45s"}}) {
        starter.end = starter.current + l.seconds;
        step(0.1f);
        EXPECT_EQ(textOf(offer->getInfoPanel(), "Timer"), l.text);
    }
    // Opened again during the offer, it keeps the running end; closing it brightens the gold button.
    const double end = starter.end;
    // The gold button is disabled first, so that finding it bright after the close shows that
    // closing the offer did it.
    SceneManager::getInstance()->enbaleGold(false);
    ASSERT_TRUE(press("ExitBtn"));
    step(1.0f);
    EXPECT_FALSE(onStack(offer));
    EXPECT_TRUE(bright(topBar(), "AddGoldBtn"));
    ASSERT_NE(openReady<StarterPackUI>(StarterPackFlag), nullptr);
    EXPECT_EQ(starter.end, end);
}

TEST_F(Store, TheSpecialOfferShowsItsPackageAndStartsAReadyStarterOffer) {
    storage->getPlayer()->level = 22;
    storage->getStarterPack()->state = StateOffer;
    SpecialPackUI* offer = openReady<SpecialPackUI>(SpecialPackFlag);
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(storage->getStarterPack()->state, StateRunning);
    EXPECT_EQ(textOf(offer->getInfoPanel(), "Price"), "$4.99");
    EXPECT_EQ(textOf(offer->getInfoPanel(), "Name"), "Special Pack");
    EXPECT_EQ(textOf(offer->getInfoPanel(), "Item_3/Num"), "3");
}

// Bought, the starter package is never offered again: the purchase's grant marks it, whether its
// offer is still there to hear the answer, has closed, or gave up waiting for it.
TEST_F(Store, ABoughtStarterPackageIsNeverOfferedAgainWhateverBecameOfItsOffer) {
    struct Case {
        const char* name;
        std::function<void(Store&, StarterPackUI*)> host;
        bool bought;
    };
    const std::vector<Case> cases = {
        {"answered while the offer is open", [](Store& t, StarterPackUI*) { t.hostAnswers(kStarterSku, 1); }, true},
        {"answered after the offer was closed",
         [](Store& t, StarterPackUI* offer) {
             // The offer is taken off the stack while its purchase is still pending, so the answer
             // arrives with no offer screen to receive it. The grant itself must mark the package
             // as bought.
             t.manager->popUI(offer);
             t.stepFrames(2);
             t.hostAnswers(kStarterSku, 1);
         },
         true},
        {"answered after the purchase timed out",
         [](Store& t, StarterPackUI*) {
             // Half a second past the limit, so the offer has stopped waiting when the paid answer
             // comes. A late answer still has to count.
             t.step(IapManager::kPayTimeout + 0.5f);
             t.hostAnswers(kStarterSku, 1);
         },
         true},
        {"failed", [](Store& t, StarterPackUI*) { t.hostAnswers(kStarterSku, 0, "No"); }, false},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        storage->getPlayer()->level = 22;
        storage->getStarterPack()->state = StateOffer;
        StarterPackUI* offer = openReady<StarterPackUI>(StarterPackFlag);
        ASSERT_NE(offer, nullptr);
        ASSERT_TRUE(press("BuyBtn"));
        EXPECT_TRUE(offer->isPaying());
        c.host(*this, offer);
        step(1.0f);
        // StateNew is what a bought package is left in, and haveStarterPack is then false. A
        // failed purchase leaves the offer running, in memory and on disk alike.
        EXPECT_EQ(storage->getStarterPack()->state, c.bought ? StateNew : StateRunning);
        EXPECT_EQ(storedSection(StarterPackSection, "state"), c.bought ? StateNew : StateRunning);
        EXPECT_EQ(storage->haveStarterPack(), !c.bought);
        if (i == 0) {
            EXPECT_FALSE(onStack(offer));  // a paid offer closes
        } else if (!c.bought) {
            EXPECT_TRUE(onStack(offer));
            EXPECT_EQ(offer->getUIState(), ReadyState);
        }
        // The shop now offers the special package in its place, or the starter package still.
        manager->removeAllUI(nullptr);
        stepFrames(1);
        ASSERT_NE(openAs<ShopUI>(ShopFlag), nullptr);
        step(0.5f);
        // Level 22 lies above the special offer's limit of 21, so a bought starter package gives
        // way to the special one. After the failure the starter offer is still running and goes
        // first.
        EXPECT_EQ(topUI()->getUIFlag(), c.bought ? SpecialPackFlag : StarterPackFlag);
        manager->removeAllUI(nullptr);
        stepFrames(30);
    }
}

// An offer that runs out closes, but only once it takes touches, and never while its purchase
// waits for the answer.
TEST_F(Store, AnOfferThatRunsOutClosesOnceItCanNeverWhileItsPurchaseRuns) {
    storage->getPlayer()->level = 22;
    zone::Timer& starter = *storage->getStarterPack();

    // While it enters.
    starter.state = StateOffer;
    // Opened without waiting for readiness, since this part needs the offer while it is still
    // entering.
    auto* entering = dynamic_cast<StarterPackUI*>(open(StarterPackFlag));
    ASSERT_NE(entering, nullptr);
    // This screen is not added to held_, so the test keeps its own reference in order to ask about
    // the offer after it has left the stack. The release below must match it.
    entering->retain();
    stepFrames(2);
    ASSERT_NE(entering->getUIState(), ReadyState);
    storage->updateStarterPack(StateWaiting, 0);
    // The offer has already run out, yet it must stay while it enters. It is then given at most
    // 120 frames to become ready and close by itself.
    step(0.2f);
    EXPECT_TRUE(onStack(entering));
    EXPECT_TRUE(stepUntil([entering] { return !onStack(entering); }, 120));
    entering->release();

    // While its purchase waits: Buy stays, the offer stays until the answer, then goes.
    starter.state = StateOffer;
    StarterPackUI* paying = openReady<StarterPackUI>(StarterPackFlag);
    ASSERT_NE(paying, nullptr);
    ASSERT_TRUE(press("BuyBtn"));
    storage->updateStarterPack(StateWaiting, 0);
    step(1.0f);
    EXPECT_TRUE(onStack(paying));
    EXPECT_TRUE(shown(paying->getInfoPanel(), "BuyBtn"));
    // A cancelled answer ends the wait without a grant, so the offer that had already run out may
    // close now. The state stays StateWaiting, which shows that the package was not marked as
    // bought.
    hostAnswers(kStarterSku, 2, "Cancelled");
    EXPECT_TRUE(stepUntil([paying] { return !onStack(paying); }, 120));
    EXPECT_EQ(storage->getStarterPack()->state, StateWaiting);

    // Ready and idle, it goes at the next tick, its Buy gone first.
    storage->updateStarterPack(StateRunning, 0);
    StarterPackUI* idle = openReady<StarterPackUI>(StarterPackFlag);
    ASSERT_NE(idle, nullptr);
    storage->updateStarterPack(StateWaiting, 0);
    step(0.1f);
    EXPECT_FALSE(shown(idle->getInfoPanel(), "BuyBtn"));
    // One tick is enough to begin closing but not necessarily to finish, so the check is for
    // ExitState and not for the offer being off the stack.
    EXPECT_EQ(idle->getUIState(), ExitState);
}

// --- a gold pack bought through the shop -----------------------------------------------------

struct PurchaseCase {
    // Also becomes the suffix of the generated test's name, so it must be unique and made of
    // letters and digits.
    const char* name;
    std::function<void(Store&)> host;  // what the host does once Buy was tapped
    int grants;
};

// Each row runs as a test of its own with a fresh SetUp, so gold starts from 100 and a grant in
// one row cannot hide a missing one in another.
class ShopPurchase : public Store, public ::testing::WithParamInterface<PurchaseCase> {
public:
    using Store::hostAnswers;
    using Store::hostReportsMissed;
    using Store::press;
    using testsupport::AppFixture::step;
    using testsupport::AppFixture::stepFrames;
};

TEST_P(ShopPurchase, GrantsTheGoldAtMostOnceAndSavesWhatItGrants) {
    const PurchaseCase& c = GetParam();
    ShopUI* shop = shopFromTheHeartScreen();
    ASSERT_NE(shop, nullptr);
    // Calls and records made on the way to the shop are dropped, so the counts below cover the
    // purchase alone.
    host.calls.clear();
    clearRecords();
    ASSERT_TRUE(press("Gold200"));
    const auto pays = hostCalls("jniOnPay");
    ASSERT_EQ(pays.size(), 1u);
    EXPECT_EQ(pays[0].classPath, IapManager::kPayClass);
    EXPECT_EQ(pays[0].args[0].asString(), kGold200Sku);
    EXPECT_TRUE(IapManager::getInstance()->isPurchasing());

    c.host(*this);
    step(2.0f);
    // With one grant the player must have 100 + 200 = 300 gold, with none still 100. Memory and
    // disk are checked separately, because a grant that was not saved would be lost when the game
    // is killed.
    EXPECT_EQ(gold(), 100 + 200 * c.grants);
    EXPECT_EQ(stored("Gold", "amount"), 100 + 200 * c.grants);
    EXPECT_EQ(pushes(GetItemFlag), static_cast<size_t>(c.grants));
    EXPECT_EQ(storage->isNoAds(), c.grants > 0);
    // No screen may be left busy, whichever way the purchase ended, since a screen stuck in that
    // state would keep waiting for an answer.
    for (BaseUI* ui : scene()->getUIStack()) {
        EXPECT_NE(ui->getUIState(), BusyState) << ui->getName();
    }
}

const PurchaseCase kPurchases[] = {
    {"Paid", [](Store& t) { t.hostAnswers(kGold200Sku, 1, "Thank you"); }, 1},
    {"AnsweredTwice",
     [](Store& t) {
         // The answer is repeated within the same frame and once more a frame later, so the guard
         // against a second grant has to work at once and also last.
         t.hostAnswers(kGold200Sku, 1);
         t.hostAnswers(kGold200Sku, 1);
         t.stepFrames(1);
         t.hostAnswers(kGold200Sku, 1);
     },
     1},
    {"AnsweredAfterTheShopClosed",
     [](Store& t) {
         // A failed ASSERT in here leaves only this lambda. The test body goes on and makes its
         // own checks afterwards.
         ASSERT_TRUE(t.press("ExitBtn"));
         t.step(1.0f);
         ASSERT_EQ(dynamic_cast<ShopUI*>(t.topUI()), nullptr);
         t.hostAnswers(kGold200Sku, 1);
     },
     1},
    {"AnsweredAfterTheTimeoutWithTheShopClosed",
     [](Store& t) {
         // The shop gives up waiting first and is then closed, and the answer comes twice after
         // that. The first must still grant and the second must not.
         t.step(IapManager::kPayTimeout + 0.5f);
         ASSERT_TRUE(t.press("ExitBtn"));
         t.step(1.0f);
         t.hostAnswers(kGold200Sku, 1);
         t.hostAnswers(kGold200Sku, 1);
     },
     1},
    {"AnsweredForAnotherProduct",
     [](Store& t) {
         // An answer for a product that was not asked for grants nothing. The step past the
         // timeout then ends the pending purchase before the test checks that no screen is left
         // busy.
         t.hostAnswers(kGold500Sku, 1);
         t.step(IapManager::kPayTimeout + 0.5f);
     },
     0},
    {"AnsweredAndReportedMissed",
     [](Store& t) {
         t.hostAnswers(kGold200Sku, 1);
         t.step(0.5f);
         // The product was already granted by the answer, so the missed report for it must add
         // nothing.
         t.hostReportsMissed(kGold200Sku);
     },
     1},
    {"ReportedMissedTwiceAfterAFailure",
     [](Store& t) {
         // The failed answer grants nothing, so the first missed report brings the gold and the
         // second must be ignored.
         t.hostAnswers(kGold200Sku, 0, "Declined");
         t.step(0.5f);
         t.hostReportsMissed(kGold200Sku);
         t.hostReportsMissed(kGold200Sku);
     },
     1},
    {"Failed", [](Store& t) { t.hostAnswers(kGold200Sku, 0, "Declined"); }, 0},
};

// Names the generated tests after their rows, so a failure shows the host's behaviour instead of
// an index.
INSTANTIATE_TEST_SUITE_P(HostAnswers, ShopPurchase, ::testing::ValuesIn(kPurchases),
                         [](const ::testing::TestParamInfo<PurchaseCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace quorvane::test
