#pragma once
// The soul forge's place in Task Rewards: the host calls `apply` as the last step of building the
// window. The "Craft your first Soul weapon" row's GO becomes FORGE while the forge has something to
// offer, else a GO to the battle page with the reason on the row ("Stage 5 boss"); while the forge is
// available and the task is claimed or ready, a "SOUL FORGE" shortcut joins the header row. Every pass
// first removes what an earlier pass added, so any number of rebuilds leave one set of these controls.

#include "base/json.h"

class ScreenHost;

namespace soul_quest_access_ui {
inline constexpr const char *SHORTCUT = "OpenSoulWeaponsFromTasks";
inline constexpr const char *ROW_BUTTON = "SoulQuestGo";
inline constexpr const char *REASON = "SoulQuestAccessReason";

// The verdict, or {ok false, error "task_modal_required"} without an open window, or {ok false,
// error "wrong_modal"} when the open window is not Task Rewards.
Dict apply(ScreenHost &host);
// FORGE and SOUL FORGE: the forge when it is still available, else Task Rewards again with the reason.
void _open(ScreenHost &host);
} // namespace soul_quest_access_ui
