// Level files through the game manager's loaders and its cell reader; a file the level check
// accepts is then played for a few hundred frames: the board built from it, shots fired through
// the touch path at angles the bytes choose, every pass of the board's frame run.
#include <rapidjson/document.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "core/root_object.h"
#include "data/storage_data.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/scene.h"
#include "engine/skeletal_factory.h"
#include "fuzz/fuzz_target.h"
#include "game/bubble.h"
#include "game/cat.h"
#include "game/game_manager.h"
#include "game/game_model.h"
#include "game/sight_line.h"
#include "ui/game_ui.h"

namespace {

using namespace quorvane;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kPlayFrames = 400;
constexpr int kEntryFrames = 95;  // the board's build and its slide in

// The in-level display without the screens it would open at the level's end.
class FuzzDisplay : public GameUI {
public:
    static FuzzDisplay* create() {
        auto* display = new FuzzDisplay();
        display->init();
        display->autorelease();
        return display;
    }
    void pushUI(const UiIntent&, UIState) override {}
};

uint32_t hashOf(const uint8_t* data, size_t size) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 16777619u;
    return h;
}

void play(int level, const uint8_t* data, size_t size) {
    GameManager* gm = GameManager::getInstance();
    if (!gm->gotoGame(level)) return;
    engine::Scene* scene = fuzz::platform();
    engine::Director* director = engine::Director::getInstance();
    auto* factory = engine::skeletal::Factory::getInstance();
    for (const char* base : {"dragon/cat/cat", "dragon/emitter/emitter", "dragon/topline/topline"}) {
        factory->loadSkeletonData(std::string(base) + "_ske.json");
    }
    uint32_t h = hashOf(data, size);
    std::srand(h);
    GameModel* board = GameModel::create();
    FuzzDisplay* display = FuzzDisplay::create();
    scene->addChild(board);
    scene->addChild(display);
    gm->setGameModel(board);
    gm->setGameUI(display);
    gm->setGameState(game::SetUp);
    bool touching = false;
    engine::Vec2 aim;
    for (int frame = 0; frame < kPlayFrames; ++frame) {
        // The display's entry would load the first shot.
        if (frame == kEntryFrames && gm->getGameState() == game::Enter) gm->setGameState(game::LoadShot);
        if (touching) {
            director->queueTouchEnded(0, aim);
            touching = false;
        } else if (gm->getGameState() == game::Ready && board->getCat() && board->getCat()->getSightLine()) {
            h = h * 1103515245u + 12345u;
            const float degrees = 31.0f + static_cast<float>((h >> 8) % 118u);
            const engine::Vec2 origin = board->getCat()->getSightLine()->convertToWorldSpace(engine::Vec2(0.0f, 0.0f));
            aim = origin + engine::Vec2(std::cos(degrees * 0.017453292f), std::sin(degrees * 0.017453292f)) * 300.0f;
            director->queueTouchBegan(0, aim);
            touching = true;
        }
        director->step(kFrame);
        display->onUpdate(kFrame);
    }
    gm->setGameModel(nullptr);
    gm->setGameUI(nullptr);
    board->removeFromParentAndCleanup(true);
    display->removeFromParentAndCleanup(true);
    // Out of the level: the next input starts its counters afresh.
    gm->onClear(true);
}

}  // namespace

GLIMWICK_FUZZ_TARGET(level) {
    fuzz::platform();
    // The board's armatures come from the game's assets.
    engine::FileUtils::getInstance().setAssetRoot(GLIMWICK_ASSET_DIR);
    fuzz::writeFile("levels/level_1.json", data, size);
    fuzz::writeFile("levels/level_2.json", data, size);
    GameManager* gm = GameManager::getInstance();
    static const bool initialised = (gm->onInit(), true);
    (void)initialised;
    (void)gm->loadGame("levels/level_1.json");
    if (gm->gotoGame(1)) {
        const rapidjson::Document& doc = gm->getLevelDoc();
        const auto cells = doc.FindMember("data");
        if (cells != doc.MemberEnd() && cells->value.IsArray()) {
            for (const rapidjson::Value& cell : cells->value.GetArray()) {
                if (Bubble* bubble = gm->createBubble(cell)) bubble->returnToPool();
            }
        }
        for (int i = 0; i < 8; ++i) {
            if (Bubble* bubble = gm->randomBubble()) bubble->returnToPool();
        }
        // Level 2: no tutorial screen waits on its first shot.
        play(2, data, size);
    }
    // The pool keeps what was given back; emptied so that nothing outlives the input.
    RootObject::clearPool(0);
    fuzz::endInput();
    return 0;
}
