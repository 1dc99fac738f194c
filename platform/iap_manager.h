#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "data/purchase.h"
#include "platform/callback_owner.h"

namespace engine {
class RefCounted;
}

// The bridge to the host's store (org/vantorix/cpp/IapManager and AppActivity): the catalogue
// data/iap.json, one purchase at a time by the product's store id, the host's answer, whether
// purchases are allowed on this device, and the counter behind the package offers.
//
// An answer acts on the main loop at the next frame. For the purchase in progress it grants
// and saves at once; only what the screen shows (the item pop-up, the message, the caller's
// callback) waits kResultDelay. A purchase that gets no matching answer ends after kPayTimeout;
// a success that arrives later for it is still granted, for every product that timed out.
// Purchases the host reports as missed are granted once the save has loaded (and, for the
// product being bought, once that purchase has ended without granting it). No product is
// granted twice for one answer or report, whatever order or repetition the callbacks come in.
class IapManager {
public:
    static constexpr const char* kPayClass = "org/vantorix/cpp/IapManager";
    static constexpr const char* kActivityClass = "org/vantorix/cpp/AppActivity";
    static constexpr const char* kCatalogue = "data/iap.json";
    static constexpr float kResultDelay = 0.2f;  // seconds before the screen hears the answer
    static constexpr float kPayTimeout = 60.0f;  // seconds on the frame clock
    static constexpr int kProductCount = 10;

    // Result codes.
    static constexpr int kPayFailed = 0;
    static constexpr int kPaySuccess = 1;
    static constexpr int kPayRequested = 9;  // the analytics code of a request
    static constexpr int kPaySource = 3;     // the item source of a bought product

    static IapManager* getInstance();
    // Deletes the instance (tests reset with it).
    static void destroyInstance();
    virtual ~IapManager();

    // Loads the catalogue: one record per member, in file order.
    void onInit();
    void onPause() {}
    void onResume() {}
    void onLog(const std::string&) {}

    // Starts a purchase of a catalogue key. Ignored (the callback dropped uncalled) while one
    // runs, and for a key the catalogue lacks. With an owner (the asking screen), the callback
    // is not called once the owner has gone; what was paid for is granted all the same.
    void onPay(const std::string& key, std::function<void(int)> callback, engine::RefCounted* owner = nullptr);
    // The host's answer (on the main loop).
    void onPayCallback(const std::string& sku, int state, const std::string& message);
    // The same from a purchase record's JSON text.
    void onPayCallback(const std::string& json);
    // Grants a bought product and shows the item pop-up; nothing for a key without a member.
    void obtainPay(const std::string& key);

    // The catalogue entry, or a null value.
    const rapidjson::Value& getIapInfo(const std::string& key) const;
    const rapidjson::Value& getIapInfo(int index) const;
    // "Gold200" ... "FreelyPackage" for 0 to 9; "" otherwise.
    static std::string getIapKey(int index);
    Iap::Purchase* getPurchase(const std::string& key);
    bool isPurchasing() const { return current_ != nullptr; }

    void checkAllowIap();
    bool isAllowIap() const { return getIapAllow(); }
    void addPackageAmount(int n) { setPackageAmount(getPackageAmount() + n); }
    bool isNeedPackage() const { return getPackageAmount() > 1; }

    // A store id the host reports as bought but not delivered: granted once the save has loaded.
    void onMissPayCallback(const std::string& sku);
    const std::vector<std::string>& getMissedPurchases() const { return missed_; }

    virtual int getState() const { return state_; }
    virtual void setState(int value) { state_ = value; }
    virtual bool getIapAllow() const { return iapAllow_; }
    virtual void setIapAllow(bool value) { iapAllow_ = value; }
    virtual int getPackageAmount() const { return packageAmount_; }
    virtual void setPackageAmount(int value) { packageAmount_ = value; }

private:
    IapManager() = default;

    // The grant alone: no-ads and first payment, the banner, the items (saved as granted).
    bool grant(const std::string& key);
    const Iap::Purchase* findBySku(const std::string& sku) const;
    // After kResultDelay on the single scene (at once without one).
    void showResult(int state, const std::string& message, bool granted, std::function<void(int)> callback);
    // The pending callback, or an empty one when its screen has gone; the owner is let go.
    std::function<void(int)> takeCallback();
    void armPayTimeout();
    void onPayTimeout(uint64_t serial);
    void grantMissed();
    // The missed reports held back while their product's purchase ran.
    void grantMissedAfterPurchase();
    void watchForLoad();

    std::function<void(int)> callback_;
    CallbackOwner owner_;
    rapidjson::Document catalogue_;
    std::map<std::string, Iap::Purchase> purchases_;
    Iap::Purchase* current_ = nullptr;
    std::vector<std::string> missed_;
    int state_ = -1;
    bool iapAllow_ = true;
    int packageAmount_ = 0;

    uint64_t paySerial_ = 0;        // names the purchase a timeout belongs to
    std::set<std::string> abandoned_;  // store ids of purchases that timed out; a late success still grants
    std::vector<std::string> missedToGrant_;
    std::set<std::string> grantedThisRun_;  // store ids granted since launch, by either path
};
