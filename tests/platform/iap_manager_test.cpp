// The purchase bridge: the catalogue, one purchase at a time, the host's answers and faults,
// missed purchases, the permission check and the package counter.
#include "platform/iap_manager.h"

#include <algorithm>

#include <gtest/gtest.h>
#include <jni.h>

#include <string>
#include <vector>

#include "engine/host_call.h"
#include "engine/log.h"
#include "engine/node.h"
#include "scene/singleton_scene.h"
#include "game/game_manager.h"
#include "platform/host_text.h"
#include "scene/scene_manager.h"
#include "tests/platform/bridge_fixture.h"

extern "C" JNIEXPORT void JNICALL Java_org_vantorix_cpp_IapManager_nativePurchaseCallback(JNIEnv*, jclass, jstring,
                                                                                         jint, jstring);

namespace quorvane::test {
namespace {

using engine::HostValue;

// The store id behind the key "Gold500". Purchases are started by key, while the host is sent, and
// answers with, the store id.
const char* const kGold500Sku = "org.vantorix.glimwick.gold500";

// Fixture for the purchase tests. Stepping, buying and answering are public because the case
// tables act on it through a Purchases reference from outside the class.
class Purchases : public BridgeFixture {
public:
    using BridgeFixture::step;
    using BridgeFixture::stepFrames;

    IapManager* iap() { return IapManager::getInstance(); }
    int gold() { return storage()->getItemAmount(Gold); }
    void buy(const std::string& key) {
        // The flag is read when the answer comes, not when the purchase starts, so a case can
        // close the screen in between.
        iap()->onPay(key, [this](int r) {
            if (screenOpen) answers.push_back(r);
        });
    }
    // The host answers the way its callback does: on the main loop.
    void answer(const std::string& sku, int state, const std::string& message) {
        // The texts are captured by value because the task runs in a later frame, when the
        // caller's strings may be gone. Two answers sent without a step between them are handled
        // in the same frame.
        engine::HostCall::postToMainLoop([sku, state, message] {
            IapManager::getInstance()->onPayCallback(sku, state, message);
        });
    }
    // A missed purchase carries just a store id: no state, no message and no screen waiting for
    // it.
    void reportMissed(const std::string& sku) {
        engine::HostCall::postToMainLoop([sku] { IapManager::getInstance()->onMissPayCallback(sku); });
    }
    // Counts the get-item pop-ups at the height the purchase bridge uses, so that other pop-ups of
    // that kind do not blur the number. One is expected per grant.
    size_t itemPopUps() const {
        size_t n = 0;
        for (const auto& s : shown) n += s.kind == BridgeScreens::Kind::GetItem && s.z == 3000;
        return n;
    }

    std::vector<int> answers;
    bool screenOpen = true;
};

TEST_F(Purchases, CatalogueOfTenProductsInFileOrder) {
    for (int i = 0; i < IapManager::kProductCount; ++i) {
        const std::string key = IapManager::getIapKey(i);
        SCOPED_TRACE(key);
        const Iap::Purchase* record = iap()->getPurchase(key);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->key, key);
        // The id is the product's position in the file, so reordering the catalogue changes the
        // ids.
        EXPECT_EQ(record->id, i);
        // -1 marks a record that has had no answer yet; 0 would already mean a failed purchase.
        EXPECT_EQ(record->state, -1);
        EXPECT_FALSE(record->sku.empty());
        EXPECT_TRUE(record->msg.empty());
        const rapidjson::Value& info = iap()->getIapInfo(i);
        ASSERT_TRUE(info.IsObject());
        EXPECT_TRUE(info.HasMember("content"));
        // Comparing addresses shows that both lookups return the same catalogue entry and not two
        // copies.
        EXPECT_EQ(&info, &iap()->getIapInfo(key));
    }
    EXPECT_EQ(IapManager::getIapKey(0), "Gold200");
    EXPECT_EQ(IapManager::getIapKey(9), "FreelyPackage");
    // Bad indexes and unknown keys are answered with an empty key, a null JSON value or a null
    // record, so callers have to check before using the result.
    EXPECT_EQ(IapManager::getIapKey(10), "");
    EXPECT_EQ(IapManager::getIapKey(-1), "");
    EXPECT_TRUE(iap()->getIapInfo("Gold9").IsNull());
    EXPECT_TRUE(iap()->getIapInfo(10).IsNull());
    EXPECT_EQ(iap()->getPurchase("Gold9"), nullptr);
}

TEST_F(Purchases, APurchaseWaitsReportsAndSendsTheStoreId) {
    storage()->getPlayer()->attr = 3;
    buy("Gold500");
    EXPECT_TRUE(iap()->isPurchasing());
    ASSERT_NE(lastRequest(), nullptr);
    EXPECT_EQ(lastRequest()->text, text("Paying"));
    EXPECT_TRUE(requestStaysUp());
    const auto stats = host.named("jniStatsIap");
    ASSERT_EQ(stats.size(), 1u);
    // The opening report carries 9 where the report of an answer carries the host's state, and
    // "purchasing" where the host's message goes.
    EXPECT_TRUE(stats[0].args == (std::vector<HostValue>{"Gold500", 9, "purchasing", "mid"}));
    const auto pays = host.named("jniOnPay");
    ASSERT_EQ(pays.size(), 1u);
    EXPECT_EQ(pays[0].classPath, "org/vantorix/cpp/IapManager");
    EXPECT_EQ(pays[0].signature, "(Ljava/lang/String;)V");
    EXPECT_TRUE(pays[0].args == std::vector<HostValue>{kGold500Sku});

    // One at a time: a second request is dropped with its callback.
    std::vector<int> second;
    // The second callback is not queued: it stays silent even after the first purchase has
    // finished, so a caller cannot count on an answer when another purchase is running.
    iap()->onPay("Gold200", [&second](int r) { second.push_back(r); });
    EXPECT_EQ(host.named("jniOnPay").size(), 1u);
    answer(kGold500Sku, 1, "ok");
    step(1.0f);
    EXPECT_TRUE(second.empty());
    EXPECT_EQ(answers, std::vector<int>{1});
}

// An unknown key is refused before anything is shown or sent. It must not leave the manager busy
// either, or the valid purchase after it would be dropped.
TEST_F(Purchases, AnUnknownKeyStartsNothing) {
    buy("Gold9");
    EXPECT_FALSE(iap()->isPurchasing());
    EXPECT_TRUE(host.calls.empty());
    EXPECT_TRUE(shown.empty());
    buy("Gold200");
    EXPECT_TRUE(iap()->isPurchasing());
}

TEST_F(Purchases, ASuccessGrantsAndSavesAtOnceTheScreenHearsItAfterAFifthOfASecond) {
    const int before = gold();
    // The raw text in the settings, read to prove that the grant reached the stored save and not
    // just the balance in memory.
    const std::string storedBefore = settings().getStringForKey("Gold");
    buy("Gold500");
    answer(kGold500Sku, 1, "Thank you");
    // The grant and the save happen in the answer's frame, ahead of anything visible, so leaving
    // the game during the 0.2 s delay does not lose a paid product.
    stepFrames(1);  // the answer's frame: granted and saved, nothing shown yet
    EXPECT_EQ(gold(), before + 500);
    EXPECT_NE(settings().getStringForKey("Gold"), storedBefore);
    EXPECT_NE(settings().getStringForKey("Gold").find(std::to_string(before + 500)), std::string::npos);
    EXPECT_TRUE(storage()->isNoAds());
    // The first success marks the player as paying. The mark is what keeps the first-payment
    // report at one when Gold200 is bought further down.
    EXPECT_TRUE(storage()->getPlayer()->pay_user);
    EXPECT_EQ(host.named("jniStatsFirstPay").size(), 1u);
    const auto stats = host.named("jniStatsIap");
    ASSERT_EQ(stats.size(), 2u);
    EXPECT_EQ(stats[1].args[0].asString(), "Gold500");
    EXPECT_EQ(stats[1].args[1].asInt(), 1);
    EXPECT_EQ(stats[1].args[2].asString(), "Thank you");
    EXPECT_FALSE(iap()->isPurchasing());
    EXPECT_EQ(itemPopUps(), 0u);
    // The granted item waits in the game manager's list until the get-item pop-up comes to collect
    // it.
    ASSERT_EQ(GameManager::getInstance()->getItems().size(), 1u);
    EXPECT_EQ(GameManager::getInstance()->getItems()[0].amount, 500);

    // The delay counts from the answer's frame at 60 frames a second: 11 frames fall just short of
    // it and the twelfth completes it.
    stepFrames(11);  // 0.1833 s
    EXPECT_TRUE(answers.empty());
    stepFrames(1);  // 0.2 s
    EXPECT_EQ(answers, std::vector<int>{1});
    EXPECT_EQ(itemPopUps(), 1u);
    ASSERT_NE(lastRequest(), nullptr);
    EXPECT_EQ(lastRequest()->text, "Thank you");
    EXPECT_FLOAT_EQ(lastRequest()->seconds, 0.1f);

    // The second payment is no first payment.
    buy("Gold200");
    answer("org.vantorix.glimwick.gold200", 1, "");
    step(0.5f);
    EXPECT_EQ(gold(), before + 700);
    EXPECT_EQ(host.named("jniStatsFirstPay").size(), 1u);
}

// A package takes the same path as a single product, but its content holds several items: 600
// gold, 2 rainbow balls and a period of endless hearts are checked here.
TEST_F(Purchases, APackageGrantsEveryItemOfItsContent) {
    const int rainbow = storage()->getItemAmount(RainbowBall);
    const int gold0 = gold();
    buy("StarterPackage");
    answer("org.vantorix.glimwick.starter", 1, "");
    step(0.5f);
    EXPECT_EQ(gold(), gold0 + 600);
    EXPECT_EQ(storage()->getItemAmount(RainbowBall), rainbow + 2);
    EXPECT_TRUE(storage()->isHeartEndless());
    // The get-item screen has come in and taken the four granted items.
    const std::vector<int> flags = stackFlags();
    EXPECT_NE(std::find(flags.begin(), flags.end(), GetItemFlag), flags.end());
    // An empty list means the screen took the items over; anything left would be shown again with
    // the next grant.
    EXPECT_TRUE(GameManager::getInstance()->getItems().empty());
}

TEST_F(Purchases, FailedAndOtherAnswersShowTheHostsMessage) {
    struct Case {
        int state;
        float seconds;
        bool message;
    };
    // Only state 0 adds the message screen and closes the pop-up after 0.1 s. Other unsuccessful
    // states, such as 2 or -3, leave the text up for 1 s in the pop-up alone.
    const Case cases[] = {{0, 0.1f, true}, {2, 1.0f, false}, {-3, 1.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        shown.clear();
        answers.clear();
        const int before = gold();
        buy("Gold200");
        answer("org.vantorix.glimwick.gold200", c.state, "Store says no");
        step(0.5f);
        EXPECT_EQ(gold(), before);
        // The host's state goes to the screen as it came, -3 included.
        EXPECT_EQ(answers, std::vector<int>{c.state});
        ASSERT_NE(lastRequest(), nullptr);
        EXPECT_EQ(lastRequest()->text, "Store says no");
        EXPECT_FLOAT_EQ(lastRequest()->seconds, c.seconds);
        size_t messages = 0;
        for (const auto& s : shown) messages += s.kind == BridgeScreens::Kind::IapMsg && s.text == "Store says no";
        EXPECT_EQ(messages, c.message ? 1u : 0u);
        // The no-ads flag comes with a successful payment; merely trying to buy must not set it.
        EXPECT_FALSE(storage()->isNoAds());
        EXPECT_FALSE(iap()->isPurchasing());
    }
}

// Whatever the host does, the purchase ends, the screen hears at most one answer, and the
// product is granted at most once (and once when it was paid for).
TEST_F(Purchases, HostFaultsEndInAUsableScreenWithAtMostOneGrant) {
    const std::string sku = kGold500Sku;
    // The function plays the host after Gold500 has been ordered. Grants counts how often its 500
    // gold must arrive, and heard lists the screen's answers; the two can differ.
    struct Case {
        const char* name;
        std::function<void(Purchases&)> host;
        int grants;
        std::vector<int> heard;
    };
    const std::vector<Case> cases = {
        {"no answer", [](Purchases& t) { t.step(IapManager::kPayTimeout + 0.5f); }, 0, {0}},
        {"answer twice in one frame",
         [sku](Purchases& t) {
             // Both tasks run in one frame. The first ends the purchase and grants it, so the
             // second must be recognised as the same payment.
             t.answer(sku, 1, "");
             t.answer(sku, 1, "");
             t.step(0.5f);
         },
         1,
         {1}},
        {"answer twice, a frame apart",
         [sku](Purchases& t) {
             t.answer(sku, 1, "");
             t.stepFrames(1);
             t.answer(sku, 1, "");
             t.step(0.5f);
         },
         1,
         {1}},
        {"answer, then again after the screen heard it",
         [sku](Purchases& t) {
             // The half second lets the delayed answer reach the screen first, so the repeat comes
             // when no trace of a running purchase is left.
             t.answer(sku, 1, "");
             t.step(0.5f);
             t.answer(sku, 1, "");
             t.step(0.5f);
         },
         1,
         {1}},
        {"wrong product",
         [](Purchases& t) {
             // Gold200 is not being bought, so its success neither grants anything nor ends the
             // purchase of Gold500, which runs on into its own timeout.
             t.answer("org.vantorix.glimwick.gold200", 1, "");
             t.step(0.5f);
             EXPECT_TRUE(t.iap()->isPurchasing());
             t.step(IapManager::kPayTimeout);
         },
         0,
         {0}},
        {"failure, then a success for it",
         [sku](Purchases& t) {
             // A failure settles the purchase. The success that follows belongs to no open
             // purchase and grants nothing.
             t.answer(sku, 0, "");
             t.step(0.5f);
             t.answer(sku, 1, "");
             t.step(0.5f);
         },
         0,
         {0}},
        {"success after the timeout is still granted, once",
         [sku](Purchases& t) {
             // The timeout tells the screen 0 but keeps the purchase claimable. The late success
             // pays out once and the screen is not told again, hence one grant but {0}.
             t.step(IapManager::kPayTimeout + 0.5f);
             t.answer(sku, 1, "");
             t.answer(sku, 1, "");
             t.step(0.5f);
         },
         1,
         {0}},
        {"answer after the screen closed",
         [sku](Purchases& t) {
             // The grant does not depend on the screen: 500 gold arrive although nobody hears the
             // answer.
             t.screenOpen = false;
             t.answer(sku, 1, "");
             t.step(0.5f);
         },
         1,
         {}},
        {"answer, then reported missed",
         [sku](Purchases& t) {
             // The report names the payment that the answer has just granted, so it must not be
             // granted again.
             t.answer(sku, 1, "");
             t.reportMissed(sku);
             t.step(0.5f);
         },
         1,
         {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answers.clear();
        shown.clear();
        screenOpen = true;
        const int before = gold();
        // The manager is kept across the cases, so Gold500 is bought many times in one run.
        // Repeats have to be recognised per purchase; remembering the product alone would block
        // the later grants.
        buy("Gold500");
        c.host(*this);
        EXPECT_EQ(gold(), before + 500 * c.grants);
        EXPECT_EQ(itemPopUps(), static_cast<size_t>(c.grants));
        EXPECT_EQ(answers, c.heard);
        EXPECT_FALSE(iap()->isPurchasing());
        EXPECT_FALSE(requestStaysUp());
        // The next purchase runs normally.
        answers.clear();
        screenOpen = true;
        // State 2 changes no gold, and hearing exactly {2} proves that no answer of the faulty
        // case was left over for this purchase.
        buy("Gold200");
        EXPECT_TRUE(iap()->isPurchasing());
        answer("org.vantorix.glimwick.gold200", 2, "");
        step(0.5f);
        EXPECT_EQ(answers, std::vector<int>{2});
    }
}

// Every purchase the host reports as paid is granted exactly once in a run, whatever the order
// of its answers, timeouts and missed-purchase reports.
TEST_F(Purchases, EveryPaidPurchaseIsGrantedOnceWhateverTheOrderOfAnswers) {
    const std::string x = kGold500Sku;                      // 500 gold
    const std::string y = "org.vantorix.glimwick.gold200";  // 200 gold
    // Buys and lets the wait run out, which frees the manager for the next purchase while this one
    // can still succeed late.
    auto timeOut = [](Purchases& t, const char* key) {
        t.buy(key);
        t.step(IapManager::kPayTimeout + 0.5f);
    };
    struct Case {
        const char* name;
        std::function<void(Purchases&)> run;
        int gold;
    };
    const std::vector<Case> cases = {
        {"two time out, the first's success comes first",
         [&](Purchases& t) {
             // Several timed-out purchases are remembered side by side, so both late successes
             // pay: 500 + 200 = 700.
             timeOut(t, "Gold500");
             timeOut(t, "Gold200");
             t.answer(x, 1, "");
             t.answer(y, 1, "");
             t.step(0.5f);
         },
         700},
        {"two time out, the second's success comes first",
         [&](Purchases& t) {
             // The order does not matter, and the repeated success for Gold500 adds nothing: 200 +
             // 500 = 700.
             timeOut(t, "Gold500");
             timeOut(t, "Gold200");
             t.answer(y, 1, "");
             t.step(0.5f);
             t.answer(x, 1, "");
             t.answer(x, 1, "");
             t.step(0.5f);
         },
         700},
        {"timed out, failed late, then a success",
         [&](Purchases& t) {
             // A late failure closes the timed-out purchase just as an early one would, so the
             // success after it brings 0.
             timeOut(t, "Gold500");
             t.answer(x, 0, "");
             t.answer(x, 1, "");
             t.step(0.5f);
         },
         0},
        {"reported missed while its purchase runs, which then fails",
         [&](Purchases& t) {
             // The missed report grants at once, though the purchase is still running. The failure
             // that follows does not take the 500 back.
             t.buy("Gold500");
             t.reportMissed(x);
             t.step(0.5f);
             t.answer(x, 0, "");
             t.step(0.5f);
         },
         500},
        {"reported missed while its purchase runs, which then succeeds",
         [&](Purchases& t) {
             // The report and the success stand for the same payment, so the running purchase ends
             // without a second grant.
             t.buy("Gold500");
             t.reportMissed(x);
             t.step(0.5f);
             t.answer(x, 1, "");
             t.step(0.5f);
         },
         500},
        {"reported missed while its purchase runs, which times out and succeeds late",
         [&](Purchases& t) {
             // The link between the report and the running purchase must outlive the timeout, or
             // the late success would pay a second 500.
             t.buy("Gold500");
             t.reportMissed(x);
             t.step(IapManager::kPayTimeout + 0.5f);
             t.answer(x, 1, "");
             t.step(0.5f);
         },
         500},
        {"reported missed while another product's purchase runs",
         [&](Purchases& t) {
             // The report concerns Gold500 while Gold200 is running, so it is granted on its own
             // and Gold200 ends ungranted with state 2.
             t.buy("Gold200");
             t.reportMissed(x);
             t.step(0.5f);
             t.answer(y, 2, "");
             t.step(0.5f);
         },
         500},
        {"bought, bought again, which times out and is only reported missed",
         [&](Purchases& t) {
             // The first purchase brings 500. The second times out, and the first report pays for
             // it; the next report has no unpaid purchase left, which makes 1000.
             t.buy("Gold500");
             t.answer(x, 1, "");
             t.step(0.5f);
             timeOut(t, "Gold500");
             t.reportMissed(x);
             t.step(0.5f);
             t.reportMissed(x);
             t.step(0.5f);
         },
         1000},
        {"bought, bought again, which times out, is reported missed and then succeeds late",
         [&](Purchases& t) {
             // The report already pays for the timed-out second purchase, so its late success is a
             // repeat: 500 + 500 and no more.
             t.buy("Gold500");
             t.answer(x, 1, "");
             t.step(0.5f);
             timeOut(t, "Gold500");
             t.reportMissed(x);
             t.step(0.5f);
             t.answer(x, 1, "");
             t.step(0.5f);
         },
         1000},
        {"two time out, the first reported missed, then both succeed late",
         [&](Purchases& t) {
             // The report settles the timed-out Gold500, so of the two late successes only
             // Gold200's still pays: 500 + 200.
             timeOut(t, "Gold500");
             timeOut(t, "Gold200");
             t.reportMissed(x);
             t.step(0.5f);
             t.answer(x, 1, "");
             t.answer(y, 1, "");
             t.step(0.5f);
         },
         700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A run of its own: what one case granted does not hide another's grant.
        IapManager::destroyInstance();
        IapManager::getInstance()->onInit();
        // The balance lives in the save data and survives the new manager, so each case measures
        // from its own starting amount.
        const int before = gold();
        c.run(*this);
        EXPECT_EQ(gold(), before + c.gold);
        EXPECT_FALSE(iap()->isPurchasing());
        EXPECT_FALSE(requestStaysUp());
    }
}

// A store id of megabytes is logged as a few dozen bytes, a message of millions of characters
// is shown (and reported) as a few hundred, cut between characters.
TEST_F(Purchases, HostTextsAreBoundedWhereLoggedAndShown) {
    std::vector<std::string> lines;
    // The sink writes into a local vector, so the previous one has to be put back before the test
    // ends.
    engine::LogSink previous = engine::setLogSink([&lines](const std::string& line) { lines.push_back(line); });
    const std::string hugeSku(4u << 20, 'x');
    // The line break tries to start a log line of its own; the check below demands that none
    // survives.
    answer(hugeSku + "\nforged line", 1, "");
    reportMissed(hugeSku);
    // The record text is a third way in for a huge id, beside the plain answer and the missed
    // report; at least three log lines are expected in all.
    iap()->onPayCallback(R"({"key":")" + hugeSku + R"(","state":1})");
    step(0.5f);
    engine::setLogSink(previous);
    ASSERT_GE(lines.size(), 3u);
    for (const std::string& line : lines) {
        EXPECT_LE(line.size(), 200u);
        EXPECT_EQ(line.find('\n'), std::string::npos);
    }

    std::string message;
    // 8388608 / 3 gives 2796202 characters, just under 8 MiB. Being three bytes wide, they would
    // show a cut made in the middle of one.
    for (int i = 0; i < (8 << 20) / 3; ++i) message += "\xe2\x9d\xa4";  // a 3-byte character
    for (const int state : {1, 0}) {
        SCOPED_TRACE(state);
        shown.clear();
        host.calls.clear();
        buy("Gold200");
        answer("org.vantorix.glimwick.gold200", state, message);
        step(0.5f);
        size_t texts = 0;
        for (const BridgeScreens::Shown& s : shown) {
            // Leaves out the waiting text and empty ones, so that what remains to be checked came
            // from the host's message.
            if (s.text.empty() || s.text == text("Paying")) continue;
            ++texts;
            EXPECT_LE(s.text.size(), HostText::kShownBytes);
            EXPECT_EQ(s.text.compare(0, 6, "\xe2\x9d\xa4\xe2\x9d\xa4"), 0);
            // The last six bytes must be one whole character and the dots; a cut inside a
            // character would leave a fragment before them.
            EXPECT_EQ(s.text.substr(s.text.size() - 6), "\xe2\x9d\xa4...") << "cut between characters";
        }
        EXPECT_EQ(texts, state == 0 ? 2u : 1u) << "the pop-up, and the message screen for a failure";
        const auto stats = host.named("jniStatsIap");
        ASSERT_FALSE(stats.empty());
        EXPECT_LE(stats.back().args[2].asString().size(), HostText::kShownBytes);
    }
}

// Two reports for Gold500 with no purchase between them count as one payment, so 500 + 200 arrive
// and the unknown id brings nothing.
TEST_F(Purchases, MissedPurchasesAreGrantedOnceEach) {
    const int before = gold();
    reportMissed(kGold500Sku);
    reportMissed(kGold500Sku);
    reportMissed("org.vantorix.glimwick.gold200");
    reportMissed("com.elsewhere.unknown");
    step(0.5f);
    EXPECT_EQ(gold(), before + 700);
    // The list keeps every report, the repeat and the unknown id included, so its size says
    // nothing about the number of grants.
    EXPECT_EQ(iap()->getMissedPurchases().size(), 4u);
    EXPECT_TRUE(storage()->isNoAds());
    reportMissed(kGold500Sku);
    step(0.5f);
    EXPECT_EQ(gold(), before + 700);
}

// The same fixture with the application booted but the save not yet loaded, for reports that
// arrive that early.
class MissedBeforeTheSave : public Purchases {
protected:
    void SetUp() override {
        // Has to be set before the base SetUp, which reads it to decide whether to load the save.
        loadSave = false;
        Purchases::SetUp();
        // The boot screen would load the save within the first second: it leaves at once.
        SceneManager::getInstance()->removeAllUI(nullptr);
    }
};

TEST_F(MissedBeforeTheSave, WaitsForTheSaveToLoad) {
    reportMissed(kGold500Sku);
    // A whole second passes without a grant. Granting now would change a balance that the load is
    // about to replace.
    step(1.0f);
    EXPECT_FALSE(storage()->isComplete());
    EXPECT_EQ(itemPopUps(), 0u);
    loadSaveState();
    // Read after the load, because the loaded save sets the balance the grant is added to.
    const int loaded = gold();
    stepFrames(1);
    EXPECT_EQ(gold(), loaded + 500);
    EXPECT_EQ(itemPopUps(), 1u);
    // Further frames must not process the waiting report again.
    step(1.0f);
    EXPECT_EQ(gold(), loaded + 500);
}

TEST_F(Purchases, TheAnswerActsOnTheMainLoop) {
    buy("Gold500");
    // A null environment reads the store id as "": not the purchase in progress.
    Java_org_vantorix_cpp_IapManager_nativePurchaseCallback(nullptr, nullptr, nullptr, 1, nullptr);
    // The native call only queues a task; the purchase is looked at when the main loop runs it.
    EXPECT_EQ(engine::HostCall::pendingMainLoopTasks(), 1u);
    step(0.5f);
    EXPECT_TRUE(iap()->isPurchasing());
    EXPECT_TRUE(answers.empty());
}

TEST_F(Purchases, PermissionCheckAndTheShop) {
    // Buying is allowed until a check says otherwise. The host's yes or no then replaces the value
    // each time, so a refusal is not final.
    EXPECT_TRUE(iap()->isAllowIap());
    host.answer = false;
    iap()->checkAllowIap();
    const auto checks = host.named("jniCheckAllowIap");
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0].classPath, "org/vantorix/cpp/AppActivity");
    EXPECT_EQ(checks[0].signature, "()Z");
    EXPECT_FALSE(iap()->isAllowIap());
    host.answer = true;
    iap()->checkAllowIap();
    EXPECT_TRUE(iap()->isAllowIap());
}

// One package is not yet enough and the second is; setting the amount to 0 starts the count over.
TEST_F(Purchases, PackageCounter) {
    iap()->addPackageAmount(1);
    EXPECT_FALSE(iap()->isNeedPackage());
    iap()->addPackageAmount(1);
    EXPECT_TRUE(iap()->isNeedPackage());
    iap()->setPackageAmount(0);
    EXPECT_FALSE(iap()->isNeedPackage());
}

TEST_F(Purchases, ARecordTextAnswersThroughTheStoreId) {
    buy("Gold500");
    // The store id in the record is empty, so the product has to be found by its key for the
    // answer to match the running purchase.
    iap()->onPayCallback(R"({"key":"Gold500","sku":"","type":"","msg":"done","price":"","id":1,"state":1})");
    step(0.5f);
    EXPECT_EQ(answers, std::vector<int>{1});
    // Text that is not valid JSON has to be survived: the test passes if the call returns.
    iap()->onPayCallback("{broken");
}

}  // namespace
}  // namespace quorvane::test

namespace quorvane::test {
namespace {

// The owner node decides only who is told. The product is granted and its pop-up shown whether the
// shop closes after the answer or before it.
TEST_F(Purchases, AScreenThatHasGoneHearsNoAnswerButThePurchaseIsGranted) {
    const int before = gold();
    engine::Node* shop = engine::Node::create();
    scene()->addChild(shop);
    iap()->onPay("Gold500", [this](int r) { answers.push_back(r); }, shop);
    answer(kGold500Sku, 1, "");
    stepFrames(1);
    EXPECT_EQ(gold(), before + 500);
    // The purchase is already granted here, and only the delayed callback is outstanding. The
    // owner must therefore be looked at again when the delay ends, not just when the answer comes.
    shop->removeFromParent();  // the shop closes in the 0.2 s before it is told
    step(0.5f);
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(itemPopUps(), 1u);

    // Closed before the answer: the same.
    engine::Node* offer = engine::Node::create();
    scene()->addChild(offer);
    iap()->onPay("Gold200", [this](int r) { answers.push_back(r); }, offer);
    stepFrames(1);
    offer->removeFromParent();
    answer("org.vantorix.glimwick.gold200", 1, "");
    step(0.5f);
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(gold(), before + 700);

    // A screen still there hears it.
    engine::Node* open = engine::Node::create();
    scene()->addChild(open);
    // The counterpart with the owner still in the scene, which shows that the silence above comes
    // from the removed nodes and not from passing an owner.
    iap()->onPay("Gold200", [this](int r) { answers.push_back(r); }, open);
    answer("org.vantorix.glimwick.gold200", 2, "");
    step(0.5f);
    EXPECT_EQ(answers, std::vector<int>{2});
}

}  // namespace
}  // namespace quorvane::test
