/*
 * Sells catalogue products through the host's store, one purchase at a time. onInit() must fill
 * the catalogue first; onPay() then sets the current purchase, starts a timeout and asks the host,
 * whose answer comes back through HostInbox to onPayCallback(), is matched by store id and leads
 * to grant() and showResult(). A purchase that times out leaves its id in abandoned_, and reports
 * of missed purchases queue in missedToGrant_ until the save is loaded. These two and
 * grantedThisRun_ decide whether a late answer or a report still grants.
 */
#include "platform/iap_manager.h"

#include <jni.h>

#include <algorithm>
#include <memory>
#include <new>

#include "data/json_tool.h"
#include "data/local_data.h"
#include "data/storage_data.h"
#include "engine/actions.h"
#include "engine/director.h"
#include "engine/host_call.h"
#include "engine/log.h"
#include "engine/ref_counted.h"
#include "engine/scheduler.h"
#include "game/game_manager.h"
#include "platform/ads_manager.h"
#include "platform/bridge_screens.h"
#include "platform/host_inbox.h"
#include "platform/host_text.h"
#include "platform/stats_manager.h"
#include "scene/scene_manager.h"
#include "scene/singleton_scene.h"

namespace {
IapManager* gIap = nullptr;
const char* const kTimeoutKey = "iap.payTimeout";
const char* const kLoadKey = "iap.waitForSave";

// The order matters: getIapKey() indexes this table and grant() takes index 6 as the starter
// package, so an entry inserted before it would move that rule to another product.
const char* const kKeys[IapManager::kProductCount] = {
    "Gold200",        "Gold500",        "Gold1000",         "Gold2000",     "Gold4000",
    "Gold7000",       "StarterPackage", "SpecialPackage",   "ExclusivePackage", "FreelyPackage",
};

// One shared null lets getIapInfo() return a reference even when a key is not found.
const rapidjson::Value& nullValue() {
    static const rapidjson::Value value;
    return value;
}

std::string text(const char* key) {
    quorvane::LocalData* local = quorvane::LocalData::getInstance();
    return local ? local->getText(key) : std::string();
}

bool saveLoaded() {
    quorvane::StorageData* storage = quorvane::StorageData::getInstance();
    return storage && storage->isComplete();
}

engine::Scheduler* scheduler() { return engine::Director::getInstance()->getScheduler(); }
}  // namespace

IapManager* IapManager::getInstance() {
    // The nothrow form gives null when memory runs out, which is why the posted host answers test
    // the pointer.
    if (!gIap) gIap = new (std::nothrow) IapManager();
    return gIap;
}

void IapManager::destroyInstance() {
    delete gIap;
    gIap = nullptr;
}

IapManager::~IapManager() {
    if (engine::Director* director = engine::Director::peekInstance()) {
        // Both entries are scheduled under this instance and have to leave the scheduler with it.
        director->getScheduler()->unschedule(kTimeoutKey, this);
        director->getScheduler()->unschedule(kLoadKey, this);
    }
}

void IapManager::onInit() {
    purchases_.clear();
    // current_ points into purchases_, so it cannot outlive the clearing of that map.
    current_ = nullptr;
    catalogue_.SetNull();
    if (!quorvane::JsonTool::loadJson(kCatalogue, catalogue_) || !catalogue_.IsObject()) {
        engine::log("iap: no catalogue in %s", kCatalogue);
        // Member lookups need a JSON object; with an empty one each key is simply not found.
        catalogue_.SetObject();
        return;
    }
    int position = 0;
    for (auto it = catalogue_.MemberBegin(); it != catalogue_.MemberEnd(); ++it, ++position) {
        Iap::Purchase record;
        record.key.assign(it->name.GetString(), it->name.GetStringLength());
        record.sku = quorvane::JsonTool::GetString(it->value, "sku", "");
        record.type = quorvane::JsonTool::GetString(it->value, "type", "");
        record.price = quorvane::JsonTool::GetString(it->value, "price", "");
        // The id is the member's place in the file, counted from 0. It agrees with an index of
        // getIapKey() only where the file keeps the order of kKeys.
        record.id = position;
        record.state = -1;
        purchases_.emplace(record.key, record);
    }
}

// --- a purchase --------------------------------------------------------------------------------

void IapManager::onPay(const std::string& key, std::function<void(int)> callback, engine::RefCounted* owner) {
    // A request made during another purchase is ignored, and its callback is never called.
    if (current_) return;
    auto it = purchases_.find(key);
    if (it == purchases_.end()) {
        engine::log("iap: no product %s; no purchase starts", key.c_str());
        return;
    }
    owner_.watch(owner);
    callback_ = std::move(callback);
    current_ = &it->second;
    // A new purchase of a product that timed out takes over its answer.
    abandoned_.erase(current_->sku);
    // The -1 keeps the waiting pop-up open until an answer or the timeout closes it.
    quorvane::BridgeScreens::showRequest(text("Paying"), -1.0f);
    StatsManager::getInstance()->statsIap(key, kPayRequested, "purchasing");
    armPayTimeout();
    // Asked last, so that the current purchase, its callback and its timeout are all in place
    // before an answer can arrive.
    engine::HostCall::callStaticVoid(kPayClass, "jniOnPay", current_->sku);
}

void IapManager::onPayCallback(const std::string& sku, int state, const std::string& hostMessage) {
    // Shown on screen and sent back with the analytics: bounded whatever the host sent.
    const std::string message = HostText::forScreen(hostMessage);
    if (!current_ || current_->sku != sku) {
        // A purchase that timed out is settled by its first answer: a success was paid for and
        // is still granted, once.
        if (abandoned_.erase(sku) != 0) {
            const Iap::Purchase* late = findBySku(sku);
            if (state == kPaySuccess && late) {
                StatsManager::getInstance()->statsIap(late->key, state, message);
                // No callback is called here: the timeout has already answered it with kPayFailed,
                // so only the item pop-up follows.
                if (grant(late->key)) quorvane::BridgeScreens::showGetItem(quorvane::SceneManager::kTopZ);
            }
            return;
        }
        engine::log("iap: an answer for %s, which is not the purchase in progress, is dropped",
                    HostText::forLog(sku).c_str());
        return;
    }
    const std::string key = current_->key;
    StatsManager::getInstance()->statsIap(key, state, message);
    // The grant and its save happen now; a crash in the next 0.2 s must not lose what was paid.
    const bool granted = state == kPaySuccess && grant(key);
    scheduler()->unschedule(kTimeoutKey, this);
    // Cleared before showResult(), which runs the callback at once when there is no scene; that
    // callback can then start another purchase without onPay() turning it away.
    current_ = nullptr;
    showResult(state, message, granted, takeCallback());
    grantMissedAfterPurchase();
}

void IapManager::onPayCallback(const std::string& json) {
    Iap::Purchase record;
    if (quorvane::JsonTool::formatPurchase(record, json) != "success") {
        engine::log("iap: a purchase record that does not parse is dropped");
        return;
    }
    // The record carries the product key; the store id is what answers are matched on.
    auto it = purchases_.find(record.key);
    // A key that is not in the catalogue is passed on as if it were a store id; when it matches no
    // purchase, the other overload logs and drops it.
    onPayCallback(it != purchases_.end() ? it->second.sku : record.key, record.state, record.msg);
}

void IapManager::showResult(int state, const std::string& message, bool granted,
                            std::function<void(int)> callback) {
    // Holds copies and not the manager, so it can still run after destroyInstance(). The callback
    // comes last, once the pop-ups have been asked for.
    auto show = [state, message, granted, callback = std::move(callback)] {
        if (granted) quorvane::BridgeScreens::showGetItem(quorvane::SceneManager::kTopZ);
        if (state == kPaySuccess) {
            quorvane::BridgeScreens::showRequest(message, 0.1f);
        } else if (state == kPayFailed) {
            quorvane::BridgeScreens::showRequest(message, 0.1f);
            quorvane::BridgeScreens::showIapMsg(message);
        } else {
            quorvane::BridgeScreens::showRequest(message, 1.0f);
        }
        if (callback) callback(state);
    };
    quorvane::SceneManager* screens = quorvane::SceneManager::getInstance();
    quorvane::SingletonScene* scene = screens ? screens->getSingletonScene() : nullptr;
    if (!scene) {
        show();
        return;
    }
    // Only the pop-ups and the callback wait for the delay; onPayCallback() has already made the
    // grant.
    scene->runAction(engine::Sequence::create(
        {engine::DelayTime::create(kResultDelay), engine::CallFunc::create(std::move(show))}));
}

std::function<void(int)> IapManager::takeCallback() {
    std::function<void(int)> callback = std::move(callback_);
    // A moved-from std::function has an unspecified value, so it is emptied explicitly; otherwise
    // a later answer might find a callback here.
    callback_ = nullptr;
    if (!owner_.alive()) callback = nullptr;
    engine::RefCounted* owner = owner_.get();
    if (owner && callback) {
        // Held until the screen has heard its answer, 0.2 s from now, or the answer is dropped.
        owner->retain();
        // The returned std::function must be copyable and may be copied on its way into the
        // action. The copies share this one reference, released once when the last of them goes.
        std::shared_ptr<engine::RefCounted> held(owner, [](engine::RefCounted* o) { o->release(); });
        // The watcher lets go only after the new reference is taken, so the count cannot reach
        // zero in between.
        owner_.clear();
        return [held = std::move(held), callback = std::move(callback)](int state) {
            // With the watcher's reference gone, held accounts for exactly one. A count of 2 means
            // something else still keeps the screen; 1 means only held does, and the callback is
            // skipped.
            if (held->getReferenceCount() > 1) callback(state);
        };
    }
    owner_.clear();
    return callback;
}

// True means that the key is in the catalogue, even if its entry has no content to add. Each path
// that gives out a product ends here, so this is where the grant is recorded for the run.
bool IapManager::grant(const std::string& key) {
    if (!catalogue_.IsObject()) return false;
    // StringRef borrows the key's bytes for the lookup instead of copying them.
    auto it = catalogue_.FindMember(rapidjson::StringRef(key.data(), key.size()));
    if (it == catalogue_.MemberEnd()) return false;
    quorvane::StorageData::getInstance()->setFirstPay(true);
    AdsManager::getInstance()->updateBannerAds();
    auto content = it->value.IsObject() ? it->value.FindMember("content") : it->value.MemberEnd();
    if (it->value.IsObject() && content != it->value.MemberEnd()) {
        quorvane::GameManager::getInstance()->addItem(content->value, kPaySource);
    } else {
        engine::log("iap: %s has no content to grant", key.c_str());
    }
    // A bought starter package is never offered again, whichever answer or report granted it and
    // whether or not its offer is still there to hear it.
    if (key == kKeys[6]) {
        quorvane::StorageData* storage = quorvane::StorageData::getInstance();
        storage->getStarterPack()->state = quorvane::StateNew;
        storage->saveStarterPack();
    }
    // Recorded by store id because missed reports carry that id, not the product key;
    // grantMissed() looks it up there.
    auto record = purchases_.find(key);
    if (record != purchases_.end()) grantedThisRun_.insert(record->second.sku);
    return true;
}

void IapManager::obtainPay(const std::string& key) {
    // Grants without asking the host or sending statistics; an unknown key opens no pop-up.
    if (grant(key)) quorvane::BridgeScreens::showGetItem(quorvane::SceneManager::kTopZ);
}

// The pointer leads into purchases_ and is valid until onInit() clears the map. If two products
// shared a store id, the first one met would be returned.
const Iap::Purchase* IapManager::findBySku(const std::string& sku) const {
    for (const auto& entry : purchases_) {
        if (entry.second.sku == sku) return &entry.second;
    }
    return nullptr;
}

void IapManager::armPayTimeout() {
    // Each purchase gets a new number. If purchase 4 is answered and 5 begins, a timeout that
    // still carries 4 no longer equals paySerial_ and cannot end purchase 5.
    const uint64_t serial = ++paySerial_;
    scheduler()->schedule(
        [serial](float) {
            if (gIap) gIap->onPayTimeout(serial);
        },
        this, kPayTimeout, 0, 0.0f, false, kTimeoutKey);
}

void IapManager::onPayTimeout(uint64_t serial) {
    if (serial != paySerial_ || !current_) return;
    engine::log("iap: no answer for %s; the purchase ends", current_->key.c_str());
    // The screen hears a failure, but the store may still have taken the money: the id stays here
    // so that a later success or missed report can grant the product.
    abandoned_.insert(current_->sku);
    // Cleared before the callback runs, so a screen may retry from inside it; that onPay() takes
    // the id out of abandoned_ again.
    current_ = nullptr;
    std::function<void(int)> callback = takeCallback();
    // Zero seconds closes the waiting pop-up at once.
    quorvane::BridgeScreens::showRequest(std::string(), 0.0f);
    if (callback) callback(kPayFailed);
    grantMissedAfterPurchase();
}

// --- the catalogue -----------------------------------------------------------------------------

const rapidjson::Value& IapManager::getIapInfo(const std::string& key) const {
    if (!catalogue_.IsObject()) return nullValue();
    auto it = catalogue_.FindMember(rapidjson::StringRef(key.data(), key.size()));
    return it == catalogue_.MemberEnd() ? nullValue() : it->value;
}

const rapidjson::Value& IapManager::getIapInfo(int index) const { return getIapInfo(getIapKey(index)); }

std::string IapManager::getIapKey(int index) {
    // Valid indexes run from 0 to kProductCount - 1; others give an empty string instead of
    // reading past the table.
    if (index < 0 || index >= kProductCount) return std::string();
    return kKeys[index];
}

// The record stays owned by purchases_, so a caller must not keep the pointer across onInit().
Iap::Purchase* IapManager::getPurchase(const std::string& key) {
    auto it = purchases_.find(key);
    return it == purchases_.end() ? nullptr : &it->second;
}

void IapManager::checkAllowIap() { setIapAllow(engine::HostCall::callStaticBool(kActivityClass, "jniCheckAllowIap")); }

// --- missed purchases --------------------------------------------------------------------------

void IapManager::onMissPayCallback(const std::string& sku) {
    missed_.push_back(sku);
    // missed_ keeps each report, repeats included, but the queue holds an id once: two reports of
    // one product before the save is loaded lead to a single grant.
    if (std::find(missedToGrant_.begin(), missedToGrant_.end(), sku) != missedToGrant_.end()) return;
    missedToGrant_.push_back(sku);
    if (saveLoaded()) {
        grantMissed();
    } else {
        watchForLoad();
    }
}

void IapManager::grantMissedAfterPurchase() {
    // Picks up reports that grantMissed() put back during the purchase. If it succeeded,
    // grantedThisRun_ makes the report drop out; if it timed out, abandoned_ lets the report
    // grant.
    if (!missedToGrant_.empty() && saveLoaded()) grantMissed();
}

void IapManager::watchForLoad() {
    // One check per frame serves the whole queue, so further reports do not add another.
    if (scheduler()->isScheduled(kLoadKey, this)) return;
    scheduler()->schedule(
        [](float) {
            if (!gIap || !saveLoaded()) return;
            // Stopped before granting, since a report put back in this round waits for the end of
            // the purchase, not for the save.
            scheduler()->unschedule(kLoadKey, gIap);
            gIap->grantMissed();
        },
        this, 0.0f, false, kLoadKey);
}

void IapManager::grantMissed() {
    std::vector<std::string> skus;
    // The queue is swapped out because the loop may push ids back into it; growing the vector
    // being walked would invalidate its iterators.
    skus.swap(missedToGrant_);
    bool any = false;
    for (const std::string& sku : skus) {
        const Iap::Purchase* product = findBySku(sku);
        if (!product) {
            engine::log("iap: a missed purchase of unknown %s is dropped", HostText::forLog(sku).c_str());
            continue;
        }
        if (current_ && current_->sku == sku) {
            // Its own answer may grant it; if that purchase fails or times out, the report does.
            missedToGrant_.push_back(sku);
            continue;
        }
        // A purchase of it that timed out is still owed, whatever was granted of it before.
        if (grantedThisRun_.count(sku) && abandoned_.count(sku) == 0) {
            engine::log("iap: %s was granted already; the missed report is dropped", sku.c_str());
            continue;
        }
        // Granted now: a late answer of a purchase of it that timed out does not grant it again.
        abandoned_.erase(sku);
        StatsManager::getInstance()->statsIap(product->key, kPaySuccess, "missed");
        // grant() stands left of the || so that it runs for each product; the other way round, the
        // first success would skip the grants after it.
        any = grant(product->key) || any;
    }
    // One pop-up covers the whole batch, however many products were granted.
    if (any) quorvane::BridgeScreens::showGetItem(quorvane::SceneManager::kTopZ);
}

// --- the host's answers ------------------------------------------------------------------------

extern "C" {

JNIEXPORT void JNICALL Java_org_vantorix_cpp_IapManager_nativePurchaseCallback(JNIEnv* env, jclass, jstring sku,
                                                                               jint state, jstring message) {
    // The Java string references are valid only during this call, so the texts are copied before
    // the task is posted. The task looks up the manager when it runs, not now.
    std::string id = engine::HostCall::stringFromJava(env, sku);
    std::string text = engine::HostCall::stringFromJava(env, message);
    const int code = static_cast<int>(state);
    HostInbox::post([id = std::move(id), code, text = std::move(text)] {
        if (IapManager* iap = IapManager::getInstance()) iap->onPayCallback(id, code, text);
    });
}

JNIEXPORT void JNICALL Java_org_vantorix_cpp_IapManager_nativeMissPurchaseCallback(JNIEnv* env, jclass, jstring sku) {
    std::string id = engine::HostCall::stringFromJava(env, sku);
    // No state travels with the report: grantMissed() handles it as a successful payment.
    HostInbox::post([id = std::move(id)] {
        if (IapManager* iap = IapManager::getInstance()) iap->onMissPayCallback(id);
    });
}

}  // extern "C"
