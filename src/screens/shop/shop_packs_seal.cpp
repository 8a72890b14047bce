/*
 * Shows the pass track of the diary's current tier as a list of cards, and handles claiming a row
 * and buying the pass. `diary_pass` reads the game state afresh and builds the whole window, with
 * `pass_row` making one card per track row. A claim goes from a card's button to `_claim_pass`,
 * which asks `offers` for the reward, builds the window again and then opens the reveal. Buying
 * goes through `take_pass` and likewise ends in a rebuild. The window is not updated in place, so
 * the `back` callback has to be handed on through each rebuild.
 */
#include "screens/shop/shop_packs_seal.h"

#include "base/big_number.h"
#include "base/format.h"
#include "engine/containers.h"
#include "engine/widgets.h"
#include "events/novice_diary.h"
#include "game/game_state.h"
#include "screens/events/novice_diary_ui.h"
#include "screens/shop/shop_packs.h"
#include "shop/offers.h"
#include "ui/claim_reveal.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_session.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>

namespace shop_packs {

namespace {

namespace wk = window_kit;
namespace nd = novice_diary;

constexpr Color AMBER = Color::bytes(0xf2, 0xa6, 0x3b);

// `diary_pass` looks up the offer to sell by this id, so the prefix must agree with the ids of the
// pass offers.
std::string pass_id(std::string_view tier) {
    return "diary_pass_" + std::string(tier);
}

// The free milestone of the tier at `points`, the last of that score; null when there is none.
const nd::Milestone *free_at(const nd::Tier &tier, int64_t points) {
    // The result points into the tier's own list and is good only as long as that tier is.
    const nd::Milestone *found = nullptr;
    for (const nd::Milestone &m : tier.milestones)
        if (m.score == points)
            found = &m;
    return found;
}

std::string pass_amount(const Dict &reward) {
    const int64_t amount = json::whole(reward, "amount", 1);
    // Diamonds get the shortened number form, other rewards the pack kit's amount text. A reward
    // without an amount counts as 1.
    return json::text(reward, "type") == "diamond" ? BigNumber::short_text(double(amount))
                                                   : amount_text(reward);
}

void pass_row(ScreenHost &host, VBoxContainer &rows, GameState &game, const Dict &row, bool owned,
              const std::function<void()> &back) {
    const std::string tier = nd::tier(game.state());
    const int64_t points = json::whole(row, "score", -1);
    const int64_t score = nd::score(game);
    const Dict reward = json::rec(row, "reward");
    const bool taken = offers::diary_paid_claimed(game.state(), tier, points);
    // A row is taken, claimable or locked, tested in that order for its looks. With the pass
    // owned, a row at 300 is locked at a score of 250 and claimable from 300 on.
    const bool claimable = owned && !taken && score >= points;

    wk::CardSpec spec;
    spec.name = fill("EmberSealRow_%d", {points});
    // The card's and the button's looks (not the game's state).
    std::string &card_look = spec.state;
    card_look = taken ? "done" : claimable ? "ready" : "";
    spec.icon = wk::Icon(offers::reward_icon(&game, reward));
    spec.icon_badge = pass_amount(reward);
    spec.icon_reward = reward;
    spec.title = wk::_reward_name(host, reward);
    // The score is capped at the row's own points, so 450 on a row at 300 shows a full bar and not
    // 450 of 300. The lower bound of 1 keeps the bar's maximum above zero.
    spec.progress = std::make_pair(double(std::min(score, points)), double(std::max<int64_t>(1, points)));
    spec.bar_text = fill(ui_kit::tr_text(host, "%d / %d pts"), {std::min(score, points), points});
    // The free reward of the same score, as the diary pays it.
    if (const nd::Milestone *m = free_at(nd::doc(game), points))
        spec.chip = wk::Reward{wk::Icon(novice_diary_ui::_reward_icon(host, *m)),
                               m->reward == "diamond" ? BigNumber::short_text(double(m->amount))
                                                      : fill("x%d", {m->amount})};
    wk::ActionSpec action;
    std::string &button_look = action.state;
    button_look = taken ? "claimed" : claimable ? "claim" : "locked";
    action.name = fill("EmberSealClaim_%d", {points});
    // A locked row names the points it needs only when the pass is owned; before that the text is
    // empty, as points alone would not open it.
    action.text = taken ? "Got" : claimable ? "Claim" : owned ? fill("%d pts", {points}) : "";
    // Only a claimable row gets a handler. It copies `points` and `back`, since it runs long after
    // this call has returned.
    if (claimable) {
        ScreenHost *h = &host;
        action.call = [h, points, back] { _claim_pass(*h, points, back); };
    }
    spec.action = std::move(action);
    wk::list_card(host, rows, spec);
}

} // namespace

void take_pass(ScreenHost &host, const std::string &offer_id) {
    confirm(host, offer_id);
}

// `back` is taken by value because the rebuild may drop the button whose handler held it.
void _claim_pass(ScreenHost &host, int64_t points, std::function<void()> back) {
    GameState *game = host.session().game();
    if (!game)
        return;
    const Dict result = offers::claim_diary_pass(*game, points);
    const bool ok = host.feedback()._answer_cue(result);
    // Runs after a refusal too, so the rows match the state again, and before the reveal, so that
    // the reveal opens over the new window and not under it.
    diary_pass(host, back);
    if (!ok)
        return;
    const Dict reward = json::rec(result, "reward");
    // The reveal gets a list of one reward, cut down to type, item and amount.
    claim_reveal::show(host, "diary_pass",
                       List{Value(Dict{{"type", json::text(reward, "type")},
                                       {"item", json::text(reward, "item")},
                                       {"amount", double(json::whole(reward, "amount", 1))}})});
}

void diary_pass(ScreenHost &host, std::function<void()> back) {
    GameState *game = host.session().game();
    if (!game || game->state().empty())
        return;
    const std::string tier = nd::tier(game->state());
    const bool owned = offers::diary_pass_owned(game->state(), tier);
    VBoxContainer *box = wk::window(host, SEAL_TITLE, SEAL_WINDOW);
    if (!box)
        return;
    box->add_theme_constant_override("separation", wk::LIST_GAP);
    // An empty callback is not set, which leaves the window's own way of closing as it is.
    if (back)
        host.modals().set_modal_back(back);

    auto name = ui_kit::label(host, ui_kit::tr_text(host, nd::title(*game)), ui_kit::FONT_HEADER, AMBER);
    name->set_name("EmberSealDiary");
    name->set_auto_translate(AutoTranslate::Off);
    name->set_horizontal_alignment(TextAlign::Center);
    box->add(std::move(name));

    const List track = offers::diary_track(*game, tier);
    // Starts at 1, so an empty track shows a goal of 1 and not 0. Otherwise it ends as the highest
    // score among the rows, whatever their order: 100, 300, 200 gives 300.
    int64_t top = 1;
    for (const Value &v : track)
        if (const Dict *row = v.if_object())
            top = std::max(top, json::whole(*row, "score", 0));
    // Unlike the bars on the rows, the player's score is not capped here and may exceed the goal.
    auto points = ui_kit::label(host, fill(ui_kit::tr_text(host, "%d / %d pts"), {nd::score(*game), top}),
                                ui_kit::FONT_BODY, ui_kit::BONE);
    points->set_name("EmberSealPoints");
    points->set_auto_translate(AutoTranslate::Off);
    points->set_horizontal_alignment(TextAlign::Center);
    box->add(std::move(points));

    auto *rows = box->make_child<VBoxContainer>("EmberSealRows");
    rows->set_h_size_flags(EXPAND_FILL);
    rows->add_theme_constant_override("separation", wk::LIST_GAP);
    rows->set_mouse_filter(MouseFilter::Pass);
    for (const Value &v : track)
        if (const Dict *row = v.if_object())
            pass_row(host, *rows, *game, *row, owned, back);

    const Dict &offer = offers::offer(*game, pass_id(tier));
    // The footer appears only while there is something to sell: not for an owned pass, and not
    // when the tier has no pass offer.
    if (!owned && !offer.empty())
        if (HBoxContainer *footer = wk::fixed_footer(host)) {
            ScreenHost *h = &host;
            footer->add(price_button(host, offer, SEAL_BUY_W, SEAL_BUY_H, true,
                                     [h, back](ScreenHost &, const std::string &id) {
                                         take_pass(*h, id);
                                         // `take_pass` returns no result, so the window is rebuilt
                                         // whatever came of it; if the pass is owned by then, the
                                         // rows open up and the button is gone.
                                         diary_pass(*h, back);
                                     }));
        }
}

} // namespace shop_packs
