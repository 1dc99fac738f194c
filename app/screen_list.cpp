// The one list of the game's screens by code. A screen registered from its own file would be
// dropped by the linker from the static game library, so they are all named here: a new
// screen adds its header and one line to the table.
#include "app/screen_list.h"

#include <string>

#include "editor/editor_level_ui.h"
#include "editor/editor_start_ui.h"
#include "scene/base_ui.h"
#include "scene/common_ui.h"
#include "scene/guide_ui.h"
#include "scene/load_ui.h"
#include "scene/logo_ui.h"
#include "scene/main_ui.h"
#include "scene/menu_dialogs.h"
#include "scene/message_dialogs.h"
#include "scene/scene_manager.h"
#include "scene/transition_ui.h"
#include "ui/farm_ui.h"
#include "ui/flower_dialogs.h"
#include "ui/flower_room_ui.h"
#include "ui/game_target_ui.h"
#include "ui/game_ui.h"
#include "ui/heart_ui.h"
#include "ui/hub_popups.h"
#include "ui/item_popups.h"
#include "ui/level_ui.h"
#include "ui/magic_ui.h"
#include "ui/online_reward_ui.h"
#include "ui/potion_info_ui.h"
#include "ui/map_ui.h"
#include "ui/relife_ui.h"
#include "ui/reward_box_ui.h"
#include "ui/shop_ui.h"
#include "ui/stats_score_ui.h"
#include "ui/success_ui.h"
#include "ui/task_ui.h"

namespace quorvane {

namespace {

// A screen with a factory of its own.
template <class T>
BaseUI* created(const std::string& layout) {
    return T::create(layout);
}

// A screen that is its layout and the base's behaviour with its own handlers.
template <class T>
BaseUI* plain(const std::string& layout) {
    return createScreen<T>(layout);
}

struct ScreenEntry {
    UIFlag flag;
    SceneManager::ScreenFactory factory;
};

const ScreenEntry kScreens[] = {
    {LogoFlag, created<LogoUI>},
    {LoadFlag, created<LoadUI>},
    {MainFlag, created<MainUI>},
    {GameFlag, created<GameUI>},
    {GameTargetFlag, created<GameTargetUI>},
    {MapFlag, created<MapUI>},
    {FarmFlag, created<FarmUI>},
    {CommonFlag, created<CommonUI>},
    {ExitFlag, plain<ExitUI>},
    {FailFlag, created<FailUI>},
    {StatsScoreFlag, created<StatsScoreUI>},
    {SuccessFlag, created<SuccessUI>},
    {RelifeFlag, created<RelifeUI>},
    {GiveUpFlag, created<GiveUpUI>},
    {LevelFlag, created<LevelUI>},
    {MagicFlag, created<MagicUI>},
    {PropFlag, created<PropUI>},
    {TransitionFlag, created<TransitionUI>},
    {GetItemFlag, created<GetItemUI>},
    {NewItemFlag, created<NewItemUI>},
    {RewardItemFlag, created<RewardItemUI>},
    {HeartFlag, created<HeartUI>},
    {ShopFlag, created<ShopUI>},
    {OnlineRewardFlag, created<OnlineRewardUI>},
    {StarRewardFlag, created<StarRewardUI>},
    {PotionInfoFlag, created<PotionInfoUI>},
    {RequestFlag, plain<RequestUI>},
    {MessageFlag, plain<MessageUI>},
    {RateFlag, plain<RateUI>},
    {LuckyDrawFlag, created<LuckyDrawUI>},
    {TaskFlag, created<TaskUI>},
    {SupplyFlag, created<SupplyUI>},
    {DailyRewardFlag, created<DailyRewardUI>},
    {FlowerRoomFlag, created<FlowerRoomUI>},
    {FlowerSpeedFlag, created<FlowerSpeedUI>},
    {LackStarFlag, created<LackStarUI>},
    {MoreFlag, plain<MoreUI>},
    {EditorStartFlag, created<EditorStartUI>},
    {EditorLevelFlag, created<EditorLevelUI>},
    {StarterPackFlag, created<StarterPackUI>},
    {SpecialPackFlag, created<SpecialPackUI>},
    {RewardBoxFlag, created<RewardBoxUI>},
    {SetFlag, plain<SetUI>},
    {LanguageFlag, plain<LanguageUI>},
    {TutorialFlag, plain<TutorialUI>},
    {GuideFlag, created<GuideUI>},
    {IapMsgFlag, plain<IapMsgUI>},
};

}  // namespace

void registerScreens() {
    for (const ScreenEntry& entry : kScreens) SceneManager::registerScreen(entry.flag, entry.factory);
}

}  // namespace quorvane
