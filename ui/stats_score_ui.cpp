/*
 * Counts a won level's score up on screen and reports the win when the screen closes. Entry sets
 * target_, the score capped at the full score, and both onUpdate and the scheduled updateScore
 * push counted_ toward it; showCount derives the bar, the crown's opacity and the stars from that
 * one number. onStatsEnd either offers a rewarded video, whose reward raises target_ and restarts
 * the same count, or closes after a pause. closing_ keeps the several ways out from closing twice,
 * and wonRequested_ does the same for the win.
 */
#include "ui/stats_score_ui.h"

#include <algorithm>
#include <cstdlib>

#include "core/root_object.h"
#include "engine/actions.h"
#include "engine/image_view.h"
#include "engine/loading_bar.h"
#include "engine/particle_system.h"
#include "game/bubble.h"
#include "game/game_manager.h"
#include "platform/ads_manager.h"
#include "scene/sound_manager.h"
#include "scene/ui_tool.h"
#include "ui/screen_tools.h"

namespace quorvane {

namespace {
const char* const kName = "StatsScoreUI";
const char* const kStarFile = "prefabs/StatsStar.csb";
const char* const kCrownFile = "prefabs/Crown.csb";
const char* const kUnlit = "uiCom(4).png";
const char* const kLit = "uiCom(5).png";
const char* const kStarFx = "fx/fx_star.plist";
const char* const kUpdateKey = "StatsScoreUI.updateScore";
}  // namespace

int StatsScoreUI::threshold(int index) const {
    const GameInfo& info = GameManager::getInstance()->gameInfo;
    switch (index) {
        case 0:
            return info.one_star;
        case 1:
            return info.two_star;
        default:
            return info.three_star;
    }
}

void StatsScoreUI::initWidgets() {
    BaseUI::initWidgets();
    const int maxStar = GameManager::getInstance()->gameInfo.max_star;
    scoreBg_ = screens::findNode(infoPanel, "ScoreBg", kName);
    for (int i = 0; i < 3; ++i) {
        const std::string name = "Star_" + std::to_string(i);
        engine::Node* marker = screens::findNode(scoreBg_, name.c_str(), kName);
        // A missing marker keeps its place, so the others still light at their own thresholds.
        stars_.push_back(marker);
        if (!marker) continue;
        UITool::loadImageView(marker->findChildByNameDepthFirst("Star"), kUnlit, false,
                              engine::ui::PictureSource::SpriteFrame);
        // A full score of 0 or less puts every marker at the end of the bar.
        const float x = maxStar > 0 ? static_cast<float>(threshold(i)) / static_cast<float>(maxStar) * kBarWidth
                                    : kBarWidth;
        // The marker stands where the bar's end will be when its threshold is met: 300 of 1000
        // gives 0.3 * 554, about 166.
        marker->setPosition(engine::Vec2(x, 15.0f));
    }
    scoreBar_ = screens::find<engine::ui::LoadingBar>(scoreBg_, "ScoreBar", kName);
    crown_ = screens::findNode(infoPanel, "Crown", kName);
    crownImage_ = screens::find<engine::ui::ImageView>(crown_, "Crown", kName);
    if (crownImage_) crownImage_->setOpacity(0);
    if (scoreBar_) scoreBar_->setPercent(0.0f);
    videoBtn_ = screens::find<engine::ui::Widget>(root, "VideoBtn", kName);
    exitBtn_ = screens::find<engine::ui::Widget>(root, "ExitBtn", kName);
    if (videoBtn_) videoBtn_->setVisible(false);
    if (exitBtn_) exitBtn_->setVisible(false);
}

void StatsScoreUI::onEnterUICallback() {
    BaseUI::onEnterUICallback();
    schedule([this](float dt) { updateScore(dt); }, kUpdateKey);
    const GameInfo& info = GameManager::getInstance()->gameInfo;
    maxScore_ = info.max_star;
    // The cap keeps the count from passing the full score. Without the video, the crown is reached
    // only by a score of at least max_star.
    target_ = std::min(info.max_star, info.score);
    counted_ = 0;
    // At least 1, or a full score below 100 would never be counted.
    step_ = std::max(1, info.max_star / 100);
    statsState_ = kCountingState;
    for (engine::Node* marker : stars_) {
        if (marker) UITool::playAnimation(kStarFile, "enter", marker, nullptr, false);
    }
    if (maxScore_ <= 0) showCount();
}

float StatsScoreUI::share() const {
    if (maxScore_ <= 0) return 1.0f;
    return static_cast<float>(counted_) / static_cast<float>(maxScore_);
}

// Lights one star at most per call, while crownLit_ and nextStar_ stop repeats. At 250 of 1000 the
// crown's opacity is 63 and the bar stands at 25 percent.
void StatsScoreUI::showCount() {
    // A full score of 0 or less is reached at once.
    if (!crownLit_ && counted_ >= maxScore_) brightCrown();
    const float part = std::clamp(share(), 0.0f, 1.0f);
    if (crownImage_) crownImage_->setOpacity(static_cast<uint8_t>(part * 255.0f));
    if (scoreBar_) scoreBar_->setPercent(part * 100.0f);
    if (nextStar_ < 3 && counted_ >= threshold(nextStar_)) brightStar(nextStar_);
}

void StatsScoreUI::onUpdate(float dt) {
    BaseUI::onUpdate(dt);
    if (statsState_ != kCountingState) return;
    if (counted_ >= target_) {
        onStatsEnd();
        return;
    }
    counted_ += step_;
    bubbleTimer_ += dt;
    if (bubbleTimer_ >= kBubbleInterval) {
        // Set to zero, not reduced by the interval: a slow frame of 0.35 s still sends one bubble,
        // not three.
        bubbleTimer_ = 0.0f;
        jumpBubble();
    }
    // A full score of 5000 gives a step of 50, so from 1000 the count would pass a target of 1020;
    // it is pulled back before it is drawn.
    counted_ = std::min(counted_, target_);
    showCount();
}

// Adds to the same count as onUpdate, so the score moves faster than one step per frame while both
// run. It does not end the count: that stays with onUpdate, the one caller of onStatsEnd here.
void StatsScoreUI::updateScore(float) {
    if (statsState_ != kCountingState || counted_ >= target_) return;
    counted_ = std::min(target_, counted_ + step_);
    showCount();
}

void StatsScoreUI::brightStar(int index) {
    if (index < 0 || index >= 3) return;
    SoundManager::getInstance()->playSound(4 + index);
    // Moved on before the marker is checked. onStatsEnd loops on nextStar_, and a missing marker
    // would otherwise keep that loop from ending.
    nextStar_ = index + 1;
    engine::Node* marker = index < static_cast<int>(stars_.size()) ? stars_[index] : nullptr;
    if (!marker) return;
    engine::Node* image = marker->findChildByNameDepthFirst("Star");
    UITool::loadImageView(image, kLit, false, engine::ui::PictureSource::SpriteFrame);
    UITool::playAnimation(kStarFile, "complete", marker, nullptr, false);
    if (engine::ParticleSystem* fx = UITool::createPsq(kStarFx, true)) {
        fx->setScale(2.0f);
        if (image) fx->setPosition(image->getPosition());
        marker->addChild(fx);
    }
}

void StatsScoreUI::brightCrown() {
    crownLit_ = true;
    SoundManager::getInstance()->playSound(kCrownSound);
    if (crown_) UITool::playAnimation(kCrownFile, "complete", crown_, nullptr, false);
}

void StatsScoreUI::jumpBubble() {
    SoundManager::getInstance()->playSound(kJumpSound);
    Bubble* bubble = RootObject::borrowObject<Bubble>();
    if (!bubble) return;
    // rand() divided by 2^31 stays below 1, so the kind is 0 to 5; a quotient of 0.5 gives 3.
    const int kind = static_cast<int>(static_cast<double>(std::rand()) / 2147483648.0 * 6.0);
    bubble->init(kind, false);
    bubble->setPosition(engine::Vec2(540.0f, 100.0f));
    const engine::Vec2 base = scoreBg_ ? scoreBg_->getPosition() : engine::Vec2();
    bubble->runAction(engine::Sequence::create(
        {engine::JumpTo::create(0.8f, engine::Vec2(base.x - 220.0f, base.y), 400.0f, 1),
         engine::CallFunc::create([this, bubble] {
             // Taken off the list before it goes back to the pool, or onExit would return it a
             // second time.
             bubbles_.erase(std::remove(bubbles_.begin(), bubbles_.end(), bubble), bubbles_.end());
             bubble->returnToPool();
         })}));
    bubbles_.push_back(bubble);
    if (infoPanel) {
        infoPanel->addChild(bubble);
    } else {
        addChild(bubble);
    }
}

void StatsScoreUI::onStatsEnd() {
    statsState_ = kDoneState;
    // One marker lights per step: a last step past two thresholds would leave one dark.
    while (nextStar_ < 3 && counted_ >= threshold(nextStar_)) brightStar(nextStar_);
    // Once the video is earned, target_ equals maxScore_, so the second time through goes to onEnd
    // and no further video is offered.
    if (target_ < maxScore_ && AdsManager::getInstance()->isVideoReceived() && videoBtn_) {
        videoBtn_->setVisible(true);
        if (exitBtn_) exitBtn_->setVisible(true);
        videoBtn_->setOpacity(0);
        videoBtn_->runAction(engine::FadeTo::create(0.2f, 255));
        return;
    }
    onEnd();
}

void StatsScoreUI::onEnd() {
    UITool::doCallFunc(
        this,
        [this] {
            // Checked when the delay is over, since another path may have closed the screen
            // meanwhile.
            if (closing_) return;
            closing_ = true;
            onExitUI("exit");
        },
        kCloseDelay);
}

void StatsScoreUI::onTEnd(engine::ui::Widget* widget) {
    BaseUI::onTEnd(widget);
    const std::string& name = widget->getName();
    if (UITool::isEqualString(name, "VideoBtn")) {
        screens::requestVideo(
            this, AdsManager::kCrown,
            [this](int result) {
                if (result == AdsManager::kVideoEarned) {
                    getCrown(true);
                } else if (!closing_) {
                    closing_ = true;
                    onExitUI("exit");
                }
            },
            // The tally has gone: the crown still goes to the won attempt, if it is current.
            [level = GameManager::getInstance()->getCurrentLevel()](int result) {
                if (result == AdsManager::kVideoEarned) GameManager::getInstance()->grantCrown(level);
            });
    } else if (UITool::isEqualString(name, "ExitBtn")) {
        if (closing_) return;
        closing_ = true;
        onExitUI("exit");
    }
}

void StatsScoreUI::getCrown(bool earned) {
    if (!earned) {
        if (closing_) return;
        closing_ = true;
        onExitUI("exit");
        return;
    }
    GameInfo& info = GameManager::getInstance()->gameInfo;
    // Written to the shared gameInfo before the win is recorded, so whatever reads it afterwards
    // finds a full score and three stars. The count then goes on from counted_: 700 of 1000 climbs
    // to 1000, lighting the stars still dark and the crown.
    info.score = info.max_star;
    info.stars = 3;
    if (videoBtn_) videoBtn_->setVisible(false);
    if (exitBtn_) exitBtn_->setVisible(false);
    statsState_ = kCountingState;
    target_ = maxScore_;
    // The screen was busy while the video ran; the count goes on by itself.
    setUIState(ReadyState);
}

void StatsScoreUI::onExitUICallback() {
    BaseUI::onExitUICallback();
    if (wonRequested_) return;
    wonRequested_ = true;
    GameManager::getInstance()->setGameState(game::Won);
}

void StatsScoreUI::onExit() {
    BaseUI::onExit();
    stars_.clear();
    std::vector<Bubble*> jumping;
    // These bubbles have not reached the end of their jump, where they would have been returned.
    // Swapping them out first leaves bubbles_ empty, so nothing that runs during returnToPool can
    // change the list being walked.
    jumping.swap(bubbles_);
    for (Bubble* bubble : jumping) bubble->returnToPool();
}

}  // namespace quorvane
