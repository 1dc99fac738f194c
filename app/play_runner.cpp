#include "app/play_runner.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <chrono>
#include <cstdarg>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <unordered_set>
#include <sys/stat.h>
#include <unistd.h>

#include "app/app_delegate.h"
#include "app/auto_aim.h"
#include "app/guide_player.h"
#include "app/road_runner.h"
#include "app/touch_player.h"
#include "data/storage_data.h"
#include "data/storage_types.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/host_call.h"
#include "engine/settings_store.h"
#include "game/bubble.h"
#include "game/cat.h"
#include "game/emitter.h"
#include "game/game_manager.h"
#include "game/game_model.h"
#include "game/game_types.h"
#include "scene/base_ui.h"
#include "scene/guide_manager.h"
#include "scene/scene_manager.h"
#include "scene/singleton_scene.h"
#include "ui/game_ui.h"

namespace quorvane::play {

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr long kFrameLimit = 100000000L;
constexpr int kTouchId = TouchPlayer::kTouchId;
constexpr Grid2D kNoCell = TouchPlayer::kNoCell;
// How far inside the fan's edges a script's shot is aimed at least, in degrees.
constexpr float kFanEdge = 0.001f;

bool readLong(const char* text, long low, long high, long& out) {
    if (!text || !*text) return false;
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || !end || *end != '\0' || value < low || value > high) return false;
    out = value;
    return true;
}

std::string trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return std::string();
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

const char* stateName(int state) {
    switch (state) {
        case game::Cleared: return "cleared";
        case game::SetUp: return "set up";
        case game::Enter: return "enter";
        case game::PhysicsLayer: return "physics layer";
        case game::HelpElf: return "help elf";
        case game::LoadShot: return "load shot";
        case game::Adjust: return "adjust";
        case game::Launcher: return "launcher";
        case game::GoalIntro: return "goal intro";
        case game::LevelProp: return "level prop";
        case game::Devil: return "devil";
        case game::WorkDone: return "work done";
        case game::Ready: return "ready";
        case game::Shooting: return "shooting";
        case game::Flying: return "flying";
        case game::Readjust: return "readjust";
        case game::Swapping: return "swapping";
        case game::PropArmed: return "prop armed";
        case game::PropGivenUp: return "prop given up";
        case game::Work: return "work";
        case game::Revive: return "revive";
        case game::Failed: return "failed";
        case game::Won: return "won";
        case game::WinAnimation: return "win animation";
        case game::DropAll: return "drop all";
        case game::ClearRemain: return "clear remain";
        default: return "other";
    }
}

// A digest of what a shot leaves: every cell with its kind and cover, the score, the shots used
// and where each shot in flight stands (to 1/100 px). Equal runs give equal digests.
uint32_t boardDigest(GameManager* manager, GameModel* board) {
    uint32_t h = 2166136261u;
    auto mix = [&h](int64_t value) {
        for (int i = 0; i < 8; ++i) {
            h ^= static_cast<uint32_t>((value >> (8 * i)) & 0xff);
            h *= 16777619u;
        }
    };
    if (board) {
        for (const auto& [cell, bubble] : board->getAllBubbles()) {
            mix(cell.x);
            mix(cell.y);
            mix(bubble ? bubble->getType() : -2);
            mix(bubble ? bubble->getOnType() : -2);
        }
        for (const Bubble* shot : board->getRunBubbles()) {
            const engine::Vec2 p = shot->getPosition();
            mix(std::llround(p.x * 100.0f));
            mix(std::llround(p.y * 100.0f));
        }
    }
    mix(manager->gameInfo.score);
    mix(manager->gameInfo.used);
    return h;
}

class Runner {
public:
    Runner(const Options& options, std::FILE* out, std::FILE* err) : options_(options), out_(out), err_(err) {}
    int run();
    // A crown the hub collected, or a grant made, in the frame that opens a screen is told
    // before that screen.
    void beforeShown(int flag) { hub_.beforeShown(flag); }

private:
    void line(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool bootToTitle();
    // A win is written again as its last points come in; the success screen shows what the save
    // holds in the end. False when the frames ran out first.
    bool awaitRecordedWin();
    void printResult(bool won);
    int openLevel();
    int playFromStartScreen();
    int onToEndScreen();
    // After a level of the road: Next or Quit, the hub, and the next level's start screen, or
    // the end of the road on the hub. kOnTheRoad when the next level is being played.
    int onTheRoad(bool won);
    void startLevel(int level);
    static constexpr int kOnTheRoad = -1;
    // Presses, drags to the angle (or, with choose, sweeps the fan first) and releases.
    void shoot(float degrees, bool choose);
    void swap();
    bool armProp(int prop);
    // A tutorial screen waiting on top is confirmed as a player would: a tap on its button.
    bool confirmTutorial();
    void watchState();
    bool ended() const;
    void step();
    unsigned long long frame() const { return director_ ? director_->getTotalFrames() : 0ULL; }

    const Options& options_;
    std::FILE* out_;
    std::FILE* err_;
    engine::Director* director_ = nullptr;
    TouchPlayer player_{[this] { step(); }};
    int level_ = 0;  // the level being played
    int played_ = 0;  // levels of the road played, and won
    int won_ = 0;
    int lastState_ = game::Cleared - 1;
    int shots_ = 0;
    size_t scriptAt_ = 0;
    long frames_ = 0;
    int waitFrames_ = 0;
    bool inLevel_ = false;  // the level has been asked for: the frames the figures count
    bool unlocked_ = true;  // the save records this level's result
    bool swapTried_ = false;  // the launcher has swapped for the shot being aimed
    bool settling_ = false;   // a shot is on its way; reported when the board waits again
    // What the board lets go of while a shot settles, each bubble once: seen in its pop lists
    // or among its falling bubbles.
    std::unordered_set<const Bubble*> popped_;
    std::unordered_set<const Bubble*> dropped_;
    void startSettling();
    void watchSettling();
    void reportSettled();
    std::vector<AimCell> sweep_;  // what the aim line marked across the last sweep
    // A shot of the guide player's: counted and reported as the player's own.
    void countGuidedShot(int colour, const std::string& aim);
    GuidePlayer guidePlayer_{kTouchId,
                             {[this] { step(); }, [this](const std::string& text) { line("%s", text.c_str()); },
                              [this](int colour, const std::string& aim) { countGuidedShot(colour, aim); }}};
    HubPlayer hub_{player_,
                   {[this] { step(); }, [this](const std::string& text) { line("%s", text.c_str()); },
                    [this] { return frames_ >= options_.maxFrames; }, [this] { return guidePlayer_.follow(false); }}};
};

void Runner::line(const char* format, ...) {
    std::fprintf(out_, "glimwick: frame %llu: ", frame());
    va_list args;
    va_start(args, format);
    std::vfprintf(out_, format, args);
    va_end(args);
    std::fputc('\n', out_);
}

void Runner::step() {
    if ((options_.worstFrameSeconds || options_.levelSeconds) && inLevel_) {
        const auto start = std::chrono::steady_clock::now();
        director_->step(kFrame);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (options_.worstFrameSeconds && seconds > *options_.worstFrameSeconds) *options_.worstFrameSeconds = seconds;
        if (options_.levelSeconds) *options_.levelSeconds += seconds;
    } else {
        director_->step(kFrame);
    }
    ++frames_;
    if (options_.framesPlayed && inLevel_) ++*options_.framesPlayed;
    if (settling_) watchSettling();
}

void Runner::startSettling() {
    settling_ = true;
    popped_.clear();
    dropped_.clear();
}

void Runner::watchSettling() {
    const GameModel* board = GameManager::getInstance()->getGameModel();
    if (!board) return;
    for (const Bubble* b : board->getDelayPopBubbles()) popped_.insert(b);
    for (const Bubble* b : board->getPopBubbles()) popped_.insert(b);
    for (const Bubble* b : board->getDropBubbles()) dropped_.insert(b);
}

bool Runner::bootToTitle() {
    glimwick_app_init(nullptr);
    AppDelegate* app = glimwickAppDelegate();
    if (!app || !app->run()) return false;
    director_ = engine::Director::getInstance();
    SceneManager* screens = SceneManager::getInstance();
    // The boot screen's stages, then the title.
    for (int i = 0; i < 600; ++i) {
        step();
        BaseUI* top = screens->getTopUI();
        if (top && top->getUIFlag() == MainFlag && top->isTouchAvailable()) return true;
    }
    return false;
}

int Runner::openLevel() {
    SceneManager* screens = SceneManager::getInstance();
    if ((options_.fromTitle || options_.road) && StorageData::getInstance()->getUnlockLevel() == 1) {
        // A fresh save: a tap on the title takes the player straight into level 1.
        BaseUI* title = screens->getTopUI();
        engine::Node* start = title ? title->findChildByNameDepthFirst("StartBtn") : nullptr;
        const engine::Vec2 at = start ? start->convertToWorldSpaceAR(engine::Vec2()) : engine::Vec2(405.0f, 400.0f);
        player_.tap(at);
        if (screens->isChangingUI()) return kEnded;
        line("the title did not open level 1");
        return kNoLevel;
    }
    // A returning player's road starts on the hub, at the level it offers.
    if (options_.road) level_ = StorageData::getInstance()->getUnlockLevel();
    if (options_.fromStart || options_.road) return playFromStartScreen();
    if (!GameManager::getInstance()->gotoGame(options_.level)) {
        std::fprintf(err_, "glimwick: level file levels/level_%d.json cannot be loaded\n", options_.level);
        return kNoLevel;
    }
    screens->changeUI(TransitionFlag, MainFlag, GameFlag);
    return kEnded;
}

// The level's start screen over the hub, and a tap on Play: a heart flies, and the transition
// carries the player into the level.
int Runner::playFromStartScreen() {
    SceneManager* screens = SceneManager::getInstance();
    BaseUI* start = hub_.startScreen(level_);
    if (!start) {
        std::fprintf(err_, "glimwick: the level start screen cannot be made\n");
        return kNoLevel;
    }
    // Held: the screen closes itself once the level starts.
    start->retain();
    std::shared_ptr<BaseUI> hold(start, [](BaseUI* ui) { ui->release(); });
    bool tapped = false;
    for (int i = 0; i < 1800; ++i) {
        if (screens->isChangingUI()) return kEnded;
        const BaseUI* top = screens->getTopUI();
        if (top && top->getUIFlag() == HeartFlag) {
            std::fprintf(err_, "glimwick: no heart to play level %d\n", level_);
            return kNoHeart;
        }
        // Back to touches after Play without a change of place: the level did not load.
        if (tapped && top == start && start->isTouchAvailable()) {
            std::fprintf(err_, "glimwick: level file levels/level_%d.json cannot be loaded\n", level_);
            return kNoLevel;
        }
        // The start screen's own guide (the bonus box, then Play) is followed as a player would.
        if (guidePlayer_.follow(false)) continue;
        if (!tapped && start->isTouchAvailable()) {
            if (!player_.tapWidget(start, "PlayBtn")) {
                line("the start screen of level %d takes no tap on Play", level_);
                return kNoLevel;
            }
            tapped = true;
            line("play on the start screen of level %d", level_);
            continue;
        }
        step();
    }
    std::fprintf(err_, "glimwick: the start screen did not start level %d\n", level_);
    return kNoLevel;
}

// From the result on through the screens the player meets: the tally and the success
// screen, or the revive offer (declined) and the fail screen.
int Runner::onToEndScreen() {
    SceneManager* screens = SceneManager::getInstance();
    GameManager* manager = GameManager::getInstance();
    bool declined = false;
    while (frames_ < options_.maxFrames) {
        watchState();
        BaseUI* top = screens->getTopUI();
        const int flag = top ? top->getUIFlag() : NoneFlag;
        if (top && top->isTouchAvailable()) {
            if (flag == SuccessFlag) {
                if (!options_.road) {
                    line("ends on SuccessUI (%d): %d stars, score %d", flag, manager->gameInfo.stars,
                         manager->gameInfo.score);
                }
                return kEnded;
            }
            if (flag == FailFlag) {
                if (!options_.road) line("ends on FailUI (%d): failure %d of the level", flag, manager->getFailNum());
                return kEnded;
            }
            // A card over the success screen (the reward of a prop guide) is confirmed.
            if (flag == RewardItemFlag && player_.tapWidget(top, "ConfirmBtn")) {
                line("reward card confirmed");
                continue;
            }
            if (flag == RelifeFlag && !declined && player_.tapWidget(top, "ExitBtn")) {
                declined = true;
                line("revive declined");
                continue;
            }
        }
        step();
    }
    line("out of frames: %ld frames passed, the level's end screens did not come", frames_);
    return kOutOfFrames;
}

void Runner::startLevel(int level) {
    level_ = level;
    lastState_ = game::Cleared - 1;
    shots_ = 0;
    scriptAt_ = 0;
    waitFrames_ = 0;
    swapTried_ = false;
    settling_ = false;
}

int Runner::onTheRoad(bool won) {
    const int end = onToEndScreen();
    if (end != kEnded) return end;
    ++played_;
    won_ += won ? 1 : 0;
    BaseUI* top = SceneManager::getInstance()->getTopUI();
    const bool success = top && top->getUIFlag() == SuccessFlag;
    line(success ? "next on the success screen" : "quit on the fail screen");
    if (!player_.tapWidget(top, success ? "NextBtn" : "QuitBtn")) {
        line("the %s screen takes no tap on %s", success ? "success" : "fail", success ? "Next" : "Quit");
        return kOutOfFrames;
    }
    HubPlayer::Rest rest = hub_.reachHub() ? hub_.settle() : HubPlayer::Rest::Stuck;
    if (played_ >= options_.levels && rest == HubPlayer::Rest::StartScreen) rest = hub_.closeStartScreen();
    if (rest == HubPlayer::Rest::Stuck) {
        line("out of frames: %ld frames passed, the %s did not come to rest", frames_, options_.home == MapFlag ? "map" : "hub");
        return kOutOfFrames;
    }
    if (played_ >= options_.levels) {
        const int open = HubPlayer::startLevel(SceneManager::getInstance()->getTopUI());
        const UIFlag home = options_.home;
        const char* place = SceneManager::layoutName(home);
        if (rest == HubPlayer::Rest::StartScreen && open) {
            line("ends on %s (%d): %d levels played, %d won, %d lost; the start screen of level %d stays open, %s", place,
                 home, played_, won_, played_ - won_, open,
                 GuideManager::getInstance()->isGuiding(-1) ? "its guide holds it" : "its Exit does not close it");
        } else {
            line("ends on %s (%d): %d levels played, %d won, %d lost", place, home, played_, won_, played_ - won_);
        }
        return kEnded;
    }
    // The level the queue opened, or the one the resting hub offers.
    const int next = rest == HubPlayer::Rest::StartScreen ? HubPlayer::startLevel(SceneManager::getInstance()->getTopUI())
                                                          : StorageData::getInstance()->getUnlockLevel();
    startLevel(next);
    const int opened = playFromStartScreen();
    if (opened != kEnded) return opened;
    // The game manager holds the last level's result until the new board is set up.
    while (ended() && frames_ < options_.maxFrames) step();
    return kOnTheRoad;
}

void Runner::watchState() {
    const int state = GameManager::getInstance()->getGameState();
    if (state == lastState_) return;
    lastState_ = state;
    line("state %d (%s)", state, stateName(state));
}

// The level's result is decided once the game manager starts the win sequence (the goal is
// met) or offers the revive or fails the level (no shots left).
bool isWon(int state) { return state == game::WinAnimation || state == game::Won; }

bool Runner::awaitRecordedWin() {
    const SingletonScene* scene = SceneManager::getInstance()->getSingletonScene();
    auto successShown = [scene] {
        if (!scene) return false;
        for (const BaseUI* ui : scene->getUIStack()) {
            if (ui->getUIFlag() == SuccessFlag) return true;
        }
        return false;
    };
    while (!successShown()) {
        if (frames_ >= options_.maxFrames) return false;
        step();
        watchState();
    }
    return true;
}

void Runner::printResult(bool won) {
    GameManager* manager = GameManager::getInstance();
    const GameInfo& info = manager->gameInfo;
    std::string note;
    if (!unlocked_) {
        note = ", not recorded: level " + std::to_string(level_) +
               " is not unlocked in this save (the highest unlocked level is " +
               std::to_string(StorageData::getInstance()->getUnlockLevel()) + ")";
    }
    // A win: the stars and score recorded last. A loss earns no stars, whatever the meter reached.
    line("result: %s, %d stars, score %d, %d shots used, goal %d/%d, %ld frames%s", won ? "won" : "lost",
         won ? manager->getRecordedStars() : 0, info.score, info.used, info.found, info.target, frames_, note.c_str());
}

bool Runner::ended() const {
    const int state = GameManager::getInstance()->getGameState();
    return isWon(state) || state == game::Failed || state == game::Revive;
}

void Runner::shoot(float degrees, bool choose) {
    GameManager* manager = GameManager::getInstance();
    GameModel* board = manager->getGameModel();
    engine::Vec2 origin;
    if (!TouchPlayer::aimOrigin(board, origin)) return;
    Bubble* held = board->getCat()->getBubble();
    const int colour = held ? held->getType() : -1;
    player_.press(origin, degrees);
    if (choose) {
        // A sweep across the fan: the aim whose marked cell hits the devil or else touches most
        // bubbles of the shot's colour; ties go to the steeper shot.
        sweep_.clear();
        for (float d = 31.5f; d <= 148.5f; d += 3.0f) {
            const Grid2D cell = player_.drag(origin, d);
            if (cell != kNoCell) sweep_.push_back({d, cell});
        }
        Emitter* emitter = board->getEmitter();
        const Bubble* next = emitter ? emitter->getBubbleOne() : nullptr;
        const int nextColour = next ? next->getType() : -1;
        int bestScore = -1;
        degrees = bestAim(board, sweep_, colour, nextColour, bestScore, degrees);
        // The launcher swaps (the drag goes back below the fan: no shot) when the next bubble
        // would hit the devil and this one cannot, would pop a group where this one cannot, or
        // would join one where this one finds nothing of its colour.
        if (!swapTried_ && next && nextColour != colour && bestScore < kHitScore) {
            int nextScore = -1;
            bestAim(board, sweep_, nextColour, colour, nextScore, degrees);
            if (worthSwapping(bestScore, nextScore)) {
                player_.drag(origin, -90.0f);
                player_.release(origin, -90.0f);
                swapTried_ = true;
                swap();
                return;
            }
        }
    }
    const Grid2D landing = player_.drag(origin, degrees);
    const bool fired = player_.release(origin, degrees);
    if (!fired) {
        line("aim at %.1f not taken", degrees);
        return;
    }
    ++shots_;
    swapTried_ = false;
    line("shot %d: angle %.1f, landing cell (%d, %d), colour %d", shots_, degrees, landing.x, landing.y, colour);
    startSettling();
}

void Runner::reportSettled() {
    if (!settling_) return;
    watchSettling();
    settling_ = false;
    GameManager* manager = GameManager::getInstance();
    const uint32_t digest = boardDigest(manager, manager->getGameModel());
    if (options_.digests) options_.digests->push_back(digest);
    line("shot %d settled: %zu popped, %zu dropped, score %d, board %08x", shots_, popped_.size(), dropped_.size(),
         manager->gameInfo.score, static_cast<unsigned>(digest));
}

void Runner::countGuidedShot(int colour, const std::string& aim) {
    ++shots_;
    swapTried_ = false;
    line("shot %d: guided at %s, colour %d", shots_, aim.c_str(), colour);
    startSettling();
}

void Runner::swap() {
    GameModel* board = GameManager::getInstance()->getGameModel();
    engine::Node* emitter = board ? board->findChildByNameDepthFirst("Emitter") : nullptr;
    if (!emitter) {
        line("swap: no launcher");
        return;
    }
    const engine::Vec2 at = emitter->convertToWorldSpaceAR(engine::Vec2());
    player_.tap(at);
    line("swap");
}

bool Runner::armProp(int prop) {
    GameManager* manager = GameManager::getInstance();
    auto* display = dynamic_cast<GameUI*>(manager->getGameUI());
    engine::Node* slot = display ? display->findPropSlot(static_cast<ItemID>(prop)) : nullptr;
    engine::Node* widget = slot ? slot->findChildByNameDepthFirst("Prop") : nullptr;
    if (!widget) {
        line("prop %s: no slot", itemName(prop).c_str());
        return false;
    }
    const engine::Vec2 at = widget->convertToWorldSpaceAR(engine::Vec2());
    player_.tap(at);
    line("prop %s", itemName(prop).c_str());
    return true;
}

bool Runner::confirmTutorial() {
    BaseUI* top = SceneManager::getInstance()->getTopUI();
    if (!top || top->getUIFlag() != TutorialFlag || !top->isTouchAvailable()) return false;
    engine::Node* confirm = top->findChildByNameDepthFirst("ConfirmBtn");
    if (!confirm) return false;
    const engine::Vec2 at = confirm->convertToWorldSpaceAR(engine::Vec2());
    player_.tap(at);
    line("tutorial confirmed");
    return true;
}

int Runner::run() {
    if (!bootToTitle()) {
        std::fprintf(err_, "glimwick: the game did not reach its title\n");
        return kNoLevel;
    }
    SceneManager::getInstance()->setHomeFlag(options_.home);
    hub_.setHome(options_.home);
    // Seeded once the boot is done: what the boot draws (a new save's magic school) depends on the
    // save, and must not move the level's draws.
    std::srand(options_.seed);
    level_ = options_.level;
    // Only a level the player has reached has its result written, and only such a level's start
    // screen opens from the hub; the road plays only levels the hub offers.
    StorageData* storage = StorageData::getInstance();
    const int state = storage->getLevel(level_).state;
    unlocked_ = options_.road || (state != StateLocked && state != StateUnset);
    if (options_.fromStart && !unlocked_) {
        std::fprintf(err_, "glimwick: level %d is not unlocked in this save; the highest unlocked level is %d\n",
                     level_, storage->getUnlockLevel());
        return kBadArgs;
    }
    // The road's player also answers the hub's tips (the lucky draw, the daily reward).
    hub_.answerTips(options_.road);
    const int opened = openLevel();
    if (opened != kEnded) return opened;
    inLevel_ = true;

    while (frames_ < options_.maxFrames) {
        watchState();
        if (ended()) {
            reportSettled();
            const bool won = isWon(GameManager::getInstance()->getGameState());
            if (won && !awaitRecordedWin()) {
                line("out of frames: %ld frames passed, the won level's success screen did not come", frames_);
                return kOutOfFrames;
            }
            printResult(won);
            guidePlayer_.afterResult(won);
            if (options_.road) {
                const int next = onTheRoad(won);
                if (next == kOnTheRoad) continue;
                return next;
            }
            return options_.fromStart ? onToEndScreen() : kEnded;
        }
        if (confirmTutorial()) continue;
        GameManager* manager = GameManager::getInstance();
        GameModel* board = manager->getGameModel();
        const bool ready = manager->getGameState() == game::Ready && board && board->getCat() &&
                           board->getCat()->getBubble() && manager->getGameUI() &&
                           manager->getGameUI()->isTouchAvailable();
        if (ready) reportSettled();
        const bool playing = options_.automatic || !options_.script.empty();
        if (playing && guidePlayer_.follow(ready)) continue;
        if (ready && waitFrames_ <= 0) {
            if (!options_.script.empty()) {
                if (scriptAt_ < options_.script.size()) {
                    const ScriptStep& next = options_.script[scriptAt_++];
                    // The finger's position resolves no finer: an angle a hair inside an edge
                    // would be read outside the fan.
                    if (next.kind == ScriptStep::Kind::Angle) {
                        shoot(std::clamp(next.degrees, kFanLow + kFanEdge, kFanHigh - kFanEdge), false);
                    }
                    if (next.kind == ScriptStep::Kind::Swap) swap();
                    if (next.kind == ScriptStep::Kind::Prop) armProp(next.prop);
                    waitFrames_ = 2;
                    continue;
                }
            } else if (options_.automatic) {
                shoot(90.0f, true);
                waitFrames_ = 2;
                continue;
            }
        }
        if (waitFrames_ > 0) --waitFrames_;
        step();
    }
    watchState();
    line("out of frames: %ld frames passed, %d shots, the level did not end", frames_, shots_);
    return kOutOfFrames;
}

}  // namespace

bool parseScriptLine(const std::string& raw, ScriptStep& step) {
    const std::string text = trim(raw);
    if (text == "swap") {
        step.kind = ScriptStep::Kind::Swap;
        return true;
    }
    for (ItemID id : {RainbowBall, FireBall, LightningBall}) {
        if (text == itemName(id)) {
            step.kind = ScriptStep::Kind::Prop;
            step.prop = id;
            return true;
        }
    }
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const float degrees = std::strtof(text.c_str(), &end);
    if (errno != 0 || !end || *end != '\0' || !std::isfinite(degrees) || degrees <= kFanLow || degrees >= kFanHigh) {
        return false;
    }
    step.kind = ScriptStep::Kind::Angle;
    step.degrees = degrees;
    return true;
}

bool readScript(const std::string& path, std::vector<ScriptStep>& steps, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "script " + path + " cannot be read";
        return false;
    }
    std::string text;
    int number = 0;
    steps.clear();
    while (std::getline(in, text)) {
        ++number;
        const std::string line = trim(text);
        if (line.empty() || line[0] == '#') continue;
        ScriptStep step;
        if (!parseScriptLine(line, step)) {
            error = "script " + path + " line " + std::to_string(number) + ": \"" + line +
                    "\" is not an angle of the launcher's fan (between 30 and 150 degrees), swap or a prop name";
            return false;
        }
        steps.push_back(step);
    }
    if (steps.empty()) {
        error = "script " + path + " holds no shots";
        return false;
    }
    return true;
}

bool parseArgs(int argc, const char* const* argv, Options& options, std::string& error) {
    bool levelGiven = false;
    bool levelsGiven = false;
    bool homeGiven = false;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        long number = 0;
        if (arg == "--auto") {
            options.automatic = true;
        } else if (arg == "--from-start") {
            options.fromStart = true;
        } else if (arg == "--road") {
            options.road = true;
        } else if (arg == "--home") {
            const std::string place = value ? value : "";
            if (place != "map" && place != "hub") {
                error = "--home takes hub or map";
                return false;
            }
            ++i;
            options.home = place == "map" ? MapFlag : FarmFlag;
            homeGiven = true;
        } else if (arg == "--levels") {
            if (!value || !readLong(value, 1, 10000, number)) {
                error = "--levels takes a number of levels from 1";
                return false;
            }
            ++i;
            options.levels = static_cast<int>(number);
            levelsGiven = true;
        } else if (arg == "--level" || arg == "--seed" || arg == "--max-frames" || arg == "--script" ||
                   arg == "--save" || arg == "--assets") {
            if (!value) {
                error = arg + " needs a value";
                return false;
            }
            ++i;
            if (arg == "--script") {
                options.scriptPath = value;
            } else if (arg == "--assets") {
                struct stat info {};
                if (stat(value, &info) != 0 || !S_ISDIR(info.st_mode)) {
                    error = std::string("--assets ") + value + " is not a folder";
                    return false;
                }
                char* full = realpath(value, nullptr);
                options.assetsDir = full ? full : value;
                std::free(full);
            } else if (arg == "--save") {
                std::error_code made;
                std::filesystem::create_directories(value, made);
                struct stat info {};
                if (stat(value, &info) != 0 || !S_ISDIR(info.st_mode) || access(value, W_OK) != 0) {
                    error = std::string("--save ") + value + " is not a folder the game can write" +
                            (made ? " (" + made.message() + ")" : std::string());
                    return false;
                }
                options.saveDir = value;
            } else if (arg == "--level") {
                if (!readLong(value, 1, 100000, number)) {
                    error = "--level takes a level number from 1";
                    return false;
                }
                options.level = static_cast<int>(number);
                levelGiven = true;
            } else if (arg == "--seed") {
                if (!readLong(value, 0, 4294967295L, number)) {
                    error = "--seed takes a whole number from 0";
                    return false;
                }
                options.seed = static_cast<unsigned>(number);
            } else {
                if (!readLong(value, 1, kFrameLimit, number)) {
                    error = "--max-frames takes a number of frames from 1";
                    return false;
                }
                options.maxFrames = number;
            }
        } else {
            error = "unknown argument " + arg;
            return false;
        }
    }
    if (levelsGiven && !options.road) {
        error = "--levels needs --road";
        return false;
    }
    if (homeGiven && !options.road && !options.fromStart) {
        error = "--home needs --road or --from-start";
        return false;
    }
    if (options.road && (levelGiven || options.fromStart)) {
        error = "--road starts at the title and takes no --level or --from-start";
        return false;
    }
    if (options.fromStart && !levelGiven) {
        error = "--from-start needs --level";
        return false;
    }
    if (options.automatic && !options.scriptPath.empty()) {
        error = "--auto and --script exclude each other";
        return false;
    }
    // Without a level the run is the game's main job: the title's tap into level 1, played
    // by the automatic player.
    if (!levelGiven) {
        options.fromTitle = true;
        options.level = 1;
        if (options.scriptPath.empty()) options.automatic = true;
    }
    if (!options.scriptPath.empty() && !readScript(options.scriptPath, options.script, error)) return false;
    return true;
}

int run(const Options& options, std::FILE* out, std::FILE* err) {
    engine::FileUtils& files = engine::FileUtils::getInstance();
    std::string saveDir = options.saveDir;
    // A run without --save plays on a fresh save in a folder of its own, gone again at the end.
    std::string temporary;
    const std::string writable = files.peekWritablePath();
    if (saveDir.empty()) {
        std::error_code error;
        std::filesystem::path base = std::filesystem::temp_directory_path(error);
        if (error) base = "/tmp";
        std::string pattern = (base / "glimwick-play-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::fprintf(err, "glimwick: no temporary save folder in %s\n", base.c_str());
            return kNoLevel;
        }
        saveDir = temporary = pattern;
    }
    files.setAssetRoot(GLIMWICK_ASSET_DIR);
    const std::vector<std::string> searchPaths = files.getSearchPaths();
    if (!options.assetsDir.empty()) files.addSearchPath(options.assetsDir, true);
    files.setWritablePath(saveDir);
    engine::SettingsStore::setFilePath(saveDir + "/" + engine::SettingsStore::kFileName);
    const char* removed = temporary.empty() ? "" : " (removed at the end)";
    if (options.road) {
        std::fprintf(out, "glimwick: play the road of %d levels%s, seed %u, save in %s%s\n", options.levels,
                     options.home == MapFlag ? " with the map as home" : "", options.seed, saveDir.c_str(), removed);
    } else {
        std::fprintf(out, "glimwick: play level %d, seed %u, save in %s%s\n", options.level, options.seed,
                     saveDir.c_str(), removed);
    }

    Runner runner(options, out, err);
    SingletonScene::setStackListener([out, &runner](const SingletonScene::StackChange& change) {
        const engine::Director* d = engine::Director::peekInstance();
        if (change.kind != SingletonScene::StackChange::Kind::Pushed) return;
        runner.beforeShown(change.flag);
        std::fprintf(out, "glimwick: frame %llu: shows %s (%d)\n",
                     static_cast<unsigned long long>(d ? d->getTotalFrames() : 0), change.name.c_str(), change.flag);
    });
    const int code = runner.run();
    Java_org_vantorix_cpp_AppActivity_jniEnd(nullptr, nullptr);
    glimwickAppRelease();
    SingletonScene::setStackListener(nullptr);
    engine::Director::destroyInstance();
    if (!temporary.empty()) {
        // Nothing may write into the folder, or make it again, once it is gone.
        engine::SettingsStore::setFilePath(std::string());
        files.setWritablePath(writable);
        std::error_code error;
        std::filesystem::remove_all(temporary, error);
        if (error) {
            std::fprintf(err, "glimwick: the temporary save %s stays: %s\n", temporary.c_str(),
                         error.message().c_str());
        }
    }
    files.setSearchPaths(searchPaths);
    return code;
}

int main(int argc, const char* const* argv) {
    Options options;
    std::string error;
    if (!parseArgs(argc, argv, options, error)) {
        std::fprintf(stderr, "glimwick play: %s\n", error.c_str());
        std::fprintf(stderr,
                     "usage: glimwick play [--level N [--from-start] | --road [--levels K]] [--home hub|map] [--seed S] "
                     "[--auto | --script FILE] [--max-frames F] [--save DIR] [--assets DIR]\n");
        return kBadArgs;
    }
    return run(options, stdout, stderr);
}

}  // namespace quorvane::play
