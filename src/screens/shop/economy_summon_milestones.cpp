// The milestones window: the eight cumulative draw rewards of a gear category and their claims.

#include "base/format.h"
#include "engine/containers.h"
#include "equipment/equipment_collection.h"
#include "game/game_state.h"
#include "screens/shop/economy_summon_panel.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_routes.h"
#include "ui/host_session.h"
#include "ui/reward_readability.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>

namespace economy_summon_panel {

namespace {

namespace wk = window_kit;

constexpr const char *CLAIM_ICON = "assets/presentation/icons/attendance_check.png";
constexpr const char *GOALS_ICON = "assets/presentation/ui/icons_px/glyph_guide_book.png";

// Counts the rows whose ok flag is set, the same flag that turns a row's button to "claim" in
// show_milestones. Entries that aren't objects are ignored.
int64_t claimable(const Dict &quote) {
    const List &rows = json::list(quote, "rows");
    return std::count_if(rows.begin(), rows.end(),
                         [](const Value &v) { return v.is_object() && json::flag(v.get_object(), "ok"); });
}

// Claims one slot with the sequence and revision the window was built from, then reopens the
// window with the result's message. This happens after a refusal too, so the rows and both numbers
// are read afresh before the next try.
void claim(ScreenHost &host, const std::string &category, int64_t slot, int64_t sequence, int64_t revision) {
    GameState *game = host.session().game();
    if (!game)
        return;
    const Dict result = game->claim_collection_milestone(category, slot, sequence, revision);
    host.feedback().play_ui_cue(json::flag(result, "ok") ? "reward" : "error");
    host.session()._update_hud();
    show_milestones(host, category, json::text(result, "message"));
}

} // namespace

// Builds the button that other summon windows place in their rows. Three claimable rewards give
// "MILESTONES | 3" in the primary style; none, or no game, gives the plain caption. The count is
// taken when the button is built and doesn't follow later changes.
wk::ButtonSpec _milestone_spec(ScreenHost &host, std::string_view category) {
    GameState *game = host.session().game();
    const int64_t ready = game ? claimable(game->collection_milestone_preview(category)) : 0;
    wk::ButtonSpec spec;
    spec.text = ready > 0 ? fill("MILESTONES | %d", {ready}) : "MILESTONES";
    spec.primary = ready > 0;
    spec.name = "SummonMilestones_" + std::string(category);
    ScreenHost *h = &host;
    spec.call = [h, cat = std::string(category)] { show_milestones(*h, cat); };
    return spec;
}

void show_milestones(ScreenHost &host, std::string_view category, const std::string &message) {
    GameState *game = host.session().game();
    if (!game || game->state().empty())
        return;
    // Any category but "accessory" becomes "weapon", so the preview, the claims and the way back
    // agree on one of two values.
    const std::string cat(category == "accessory" ? "accessory" : "weapon");
    const Dict quote = game->collection_milestone_preview(cat);
    VBoxContainer *box =
        wk::window(host, cat == "accessory" ? "TALISMAN MILESTONES" : "WEAPON MILESTONES", MILESTONES);
    if (!box)
        return;
    box->add_theme_constant_override("separation", wk::LIST_GAP);
    ScreenHost *h = &host;
    // Set before the early return below, so the back action also works in a window whose quote was
    // refused.
    host.modals().set_modal_back([h, cat] {
        if (h->routes().page_index() == SHOP_ROUTE)
            h->modals()._close_modal();
        else
            _back(*h, cat);
    });
    if (!message.empty()) {
        auto line = wk::_row_label(host, message, ui_kit::FONT_BODY, ui_kit::GOLD);
        line->set_name("SummonMilestoneMessage");
        line->set_horizontal_alignment(TextAlign::Center);
        box->add_child(std::move(line));
    }
    // A refused quote has no rows to show; the window then holds at most the message line.
    if (!json::flag(quote, "ok"))
        return;
    const Dict &progress = json::rec(quote, "progress");
    const int64_t total = json::whole(progress, "total");
    // The stored level counts from 0, so an internal level of 0 is shown as 1.
    wk::stat_grid(*box, {{"Draws", wk::fmt_num(double(total))},
                         {"Level", wk::fmt_num(double(json::whole(progress, "internal_level") + 1))}})
        ->set_name("SummonMilestoneProgress");
    // All rows share these two values. A successful claim may change them, which is why claim
    // rebuilds the whole window instead of updating one row.
    const int64_t sequence = json::whole(quote, "sequence");
    const int64_t revision = json::whole(quote, "revision");
    const EquipmentCollection &collection = game->part<EquipmentCollection>();
    for (const Value &v : json::list(quote, "rows")) {
        if (!v.is_object())
            continue;
        const Dict &row = v.get_object();
        const int64_t slot = json::whole(row, "slot");
        const int64_t required = json::whole(row, "draws_required");
        const bool accepted = json::flag(row, "accepted");
        const bool ok = json::flag(row, "ok");
        wk::CardSpec card;
        card.name = "SummonMilestoneRow_" + std::to_string(slot);
        card.compact = true;
        card.icon = json::text(collection.definition(json::text(row, "id")), "texture");
        card.icon_badge = fill("x%d", {json::whole(row, "count")});
        card.title = fill(ui_kit::tr_text(host, "%s draws"), {_short_num(double(required))});
        card.subtitle = json::text(row, "name");
        card.sub_name = "SummonMilestoneReward_" + std::to_string(slot);
        // The bar stops at the goal: with 500 draws required, a total of 120 shows 120 of 500 and
        // a total of 700 shows 500 of 500. The lower bound of 1 keeps a zero requirement from
        // becoming an empty range.
        card.progress =
            std::make_pair(double(std::min(total, required)), double(std::max<int64_t>(1, required)));
        // Accepted is tested first, so a reward already taken shows as done even if its ok flag is
        // set. The action's state below follows the same order.
        card.state.assign(accepted ? "done" : ok ? "ready" : "");
        wk::ActionSpec action;
        action.state.assign(accepted ? "claimed" : ok ? "claim" : "pending");
        action.name = "ClaimSummonMilestone_" + std::to_string(slot);
        action.call = [h, cat, slot, sequence, revision] { claim(*h, cat, slot, sequence, revision); };
        card.action = std::move(action);
        wk::list_card(host, *box, card);
    }
    wk::help_note(
        host, *box,
        "Cumulative rewards can be claimed once per category. Rare results keep your draw progress.",
        {wk::Icon(CLAIM_ICON), wk::Icon(GOALS_ICON)});
    // Unlike the modal back handler, this button doesn't look at the current page: talismans
    // return to their window and weapons to the shop's summon counter.
    wk::footer_button(
        host, nullptr, "BACK", [h, cat] { _back(*h, cat); }, false, "SummonMilestoneBack", false, 200);
    reward_readability::apply(*box);
}

} // namespace economy_summon_panel
