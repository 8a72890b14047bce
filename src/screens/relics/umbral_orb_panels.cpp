// The orb window's four panels: the level, the daily mana, the resonance path and the dismantle filter.

#include "base/big_number.h"
#include "base/format.h"
#include "engine/containers.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "game/server_time.h"
#include "screens/relics/umbral_orb_parts.h"
#include "screens/relics/umbral_orb_ui.h"
#include "shop/ad_service.h"
#include "shop/offers.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_session.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <cmath>

namespace umbral_orb_ui {

namespace {

namespace uo = umbral_orb;
using namespace parts;

constexpr std::string_view ATK_ICON = "assets/presentation/icons/umbral/atk.png";
constexpr std::string_view HP_ICON = "assets/presentation/icons/umbral/hp.png";
constexpr std::string_view AMPLIFY_ICON = "assets/presentation/icons/umbral/amplify.png";
constexpr std::string_view MONSTER_ICON = "assets/presentation/growth_stats_v01/stat_monster_damage_v01.png";
constexpr std::string_view BOSS_ICON = "assets/presentation/growth_stats_v01/stat_boss_damage_v01.png";
// Colour of the line and the disc's border for a node that is neither claimed nor ready to claim.
constexpr Color PATH_DARK = Color::bytes(0x3a, 0x2e, 0x24);

std::string chance_text(const uo::LevelRow &row, size_t grade) {
    // The value in `prob` is already a percent, so 0.5 prints as "0.50%" and 12.344 as "12.34%".
    // It is not multiplied by 100 for display; that factor only serves the rounding to two
    // decimals.
    return fill("%.2f%%", {std::round(row.prob[grade] * 100.0) / 100.0});
}

// Builds one line of the level table: icon, caption, the value now and the value at the next
// level. An empty `next` means there is no change to show, and the caller decides that. `name`
// goes on the row itself, while the icon and caption inside carry the same names in every row.
void level_row(ScreenHost &host, VBoxContainer &rows, const std::string &name, std::string_view icon,
               const std::string &caption, const std::string &now, const std::string &next) {
    auto *row = rows.make_child<HBoxContainer>(name);
    row->add_theme_constant_override("separation", ui_kit::GAP);
    auto *art = row->make_child<CenterContainer>("UmbralRowIcon");
    // The holder has to receive the pointer for the tip attached to it below, so it stops the
    // mouse.
    art->set_mouse_filter(MouseFilter::Stop);
    art->add_child(window_kit::_art(window_kit::Icon(icon), 36));
    window_kit::tip(*art, window_kit::Icon(icon), caption);
    auto label = text(host, caption, ui_kit::FONT_BODY, ui_kit::BONE, "UmbralRowCaption");
    // The caption takes all spare width, which pushes the value cells to the far end of the row.
    label->set_h_size_flags(EXPAND_FILL);
    row->add_child(std::move(label));
    window_kit::value_cells(*row, now, next);
}

// Compares level `at` with level `next`. At the top level the caller passes next equal to at, so
// the lookups of the next row and bonus stay within the levels there are, and `top` then blanks
// the second column.
void level_rows(ScreenHost &host, VBoxContainer &box, const uo::Content &c, int64_t at, int64_t next,
                bool top) {
    auto *rows = box.make_child<VBoxContainer>("UmbralLevelRows");
    rows->add_theme_constant_override("separation", 4);
    // Compares the texts the player would read, not the numbers behind them, so two costs that
    // shorten to the same text show no change. "+10%" against "+12%" gives "+12%", and "+10%"
    // against "+10%" gives an empty cell.
    const auto later = [top](const std::string &now, const std::string &then) {
        return top || now == then ? std::string() : then;
    };
    const std::string cost = BigNumber::short_text(c.row(at).cost);
    level_row(host, *rows, "UmbralRowCost", MANA_ICON, "Summon cost", cost,
              later(cost, BigNumber::short_text(c.row(next).cost)));
    const uo::LevelBonus now = c.bonus(at), then = c.bonus(next);
    struct BonusRow {
        const char *name;
        const char *caption;
        std::string_view icon;
        double now, then;
    };
    const BonusRow bonuses[] = {
        {"UmbralRowNormal", "Normal Monster Damage", MONSTER_ICON, now.normal, then.normal},
        {"UmbralRowBoss", "Boss Damage", BOSS_ICON, now.boss, then.boss},
        {"UmbralRowRecovery", "Total HP Recovery", HP_ICON, now.recovery, then.recovery},
        {"UmbralRowAttack", "Total ATK", ATK_ICON, now.attack, then.attack},
    };
    for (const BonusRow &b : bonuses) {
        // A bonus that is 0 at both levels gets no row. One that starts at the next level keeps
        // its row, for example "+0%" followed by "+5%", so the player sees what the level brings.
        if (b.now == 0.0 && b.then == 0.0)
            continue;
        const std::string a = fill("+%d%%", {whole(b.now)});
        level_row(host, *rows, b.name, b.icon, b.caption, a, later(a, fill("+%d%%", {whole(b.then)})));
    }
}

void level_odds(ScreenHost &host, VBoxContainer &box, const uo::Content &c, int64_t at, int64_t next,
                bool top) {
    window_kit::section_header(box, "ODDS");
    auto *grid = box.make_child<GridContainer>("UmbralOdds");
    grid->set_columns(3);
    grid->add_theme_constant_override("h_separation", ui_kit::GAP);
    grid->add_theme_constant_override("v_separation", ui_kit::GAP);
    // `g` serves as the index into the row's `prob` and as the grade number for the name and the
    // colour, so the odds of each level must be stored in grade order, with an entry for every one
    // of the GRADES.
    for (size_t g = 0; g < size_t(uo::GRADES); ++g) {
        auto *cell = grid->make_child<PanelContainer>(fill("UmbralOdds%d", {int64_t(g)}));
        cell->add_theme_stylebox_override("panel", window_kit::_cell_style());
        cell->set_h_size_flags(EXPAND_FILL);
        auto *column = cell->make_child<VBoxContainer>("UmbralOddsCell");
        auto name = text(host, uo::grade_name(c, int64_t(g)), ui_kit::FONT_SMALL, grade_color(int64_t(g)),
                         "UmbralOddsGrade");
        name->set_horizontal_alignment(TextAlign::Center);
        column->add_child(std::move(name));
        auto *line = column->make_child<HBoxContainer>("UmbralOddsLine");
        line->set_alignment(BoxAlign::Center);
        const std::string now = chance_text(c.row(at), g);
        const std::string then = chance_text(c.row(next), g);
        window_kit::value_cells(*line, now, top || now == then ? std::string() : then, ui_kit::FONT_SMALL);
    }
}

// Adds the bottom part of the level panel for the current state: a level-up button, or the running
// wait with its two ways to shorten it, or nothing when idle or at the maximum. The button
// callbacks run later, so they look the game up again through the host instead of keeping the
// `game` reference. Each result goes through _act with a callback that builds the level panel
// anew.
void level_actions(ScreenHost &host, GameState &game, VBoxContainer &box, const uo::Content &c) {
    switch (uo::level_state(game)) {
    case uo::LevelState::CanLevel:
        window_kit::footer_button(
            host, &box, "Level Up",
            [&host] {
                if (GameState *g = game_of(host))
                    _act(host, uo::level_up(*g), [&host] { level_panel(host); });
            },
            true, "UmbralLevelUp");
        return;
    case uo::LevelState::Waiting: {
        // A wait that has just run out may give a negative number, which would print badly in the
        // clock, so it is held at 0. The text is written once, while the panel is being built.
        const int64_t left = std::max<int64_t>(0, uo::wait_left(game));
        auto *clock = box.make_child<HBoxContainer>("UmbralWaitRow");
        clock->set_alignment(BoxAlign::Center);
        clock->add_theme_constant_override("separation", ui_kit::GAP);
        clock->add_child(window_kit::_art(window_kit::Icon(CLOCK_ICON), 32));
        // 3725 seconds read "01:02:05": 3725 / 3600 is 1, 3725 / 60 is 62 and 62 % 60 is 2, and
        // 3725 % 60 is 5. Hours are not wrapped at a day, so 90,000 seconds read "25:00:00".
        clock->add_child(text(host, fill("%02d:%02d:%02d", {left / 3600, left / 60 % 60, left % 60}),
                              ui_kit::FONT_HEADER, ui_kit::BONE, "UmbralWaitLeft"));
        auto *row = box.make_child<HBoxContainer>("UmbralSkipRow");
        row->set_alignment(BoxAlign::Center);
        row->add_theme_constant_override("separation", ui_kit::GAP);
        // The price and the wallet are read at build time for the label, the button's flag and the
        // tooltip. The press passes neither of them on: uo::skip gets only the game.
        const int64_t price = uo::skip_cost(game);
        const int64_t diamonds = json::whole(json::rec(game.state(), "wallets"), "diamond");
        auto finish = window_kit::price_button(
            host, "FINISH", window_kit::Icon(DIAMOND_ICON), BigNumber::short_text(double(price)),
            [&host] {
                if (GameState *g = game_of(host))
                    _act(host, uo::skip(*g), [&host] { level_panel(host); });
            },
            true, "UmbralFinish", diamonds < price, 240, 96);
        // The tooltip has to be set before the button is moved into the row, because `finish` no
        // longer holds it after that.
        if (diamonds < price)
            finish->tooltip = "Not enough Diamonds.";
        row->add_child(std::move(finish));
        // Both conditions must hold: views left today and no cooldown running. Otherwise the
        // button is still built, so the player can see the count of views, but it gets the flag
        // !on.
        const bool on = uo::ads_left(game) > 0 && uo::ad_cooldown(game) <= 0;
        // The answer of an advert can arrive after the host is gone. The callbacks therefore hold
        // a NodeRef, not a plain reference, and resolve it twice: once at the press and again when
        // the result comes in.
        NodeRef ref(&host);
        auto advert = window_kit::price_button(
            host, "AD", window_kit::Icon(CLOCK_ICON),
            fill("-%d min · %d/%d", {c.ads_minutes, uo::ads_left(game), c.ads_daily}),
            [ref] {
                auto *h = ref.as<ScreenHost>();
                if (!h || !game_of(*h))
                    return;
                uo::watch_ad_skip(h->adverts(), [ref](const Dict &r) {
                    if (auto *back = ref.as<ScreenHost>())
                        _act(*back, r, [back] { level_panel(*back); });
                });
            },
            true, "UmbralAd", !on, 240, 96);
        // The red dot and the report to analytics belong to an advert that can be watched now. The
        // report is made while the panel is built, not at the press, so building the panel again
        // calls it again. Both come before the move, while `advert` still holds the button.
        if (on) {
            ui_kit::red_dot(*advert);
            game.analytics().ad_offer(uo::ADVERT_PLACEMENT, offers::ad_free(game),
                                      server_time::unix_now(game));
        }
        row->add_child(std::move(advert));
        return;
    }
    case uo::LevelState::Idle:
    case uo::LevelState::Max:
        return;
    }
}

// A node of the resonance path: its reward, the line with the disc of its total, an empty column.
void path_row(ScreenHost &host, VBoxContainer &path, const uo::Content &c, const Dict &state, int64_t index,
              int64_t total) {
    // `index` must be a valid position in c.resonance, since it is not checked here. The same
    // position is used to ask whether the node is claimed, names the row and picks the side of the
    // reward.
    const uo::Node &n = c.resonance[size_t(index)];
    const bool claimed = uo::resonance_claimed(state, index);
    // With a total level of 30, an unclaimed node that needs 30 is ready and one that needs 31 is
    // not. A claimed node is never ready, whatever the total.
    const bool ready = !claimed && total >= n.total;
    auto *row = path.make_child<HBoxContainer>(fill("UmbralNode%d", {index}));
    row->set_custom_minimum_size({0, PATH_ROW});
    row->add_theme_constant_override("separation", 0);
    // Makes a side column that expands. The calls below must keep the order left, middle, right,
    // since the row places its children as they are made. The side without a reward stays empty
    // but still takes up its space, which holds the line in place.
    const auto column = [&row](const char *name) {
        auto *col = row->make_child<CenterContainer>(name);
        col->set_h_size_flags(EXPAND_FILL);
        col->set_mouse_filter(MouseFilter::Ignore);
        return col;
    };
    // Rewards alternate along the path: node 0 has its reward on the right, node 1 on the left,
    // node 2 on the right again.
    const bool right = index % 2 == 0;
    CenterContainer *first = column("UmbralNodeLeft");
    auto *middle = row->make_child<Control>("UmbralNodeMiddle");
    middle->set_custom_minimum_size({96, PATH_ROW});
    middle->set_mouse_filter(MouseFilter::Ignore);
    CenterContainer *last = column("UmbralNodeRight");
    CenterContainer *reward_at = right ? last : first;

    // Each later test overrides the earlier ones, so `all` goes before `hp` and `hp` before `atk`.
    // A node with hp 5 and the other two at 0 gets the HP icon, and the largest of the three
    // values below then reads "+5%".
    std::string_view icon = ATK_ICON;
    if (n.atk > 0)
        icon = ATK_ICON;
    if (n.hp > 0)
        icon = HP_ICON;
    if (n.all > 0)
        icon = AMPLIFY_ICON;
    auto *reward = reward_at->make_child<HBoxContainer>("UmbralNodeReward");
    reward->add_theme_constant_override("separation", 4);
    auto *art = reward->make_child<Control>("UmbralNodeIcon");
    art->set_custom_minimum_size({40, 40});
    art->set_mouse_filter(MouseFilter::Ignore);
    auto picture = window_kit::_art(window_kit::Icon(icon), 40);
    art->add_child(std::move(picture));
    if (ready)
        ui_kit::red_dot(*art);
    // Used for the disc's border on a lit node that is not ready, which means a claimed one, so
    // there it is the muted colour. The disc ends up gold when ready, muted when claimed and dark
    // when still out of reach.
    const Color tone = ready ? ui_kit::GOLD : ui_kit::MUTED;
    reward->add_child(text(host, fill("+%d%%", {whole(std::max({n.atk, n.hp, n.all}))}), ui_kit::FONT_BODY,
                           claimed ? ui_kit::MUTED
                           : ready ? ui_kit::GOLD
                                   : ui_kit::BONE,
                           "UmbralNodeValue"));
    // Only the reward fades. The line and the disc sit in the middle column and keep their full
    // strength, so the claimed part of the path stays visible.
    if (claimed)
        reward->set_modulate(Color(1, 1, 1, 0.45f));

    const bool lit = claimed || ready;
    auto *line = middle->make_child<ColorRect>("UmbralNodeLine", lit ? ui_kit::GOLD : PATH_DARK);
    // The line and the disc share one centre across the 96 wide column: 45 + 6 / 2 is 48, and 20 +
    // 56 / 2 is 48 for the disc. The line fills the whole row height and the path has no gap
    // between rows, so the pieces join into one line. Changing the column's width means moving
    // both.
    line->set_rect(Rect2({45, 0}, {6, PATH_ROW}));
    line->set_mouse_filter(MouseFilter::Ignore);
    auto *disc = middle->make_child<PanelContainer>("UmbralNodeDisc");
    disc->add_theme_stylebox_override("panel", ui_kit::flat(window_kit::CELL_BG,
                                                            ready ? ui_kit::GOLD
                                                            : lit ? tone
                                                                  : PATH_DARK,
                                                            3, 28));
    disc->set_rect(Rect2({20, 20}, {56, 56}));
    disc->set_mouse_filter(MouseFilter::Ignore);
    auto need = text(host, fill("%d", {n.total}), ui_kit::FONT_SMALL, claimed ? ui_kit::MUTED : ui_kit::BONE,
                     "UmbralNodeTotal");
    need->set_horizontal_alignment(TextAlign::Center);
    need->set_vertical_alignment(TextVAlign::Center);
    disc->add_child(std::move(need));
}

// One total above the path, gold when above 0 and muted otherwise. The whole chip takes the
// pointer, so the tip opens from the icon as well as the number. `name` also forms the name of the
// value label, with "Value" added.
void total_chip(ScreenHost &host, HBoxContainer &row, const char *name, std::string_view icon,
                const char *title, const char *line, double value) {
    auto *chip = row.make_child<HBoxContainer>(name);
    chip->set_h_size_flags(EXPAND_FILL);
    chip->set_alignment(BoxAlign::Center);
    chip->add_theme_constant_override("separation", 4);
    chip->set_mouse_filter(MouseFilter::Stop);
    chip->add_child(window_kit::_art(window_kit::Icon(icon), 32));
    chip->add_child(text(host, fill("+%d%%", {whole(value)}), ui_kit::FONT_BODY,
                         value > 0 ? ui_kit::GOLD : ui_kit::MUTED, std::string(name) + "Value"));
    window_kit::tip(*chip, window_kit::Icon(icon), title, line);
}

Button *filter_button(ScreenHost &host, Control &parent, const std::string &caption, const std::string &name,
                      std::function<void()> call, float w) {
    // The `false` stands where the element tabs pass id == chosen, so these step buttons are not
    // marked as the chosen one.
    return button(host, parent, caption, name, std::move(call), false, w, ui_kit::CONTROL_SM);
}

} // namespace

// Builds the level panel from the current state each time. Its own buttons call it again after
// their action, so nothing shown here has to be updated in place.
void level_panel(ScreenHost &host) {
    GameState *game = game_of(host);
    if (!game)
        return;
    const uo::Content &c = uo::doc(*game);
    // An ended wait is settled before anything is read, because the record, the level and the rows
    // below must all describe the state after it. This change does not come from a button and so
    // does not pass through _act, which is why the page signature is cleared and the HUD updated
    // here.
    if (uo::finish(*game)) {
        host.session().clear_page_signature();
        host.session()._update_hud();
    }
    const Dict record = uo::view(game->state());
    const int64_t at = uo::level(game->state(), c);
    // With 10 levels, level 9 gives next 10, and level 10 gives next 10 again, which makes `top`
    // true. The inner maximum keeps the limit at 1 or more even when the content lists no levels.
    const int64_t next = std::min<int64_t>(at + 1, std::max<int64_t>(c.levels(), 1));
    const bool top = next == at;
    VBoxContainer *box = window_kit::window(host, fill("UMBRAL ORB · Lv.%d", {at}), LEVEL_NAME);
    back_to_orb(host);
    box->add_theme_constant_override("separation", window_kit::LIST_GAP);
    window_kit::header_wallet(host, window_kit::Icon(DIAMOND_ICON),
                              double(json::whole(json::rec(game->state(), "wallets"), "diamond")), "Diamonds",
                              "UmbralDiamonds");
    window_kit::lead_art(*box, window_kit::Icon(ORB_ICON), 110, "UmbralLevelOrb");
    auto *badges = box->make_child<HBoxContainer>("UmbralLevelBadges");
    badges->set_alignment(BoxAlign::Center);
    badges->add_theme_constant_override("separation", ui_kit::GAP);
    badges->add_child(text(host, fill("Lv.%d", {at}), ui_kit::FONT_HEADER, ui_kit::GOLD, "UmbralBadgeNow"));
    if (!top) {
        badges->add_child(text(host, "→", ui_kit::FONT_HEADER, ui_kit::BONE, "UmbralBadgeArrow"));
        badges->add_child(
            text(host, fill("Lv.%d", {next}), ui_kit::FONT_HEADER, ui_kit::GREEN, "UmbralBadgeNext"));
    }
    level_rows(host, *box, c, at, next, top);
    level_odds(host, *box, c, at, next, top);

    auto *bar_row = box->make_child<HBoxContainer>("UmbralUsedRow");
    bar_row->add_theme_constant_override("separation", ui_kit::GAP);
    // The bar gets the exact numbers and only its caption gets the shortened ones, so the fill
    // does not jump with the rounding of the text.
    const double used = json::num(record, "used");
    const double need = c.row(at).need;
    auto bar =
        window_kit::value_bar(host, used, need, window_kit::BAR_FILL,
                              fill("%s / %s", {BigNumber::short_text(used), BigNumber::short_text(need)}));
    bar->set_name("UmbralUsedBar");
    bar->set_h_size_flags(EXPAND_FILL);
    bar->set_custom_minimum_size({0, 36});
    bar_row->add_child(std::move(bar));
    auto *mana = bar_row->make_child<CenterContainer>("UmbralUsedIcon");
    mana->set_mouse_filter(MouseFilter::Stop);
    mana->add_child(window_kit::_art(window_kit::Icon(MANA_ICON), 36));
    window_kit::tip(*mana, window_kit::Icon(MANA_ICON), "Umbral Mana used",
                    "Summons count toward the next orb level.");
    level_actions(host, *game, *box, c);
}

// Shows the mana step reached and the one after it, with the claim for today. After a claim it
// opens the orb window through `show`, unlike the level and resonance panels, whose actions open
// the same panel again.
void mana_panel(ScreenHost &host) {
    GameState *game = game_of(host);
    if (!game)
        return;
    const uo::Content &c = uo::doc(*game);
    const Dict record = uo::view(game->state());
    VBoxContainer *box = window_kit::window(host, "DAILY UMBRAL MANA", MANA_NAME);
    back_to_orb(host);
    box->add_theme_constant_override("separation", window_kit::LIST_GAP);
    window_kit::lead_art(*box, window_kit::Icon(MANA_ICON), 96, "UmbralManaArt");
    const int64_t reached = uo::mana_row(*game);
    const int64_t steps = int64_t(c.mana.size());
    // Shows at most two cards. With 5 steps and reached 2, cards 2 and 3 appear; with reached 4,
    // the last step, only card 4. A negative `reached` means no step has been reached yet: the
    // loop then starts at 0 and shows just the first step as the goal.
    for (int64_t i = std::max<int64_t>(reached, 0); i <= reached + 1 && i < steps; ++i) {
        if (reached < 0 && i > 0)
            break;
        const uo::ManaStep &step = c.mana[size_t(i)];
        // Only the step reached gets the "ready" state. Before the first step no index equals
        // `reached`, so the single card shown stays plain.
        window_kit::CardSpec spec{fill("UmbralManaStep%d", {i}), true, i == reached ? "ready" : ""};
        spec.icon = window_kit::Icon(MANA_ICON);
        spec.title = fill("Clear Stage %d", {step.stage});
        spec.chip = window_kit::Reward{window_kit::Icon(MANA_ICON), BigNumber::short_text(step.amount)};
        window_kit::list_card(host, *box, spec);
    }
    auto line = window_kit::_row_label(
        host, "The Umbral Mana you can take each day grows with the highest stage cleared.",
        ui_kit::FONT_SMALL, ui_kit::MUTED);
    line->set_name("UmbralManaLine");
    box->add_child(std::move(line));
    // The claim is stored as a day and compared with today, so the text returns to 0/1 when the
    // day changes, without anything having to reset it.
    const bool taken = json::whole(record, "mana_day") == uo::today(*game);
    auto limit = text(host, fill("Daily limit (%d/1)", {int64_t(taken ? 1 : 0)}), ui_kit::FONT_BODY,
                      ui_kit::BONE, "UmbralManaLimit");
    limit->set_horizontal_alignment(TextAlign::Center);
    box->add_child(std::move(limit));
    const bool ready = uo::mana_ready(*game);
    Button *obtain = window_kit::footer_button(
        host, box, "Obtain",
        [&host] {
            if (GameState *g = game_of(host))
                _act(host, uo::claim_mana(*g), [&host] { show(host); });
        },
        true, "UmbralManaObtain", !ready);
    // Explains the button to a player below the first step. The test on `steps` is needed because
    // front() must not be called on an empty list.
    if (obtain && reached < 0 && steps > 0)
        obtain->tooltip = fill("Reach Stage %d first.", {c.mana.front().stage});
}

// Builds the path from the top node down to the first, scrolls it to the lowest unclaimed node and
// offers the claim. The action opens the panel again, so the claimed nodes, the totals and the
// scroll position are all worked out anew.
void resonance_panel(ScreenHost &host) {
    GameState *game = game_of(host);
    if (!game)
        return;
    const uo::Content &c = uo::doc(*game);
    const Dict &state = game->state();
    const int64_t total = uo::total_level(state);
    VBoxContainer *box = window_kit::window(host, fill("RESONANCE · Lv.%d", {total}), RESONANCE_NAME);
    back_to_orb(host);
    box->add_theme_constant_override("separation", window_kit::LIST_GAP);
    const uo::ResonanceTotals sums = uo::resonance_totals(c, state);
    auto *chips = box->make_child<HBoxContainer>("UmbralResonanceTotals");
    chips->add_theme_constant_override("separation", ui_kit::GAP);
    total_chip(host, *chips, "UmbralTotalAtk", ATK_ICON, "ATK", "Raises the hero's ATK.", sums.atk);
    total_chip(host, *chips, "UmbralTotalHp", HP_ICON, "HP", "Raises the hero's HP.", sums.hp);
    total_chip(host, *chips, "UmbralTotalAll", AMPLIFY_ICON, "Amplify all",
               "Amplifies damage of every attribute.", sums.all);

    auto *scroll = box->make_child<ScrollContainer>("UmbralResonancePath");
    scroll->set_horizontal_mode(ScrollMode::Off);
    scroll->set_vertical_mode(ScrollMode::Never);
    // The visible part is a whole number of rows high. Together with the row separation of 0 this
    // lets the scroll offset be counted in rows.
    scroll->set_custom_minimum_size({0, float(PATH_ROWS) * PATH_ROW});
    auto *path = scroll->make_child<VBoxContainer>("UmbralPathRows");
    path->set_h_size_flags(EXPAND_FILL);
    path->add_theme_constant_override("separation", 0);
    const int64_t nodes = int64_t(c.resonance.size());
    int64_t first_open = -1;
    // The path grows upwards, so the last node is made first and lands at the top. first_open is
    // overwritten on the way down and ends as the lowest unclaimed index, or stays -1 when all are
    // claimed. With 10 nodes and 0 to 2 claimed it ends at 3, which is row 10 - 1 - 3 = 6 counted
    // from the top.
    for (int64_t i = nodes - 1; i >= 0; --i) {
        path_row(host, *path, c, state, i, total);
        if (!uo::resonance_claimed(state, i))
            first_open = i;
    }
    // The first node still to claim sits in the fourth row, later ones above it.
    const float offset = first_open < 0 ? 0.0f : path_offset(nodes - 1 - first_open);
    scroll->set_meta("path_offset", Value(double(offset)));
    scroll->set_scroll_vertical(offset);
    // The offset is set at once and again after 1, 2 and 3 frames, so a position that layout
    // changes in that time is put back. The NodeRef is needed because a tap can replace the panel
    // before those frames have passed, and the callback then finds no container and does nothing.
    if (Tree *tree = host.tree())
        for (int frame = 1; frame <= 3; ++frame)
            tree->after_frames(scroll, frame, [ref = NodeRef(scroll), offset] {
                if (auto *s = ref.as<ScrollContainer>())
                    s->set_scroll_vertical(offset);
            });

    const bool ready = !uo::resonance_ready(c, state).empty();
    Button *resonate = window_kit::footer_button(
        host, box, "Resonate",
        [&host] {
            if (GameState *g = game_of(host))
                _act(host, uo::claim_resonance(*g), [&host] { resonance_panel(host); });
        },
        true, "UmbralResonate", !ready);
    if (resonate && ready)
        ui_kit::red_dot(*resonate);
}

// Shows and edits the dismantle rule of one element: a lowest grade and two lines of element and
// count. The panel holds no draft. Each control works out the next value while it is built, and
// its tap saves that value and opens the panel again. An element outside FILTER_ELEMENTS falls
// back to "wind".
void filter_panel(ScreenHost &host, std::string_view element) {
    GameState *game = game_of(host);
    if (!game)
        return;
    const uo::Content &c = uo::doc(*game);
    const std::string chosen =
        std::find(FILTER_ELEMENTS.begin(), FILTER_ELEMENTS.end(), element) != FILTER_ELEMENTS.end()
            ? std::string(element)
            : std::string("wind");
    const Dict record = uo::view(game->state());
    // Each element has its own rule under its name. An element without one, or with something
    // other than an object there, starts from an empty rule, which the steps below fill with
    // defaults.
    const Value *saved = json::rec(record, "filter").if_contains(chosen);
    const Dict rule = saved && saved->is_object() ? saved->get_object() : Dict{};
    // A saved grade outside the known range is pulled back into it, so the name and colour lookups
    // below get a valid grade.
    const int64_t grade = std::clamp<int64_t>(json::whole(rule, "grade"), 0, uo::MYTHIC);
    // Brings the saved lines into a fixed shape: exactly two pairs of a string and a number.
    // Entries that are not pairs are skipped and a wrong half gets its default, so ["fire", 3]
    // followed by "x" becomes ["fire", 3] and ["all", 0]. The code below takes both lines by index
    // and reads their parts with get_array and get_string, which rely on this shape.
    List options;
    for (const Value &v : json::list(rule, "options"))
        if (const List *pair = v.if_array(); pair && pair->size() >= 2 && options.size() < 2)
            options.emplace_back(List{(*pair)[0].is_string() ? (*pair)[0] : Value("all"),
                                      (*pair)[1].is_number() ? (*pair)[1] : Value(0)});
    while (options.size() < 2)
        options.emplace_back(List{"all", 0});

    VBoxContainer *box = window_kit::window(host, "DISMANTLE FILTER", FILTER_NAME);
    back_to_orb(host);
    box->add_theme_constant_override("separation", window_kit::LIST_GAP);
    auto *tabs = box->make_child<HBoxContainer>("UmbralFilterTabs");
    tabs->set_alignment(BoxAlign::Center);
    tabs->add_theme_constant_override("separation", ui_kit::GAP);
    for (std::string_view e : FILTER_ELEMENTS) {
        const std::string id(e);
        Button *tab = button(
            host, *tabs, "", "UmbralFilterTab_" + id, [&host, id] { filter_panel(host, id); }, id == chosen,
            72, 64);
        // The tab has no caption, only the picture, so the element's word goes into the tooltip.
        button_icon(host, *tab, element_icon(id), 40);
        tab->tooltip = element_word(id);
        if (id != chosen)
            tab->set_modulate(Color(1, 1, 1, 0.45f));
    }
    // Every tap saves the whole rule at once and opens the panel again on the same element.
    const auto save = [&host, chosen](int64_t g, List lines) {
        // The lambda owns copies of the element and of whatever the buttons give it, because it
        // runs after this function has returned. The grade and both lines always travel together,
        // so a tap on one control writes the others back unchanged.
        if (GameState *gs = game_of(host))
            _act(host, uo::set_filter(*gs, chosen, g, lines),
                 [&host, chosen] { filter_panel(host, chosen); });
    };
    auto *grade_row = box->make_child<HBoxContainer>("UmbralFilterGradeRow");
    grade_row->set_alignment(BoxAlign::Center);
    grade_row->add_theme_constant_override("separation", ui_kit::GAP);
    grade_row->add_child(text(host, "Grade", ui_kit::FONT_BODY, ui_kit::BONE, "UmbralFilterGradeCaption"));
    // At grade 0 this saves 0 again, and the button above it in range does the same at MYTHIC, so
    // the steps stop at the ends and do not wrap.
    filter_button(
        host, *grade_row, "<", "UmbralFilterGradeLess",
        [save, grade, options] { save(std::max<int64_t>(0, grade - 1), options); }, ui_kit::CONTROL_SM);
    auto name =
        text(host, uo::grade_name(c, grade), ui_kit::FONT_HEADER, grade_color(grade), "UmbralFilterGrade");
    name->set_horizontal_alignment(TextAlign::Center);
    name->set_custom_minimum_size({160, 0});
    grade_row->add_child(std::move(name));
    filter_button(
        host, *grade_row, ">", "UmbralFilterGradeMore",
        [save, grade, options] { save(std::min<int64_t>(uo::MYTHIC, grade + 1), options); },
        ui_kit::CONTROL_SM);

    const std::vector<std::string> &elements = c.option_elements;
    for (size_t i = 0; i < 2; ++i) {
        const List &pair = options[i].get_array();
        const std::string element_id = std::string(pair[0].get_string());
        const int64_t count = pair[1].is_number() ? int64_t(pair[1].to_number<double>()) : 0;
        auto *row = box->make_child<HBoxContainer>(fill("UmbralFilterLine%d", {int64_t(i + 1)}));
        row->set_alignment(BoxAlign::Center);
        row->add_theme_constant_override("separation", ui_kit::GAP);
        row->add_child(text(host, fill("Amplify %d", {int64_t(i + 1)}), ui_kit::FONT_BODY, ui_kit::BONE));
        const auto at = std::find(elements.begin(), elements.end(), element_id);
        // Steps through option_elements in a circle: in a list of a, b, c, a leads to b and c back
        // to a. An id the list lacks leads to the first entry, and an empty list always gives
        // "all". The test for the end must come before `at + 1`, which is not valid on the end
        // iterator.
        const std::string next_element = elements.empty() ? std::string("all")
                                         : at == elements.end() || at + 1 == elements.end() ? elements.front()
                                                                                            : *(at + 1);
        filter_button(
            host, *row, element_id == "all" ? std::string("All") : element_word(element_id),
            fill("UmbralFilterElement%d", {int64_t(i + 1)}),
            [save, grade, options, i, next_element] {
                // Changes one half of line `i` in a copy and keeps the other half, so choosing
                // another element leaves the count as it was.
                List changed = options;
                changed[i] = List{next_element, changed[i].get_array()[1]};
                save(grade, changed);
            },
            160);
        // The count runs 0, 1, 2, 3, 4 and back to 0, where 0 reads "OFF". A saved count outside 0
        // to 4 also leads to 0, so one tap brings it back into the cycle.
        const int64_t next_count = count >= 0 && count < 4 ? count + 1 : 0;
        filter_button(
            host, *row, count <= 0 ? std::string("OFF") : fill("%d or more", {count}),
            fill("UmbralFilterCount%d", {int64_t(i + 1)}),
            [save, grade, options, i, next_count] {
                List changed = options;
                changed[i] = List{changed[i].get_array()[0], next_count};
                save(grade, changed);
            },
            160);
    }
    auto note = window_kit::_row_label(
        host, "Pieces that do not meet the conditions are dismantled right after summoning.",
        ui_kit::FONT_SMALL, ui_kit::MUTED);
    note->set_name("UmbralFilterNote");
    box->add_child(std::move(note));
}

} // namespace umbral_orb_ui
