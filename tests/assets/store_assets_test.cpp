// The assets of the hub's pop-ups and the store: every layout and prefab the daily reward, lucky
// draw, shop, package offers and star panel load has the widgets they look up (where they look)
// and the clips they play; every picture is a frame of the resource groups' sheets, and so is
// every frame their tables name; the catalogue holds what the shop and the offers read; the
// lucky draw's table fills the wheel with prizes that can be won; the texts of the layouts exist
// in each language.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "data/storage_types.h"
#include "engine/layout_loader.h"
#include "scene/ui_tool.h"
#include "tests/assets/layout_checks.h"

namespace quorvane {
namespace {

using namespace layout_checks;

// Each name is a directory under data/, so "de" leads to data/de/ui.json.
const char* const kLanguages[] = {"en", "de"};
// These are node names of the shop's cards and keys of data/iap.json alike. The catalogue test
// repeats them as its first six keys, so a new pack has to be added in both places.
const char* const kGoldPacks[] = {"Gold200", "Gold500", "Gold1000", "Gold2000", "Gold4000", "Gold7000"};
// The three packages with a card in the shop, found at indices 7 to 9 of the catalogue test's
// keys. StarterPackage is not among them and has a layout of its own.
const char* const kShopPackages[] = {"SpecialPackage", "ExclusivePackage", "FreelyPackage"};
// Shared by the full screens; the prefabs below give their own clips or none.
const std::vector<const char*> kClips = {"enter", "exit", "hide", "show"};

// The pattern must hold exactly one conversion for an int. Output past 63 characters would be cut,
// so callers format just the short numbered part and join longer paths as strings.
std::string numbered(const char* pattern, int n) {
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), pattern, n);
    return buffer;
}

// Two tests use this list: one checks widgets, clips and pictures, the other gathers the text keys
// named in the same layouts. A layout added here therefore also takes part in the exact comparison
// of keys.
std::vector<LayoutCase> layouts() {
    std::vector<LayoutCase> cases;

    LayoutCase daily{"ui/DailyRewardUI.csb",
                     kClips,
                     {{"CenterPanel/InfoPanel/GetBtn", Kind::Button},
                      {"CenterPanel/InfoPanel/VideoBtn", Kind::Button},
                      {"CenterPanel/InfoPanel/ExitBtn", Kind::Button},
                      {"CenterPanel/InfoPanel/DayPanel_6/Panel", Kind::ImageView}}};
    // Tabs and panels count from 0 to 6, while the days in data/dailyReward.json run from Day_1 to
    // Day_7. Each pass adds four widgets, 28 in all.
    for (int i = 0; i < 7; ++i) {
        const std::string tab = "CenterPanel/InfoPanel/" + numbered("Day_%d", i);
        const std::string panel = "CenterPanel/InfoPanel/" + numbered("DayPanel_%d", i);
        daily.widgets.push_back({tab, Kind::Button});
        daily.widgets.push_back({tab + "/Num", Kind::Button});
        daily.widgets.push_back({panel + "/Got", Kind::Button});
        daily.widgets.push_back({panel + "/Link", Kind::Button});
    }
    cases.push_back(daily);
    // The panel is loaded here as a root of its own, so the paths start at its children: "Got" and
    // not "DayPanel_0/Got".
    cases.push_back({"prefabs/DayPanel.csb",
                     {"idle"},
                     {{"Got", Kind::Button}, {"Link", Kind::Button}, {"Panel", Kind::ImageView}}});
    cases.push_back({"prefabs/ItemNodeB.csb", {}, {{"Icon", Kind::ImageView}, {"Num", Kind::Text}}});

    LayoutCase lucky{"ui/LuckyDrawUI.csb",
                     kClips,
                     {{"CenterPanel/InfoPanel/SpinPanel", Kind::Node},
                      {"CenterPanel/InfoPanel/Timer", Kind::Text},
                      {"CenterPanel/InfoPanel/SpinBtn", Kind::Button},
                      {"CenterPanel/InfoPanel/VideoTip", Kind::Node},
                      {"ExitBtn", Kind::Button}}};
    // Eight slots, Reward_0 to Reward_7; the reward table test asks for exactly eight prizes to
    // match them.
    for (int i = 0; i < 8; ++i) {
        const std::string slot = "CenterPanel/InfoPanel/SpinPanel/" + numbered("Reward_%d", i);
        lucky.widgets.push_back({slot + "/Icon", Kind::ImageView});
        lucky.widgets.push_back({slot + "/Num", Kind::Text});
    }
    cases.push_back(lucky);

    LayoutCase shop{"ui/ShopUI.csb", kClips, {{"UIPanel/GoldPanel/Num", Kind::Text}, {"ExitBtn", Kind::Button}}};
    // Adds the widgets common to a gold pack and a package. It writes into shop through a
    // reference, so all the cards must be added before shop is copied into cases; a later call
    // would change just the local copy.
    auto card = [&shop](const std::string& key) {
        const std::string at = "CenterPanel/InfoPanel/" + key;
        shop.widgets.push_back({at + "/Icon", Kind::ImageView});
        shop.widgets.push_back({at + "/OffNode/Info", Kind::Text});
        // The shop's BuyBtn is an image view, unlike the BuyBtn of the offer layouts below, which
        // is a real button.
        shop.widgets.push_back({at + "/BuyBtn", Kind::ImageView});
        shop.widgets.push_back({at + "/BuyBtn/Price", Kind::Text});
    };
    for (const char* key : kGoldPacks) {
        card(key);
        shop.widgets.push_back({std::string("CenterPanel/InfoPanel/") + key + "/Gold", Kind::Text});
    }
    for (const char* key : kShopPackages) {
        card(key);
        // The card's own picture, found before the discount label's text of the same name.
        shop.widgets.push_back({std::string("CenterPanel/InfoPanel/") + key + "/Info", Kind::ImageView});
        shop.widgets.push_back({std::string("CenterPanel/InfoPanel/") + key + "/Name", Kind::Text});
    }
    cases.push_back(shop);
    // The index is the package size less four: n = 6 takes lists[2], prefabs/Package6.csb, and
    // asks for Item_0 to Item_5 with an icon and a number each.
    const char* const lists[] = {"prefabs/Package4.csb", "prefabs/Package5.csb", "prefabs/Package6.csb",
                                 "prefabs/Package7.csb", "prefabs/Package8.csb"};
    for (int n = 4; n <= 8; ++n) {
        LayoutCase list{lists[n - 4], {}, {}};
        for (int k = 0; k < n; ++k) {
            list.widgets.push_back({numbered("Item_%d", k) + "/Icon", Kind::ImageView});
            list.widgets.push_back({numbered("Item_%d", k) + "/Num", Kind::Text});
        }
        cases.push_back(list);
    }

    // What both offers have in common. Each case below starts from a copy and adds its own price,
    // which sits inside the button for the starter pack and directly in the panel for the special
    // one.
    const std::vector<Widget> offer = {{"CenterPanel/InfoPanel/BuyBtn", Kind::Button},
                                       {"CenterPanel/InfoPanel/OffNode/Info", Kind::Text},
                                       {"CenterPanel/InfoPanel/Name", Kind::Text},
                                       {"ExitBtn", Kind::Button}};
    LayoutCase starter{"ui/StarterPackUI.csb", kClips, offer};
    starter.widgets.push_back({"CenterPanel/InfoPanel/BuyBtn/Price", Kind::Text});
    starter.widgets.push_back({"CenterPanel/InfoPanel/Timer", Kind::Text});
    cases.push_back(starter);
    LayoutCase special{"ui/SpecialPackUI.csb", kClips, offer};
    special.widgets.push_back({"CenterPanel/InfoPanel/Price", Kind::Text});
    cases.push_back(special);

    cases.push_back({"ui/StarUI.csb",
                     kClips,
                     {{"CenterPanel/InfoPanel/StarBar", Kind::LoadingBar},
                      {"CenterPanel/InfoPanel/PercentText", Kind::Text},
                      {"CenterPanel/InfoPanel/RewardBox", Kind::Node},
                      {"CenterPanel/InfoPanel/GetBtn", Kind::Button},
                      {"CenterPanel/InfoPanel/GetBtn/Info", Kind::Text}}});
    return cases;
}

class StoreAssets : public AssetFixture<Preload::Sheets> {
protected:
    // The children named "Item_0" ... that the package items are filled into: direct children.
    static int itemSlots(engine::Node* node) {
        // Counting stops at the first gap: with Item_0, Item_1 and Item_3 the result is 2. A null
        // node gives 0, so a panel that was not found shows up as too few places.
        int n = 0;
        while (node && node->getChildByName(numbered("Item_%d", n))) ++n;
        return n;
    }
};

TEST_F(StoreAssets, EveryLayoutHasTheWidgetsClipsAndPicturesItsScreenUses) {
    for (const LayoutCase& expected : layouts()) ASSERT_NO_FATAL_FAILURE(checkLayout(expected, Pictures::InSheets));
}

TEST_F(StoreAssets, TheCatalogueHoldsWhatTheShopAndTheOffersReadAndTheirPicturesAreFrames) {
    const rapidjson::Document catalogue = load("data/iap.json");
    // The branches below go by position: 0 to 5 are the gold packs, 6 and 7 have an offer layout,
    // and 7 to 9 are packages shown in the shop. Keep the groups together when adding a key.
    const char* const keys[] = {"Gold200",        "Gold500",        "Gold1000",         "Gold2000",     "Gold4000",
                                "Gold7000",       "StarterPackage", "SpecialPackage",   "ExclusivePackage",
                                "FreelyPackage"};
    for (int index = 0; index < 10; ++index) {
        SCOPED_TRACE(keys[index]);
        ASSERT_TRUE(catalogue.HasMember(keys[index]));
        const rapidjson::Value& entry = catalogue[keys[index]];
        for (const char* name : {"icon", "off", "price", "sku"}) {
            ASSERT_TRUE(entry.HasMember(name) && entry[name].IsString()) << name;
        }
        EXPECT_TRUE(hasFrame(entry["icon"].GetString()));
        ASSERT_TRUE(entry.HasMember("content"));
        // A gold pack's content is an object with an amount, a package's is an array of items. The
        // default of 0 makes a missing amount fail the test for more than 0, and the package
        // checks are skipped.
        if (index < 6) {
            ASSERT_TRUE(entry["content"].IsObject());
            EXPECT_GT(JsonTool::GetInt(entry["content"], "amount", 0), 0);
            continue;
        }
        for (const char* name : {"panel", "name"}) {
            ASSERT_TRUE(entry.HasMember(name) && entry[name].IsString()) << name;
        }
        EXPECT_TRUE(hasFrame(entry["panel"].GetString()));
        const rapidjson::Value& content = entry["content"];
        ASSERT_TRUE(content.IsArray());
        for (const rapidjson::Value& item : content.GetArray()) {
            ItemID id = NoItem;
            EXPECT_TRUE(findItemID(JsonTool::GetString(item, "id", ""), id)) << JsonTool::GetString(item, "id", "");
        }
        const int count = static_cast<int>(content.Size());
        // More places than items are accepted here, but not fewer, since an item without a place
        // could not be shown.
        if (index == 6 || index == 7) {
            // Each offer's layout has a place for every item of its package.
            engine::Node* root = engine::LayoutLoader::load(index == 6 ? "ui/StarterPackUI.csb" : "ui/SpecialPackUI.csb");
            ASSERT_NE(root, nullptr);
            EXPECT_GE(itemSlots(findPath(root, "CenterPanel/InfoPanel")), count);
        }
        // SpecialPackage, index 7, passes through this branch as well as the one above. Here the
        // number must match exactly: a package of five items loads prefabs/Package5.csb, which
        // must have five places.
        if (index >= 7) {
            // The shop shows the package's list in the prefab of its size.
            engine::Node* list = engine::LayoutLoader::load(numbered("prefabs/Package%d.csb", count));
            ASSERT_NE(list, nullptr) << count;
            EXPECT_EQ(itemSlots(list), count);
        }
    }
}

TEST_F(StoreAssets, TheRewardTablesFillTheWheelAndTheWeekWithItemsOfFrames) {
    const rapidjson::Document lucky = load("data/luckyDraw.json");
    ASSERT_TRUE(lucky.HasMember("Rewards") && lucky["Rewards"].IsArray());
    // One prize a slot, each one that can be won: an item kind and an amount.
    ASSERT_EQ(lucky["Rewards"].Size(), 8u);
    for (const rapidjson::Value& reward : lucky["Rewards"].GetArray()) {
        const std::string name = JsonTool::GetString(reward, "id", "");
        ItemID id = NoItem;
        EXPECT_TRUE(findItemID(name, id)) << name;
        // An absent amount reads as 0 and fails, the same as a prize written with nothing to win.
        EXPECT_GT(JsonTool::GetInt(reward, "amount", 0), 0) << name;
        EXPECT_TRUE(hasFrame(name + ".png")) << name;
    }
    const rapidjson::Document daily = load("data/dailyReward.json");
    for (int day = 1; day <= 7; ++day) {
        SCOPED_TRACE(day);
        // The keys of the table start at Day_1, one ahead of the screen's node names, so the
        // reward of Day_1 has no node of the same number to be compared with.
        const std::string key = numbered("Day_%d", day);
        ASSERT_TRUE(daily.HasMember(key.c_str()) && daily[key.c_str()].IsArray());
        EXPECT_GE(daily[key.c_str()].Size(), 1u);
        EXPECT_LE(daily[key.c_str()].Size(), 3u) << "a panel holds up to three items";
        for (const rapidjson::Value& reward : daily[key.c_str()].GetArray()) {
            const std::string name = JsonTool::GetString(reward, "id", "");
            ItemID id = NoItem;
            EXPECT_TRUE(findItemID(name, id)) << name;
            EXPECT_TRUE(hasFrame(name + ".png")) << name;
        }
    }
    for (const char* frame : {"dailyUI(1).png", "HeartEndless.png"}) EXPECT_TRUE(hasFrame(frame)) << frame;
}

TEST_F(StoreAssets, EveryTextTheLayoutsNameIsThereInEachLanguage) {
    // A set, as several layouts may name the same text; each key is then looked up once per
    // language.
    std::set<std::string> keys;
    for (const LayoutCase& expected : layouts()) {
        engine::Node* root = engine::LayoutLoader::load(expected.file);
        ASSERT_NE(root, nullptr) << expected.file;
        forEachNode(root, [&](engine::Node* node) {
            // A node whose name contains "ML" marks a text to be translated, and markerKey gets
            // the text's key from that name.
            if (UITool::isContainsString(node->getName(), "ML")) {
                keys.insert(UITool::markerKey(node->getName()));
            }
        });
    }
    // The comparison is exact in both directions. A new marker in a layout fails until its key is
    // listed here, and so does a listed key that no layout names any longer.
    EXPECT_EQ(keys, (std::set<std::string>{"DailyReward", "Double", "Get", "LuckyDraw", "Shop", "Spin", "StarReward"}));
    for (const char* lang : kLanguages) {
        const rapidjson::Document texts = load(std::string("data/") + lang + "/ui.json");
        // Must hold before the loops below, as going through the members is allowed only on an
        // object.
        ASSERT_TRUE(texts.IsObject()) << lang;
        for (const std::string& key : keys) {
            // Once: a second copy of a key is a text that no lookup ever finds.
            int copies = 0;
            // The rapidjson parser keeps repeated members and a lookup returns the first, so
            // HasMember alone would not notice a duplicate. Walking the members and comparing
            // names does.
            for (auto it = texts.MemberBegin(); it != texts.MemberEnd(); ++it) {
                if (key == it->name.GetString()) ++copies;
            }
            EXPECT_EQ(copies, 1) << lang << " " << key;
            EXPECT_TRUE(texts.HasMember(key.c_str()) && texts[key.c_str()].IsString()) << lang << " " << key;
        }
    }
}

}  // namespace
}  // namespace quorvane
