// The reward boxes: the star box counts the stars of won levels, the crown box the collected
// crowns; each walks through the tiers of its table, full when its count reaches the tier's
// target.
#include <algorithm>
#include <limits>

#include "data/json_tool.h"
#include "data/local_data.h"
#include "data/storage_data.h"
#include "engine/log.h"

namespace quorvane {

namespace {

const rapidjson::Value& tierAt(const rapidjson::Value& tiers, int index) {
    static const rapidjson::Value kNone;
    if (!tiers.IsArray() || index < 0 || static_cast<rapidjson::SizeType>(index) >= tiers.Size()) return kNone;
    return tiers[static_cast<rapidjson::SizeType>(index)];
}

bool namesTier(const rapidjson::Value& tiers, int index) { return tierAt(tiers, index).IsObject(); }

const rapidjson::Value& rewardsOf(const rapidjson::Value& tier) {
    static const rapidjson::Value kNone;
    if (!tier.IsObject()) return kNone;
    auto it = tier.FindMember("reward");
    return it == tier.MemberEnd() ? kNone : it->value;
}

void takeTier(zone::RewardBox& box, const rapidjson::Value& tier, int index) {
    box.index = index;
    box.target_amount = JsonTool::GetInt(tier, "target_amount", 0);
    box.base_amount = JsonTool::GetInt(tier, "base_amount", 0);
    JsonTool::formatItems(rewardsOf(tier), box.rewards);
}

int64_t lowest(const rapidjson::Value& tier) {
    return static_cast<int64_t>(JsonTool::GetInt(tier, "target_amount", 0)) - JsonTool::GetInt(tier, "base_amount", 0);
}

}  // namespace

const rapidjson::Value& StorageData::rewardTiers(BoxId id) {
    static const rapidjson::Value kNone;
    const LocalData* local = LocalData::getInstance();
    const rapidjson::Document& doc = id == CrownBox ? local->getCrownRewardDoc() : local->getStarRewardDoc();
    if (!doc.IsObject()) return kNone;
    auto it = doc.FindMember("rewards");
    return it == doc.MemberEnd() ? kNone : it->value;
}

void StorageData::settleRewardBox(zone::RewardBox& box, const rapidjson::Value& tiers) {
    // Past the last tier there is nothing to claim: a full box would open empty for ever.
    if (!namesTier(tiers, box.index)) {
        box.state = StateRunning;
        return;
    }
    if (box.state != StateReady) box.state = box.amount >= box.target_amount ? StateReady : StateRunning;
}

void StorageData::initRewardBox(zone::RewardBox& box, BoxId id) {
    const int section = id == CrownBox ? CrownBoxSection : StarBoxSection;
    const std::string text = getStringStorage(section);
    zone::RewardBox read;
    if (!text.empty() && readRecord(JsonTool::formatStarReward(read, text), text)) {
        box.state = read.state;
        box.index = read.index;
        if (box.index < 0) {
            engine::log("storage: the %s box names the tier %d; it starts at the first",
                        id == CrownBox ? "crown" : "star", box.index);
            box.index = 0;
            box.state = StateRunning;
        }
    } else {
        if (!text.empty()) {
            engine::log("storage: the %s box does not read; it starts at the first tier",
                        id == CrownBox ? "crown" : "star");
        }
        box.state = StateRunning;
        box.index = 0;
    }
    box.rewards.clear();
    updateRewardBoxOther(box, id);
    settleRewardBox(box, rewardTiers(id));
    saveRewardBox(id);
}

void StorageData::updateRewardBoxOther(zone::RewardBox& box, BoxId id) {
    const rapidjson::Value& tiers = rewardTiers(id);
    const rapidjson::Value& first = tierAt(tiers, box.index);
    if (!first.IsObject()) return;
    takeTier(box, first, box.index);
    if (id != CrownBox) return;

    // The crown box follows the crowns collected: find the tier whose range holds the count.
    const int64_t amount = box.amount;
    if (amount >= lowest(first) && amount <= box.target_amount) return;
    int lo = 0;
    int hi = box.index;
    if (amount > box.target_amount) {
        lo = box.index;
        hi = static_cast<int>(tiers.Size()) - 1;
    }
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const rapidjson::Value& tier = tiers[static_cast<rapidjson::SizeType>(mid)];
        if (amount > JsonTool::GetInt(tier, "target_amount", 0)) {
            lo = mid + 1;
        } else if (amount < lowest(tier)) {
            hi = mid - 1;
        } else {
            // The box pays the rewards of the tier it found.
            takeTier(box, tier, mid);
            return;
        }
    }
    // No tier holds the count (more crowns than the last target, or a gap): the tier read first
    // stays.
}

void StorageData::updateRewardBox(BoxId id, int n) {
    zone::RewardBox& box = *getRewardBox(id);
    const int64_t sum = static_cast<int64_t>(box.amount) + n;
    box.amount = static_cast<int32_t>(std::clamp<int64_t>(sum, 0, std::numeric_limits<int32_t>::max()));
    if (id == StarBox && n > 0) {
        addToStarPool(n);
        saveFlowerRoom();
    }
    settleRewardBox(box, rewardTiers(id));
}

void StorageData::receiveRewardBox(BoxId id) {
    zone::RewardBox& box = *getRewardBox(id);
    const rapidjson::Value& tiers = rewardTiers(id);
    // A claim past the last tier leaves the box there.
    if (namesTier(tiers, box.index)) box.index += 1;
    box.state = StateRunning;
    box.rewards.clear();
    updateRewardBoxOther(box, id);
    settleRewardBox(box, tiers);
    saveRewardBox(id);
}

}  // namespace quorvane
