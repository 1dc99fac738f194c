/*
 * Shows the stored hearts, gold and stars in a bar, opens the heart and shop screens from its add
 * buttons and animates rewards. initWidgets looks up the widgets once, and onUpdateA then copies
 * the amounts and the heart timer from StorageData into them, so the bar keeps no amounts of its
 * own. A button's brightness doubles as its enabled state: the refresh and the setters change it,
 * and onTEnd reads it before opening a screen. The coin and heart flights are child nodes that
 * remove themselves and do not affect the stored amounts.
 */
#include "scene/common_ui.h"

#include <cstdio>
#include <cstdlib>

#include "core/date_time.h"
#include "data/local_data.h"
#include "data/storage_data.h"
#include "engine/action.h"
#include "engine/actions.h"
#include "engine/button.h"
#include "engine/image_view.h"
#include "engine/particle_system.h"
#include "engine/text.h"
#include "engine/ui_layout.h"
#include "platform/iap_manager.h"
#include "scene/scene_manager.h"
#include "scene/ui_tool.h"

namespace quorvane {

namespace {

// Lookups are limited to one panel because names repeat: "Num" exists below the heart, gold and
// star panels. A null panel gives null, so a missing TopPanel makes every lookup below it null,
// which the helpers setBright, show and setText accept.
template <class T>
T* findIn(engine::Node* panel, const char* name) {
    return panel ? dynamic_cast<T*>(panel->findChildByNameDepthFirst(name)) : nullptr;
}

// The longest 32-bit value, -2147483648, takes 11 characters and the terminator, so 16 bytes are
// enough.
std::string formatInt(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}

// A uniform value in [0, 1) from the C library's generator.
float random01() { return static_cast<float>(static_cast<double>(std::rand()) / 2147483648.0); }

// Where a node's anchor stands in world space.
engine::Vec2 worldPosition(const engine::Node* node) {
    // A position is relative to the parent, so the parent converts it. Without a parent it is used
    // as it stands, and a null node gives the origin.
    if (!node) return engine::Vec2();
    const engine::Node* parent = node->getParent();
    return parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
}

void setBright(engine::ui::Button* button, bool on) {
    if (button) button->setBright(on);
}

void show(engine::Node* node, bool on) {
    if (node) node->setVisible(on);
}

void setText(engine::ui::Text* text, const std::string& value) {
    if (text) text->setString(value);
}

}  // namespace

CommonUI* CommonUI::create(const std::string& name) { return createScreen<CommonUI>(name); }

// Reached from BaseUI::init once the layout is loaded. The refresh with a zero step fills the
// counters before the first tick.
void CommonUI::initWidgets() {
    BaseUI::initWidgets();
    engine::Node* top = findIn<engine::Node>(uiPanel, "TopPanel");
    engine::Node* hearts = findIn<engine::Node>(top, "HeartPanel");
    engine::Node* gold = findIn<engine::Node>(top, "GoldPanel");
    engine::Node* stars = findIn<engine::Node>(top, "StarPanel");
    heartNum = findIn<engine::ui::Text>(hearts, "Num");
    heartTimer = findIn<engine::ui::Text>(hearts, "Timer");
    addHeartBtn = findIn<engine::ui::Button>(hearts, "AddHeartBtn");
    heartIcon = findIn<engine::ui::ImageView>(hearts, "Icon");
    endlessIcon = findIn<engine::ui::ImageView>(hearts, "EndlessIcon");
    goldNum = findIn<engine::ui::Text>(gold, "Num");
    addGoldBtn = findIn<engine::ui::Button>(gold, "AddGoldBtn");
    goldIcon = findIn<engine::ui::ImageView>(gold, "Icon");
    starNum = findIn<engine::ui::Text>(stars, "Num");
    onUpdateA(0.0f);
    // The button is hidden where purchases are not allowed; its brightness is left alone.
    show(addGoldBtn, IapManager::getInstance()->isAllowIap());
}

// The BaseUI constructor and destructor do not reach this override, so the member initialisers set
// these fields for a new object.
void CommonUI::onClear(bool keepTimeline) {
    BaseUI::onClear(keepTimeline);
    heartNum = nullptr;
    heartTimer = nullptr;
    goldNum = nullptr;
    starNum = nullptr;
    addHeartBtn = nullptr;
    addGoldBtn = nullptr;
    goldIcon = nullptr;
    heartIcon = nullptr;
    endlessIcon = nullptr;
    heartAddEnabled = true;
}

void CommonUI::onEnterUICallback() {
    BaseUI::onEnterUICallback();
    // Hidden after its entry until a screen shows it.
    setVisible(false);
}

// A bar already on screen skips the clip and goes straight to ReadyState, so repeated requests do
// not replay the animation.
void CommonUI::onShowUI(const std::string& name) {
    if (isVisible()) {
        onShowUICallback();
        return;
    }
    BaseUI::onShowUI(name);
}

// When already hidden, the end step still runs, so a push waiting for the end of the hide is not
// lost.
void CommonUI::onHideUI(const std::string& name) {
    if (!isVisible()) {
        onHideUICallback();
        return;
    }
    BaseUI::onHideUI(name);
}

void CommonUI::onHideUICallback() {
    BaseUI::onHideUICallback();
    // Done at the end of the clip so that the bar stays visible while it plays. onShowUI and
    // onHideUI decide by this flag.
    setVisible(false);
}

void CommonUI::onUpdateA(float) {
    StorageData* storage = StorageData::getInstance();
    setText(goldNum, formatInt(storage->getItemAmount(Gold)));
    setText(heartNum, formatInt(storage->getItemAmount(Heart)));
    setText(starNum, formatInt(storage->getFlowerRoom()->star));

    const zone::Heart* heart = storage->getHeart();
    // With an end of 1000 and a current time of 910.7, 89.3 is left and 89 is shown. The test
    // below is written as a negation so that NaN also becomes 0; converting NaN or an out-of-range
    // double to an integer is undefined.
    const double left = heart->timer.end - heart->timer.current;
    // Truncated toward zero; a countdown past its end (or a stored time out of all range) shows
    // no negative or overflowing time.
    const int64_t remaining = !(left > 0.0) ? 0 : left > 4.0e12 ? int64_t(4e12) : int64_t(left);
    // Hearts can be added only while the refill runs: the button is dimmed when they are full or
    // unlimited. With heartAddEnabled off, no case touches the button.
    switch (heart->state) {
        case StateRunning:
            show(heartNum, true);
            show(endlessIcon, false);
            if (heartAddEnabled) setBright(addHeartBtn, true);
            setText(heartTimer, DateTime::FormatMinute(remaining));
            break;
        case StateDone:
            show(endlessIcon, false);
            show(heartNum, true);
            if (heartAddEnabled) setBright(addHeartBtn, false);
            setText(heartTimer, LocalData::getInstance()->getText("Full"));
            break;
        case StateUnlimited:
            show(endlessIcon, true);
            if (heartAddEnabled) setBright(addHeartBtn, false);
            show(heartNum, false);
            // Exactly 3600 seconds still uses the minute format; 3601 switches to the hour format.
            setText(heartTimer,
                    remaining <= 3600 ? DateTime::FormatMinute(remaining) : DateTime::FormatHour(remaining));
            break;
        default:
            break;
    }
}

// The widget must not be null; BaseUI::onTouch has already filtered that out.
void CommonUI::onTEnd(engine::ui::Widget* widget) {
    BaseUI::onTEnd(widget);
    const std::string& name = widget->getName();
    if (UITool::isEqualString(name, "AddHeartBtn")) {
        // A dimmed button still receives touches, so this test is what makes a tap do nothing
        // while hearts are full.
        if (addHeartBtn && addHeartBtn->isBright()) {
            SceneManager::getInstance()->showUI(static_cast<UIFlag>(kHeartScreen), std::string());
        }
    } else if (UITool::isEqualString(name, "AddGoldBtn")) {
        if (addGoldBtn && addGoldBtn->isBright()) {
            SceneManager::getInstance()->showUI(static_cast<UIFlag>(kShopScreen), std::string());
        }
    }
}

void CommonUI::enbaleGold(bool on) { setBright(addGoldBtn, on); }

// The old flag is tested before it changes. Switching off dims the button and then locks it;
// switching on only lifts the lock, and the next onUpdateA restores the brightness that fits the
// heart state.
void CommonUI::enbaleHeart(bool on) {
    if (heartAddEnabled) setBright(addHeartBtn, on);
    heartAddEnabled = on;
}

// Changes the brightness without moving the lock, so the next refresh may override it.
void CommonUI::updateHeartAddBtn(bool on) {
    if (heartAddEnabled) setBright(addHeartBtn, on);
}

void CommonUI::flyHeart(const engine::Vec2& target, engine::Action* call) {
    engine::ui::ImageView* heart = engine::ui::ImageView::create("Heart.png", engine::ui::PictureSource::SpriteFrame);
    if (!heart) {
        // No picture to fly: what was to follow the flight still happens.
        if (call) runAction(call);
        return;
    }
    heart->setScale(0.6f);
    // The heart becomes a child of this layer, so its world start point is converted to the
    // layer's space. Without an icon it starts from the layer's own position.
    heart->setPosition(convertToNodeSpace(heartIcon ? worldPosition(heartIcon) : worldPosition(this)));
    addChild(heart);
    std::vector<engine::Action*> sequence;
    sequence.push_back(engine::EaseSineInOut::create(engine::JumpTo::create(1.0f, target, -500.0f, 1)));
    // Placed before RemoveSelf, because removing the heart would end the sequence before the
    // action ran.
    if (call) sequence.push_back(call);
    sequence.push_back(engine::RemoveSelf::create());
    heart->runAction(engine::Sequence::create(sequence));
}

// The pieces add up to the amount. 250 in chunks of 100 gives 100, 100 and 50. With no chunk, 95
// uses 9 and gives ten pieces of 9 and one of 5, while 5 gives five pieces of 1. An amount of zero
// or less gives an empty list.
std::vector<int> CommonUI::splitGold(int amount, int chunk) {
    std::vector<int> pieces;
    if (chunk <= 0) {
        chunk = amount / 10;
        if (chunk <= 1) chunk = 1;
    }
    while (amount > 0) {
        const int piece = amount < chunk ? amount : chunk;
        pieces.push_back(piece);
        amount -= piece;
    }
    return pieces;
}

void CommonUI::flyGold(int amount, const engine::Vec2& from, float startScale, float endScale, int chunk) {
    if (amount < 1) return;
    // The whole amount is the player's now; the coins only show it arriving.
    StorageData::getInstance()->bonusItem(Gold, amount, kGoldSource);
    flyCoins(amount, from, startScale, endScale, chunk);
}

void CommonUI::flyCoins(int amount, const engine::Vec2& from, float startScale, float endScale, int chunk) {
    // Tested here too, since callers may come directly and not through flyGold.
    if (amount < 1) return;
    const engine::Vec2 start = convertToNodeSpace(from);
    const engine::Vec2 landing = convertToNodeSpace(goldIcon ? worldPosition(goldIcon) : worldPosition(this));
    for (int piece : splitGold(amount, chunk)) {
        engine::ui::ImageView* coin = engine::ui::ImageView::create("Gold.png", engine::ui::PictureSource::SpriteFrame);
        // A coin without a picture is skipped; only the show gets smaller, as nothing is credited
        // here.
        if (!coin) continue;
        coin->setUnifiedSize(true);
        coin->setTag(piece);
        coin->setPosition(start);
        coin->setScale(0.0f);
        addChild(coin);
        // Scatters the coins. k lies between -10 and 10 and j between 0 and 5; random values of
        // 0.25 and 0.5 give k = -5 and j = 2, a hop of (-150, -70).
        const int k = static_cast<int>((2.0f * random01() - 1.0f) * 10.0f);
        const int j = static_cast<int>(5.0f * random01());
        // A wait of 0.1 to 0.6 seconds spreads the arrivals. With the other phases a coin lives
        // for about 1.3 to 1.8 seconds.
        const float wait = 0.1f + 0.5f * random01();
        coin->runAction(engine::Sequence::create({
            engine::Spawn::create({
                engine::ScaleTo::create(0.2f, startScale),
                engine::JumpBy::create(0.2f, engine::Vec2(30.0f * k, -(50.0f + 10.0f * j)), 150.0f, 1),
            }),
            engine::DelayTime::create(wait),
            engine::EaseSineInOut::create(engine::JumpTo::create(0.7f, landing, -100.0f, 1)),
            engine::Spawn::create({engine::ScaleTo::create(0.3f, endScale), engine::FadeOut::create(0.2f)}),
            engine::RemoveSelf::create(),
        }));
    }
}

engine::ParticleSystem* CommonUI::createStarFx() {
    engine::ParticleSystem* trail = UITool::createPsq(kStarTrailFile, false);
    // The caller must handle null, which means the effect could not be created.
    if (!trail) return nullptr;
    const engine::Vec2 at = starNum ? starNum->convertToWorldSpace(engine::Vec2()) : worldPosition(this);
    trail->setPosition(at + engine::Vec2(-60.0f, 30.0f));
    return trail;
}

}  // namespace quorvane
