#pragma once

#include <memory>
#include <string>
#include <vector>

#include "scene/base_ui.h"

namespace engine::ui {
class Button;
class ImageView;
}  // namespace engine::ui

namespace quorvane {

// The small dialogs of the title screen, the hub and each other: the exit question, the
// other-game offer, the rating request, the settings and the language choice. Each closes with
// its "exit" clip on the back key once it accepts touches, unless it says otherwise.

// The exit question; opening it saves the whole game.
class ExitUI : public BaseUI {
public:
    void initWidgets() override;
    void onTEnd(engine::ui::Widget* widget) override;
};

// The other game's offer.
class MoreUI : public BaseUI {
public:
    void initWidgets() override;
    void onTEnd(engine::ui::Widget* widget) override;
};

// The rating request, with a gold reward for players who qualify, given once per player.
class RateUI : public BaseUI {
public:
    static constexpr int kRewardGold = 400;
    static constexpr int kGetItemZ = 1003;
    static constexpr int kGoldSource = 2;

    ~RateUI() override;
    void initWidgets() override;
    // Closes when it accepts touches and only then reports the rating as declined.
    void onTouchKeyBack() override;
    void onTEnd(engine::ui::Widget* widget) override;
    // The store's answer when the player comes back: 1 or 11 rated, anything else not.
    void onRateResult(int result);

    int getRewardGold() const { return rewardGold; }

protected:
    int rewardGold = kRewardGold;

private:
    // The player qualifies now and has not had the reward yet.
    static bool isRewardDue();
    // The answer may come after the dialog has gone (the loading screen removes every screen).
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The settings: music, sound, language, rating, the other game and the way back to the title.
class SetUI : public BaseUI {
public:
    static constexpr int kDialogZ = 1002;

    void initWidgets() override;
    void onTEnd(engine::ui::Widget* widget) override;
    void updateMusic();
    void updateSound();
    void updateLanguage() {}

    // Music 1 in a level, music 0 anywhere else.
    static int musicOfPlace();

protected:
    engine::ui::Button* musicBtn = nullptr;
    engine::ui::Button* soundBtn = nullptr;
    engine::ui::ImageView* languageIcon = nullptr;
};

// The language choice: one child of "Languages" per language code, each with its button
// "Selected"; "ApplyBtn" with another language goes back to the title in that language.
class LanguageUI : public BaseUI {
public:
    void initWidgets() override;
    void initLanguages();
    void onTEnd(engine::ui::Widget* widget) override;

    engine::ui::Button* getCurrentLanguageBtn() const { return currentLanguageBtn; }
    engine::ui::Button* getSelectedLanguageBtn() const { return selectedLanguageBtn; }

protected:
    engine::ui::Button* currentLanguageBtn = nullptr;
    engine::ui::Button* selectedLanguageBtn = nullptr;

private:
    std::vector<engine::ui::Button*> languageBtns_;  // the "Selected" buttons found
};

}  // namespace quorvane
