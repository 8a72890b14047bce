/*
 * Reworks a built task window in place, finding its nodes by name under the open overlay. `apply`
 * asks `soul_verdict` whether the forge is available, replaces the quest row's button to match and
 * may add a shortcut beside the summon button. Both buttons lead to `_open`, which asks for the
 * verdict again at the press, so a button drawn under older state cannot open a forge that has
 * since become unavailable. A later pass finds the added controls only by the names `SHORTCUT`,
 * `ROW_BUTTON` and `REASON`, so each must be set on insertion.
 */
#include "screens/events/soul_quest_access_ui.h"

#include "engine/containers.h"
#include "engine/widgets.h"
#include "equipment/soul_weapons.h"
#include "events/soul_quest_access.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_routes.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <regex>

namespace soul_quest_access_ui {

namespace {

// Without a game it evaluates empty state with stage 0, so callers get a verdict either way and
// need no null check of their own.
Dict soul_verdict(ScreenHost &host) {
    GameState *game = host.session().game();
    if (!game)
        return soul_quest_access::evaluate(Dict{}, Dict{}, 0, false);
    const ContentDB *db = host.session().db();
    return soul_quest_access::evaluate(game->state(), game->part<SoulWeapons>().recipes(),
                                       db ? db->max_stage() : 0, host.routes().has_soul_weapons());
}

// Frees the node, so pointers to it are dead afterwards. Null or a parentless node is ignored,
// which lets `find` results be passed straight in.
void soul_drop(Node *node) {
    if (node && node->parent())
        node->detach().reset();
}

// The reason line: a stage named in the message shows as "Stage N boss", the sentence as its tooltip.
std::unique_ptr<Label> soul_reason(ScreenHost &host, const std::string &message) {
    static const std::regex stage("Stage [0-9]+");
    std::smatch found;
    // The first match wins: "Clear Stage 12 first" becomes "Stage 12 boss", while a message with
    // no such stage is shown whole.
    const bool named = std::regex_search(message, found, stage);
    auto line =
        widgets::label(host.kit(), named ? found.str() + " boss" : message, 18, ui_kit::MUTED, "body");
    line->set_name(REASON);
    line->set_autowrap(TextWrap::Word);
    line->set_h_size_flags(SizeFlags{Place::Fill, true});
    if (named) {
        line->tooltip = message;
        line->set_auto_translate(AutoTranslate::Off);
    }
    return line;
}

} // namespace

Dict apply(ScreenHost &host) {
    VBoxContainer *box = host.modals().modal_box();
    Control *open = host.modals().overlay();
    if (!box || !open)
        return Dict{{"ok", false}, {"error", "task_modal_required"}};
    // Doubles as the mark of the right window and the anchor for the shortcut; it is checked
    // before anything is removed, so another window stays untouched.
    auto *summon = dynamic_cast<Button *>(open->find("OpenWeaponSummon"));
    if (!summon)
        return Dict{{"ok", false}, {"error", "wrong_modal"}};
    const Dict verdict = soul_verdict(host);
    const bool available = json::flag(verdict, "available");
    soul_drop(open->find(SHORTCUT));

    const std::string id(soul_quest_access::QUEST_ID);
    Node *card = open->find("QuestRow_" + id);
    Node *claim = card ? card->find("QuestClaim_" + id) : nullptr;
    if (card) {
        soul_drop(card->find(REASON));
        // An earlier pass's button stands where the GO button stood.
        Node *go = card->find("QuestGo_" + id);
        if (!go)
            go = card->find(ROW_BUTTON);
        else
            soul_drop(card->find(ROW_BUTTON));
        auto *line = dynamic_cast<Control *>(card->find("RowLine"));
        // A row with a claim button keeps its controls. `go` must sit directly in `line`, since
        // its index is reused there.
        if (!claim && go && line && go->parent() == line) {
            // Read before the drop frees `go`: a button at index 2 is replaced at index 2.
            const int at = go->index();
            soul_drop(go);
            std::function<void()> call;
            if (available)
                call = [&host] { _open(host); };
            else
                call = [&host] {
                    host.modals()._close_modal();
                    host.routes()._navigate(HostRoutes::ROUTE_BATTLE);
                };
            auto button = window_kit::action_button(host, "go", std::move(call), available ? "FORGE" : "GO",
                                                    {}, 112, window_kit::ACTION_H);
            button->set_name(ROW_BUTTON);
            button->set_v_size_flags({Place::Center, false});
            line->insert_child(at, std::move(button));
            if (!available) {
                if (auto *text = dynamic_cast<Control *>(card->find("RowText"))) {
                    // Second place, under the first child; an empty `RowText` gives min(1, 0) = 0.
                    Node *reason = text->insert_child(std::min(1, text->child_count()),
                                                      soul_reason(host, json::text(verdict, "message")));
                    (void)reason;
                }
                if (auto *sub = dynamic_cast<Control *>(card->find("RowSubtitle")))
                    sub->set_visible(false);
            }
        }
    }
    // A missing row counts like a claimable one; otherwise the row's FORGE button already leads
    // there.
    if (available && (!card || claim)) {
        auto shortcut = widgets::small_button(
            host.kit(), "SOUL FORGE", [&host] { _open(host); }, false, 180, 52);
        shortcut->set_name(SHORTCUT);
        shortcut->set_meta("compact_marker", true);
        if (Node *row = summon->parent())
            row->insert_child(summon->index(), std::move(shortcut));
        else
            box->add(std::move(shortcut));
    }
    return verdict;
}

void _open(ScreenHost &host) {
    const Dict verdict = soul_verdict(host);
    if (!json::flag(verdict, "available")) {
        host.routes()._show_quest_rewards();
        host.feedback()._toast_message(json::text(verdict, "message"));
        return;
    }
    host.routes()._show_soul_weapons();
}

} // namespace soul_quest_access_ui
