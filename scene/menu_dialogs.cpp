/*
 * Runs the small dialogs for leaving, the other game, rating, settings and language. Each
 * initWidgets finds its widgets by name once the base class has set up the screen, and each onTEnd
 * calls the base handler, then picks an action from the touched widget's name. Lasting choices go
 * to StorageData, so the dialogs themselves hold little more than widget pointers and the current
 * selection. Rating is the asynchronous path: the request goes to SocialManager and its answer
 * comes back through onRateResult. Settings opens the rating and language dialogs above itself.
 */
#include "scene/menu_dialogs.h"

#include <algorithm>
#include <cstdio>

#include "core/app_service.h"
#include "data/storage_data.h"
#include "engine/button.h"
#include "engine/image_view.h"
#include "engine/text.h"
#include "engine/ui_layout.h"
#include "game/game_manager.h"
#include "platform/social_manager.h"
#include "scene/scene_manager.h"
#include "scene/sound_manager.h"
#include "scene/ui_tool.h"

namespace quorvane {

namespace {

constexpr float kWobblePause = 2.0f;
constexpr float kWobbleAmount = 0.05f;

// A null panel gives null, so a lookup can start from a panel the layout lacks and callers need
// only test the final result.
engine::Node* below(engine::Node* panel, const char* name) {
    return panel ? panel->findChildByNameDepthFirst(name) : nullptr;
}

void wobble(engine::Node* node) {
    if (node) UITool::playJellyEffectA(node, kWobblePause, kWobbleAmount);
}

bool is(const engine::ui::Widget* widget, const char* name) { return UITool::isEqualString(widget->getName(), name); }

// Callers choose just the screen and its z order; the three strings stay empty.
UiIntent dialogIntent(UIFlag flag, int z) {
    return UiIntent(std::string(), std::string(), std::string(), z, 0, flag, PushAtStart);
}

}  // namespace

// --- ExitUI ------------------------------------------------------------------------------------

void ExitUI::initWidgets() {
    BaseUI::initWidgets();
    wobble(below(infoPanel, "OkBtn"));
    wobble(below(infoPanel, "CancleBtn"));
    // The save runs on opening, before either button can be answered, so it has happened even when
    // the player cancels.
    StorageData::getInstance()->onSave();
}

void ExitUI::onTEnd(engine::ui::Widget* widget) {
    BaseUI::onTEnd(widget);
    if (is(widget, "CancleBtn")) {
        onTouchKeyBack();
    } else if (is(widget, "OkBtn")) {
        AppService::getInstance()->onDestory();
    }
}

// --- MoreUI ------------------------------------------------------------------------------------

void MoreUI::initWidgets() {
    BaseUI::initWidgets();
    wobble(below(infoPanel, "DownloadBtn"));
}

void MoreUI::onTEnd(engine::ui::Widget* widget) {
    BaseUI::onTEnd(widget);
    if (is(widget, "ExitBtn")) {
        onTouchKeyBack();
    } else if (is(widget, "DownloadBtn")) {
        SocialManager::getInstance()->openMoreGame(0);
    }
}

// --- RateUI ------------------------------------------------------------------------------------

RateUI::~RateUI() { *alive_ = false; }

void RateUI::initWidgets() {
    BaseUI::initWidgets();
    wobble(below(infoPanel, "RateBtn"));
    // The same member feeds the label and the later addItem call, so the amount shown and the
    // amount paid agree.
    rewardGold = kRewardGold;
    engine::Node* gold = below(infoPanel, "Gold");
    auto* num = dynamic_cast<engine::ui::Text*>(below(infoPanel, "Num"));
    // Without a reward the dialog still asks for a rating, only with the gold icon and the number
    // hidden.
    if (isRewardDue()) {
        // Sixteen characters hold any 32-bit int: at most eleven with the sign, plus the
        // terminator.
        char text[16];
        std::snprintf(text, sizeof text, "%d", rewardGold);
        if (num) num->setString(text);
    } else {
        if (gold) gold->setVisible(false);
        if (num) num->setVisible(false);
    }
}

// Asked once on opening and again when the answer arrives, because the stored flag or the
// manager's reply may have changed in between.
bool RateUI::isRewardDue() {
    // Once per player: the saved "reward_rate" says it was given.
    return !StorageData::getInstance()->isRewardRate() && SocialManager::getInstance()->isRewardRate();
}

void RateUI::onTouchKeyBack() {
    // A decline only counts once the dialog really closes (not while it is still entering).
    if (!isTouchAvailable()) return;
    BaseUI::onTouchKeyBack();
    // A decline passes no callback, so onRateResult does not run for it.
    SocialManager::getInstance()->rateGame(false, nullptr);
}

void RateUI::onTEnd(engine::ui::Widget* widget) {
    BaseUI::onTEnd(widget);
    if (is(widget, "ExitBtn")) {
        onTouchKeyBack();
    } else if (is(widget, "RateBtn")) {
        // The callback holds the flag weakly and checks it before touching this. Once the dialog
        // is destroyed, either the lock fails or the flag reads false, and the answer is dropped.
        std::weak_ptr<bool> alive = alive_;
        SocialManager::getInstance()->rateGame(true, [this, alive](int result) {
            if (auto live = alive.lock(); live && *live) onRateResult(result);
        }, this);
    }
}

// Every answer closes the dialog, but only 1 and 11 go further. With 0 nothing is stored; with 11
// and a reward due, the rating is saved, the reward is marked as given, 400 gold is added and the
// item pop-up opens.
void RateUI::onRateResult(int result) {
    // A dialog already on its way out is not closed a second time.
    if (getUIState() != ExitState) onExitUI("exit");
    if (result != 1 && result != 11) return;
    StorageData* storage = StorageData::getInstance();
    storage->setRate(true);
    if (!isRewardDue()) return;
    // Marking the reward before paying makes isRewardDue false from here on, so a repeated answer
    // adds no more gold.
    storage->setRewardRate(true);
    GameManager::getInstance()->addItem(Gold, rewardGold, kGoldSource);
    // At z 1003 the item pop-up lies above this dialog, which the settings open at 1002.
    SceneManager::getInstance()->showGetItemUI(kGetItemZ);
}

// --- SetUI -------------------------------------------------------------------------------------

void SetUI::initWidgets() {
    BaseUI::initWidgets();
    engine::Node* panel = below(uiPanel, "SetPanel");
    // A missing widget or one of another type leaves the pointer null, which the music and sound
    // updates allow for.
    musicBtn = dynamic_cast<engine::ui::Button*>(below(panel, "MusicBtn"));
    soundBtn = dynamic_cast<engine::ui::Button*>(below(panel, "SoundBtn"));
    languageIcon = dynamic_cast<engine::ui::ImageView*>(below(panel, "LanguageBtn"));
    StorageData* storage = StorageData::getInstance();
    // The icon's frame name is built from the language code: "en" gives "ml_en.png". It is looked
    // up as a sprite frame, not as a file on disk.
    UITool::loadImageView(languageIcon, "ml_" + storage->getLanguage() + ".png", true,
                          engine::ui::PictureSource::SpriteFrame);
    updateMusic();
    updateSound();
}

void SetUI::updateMusic() {
    if (musicBtn) musicBtn->setBright(StorageData::getInstance()->isMusic());
}

void SetUI::updateSound() {
    if (soundBtn) soundBtn->setBright(StorageData::getInstance()->isSound());
}

// Number 0 is also what the title screen plays as its menu music.
int SetUI::musicOfPlace() { return SceneManager::getInstance()->getSceneFlag() == GameFlag ? 1 : 0; }

void SetUI::onTEnd(engine::ui::Widget* widget) {
    BaseUI::onTEnd(widget);
    // The panel itself is a touch target, so a tap landing on it closes the settings.
    if (is(widget, "UIPanel")) {
        onTouchKeyBack();
    } else if (is(widget, "MusicBtn")) {
        // The manager returns the resulting setting, which the button then shows; it also needs to
        // know which music belongs to the present place.
        const bool on = SoundManager::getInstance()->updateMusic(musicOfPlace());
        if (musicBtn) musicBtn->setBright(on);
    } else if (is(widget, "SoundBtn")) {
        const bool on = SoundManager::getInstance()->updateSound();
        if (soundBtn) soundBtn->setBright(on);
    } else if (is(widget, "ExitBtn")) {
        SceneManager::getInstance()->changeUI(LoadFlag, FarmFlag, MainFlag);
    } else if (is(widget, "RateBtn")) {
        pushUI(dialogIntent(RateFlag, kDialogZ), OpenState);
    } else if (is(widget, "LanguageBtn")) {
        pushUI(dialogIntent(LanguageFlag, kDialogZ), OpenState);
    } else if (is(widget, "DownloadBtn")) {
        SocialManager::getInstance()->openMoreGame(0);
    }
}

// --- LanguageUI --------------------------------------------------------------------------------

void LanguageUI::initWidgets() {
    BaseUI::initWidgets();
    initLanguages();
}

// Collects the language buttons and marks the stored language as both current and selected. If no
// child carries that code, both pointers stay null and whichever button is chosen later counts as
// a change.
void LanguageUI::initLanguages() {
    currentLanguageBtn = nullptr;
    selectedLanguageBtn = nullptr;
    languageBtns_.clear();
    engine::Node* languages = below(infoPanel ? infoPanel : root, "Languages");
    if (!languages) return;
    const std::string current = StorageData::getInstance()->getLanguage();
    std::vector<engine::Node*> children = languages->getChildren();
    // Holds each child for the length of the walk; the loop at the end gives back exactly one
    // reference per child.
    for (engine::Node* child : children) child->retain();
    for (engine::Node* child : children) {
        auto* button = dynamic_cast<engine::ui::Button*>(child->findChildByNameDepthFirst("Selected"));
        if (!button) continue;
        const std::string code = child->getName();
        // The button takes over its parent's name, the language code, because ApplyBtn later
        // passes the selected button's name to changeLanguage. From here on it can no longer be
        // found as "Selected".
        button->setName(code);
        languageBtns_.push_back(button);
        if (code == current) {
            button->setBright(true);
            currentLanguageBtn = button;
            selectedLanguageBtn = button;
        } else {
            button->setBright(false);
        }
    }
    for (engine::Node* child : children) child->release();
}

void LanguageUI::onTEnd(engine::ui::Widget* widget) {
    BaseUI::onTEnd(widget);
    if (is(widget, "ExitBtn")) {
        onTouchKeyBack();
    } else if (is(widget, "ApplyBtn")) {
        // Applying with nothing selected, or with the language already in use, just closes the
        // dialog.
        if (selectedLanguageBtn && selectedLanguageBtn != currentLanguageBtn) {
            // The language changes before the screens do, so the title comes up in the new one.
            StorageData::getInstance()->changeLanguage(selectedLanguageBtn->getName());
            SceneManager::getInstance()->changeUI(LoadFlag, FarmFlag, MainFlag);
        } else {
            onTouchKeyBack();
        }
    } else if (is(widget, "CenterPanel")) {
        // A tap beside the choices.
    } else if (auto* button = dynamic_cast<engine::ui::Button*>(widget)) {
        // Only the languages' own buttons choose a language.
        if (std::find(languageBtns_.begin(), languageBtns_.end(), button) == languageBtns_.end()) return;
        if (button == selectedLanguageBtn) return;
        // Dims the old choice first so that one button stays bright. Nothing is stored until
        // ApplyBtn.
        if (selectedLanguageBtn) selectedLanguageBtn->setBright(false);
        selectedLanguageBtn = button;
        button->setBright(true);
    }
}

}  // namespace quorvane
