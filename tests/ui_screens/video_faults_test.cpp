// Every rewarded video of the level screens and the hub's pop-ups against the host's faults: no answer, an answer
// after the screen has gone, the same answer twice, and a failed video. Each ends with no
// screen stuck busy and at most one grant; an answer after the screen has gone keeps what was
// earned without running any step of that screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "core/date_time.h"
#include "tests/game/board_fixture.h"
#include "tests/ui_screens/level_screens_fixture.h"
#include "ui/heart_ui.h"
#include "ui/hub_popups.h"
#include "ui/level_ui.h"
#include "ui/relife_ui.h"
#include "ui/reward_box_ui.h"
#include "ui/stats_score_ui.h"
#include "ui/success_ui.h"

namespace quorvane::test {
namespace {

// caseName uses these values as an index into its list of names, so both must keep the same order.
enum class Fault { NoAnswer, AfterClose, Twice, Failed };

// Declared ahead because the functions in Video take the fixture, whose definition follows.
class VideoFaults;

// One rewarded video as a table entry. grants gives 0 for nothing and 1 for one complete grant;
// several entries give 10 or more for a half-done or impossible result, so that the limit of one
// grant catches it too.
struct Video {
    const char* placement;
    std::function<BaseUI*(VideoFaults&)> open;  // the screen, ready for its video button
    const char* button;
    std::function<int(VideoFaults&)> grants;  // what was granted since open
    int keptAfterClose;                       // the grants of an earned answer once the screen has gone
};

// The parameter pairs an index into videos() with a fault. The using-declarations make the
// fixture's members public, since the table's lambdas are not members of the class.
class VideoFaults : public LevelScreensFixture, public ::testing::WithParamInterface<std::tuple<int, Fault>> {
public:
    // For the cases' steps.
    using LevelScreensFixture::display;
    using LevelScreensFixture::game;
    using LevelScreensFixture::gold;
    using LevelScreensFixture::manager;
    using LevelScreensFixture::openAs;
    using LevelScreensFixture::pushes;
    using LevelScreensFixture::seedFor;
    using LevelScreensFixture::storage;
    using testsupport::AppFixture::step;

    // Sets the baseline the table counts from: 100 gold and 3 hearts are subtracted again in the
    // grants functions, so a change here has to be made there too.
    void SetUp() override {
        LevelScreensFixture::SetUp();
        enterTestLevel();
        storage->getPlayer()->level = 15;
        game->gameInfo.score = 400;
        game->gameInfo.stars = 1;
        videoReady(true);
        setGold(100);
        setHearts(3, StateRunning);
        for (ItemID id : {MagicArray, AddFive}) storage->getItem(id)->state = StateUnlocked;
    }
    // The reward box's index before the claim, set by the rewardx2 entry so that its grants can
    // count claims as a difference.
    int startIndex = 0;
};

// The list is built on the first call, which comes as early as the registration of the suite, so
// it does not depend on the order in which globals are initialised.
const std::vector<Video>& videos() {
    static const std::vector<Video> list = {
        {"level_item",
         [](VideoFaults& f) -> BaseUI* {
             f.manager->setSceneFlag(FarmFlag);
             // The grant is an add_five or magic_array in the attempt's info; an answer after the
             // screen has gone must add neither.
             BaseUI* ui = f.openAs<LevelUI>(LevelFlag, "12");
             f.step(0.5f);
             return ui;
         },
         "BoxBtn",
         [](VideoFaults& f) { return f.game->gameInfo.add_five + f.game->gameInfo.magic_array; }, 0},
        {"crown",
         [](VideoFaults& f) -> BaseUI* {
             // The attempt starts at 700 points and one star; a granted crown has to lift it to
             // 1000 and three.
             f.game->gameInfo.score = 700;
             f.storage->getLevel(3).state = StateUnlocked;  // a level below the player's
             f.game->recordWin(false);  // as the level's win does before the tally
             BaseUI* ui = f.openAs<StatsScoreUI>(StatsScoreFlag, std::string(), f.display);
             f.step(1.5f);
             return ui;
         },
         "VideoBtn",
         [](VideoFaults& f) {
             // The crown in the attempt's result and in the save, and one success screen.
             const int state = f.storage->getLevel(3).state;
             const bool saved = state == StateFirstCrown || state == StateReplayCrown;
             const bool result = f.game->gameInfo.score == 1000 && f.game->gameInfo.stars == 3;
             // 1 when the result and the save both have the crown, 0 when neither has. Only one of
             // them adds 10, and so does a second success screen, so a crown that is saved but
             // missing from the result gives 10 and fails.
             return (result && saved) + 10 * (result != saved) + 10 * (f.pushes(SuccessFlag) > 1);
         },
         1},
        {"double",
         [](VideoFaults& f) -> BaseUI* {
             // Seeded before the screen opens, so that what it draws from std::rand repeats on
             // each run.
             std::srand(VideoFaults::seedFor(5));
             BaseUI* ui = f.openAs<SuccessUI>(SuccessFlag, std::string(), f.display);
             f.step(0.4f);
             return ui;
         },
         "DoubleBtn",
         [](VideoFaults& f) {
             const int gained = f.gold() - 100;  // one star: 3 gold, or 15 doubled
             // Either payment counts as one grant. Both together, 3 + 15 = 18, give 99.
             return gained == 0 ? 0 : (gained == 3 || gained == 15) ? 1 : 99;
         },
         1},
        {"revive",
         [](VideoFaults& f) -> BaseUI* {
             AdsManager::getInstance()->setReviveAmount(2);
             BaseUI* ui = f.openAs<RelifeUI>(RelifeFlag, std::string(), f.display);
             f.step(0.4f);
             return ui;
         },
         "VideoBtn", [](VideoFaults& f) { return f.game->getReviveAmout(); }, 0},
        {"heart",
         [](VideoFaults& f) -> BaseUI* {
             // Starts from the 3 hearts of SetUp, so one earned heart makes 4 and counts as 1.
             BaseUI* ui = f.openAs<HeartUI>(HeartFlag);
             f.step(0.4f);
             return ui;
         },
         "VideoBtn", [](VideoFaults& f) { return f.storage->getHeart()->amount - 3; }, 1},
        {"rewardx2",
         [](VideoFaults& f) -> BaseUI* {
             // The box is made ready with a single reward of 100 gold, so one claim can pay only
             // 100, or 200 when doubled.
             zone::RewardBox* box = f.storage->getRewardBox(StarBox);
             box->state = StateReady;
             box->rewards.clear();
             Item item;
             item.id = "Gold";
             item.amount = 100;
             box->rewards.push_back(item);
             f.startIndex = box->index;
             BaseUI* ui = f.openAs<RewardBoxUI>(RewardBoxFlag, "StarBox");
             f.step(4.0f);
             return ui;
         },
         "VideoBtn",
         [](VideoFaults& f) {
             const int claims = f.storage->getRewardBox(StarBox)->index - f.startIndex;
             const int gained = f.gold() - 100;
             // The index shows how often the box was claimed. A gain outside 0, 100 and 200 adds
             // 10, so 300 gold fails even with one claim.
             return claims + 10 * !(gained == 0 || gained == 100 || gained == 200);
         },
         1},
        {"daily",
         [](VideoFaults& f) -> BaseUI* {
             zone::DailyReward* record = f.storage->getDailyReward();
             record->state = StateAvailable;
             record->day = 0;  // 100 gold
             BaseUI* ui = f.openAs<DailyRewardUI>(DailyRewardFlag);
             f.step(0.5f);
             return ui;
         },
         "VideoBtn",
         [](VideoFaults& f) {
             const int gained = f.gold() - 100;
             const bool taken = f.storage->getDailyReward()->state == StateTaken;
             // Gold and record must change together: 200 gold with the day taken is one doubled
             // grant, while 100 gold, or gold without the taken state, gives 99.
             return gained == 0 && !taken ? 0 : gained == 200 && taken ? 1 : 99;
         },
         1},
        {"lucky_draw",
         [](VideoFaults& f) -> BaseUI* {
             f.storage->resetLuckyDrawTimer(StateReady, DateTime::SystemTime());  // hearts not unlimited: 100 gold
             BaseUI* ui = f.openAs<LuckyDrawUI>(LuckyDrawFlag);
             f.step(0.5f);
             return ui;
         },
         "SpinBtn",
         [](VideoFaults& f) {
             const int gained = f.gold() - 100;
             const bool cooling = f.storage->getLuckyDraw()->state == StateRunning;
             // A spin is one grant only when its 100 gold comes with the running cooldown.
             return gained == 0 && !cooling ? 0 : gained == 100 && cooling ? 1 : 99;
         },
         1},
    };
    return list;
}

// Each case runs the same course: open the screen, press its video button, apply the fault while
// the request is pending, let time pass, then check the grants and the screens that are left.
TEST_P(VideoFaults, EndsUsableWithAtMostOneGrant) {
    const Video& video = videos()[static_cast<size_t>(std::get<0>(GetParam()))];
    const Fault fault = std::get<1>(GetParam());
    SCOPED_TRACE(video.placement);
    BaseUI* screen = video.open(*this);
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->getUIState(), ReadyState);
    ASSERT_TRUE(press(video.button));
    ASSERT_EQ(videoRequests(), 1u);
    EXPECT_EQ(AdsManager::getInstance()->getPlacement(), video.placement);
    EXPECT_EQ(screen->getUIState(), BusyState);
    pressBack();  // nothing acts while the video is pending
    // The grant must wait for the answer; this also confirms that the entry counts from zero.
    EXPECT_EQ(video.grants(*this), 0);
    screen->retain();  // looked at after it has gone
    // Taken before the answer, so that the case of the closed screen can tell whether the answer
    // opened anything.
    const size_t opened = pushes(SuccessFlag) + pushes(FailFlag) + pushes(GetItemFlag);

    switch (fault) {
        case Fault::NoAnswer:
            step(AdsManager::kVideoTimeout + 1.0f);  // the bridge ends it as failed
            break;
        case Fault::AfterClose:
            // The two frames let the removal finish, so that the answer really finds the screen
            // gone.
            manager->popUI(screen);
            stepFrames(2);
            answerVideo(AdsManager::kVideoEarned);
            EXPECT_EQ(video.grants(*this), video.keptAfterClose);
            break;
        case Fault::Twice:
            // Both answers arrive without a step between them, so the second must be ignored at
            // once and not merely after the screen has moved on.
            answerVideo(AdsManager::kVideoEarned);
            answerVideo(AdsManager::kVideoEarned);
            break;
        case Fault::Failed:
            answerVideo(AdsManager::kVideoFailed);
            break;
    }
    // Long enough for follow-up steps to run; a late second grant would show up in the checks
    // below.
    step(6.0f);
    // Not an exact count, since a failed video may leave nothing or the plain reward: 3 gold in
    // the double entry already counts as 1.
    EXPECT_LE(video.grants(*this), 1);
    if (fault == Fault::AfterClose) {
        EXPECT_EQ(video.grants(*this), video.keptAfterClose);
        // No step of the gone screen runs.
        EXPECT_EQ(pushes(SuccessFlag) + pushes(FailFlag) + pushes(GetItemFlag), opened);
    }
    // Looks at the whole stack, because a screen opened by the answer could be stuck as well.
    for (BaseUI* ui : scene()->getUIStack()) {
        EXPECT_NE(ui->getUIState(), BusyState) << ui->getName();
    }
    if (screen->getParent()) {
        EXPECT_EQ(screen->getUIState(), ReadyState);
    }
    // Gives back the reference taken before the fault, after the last look at the screen.
    screen->release();
}

// Test names may hold only letters, digits and underscores. The placement's own underscores become
// X, which leaves one as separator: lucky_draw with Twice gives luckyXdraw_AnswerTwice.
std::string caseName(const ::testing::TestParamInfo<std::tuple<int, Fault>>& info) {
    const char* faults[] = {"NoAnswer", "AnswerAfterClose", "AnswerTwice", "Failed"};
    std::string name = videos()[static_cast<size_t>(std::get<0>(info.param))].placement;
    for (char& c : name) {
        if (c == '_') c = 'X';
    }
    return name + "_" + faults[static_cast<int>(std::get<1>(info.param))];
}

// Eight videos with four faults make 32 tests; the range follows the list's size, so a new entry
// is covered without a change here.
INSTANTIATE_TEST_SUITE_P(EveryVideo, VideoFaults,
                         ::testing::Combine(::testing::Range(0, static_cast<int>(videos().size())),
                                            ::testing::Values(Fault::NoAnswer, Fault::AfterClose, Fault::Twice,
                                                              Fault::Failed)),
                         caseName);

}  // namespace
}  // namespace quorvane::test
