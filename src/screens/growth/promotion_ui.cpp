/*
 * Builds the windows around the next promotion trial and the timed layer that celebrates a won
 * one. The introduction, the help and the codex are assembled afresh from the game's state when
 * opened, and the back action of help and codex reopens the introduction. Challenging asks the
 * game to promote, closes the window and changes page when the game agrees. The ceremony builds
 * its nodes and its timeline once; after that the frame step adds to one clock, and the look of
 * the whole layer is worked out from that clock and the moment of closing.
 */
#include "screens/growth/promotion_ui.h"

#include "base/ascii_case.h"
#include "base/big_number.h"
#include "base/format.h"
#include "engine/canvas.h"
#include "engine/containers.h"
#include "engine/input.h"
#include "engine/resources.h"
#include "engine/translation.h"
#include "engine/tree.h"
#include "engine/tween.h"
#include "engine/ui.h"
#include "engine/widgets.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "growth/promotion.h"
#include "presentation/actor_portrait.h"
#include "relics/runes.h"
#include "ui/dungeon_kit.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_routes.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/rank_badge.h"
#include "ui/screen_content.h"
#include "ui/screen_host.h"
#include "ui/stat_icons.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <string>

namespace promotion_ui {

namespace {

constexpr std::string_view PROMOTION_TRIAL_ARENA =
    "assets/presentation/world/depth_v1/dungeon_arena_pvp_far.png";
constexpr float PROMOTION_INTRO_BADGE = 96;
constexpr float PROMOTION_BAND_WIDTH = 600;
constexpr float PROMOTION_CODEX_EMBLEM = 72;

// Below a thousand a multiplier keeps its decimals, as the promotion page shows it.
std::string promotion_ui_times(double multiplier) {
    // The sign is ignored for the choice alone: 999.5 keeps its decimals, while 1000 and -1500
    // both take the short form.
    return std::fabs(multiplier) < 1000.0 ? window_kit::fmt_num(multiplier)
                                          : BigNumber::short_text(multiplier);
}

// Gives the text under the "Trial" heading. Effigy and Horde return from the switch; a Duel leaves
// it and is decided by the boss's own kind text.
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
    // A duel whose boss has another kind text yields an empty string, and promotion_help_card then
    // shows the heading alone.
    return plan.boss.kind_text == "duel"
               ? translated(host, "Defeat it before time runs out. Watch the ground sigils.")
               : "";
}

// Adds one card to the help window. `place` goes into the node name, HelpCard1, HelpCard2 and so
// on, so the caller must raise it from card to card to keep the names apart.
void promotion_help_card(Control &box, int place, const std::string &heading, const std::string &body) {
    auto *card = dungeon_kit::card_column(box, fill("HelpCard%d", {int64_t(place)}));
    card->add_child(ui_kit::plain_label(box, heading, ui_kit::FONT_BODY, ui_kit::GOLD));
    if (!body.empty()) {
        auto text = ui_kit::plain_label(box, body, ui_kit::FONT_SMALL, ui_kit::BONE);
        text->set_autowrap(TextWrap::Word);
        card->add_child(std::move(text));
    }
}

void begin_trial(ScreenHost &host) {
    // The game decides first and the window closes on both outcomes. The page changes only on
    // "ok"; a refusal leaves the player on the page under the window, with the message as the
    // explanation.
    const Dict result = host.session().game()->promote();
    host.modals()._close_modal();
    // Either way the game's own words are shown: the toast puts them in the player's language.
    if (json::flag(result, "ok"))
        host.routes()._navigate(0);
    host.feedback()._toast_message(json::text(result, "message"));
}

} // namespace

// Reads the plan from the preview handed in and does not ask the game again, so the help describes
// the same trial as the introduction that opened it.
void show_trial_help(ScreenHost &host, const promotion::TrialPreview &preview) {
    const promotion::TrialPlan &plan = preview.plan;
    VBoxContainer *box =
        dungeon_kit::entry_window(host, ascii_case::upper(plan.name), "PromotionTrialHelpWindow");
    // The handler holds just the host: going back builds the introduction from the game's state at
    // that moment, not from this preview.
    host.modals().set_modal_back([&host] { show_intro(host); });
    if (!plan.story.empty()) {
        auto story = ui_kit::plain_label(*box, plan.story, ui_kit::FONT_SMALL, ui_kit::BONE);
        story->set_autowrap(TextWrap::Word);
        box->add_child(std::move(story));
    }
    // Numbers the cards in the order they are added: kind 1, time 2, gate 3, and the boss's
    // patterns from 4 on.
    int place = 1;
    promotion_help_card(*box, place++, translated(host, "Trial"), promotion_kind_body(host, plan));
    promotion_help_card(*box, place++, translated(host, "Time"),
                        fill(translated(host, "%d s"), {int64_t(plan.seconds)}));
    // The gate's whole message fits in the heading, so the body is left empty and no second label
    // is made.
    promotion_help_card(*box, place++, fill(translated(host, "Opens after Stage %d"), {plan.shown_stage}),
                        "");
    for (const Value &p : plan.boss.patterns) {
        // The conditional yields a temporary Dict, which the reference keeps alive until the end
        // of the pass. An entry that is not an object is read as an empty Dict and still gets a
        // card.
        const Dict &pattern = p.is_object() ? p.get_object() : Dict{};
        promotion_help_card(*box, place++, json::text(pattern, "name_en"),
                            json::text(pattern, "counter_hint"));
    }
}

void show_next_trial_help(ScreenHost &host) {
    // The optional lives until the end of the if statement, so the reference passed on stays valid
    // while the help is built.
    if (const std::optional<promotion::TrialPreview> preview =
            promotion::trial_preview(*host.session().game()))
        show_trial_help(host, *preview);
    else
        host.feedback()._toast_message("Highest rank reached.");
}

// Walks the rank table from its first row and styles each row by its distance from the player's
// current rank. Rank 0 shows neither a level nor a trial.
void show_codex(ScreenHost &host) {
    GameState &game = *host.session().game();
    const ContentDB *db = game.data().get();
    const int64_t current = promotion::rank(game.state().view(), db);
    VBoxContainer *box = dungeon_kit::entry_window(host, "PROMOTION CODEX", "PromotionCodex");
    host.modals().set_modal_back([&host] { show_intro(host); });
    VBoxContainer *list = dungeon_kit::list_well(*box, "PromotionCodexList");
    for (const promotion::Rank &rank : promotion::rank_table(db).rows) {
        const int64_t i = rank.index;
        // The next rank still appears in full colour. With current rank 3, rows 0 to 4 are bright
        // and rows from 5 on are dimmed.
        const bool beyond = i > current + 1;
        auto row = window_kit::row_card(i == current ? "ready" : "");
        row->set_name(fill("PromotionCodexRow_%d", {i}));
        auto *line = row->make_child<HBoxContainer>("CodexLine");
        line->add_theme_constant_override("separation", 12);
        line->set_mouse_filter(MouseFilter::Pass);
        auto emblem_control = rank_badge::badge(host, i, PROMOTION_CODEX_EMBLEM);
        if (beyond)
            emblem_control->set_modulate(Color(0.5f, 0.5f, 0.5f, 1));
        line->add_child(std::move(emblem_control));
        auto *text = line->make_child<VBoxContainer>("CodexText");
        text->set_h_size_flags(EXPAND_FILL);
        text->set_mouse_filter(MouseFilter::Pass);
        Color colour = rank_badge::tint(i);
        // Darkens the three colour channels and leaves alpha alone, so the name stays opaque: a
        // channel of 0.8 becomes 0.44.
        if (beyond)
            colour = Color(colour.r * 0.55f, colour.g * 0.55f, colour.b * 0.55f, colour.a);
        text->add_child(ui_kit::plain_label(*box, rank.name_en, ui_kit::FONT_BODY, colour));
        // A rank has a single multiplier for attack and health, hence one text filled in twice.
        const std::string m = promotion_ui_times(rank.multiplier);
        auto mult = ui_kit::plain_label(*box, fill("ATK ×%s  HP ×%s", {m, m}), ui_kit::FONT_SMALL,
                                        beyond ? ui_kit::MUTED : ui_kit::BONE);
        mult->set_name(fill("PromotionCodexMult_%d", {i}));
        text->add_child(std::move(mult));
        // Green marks a level belonging to a rank already held, the current one included; the next
        // rank and those beyond it are muted.
        if (i > 0)
            line->add_child(
                ui_kit::plain_label(*box, fill(translated(host, "Lv %d"), {rank.recommended_level}),
                                    ui_kit::FONT_SMALL, i <= current ? ui_kit::GREEN : ui_kit::MUTED));
        // The toast for a tap is composed now. Rank 0 says just its name; a higher rank without a
        // plan falls back to stage 0 and "?".
        std::string said = rank.name_en;
        if (i > 0) {
            const std::optional<promotion::TrialPlan> plan = promotion::trial_plan(db, i);
            said = fill("%s · %s · %s",
                        {rank.name_en,
                         fill(translated(host, "Opens after Stage %d"), {plan ? plan->shown_stage : 0}),
                         plan ? plan->name : std::string("?")});
        }
        // The text is captured by value because `said` ends with this pass of the loop, long
        // before a tap can arrive.
        window_kit::tap_only(*row, [&host, said] { host.feedback()._toast_message(said); });
        list->add_child(std::move(row));
    }
}

// Without a preview there is no further rank, so a toast takes the place of the window and the
// plan is not touched.
void show_intro(ScreenHost &host) {
    const std::optional<promotion::TrialPreview> preview = promotion::trial_preview(*host.session().game());
    if (!preview) {
        host.feedback()._toast_message("Highest rank reached.");
        return;
    }
    const promotion::TrialPlan &plan = preview->plan;
    // The record of the rank to be won. Its name goes into the title, and if the record is empty
    // the multiplier chip below is left out.
    const Dict next = json::rec(preview->info, "next");
    const std::string rank_name = json::text(next, "name_en");
    // Only the rank's name is put in capitals, before it is filled in; the translated words around
    // it keep the case the translation gives them.
    VBoxContainer *box = dungeon_kit::entry_window(
        host, fill(translated(host, "TRIAL OF %s"), {ascii_case::upper(rank_name)}), "PromotionTrialIntro");

    auto corner = rank_badge::badge(host, plan.rank_index, PROMOTION_INTRO_BADGE);
    corner->set_name("PromotionTrialBadge");
    const TextureRef portrait = actor_portrait::portrait(host, plan.boss_id);
    // The help button's handler runs after this function has returned, when the local optional is
    // gone, so it carries its own copy of the preview.
    const promotion::TrialPreview shown = *preview;
    dungeon_kit::entry_hero(
        host, *box, window_kit::Icon(portrait), window_kit::Icon(PROMOTION_TRIAL_ARENA), std::move(corner),
        [&host, shown] { show_trial_help(host, shown); }, "PromotionTrialHelp");

    auto *band = dungeon_kit::card_column(*box, "PromotionTrialBand", false);
    auto name = ui_kit::label(*box, ascii_case::upper(plan.name), 30, ui_kit::GOLD);
    name->set_horizontal_alignment(TextAlign::Center);
    // Must run before the label is moved into the band: after the move `name` is null. The
    // measured text has to be the same upper-case string the label shows.
    dungeon_kit::fit(*name, ascii_case::upper(plan.name), PROMOTION_BAND_WIDTH, 30, 18);
    band->add_child(std::move(name));

    HBoxContainer *chips = dungeon_kit::centered_row(*box, "PromotionTrialInfo");
    chips->add_child(
        dungeon_kit::info_chip(*box, "clock", fill(translated(host, "%d s"), {int64_t(plan.seconds)})));
    // The number to cut down exists as a goal only for a horde, so the other kinds get no such
    // chip; 12 kills read "12 ×".
    if (plan.kind == TrialKind::Horde)
        chips->add_child(dungeon_kit::info_chip(*box, "lock", fill("%d ×", {plan.horde_kills})));
    if (plan.shown_stage > 0) {
        // Reaching the stage itself is enough: a highest stage of 40 against a gate of 40 turns
        // the chip green. A missing record counts as 0. The result sets the colour and nothing
        // else; CHALLENGE is offered either way, and the answer comes from the game in
        // begin_trial.
        const bool reached =
            json::whole(host.session().game()->state().view(), "highest_stage", 0) >= plan.shown_stage;
        chips->add_child(dungeon_kit::info_chip(*box, "lock",
                                                fill(translated(host, "Stage %d"), {plan.shown_stage}),
                                                reached ? ui_kit::GREEN : ui_kit::GOLD));
    }
    // A record that lacks its multiplier is read as 1, meaning no gain.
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

namespace {

// The share of a step that has passed at time `t`: 0 before it starts, 1 once it is over. With
// start 0.3 and length 0.25, t = 0.4 gives 0.4. `seconds` must not be zero; the callers pass fixed
// positive lengths.
double promotion_ceremony_part(double t, double start, double seconds) {
    return std::clamp((t - start) / seconds, 0.0, 1.0);
}

// White with a varying alpha, so modulating a node with it fades the node without tinting it.
Color promotion_ceremony_alpha(double a) {
    return Color(1, 1, 1, float(a));
}

} // namespace

// Seven frames at 14 a second last 0.5 s. The 0 for an empty animation lets the ceremony's
// timeline close up where a burst would have been.
double SheetFrames::length() const {
    return fps > 0 && !frames.empty() ? double(frames.size()) / fps : 0.0;
}

// Turns an age into a whole step and the step into an index. With 8 frames at 12 a second, an age
// of 1 s is step 12: looping shows frame 4, the other mode stays on frame 7. A negative age shows
// the first frame.
Rect2 SheetFrames::at(double age) const {
    // Needed before the arithmetic below: with no frames, `n - 1` would wrap round to a huge
    // number and the remainder would divide by zero.
    if (frames.empty() || fps <= 0)
        return {};
    const double step = std::floor(std::max(0.0, age) * fps);
    const size_t n = frames.size();
    const size_t i = loop ? size_t(std::fmod(step, double(n))) : size_t(std::min(step, double(n - 1)));
    return frames[i];
}

// Loads in three stages, picture present, list readable, rectangles valid, and a failure at any of
// them returns an animation without frames. Speed and loop mode are filled in even then.
SheetFrames _sheet_frames(const Node &near, std::string_view base, double fps, bool loop) {
    SheetFrames out;
    out.fps = fps;
    out.loop = loop;
    // The resource cache is found through the tree, so `near` has to be a node already in it. The
    // ceremony passes its host, since it has no place in the tree itself while being constructed.
    ResourceCache *files = near.tree() ? near.tree()->service<ResourceCache>() : nullptr;
    const std::string sheet = std::string(base) + ".png";
    if (!files || !files->exists(sheet))
        return out;
    const ResourceCache::JsonObject list = files->json_object(std::string(base) + ".json");
    if (!list.ok())
        return out;
    for (const Value &v : json::list(list.object, "frames")) {
        const Dict &frame = v.is_object() ? json::rec(v.get_object(), "frame") : Dict{};
        const double x = json::num(frame, "x", -1), y = json::num(frame, "y", -1);
        const double w = json::num(frame, "w", 0), h = json::num(frame, "h", 0);
        // Written as a negated "everything holds" so that NaN, which fails any comparison, is
        // refused as well. A missing x or y reads as -1 and a missing size as 0, both refused. One
        // bad entry drops the whole animation, not just its own frame.
        if (!(x >= 0 && y >= 0 && x < 1e5 && y < 1e5 && w > 0 && h > 0 && w < 1e5 && h < 1e5))
            return SheetFrames{nullptr, {}, fps, loop};
        out.frames.push_back(
            Rect2(float(json::num(frame, "x", 0)), float(json::num(frame, "y", 0)), float(w), float(h)));
    }
    out.sheet = out.frames.empty() ? nullptr : files->texture(sheet);
    // Without a texture the rectangles are useless. Clearing them keeps the rule the ceremony
    // relies on: frames present means a sheet is present too.
    if (!out.sheet)
        out.frames.clear();
    return out;
}

// Builds the whole node tree up front, then the timeline, then applies time zero. The order
// matters: the timeline needs the burst's length and whether the runes line exists, and show_at
// uses the nodes.
PromotionCeremony::PromotionCeremony(ScreenHost &host, int64_t rank)
    : Control(NAME), host_(host), rank_(rank) {
    set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    set_z_index(Z);
    set_mouse_filter(MouseFilter::Stop);
    set_process(true);
    const Node &near = host;
    const std::vector<promotion::Rank> &rows = promotion::rank_table(host.session().db()).rows;
    // Static, because `row` returns a reference to it. It stands in for an index outside the
    // table, such as the -1 that `rank - 1` gives for rank 0.
    static const promotion::Rank NO_RANK{};
    auto row = [&rows](int64_t i) -> const promotion::Rank & {
        return i >= 0 && size_t(i) < rows.size() ? rows[size_t(i)] : NO_RANK;
    };
    const promotion::Rank &now = row(rank);
    const promotion::Rank &before = row(rank - 1);

    veil_ = make_child<ColorRect>("CeremonyVeil", Color(0, 0, 0, 1));
    veil_->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    veil_->set_mouse_filter(MouseFilter::Ignore);
    auto *center = make_child<CenterContainer>("CeremonyCenter");
    center->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    center->set_mouse_filter(MouseFilter::Ignore);
    auto *plate = center->make_child<PanelContainer>("CeremonyPlate");
    plate_ = plate;
    plate->set_mouse_filter(MouseFilter::Ignore);
    plate->set_custom_minimum_size({PLATE_WIDTH, 0});
    if (TextureRef art = widgets::hud_picture(host.kit(), CEREMONY_PANEL)) {
        auto box = std::make_shared<StyleBoxTexture>();
        box->texture = art;
        box->texture_margins = Sides(28, 24, 28, 24);
        plate->add_theme_stylebox_override("panel", box);
    } else {
        // Stands in when the panel picture cannot be had; the content margins equal the picture's,
        // so the texts have the same inset either way.
        auto box = ui_kit::flat(Color::bytes(0x1e, 0x16, 0x10), ui_kit::GOLD, 3, 12);
        box->set_content_margins(Sides(28, 24, 28, 24));
        plate->add_theme_stylebox_override("panel", box);
    }
    auto *column = plate->make_child<VBoxContainer>("CeremonyColumn");
    column->set_mouse_filter(MouseFilter::Ignore);
    column->add_theme_constant_override("separation", 10);
    // Appends a centred label to the column and returns the pointer that show_at later fades. The
    // order of the calls is the order from top to bottom.
    auto centred = [&](const char *name, const std::string &text, int size, Color color) {
        auto label = ui_kit::label(near, text, size, color, 5);
        label->set_name(name);
        label->set_horizontal_alignment(TextAlign::Center);
        return column->add(std::move(label));
    };
    title_ = centred("CeremonyTitle", "PROMOTED", 44, ui_kit::GOLD);

    auto *stage = column->make_child<Control>("CeremonyStage");
    stage->set_mouse_filter(MouseFilter::Ignore);
    // Leaves room around the badge: 192 × 1.3 is about 250, while the badge at its held scale of
    // 1.2 measures about 230.
    stage->set_custom_minimum_size({BADGE * 1.3f, BADGE * 1.3f});
    aura_frames_ = _sheet_frames(near, AURA, 12, true);
    burst_frames_ = _sheet_frames(near, BURST, 14, false);
    // Stretches a sheet over the stage. The texture is the complete sheet; show_at chooses the
    // part shown by setting the region.
    auto sheet_art = [&](const char *name, const SheetFrames &frames) {
        auto *art = stage->make_child<TextureRect>(name);
        art->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        art->set_mouse_filter(MouseFilter::Ignore);
        art->set_ignore_texture_size(true);
        art->set_stretch_mode(StretchMode::KeepAspectCentered);
        art->set_texture(frames.sheet);
        art->set_visible(!frames.frames.empty());
        return art;
    };
    aura_ = sheet_art("CeremonyAura", aura_frames_);
    burst_ = sheet_art("CeremonyBurst", burst_frames_);
    auto *holder = stage->make_child<CenterContainer>("CeremonyBadgeHolder");
    holder->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    holder->set_mouse_filter(MouseFilter::Ignore);
    badge_ = holder->add(rank_badge::badge(host, rank, BADGE));
    badge_->set_name("CeremonyBadge");
    // Puts the pivot in the middle, so the badge grows from its centre and not from a corner.
    badge_->set_pivot({BADGE * 0.5f, BADGE * 0.5f});

    name_ = centred("CeremonyRankName", ascii_case::upper(now.name_en), 34, rank_badge::tint(rank));
    ui_kit::as_name(*name_);

    auto *lines = column->make_child<VBoxContainer>("CeremonyLines");
    lines_ = lines;
    lines->set_mouse_filter(MouseFilter::Ignore);
    auto *rule = lines->make_child<ColorRect>("CeremonyRule",
                                              Color(ui_kit::GOLD.r, ui_kit::GOLD.g, ui_kit::GOLD.b, 0.6f));
    rule->set_custom_minimum_size({0, 2});
    rule->set_mouse_filter(MouseFilter::Ignore);
    const ScreenContent *content = host.session().screen_content();
    FileSystem *pack = host.session().services().pack;
    // One row of icon, caption, old multiplier and new multiplier. The icon needs both the screen
    // content and the pack; lacking either, the row simply starts with the caption.
    auto stat_line = [&](const char *name, std::string_view stat, const char *caption) {
        auto *row = lines->make_child<HBoxContainer>(name);
        row->set_mouse_filter(MouseFilter::Ignore);
        row->set_alignment(BoxAlign::Center);
        row->add_theme_constant_override("separation", 12);
        const std::string icon =
            content && pack ? stat_icons::for_id(content->stat_icons, *pack, stat) : std::string();
        if (!icon.empty())
            row->add(window_kit::_art(window_kit::Icon(icon), 32));
        row->add(ui_kit::label(near, caption, ui_kit::FONT_BODY, ui_kit::BONE));
        window_kit::value_cells(*row, fill(translated(host, "×%s"), {promotion_ui_times(before.multiplier)}),
                                fill(translated(host, "×%s"), {promotion_ui_times(now.multiplier)}));
    };
    stat_line("CeremonyAttack", "attack", "ATK");
    stat_line("CeremonyHealth", "health", "HP");
    // At other ranks `runes_` stays null, which show_at, runes_line and the hint's start time
    // below all take into account.
    if (rank == runes::opening_rank(host.session().db()))
        runes_ = centred("CeremonyRunes", "RUNES AWAKEN", 30, ui_kit::GREEN);
    hint_ = centred("CeremonyHint", "Tap to continue", ui_kit::FONT_SMALL, ui_kit::MUTED);

    times_.burst = 0.3;
    times_.grow = times_.burst + burst_frames_.length();
    times_.settle = times_.grow + 0.45;
    times_.name = times_.settle + 0.5;
    times_.lines = times_.name + 0.25;
    times_.runes = times_.lines + 0.25;
    times_.hint = times_.runes + (runes_ ? 0.2 : 0.0);
    // Hides the parts before the first frame; without it they would stand there fully visible
    // until the first advance.
    show_at(0.0);
}

// Sets the look from `t` and the closing state alone and remembers nothing between calls, so a
// long frame can skip steps and still land on the right picture.
void PromotionCeremony::show_at(double t) {
    veil_->set_modulate(promotion_ceremony_alpha(VEIL * promotion_ceremony_part(t, 0, 0.25)));
    plate_->set_modulate(promotion_ceremony_alpha(promotion_ceremony_part(t, 0, 0.25)));
    title_->set_modulate(promotion_ceremony_alpha(promotion_ceremony_part(t, 0, 0.3)));

    const double burst_age = t - times_.burst;
    // The burst exists from its start up to, but not including, its end. The region is set only
    // inside that span, so the last frame does not linger.
    burst_->set_visible(!burst_frames_.frames.empty() && burst_age >= 0 &&
                        burst_age < burst_frames_.length());
    if (burst_->is_visible())
        burst_->set_region(burst_frames_.at(burst_age));
    if (!aura_frames_.frames.empty())
        aura_->set_region(aura_frames_.at(t));
    aura_->set_modulate(promotion_ceremony_alpha(0.8 * promotion_ceremony_part(t, times_.grow, 0.45)));

    // Grows with an overshoot while it brightens past its own colour, then settles back to both.
    static constexpr Color BRIGHT{1.6f, 1.6f, 1.6f, 1.0f};
    // Growing takes 0.3 s but settling starts 0.45 s after it began, so the badge holds at 1.2 for
    // 0.15 s in between.
    const double grow = promotion_ceremony_part(t, times_.grow, 0.3);
    const double settle = promotion_ceremony_part(t, times_.settle, 0.22);
    double scale = mix(BADGE_START, 1.2, ease(Trans::Back, Ease::Out, grow));
    if (t >= times_.settle)
        scale = mix(1.2, 1.0, ease(Trans::Quad, Ease::Out, settle));
    badge_->set_scale({float(scale), float(scale)});
    Color shade = mix(Color(1, 1, 1, 0), BRIGHT, grow);
    // The colour takes 0.5 s to come back to normal while the size needs 0.22 s, so the glow
    // outlasts the movement.
    if (t >= times_.settle)
        shade = mix(BRIGHT, WHITE, promotion_ceremony_part(t, times_.settle, 0.5));
    badge_->set_modulate(shade);

    name_->set_modulate(promotion_ceremony_alpha(promotion_ceremony_part(t, times_.name, 0.25)));
    lines_->set_modulate(promotion_ceremony_alpha(promotion_ceremony_part(t, times_.lines, 0.25)));
    if (runes_)
        runes_->set_modulate(promotion_ceremony_alpha(promotion_ceremony_part(t, times_.runes, 0.2)));
    hint_->set_modulate(promotion_ceremony_alpha(promotion_ceremony_part(t, times_.hint, 0.2)));
    // Fades the layer as a whole on top of the parts' own alphas. Closed at 4.5 s, it stands at
    // 0.6 when t is 4.6.
    set_modulate(
        promotion_ceremony_alpha(closing_ ? 1.0 - promotion_ceremony_part(t, closed_at_, FADE_OUT) : 1.0));
}

// Order within a frame: move the clock, close if the time is up, draw, then free. Closing before
// drawing lets the fade start from full strength in the same frame.
void PromotionCeremony::advance(double dt) {
    if (queued_for_freeing())
        return;
    // A single NaN or infinity would spoil the clock for good, and a negative step would run it
    // backwards, so such steps add nothing.
    if (std::isfinite(dt) && dt > 0)
        elapsed_ += dt;
    if (!closing_ && elapsed_ >= SELF_CLOSE)
        close();
    show_at(elapsed_);
    if (closing_ && elapsed_ >= closed_at_ + FADE_OUT)
        queue_free();
}

void PromotionCeremony::close() {
    // Keeps the first closing moment; a later one would push `closed_at_` forward and start the
    // fade again.
    if (closing_)
        return;
    closing_ = true;
    closed_at_ = elapsed_;
    // From here on the fading layer no longer stands in the way of touches meant for what lies
    // below.
    set_mouse_filter(MouseFilter::Ignore);
}

// Answers true whatever comes in, so events arriving before the guard has passed are swallowed
// too. A tap counts on release; a key counts on its first press and not on repeats.
bool PromotionCeremony::input_event(const InputEvent &e) {
    const bool tap = e.kind == InputKind::Pointer && e.phase == PointerPhase::Up && !e.hover;
    const bool press = e.kind == InputKind::Key && e.key_down && !e.repeat;
    if ((tap || press) && elapsed_ > TAP_GUARD)
        close();
    return true;
}

// Skips a layer already queued for freeing, which may still be among the host's children. The loop
// in show_ceremony ends because of this.
PromotionCeremony *ceremony(const ScreenHost &host) {
    for (Node *child : host.children())
        if (auto *layer = dynamic_cast<PromotionCeremony *>(child); layer && !layer->queued_for_freeing())
            return layer;
    return nullptr;
}

void show_ceremony(ScreenHost &host, int64_t rank) {
    // Checked before anything is closed, so a rank without a ceremony leaves the open window and a
    // running ceremony alone.
    if (rank <= 0 || rank >= int64_t(promotion::rank_table(host.session().db()).rows.size()))
        return;
    host.modals()._close_modal();
    while (PromotionCeremony *earlier = ceremony(host)) {
        // Renamed first, so the new layer takes the name.
        earlier->set_name("PromotionCeremonyLeaving");
        // Freeing is only queued, so the old layer is hidden and made deaf to touches right away
        // and cannot show or react beside the new one.
        earlier->set_visible(false);
        earlier->set_mouse_filter(MouseFilter::Ignore);
        earlier->queue_free();
    }
    host.add(std::make_unique<PromotionCeremony>(host, rank));
    host.feedback().play_ui_cue("level_up");
}

} // namespace promotion_ui
