/*
 * Builds the quest window with its tabs and turns presses into claims or jumps to other pages.
 * `show` rolls the day, tries to reuse the parked window of the same tab, and otherwise takes a
 * `QuestView` of the board, turns the active tab into `QuestLine` values and draws a card for
 * each. A claim or a tab press changes the state and calls `show` again instead of patching the
 * drawn rows. Rows, dots, labels, icons and quest lists are matched by a tab's index, so a change
 * to the order of `TABS` must be made in all of these.
 */
#include "screens/quests/quest_board_ui.h"

#include "base/big_number.h"
#include "base/find_row.h"
#include "base/format.h"
#include "engine/containers.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "quests/quest_board.h"
#include "ui/dungeon_kit.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_routes.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/kept_tab.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace quest_board_ui {

namespace {

namespace wk = window_kit;
namespace qb = quest_board;

constexpr const char *QUEST_TAB_META = "quest_board_tab";
constexpr const char *QUEST_SCROLL = "assets/presentation/icons/quest_scroll.png";

// The picture of a quest, as a path below assets/presentation/, and the page an unfinished row
// jumps to, where -1 means no jump. An id without an entry gets the quest scroll and no jump; the
// rows "complete", "streak" and "weekly_complete" rely on that.
struct QuestArt {
    std::string_view id;
    std::string_view path;
    int page;
};
constexpr QuestArt QUEST_ART[] = {
    {"ads", "ui/ad_gold/ad_play_badge.png", PAGE_SHOP},
    {"kills", "ui/icons_px/encounter_skull.png", -1},
    {"w_kills", "ui/icons_px/encounter_skull.png", -1},
    {"play", "ui/icons_px/encounter_clock.png", -1},
    {"w_days", "ui/icons_px/encounter_clock.png", -1},
    {"level", "icons/currency_exp.png", PAGE_HERO},
    {"promote", "ui/icons_px/glyph_seal.png", PAGE_HERO},
    {"gear_summon", "paperdoll/swords/r4c3/icon.png", PAGE_SHOP},
    {"w_gear", "paperdoll/swords/r4c3/icon.png", PAGE_SHOP},
    {"combine", "ui/icons_px/glyph_forge.png", PAGE_GEAR},
    {"gear_enhance", "ui/icons_px/glyph_forge.png", PAGE_GEAR},
    {"relic_enhance", "sealed_shrine/entry.png", PAGE_GEAR},
    {"skill_summon", "icons/errands/skill_ticket.png", PAGE_SHOP},
    {"w_skill", "icons/errands/skill_ticket.png", PAGE_SHOP},
    {"skill_learn", "ui/icons_px/glyph_skills.png", PAGE_SKILL},
    {"skill_enhance", "ui/icons_px/glyph_skills.png", PAGE_SKILL},
    {"stage", "ui/icons_px/glyph_map.png", -1},
    {"w_dungeon", "ui/icons_px/glyph_map.png", -1},
    {"train_atk", "ui/icons_px/glyph_battle.png", PAGE_HERO},
    {"train_hp", "ui/icons_px/glyph_character.png", PAGE_HERO},
    {"train_rec", "ui/icons_px/glyph_character.png", PAGE_HERO},
};

const QuestArt *quest_art_of(std::string_view id) {
    return find_row::where(QUEST_ART, &QuestArt::id, id);
}

// One row as the window draws it.
struct QuestLine {
    std::string id;
    std::string title; // translated and filled
    // In the board's own units: "play" counts seconds here and becomes minutes only when it is
    // drawn.
    int64_t value = 0, need = 1;
    std::string amount;
    std::string icon; // "diamond", "quill" or "jade"
    bool ready = false, claimed = false;
    // `times` above 0 puts an "Lv." badge on the icon; `rounds` above 1 on a ready row replaces
    // the progress text with "×" and the number.
    int64_t times = 0, rounds = 0;
    // What the button does instead of a claim (the streak row).
    std::string note;
};

// What the window reads of the board once per build.
struct QuestView {
    // Not owned: it points at the document the rules hand out by reference, and the view is used
    // only while `show` runs.
    const qb::Board *board = nullptr;
    Dict record;
    int64_t day = -1;
    std::vector<qb::Row> rows[4];
    bool dots[4] = {false, false, false, false};
};

// The record is fetched once and passed to each tab's rows, so rows and dots come from the same
// reading of the state.
QuestView quest_view(const GameState &game) {
    QuestView v;
    v.board = &qb::doc(game.data().get());
    v.record = qb::view(game.state());
    v.day = qb::today(game);
    for (size_t i = 0; i < TABS.size(); ++i) {
        v.rows[i] = qb::rows(*v.board, TABS[i], game.state(), &v.record);
        v.dots[i] = std::any_of(v.rows[i].begin(), v.rows[i].end(), [](const qb::Row &r) { return r.ready; });
    }
    // The bonus lines are not among the rows, so their readiness is added to the daily and weekly
    // dots here. Without it a tab with only its bonus left to claim would show no dot and no
    // "Claim all".
    v.dots[0] = v.dots[0] || qb::complete_ready(*v.board, v.record);
    v.dots[1] = v.dots[1] || qb::weekly_complete_ready(*v.board, v.record);
    return v;
}

// The placeholder is looked for in the translated text, so a translation that has none is shown as
// it stands.
std::string quest_title(const Control &near, const std::string &label, int64_t shown_need) {
    const std::string translated = ui_kit::tr_text(near, label);
    return translated.find("%s") == std::string::npos
               ? translated
               : fill(translated, {BigNumber::short_text(double(shown_need))});
}

// The bonus line of a tab's quests all claimed: `claims` of `need` (at least 1), paying `amount`.
QuestLine quest_all_done(const Control &near, const char *id, const char *title, int64_t need, int64_t claims,
                         int64_t amount, const char *icon, bool ready, bool claimed) {
    QuestLine line;
    line.id = id;
    line.title = ui_kit::tr_text(near, title);
    line.need = std::max<int64_t>(1, need);
    // Capped so the bar cannot run past its end: 7 claims of 5 show as 5. A need of 0 shows as 0
    // of 1, which keeps the bar's divisor above zero.
    line.value = std::min(claims, need);
    line.amount = std::to_string(amount);
    line.icon = icon;
    line.ready = ready;
    line.claimed = claimed;
    return line;
}

std::vector<QuestLine> quest_lines(const Control &near, const QuestView &v, int tab) {
    std::vector<QuestLine> out;
    const qb::Board &b = *v.board;
    if (tab == 0) {
        out.push_back(quest_all_done(near, "complete", "Complete all daily quests", b.daily_need,
                                     qb::daily_claims(v.record), b.daily_diamonds, "diamond",
                                     qb::complete_ready(b, v.record), json::flag(v.record, "daily_bonus")));
        const qb::Streak s = qb::streak(b, v.record, v.day);
        // Without a next streak goal the row is left out.
        if (s.next > 0) {
            QuestLine line;
            line.id = "streak";
            line.title = fill(ui_kit::tr_text(near, "Finish all daily quests %s days in a row"),
                              {std::to_string(s.next)});
            line.need = s.next;
            line.value = std::min(s.n, s.next);
            int64_t diamonds = 0;
            // Only diamonds are summed, and a negative amount counts as 0: diamond rewards of 100
            // and 50 show as 150, while other kinds in the same list are not shown on this row.
            for (const Value &row : s.rewards)
                if (row.is_object() && json::text(row.get_object(), "type") == "diamond")
                    diamonds += std::max<int64_t>(0, json::whole(row.get_object(), "amount"));
            line.amount = std::to_string(diamonds);
            line.icon = "diamond";
            // The note turns the press into a message, since this row has no claim of its own;
            // `ready` and `claimed` stay false, so it is drawn as pending.
            line.note = STREAK_NOTE;
            out.push_back(std::move(line));
        }
    } else if (tab == 1) {
        out.push_back(quest_all_done(near, "weekly_complete", "Complete all weekly quests", b.weekly_need,
                                     qb::weekly_claims(v.record), b.weekly_jade, "jade",
                                     qb::weekly_complete_ready(b, v.record),
                                     json::flag(v.record, "weekly_bonus")));
    }
    // Both arrays follow the order of `TABS`: daily, weekly, repeat, achievement.
    const std::vector<qb::Quest> *quests[] = {&b.daily, &b.weekly, &b.repeat, &b.achievement};
    const char *icons[] = {"quill", "diamond", "diamond", "jade"};
    const std::vector<qb::Row> &rows = v.rows[tab];
    for (size_t i = 0; i < rows.size(); ++i) {
        const qb::Row &r = rows[i];
        const bool minutes = r.id == "play";
        QuestLine line;
        line.id = r.id;
        // The need of "play" is in seconds, so 1800 is put into the title as 30.
        line.title = quest_title(near, r.label, minutes ? r.need / 60 : r.need);
        line.value = r.value;
        line.need = r.need;
        // The daily amount is read from the board by position, which needs row i and daily quest i
        // to be the same quest. The other tabs bring the amount in the row itself.
        line.amount = tab == 0 ? std::to_string((*quests[tab])[i].reward) : r.reward;
        line.icon = icons[tab];
        line.ready = r.ready;
        line.claimed = r.claimed;
        line.times = r.times;
        line.rounds = r.rounds;
        out.push_back(std::move(line));
    }
    return out;
}

void quest_claim_press(ScreenHost &host, std::string_view tab, const QuestLine &line) {
    if (!line.note.empty()) {
        host.feedback()._toast_message(line.note);
        return;
    }
    GameState *game = host.session().game();
    if (!game)
        return;
    // The weekly bonus has an id of its own in the window, but the rules know it as "complete" and
    // tell it from the daily one by the tab passed along.
    const std::string id = line.id == "weekly_complete" ? "complete" : line.id;
    const std::string t(tab);
    host.session()._perform([game, t, id] { return qb::claim(*game, t, id); }, "reward", false);
    show(host);
}

// Claimed is tested before ready, so a row with both flags is drawn as done. The card's parts are
// found by node name, and each adjustment is skipped when its part is not there.
void quest_row(ScreenHost &host, VBoxContainer &box, std::string_view tab, const QuestLine &line) {
    const std::string state = line.claimed ? "claimed" : line.ready ? "claim" : "pending";
    wk::CardSpec spec{"QuestRow_" + line.id, true, line.claimed ? "done" : line.ready ? "ready" : ""};
    spec.icon = wk::Icon(art(line.id));
    spec.title = line.title;
    spec.progress = std::make_pair(double(line.value), double(std::max<int64_t>(1, line.need)));
    if (line.ready && line.rounds > 1) {
        spec.bar_text = fill("×%d", {line.rounds});
    } else {
        // Only the text is turned into minutes: 754 of 1800 seconds reads "12 / 30", while the bar
        // is given the seconds and so moves between two minutes as well.
        const bool minutes = line.id == "play";
        spec.bar_text =
            fill("%s / %s", {BigNumber::short_text(double(minutes ? line.value / 60 : line.value)),
                             BigNumber::short_text(double(minutes ? line.need / 60 : line.need))});
    }
    wk::ActionSpec action{state, "QuestClaim_" + line.id};
    action.reward = wk::Reward{wk::Icon(dungeon_kit::icon_path(line.icon)), line.amount};
    action.width = REWARD_W;
    action.height = REWARD_H;
    const std::string t(tab);
    // Tab and line are captured by copy because the list they come from is a temporary in `show`,
    // gone by the time of a press.
    action.call = [&host, t, line] { quest_claim_press(host, t, line); };
    spec.action = std::move(action);
    PanelContainer *card = wk::list_card(host, box, spec);
    card->set_custom_minimum_size({0, ROW_H});
    if (auto *title = dynamic_cast<Label *>(card->find("RowTitle"))) {
        // The title is already translated and filled, so the label must not translate it again;
        // the font is then fitted between body and small size.
        title->set_auto_translate(AutoTranslate::Off);
        ui_kit::fit_font(*title, line.title, 350 * 2, ui_kit::FONT_BODY, ui_kit::FONT_SMALL);
    }
    if (auto *bar = dynamic_cast<Control *>(card->find("ValueBar")))
        bar->set_custom_minimum_size({0, BAR_H});
    if (line.times > 0)
        if (auto *tile = dynamic_cast<Control *>(card->find("RowIcon")))
            wk::corner_badge(host, *tile, fill("Lv.%d", {line.times}));
    // Only an unfinished row jumps, so a row that can be claimed does not send the player away.
    // The window is closed first, then the page is opened.
    const int page = go_page(line.id);
    if (state == "pending" && page >= 0) {
        card->tooltip = ui_kit::tr_text(*card, "GO");
        wk::tap_only(*card, [&host, page] {
            host.modals()._close_modal();
            host.routes()._navigate(page);
        });
    }
}

} // namespace

std::string tab(const ScreenHost &host) {
    return kept_tab::get(host, QUEST_TAB_META, TABS);
}

void set_tab(ScreenHost &host, std::string_view t) {
    kept_tab::set(host, QUEST_TAB_META, TABS, t);
}

std::string art(std::string_view id) {
    const QuestArt *a = quest_art_of(id);
    return a ? "assets/presentation/" + std::string(a->path) : std::string(QUEST_SCROLL);
}

int go_page(std::string_view id) {
    const QuestArt *a = quest_art_of(id);
    return a ? a->page : -1;
}

// The tab bar with its gap, then each row with its own gap of 8, and 64 more when the "Claim all"
// row has to be allowed for.
float fixed_height(int64_t rows, bool any_dot) {
    return TAB_H + 8 + float(rows) * (ROW_H + 8) + (any_dot ? 64 : 0);
}

int claim_all(GameState &game, std::string_view t) {
    return qb::claim_all(game, t);
}

void show(ScreenHost &host) {
    GameState *game = host.session().game();
    if (!game || game->state().empty())
        return;
    // Rolled before the reuse check and before the board is read, so neither works on the day
    // before.
    qb::roll_day(*game);
    const std::string current = tab(host);
    // The tab is the key, so a window parked on one tab is not taken for another.
    const List key{Value(current)};
    if (host.routes().window_reuse(PARK_ID, key))
        return;
    VBoxContainer *box = wk::window(host, TITLE, NAME);
    if (!box)
        return;
    box->add_theme_constant_override("separation", wk::LIST_GAP);
    const QuestView v = quest_view(*game);
    const int active = kept_tab::index(TABS, current);

    std::vector<std::string> labels, names;
    std::vector<bool> dots;
    for (size_t i = 0; i < TABS.size(); ++i) {
        labels.emplace_back(ui_kit::tr_text(*box, TAB_LABELS[i]));
        names.emplace_back("QuestTab_" + std::string(TABS[i]));
        dots.push_back(v.dots[i]);
    }
    wk::tab_bar(
        host, *box, labels, active,
        [&host](int i) {
            // Saved first, because `show` learns the tab from the host and not from an argument.
            set_tab(host, TABS[size_t(i)]);
            show(host);
        },
        names, dots);

    // The height is taken from the longest tab and from a dot on any tab, not just the active one,
    // so the window keeps its size when the player switches tabs.
    const bool any_dot = std::find(dots.begin(), dots.end(), true) != dots.end();
    // The daily tab adds two lines to its rows, the bonus and the streak, and the weekly tab one.
    // With 9 daily, 5 weekly, 4 repeat and 12 achievement rows this is the largest of 11, 6, 4 and
    // 12, so 12.
    const int64_t longest = std::max({int64_t(v.rows[0].size()) + 2, int64_t(v.rows[1].size()) + 1,
                                      int64_t(v.rows[2].size()), int64_t(v.rows[3].size())});
    const float view_h = host.tree() ? host.tree()->platform().view_size().y : host.size().y;
    // A fifth of the view's height, in whole pixels: 1281 gives 256.2 and so 256.
    wk::pin_top(host, std::floor(view_h * 0.2f));
    wk::lock_size(host, fixed_height(longest, any_dot));

    // The button depends on the active tab's own dot, although its height was reserved for a dot
    // on any tab.
    if (v.dots[active]) {
        auto row = std::make_unique<HBoxContainer>("QuestClaimAllRow");
        row->set_alignment(BoxAlign::Center);
        row->set_mouse_filter(MouseFilter::Ignore);
        auto button = widgets::small_button(
            host.kit(), "Claim all",
            [&host, current] {
                // The game is fetched again at the press instead of being captured, as it may no
                // longer be the one the window was built from. Without a game the count is 0,
                // which gives the error cue.
                GameState *g = host.session().game();
                const int claims = g ? claim_all(*g, current) : 0;
                host.feedback().play_ui_cue(claims > 0 ? "reward" : "error");
                show(host);
            },
            true, CLAIM_ALL_W, CLAIM_ALL_H);
        button->set_name("QuestClaimAll");
        row->add(std::move(button));
        box->add(std::move(row));
    }
    for (const QuestLine &line : quest_lines(*box, v, active))
        quest_row(host, *box, current, line);
    // Marked once the rows are in place, so that what is parked for reuse is a finished window.
    host.routes().window_park_mark(PARK_ID, box, key);
}

} // namespace quest_board_ui
