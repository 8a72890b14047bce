/*
 * Builds the promotion page in one pass: the header for the current rank, a row of gated entries,
 * then the rank ladder. The ladder's first rows are added at once and later ones in batches over
 * the following frames, while a separate callback one frame later scrolls to the next rank. A row
 * takes its look from the rules at the moment it is made and is not updated afterwards here, so a
 * change of rank shows only once the page is built again. `build` checks that a game exists; the
 * helpers that draw the header and the rows rely on that check.
 */
#include "screens/growth/promotion_page.h"

#include "base/big_number.h"
#include "base/format.h"
#include "engine/containers.h"
#include "engine/style_box.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "growth/promotion.h"
#include "mantles/memory_tree.h"
#include "screens/growth/promotion_ui.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/locked_entry.h"
#include "ui/rank_badge.h"
#include "ui/screen_host.h"
#include "ui/screen_registry.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace promotion_page {

namespace {

constexpr float PROMOTION_HEADER_BADGE = 96;
constexpr float PROMOTION_ROW_BADGE = 64;
constexpr float PROMOTION_MARK = 32;
constexpr Color PROMOTION_EDGE_CHALLENGE = Color::bytes(0xc9, 0x94, 0x47);
constexpr Color PROMOTION_EDGE_CURRENT = Color::bytes(0x8a, 0x6a, 0x3a);
constexpr Color PROMOTION_EDGE = Color::bytes(0x4a, 0x3b, 0x2b);

// The short form keeps only the whole part below 1000, which would show 1.35 as 1: smaller
// multipliers keep their two decimals.
std::string promotion_times(double multiplier) {
    // Exactly 1000 already takes the short form. The absolute value makes the limit work the same
    // for negative numbers.
    return std::fabs(multiplier) < 1000.0 ? window_kit::fmt_num(multiplier)
                                          : BigNumber::short_text(multiplier);
}

// The hero's best stage.
int64_t promotion_highest(const GameState &game) {
    // A negative stored stage counts as 0.
    return std::max<int64_t>(0, json::whole(game.state(), "highest_stage"));
}

// Makes one ladder row and hands it to the caller, who adds it to the list. The session must have
// a game, as it is dereferenced unchecked; both callers test for it first. The row state from the
// rules selects everything else: "locked" darkens the row, "challenge" gives it a trial button,
// and other states get a mark.
std::unique_ptr<Control> promotion_row(ScreenHost &host, const promotion::Rank &rank) {
    GameState &game = *host.session().game();
    const ContentDB *db = game.data().get();
    const int64_t current = promotion::rank(game.state(), db);
    const std::string state = promotion::row_state(game.state(), db, rank.index);
    const bool locked = state == "locked";
    const bool challenge = state == "challenge";

    auto card = std::make_unique<PanelContainer>(fill("PromotionRank_%d", {rank.index}));
    // An open trial's edge wins over the current rank's, so the order of these two tests matters
    // if both ever hold for one row.
    const Color edge = challenge               ? PROMOTION_EDGE_CHALLENGE
                       : rank.index == current ? PROMOTION_EDGE_CURRENT
                                               : PROMOTION_EDGE;
    const Color fill_colour =
        locked ? window_kit::ROW_BG.darkened(0.35f).with_alpha(0.7f) : window_kit::ROW_BG;
    card->add_theme_stylebox_override("panel", window_kit::_cell_style(fill_colour, edge, 2));
    card->set_h_size_flags(EXPAND_FILL);
    card->set_meta("row_state", Value(state.c_str()));
    auto *line = card->make_child<HBoxContainer>("RankLine");
    line->add_theme_constant_override("separation", window_kit::ROW_GAP);

    auto badge = rank_badge::badge(host, rank.index, PROMOTION_ROW_BADGE);
    if (locked)
        badge->set_modulate(Color(0.5f, 0.5f, 0.5f, 1));
    line->add_child(std::move(badge));

    auto *text = line->make_child<VBoxContainer>("RankText");
    text->set_h_size_flags(EXPAND_FILL);
    text->set_alignment(BoxAlign::Center);
    // The first rank, index 0, has no stage line. For the others the stage comes from the trial
    // plan, or is 0 if there is no plan.
    if (rank.index > 0) {
        const auto plan = promotion::trial_plan(game.data().get(), rank.index);
        const int64_t shown = plan ? plan->shown_stage : 0;
        // The stage itself counts as reached: for a shown stage of 50, a best stage of 50 turns
        // the text green and 49 leaves it muted.
        const bool reached = promotion_highest(game) >= shown;
        auto stage = ui_kit::filled_label(*line, "Stage %d", {shown}, ui_kit::FONT_SMALL,
                                          reached ? ui_kit::GREEN : ui_kit::MUTED);
        stage->set_name("RankStage");
        stage->tooltip = fill(ui_kit::tr_text(*line, "Opens after Stage %d"), {shown});
        text->add_child(std::move(stage));
    }
    const Color name_colour =
        locked ? rank_badge::tint(rank.index).darkened(0.35f) : rank_badge::tint(rank.index);
    auto name = ui_kit::plain_label(*line, rank.name_en, ui_kit::FONT_BODY, name_colour);
    name->set_name("RankName");
    ui_kit::as_name(*name);
    // A name too long for its column is cut with an ellipsis.
    name->set_clip_text(true);
    name->set_overrun(TextOverrun::Ellipsis);
    text->add_child(std::move(name));
    const std::string times = promotion_times(rank.multiplier);
    auto power =
        ui_kit::plain_label(*line, fill(ui_kit::tr_text(*line, "ATK ×%s  HP ×%s"), {times, times}),
                            ui_kit::FONT_SMALL, locked ? ui_kit::MUTED.darkened(0.3f) : ui_kit::BONE);
    power->set_name("RankPower");
    ui_kit::hold(*power, ui_kit::FONT_SMALL, 12);
    text->add_child(std::move(power));

    if (challenge) {
        // The callback keeps a reference to the host, so the host must outlive this row.
        auto trial = widgets::small_button(
            host.kit(), "TRIAL", [&host] { promotion_ui::show_intro(host); }, true, 110, ui_kit::CONTROL_SM);
        trial->set_name("RankTrial");
        trial->set_v_size_flags(SizeFlags{Place::Center, false});
        line->add_child(std::move(trial));
    } else {
        // Only "complete" earns the check mark; whatever else reaches this branch gets the lock.
        const bool done = state == "complete";
        auto mark = window_kit::glyph(done ? window_kit::Glyph::Check : window_kit::Glyph::Lock,
                                      PROMOTION_MARK, done ? ui_kit::GREEN : ui_kit::MUTED);
        mark->set_name(done ? "RankEarned" : "RankLocked");
        if (done) {
            mark->tooltip = "Earned";
            // Ranks already passed fade their check mark to 45%, so that the current rank's mark
            // stands out.
            if (rank.index != current)
                mark->set_modulate(Color(1, 1, 1, 0.45f));
        }
        mark->set_v_size_flags(SizeFlags{Place::Center, false});
        line->add_child(std::move(mark));
    }
    return card;
}

// Uses the current rank directly as an index into the table, so the rank must lie between 0 and
// the row count minus 1. An empty table is handled apart, with a blank name and a multiplier of 1.
void promotion_header(ScreenHost &host, VBoxContainer &page) {
    GameState &game = *host.session().game();
    const ContentDB *db = game.data().get();
    const std::vector<promotion::Rank> &rows = promotion::rank_table(db).rows;
    const int64_t current = promotion::rank(game.state(), db);
    auto *head = page.make_child<HBoxContainer>("PromotionHeader");
    head->add_theme_constant_override("separation", window_kit::ROW_GAP);
    head->add_child(rank_badge::badge(host, current, PROMOTION_HEADER_BADGE));
    auto *lines = head->make_child<VBoxContainer>("PromotionHeaderText");
    lines->set_h_size_flags(EXPAND_FILL);
    lines->set_alignment(BoxAlign::Center);
    const std::string name = rows.empty() ? std::string() : rows[size_t(current)].name_en;
    auto title = ui_kit::plain_label(page, name, ui_kit::FONT_HEADER, rank_badge::tint(current));
    title->set_name("PromotionRankName");
    ui_kit::as_name(*title);
    title->set_uppercase(true);
    ui_kit::hold(*title, ui_kit::FONT_HEADER, 16);
    lines->add_child(std::move(title));
    const double multiplier = rows.empty() ? 1.0 : rows[size_t(current)].multiplier;
    auto power =
        ui_kit::plain_label(page, fill(ui_kit::tr_text(page, "ATK / HP  ×%s"), {promotion_times(multiplier)}),
                            ui_kit::FONT_BODY, ui_kit::BONE);
    power->set_name("PromotionMultiplier");
    ui_kit::hold(*power, ui_kit::FONT_BODY, 13);
    lines->add_child(std::move(power));
}

void promotion_entries(ScreenHost &host, VBoxContainer &page) {
    auto *entries = page.make_child<HBoxContainer>("PromotionEntries");
    entries->add_theme_constant_override("separation", 8);
    // The button is made with an empty action, and the real one goes to `locked_entry::gate`
    // together with the gate name. A direct action on the button would bypass that gate.
    auto text_entry = [&](const char *text, const char *node, const char *gate,
                          std::function<void()> action) {
        auto button = widgets::small_button(
            host.kit(), text, [] {}, false, 0, ui_kit::CONTROL_SM);
        button->set_name(node);
        button->set_h_size_flags(EXPAND_FILL);
        // The reference is taken before the move. Moving the pointer only hands over ownership, so
        // `b` stays valid as long as the row keeps the button.
        Button &b = *button;
        entries->add_child(std::move(button));
        ui_kit::hold_button(b, ui_kit::FONT_BUTTON_SM, 13);
        locked_entry::gate(host, b, gate, std::move(action));
    };
    text_entry("Mantles", "PromotionMantles", "seal_mantles",
               [&host] { screen_registry::open(host, "seal_mantles"); });
    text_entry("Oaths", "PromotionOaths", "oath_inscriptions",
               [&host] { screen_registry::open(host, "oath_inscriptions"); });

    auto tree = widgets::small_button(
        host.kit(), "", [] {}, false, 72, ui_kit::CONTROL_SM);
    tree->set_name("PromotionMemoryTree");
    tree->tooltip = "Memory Tree";
    auto art = widgets::hud_glyph(host.kit(), memory_tree::ART, 40);
    art->set_anchors_and_offsets_preset(LayoutPreset::Center);
    tree->add_child(std::move(art));
    Button &b = *tree;
    entries->add_child(std::move(tree));
    ScreenHost *h = &host;
    // This entry is locked by a condition instead of a gate name. The condition looks the game up
    // each time it runs and counts as locked when there is none.
    locked_entry::lock(
        host, b,
        [h] {
            return h->session().game() &&
                   memory_tree::unlocked(h->session().game()->data().get(), h->session().game()->state());
        },
        MEMORY_TREE_NEED, [&host] { screen_registry::open(host, "memory_tree"); });
    // `lock` was given no gate name, so the name is stored on the button by hand.
    b.set_meta("gate", "memory_tree");
}

// Walks up from the node to the nearest enclosing scroll area, or returns null when the page is
// not inside one.
ScrollContainer *promotion_scroll(Node &from) {
    for (Node *n = from.parent(); n; n = n->parent())
        if (auto *s = dynamic_cast<ScrollContainer *>(n))
            return s;
    return nullptr;
}

// Brings the next rank's row wholly into view, unless the player has scrolled already.
void promotion_focus(Control &ladder, int64_t focus) {
    ScrollContainer *scroll = promotion_scroll(ladder);
    auto *row = dynamic_cast<Control *>(ladder.find_child(fill("PromotionRank_%d", {focus})));
    // An offset other than 0 is taken as the player's own scrolling and left alone. The sum below
    // also depends on this: only at offset 0 does the distance on screen equal the offset to set.
    if (!scroll || !row || scroll->scroll_vertical() != 0.0f)
        return;
    const Rect2 view = scroll->global_rect();
    const Rect2 r = row->global_rect();
    if (r.position.y >= view.position.y && r.position.y + r.size.y <= view.position.y + view.size.y)
        return;
    // For a view at y 200 with height 600 and a row from 750 to 850, the row ends below 800, so
    // the offset becomes 750 - 200 - 4 = 546 and the row's top lands at 204.
    scroll->set_scroll_vertical(r.position.y - view.position.y - FOCUS_INSET);
}

// The rows after the first pass, `ROWS_PER_FRAME` a frame, each reading the state of its batch.
void promotion_defer_rows(ScreenHost &host, VBoxContainer &ladder, size_t next) {
    // The ladder must already be in the tree; otherwise no later batch is scheduled.
    Tree *tree = ladder.tree();
    if (!tree)
        return;
    // The page can be closed between frames, so the callback holds node references and not raw
    // pointers. If the host, ladder or game is gone, or the ladder is leaving the tree, the chain
    // of batches ends there.
    NodeRef host_ref(&host);
    NodeRef ladder_ref(&ladder);
    tree->after_frames(&ladder, 1, [host_ref, ladder_ref, next] {
        auto *h = host_ref.as<ScreenHost>();
        auto *list = ladder_ref.as<VBoxContainer>();
        if (!h || !list || !h->session().game() || list->queued_for_freeing() || !list->inside_tree())
            return;
        const std::vector<promotion::Rank> &rows = promotion::rank_table(h->session().db()).rows;
        // With 30 ranks and `next` at 8, the batches are rows 8 to 13, 14 to 19, 20 to 25 and 26
        // to 29. Each batch schedules the following one only after adding its own rows, which
        // keeps the ladder in rank order.
        const size_t end = std::min(rows.size(), next + size_t(ROWS_PER_FRAME));
        for (size_t i = next; i < end; ++i)
            list->add_child(promotion_row(*h, rows[i]));
        if (end < rows.size())
            promotion_defer_rows(*h, *list, end);
    });
}

} // namespace

// Adds nothing when there is no game. `parent` should already be in the tree, because both the
// later rows and the scrolling are scheduled through it.
void build(ScreenHost &host, Control &parent) {
    GameState *game = host.session().game();
    if (!game)
        return;
    auto *page = parent.make_child<VBoxContainer>(NAME);
    page->set_h_size_flags(EXPAND_FILL);
    page->add_theme_constant_override("separation", window_kit::LIST_GAP);
    promotion_header(host, *page);
    promotion_entries(host, *page);

    auto *ladder = page->make_child<VBoxContainer>(LADDER);
    ladder->add_theme_constant_override("separation", window_kit::LIST_GAP);
    const std::vector<promotion::Rank> &rows = promotion::rank_table(game->data().get()).rows;
    const int64_t current = promotion::rank(game->state(), game->data().get());
    // On rank 3 this is 3 + 4 + 1 = 8, so rows 0 to 7 are built now: everything up to the current
    // rank and four beyond it. A short table caps the number.
    const size_t first = std::min(rows.size(), size_t(current + SYNC_ROWS_AHEAD + 1));
    for (size_t i = 0; i < first; ++i)
        ladder->add_child(promotion_row(host, rows[i]));
    if (first < rows.size())
        promotion_defer_rows(host, *ladder, first);
    // At the top rank there is no next row to show. Otherwise the scrolling waits a frame, as it
    // measures rows that have only just been added. The row it looks for is among those built at
    // once as long as `SYNC_ROWS_AHEAD` is at least 1.
    if (current + 1 < int64_t(rows.size())) {
        if (Tree *tree = ladder->tree()) {
            NodeRef ladder_ref(ladder);
            const int64_t focus = current + 1;
            tree->after_frames(ladder, 1, [ladder_ref, focus] {
                if (auto *list = ladder_ref.as<Control>())
                    promotion_focus(*list, focus);
            });
        }
    }
}

} // namespace promotion_page
