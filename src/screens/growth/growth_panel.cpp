/*
 * Builds the growth rows, keeps their prices current and buys levels from them. Each row holds a
 * quote from growth_runtime; refresh renews the quotes, row_view turns one into plain texts and
 * flags, and redraw writes those into the widgets. tap buys the row's quote and marks the panel
 * dirty, and a deferred flush refreshes once for all purchases of the frame. A stamp of the inputs
 * skips needless work, and quotes that miss the cache are limited per frame, with the remainder
 * carried over by follow_up. A timer calls tick to catch changes made elsewhere.
 */
#include "screens/growth/growth_panel.h"

#include "base/big_number.h"
#include "base/format.h"
#include "base/log.h"
#include "combat/proto_perf.h"
#include "engine/containers.h"
#include "engine/input.h"
#include "engine/timer.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "game/growth_rules.h"
#include "growth/growth_points.h"
#include "growth/morvane_lore.h"
#include "presentation/damage_readout.h"
#include "presentation/hero_portrait.h"
#include "screens/growth/growth_points_panel.h"
#include "screens/growth/morvane_lore_ui.h"
#include "ui/button_skin_v2.h"
#include "ui/dungeon_kit.h"
#include "ui/growth_stat_icon.h"
#include "ui/growth_visual_layout.h"
#include "ui/help_sheet.h"
#include "ui/hold_repeat.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/page_parking.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <cmath>

namespace growth_panel {

namespace {

constexpr Color GROWTH_LEVEL_TINT = Color(0.72f, 1.0f, 0.72f, 1.0f);
constexpr Color GROWTH_DISABLED_TINT = Color(0.45f, 0.45f, 0.45f, 1.0f);

// Large numbers are shortened unless the player's settings say otherwise; a missing game or a
// missing setting counts as shortened.
bool growth_abbreviated(const GameState *game) {
    return !game || json::flag(json::rec(game->state(), "settings"), "abbreviate_large_numbers", true);
}

// Digits grouped by thousands; from 10^15 the wallet form, which stays short.
std::string growth_grouped(const GameState *game, double value) {
    // The finite test has to stand on its own: NaN fails every comparison, so the limit alone
    // would let it through to the integer conversion.
    if (!std::isfinite(value) || std::abs(value) >= 1e15)
        return wallet_number(game, value);
    return window_kit::_grouped(json::saturate_int64(value));
}

std::string growth_percent_sign(std::string text) {
    text += '%';
    return text;
}

} // namespace

// Tells whether the experience pays for one more level, whatever amount the player has chosen.
// Ranks count from 0 while levels count from 1, so level 12 is checked as rank 11 against the cap
// and the cost. Experience that is not finite is never ready.
bool level_ready(const GameState &game) {
    const Dict &state = game.state();
    if (state.empty())
        return false;
    const ContentDB *data = game.data().get();
    const int64_t rank = json::whole(state, "level", 1) - 1;
    if (rank < 0 || rank >= growth_rules::cap("level", data))
        return false;
    const double xp = json::num(state, "xp");
    return std::isfinite(xp) && xp >= growth_rules::cost("level", rank, data);
}

// The chosen amount lives in the host's meta, so it survives the panel. Only 1, 10, 100 and -1 (as
// many as possible) are accepted; anything else, such as an unset mark or 7, reads as 1.
int64_t request(const ScreenHost &host) {
    const int64_t r = json::whole(host.get_meta(REQUEST_MARK), 1);
    return r == 1 || r == 10 || r == 100 || r == -1 ? r : 1;
}

// The pill's cycle runs 1, 10, 100, -1 and back to 1. The default branch handles both the step
// after -1 and any unexpected value.
int64_t next_request(int64_t request) {
    switch (request) {
    case 1:
        return 10;
    case 10:
        return 100;
    case 100:
        return -1;
    default:
        return 1;
    }
}

std::string request_text(int64_t request) {
    return request < 0 ? std::string("MAX") : fill("x%d", {request});
}

// An id without a name in the table is returned as it is, so a new stat still has a readable title
// and accessible text.
std::string display_name(std::string_view stat) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 8> NAMES = {{
        {"level", "Character Level"},
        {"attack", "Attack"},
        {"health", "Health"},
        {"recovery", "HP Recovery"},
        {"crit_chance", "Critical Chance"},
        {"crit_multiplier", "Critical Damage"},
        {"death_strike", "Deathblow"},
        {"death_strike_chance", "Deathblow Chance"},
    }};
    for (const auto &[id, name] : NAMES)
        if (id == stat)
            return std::string(name);
    return std::string(stat);
}

// Shortens when the setting asks for it, and also from FULL_LIMIT upward when it does not, so full
// digits are kept for smaller amounts.
std::string wallet_number(const GameState *game, double value) {
    if (growth_abbreviated(game) || value >= BigNumber::FULL_LIMIT)
        return DamageReadout::format_value(value, true);
    return BigNumber::grouped(value);
}

// The stats are stored on different scales. The chances are fractions, so 0.125 gives 12.5%. The
// death strike is a multiplier shown as the bonus over 1, so 1.5 gives 50%, while the crit
// multiplier is shown whole, so 1.5 gives 150%. Other values are floored, which avoids showing a
// point that is not reached yet.
std::string value_form(const GameState *game, std::string_view stat, double value) {
    if (stat == "crit_chance" || stat == "death_strike_chance")
        return fill("%.1f%%", {value * 100});
    if (stat == "death_strike")
        return growth_percent_sign(wallet_number(game, std::round((value - 1) * 100)));
    if (stat == "crit_multiplier")
        return fill("%.0f%%", {value * 100});
    if (stat == "recovery")
        return fill("%s/s", {wallet_number(game, std::floor(value))});
    return wallet_number(game, std::floor(value));
}

// The same scales as value_form but with grouped digits, for when two short forms look alike. The
// chances go straight back to value_form, which already prints their full text.
std::string long_form(const GameState *game, std::string_view stat, double value) {
    if (stat == "crit_chance" || stat == "death_strike_chance")
        return value_form(game, stat, value);
    if (stat == "death_strike")
        return growth_percent_sign(growth_grouped(game, std::round((value - 1) * 100)));
    if (stat == "crit_multiplier")
        return growth_percent_sign(growth_grouped(game, std::round(value * 100)));
    if (stat == "recovery")
        return fill("%s/s", {growth_grouped(game, std::floor(value))});
    return growth_grouped(game, std::floor(value));
}

std::string gain_form(const GameState *game, std::string_view stat, double gain) {
    if (stat == "death_strike")
        return growth_percent_sign(growth_grouped(game, std::round(gain * 100)));
    return value_form(game, stat, gain);
}

// Turns a quote and the state into everything a row displays, without touching a widget. The
// refusal reason drives most choices: "funds" keeps a price in red, while "locked", "cap" and
// "effective_cap" put other text where the price would be.
RowView row_view(const GameState &game, std::string_view stat, const Dict &q) {
    RowView v;
    const bool level = stat == "level";
    const int64_t count = json::whole(q, "count");
    const bool ok = json::flag(q, "ok");
    const std::string reason = json::text(q, "reason");
    const int64_t request = json::whole(q, "request", 1);
    const Dict &state = game.state();
    v.ok = ok;
    v.title = level ? fill("Lv. %d", {json::whole(state, "level", 1)}) : display_name(stat);
    const double xp = json::num(state, "xp");
    const double next_cost = json::num(q, "next_cost");
    // Progress toward the next level in percent: 30 experience against a next cost of 120 gives
    // 25. The floor of 1 avoids a division by zero, and the clamp holds the bar at 100 when there
    // is enough for several levels.
    v.share = std::clamp(xp / std::max(1.0, next_cost) * 100.0, 0.0, 100.0);
    v.rank = level ? fill("%.1f%%", {v.share}) : fill("Lv.%d", {json::whole(q, "rank")});

    if (!level) {
        // When the quote carries the own_ values, they are preferred over before and after_value,
        // each end being checked separately.
        const Value *own_before = q.if_contains("own_before");
        const Value *own_after = q.if_contains("own_after");
        const double before = own_before ? json::num(q, "own_before") : json::num(q, "before");
        const double after = own_after ? json::num(q, "own_after") : json::num(q, "after_value");
        std::string now = value_form(&game, stat, before), next = value_form(&game, stat, after);
        // Two short forms can be equal although the value grows. Below a million the long digits
        // are tried instead; if those are equal too, or the value is larger, the preview falls to
        // the form "value +gain" so the purchase still shows an effect.
        if (now == next && after < 1'000'000) {
            now = long_form(&game, stat, before);
            next = long_form(&game, stat, after);
        }
        if (reason == "cap" || reason == "effective_cap" || reason == "locked" || count <= 0)
            v.preview = value_form(&game, stat, before);
        else if (now != next)
            v.preview = fill("%s → %s", {now, next});
        else
            v.preview = fill("%s  +%s", {now, gain_form(&game, stat, after - before)});
        v.preview_gold = count > 0;
    }

    const double cost = json::num(q, "cost");
    // When funds are short, the row shows next_cost instead of the cost of the whole request.
    // Every other case shows the quote's own cost.
    const double shown_price = ok || reason != "funds" ? cost : next_cost;
    v.price = wallet_number(&game, shown_price) + (level ? " EXP" : "");
    // The multiplier text uses the quote's count, not the request: a request of -1 that pays for
    // 37 levels reads "x37". It is left out for single purchases and refusals.
    const bool counted = request != 1 && ok;
    v.caption = level ? std::string("Level up") + (counted ? fill(" x%d", {count}) : "")
                      : (counted ? fill("x%d", {count}) : std::string());
    // A locked row uses the button to tell what opens it. The two crit stats put both parts of
    // their gate in the caption. The death strikes split theirs: "Crit Lv" in the caption and the
    // needed number in the price label, which is why the coin is hidden for locked rows.
    if (reason == "locked") {
        if (stat == "crit_chance")
            v.caption =
                fill("Lv %d · St %d", {growth_rules::CRIT_CHANCE_GATE[0], growth_rules::CRIT_CHANCE_GATE[1]});
        else if (stat == "crit_multiplier")
            v.caption =
                fill("Lv %d · St %d", {growth_rules::CRIT_DAMAGE_GATE[0], growth_rules::CRIT_DAMAGE_GATE[1]});
        else
            v.caption = "Crit Lv";
        v.price = stat == "death_strike" || stat == "death_strike_chance"
                      ? std::to_string(growth_rules::DEATH_STRIKE_UNLOCK)
                      : std::string();
    } else if (reason == "cap") {
        v.caption.clear();
        v.price = "MAX";
    } else if (reason == "effective_cap") {
        v.caption.clear();
        v.price = "LIMIT";
    }
    // The coin stands beside gold sums only: the level row is paid in experience, and the three
    // excluded reasons leave no gold price in the label.
    v.coin = !level && reason != "locked" && reason != "cap" && reason != "effective_cap";
    v.lock = reason == "locked";
    v.tone = ok ? PriceTone::White : reason == "funds" ? PriceTone::Red : PriceTone::Muted;

    const double wallet = json::num(q, "wallet");
    // The remainder stops at 0, so a wallet of 500 against a cost of 800 does not read as a
    // negative sum.
    v.tooltip = fill("%d levels for %s %s. Remaining: %s.",
                     {count, BigNumber::short_text(cost), level ? "xp" : "gold",
                      BigNumber::short_text(std::max(0.0, wallet - cost))});
    const std::string message = json::text(q, "message");
    // The quote's message replaces the sum for the less common refusals. For funds, cap and locked
    // the button already gives the reason.
    if (!ok && reason != "funds" && reason != "cap" && reason != "locked" && !message.empty())
        v.tooltip = message;
    v.accessible = display_name(stat);
    for (const std::string *part : {&v.caption, &v.price})
        if (!part->empty())
            v.accessible += " " + *part;
    return v;
}

// ---- The panel ----

GrowthPanel::GrowthPanel(ScreenHost &host, VBoxContainer &target, bool only_level)
    : Node(PANEL), host_(host), target_(&target), only_level_(only_level) {}

// The panel becomes a child of the target, which owns it, before its build runs. The returned
// pointer is therefore a borrowed one.
GrowthPanel *build(ScreenHost &host, VBoxContainer &target, bool only_level) {
    auto *panel = target.make_child<GrowthPanel>(host, target, only_level);
    panel->build();
    return panel;
}

// Skips panels already queued for freeing, so a page being rebuilt does not hand out the outgoing
// panel. Returns null when no other is live.
GrowthPanel *find(Node &page) {
    for (Node *node : page_parking::live(&page))
        if (auto *panel = dynamic_cast<GrowthPanel *>(node); panel && !panel->queued_for_freeing())
            return panel;
    return nullptr;
}

// The rows are stacked in the order they are built: the level, the amounts line, then the enhance
// stats unless the panel shows only the level. request_ is read here once, and the pill and every
// quote of this panel rely on it. The refresh comes last because it needs the rows to exist.
void GrowthPanel::build() {
    auto *target = target_.as<VBoxContainer>();
    if (!target)
        return;
    request_ = request(host_);
    if (GameState *game = host_.session().game())
        last_level_ = json::whole(game->state(), "level", 1);
    build_row(*target, "level");
    build_amounts(*target);
    if (!only_level_)
        for (std::string_view stat : ENHANCE_STATS)
            build_row(*target, stat);
    // The host fires a kept page's running timers when it shows the page again.
    auto *timer = make_child<Timer>("GrowthRefreshTimer", REFRESH_PERIOD);
    // The callback holds a NodeRef instead of this, so a panel that has gone resolves to null. The
    // same pattern guards the other deferred callbacks. While a window covers the page the tick is
    // skipped.
    NodeRef self(this);
    timer->timeout.connect([self] {
        auto *panel = self.as<GrowthPanel>();
        if (panel && !panel->covered())
            panel->tick();
    });
    timer->start();
    refresh();
}

void GrowthPanel::build_amounts(VBoxContainer &target) {
    auto *amounts = target.make_child<HBoxContainer>(AMOUNTS);
    amounts->add_theme_constant_override("separation", 8);
    amounts->set_alignment(BoxAlign::Center);
    ScreenHost *host = &host_;
    if (!only_level_) {
        amounts->add(window_kit::_art(window_kit::Icon(COIN_ART), 36))->set_name("EnhanceGoldCoin");
        auto budget = ui_kit::plain_label(host_, "", ui_kit::FONT_HEADER, ui_kit::GOLD);
        budget->set_name(BUDGET);
        budget->set_h_size_flags(EXPAND_FILL);
        budget_ = NodeRef(amounts->add(std::move(budget)));
        auto lore = ui_kit::icon_button(widgets::hud_picture(host_.kit(), LORE_ART), "Morvane Lore",
                                        [host] { morvane_lore_ui::show(*host); });
        lore->set_name(LORE);
        lore->set_custom_minimum_size({float(ui_kit::CONTROL_LG), float(ui_kit::CONTROL_LG)});
        Button *lore_button = amounts->add(std::move(lore));
        // The dot is decided once, while the line is built; refresh does not look at it again.
        if (host_.session().game() && morvane_lore_ui::any_ready(*host_.session().game()))
            dungeon_kit::red_dot(*lore_button);
    } else {
        auto *spacer = amounts->make_child<Control>("GrowthAmountsSpacer");
        spacer->set_h_size_flags(EXPAND_FILL);
        spacer->set_mouse_filter(MouseFilter::Ignore);
    }
    // A short caption would become a glyph: the pill writes its text itself.
    auto cycle = widgets::small_button(
        host_.kit(), "",
        [host] {
            // This changes the host's mark but not request_, which only build reads. The page
            // signature is cleared along with it, because the new amount takes effect in a panel
            // built afterwards.
            host->set_meta(REQUEST_MARK, next_request(request(*host)));
            host->session().clear_page_signature();
        },
        true, 110, float(ui_kit::CONTROL_SM));
    cycle->set_name(CYCLE);
    cycle->set_auto_translate(AutoTranslate::Off);
    cycle->set_text(request_text(request_));
    amounts->add(std::move(cycle));
    const bool enhance = !only_level_;
    // A page, not a window: leaving the help sheet shows the page again, nothing to reopen.
    const growth_points::Rules &rules = growth_points::rules_of(host->session().db());
    // Without loaded rules the help page still gets numbers: 3 points per level and a reset cost
    // of 0.
    const Dict args{{"points", rules.loaded ? rules.points_per_level : 3},
                    {"reset", rules.loaded ? rules.reset_cost_diamond : 0}};
    help_sheet::button(host_, *amounts, enhance ? "growth_enhance" : "growth_points", {}, args, HELP);
}

// Creates the widgets with empty texts and keeps a NodeRef to each one redraw will fill. The level
// row gets a bar and no preview, the other rows a preview and no bar; the unused refs stay empty,
// and redraw skips them.
void GrowthPanel::build_row(VBoxContainer &target, std::string_view stat) {
    const bool level = stat == "level";
    Row row;
    row.stat = std::string(stat);
    auto *card = target.add(window_kit::row_card());
    card->set_name(ROW_PREFIX + row.stat);
    card->set_custom_minimum_size({0, ROW_ICON + 16});
    auto *line = card->make_child<HBoxContainer>("GrowthRowLine");
    line->add_theme_constant_override("separation", 12);
    auto *frame = line->add(window_kit::icon_tile(host_, window_kit::Icon(), window_kit::TILE_RIM, ROW_ICON));
    frame->set_name("GrowthRowIcon");
    if (level) {
        const std::string gender = host_.session().game()
                                       ? hero_portrait::gender_of(host_.session().game()->state())
                                       : std::string("male");
        auto bust = hero_portrait::bust_rect(host_, gender, ROW_ICON - 8);
        frame->add(std::move(bust));
    } else {
        auto icon = std::make_unique<GrowthStatIcon>(row.stat);
        icon->set_custom_minimum_size({ROW_ICON - 8, ROW_ICON - 8});
        icon->set_mouse_filter(MouseFilter::Ignore);
        GrowthStatIcon *drawn = frame->add(std::move(icon));
        // The painted art takes the drawn icon's place once it is packaged.
        if (auto art = growth_visual_layout::art(row.stat, *drawn, ROW_ICON - 8))
            frame->add(std::move(art));
    }
    auto *text = line->make_child<VBoxContainer>("GrowthRowText");
    text->set_h_size_flags(EXPAND_FILL);
    text->set_alignment(BoxAlign::Center);
    auto *head = text->make_child<HBoxContainer>("GrowthRowHead");
    row.title = NodeRef(head->add(ui_kit::label(host_, "", ui_kit::FONT_HEADER, ui_kit::BONE)));
    row.title.as<Label>()->set_name("GrowthRowTitle");
    auto rank = ui_kit::plain_label(host_, "", ui_kit::FONT_SMALL, ui_kit::MUTED);
    rank->set_name("GrowthRowRank");
    row.rank = NodeRef(head->add(std::move(rank)));
    if (level) {
        auto bar = std::make_unique<ProgressBar>("LevelExpBar");
        bar->set_custom_minimum_size({0, 30});
        bar->set_h_size_flags(EXPAND_FILL);
        // The range is in percent, matching the share that row_view computes.
        bar->set_range(0, 100, 0);
        auto value = ui_kit::plain_label(host_, "", ui_kit::FONT_SMALL, WHITE);
        value->set_name(LEVEL_EXP);
        value->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        value->set_horizontal_alignment(TextAlign::Center);
        value->set_vertical_alignment(TextVAlign::Center);
        row.bar_text = NodeRef(bar->add(std::move(value)));
        row.bar = NodeRef(text->add(std::move(bar)));
    } else {
        auto preview = ui_kit::plain_label(host_, "", ui_kit::FONT_BODY, ui_kit::GOLD);
        preview->set_name(PREVIEW);
        preview->set_clip_text(true);
        row.preview = NodeRef(text->add(std::move(preview)));
    }
    NodeRef self(this);
    const std::string id = row.stat;
    auto buy = window_kit::price_button(
        host_, "", window_kit::Icon(COIN_ART), "",
        [self, id] {
            auto *panel = self.as<GrowthPanel>();
            Tree *tree = panel ? panel->tree() : nullptr;
            // One callback serves presses and hold repeats. It is a repeat when the hold active in
            // the tree bears this button's own name, so the name given to the button and to
            // hold_repeat::attach must stay BUY_PREFIX plus the stat.
            if (panel)
                panel->tap(id, tree && hold_repeat::active(*tree) == BUY_PREFIX + id);
        },
        true, BUY_PREFIX + row.stat, false, BUY_W, BUY_H);
    Button *button = buy.get();
    // The price button's inner parts are renamed to this panel's names. This has to precede the
    // lookups below, which search by the new names.
    if (Node *n = button->find("PriceCaption"))
        n->set_name(CAPTION);
    if (Node *n = button->find("PriceIcon"))
        n->set_name(COIN);
    if (Node *n = button->find("PriceAmount"))
        n->set_name(PRICE);
    if (auto *price_row = dynamic_cast<Control *>(button->find("PriceRow"))) {
        auto lock = window_kit::glyph(window_kit::Glyph::Lock, 24, ui_kit::MUTED);
        lock->set_name(LOCK);
        Control *placed = price_row->add(std::move(lock));
        // The lock is added last but moved to the front of the price row, so it stands before the
        // coin and the amount.
        price_row->move_child(placed, 0);
    }
    row.caption = NodeRef(button->find(CAPTION));
    row.price = NodeRef(button->find(PRICE));
    row.coin = NodeRef(button->find(COIN));
    row.lock = NodeRef(button->find(LOCK));
    // A hold repeats only while the finger stays on the button; a new press starts afresh.
    button->gui_input.connect([self, id](const InputEvent &e) {
        auto *panel = self.as<GrowthPanel>();
        Row *r = panel ? panel->row(id) : nullptr;
        auto *b = r ? r->button.as<Button>() : nullptr;
        if (!b || e.kind != InputKind::Pointer || e.hover)
            return;
        if (e.phase == PointerPhase::Down) {
            r->inside = true;
            r->hold_stopped = false;
            r->last_hold_ms = -1;
        } else if (e.phase == PointerPhase::Move) {
            r->inside = b->global_rect().contains(e.position);
        }
    });
    // Holding needs a clock for its pace. Without one the button still takes single presses.
    if (const Clock *clock = host_.session().services().clock)
        hold_repeat::attach(*button, BUY_PREFIX + row.stat, *clock);
    if (level) {
        // Lit while the experience pays a level: the row to tap when the bar is full.
        row.dot = NodeRef(dungeon_kit::red_dot(*button));
        row.dot.as<Control>()->set_visible(false);
    }
    row.button = NodeRef(line->add(std::move(buy)));
    // Growing the vector can move its rows, so Row pointers are good only once building is over.
    // No other method here adds or removes rows, which lets tap keep its pointer across a refresh.
    rows_.push_back(std::move(row));
}

GrowthPanel::Row *GrowthPanel::row(std::string_view stat) {
    for (Row &r : rows_)
        if (r.stat == stat)
            return &r;
    return nullptr;
}

// Points into the row, so the contents change with the next refresh. The quote is empty until the
// row is first quoted, and an unknown stat gives null.
const Dict *GrowthPanel::quote_of(std::string_view stat) const {
    for (const Row &r : rows_)
        if (r.stat == stat)
            return &r.quote;
    return nullptr;
}

std::vector<std::string> GrowthPanel::pending() const {
    return pending_;
}

// Guards work that would touch widgets: the panel must be in the tree, neither it nor its target
// may be on the way out, the page must not be parked, and a game must exist.
bool GrowthPanel::on_screen() const {
    const auto *target = target_.as<Control>();
    return inside_tree() && !queued_for_freeing() && target && !target->queued_for_freeing() &&
           !page_parking::parked(this) && host_.session().game();
}

// Consulted only by the timer. Purchases and their flush go ahead regardless of an open window.
bool GrowthPanel::covered() const {
    const Control *open = host_.modals().overlay();
    return open && !open->queued_for_freeing() && open->is_visible_in_tree();
}

// Requotes the rows whose key changed and redraws them. Rows are handled in two passes: keys for
// all rows first, to build the stamp, then quotes in order of priority. Both passes share one
// context.
void GrowthPanel::refresh() {
    GameState *game = host_.session().game();
    if (!game || !on_screen() || rows_.empty())
        return;
    const Dict &state = game->state();
    growth_runtime::QuoteContext context;
    std::vector<std::string> keys;
    keys.reserve(rows_.size());
    List parts;
    for (const Row &r : rows_) {
        keys.push_back(growth_runtime::quote_key(*game, r.stat, request_, &context));
        parts.emplace_back(keys.back());
    }
    parts.emplace_back(growth_abbreviated(game));
    parts.emplace_back(request_);
    // Experience and gold are added to the keys because tooltips and the bar show the wallet even
    // when no key changes. If the whole stamp matches the last one, just the gold label is
    // checked.
    const std::string stamp = json::print_sorted(Value(parts)).text + "|" +
                              json::print(Value(json::num(state, "xp"))).text + "|" +
                              json::print(Value(json::num(state, "gold"))).text;
    if (stamp == stamp_) {
        update_budget();
        return;
    }
    stamp_ = stamp;
    // The first refresh quotes every row so that the panel does not open half empty. Later ones,
    // or one with a priority row, obey the limit.
    const bool limited = !priority_.empty() || quoted_once_;
    // The budget is the frame's, shared by every refresh the frame runs (timer, flush, tap).
    const int64_t frame = tree() ? tree()->frame() : 0;
    if (frame != quote_frame_) {
        quote_frame_ = frame;
        quotes_this_frame_ = 0;
    }
    // The priority row, usually the one just bought, goes first so it gets its new price even when
    // the limit cuts the others off. The rest keep their order.
    std::vector<size_t> order;
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].stat == priority_)
            order.push_back(i);
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].stat != priority_)
            order.push_back(i);
    // Both are emptied before the loop, which collects the rows that have to wait afresh.
    priority_.clear();
    pending_.clear();
    for (size_t i : order) {
        Row &r = rows_[i];
        const std::string &key = keys[i];
        // Only quotes missing from the cache count toward the limit. With a limit of 2 and five
        // uncached rows, two are quoted and three wait. A waiting row keeps its old key, quote and
        // texts, so the next refresh sees the difference and tries again.
        if (key != r.key || r.quote.empty()) {
            const bool cached = growth_runtime::has_cached(*game, key);
            if (!cached && limited && quotes_this_frame_ >= REQUOTES_PER_FRAME) {
                pending_.push_back(r.stat);
                continue;
            }
            if (!cached) {
                ++quotes_this_frame_;
                ++quotes_made_;
            }
            r.quote = growth_runtime::cached_quote(*game, r.stat, request_, &context, key);
            r.key = key;
        } else {
            // The key is unchanged, so the quote still holds; just the wallet is brought up to
            // date for the remaining sum in the tooltip.
            r.quote["wallet"] = json::num(state, r.stat == "level" ? "xp" : "gold");
        }
        redraw(r);
    }
    quoted_once_ = true;
    if (!pending_.empty()) {
        // Clearing the stamp keeps the next refresh from stopping at the comparison while rows
        // still wait. The flag allows one follow-up at a time, and one frame later the limit has
        // been reset.
        stamp_.clear();
        if (!follow_up_scheduled_ && tree()) {
            follow_up_scheduled_ = true;
            NodeRef self(this);
            tree()->after_frames(this, 1, [self] {
                if (auto *panel = self.as<GrowthPanel>())
                    panel->follow_up();
            });
        }
    }
    update_budget();
}

// Drops its flag before refreshing, so that refresh can schedule another follow-up if rows still
// wait. The longest waiting row becomes the priority, and the chain ends when pending_ is empty.
void GrowthPanel::follow_up() {
    follow_up_scheduled_ = false;
    // Rows of a page that is no longer shown are dropped with it.
    if (!on_screen() || pending_.empty())
        return;
    priority_ = pending_.front();
    stamp_.clear();
    refresh();
}

void GrowthPanel::update_budget() {
    auto *budget = budget_.as<Label>();
    GameState *game = host_.session().game();
    if (!budget || !game)
        return;
    const double gold = json::num(game->state(), "gold");
    const std::string text = wallet_number(game, gold);
    // The label is compared as well as the remembered text, so a label changed by other means is
    // written again. A level-only panel has no such label and returned above.
    if (text == gold_text_ && budget->text() == text)
        return;
    gold_text_ = text;
    budget->set_text(text);
    budget->tooltip = fill("Gold: %s", {BigNumber::short_text(gold)});
    budget->accessible_name = budget->tooltip;
}

// Writes the row_view result into whichever widgets the row has. It neither quotes nor changes the
// game, so it can be repeated freely.
void GrowthPanel::redraw(Row &r) {
    GameState *game = host_.session().game();
    if (!game)
        return;
    const RowView v = row_view(*game, r.stat, r.quote);
    if (auto *title = r.title.as<Label>())
        title->set_text(v.title);
    if (auto *rank = r.rank.as<Label>())
        rank->set_text(v.rank);
    if (auto *preview = r.preview.as<Label>()) {
        preview->set_text(v.preview);
        preview->set_font_color(v.preview_gold ? ui_kit::GOLD : ui_kit::MUTED);
    }
    if (auto *bar = r.bar.as<ProgressBar>())
        bar->set_value(v.share);
    if (auto *bar_text = r.bar_text.as<Label>()) {
        const double xp = json::num(game->state(), "xp");
        const std::string full =
            fill("%s / %s", {wallet_number(game, xp), wallet_number(game, json::num(r.quote, "next_cost"))});
        const auto *bar = r.bar.as<Control>();
        // The width is 0 until the bar has been laid out, and the full text is then used at the
        // normal size. Later, if "xp / cost" would have to shrink below 20 and below the normal
        // size, the bar shows the percentage instead.
        const float width = bar ? bar->size().x : 0;
        const int size = width > 0
                             ? ui_kit::_fit_now(*bar_text, full, width - 8, ui_kit::FONT_SMALL, 10, false)
                             : ui_kit::FONT_SMALL;
        bar_text->set_text(width > 0 && size < 20 && size < ui_kit::FONT_SMALL ? fill("%.1f%%", {v.share})
                                                                               : full);
    }
    if (auto *caption = r.caption.as<Label>()) {
        caption->set_text(v.caption);
        caption->set_visible(!v.caption.empty());
    }
    if (auto *price = r.price.as<Label>()) {
        price->set_text(v.price);
        price->set_visible(!v.price.empty());
        price->set_font_color(v.tone == PriceTone::White ? WHITE
                              : v.tone == PriceTone::Red ? ui_kit::RED
                                                         : ui_kit::MUTED);
        // Fitted again on each redraw, because the price's length changes with every purchase
        // while the button keeps its width.
        ui_kit::_fit_now(*price, v.price, BUY_W - 24, ui_kit::FONT_BUTTON, 16, false);
    }
    if (auto *coin = r.coin.as<Control>())
        coin->set_visible(v.coin);
    if (auto *lock = r.lock.as<Control>())
        lock->set_visible(v.lock);
    if (auto *dot = r.dot.as<Control>())
        dot->set_visible(level_ready(*game));
    if (auto *button = r.button.as<Button>()) {
        // The plate and tint are renewed only on the first draw or when ok flips, which spares the
        // restyling on ordinary price changes. styled is needed because shown_ok alone cannot tell
        // an undrawn row from one drawn with the same value.
        if (!r.styled || r.shown_ok != v.ok) {
            r.styled = true;
            r.shown_ok = v.ok;
            button_skin_v2::plate(host_, *button, v.ok ? "ember" : "iron", ui_kit::FONT_BUTTON_SM);
            button->set_self_modulate(!v.ok               ? GROWTH_DISABLED_TINT
                                      : r.stat == "level" ? GROWTH_LEVEL_TINT
                                                          : WHITE);
            button->set_meta("growth_ok", v.ok);
        }
        button->tooltip = v.tooltip;
        button->accessible_name = v.accessible;
    }
}

// Handles a press or one repeat of a hold. It first makes sure the quote is as fresh as the frame
// allows, then buys exactly that quote, and leaves the redrawing to the deferred flush. Once
// hold_stopped is set, further repeats do nothing until a new press clears it.
void GrowthPanel::tap(std::string_view stat, bool repeat) {
    Row *r = row(stat);
    GameState *game = host_.session().game();
    if (!r || !game)
        return;
    const Clock *clock = host_.session().services().clock;
    const double t0 = clock ? clock->monotonic_ms() : 0;
    // The first repeat of a hold is the press's own answer: a held press toasts once.
    const bool first_repeat = repeat && r->last_hold_ms < 0 && !r->hold_stopped;
    if (repeat) {
        if (r->hold_stopped || !r->inside) {
            r->hold_stopped = true;
            return;
        }
        // The hold pace: never sooner than the repeat step or twice the last purchase.
        if (r->last_hold_ms >= 0 &&
            t0 - r->last_hold_ms < std::max(HOLD_REPEAT * 1000.0, 2 * r->last_took_ms))
            return;
    }
    // A purchase earlier in the same frame leaves the quote out of date. Flushing now renews it,
    // and the flush already queued then finds nothing to do.
    if (dirty_)
        flush();
    // If this row is still waiting for a quote, it gets the first turn at what is left of the
    // frame's limit.
    if (std::find(pending_.begin(), pending_.end(), r->stat) != pending_.end()) {
        priority_ = r->stat;
        stamp_.clear();
        refresh();
    }
    const bool ok = json::flag(r->quote, "ok");
    const std::string message = json::text(r->quote, "message");
    const bool answers = !repeat || first_repeat;
    if (answers && !ok && !message.empty())
        host_.feedback()._toast_answer(message);
    int64_t levels = 0;
    if (ok) {
        const Dict result = growth_runtime::buy(*game, r->quote);
        // The purchase can still be refused although the quote was ok, so its result is checked
        // too. A refusal ends the hold; later repeats would otherwise keep asking.
        if (!json::flag(result, "ok")) {
            if (answers)
                host_.feedback()._toast_answer(json::text(result, "message", HostFeedback::DEFAULT_FAILURE));
            r->hold_stopped = true;
        } else {
            levels = json::whole(result, "count");
            // The purchase may have taken the panel off the screen. It then cannot refresh itself,
            // so the page signature is cleared instead of queuing a flush.
            if (!on_screen())
                host_.session().clear_page_signature();
            else
                mark_dirty(r->stat);
        }
    } else if (repeat) {
        r->hold_stopped = true;
    }
    const double took = clock ? std::max(0.0, clock->monotonic_ms() - t0) : 0;
    // Only repeats are recorded, so the press itself leaves last_hold_ms at -1 and the first
    // repeat is not held back. The duration covers the requoting above as well as the purchase.
    if (repeat) {
        r->last_hold_ms = t0;
        r->last_took_ms = took;
    }
    if constexpr (proto_perf::SAMPLED_BUILD) {
        const Dict line{{"kind", "enhance"},
                        {"stat", r->stat},
                        {"request", request_},
                        {"levels", levels},
                        {"ms", std::round(took * 10) / 10},
                        {"ticks_ms", int64_t(t0)}};
        log_line::info("MORVANE_TAP", "MORVANE_TAP=" + json::print(Value(line)).text);
    }
}

// Queues one flush for however many purchases the frame brings; the first stat bought keeps the
// priority. On a level-only panel the points are marked as well, since levels bring growth points.
// Without a tree nothing is queued, but the cleared stamp makes the next refresh do the work.
void GrowthPanel::mark_dirty(std::string_view stat) {
    if (priority_.empty())
        priority_ = std::string(stat);
    if (only_level_)
        points_dirty_ = true;
    stamp_.clear();
    if (dirty_ || !tree())
        return;
    dirty_ = true;
    NodeRef self(this);
    tree()->defer(this, [self] {
        if (auto *panel = self.as<GrowthPanel>())
            panel->flush();
    });
}

void GrowthPanel::flush() {
    if (!dirty_)
        return;
    // Cleared before the work, so a purchase made after this can queue a new flush. If the panel
    // is off the screen the flush is dropped, while points_dirty_ stays set for a later one.
    dirty_ = false;
    if (!on_screen())
        return;
    refresh();
    if (points_dirty_) {
        points_dirty_ = false;
        refresh_points();
    }
}

void GrowthPanel::refresh_points() {
    Node *page = target_.get();
    if (!page)
        return;
    // When the points panel reports that it refreshed in place, the HUD is updated too. Otherwise
    // the page signature is cleared.
    if (growth_points_panel::refresh(host_, *page))
        host_.session()._update_hud();
    else
        host_.session().clear_page_signature();
}

// Refreshes on each timer beat and, on a level-only panel, watches for a level that differs from
// the last one seen, so a level gained outside tap still reaches the points.
void GrowthPanel::tick() {
    refresh();
    GameState *game = host_.session().game();
    if (!only_level_ || !game || !on_screen())
        return;
    const int64_t level = json::whole(game->state(), "level", 1);
    // The first tick only takes note of the level. From the second on, a change such as 14 to 15
    // also refreshes the points.
    const bool first = !ticked_;
    ticked_ = true;
    if (level == last_level_)
        return;
    last_level_ = level;
    if (!first)
        refresh_points();
}

} // namespace growth_panel
