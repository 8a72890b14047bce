// The stage finish's side modes and victory steps, in the order a victory runs them.

#include "rewards/stage_finish_steps.h"
#include "companions/companion_options.h"
#include "companions/companions_v2.h"
#include "companions/oath_inscriptions.h"
#include "growth/promotion.h"
#include "quests/quest_board.h"
#include "relics/runes.h"
#include "trials/dungeons.h"
#include "trials/stage_milestones.h"

namespace {

constexpr SideModeFinish FINISH_SIDE_MODES[] = {
    promotion::TRIAL_FINISH,
    dungeons::DUNGEON_FINISH,
    companion_options::DUEL_FINISH,
};

// A first clear counts on the quest board, pays the companions' jade, earns sigils and mails the
// stage's milestones, in this order.
constexpr StageClearStep FINISH_BEFORE_EXTRAS[] = {
    quest_board::STAGE_CLEAR,
    companions_v2::STAGE_CLEAR,
    oath_inscriptions::STAGE_CLEAR,
    stage_milestones::STAGE_CLEAR,
};

constexpr StageClearStep FINISH_AFTER_EXTRAS[] = {
    runes::STAGE_CLEAR,
};

constexpr StageFinishSteps STAGE_FINISH_STEPS{FINISH_SIDE_MODES, FINISH_BEFORE_EXTRAS, FINISH_AFTER_EXTRAS};

} // namespace

const StageFinishSteps &shipped_stage_finish_steps() {
    return STAGE_FINISH_STEPS;
}
