// Task Rewards: the task rows of the quest summons, each claimed for Diamonds or followed to the route
// that advances it, and the soul forge the first Soul weapon's task leads to.

#include "engine/containers.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "screens/equipment/soul_forge_ui.h"
#include "screens/events/soul_quest_access_ui.h"
#include "shell/main_screen.h"
#include "ui/dungeon_kit.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

namespace {

// Every ready row claimed in turn, each through `claim`; answers the claims made.
template <class Claim> int claim_ready_tasks(GameState &game, const Claim &claim) {
    int claims = 0;
    for (const Value &row : game.quest_reward_rows()) {
        const Dict *r = row.if_object();
        if (!r || !json::flag(*r, "ready"))
            continue;
        // Each claim raises the revision: the next row is claimed against the list as it now stands.
        const int64_t revision = json::whole(json::rec(game.state(), "quest_rewards"), "revision");
        const std::string id = json::text(*r, "id");
        if (json::flag(claim([&game, &id, revision] { return game.claim_quest_reward(id, revision); }), "ok"))
            ++claims;
    }
    return claims;
}

} // namespace

void MainScreen::_show_quest_rewards() {
    namespace wk = window_kit;
    GameState *g = game();
    if (!g)
        return;
    VBoxContainer *box = wk::window(*this, "TASK REWARDS", "TaskRewards");
    if (!box)
        return;
    box->add_theme_constant_override("separation", wk::LIST_GAP);
    const double diamonds = double(json::whole(json::rec(g->state(), "wallets"), "diamond"));
    auto *header = box->make_child<HBoxContainer>("TaskRewardsHeader");
    header->add_theme_constant_override("separation", wk::LIST_GAP);
    header->set_alignment(BoxAlign::Center);
    header->add(wk::_art(wk::Icon(dungeon_kit::icon_path("diamond")), wk::WALLET_ICON));
    auto balance = widgets::label(kit(), _wallet_number(diamonds), ui_kit::FONT_BODY, ui_kit::GOLD, "body");
    balance->set_name("TaskRewardsDiamonds");
    balance->set_h_size_flags(SizeFlags{Place::Fill, true});
    header->add(std::move(balance));
    auto summon = widgets::small_button(
        kit(), "WEAPON SUMMON",
        [this] {
            _close_modal();
            _open_shop("summon", "equipment");
        },
        true, 0, 52);
    summon->set_name("OpenWeaponSummon");
    header->add(std::move(summon));

    const List rows = g->quest_reward_rows();
    const bool any_ready = std::any_of(rows.begin(), rows.end(), [](const Value &r) {
        return r.is_object() && json::flag(r.get_object(), "ready");
    });
    wk::footer_button(
        *this, nullptr, "Claim all",
        [this] {
            GameState *now = game();
            // As a single claim: the reopened window shows what was paid, so no toast per row.
            const auto quiet = [this](const std::function<Dict()> &claim) {
                return _run_shown(claim, ResultShown::OnWindow);
            };
            play_ui_cue(now && claim_ready_tasks(*now, quiet) > 0 ? "reward" : "error");
            _show_quest_rewards();
        },
        true, "TaskRewardsClaimAll", !any_ready);

    for (const Value &value : rows) {
        const Dict *row = value.if_object();
        if (!row || json::flag(*row, "claimed") || json::flag(*row, "locked"))
            continue;
        const std::string id = json::text(*row, "id");
        const bool ready = json::flag(*row, "ready");
        wk::CardSpec card{"QuestRow_" + id, false, ready ? "ready" : ""};
        card.icon = wk::Icon(dungeon_kit::icon_path("diamond"));
        card.title = json::text(*row, "title");
        card.progress =
            std::make_pair(double(json::whole(*row, "count")), double(json::whole(*row, "target", 1)));
        card.chip = wk::Reward{wk::Icon(dungeon_kit::icon_path("diamond")),
                               std::to_string(json::whole(*row, "reward"))};
        wk::ActionSpec action{ready ? "claim" : "go", (ready ? "QuestClaim_" : "QuestGo_") + id};
        if (ready) {
            const int64_t revision = json::whole(*row, "revision");
            action.call = [this, id, revision] {
                // The reopened window drops the row and shows the new balance.
                _perform([this, id, revision] { return game()->claim_quest_reward(id, revision); },
                         ResultShown::OnWindow, "reward", false);
                _show_quest_rewards();
            };
        } else {
            const int route = int(json::whole(*row, "route"));
            action.call = [this, route] {
                _close_modal();
                _navigate(route);
            };
        }
        card.action = std::move(action);
        wk::list_card(*this, *box, card);
    }
    soul_quest_access_ui::apply(*this);
}

void MainScreen::_show_soul_weapons() {
    soul_forge_ui::show(*this);
}
