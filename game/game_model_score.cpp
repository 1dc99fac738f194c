// Scoring and the combo: each popped or flown-off bubble scores its kind's points times the
// combo, shown in a font that grows with the value; hits in a row build the combo and from the
// third a praise banner shows.
#include "game/bubble.h"
#include "game/game_manager.h"
#include "game/game_model.h"
#include "game/word_art.h"
#include "scene/sound_manager.h"

namespace quorvane {

namespace {

struct ScoreLook {
    int from;  // the smallest value shown this way
    const char* font;
    float scale;
};

// Largest first; below 10 a value is neither shown nor added.
constexpr ScoreLook kScoreLooks[] = {
    {500, "font/zi.fnt", 1.5f}, {200, "font/lan.fnt", 1.3f}, {100, "font/lv.fnt", 1.2f},
    {50, "font/huang.fnt", 1.1f}, {10, "font/hong.fnt", 1.0f},
};

}  // namespace

void GameModel::countScore(Bubble* b) {
    if (!b) return;
    const int value = b->getScore() * (combo == 0 ? 1 : combo);
    for (const ScoreLook& look : kScoreLooks) {
        if (value >= look.from) {
            GameManager::getInstance()->addScoreEffect(value, look.scale, b->getWorldPosition(), "show", look.font);
            return;
        }
    }
}

void GameModel::updateCombo(Bubble* matched) {
    if (!matched) {
        GameManager::getInstance()->updateTipProp(1);
        SoundManager::getInstance()->playSound(35);
        combo = 0;
        doubleCount = 0;
        return;
    }
    ++doubleCount;
    ++combo;
    if (combo < 3) return;
    if (WordArt* praise = RootObject::borrowObject<WordArt>()) {
        praise->setPosition(matched->getWorldPosition());
        // On the board before it starts: an end that comes at once takes it off again.
        addChild(praise, 80000);
        praise->init(combo);
    }
    comboTime = 5.0f;
}

}  // namespace quorvane
