// The offer countdowns: the lucky draw (free once a calendar day, then for a video every four
// minutes), the balloon supply of the levels, and the starter package (offered for 12 hours,
// withdrawn for 24, offered again until bought).
#include "core/date_time.h"
#include "data/json_tool.h"
#include "data/storage_countdown.h"
#include "data/storage_data.h"
#include "data/store_services.h"
#include "engine/log.h"

namespace quorvane {

namespace {

// The ready balloon that the unlock rule writes.
constexpr double kUnlockedBalloonCurrent = 1200;
constexpr double kUnlockedBalloonEnd = 1440;

bool isLuckyState(int32_t state) { return state == StateFree || state == StateReady || state == StateRunning; }

bool isBalloonState(int32_t state) { return state == StateLocked || state == StateReady || state == StateRunning; }

bool isStarterState(int32_t state) {
    return state == StateLocked || state == StateOffer || state == StateRunning || state == StateWaiting ||
           state == StateNew;
}

int64_t starterPhase(int32_t state) {
    return state == StateRunning ? StorageData::kStarterOfferSeconds : StorageData::kStarterWaitSeconds;
}

void setCoolDown(zone::Timer& timer, int state, int64_t time) {
    timer.state = state;
    timer.current = static_cast<double>(time);
    timer.end = static_cast<double>(countdown::addSeconds(time, StorageData::kCoolDownSeconds));
}

}  // namespace

// --- lucky draw ------------------------------------------------------------------------------

void StorageData::loadLuckyDraw() {
    const std::string text = getStringStorage(LuckyDrawSection);
    const int64_t now = DateTime::SystemTime();
    zone::Timer read = luckyDraw;
    if (!text.empty() && readRecord(JsonTool::formatTimer(read, text), text) && isLuckyState(read.state)) {
        luckyDraw = read;
        updateLuckyDraw(now);
    } else {
        if (!text.empty()) engine::log("storage: the lucky draw does not read; it counts as a new day");
        // A missing record is today's free draw as well; it carries today's date at once.
        setCoolDown(luckyDraw, StateFree, now);
    }
    saveLuckyDraw();
}

void StorageData::updateLuckyDraw(int64_t now) {
    if (DateTime::NewDay(countdown::calendarTime(luckyDraw.current), countdown::clockTime(now))) {
        setCoolDown(luckyDraw, StateFree, now);
    } else {
        // A cool-down whose end passed while the game was away ends at the next tick.
        countdown::moveTo(luckyDraw, now, kCoolDownSeconds);
    }
}

void StorageData::resetLuckyDrawTimer(int state, int64_t time) {
    setCoolDown(luckyDraw, state, time);
    saveLuckyDraw();
}

bool StorageData::needTipLuckyDraw() {
    if (player.level <= 11) return false;
    if (luckyDraw.state == StateFree) return true;
    if (luckyDraw.state != StateReady) return false;
    return StoreServices::video()->isVideoReceived();
}

void StorageData::tickCoolDown(zone::Timer& timer, float dt) {
    if (timer.state != StateRunning) return;
    if (countdown::remaining(timer) < 1) {
        setCoolDown(timer, StateReady, DateTime::SystemTime());
    } else {
        timer.current += dt;
    }
}

void StorageData::tickLuckyDraw(float dt) { tickCoolDown(luckyDraw, dt); }

// --- balloon ---------------------------------------------------------------------------------

void StorageData::loadBalloon() {
    const std::string text = getStringStorage(BalloonSection);
    if (text.empty()) {
        balloon.state = StateLocked;
    } else {
        zone::Timer read = balloon;
        if (readRecord(JsonTool::formatTimer(read, text), text) && isBalloonState(read.state)) {
            balloon = read;
            // A locked balloon has no countdown to move.
            if (balloon.state != StateLocked) updateBalloon(DateTime::SystemTime());
        } else {
            // Ready once its level is reached, as the unlock rule makes it; locked below.
            engine::log("storage: the balloon does not read; it starts over");
            balloon.state = player.level >= kBalloonUnlockLevel ? StateReady : StateLocked;
            balloon.current = kUnlockedBalloonCurrent;
            balloon.end = kUnlockedBalloonEnd;
        }
    }
    saveBalloon();
}

void StorageData::updateBalloon(int64_t now) {
    // A ready balloon still at the times of its unlock was never used: it has no cool-down to
    // serve, and keeps those times so that it still reads unused at the next start.
    if (balloon.state == StateReady && balloon.current == kUnlockedBalloonCurrent && balloon.end == kUnlockedBalloonEnd) {
        return;
    }
    // Its own countdown tells the day of its last use; a new day cools it down first.
    if ((balloon.state == StateReady || balloon.state == StateRunning) &&
        DateTime::NewDay(countdown::calendarTime(balloon.current), countdown::clockTime(now))) {
        balloon.state = StateRunning;
        balloon.end = static_cast<double>(countdown::addSeconds(now, kCoolDownSeconds));
    }
    countdown::moveTo(balloon, now, kCoolDownSeconds);
}

void StorageData::resetBalloonTimer(int state, int64_t time) { setCoolDown(balloon, state, time); }

void StorageData::tickBalloon(float dt) { tickCoolDown(balloon, dt); }

// --- starter package -------------------------------------------------------------------------

void StorageData::loadStarterPack() {
    const std::string text = getStringStorage(StarterPackSection);
    zone::Timer read = starterPack;
    if (!text.empty() && readRecord(JsonTool::formatTimer(read, text), text) && isStarterState(read.state)) {
        starterPack = read;
        // The phase runs on toward its stored end; the time away does not count.
        if (starterPack.state == StateWaiting || starterPack.state == StateRunning) {
            countdown::moveTo(starterPack, DateTime::SystemTime(), starterPhase(starterPack.state));
        }
    } else {
        if (!text.empty()) engine::log("storage: the starter package does not read; it is locked again");
        starterPack.state = StateLocked;
    }
    saveStarterPack();
}

void StorageData::tickStarterPack(float dt) {
    if (starterPack.state == StateWaiting) {
        starterPack.current += dt;
        if (countdown::remaining(starterPack) > 0) return;
        starterPack.state = StateOffer;
        saveStarterPack();
    } else if (starterPack.state == StateRunning) {
        starterPack.current += dt;
        if (countdown::remaining(starterPack) > 0) return;
        resetTimer(starterPack, StateWaiting, kStarterWaitSeconds, 0);
        saveStarterPack();
    }
}

void StorageData::updateStarterPack(int kind, int64_t time) {
    if (time == 0) time = DateTime::SystemTime();
    switch (kind) {
        case StateRunning:
            resetTimer(starterPack, StateRunning, kStarterOfferSeconds, time);
            break;
        case StateWaiting:
            resetTimer(starterPack, StateWaiting, kStarterWaitSeconds, time);
            break;
        case StateOffer:
            starterPack.state = StateOffer;
            break;
        case StateUnset:
            if (starterPack.state == StateWaiting || starterPack.state == StateRunning) {
                starterPack.current = static_cast<double>(time);
            }
            break;
        default:
            break;
    }
    saveStarterPack();
}

}  // namespace quorvane
