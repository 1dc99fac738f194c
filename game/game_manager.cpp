// The game manager's life cycle and the game-state machine.
#include "game/game_manager.h"

#include <new>

#include "data/storage_data.h"
#include "data/z_csv_parser.h"
#include "engine/actions.h"
#include "engine/director.h"
#include "game/game_display.h"
#include "game/game_model.h"
#include "game/physics_tool.h"
#include "platform/ads_manager.h"

namespace quorvane {

GameManager* GameManager::_gInstance = nullptr;

// Creates the manager on first use and again after it has been deleted, since the destructor
// clears the pointer. The result is null when the allocation fails.
GameManager* GameManager::getInstance() {
    if (!_gInstance) {
        _gInstance = new (std::nothrow) GameManager();
        if (_gInstance) _gInstance->init();
    }
    return _gInstance;
}

GameManager::GameManager()
    : gameUI_(nullptr),
      gameModel_(nullptr),
      gameType_(GameType::Star),
      currentLevel_(0),
      isOldLevel_(false),
      tipProp_(0),
      failNum_(0),
      reviveAmout_(0),
      gameVideoItem_(NoItem),
      levelVideoItem_(NoItem),
      cat_(nullptr),
      physicsWorld_(nullptr),
      differGridY_(0),
      tipStar_(false),
      tipLucky_(0),
      tipLuckyLimit_(0) {
    onClear(true);
}

GameManager::~GameManager() {
    onClear(false);
    if (_gInstance == this) _gInstance = nullptr;
}

bool GameManager::init() { return true; }

void GameManager::onInit() {
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    const float w = visible.width;
    const float h = visible.height;
    // Inset by half a cell on both sides of the design width, which is centred on the screen.
    // Upwards it runs from 350 to the top edge: a visible height of 1280 leaves 930.
    gameRect_ =
        engine::Rect((w - kDesignWidth) / 2.0f + kCellWidth / 2.0f, 350.0f, kDesignWidth - kCellWidth, h - 350.0f);
    // One cell width taller than the visible area, so it reaches beyond the top edge.
    runRect_ = engine::Rect(0.0f, 0.0f, w, h + kCellWidth);
    visibleRect_ = engine::Rect(0.0f, 0.0f, w, h);
}

// Drops the links to the level's objects without deleting them. With true, as in the constructor,
// the waiting items and the level counters are emptied too; with false, as in the destructor,
// those stay and the shared CSV parser and physics tool are destroyed instead.
void GameManager::onClear(bool all) {
    cat_ = nullptr;
    gameUI_ = nullptr;
    gameModel_ = nullptr;
    physicsWorld_ = nullptr;
    continue_ = false;
    currentLevel_ = 0;
    failNum_ = 0;
    isOldLevel_ = false;
    tipStar_ = false;
    tipLucky_ = 0;
    tipLuckyLimit_ = 0;
    gameState_ = game::Cleared;
    gameVideoItem_ = NoItem;
    levelVideoItem_ = NoItem;
    if (all) {
        items_.clear();
        resetLevelCounters();
        gameType_ = GameType::Star;
    } else {
        ZCsvParser::destroyInstance();
        PhysicsTool::destroyInstance();
    }
}

void GameManager::resetLevelCounters() {
    // Replaced as a whole, so anything put into gameInfo for the coming level has to be set after
    // this call.
    gameInfo = GameInfo();
    bubbleTypes_.clear();
    presetTypes_.clear();
    continue_ = false;
    // Gives back both revives that checkGameOver() allows.
    reviveAmout_ = 0;
    tipProp_ = 0;
    lastType1_ = -1;
    lastType2_ = -1;
    winRecorded_ = false;
    winFirstClear_ = false;
    winStars_ = 0;
    winCrown_ = false;
    winAnimated_ = false;
    sucDone_ = false;
}

// --- game states ----------------------------------------------------------------------------

void GameManager::setGameState(game::State state, float delay) {
    // A request from a display or board that has already gone (a late callback) is dropped.
    if (!gameUI_ || !gameModel_) return;
    // A delayed request leaves gameState_ as it is until the time is up. It does not cancel an
    // earlier one that is still waiting; both arrive in turn.
    if (delay > 0.0f) {
        engine::Node* board = gameModel_->getBubbleParent();
        if (!board) return;
        // The action dies with the board node, so a removed board never delivers the state.
        board->runAction(engine::Sequence::create({engine::DelayTime::create(delay), engine::CallFunc::create([state] {
                                                       // Reads the pointer directly, because getInstance()
                                                       // would create a new manager if the old one were
                                                       // gone by now.
                                                       if (GameManager* manager = GameManager::_gInstance) {
                                                           manager->setGameState(state, 0.0f);
                                                       }
                                                   })}));
        return;
    }
    // Stored before the entry action runs, because that action may set another state, as WorkDone
    // does; storing it afterwards would overwrite the newer one.
    gameState_ = state;
    runEntryAction(state);
}

void GameManager::runEntryAction(game::State state) {
    // Each call re-reads the links: an entry action may end the level it runs in.
    switch (state) {
        case game::SetUp:
            if (gameUI_) gameUI_->onInit();
            if (gameModel_) gameModel_->onInit();
            break;
        case game::Enter:
            if (gameUI_) gameUI_->doEnter();
            break;
        case game::PhysicsLayer:
            if (gameModel_) gameModel_->initBox2dLayer();
            break;
        case game::HelpElf:
            if (gameModel_) gameModel_->initCat();
            break;
        case game::LoadShot:
            if (gameModel_) gameModel_->initShootBubble();
            break;
        case game::Adjust:
        case game::Readjust:
            if (gameModel_) gameModel_->doAdjustBubbleParent(800.0f);
            break;
        case game::Launcher:
            if (gameModel_) gameModel_->initEmitter();
            break;
        case game::GoalIntro:
            if (gameUI_) gameUI_->showTarget();
            break;
        case game::LevelProp:
            if (gameModel_) gameModel_->useLevelProp();
            break;
        case game::Devil:
            if (gameModel_) gameModel_->initDevil();
            break;
        case game::WorkDone:
            if (isWitchLevel()) {
                if (gameModel_) gameModel_->flyDevil();
            } else {
                // Without a devil to move, WorkDone passes straight on to Readjust and does what
                // that state's own entry does. On a witch level the state stays WorkDone while
                // flyDevil() is started.
                gameState_ = game::Readjust;
                if (gameModel_) gameModel_->doAdjustBubbleParent(800.0f);
            }
            break;
        case game::Work:
            if (gameModel_) gameModel_->doWork();
            break;
        case game::Revive:
            gotoRevive();
            break;
        case game::Failed:
            gotoFail();
            break;
        case game::Won:
            gotoSuc();
            break;
        case game::WinAnimation:
            gotoWinAni();
            break;
        case game::DropAll:
            if (gameModel_) gameModel_->dropAllBubbles();
            break;
        case game::ClearRemain:
            remainTypes_.clear();
            break;
        default:
            // Only stored.
            break;
    }
}

// Names the state that should follow but does not enter it; that is left to the caller. The goal
// is tested first, so a last shot that meets it wins: found 6 of 6 with 30 of 30 shots used gives
// WinAnimation. With the goal missed and 29 of 30 used, play goes on.
game::State GameManager::checkGameOver() {
    if (gameInfo.found >= gameInfo.target) {
        if (gameUI_) gameUI_->completeTarget();
        return game::WinAnimation;
    }
    if (gameInfo.shoot > gameInfo.used) return game::Ready;
    // Running out of shots is not enough: the board has to confirm the failure, otherwise the
    // result is Ready. With reviveAmout_ at 0 or 1 a revive is offered, from 2 on the level is
    // failed.
    if (gameModel_ && gameModel_->realFailed()) return reviveAmout_ < 2 ? game::Revive : game::Failed;
    return game::Ready;
}

// Does the work of the SetUp entry but leaves gameState_ unchanged.
void GameManager::onInitGame() {
    if (gameUI_) gameUI_->onInit();
    if (gameModel_) gameModel_->onInit();
}

// --- waiting items and video props ----------------------------------------------------------

void GameManager::addItem(ItemID id, int amount, int source) {
    const std::string name = itemName(id);
    // An id without a name is dropped before it reaches either the storage or the waiting list.
    if (name.empty()) return;
    // The amount is booked in the storage and also noted in items_, where equal names are merged:
    // adding 2 and then 3 leaves one entry of 5.
    StorageData::getInstance()->bonusItem(id, amount, source);
    for (Item& item : items_) {
        if (item.id == name) {
            item.amount += amount;
            return;
        }
    }
    Item item;
    item.id = name;
    item.amount = amount;
    items_.push_back(item);
}

void GameManager::addItem(const Item& item, int source) {
    ItemID id = NoItem;
    // A name that is not known is ignored. Known ones go through the overload by id, so storage
    // and list stay in step.
    if (!findItemID(item.id, id)) return;
    addItem(id, item.amount, source);
}

// Takes an array of entries or a single one. A malformed entry is skipped by itself and the rest
// of the array still counts.
void GameManager::addItem(const rapidjson::Value& items, int source) {
    auto addOne = [this, source](const rapidjson::Value& entry) {
        if (!entry.IsObject()) return;
        auto name = entry.FindMember("id");
        if (name == entry.MemberEnd() || !name->value.IsString()) return;
        ItemID id = NoItem;
        if (!findItemID(std::string(name->value.GetString(), name->value.GetStringLength()), id)) return;
        auto amount = entry.FindMember("amount");
        // A list read from a file only grants: an amount below zero would spend.
        const int given = amount != entry.MemberEnd() && amount->value.IsInt() ? amount->value.GetInt() : 0;
        // A missing, fractional or negative amount arrives here as 0: 2.5 and -3 both add nothing.
        addItem(id, given > 0 ? given : 0, source);
    };
    if (items.IsArray()) {
        for (const rapidjson::Value& entry : items.GetArray()) addOne(entry);
    } else {
        addOne(items);
    }
}

void GameManager::findGameEmptyItem() {
    // A choice already made is kept until resetVideoItem() clears it, so repeated calls don't
    // change the offer.
    if (gameVideoItem_ == NoItem) gameVideoItem_ = StorageData::getInstance()->findEmptyGameProp();
}

// One of the three balls clears just the in-game offer, NoItem clears that and the level offer,
// and any other id changes nothing.
void GameManager::resetVideoItem(ItemID id) {
    if (id == RainbowBall || id == FireBall || id == LightningBall) {
        gameVideoItem_ = NoItem;
    } else if (id == NoItem) {
        gameVideoItem_ = NoItem;
        levelVideoItem_ = NoItem;
    }
}

}  // namespace quorvane
