// Level files through the game manager's loaders and its cell reader.
#include <rapidjson/document.h>

#include "core/root_object.h"
#include "data/storage_data.h"
#include "fuzz/fuzz_target.h"
#include "game/bubble.h"
#include "game/game_manager.h"

GLIMWICK_FUZZ_TARGET(level) {
    using namespace quorvane;
    fuzz::platform();
    fuzz::writeFile("levels/level_1.json", data, size);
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
    }
    // The pool keeps what was given back; emptied so that nothing outlives the input.
    RootObject::clearPool(Bubble::getTypeIndex());
    fuzz::endInput();
    return 0;
}
