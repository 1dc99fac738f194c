// The configuration tables: the text stands for every table file the configuration loads,
// through its load stages, its indexes and its getters.
#include <string>

#include "data/local_data.h"
#include "data/storage_data.h"
#include "fuzz/fuzz_target.h"

namespace {

// Paths relative to the scratch folder. As that folder is searched first, these copies are found
// ahead of other files of the same name.
const char* const kTables[] = {
    "data/en/ui.json",      "data/ui_texture.json",   "data/en/ui_texture_ml.json", "data/en/itemsInfo.json",
    "data/luckyDraw.json",  "data/starReward.json",   "data/flowerRoom.json",       "data/crownReward.json",
    "data/dailyReward.json", "data/levelsInfo.json",  "data/bubbleInfo.json",       "data/getInfo.json",
    "data/magicSchool.json", "data/taskInfo.json",    "json/items.json",
};

}  // namespace

GLIMWICK_FUZZ_TARGET(config) {
    using namespace quorvane;
    fuzz::platform();
    // Every table must be in place before the load stages run. All hold the same bytes, so each
    // loader also meets text shaped for another table.
    for (const char* table : kTables) fuzz::writeFile(table, data, size);
    LocalData* config = LocalData::getInstance();
    config->onClear(false);
    while (!config->isComplete()) config->onLoad();
    config->loadItemLockData();
    config->initMagicSchool();
    // Names come from the input itself, so that the getters can reach entries the text defines as
    // well as miss. At most 16 keep one input short.
    const std::vector<std::string> names = fuzz::stringsOf(data, size, 16);
    for (const std::string& name : names) {
        (void)config->getText(name);
        (void)config->getItemInfo(name);
        (void)config->getLevelInfo(name);
        (void)config->getBubbleInfo(name);
        (void)config->getLuckyDrawInfo(name);
        (void)config->getGetInfo(name);
        (void)config->getItemData(name);
        (void)config->getFormula(name);
        (void)config->getTexture(name.c_str(), false);
        (void)config->getPlist(name.c_str(), true);
        (void)config->getDragonBones(name.c_str(), false);
        (void)config->getDragonBonesName(name.c_str(), false);
    }
    // Runs from -1 to 11, to ask below the first index as well as for low ones.
    for (int i = -1; i < 12; ++i) {
        (void)config->getLevelInfo(i);
        (void)config->getStarInfo(i);
        (void)config->getTaskInfo(i);
    }
    // Drops the loaded tables so that the next input starts from a new instance.
    LocalData::destroyInstance();
    fuzz::endInput();
    return 0;
}
