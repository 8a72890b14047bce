/*
 * Builds one window from a fresh snapshot of the game and lets its buttons replace it wholesale
 * instead of patching labels. The flow starts in show, which settles a finished growth, opens the
 * window, takes one reading and hands that reading and the essence to the helpers that fill the
 * body from top to bottom. Button operations go through tree_act, which runs them on the game and
 * calls show again. The one-second tick is the exception: it edits its label in place and asks for
 * a rebuild when time is up. The helpers rely on show having checked that a game exists, so they
 * belong after that check.
 */
#include "screens/mantles/memory_tree_ui.h"

#include "base/format.h"
#include "cloud/plugin.h"
#include "engine/containers.h"
#include "engine/timer.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "mantles/memory_tree.h"
#include "shop/ad_service.h"
#include "shop/offers.h"
#include "ui/help_sheet.h"
#include "ui/host_modals.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <cmath>

namespace memory_tree_ui {

namespace {

constexpr float TREE_HEAD_ART = 96;
constexpr float TREE_ROW_ART = 72;
constexpr float TREE_ESSENCE_ART = 28;
constexpr float TREE_SCENE_ART = 260;

// Turns a buff key into its English label, which doubles as the text handed to translation in
// tree_node_title; node_text uses it untranslated. A key without a branch gives "?", so a new buff
// needs a branch here and another in node_icon.
std::string tree_bonus_label(std::string_view name) {
    if (name == "gold")
        return "Gold";
    if (name == "xp")
        return "EXP";
    if (name == "ember")
        return "Soul Splinters";
    if (name == "attack")
        return "Attack";
    if (name == "health")
        return "Health";
    if (name == "recovery")
        return "HP Recovery";
    return "?";
}

// Rounds to the nearest whole number, halves away from zero, so 2.5 shows as 3. NaN and infinity
// become 0 because llround has no meaningful result for them.
int64_t tree_whole(double v) {
    return std::isfinite(v) ? int64_t(std::llround(v)) : 0;
}

// A node's text in the player's language.
std::string tree_node_title(const Control &near, const memory_tree::Node &n) {
    // Milestone nodes return early, so their buff, value and mode never reach the text.
    if (n.reward_node)
        return ui_kit::tr_text(near, "Memory milestone");
    const std::string where = n.mode != 0 ? " · " + ui_kit::tr_text(near, "DUNGEON") : std::string();
    // The "%%" prints the percent sign and the last "%s" takes the mode suffix, which is empty for
    // mode 0. An attack node of value 5 with a nonzero mode reads "Attack +5% · DUNGEON" in
    // English.
    return fill(ui_kit::tr_text(near, "%s +%d%%%s"),
                {ui_kit::tr_text(near, tree_bonus_label(memory_tree::buff_name(n.buff))), tree_whole(n.value),
                 where});
}

// Runs an operation as the player's action, then builds the window again from the state it left.
void tree_act(ScreenHost &host, std::function<Dict(GameState &)> op) {
    GameState *game = host.session().game();
    if (!game)
        return;
    host.session()._perform([&] { return op(*game); }, "", false);
    // Runs whatever the operation returned, so a refusal also redraws the window from the current
    // state.
    show(host);
}

// The window's one-second tick: the countdown, and a rebuild once the growth is done.
void tree_tick(ScreenHost &host, Label &line, const std::string &what, int64_t until) {
    auto timer = std::make_unique<Timer>("MemoryTreeTick", 1.0, false);
    Timer *t = timer.get();
    // The timer is not in the tree yet, so it is set to start by itself once the label that owns
    // it is.
    timer->set_autostart(true);
    // The handler holds node references and resolves them on each tick, because the label or the
    // host may be gone by then; raw pointers would dangle.
    NodeRef host_ref(&host);
    NodeRef line_ref(&line);
    t->timeout.connect([host_ref, line_ref, what, until] {
        auto *h = host_ref.as<ScreenHost>();
        auto *l = line_ref.as<Label>();
        if (!h || !l || !h->session().game())
            return;
        // The remaining time is worked out from the fixed end time on each tick rather than
        // counted down, so a late or skipped tick causes no drift.
        const int64_t left = until - memory_tree::now(*h->session().game());
        l->set_text(what + "  ·  " + countdown(left));
        if (left <= 0)
            if (Tree *tree = h->tree())
                tree->defer(h, [host_ref] {
                    if (auto *again = host_ref.as<ScreenHost>())
                        show(*again);
                });
    });
    line.add_child(std::move(timer));
}

// Fills the body while the tree is locked: the scene picture stands on top, so locked_state gets
// an empty icon, and the single need is passed as not met.
void tree_locked(ScreenHost &host, VBoxContainer &box) {
    auto scene = window_kit::_art(window_kit::Icon(SCENE_ART), TREE_SCENE_ART);
    scene->set_name("MemoryTreeScene");
    scene->set_h_size_flags(SizeFlags{Place::Center, false});
    box.add_child(std::move(scene));
    window_kit::locked_state(box, window_kit::Icon(), PURPOSE, {window_kit::Need{NEED, false}});
    window_kit::center_body(box);
    (void)host;
}

void tree_help_button(ScreenHost &host) {
    HBoxContainer *header = host.modals().modal_header();
    GameState *game = host.session().game();
    if (!header || !game)
        return;
    const memory_tree::Tree &t = memory_tree::doc(game->data().get());
    // The help figures come from the content document, so the page follows the data. The button's
    // handler keeps its own copy, as these locals end with this function.
    const Dict args{{"ads", t.ad_daily}, {"minutes", t.ad_minutes}};
    auto help = widgets::small_button(
        host.kit(), "?",
        [&host, args] { help_sheet::open(host, "memory_tree", args, [&host] { show(host); }); }, false,
        window_kit::HELP_SIDE, window_kit::HELP_SIDE);
    help->set_name("WindowHelp");
    help->tooltip = "Details";
    header->add_child(std::move(help));
    window_kit::tidy_header(*header);
}

// Shows level, breakthroughs, bonuses and essence as passed in, without reading the game again, so
// the figures match the reading the rest of the window uses. The bonuses are rounded to whole
// percents for display only.
void tree_head(ScreenHost &host, VBoxContainer &box, const memory_tree::Reading &r,
               const memory_tree::Bonuses &b, int64_t essence) {
    auto *head = box.make_child<HBoxContainer>("MemoryTreeHead");
    head->add_theme_constant_override("separation", window_kit::ROW_GAP);
    head->add_child(
        window_kit::icon_tile(box, window_kit::Icon(memory_tree::ART), window_kit::TILE_RIM, TREE_HEAD_ART));
    auto *lines = head->make_child<VBoxContainer>("MemoryTreeLines");
    lines->set_h_size_flags(EXPAND_FILL);
    auto level = ui_kit::filled_label(box, "Lv %d  ·  Breakthrough %d/5", {r.tree_level, r.breaks},
                                      ui_kit::FONT_BODY, ui_kit::GOLD);
    level->set_name("MemoryTreeLevel");
    lines->add_child(std::move(level));
    auto bonus = ui_kit::filled_label(
        box, "ATK +%d%%  HP +%d%%  Rec +%d%%  ·  Promotion +%d%%",
        {tree_whole(b.attack), tree_whole(b.health), tree_whole(b.recovery), tree_whole(b.promotion)},
        ui_kit::FONT_SMALL, ui_kit::BONE);
    bonus->set_name("MemoryTreeBonuses");
    ui_kit::hold(*bonus, ui_kit::FONT_SMALL, 13);
    lines->add_child(std::move(bonus));
    auto *wallet = lines->make_child<HBoxContainer>("MemoryTreeWallet");
    wallet->add_theme_constant_override("separation", 6);
    wallet->add_child(window_kit::_art(window_kit::Icon(ESSENCE_ART), TREE_ESSENCE_ART));
    auto amount =
        ui_kit::plain_label(box, window_kit::fmt_num(double(essence)), ui_kit::FONT_BODY, ui_kit::BONE);
    amount->set_name("MemoryTreeEssence");
    wallet->add_child(std::move(amount));
}

// Call only for a growth that is running and with a game in the session, which is dereferenced
// unchecked.
void tree_growing(ScreenHost &host, VBoxContainer &box, const memory_tree::Reading &r) {
    GameState &game = *host.session().game();
    const ContentDB *db = game.data().get();
    const memory_tree::Node *n = memory_tree::node(db, r.work_index);
    // A breakthrough is told apart by its reserved work index before the node is looked at. The
    // lookup may give null, and then the name falls back to "?".
    const std::string what = r.work_index == memory_tree::BREAK_WORK ? ui_kit::tr_text(box, "Breakthrough")
                             : n                                     ? tree_node_title(box, *n)
                                                                     : std::string("?");
    auto *row = box.make_child<HBoxContainer>("MemoryTreeGrowing");
    row->add_theme_constant_override("separation", window_kit::ROW_GAP);
    auto line = ui_kit::plain_label(box, what + "  ·  " + countdown(r.until - memory_tree::now(game)),
                                    ui_kit::FONT_BODY, ui_kit::GOLD);
    line->set_name("MemoryTreeGrowth");
    line->set_h_size_flags(EXPAND_FILL);
    // Taken before the move, because the row owns the label afterwards and the tick still needs to
    // reach it.
    Label *shown = line.get();
    row->add_child(std::move(line));
    tree_tick(host, *shown, what, r.until);

    const int64_t minutes = memory_tree::doc(db).ad_minutes;
    auto advert = widgets::small_button(
        host.kit(), fill(ui_kit::tr_text(box, "AD -%dm"), {minutes}),
        [&host] {
            if (!host.session().game())
                return;
            // The advert's callback comes later, when the host may no longer exist, so it goes
            // through a reference and does nothing if the host is gone.
            NodeRef host_ref(&host);
            ad_service::show_at(host.adverts(), ADVERT_PLACEMENT, [host_ref] {
                if (auto *h = host_ref.as<ScreenHost>())
                    tree_act(*h, [](GameState &gs) { return memory_tree::ad_speedup(gs); });
            });
        },
        true, 150, ui_kit::CONTROL_SM);
    advert->set_name("MemoryTreeAdvert");
    ui_kit::red_dot(*advert);
    row->add_child(std::move(advert));
}

void tree_break_button(ScreenHost &host, VBoxContainer &box, const memory_tree::Reading &r) {
    const memory_tree::LevelRow *row = memory_tree::next_break(host.session().game()->data().get(), r);
    // No button appears unless there is a next breakthrough and both the tree level and the node
    // count meet its row; reaching the exact figure is enough.
    if (!row || r.tree_level < row->level || r.total_nodes < row->need_nodes)
        return;
    const int64_t promotion = row->values.empty() ? 0 : tree_whole(row->values[0]);
    // Whole hours by integer division: 720 minutes read as 12h, and a remainder under an hour is
    // dropped.
    const std::string text = fill(ui_kit::tr_text(box, "BREAKTHROUGH  ·  Promotion +%d%%  ·  %dh"),
                                  {promotion, row->minutes / 60});
    Button *b = window_kit::footer_button(
        host, &box, text,
        [&host] { tree_act(host, [](GameState &g) { return memory_tree::breakthrough(g); }); }, true,
        "MemoryTreeBreakthrough", r.growing && !r.finished, 420);
    (void)b;
}

void tree_node_rows(ScreenHost &host, VBoxContainer &box, const memory_tree::Reading &r, int64_t essence) {
    GameState &game = *host.session().game();
    const ContentDB *db = game.data().get();
    // A growth counts as running only while it is not finished, so a finished one does not block
    // the rows.
    const bool busy = r.growing && !r.finished;
    auto *list = box.make_child<VBoxContainer>("MemoryTreeNodes");
    list->add_theme_constant_override("separation", window_kit::LIST_GAP);
    for (int64_t index : memory_tree::open_nodes(db, r)) {
        const memory_tree::Node &n = *memory_tree::node(db, index);
        // Node indices start at 1 and the levels at 0, so node 1 reads levels[0].
        const int64_t level = r.levels[size_t(index - 1)];
        const bool done = level >= n.max;
        // Finished groups far below the tree's level leave the list.
        if (done && n.main < r.tree_level - 2)
            continue;
        auto card = window_kit::row_card(done ? "done" : "");
        card->set_name(fill("MemoryNode_%d", {index}));
        auto *line = card->make_child<HBoxContainer>("RowLine");
        line->add_theme_constant_override("separation", window_kit::ROW_GAP);
        line->add_child(
            window_kit::icon_tile(box, window_kit::Icon(node_icon(n)), window_kit::TILE_RIM, TREE_ROW_ART));
        auto *text = line->make_child<VBoxContainer>("RowText");
        text->set_h_size_flags(EXPAND_FILL);
        text->set_alignment(BoxAlign::Center);
        auto title = ui_kit::plain_label(box, tree_node_title(box, n), ui_kit::FONT_BODY, ui_kit::BONE);
        title->set_name("RowTitle");
        ui_kit::hold(*title, ui_kit::FONT_BODY, 14);
        text->add_child(std::move(title));
        // Minutes become seconds for countdown, so 90 minutes read 1:30:00; a negative duration is
        // shown as zero.
        auto sub = ui_kit::plain_label(box,
                                       fill(ui_kit::tr_text(box, "Lv %d/%d  ·  %s essence  ·  %s"),
                                            {level, n.max, window_kit::fmt_num(double(n.cost)),
                                             countdown(std::max<int64_t>(0, n.minutes) * 60)}),
                                       ui_kit::FONT_SMALL, ui_kit::MUTED);
        sub->set_name("RowSubtitle");
        ui_kit::hold(*sub, ui_kit::FONT_SMALL, 12);
        text->add_child(std::move(sub));
        auto button = widgets::small_button(
            host.kit(), done ? "DONE" : "LEVEL UP",
            [&host, index] {
                // The index is captured by value, since the loop variable is gone when the button
                // is pressed.
                tree_act(host, [index](GameState &g) { return memory_tree::upgrade(g, index); });
            },
            true, 150, ui_kit::CONTROL_SM);
        button->set_name(fill("MemoryNodeButton_%d", {index}));
        // Essence equal to the cost is enough. One growth at a time: while one runs, no row can be
        // raised.
        button->set_disabled(done || busy || essence < n.cost);
        button->set_v_size_flags(SizeFlags{Place::Center, false});
        line->add_child(std::move(button));
        list->add_child(std::move(card));
    }
}

} // namespace

// Milestones take the tree's own picture before the buff is considered, and a buff without a
// branch falls back to the essence picture.
std::string node_icon(const memory_tree::Node &node) {
    if (node.reward_node)
        return memory_tree::ART;
    const std::string_view name = memory_tree::buff_name(node.buff);
    if (name == "gold")
        return "assets/presentation/ui/icons_px/currency_gold.png";
    if (name == "xp")
        return "assets/presentation/icons/currency_exp.png";
    if (name == "ember")
        return "assets/presentation/icons/soul_splinter_v2.png";
    if (name == "attack")
        return "assets/presentation/growth_stats_v01/stat_attack_v02.png";
    if (name == "health")
        return "assets/presentation/growth_stats_v01/stat_vitality_v01.png";
    if (name == "recovery")
        return "assets/presentation/growth_stats_v01/stat_recovery_v01.png";
    return ESSENCE_ART;
}

// The English counterpart of tree_node_title, needing no control to translate through; keep the
// two formats alike.
std::string node_text(const memory_tree::Node &node) {
    if (node.reward_node)
        return "Memory milestone";
    return fill("%s +%d%%%s", {tree_bonus_label(memory_tree::buff_name(node.buff)), tree_whole(node.value),
                               std::string(node.mode != 0 ? " · DUNGEON" : "")});
}

std::string countdown(int64_t seconds) {
    seconds = std::max<int64_t>(0, seconds);
    // Hours are not wrapped into days, while minutes and seconds are padded to two digits: 3725
    // seconds give 1:02:05 and 100 hours give 100:00:00.
    return fill("%d:%02d:%02d", {seconds / 3600, seconds / 60 % 60, seconds % 60});
}

void show(ScreenHost &host) {
    GameState *game = host.session().game();
    if (!game)
        return;
    // Must come before the reading and the essence below, so that the window shows the state after
    // a finished growth has been written.
    memory_tree::collect(*game);
    VBoxContainer *box = window_kit::window(host, TITLE, NAME);
    if (!box)
        return;
    const ContentDB *db = game->data().get();
    // Tested after the window is opened, so the locked view uses the same window and name, without
    // help button or rows.
    if (!memory_tree::unlocked(db, game->state())) {
        tree_locked(host, *box);
        return;
    }
    tree_help_button(host);
    // Taken once, so the reading and the bonuses are worked out for the same moment.
    const int64_t t_now = memory_tree::now(*game);
    const memory_tree::Reading r = memory_tree::read(db, game->state(), t_now);
    const int64_t essence = memory_tree::essence(*game);
    tree_head(host, *box, r, memory_tree::bonuses(db, game->state(), t_now), essence);
    if (r.growing && !r.finished)
        tree_growing(host, *box, r);
    tree_break_button(host, *box, r);
    tree_node_rows(host, *box, r, essence);
}

} // namespace memory_tree_ui
