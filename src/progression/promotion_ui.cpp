/*
 * Builds the promotion windows from the rule queries and the shared window kits. `show_intro` is
 * the hub: it fetches the next trial's preview, and the help and codex windows opened from it both
 * name it as their way back. CHALLENGE calls `promote` on the game, closes the window, then either
 * changes page or shows the refusal. No state is kept here; the intro and the codex read the game
 * when they open. Button closures hold the host by reference, so it must outlive the windows.
 */
#include "progression/promotion_ui.h"

#include "base/big_number.h"
#include "base/format.h"
#include "base/log.h"
#include "engine/canvas.h"
#include "engine/translation.h"
#include "engine/ui.h"
#include "engine/widgets.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "progression/promotion.h"
#include "ui/dungeon_kit.h"
#include "ui/promotion_page.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <string>

namespace {

// The rank's coloured disc behind its emblem.
class PromotionBadgeDisc : public Control {
public:
    PromotionBadgeDisc(Color color) : Control("PromotionBadge"), color_(color) {
        // Without this the disc could catch a tap meant for the control it sits on, such as a
        // codex row.
        set_mouse_filter(MouseFilter::Ignore);
    }
    Color disc() const { return color_; }

protected:
    void draw(Canvas &canvas) override {
        // The radius is 0.46 of the shorter side, so a 96 pixel badge gets a circle of about 44
        // pixels with a thin margin around it.
        canvas.draw_circle(size() * 0.5f, std::min(size().x, size().y) * 0.46f, color_);
    }

private:
    Color color_;
};

} // namespace

namespace promotion_ui {

// The disc owns the picture, and the caller owns the disc. The caller may rename it, as the intro
// does, but the `rank` meta still tells which rank it shows.
std::unique_ptr<Control> badge(ScreenHost &host, int64_t index, float pixels) {
    auto disc = std::make_unique<PromotionBadgeDisc>(promotion_page::tint(index));
    disc->set_custom_minimum_size({pixels, pixels});
    disc->set_meta("rank", index);
    if (TextureRef art = emblem(index, host)) {
        auto picture = window_kit::_art(window_kit::Icon(art), pixels);
        picture->set_name("PromotionEmblem");
        picture->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        disc->add_child(std::move(picture));
    }
    return disc;
}

namespace {

constexpr std::string_view PROMOTION_TRIAL_ARENA =
    "assets/presentation/world/depth_v1/dungeon_arena_pvp_far.png";
constexpr float PROMOTION_INTRO_BADGE = 96;
constexpr float PROMOTION_BAND_WIDTH = 600;
constexpr float PROMOTION_CODEX_EMBLEM = 72;

// Below a thousand a multiplier keeps its decimals, as the promotion page shows it.
std::string promotion_ui_times(double multiplier) {
    // The sign is ignored in the test: 999.5 goes through `fmt_num`, while 1000 and -1000 go
    // through `short_text`.
    return std::fabs(multiplier) < 1000.0 ? window_kit::fmt_num(multiplier)
                                          : BigNumber::short_text(multiplier);
}

// Works byte by byte on its own copy. In the default C locale only a to z change, so the bytes of
// an accented UTF-8 letter stay as they are. The cast to unsigned char matters because `toupper`
// is undefined for negative values.
std::string promotion_upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

// Effigy and Horde answer inside the switch. Duel leaves it and depends on the boss's `kind_text`:
// any text other than "duel" gives an empty body, and the help card then shows its heading alone.
std::string promotion_kind_body(ScreenHost &host, const promotion::TrialPlan &plan) {
    switch (plan.kind) {
    case TrialKind::Effigy:
        return translated(host, "It never strikes back. Break it before time runs out.");
    case TrialKind::Horde:
        return fill(translated(host, "Cut down %d of the brood, then defeat their mother."),
                    {plan.horde_kills});
    case TrialKind::Duel:
        break;
    }
    return plan.boss.kind_text == "duel"
               ? translated(host, "Defeat it before time runs out. Watch the ground sigils.")
               : "";
}

// `box` is both the parent of the card and the context for its labels. `place` only forms the node
// name, so 3 gives `HelpCard3`; repeating a number would repeat a name.
void promotion_help_card(Control &box, int place, const std::string &heading, const std::string &body) {
    auto *card = dungeon_kit::card_column(box, fill("HelpCard%d", {int64_t(place)}));
    card->add_child(ui_kit::plain_label(box, heading, ui_kit::FONT_BODY, ui_kit::GOLD));
    if (!body.empty()) {
        auto text = ui_kit::plain_label(box, body, ui_kit::FONT_SMALL, ui_kit::BONE);
        text->set_autowrap(TextWrap::Word);
        card->add_child(std::move(text));
    }
}

void show_trial_help(ScreenHost &host, const promotion::TrialPreview &preview) {
    const promotion::TrialPlan &plan = preview.plan;
    VBoxContainer *box =
        dungeon_kit::entry_window(host, promotion_upper(plan.name), "PromotionTrialHelpWindow");
    // Going back builds the introduction anew, so it shows a fresh preview rather than the one
    // held by this window.
    host.set_modal_back([&host] { show_intro(host); });
    if (!plan.story.empty()) {
        auto story = ui_kit::plain_label(*box, plan.story, ui_kit::FONT_SMALL, ui_kit::BONE);
        story->set_autowrap(TextWrap::Word);
        box->add_child(std::move(story));
    }
    // The three fixed cards take places 1 to 3, so the boss's patterns are numbered from 4.
    int place = 1;
    promotion_help_card(*box, place++, translated(host, "Trial"), promotion_kind_body(host, plan));
    promotion_help_card(*box, place++, translated(host, "Time"),
                        fill(translated(host, "%d s"), {int64_t(plan.seconds)}));
    promotion_help_card(*box, place++, fill(translated(host, "Opens after Stage %d"), {plan.shown_stage}),
                        "");
    for (const Value &p : plan.boss.patterns) {
        // The choice yields a temporary that the reference keeps alive for this pass of the loop.
        // An entry that is not an object is read as an empty record.
        const Dict &pattern = p.is_object() ? p.get_object() : Dict{};
        promotion_help_card(*box, place++, json::text(pattern, "name_en"),
                            json::text(pattern, "counter_hint"));
    }
}

// The result is taken before the window closes, and the window closes on either outcome. A refusal
// therefore leaves the player on the page beneath, with the reason as a toast.
void begin_trial(ScreenHost &host) {
    const Dict result = host.game()->promote();
    host._close_modal();
    if (json::flag(result, "ok"))
        host._navigate(0);
    else
        host._toast_message(json::text(result, "message"));
}

} // namespace

// The current rank is read once and every row is styled against it. With rank 2 current, row 2
// gets the "ready" card, rows 0 to 3 keep full colour and rows from 4 are dimmed. The level label
// is green for rows 1 and 2 and muted from row 3.
void show_codex(ScreenHost &host) {
    GameState &game = *host.game();
    const ContentDB *db = game.data().get();
    const int64_t current = promotion::rank(game.state().view(), db);
    const int64_t level = json::whole(game.state().view(), "level", 1);
    VBoxContainer *box = dungeon_kit::entry_window(host, "PROMOTION CODEX", "PromotionCodex");
    host.set_modal_back([&host] { show_intro(host); });
    VBoxContainer *list = dungeon_kit::list_well(*box, "PromotionCodexList");
    for (const promotion::Rank &rank : promotion::rank_table(db).rows) {
        const int64_t i = rank.index;
        // The next rank is not counted as beyond, since it is the one that can be challenged.
        const bool beyond = i > current + 1;
        auto row = window_kit::row_card(i == current ? "ready" : "");
        row->set_name(fill("PromotionCodexRow_%d", {i}));
        auto *line = row->make_child<HBoxContainer>("CodexLine");
        line->add_theme_constant_override("separation", 12);
        // Passing the mouse on, here and on the text column, lets a tap reach the row, which holds
        // the only tap handler.
        line->set_mouse_filter(MouseFilter::Pass);
        auto emblem_control = badge(host, i, PROMOTION_CODEX_EMBLEM);
        if (beyond)
            emblem_control->set_modulate(Color(0.5f, 0.5f, 0.5f, 1));
        line->add_child(std::move(emblem_control));
        auto *text = line->make_child<VBoxContainer>("CodexText");
        // The text column takes the spare width, which pushes the level label to the far end of
        // the line.
        text->set_h_size_flags(EXPAND_FILL);
        text->set_mouse_filter(MouseFilter::Pass);
        Color colour = promotion_page::tint(i);
        // Only the three colour channels are darkened; alpha stays, so the name does not turn
        // see-through.
        if (beyond)
            colour = Color(colour.r * 0.55f, colour.g * 0.55f, colour.b * 0.55f, colour.a);
        text->add_child(ui_kit::plain_label(*box, rank.name_en, ui_kit::FONT_BODY, colour));
        const std::string m = promotion_ui_times(rank.multiplier);
        auto mult = ui_kit::plain_label(*box, fill("ATK ×%s  HP ×%s", {m, m}), ui_kit::FONT_SMALL,
                                        beyond ? ui_kit::MUTED : ui_kit::BONE);
        mult->set_name(fill("PromotionCodexMult_%d", {i}));
        text->add_child(std::move(mult));
        // Row 0 is the starting rank and has no trial, so it shows no level, and a tap on it tells
        // only its name.
        if (i > 0)
            line->add_child(
                ui_kit::plain_label(*box, fill(translated(host, "Lv %d"), {rank.recommended_level}),
                                    ui_kit::FONT_SMALL, i <= current ? ui_kit::GREEN : ui_kit::MUTED));
        std::string said = rank.name_en;
        if (i > 0) {
            const std::optional<promotion::TrialPlan> plan = promotion::trial_plan(db, i);
            // A rank without a trial plan still gets a working row; its toast then shows stage 0
            // and "?" for the trial's name.
            said = fill("%s · %s · %s",
                        {rank.name_en,
                         fill(translated(host, "Opens after Stage %d"), {plan ? plan->shown_stage : 0}),
                         plan ? plan->name : std::string("?")});
        }
        // The text is captured by value because `said` ends with this pass of the loop, while the
        // tap comes later.
        window_kit::tap_only(*row, [&host, said] { host._toast_message(said); });
        // The move hands over ownership only; the row stays at the same address, with the children
        // added through `line` and `text`.
        list->add_child(std::move(row));
    }
}

void show_intro(ScreenHost &host) {
    const std::optional<promotion::TrialPreview> preview = promotion::trial_preview(*host.game());
    // No preview is taken to mean that no rank is left to win, and no window is opened.
    if (!preview) {
        host._toast_message("Highest rank reached.");
        return;
    }
    const promotion::TrialPlan &plan = preview->plan;
    const Dict next = json::rec(preview->info, "next");
    const std::string rank_name = json::text(next, "name_en");
    VBoxContainer *box = dungeon_kit::entry_window(
        host, fill(translated(host, "TRIAL OF %s"), {promotion_upper(rank_name)}), "PromotionTrialIntro");

    auto corner = badge(host, plan.rank_index, PROMOTION_INTRO_BADGE);
    corner->set_name("PromotionTrialBadge");
    const TextureRef portrait = boss_portrait(host, plan.boss_id, int(dungeon_kit::HERO_ART));
    // The help button can be pressed long after this call has ended and `preview` is gone, so its
    // closure keeps this copy.
    const promotion::TrialPreview shown = *preview;
    dungeon_kit::entry_hero(
        host, *box, window_kit::Icon(portrait), window_kit::Icon(PROMOTION_TRIAL_ARENA), std::move(corner),
        [&host, shown] { show_trial_help(host, shown); }, "PromotionTrialHelp");

    auto *band = dungeon_kit::card_column(*box, "PromotionTrialBand", false);
    auto name = ui_kit::label(*box, promotion_upper(plan.name), 30, ui_kit::GOLD);
    name->set_horizontal_alignment(TextAlign::Center);
    // The text and the size 30 repeat what the label was made with; change both places together.
    dungeon_kit::fit(*name, promotion_upper(plan.name), PROMOTION_BAND_WIDTH, 30, 18);
    band->add_child(std::move(name));

    HBoxContainer *chips = dungeon_kit::centered_row(*box, "PromotionTrialInfo");
    chips->add_child(
        dungeon_kit::info_chip(*box, "clock", fill(translated(host, "%d s"), {int64_t(plan.seconds)})));
    if (plan.kind == TrialKind::Horde)
        chips->add_child(dungeon_kit::info_chip(*box, "lock", fill("%d ×", {plan.horde_kills})));
    // A stage of 0 means no gate, so no chip is shown. Otherwise reaching the stage itself is
    // enough: for stage 40, a highest stage of 40 gives green and 39 gives gold. A save without
    // `highest_stage` counts as 0.
    if (plan.shown_stage > 0) {
        const bool reached = json::whole(host.game()->state().view(), "highest_stage", 0) >= plan.shown_stage;
        chips->add_child(dungeon_kit::info_chip(*box, "lock",
                                                fill(translated(host, "Stage %d"), {plan.shown_stage}),
                                                reached ? ui_kit::GREEN : ui_kit::GOLD));
    }
    // The gain chip needs the next rank's record; a record without a multiplier is shown as 1.
    if (!next.empty()) {
        auto gain = dungeon_kit::info_chip(
            *box, "xp",
            fill(translated(host, "×%s"), {promotion_ui_times(json::num(next, "multiplier", 1.0))}),
            ui_kit::BONE, "ATK / HP");
        gain->set_name("PromotionTrialGain");
        chips->add_child(std::move(gain));
    }

    HBoxContainer *actions = dungeon_kit::centered_row(*box, "PromotionTrialActions");
    actions->add_child(dungeon_kit::entry_action(
        host, "CODEX", [&host] { show_codex(host); }, false, "PromotionCodexOpen"));
    actions->add_child(dungeon_kit::entry_action(
        host, "CHALLENGE", [&host] { begin_trial(host); }, true, "BeginPromotionTrial"));
}

void show_ceremony(ScreenHost & /*host*/, int64_t rank) {
    log_line::info("PROMOTION_CEREMONY", "rank " + std::to_string(rank));
}

// The picture number follows the row's `badge_index`, not the rank itself: a row whose
// `badge_index` is 4 asks for badge_05.png.
TextureRef emblem(int64_t rank_index, ScreenHost &host) {
    return host._hud_picture(promotion::emblem_path(host.db(), rank_index));
}

TextureRef current_emblem(const Dict &state, ScreenHost &host) {
    // This test must come first: without rows `promotion::rank` answers 0, and the emblem of rank
    // 0 would be asked for.
    if (promotion::rank_table(host.db()).rows.empty())
        return nullptr;
    return emblem(promotion::rank(state, host.db()), host);
}

TextureRef boss_portrait(ScreenHost & /*host*/, std::string_view /*actor*/, int /*pixels*/) {
    return nullptr;
}

} // namespace promotion_ui
