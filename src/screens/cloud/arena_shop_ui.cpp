// The arena window's SHOP and RANKING tabs, its rules sheet, and the pieces the tabs share.

#include "base/big_number.h"
#include "base/format.h"
#include "cloud/arena_client.h"
#include "cloud/online_social.h"
#include "cloud/reset_clock.h"
#include "cloud/social_rules.h"
#include "engine/tree.h"
#include "game/game_state.h"
#include "presentation/hero_portrait.h"
#include "presentation/portrait_frames_view.h"
#include "screens/cloud/arena_ui.h"
#include "screens/cloud/arena_ui_parts.h"
#include "screens/cloud/player_info_ui.h"
#include "screens/cloud/reset_clock_ui.h"
#include "shop/offers.h"
#include "ui/button_states.h"
#include "ui/dungeon_kit.h"
#include "ui/flow_chrome_kit.h"
#include "ui/help_layer.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>

namespace arena_ui {

namespace dk = dungeon_kit;
namespace wk = window_kit;
namespace ac = arena_client;

namespace {

std::string shop_tr(ScreenHost &host, std::string_view text) {
    return ui_kit::tr_text(host, text);
}

// A cosmetic takes its name from COSMETIC_ROWS and anything else from the offers table. A cosmetic
// id that is not in the table shows as the bare id, and a wallet item without an offer name shows
// its wallet key.
std::string shop_name(const ac::ShopRow &row) {
    if (!row.cosmetic.empty()) {
        for (const ac::CosmeticRow &c : ac::COSMETIC_ROWS)
            if (c.id == row.cosmetic)
                return std::string(c.name);
        return std::string(row.cosmetic);
    }
    const std::string_view name = offers::name_of(row.wallet);
    return std::string(name.empty() ? row.wallet : name);
}

// Looks things up in the same order as shop_name, but both branches fall back to the coin picture,
// so the tile in shop_row still gets a path for an unknown item.
std::string shop_icon(const ac::ShopRow &row) {
    if (!row.cosmetic.empty()) {
        for (const ac::CosmeticRow &c : ac::COSMETIC_ROWS)
            if (c.id == row.cosmetic)
                return std::string(c.icon);
        return COIN;
    }
    const std::string_view icon = offers::icon_of(row.wallet);
    return icon.empty() ? std::string(COIN) : std::string(icon);
}

// Only a cosmetic can count as owned. Wallet goods give false here and are held back by the weekly
// limit instead, and so is everything when there is no social object.
bool shop_owned(OnlineSocial *social, const ac::ShopRow &row) {
    return social && !row.cosmetic.empty() && ac::owns_cosmetic(*social, row.cosmetic);
}

// Builds one shop line: the picture, then the name over the price and the limit, then BUY.
// Ownership and the weekly count are read once, here, so a purchase shows only after the tab is
// built again, which _buy does through show().
void shop_row(ScreenHost &host, OnlineSocial *social, Control &list, const ac::ShopRow &item) {
    auto *row = list.make_child<PanelContainer>("ArenaShop_" + std::string(item.id));
    flow_chrome_kit::dress_row(*row, false, 10);
    row->set_custom_minimum_size({0, 96});
    auto *line = row->make_child<HBoxContainer>("ArenaShopLine");
    line->add_theme_constant_override("separation", 10);
    // The frame is shown on a framed bust of the player's own gender instead of an amount tile.
    // Without a loaded game the bust is female.
    if (item.id == "frame") {
        GameState *game = host.session().game();
        const std::string gender = game ? hero_portrait::gender_of(game->state()) : "female";
        auto bust = portrait_frames_view::framed_bust(host, gender, "frame_arena", 58);
        bust->set_name("ArenaShopFrame");
        bust->set_custom_minimum_size({84, 84});
        bust->set_mouse_filter(MouseFilter::Ignore);
        line->add_child(std::move(bust));
    } else {
        // An amount of 0 or less is drawn as 1, so an item sold singly need not carry a count.
        line->add_child(dk::amount_tile(host, wk::Icon(shop_icon(item)),
                                        BigNumber::short_text(double(std::max<int64_t>(1, item.amount))),
                                        84));
    }
    auto *text = line->make_child<VBoxContainer>("ArenaShopText");
    text->set_h_size_flags(EXPAND_FILL);
    auto name = ui_kit::label(host, shop_name(item), ui_kit::FONT_BODY, ui_kit::BONE);
    name->set_name("ArenaShopName");
    name->set_clip_text(true);
    name->set_overrun(TextOverrun::Ellipsis);
    text->add_child(std::move(name));
    text->add_child(
        parts::chip(host, COIN, wk::fmt_num(double(item.price)), ui_kit::GOLD, "Arena coins", 120));
    const bool owned = shop_owned(social, item);
    // What is left of the week's limit, held at 0. With a limit of 5 and 2 bought it is 3; with 7
    // noted as bought it is 0, not -2.
    const int64_t left = std::max<int64_t>(0, item.weekly - ac::bought(social, item.id));
    std::string limit = owned ? shop_tr(host, "Owned") : fill(shop_tr(host, LEFT_WEEK), {left, item.weekly});
    // Red marks a limit that is used up. An owned cosmetic stays muted even when nothing is left,
    // because its label says "Owned" and not a count.
    auto limit_label = ui_kit::plain_label(host, limit, ui_kit::FONT_SMALL,
                                           left == 0 && !owned ? ui_kit::RED : ui_kit::MUTED);
    limit_label->set_name("ArenaShopLimit");
    text->add_child(std::move(limit_label));
    ScreenHost *h = &host;
    // The press comes long after this function has returned, so the callback keeps its own copy of
    // the id as a string.
    const std::string id(item.id);
    auto buy = widgets::small_button(
        host.kit(), "BUY", [h, id] { _buy(*h, id); }, true, 132, 64);
    buy->set_name("ArenaBuy_" + id);
    buy->set_v_size_flags(SizeFlags{Place::Center, false});
    // Owned and used-up rows are stopped at the button. _buy tests for a request under way, an
    // unknown id and the price, but not for these two.
    buy->set_disabled(owned || left == 0);
    line->add_child(std::move(buy));
}

// Builds one ranking line as a button that opens the player's card. The place counts from 1 and
// must not be lower, since the medal tint is looked up at place - 1.
void rank_row(ScreenHost &host, OnlineSocial *social, Control &list, int place, const Dict &row) {
    const std::string id = json::text(row, "_id");
    // The id must not be empty, otherwise a row without "_id" would be marked as the player's own
    // whenever the uid is empty too.
    const bool mine = social && !id.empty() && id == social->uid();
    auto button = std::make_unique<Button>("ArenaRankRow" + std::to_string(place));
    button->set_custom_minimum_size({0, 64});
    button->set_h_size_flags(EXPAND_FILL);
    flow_chrome_kit::dress_row_button(*button, mine, 0);
    button->set_meta("mine", Value(mine));
    auto *line = button->make_child<HBoxContainer>("ArenaRankLine");
    line->set_anchors_preset(LayoutPreset::FullRect);
    line->set_offsets(Sides(14, 0, -14, 0));
    // The line covers the whole button, so it has to let touches through for the button to be
    // pressed.
    line->set_mouse_filter(MouseFilter::Ignore);
    line->add_theme_constant_override("separation", 10);
    // The label is made before its parent is known: places 1 to 3 put it inside a tinted medal, in
    // dark text to stand out, and later places put it straight into the line.
    auto number = ui_kit::plain_label(host, std::to_string(place), ui_kit::FONT_BODY,
                                      place <= 3 ? Color::bytes(0x1a, 0x12, 0x0c) : ui_kit::BONE);
    number->set_name("ArenaRankPlace");
    number->set_horizontal_alignment(TextAlign::Center);
    number->set_custom_minimum_size({40, 40});
    if (place <= 3) {
        auto *medal = line->make_child<PanelContainer>("ArenaRankMedal");
        // Place 1 takes tint 0 and place 3 takes tint 2. Fill and edge share the tint, and a
        // radius of 20 on a 40 by 40 panel makes it round.
        medal->add_theme_stylebox_override("panel", ui_kit::edged(wk::PLACE_TINT[size_t(place - 1)],
                                                                  wk::PLACE_TINT[size_t(place - 1)], 1, 20));
        medal->set_custom_minimum_size({40, 40});
        medal->set_v_size_flags(SizeFlags{Place::Center, false});
        medal->set_mouse_filter(MouseFilter::Ignore);
        medal->add_child(std::move(number));
    } else {
        line->add_child(std::move(number));
    }
    auto name = ui_kit::plain_label(host, social_rules::filter_text(json::text(row, "name")),
                                    ui_kit::FONT_BODY, ui_kit::BONE);
    name->set_name("ArenaRankName");
    name->set_h_size_flags(EXPAND_FILL);
    name->set_clip_text(true);
    name->set_overrun(TextOverrun::Ellipsis);
    ui_kit::as_name(*name);
    line->add_child(std::move(name));
    // Missing or unreadable points show as 0, and a negative number is raised to 0.
    auto points = ui_kit::plain_label(host, std::to_string(bounded(row.if_contains("points"), 0, INT32_MAX)),
                                      ui_kit::FONT_BODY, ui_kit::GOLD);
    points->set_name("ArenaRankPoints");
    points->set_horizontal_alignment(TextAlign::Right);
    line->add_child(std::move(points));
    ScreenHost *h = &host;
    // The callback keeps a small record of its own, because the row belongs to the server's
    // answer, which is gone by the time of a press.
    const Dict seed{{"name", json::text(row, "name")}};
    button->pressed.connect([h, social, id, seed] { player_info_ui::show(*h, social, id, seed); });
    list.add_child(std::move(button));
}

} // namespace

namespace parts {

// Returns the box only while the arena window is the open modal and is not already on its way out.
// Late answers ask this first, so that they do not rebuild the arena over another window.
VBoxContainer *window_box(ScreenHost &host) {
    VBoxContainer *box = host.modals().modal_box();
    return box && !box->queued_for_freeing() && box->name() == WINDOW ? box : nullptr;
}

// The given width is a minimum, and the chip still expands in its row. The text gets what remains
// after the icon and 20 units of margin, so a 120 wide chip leaves 100 less CHIP_ICON for it.
std::unique_ptr<PanelContainer> chip(ScreenHost &host, const std::string &icon, const std::string &text,
                                     Color color, const std::string &tip, float width) {
    auto made = dk::info_chip(host, icon, text, color, tip);
    made->set_custom_minimum_size({width, 0});
    made->set_h_size_flags(EXPAND_FILL);
    if (auto *label = dynamic_cast<Label *>(made->find("InfoChipText"))) {
        label->set_horizontal_alignment(TextAlign::Center);
        dk::fit(*label, text, width - dk::CHIP_ICON - 20, ui_kit::FONT_BODY, ui_kit::FONT_BADGE);
    }
    return made;
}

// Changes the text of a standing chip without fitting it again, so the font size chosen in chip()
// stays. show() uses it when the player's rank arrives after the window was drawn.
void set_chip(Control &chip, const std::string &text) {
    if (auto *label = dynamic_cast<Label *>(chip.find("InfoChipText")))
        label->set_text(text);
}

// Makes the usual list well but takes away its left and right margins, so rows reach the edges.
// The returned list is the inner box; the panel with the margins is its parent.
VBoxContainer *flush_well(Control &box, const std::string &name) {
    VBoxContainer *list = dk::list_well(box, name);
    if (auto *well = dynamic_cast<PanelContainer *>(list->parent()))
        if (StyleBoxRef style = well->theme_stylebox("panel")) {
            // The style is cloned before the margins change, so other controls that use the same
            // style object keep theirs.
            std::shared_ptr<StyleBox> flush = style->clone();
            Sides m = flush->content_margins();
            m.left = m.right = 0;
            flush->set_content_margins(m);
            well->add_theme_stylebox_override("panel", flush);
        }
    return list;
}

// The list owns the label. The returned pointer is only for further changes and dies with the list
// or with clear().
Label *note(ScreenHost &host, Control &list, const std::string &text, const std::string &name) {
    auto label = ui_kit::label(host, text, ui_kit::FONT_BODY, ui_kit::MUTED);
    label->set_name(name);
    label->set_horizontal_alignment(TextAlign::Center);
    label->set_autowrap(TextWrap::WordSmart);
    label->set_h_size_flags(EXPAND_FILL);
    return static_cast<Label *>(list.add_child(std::move(label)));
}

// Walks a copy of the child list, since each removal changes the real one. Inside a tree the nodes
// are freed later, so a child whose own callback led here is not destroyed under it; outside a
// tree each one is freed at the end of its turn.
void clear(Control &list) {
    for (Node *child : list.children_copy()) {
        std::unique_ptr<Node> gone = list.remove_child(child);
        if (Tree *t = list.tree())
            t->free_later(std::move(gone));
    }
}

// SHOWN_SHOP sets both the choice and the order of the rows, and an id that shop_item does not
// know is passed over.
void shop_tab(ScreenHost &host, OnlineSocial *social, VBoxContainer &box) {
    VBoxContainer *list = flush_well(box, "ArenaShop");
    for (std::string_view id : ac::SHOWN_SHOP)
        if (const ac::ShopRow *row = ac::shop_item(id))
            shop_row(host, social, *list, *row);
}

// Shows a waiting note at once and fills the list when the ranking arrives.
void ranking_tab(ScreenHost &host, OnlineSocial *social, VBoxContainer &box) {
    HBoxContainer *reset = dk::centered_row(box, "ArenaWeekRow");
    reset->add_child(reset_clock_ui::chip(
        host, "weekly",
        [social]() -> std::optional<int64_t> {
            return social ? std::optional<int64_t>(social->now_s()) : std::nullopt;
        },
        host.session().services().server_clock, "ArenaWeekReset"));
    VBoxContainer *list = flush_well(box, "ArenaRanking");
    note(host, *list, LOADING, "ArenaRankingWait");
    ScreenHost *h = &host;
    const NodeRef alive(&host);
    const NodeRef list_ref(list);
    // Changing tab or closing the window frees the list while the request is still out. The two
    // references let the late answer notice this and stop before it touches freed nodes.
    ac::fetch_ranking(social, [h, alive, list_ref, social](const Dict &answer) {
        auto *l = list_ref.as<VBoxContainer>();
        if (!alive || !l)
            return;
        clear(*l);
        const List kept = shown_ranking(json::list(answer, "rows"));
        if (kept.empty()) {
            // An empty list has two meanings: a good answer means that nobody is ranked yet, a
            // failed one is shown as being offline.
            note(*h, *l, json::flag(answer, "ok") ? NO_RANKED : OnlineSocial::OFFLINE, "ArenaRankingEmpty");
            return;
        }
        // Places are counted over the kept rows and not read from the answer. If the third row
        // sent was dropped by shown_ranking, the fourth one shows as 3.
        int place = 0;
        for (const Value &v : kept)
            rank_row(*h, social, *l, ++place, v.get_object());
    });
}

} // namespace parts

// Sends one purchase and redraws the shop from the answer. The busy flag is the one _fight uses,
// so a purchase and a fight cannot be under way together.
void _buy(ScreenHost &host, std::string_view item) {
    Held &kept = held(host);
    const ac::ShopRow *row = ac::shop_item(item);
    if (kept.busy || !row)
        return;
    // Coins are compared only when a view is held; without one the balance is unknown and the
    // answer decides. Having exactly the price is enough.
    if (kept.view && bounded(kept.view->if_contains("coins"), 0, INT64_MAX / 2) < row->price) {
        host.feedback()._toast_message(shop_tr(host, NO_COINS));
        return;
    }
    OnlineSocial *social = social_of(host);
    // Set before the call, so that an answer arriving inside it can clear the flag and not have it
    // raised again afterwards.
    kept.busy = true;
    ScreenHost *h = &host;
    const NodeRef alive(&host);
    const std::string id(item);
    const bool cosmetic = !row->cosmetic.empty();
    ac::buy(social, id, [h, alive, social, id, cosmetic](const Dict &answer) {
        if (!alive)
            return;
        Held &after = held(*h);
        after.busy = false;
        if (!json::flag(answer, "ok")) {
            h->feedback().play_ui_cue("error");
            const std::string code = json::text(answer, "error_code");
            h->feedback()._toast_message(
                shop_tr(*h, code == "not_ready" ? NOT_AVAILABLE : ac::message(code)));
            return;
        }
        h->feedback().play_ui_cue("confirm");
        // The new balance goes into the held view, so the coin chip and the next price test use it
        // without asking for the view again.
        if (after.view)
            (*after.view)["coins"] = bounded(answer.if_contains("coins"), 0, INT64_MAX / 2);
        // The count and the ownership have to be noted before show() below, because shop_row reads
        // both to set the limit text and the button.
        ac::note_bought(social, id, bounded(answer.if_contains("bought"), 0, 1000000));
        if (cosmetic)
            if (const Value *owned = answer.if_contains("owned"))
                ac::note_owned(*social, *owned);
        h->feedback()._toast_message(shop_tr(*h, cosmetic ? BOUGHT_COSMETIC : BOUGHT_MAIL));
        // The toast appears wherever the player is by now, but the redraw happens only if the shop
        // tab is still open. It passes false, which keeps the held rivals and loadouts.
        if (after.tab == SHOP_TAB && parts::window_box(*h))
            show(*h, false);
    });
}

// Writes the rules from the arena_client constants, so the sheet follows a change of points,
// coins, fights or tiers without new text.
void _help(ScreenHost &host) {
    VBoxContainer *box = help_layer::open(host, shop_tr(host, TITLE), "ArenaRules");
    if (!box)
        return;
    help_layer::lead(*box, TROPHY, 104, "ArenaRulesArt");
    const auto tr = [&host](std::string_view s) { return shop_tr(host, s); };
    // Takes at most three entries and leaves a missing one at 0. The sentence below names weaker,
    // equal and stronger in that order, so WIN_POINTS must be listed the same way.
    int64_t win[3] = {0, 0, 0};
    for (size_t i = 0; i < ac::WIN_POINTS.size() && i < 3; ++i)
        win[i] = ac::WIN_POINTS[i].points;
    wk::rule_line(*box, wk::Icon(FIGHTS),
                  tr("Pick one of three rivals. Your Attack preset fights their Defence preset; the server "
                     "decides."));
    wk::rule_line(*box, wk::Icon(POINTS),
                  fill(tr("Win: +%d / +%d / +%d points (weaker / equal / stronger rival). Loss: %d points."),
                       {win[0], win[1], win[2], ac::LOSS_POINTS}));
    wk::rule_line(*box, wk::Icon(COIN),
                  fill(tr("Arena coins: %d per win, %d per loss. Spend them in the Shop."),
                       {ac::WIN_COINS, ac::LOSS_COINS}));
    wk::rule_line(*box, wk::Icon(CLOCK),
                  fill(tr("%d fights a day, reset at %s. Each ad adds one more, up to %d."),
                       {ac::DAILY_FIGHTS, reset_clock::daily_time(), ac::AD_FIGHTS}));
    wk::rule_line(*box, wk::Icon(MAILBOX),
                  reset_clock::weekly_text(
                      "The week closes on %s at %s: rewards arrive by mail and half of your points stay.",
                      reset_clock::NO_BIAS, tr));
    std::vector<wk::LadderTier> tiers;
    // Each tier shows its own diamonds plus the participation reward as one sum: a tier of 100
    // with a participation reward of 20 would read 120.
    for (const ac::Tier &t : ac::TIERS) {
        wk::LadderTier row{int(t.from), int(t.to), "", {}};
        row.rewards.push_back(
            {wk::Icon(DIAMOND), BigNumber::short_text(double(t.diamond + ac::PARTICIPATION_DIAMOND))});
        row.rewards.push_back({wk::Icon(TICKET), fill("x%d", {t.skill_ticket})});
        tiers.push_back(std::move(row));
    }
    // This row has no range of places, so both ends are 0 and the text stands in for them. It
    // shows the participation diamonds alone.
    wk::LadderTier everyone{0, 0, "Everyone who fought", {}};
    everyone.rewards.push_back({wk::Icon(DIAMOND), BigNumber::short_text(double(ac::PARTICIPATION_DIAMOND))});
    tiers.push_back(std::move(everyone));
    wk::reward_ladder(*box, tiers, "ArenaTier_");
    help_layer::finish(host, *box, "ArenaRulesOk");
}

} // namespace arena_ui
