/*
 * Builds the bounty lodge from a snapshot of one hunt: show() reads a wanted_hunts::Status once
 * and lays out the poster, stats, region plate, bounty, hunt cards and foot from it. Nothing is
 * updated in place; a tap on a card runs show() again with that card's index, and both callbacks
 * travel along in the handlers. The hunt starts only in the HUNT button's handler, which fetches
 * the game anew and passes the answer to battle_entry. The frame and backdrop come last, around a
 * window that already holds its content.
 */
#include "screens/quests/wanted_ui.h"

#include "base/big_number.h"
#include "base/format.h"
#include "engine/containers.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "presentation/actor_portrait.h"
#include "presentation/atlas_battle_view.h"
#include "quests/wanted_hunts.h"
#include "ui/battle_entry.h"
#include "ui/button_states.h"
#include "ui/dungeon_kit.h"
#include "ui/flow_chrome_kit.h"
#include "ui/host_battle.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_routes.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

namespace wanted_ui {

namespace {

constexpr Color LODGE_PARCHMENT = Color::bytes(0xcd, 0xb4, 0x89);
// Each channel is the parchment's times 0.65: 0xcd is 205, and 205 * 0.65 gives 133, which is
// 0x85. Nothing links the two constants, so a new parchment colour needs this one worked out
// again.
constexpr Color LODGE_WON = Color::bytes(0x85, 0x75, 0x59); // parchment darkened by 35 %
constexpr Color LODGE_SEALED = Color::bytes(0x3b, 0x32, 0x2b);
constexpr Color LODGE_SELECTED_EDGE = Color::bytes(0xff, 0x9a, 0x3a);
constexpr Color LODGE_EDGE = Color::bytes(0x5a, 0x3b, 0x1e);
constexpr Color LODGE_INK = Color::bytes(0x3a, 0x24, 0x14);
constexpr Color LODGE_RED = Color::bytes(0x8a, 0x1c, 0x12);
constexpr Color LODGE_GREY = Color::bytes(0x8a, 0x80, 0x74);
constexpr const char *LODGE_CANDLE = "assets/presentation/icons/ash_candle_v01.png";
constexpr const char *LODGE_DIAMOND = "assets/presentation/ui/icons_px/currency_diamond.png";
constexpr const char *LODGE_JADE = "assets/presentation/icons/hollow_jade.png";
constexpr const char *LODGE_SCROLL = "assets/presentation/icons/quest_scroll.png";
constexpr const char *LODGE_CHECK = "assets/presentation/icons/attendance_check.png";
constexpr const char *LODGE_HEALTH = "assets/presentation/growth_stats_v01/stat_health_v01.png";
constexpr const char *LODGE_ATTACK = "assets/presentation/growth_stats_v01/stat_attack_v01.png";
constexpr const char *LODGE_CLOCK = "assets/presentation/ui/icons_px/encounter_clock.png";
constexpr Color LODGE_BACKDROP_TINT = Color(0.42f, 0.40f, 0.38f, 1);
// Used for red, green and blue alike, so the arena picture keeps its hue and shows at 45 %
// brightness behind the region's name.
constexpr float LODGE_REGION_DIM = 0.45f;
constexpr float LODGE_MARGIN_SHARE = 0.07f;
constexpr float LODGE_SKIN_MARGIN = 24;
constexpr float LODGE_CARD = 96;
constexpr float LODGE_PLATE_H = 64;
constexpr float LODGE_STAT_ICON = 28;
constexpr int LODGE_PORTRAIT = 230;

// The look of the few actors whose ids name no visual of their own.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> LODGE_VISUALS{{
    {"enemy_01", "skeleton"},
    {"enemy_02", "hound"},
    {"enemy_03", "guardian"},
    {"enemy_04", "acolyte"},
    {"boss_01", "bell_devourer"},
}};

// Turns an actor id into the key its portrait is asked for: the fixed table first, then the
// content row's "visual_id", and the id itself when there is no content or the row names no
// visual. "enemy_02" gives "hound" without a look at the database.
std::string lodge_visual(const GameState &game, const std::string &id) {
    for (const auto &[actor, visual] : LODGE_VISUALS)
        if (actor == id)
            return std::string(visual);
    const ContentDB *db = game.data().get();
    if (!db)
        return id;
    // An id listed in both tables is read as a boss. An id in neither goes to the enemies lookup
    // and ends at the fallback in the next line.
    const Dict &row = db->bosses.contains(id) ? json::rec(db->bosses, id) : json::rec(db->enemies, id);
    return json::text(row, "visual_id", id);
}

void lodge_dress(Button &b, Color fill, Color edge, float width) {
    button_states::one_look(b, ui_kit::flat(fill, edge, width, 4));
}

// The label expands to the width its container gives it, so the text is centred over that whole
// width. It is returned unattached, and the caller hands it to a parent.
std::unique_ptr<Label> lodge_line(ScreenHost &host, const std::string &text, int size, Color color,
                                  const std::string &name) {
    auto label = ui_kit::plain_label(host, text, size, color);
    label->set_name(name);
    label->set_horizontal_alignment(TextAlign::Center);
    label->set_h_size_flags(EXPAND_FILL);
    return label;
}

// A picture covering its container, tinted; none when the file is not packaged.
std::unique_ptr<TextureRect> lodge_cover(ScreenHost &host, const std::string &path, const std::string &name,
                                         Color tint) {
    // An empty path, which lodge_arena_file gives for an arena without a profile, skips the lookup
    // and ends in the same null as a missing picture. Callers therefore test the pointer before
    // adding it.
    TextureRef picture = path.empty() ? TextureRef{} : widgets::hud_picture(host.kit(), path);
    if (!picture)
        return nullptr;
    auto art = std::make_unique<TextureRect>(name);
    art->set_texture(std::move(picture));
    // Ignoring the texture's size keeps a large picture from stretching its container. The
    // covering mode then lets the picture overflow on one axis, and the clip cuts that part off.
    art->set_ignore_texture_size(true);
    art->set_stretch_mode(StretchMode::KeepAspectCovered);
    art->set_clip_contents(true);
    art->set_mouse_filter(MouseFilter::Ignore);
    art->set_modulate(tint);
    return art;
}

// The battle backdrop of the hunt's arena, as the battle view's region profiles name it; "" when
// the view has no profile for it.
std::string lodge_arena_file(ScreenHost &host, const std::string &arena) {
    // The cast gives null both when there is no battle view and when it is of another kind; the
    // region plate is then built without art.
    const auto *atlas = dynamic_cast<const AtlasBattleView *>(host.battle().battle_view());
    if (!atlas)
        return "";
    const auto &profiles = atlas->region_profiles();
    const auto found = profiles.find(arena);
    return found == profiles.end() ? std::string() : found->second.file;
}

// The lodge over the screen's height less its margins, in the framed skin, over its backdrop.
void lodge_frame(ScreenHost &host) {
    // Without a tree the host's own size stands in for the platform's view, so the margins can
    // still be worked out.
    const Vec2 view = host.tree() ? host.tree()->platform().view_size() : host.size();
    if (MarginContainer *frame = host.modals().modal_frame()) {
        // Starts from the present margins so that left and right are kept. The floor keeps the new
        // ones on whole pixels: a view 1280 high gives 1280 * 0.07 = 89.6, so 89 at the top and at
        // the bottom.
        Sides m = frame->margins();
        m.top = m.bottom = std::floor(view.y * LODGE_MARGIN_SHARE);
        window_kit::frame_margins(host, m);
    }
    window_kit::lock_size(host);
    flow_chrome_kit::dress_window(host, LODGE_SKIN_MARGIN);
    // Index 0 puts the backdrop ahead of the panel's other children, so they are drawn over it.
    // Added at the end, it would cover the lodge.
    if (PanelContainer *panel = host.modals().modal_panel())
        if (auto back = lodge_cover(host, BACKDROP, "WantedBackdrop", LODGE_BACKDROP_TINT))
            panel->insert_child(0, std::move(back));
    if (Control *layer = host.modals().overlay())
        layer->set_z_index(dungeon_kit::MODAL_ORDER);
}

// Icon and value become two siblings in the row, so the row's separation also sets the gap between
// an icon and its own number.
void lodge_stat(ScreenHost &host, HBoxContainer &row, const char *icon, const std::string &text,
                const std::string &name) {
    row.add(window_kit::_art(window_kit::Icon(icon), LODGE_STAT_ICON));
    auto label = ui_kit::plain_label(host, text, ui_kit::FONT_BODY, ui_kit::BONE);
    label->set_name(name);
    row.add(std::move(label));
}

// A bounty icon whose tap opens its help note.
void lodge_bounty_icon(HBoxContainer &row, const char *icon, const std::string &name) {
    Control *art = row.add(window_kit::_art(window_kit::Icon(icon), 32));
    art->set_name(name);
    window_kit::_explain_on_tap(*art, window_kit::Icon(icon));
}

} // namespace

// Opens no window when there is no game, no such region or no such hunt. From the status on,
// st.quest is the index to use and not `quest`, which may be below 0 to ask for the region's next.
void show(ScreenHost &host, int64_t r, int64_t quest, std::function<void()> on_enter,
          std::function<void()> on_resolve) {
    GameState *game = host.session().game();
    if (!game)
        return;
    // Has to come before the status is read, so that the snapshot is taken from the state that
    // recover leaves.
    wanted_hunts::recover(*game);
    const wanted_hunts::Status st = wanted_hunts::status(*game, r, quest);
    const wanted_hunts::Region *region = wanted_hunts::region_at(*game, r);
    if (!region || st.reason == "unknown")
        return;
    VBoxContainer *box = window_kit::window(host, "BOUNTY LODGE", WINDOW);
    if (!box)
        return;
    // The lodge dresses its own controls; the host leaves them as built.
    box->set_meta("own_controls", Value(true));
    // The handlers run after show() has returned, when `st` and `hunt` are gone. They capture this
    // pointer and copies of plain values, and so rely on the host outliving the window.
    ScreenHost *h = &host;
    const wanted_hunts::Hunt &hunt = st.hunt;
    const std::string boss = wanted_hunts::boss_name(*game, hunt);

    // The poster.
    auto *poster_row = dungeon_kit::centered_row(*box, "WantedPosterRow");
    auto poster = std::make_unique<PanelContainer>("WantedPoster");
    poster->add_theme_stylebox_override("panel", ui_kit::flat(LODGE_PARCHMENT, LODGE_EDGE, 2, 6));
    auto *sheet = poster->make_child<VBoxContainer>("WantedPosterSheet");
    sheet->add(lodge_line(host, "WANTED", ui_kit::FONT_HEADER, LODGE_RED, "WantedPosterTitle"));
    auto *frame_row = dungeon_kit::centered_row(*sheet, "WantedPortraitRow");
    auto *frame = frame_row->make_child<PanelContainer>("WantedPortraitFrame");
    frame->add_theme_stylebox_override("panel", ui_kit::flat(LODGE_INK, LODGE_EDGE, 3, 4));
    auto portrait = std::make_unique<TextureRect>("WantedPortrait");
    portrait->set_custom_minimum_size({float(LODGE_PORTRAIT), float(LODGE_PORTRAIT)});
    portrait->set_stretch_mode(StretchMode::KeepAspectCentered);
    portrait->set_texture(actor_portrait::portrait(host, lodge_visual(*game, hunt.boss)));
    frame->add(std::move(portrait));
    auto tag = ui_kit::plain_label(host, "BOSS", ui_kit::FONT_SMALL, LODGE_RED);
    tag->set_name("WantedBossTag");
    // A panel container gives its children one shared rectangle, so the End flags on both axes
    // move the tag to the lower right corner of the portrait. It is added after the portrait to be
    // drawn on top of it.
    tag->set_h_size_flags({Place::End, false});
    tag->set_v_size_flags({Place::End, false});
    frame->add(std::move(tag));
    sheet->add(lodge_line(host, "DEAD OR ASH", ui_kit::FONT_BODY, LODGE_INK, "WantedPosterFoot"));
    poster_row->add(std::move(poster));

    // The pattern is translated before the boss's name goes in, so the text looked up stays the
    // same for every boss.
    box->add(lodge_line(host, fill(ui_kit::tr_text(*box, "Slay %s"), {boss}), ui_kit::FONT_HEADER,
                        ui_kit::GOLD, "WantedTitle"));
    auto *stats = dungeon_kit::centered_row(*box, "WantedStats", 8);
    lodge_stat(host, *stats, LODGE_HEALTH, BigNumber::short_text(hunt.hp), "WantedStatHealth");
    lodge_stat(host, *stats, LODGE_ATTACK, BigNumber::short_text(hunt.atk), "WantedStatAttack");
    lodge_stat(host, *stats, LODGE_CLOCK, fill(ui_kit::tr_text(*box, "%d s"), {int64_t(hunt.seconds)}),
               "WantedStatTime");

    auto *plate = box->make_child<PanelContainer>("WantedRegionPlate");
    plate->set_custom_minimum_size({0, LODGE_PLATE_H});
    plate->add_theme_stylebox_override("panel", ui_kit::flat(LODGE_INK, LODGE_EDGE, 2, 4));
    // The art is added before the name, because both share the plate's rectangle and the later
    // child is drawn on top. Without a picture the plate's ink fill shows instead.
    if (auto art = lodge_cover(host, lodge_arena_file(host, region->arena), "WantedRegionArt",
                               Color(LODGE_REGION_DIM, LODGE_REGION_DIM, LODGE_REGION_DIM, 1)))
        plate->add(std::move(art));
    auto name = lodge_line(host, ui_kit::tr_text(*box, region->name), ui_kit::FONT_BODY, ui_kit::BONE,
                           "WantedRegionName");
    name->set_vertical_alignment(TextVAlign::Center);
    plate->add(std::move(name));

    auto *bounty = dungeon_kit::centered_row(*box, "WantedBounty", 10);
    bounty->add(lodge_line(host, "Bounty", ui_kit::FONT_BODY, ui_kit::MUTED, "WantedBountyTitle"));
    lodge_bounty_icon(*bounty, LODGE_DIAMOND, "WantedBountyDiamondIcon");
    bounty->add(lodge_line(host, BigNumber::short_text(double(hunt.diamond)), ui_kit::FONT_BODY, ui_kit::BONE,
                           "WantedBountyDiamond"));
    lodge_bounty_icon(*bounty, LODGE_JADE, "WantedBountyJadeIcon");
    bounty->add(lodge_line(host, BigNumber::short_text(double(hunt.hollow_jade)), ui_kit::FONT_BODY,
                           ui_kit::BONE, "WantedBountyJade"));

    // Tier 0 shows no star and tier 1 shows ★2: the number is the tier counted from one, left out
    // on the first round.
    const std::string star = st.tier > 0 ? fill("★%d  ", {st.tier + 1}) : std::string();
    box->add(lodge_line(host, star + fill(ui_kit::tr_text(*box, "Hunts [%d/%d]"), {st.cleared, st.total}),
                        ui_kit::FONT_BODY, ui_kit::GOLD, "WantedListTitle"));

    auto *grid_row = dungeon_kit::centered_row(*box, "WantedHuntRow");
    auto grid = std::make_unique<GridContainer>("WantedHuntList");
    grid->set_columns(5);
    for (int64_t i = 0; i < st.total; ++i) {
        // Cards below st.cleared are won, the one at it is open and those above are sealed. With 2
        // of 5 cleared in an open region, cards 0 and 1 are won, 2 is open, 3 and 4 are sealed. In
        // a closed region `sealed` holds for won cards too, so the fill, the meta value and the
        // tooltip test `won` first.
        const bool won = i < st.cleared;
        const bool sealed = !st.open || i > st.cleared;
        auto card = std::make_unique<Button>(fill("WantedSlip%d", {i + 1}));
        card->set_custom_minimum_size({LODGE_CARD, LODGE_CARD});
        // Compared with the status's index, so the right card is marked even when the caller
        // passed -1.
        const bool selected = i == st.quest;
        lodge_dress(*card,
                    won      ? LODGE_WON
                    : sealed ? LODGE_SEALED
                             : LODGE_PARCHMENT,
                    selected ? LODGE_SELECTED_EDGE : LODGE_EDGE, selected ? 3 : 2);
        card->set_meta("wanted_card", won ? "won" : sealed ? "sealed" : "open");
        auto *column = card->make_child<VBoxContainer>("WantedSlipBody");
        column->set_anchors_preset(LayoutPreset::FullRect);
        column->set_alignment(BoxAlign::Center);
        // The column covers the whole card. It and the icon ignore the pointer, as they would
        // otherwise take the tap meant for the button.
        column->set_mouse_filter(MouseFilter::Ignore);
        // The index is not checked here, so ROMAN must hold at least st.total numerals.
        const std::string numeral(wanted_hunts::ROMAN[size_t(i)]);
        column->add(lodge_line(host, numeral, ui_kit::FONT_BODY, sealed ? LODGE_GREY : LODGE_INK,
                               "WantedSlipNumeral"));
        auto icon = window_kit::_art(window_kit::Icon(won ? LODGE_CHECK : LODGE_SCROLL), 40);
        icon->set_mouse_filter(MouseFilter::Ignore);
        if (sealed)
            icon->set_modulate(Color(0.5f, 0.5f, 0.5f, 1));
        column->add(std::move(icon));
        card->tooltip =
            fill(ui_kit::tr_text(*box, "Hunt %s · %s"), {numeral, ui_kit::tr_text(*box, won ? "reward claimed"
                                                                                        : sealed ? "sealed"
                                                                                                 : "open")});
        // Won and sealed cards can be tapped as well; the foot of the rebuilt lodge then tells how
        // that hunt stands. The callbacks are copied so that the next window can pass them on
        // again.
        card->pressed.connect([h, r, i, on_enter, on_resolve] { show(*h, r, i, on_enter, on_resolve); });
        grid->add(std::move(card));
    }
    grid_row->add(std::move(grid));
    box->add(lodge_line(host, "Your Ash Candle returns if the hunt fails.", ui_kit::FONT_SMALL, ui_kit::MUTED,
                        "WantedNote"));

    auto *foot = dungeon_kit::centered_row(*box, "WantedFoot", 10);
    // An empty on_resolve counts as false, so a caller that gave none gets the reason in words
    // below instead of a CLAIM button with nothing to run.
    const bool resolve = !st.ok && st.reason == "busy" && on_resolve;
    // The first match wins: a claimed hunt, then the "feather" reason as a red candle with its
    // words in the tooltip, then the entry to resolve, and last plain text for whatever else stops
    // the hunt.
    if (st.done) {
        foot->add(lodge_line(host, "REWARD CLAIMED", ui_kit::FONT_BODY, ui_kit::GOLD, "WantedClaimed"));
    } else if (st.reason == "feather") {
        auto candle = window_kit::_art(window_kit::Icon(LODGE_CANDLE), 40);
        candle->set_name("WantedNoCandle");
        candle->set_modulate(Color(1.0f, 0.35f, 0.3f, 1));
        candle->tooltip = wanted_hunts::reason_text(*game, st);
        foot->add(std::move(candle));
    } else if (resolve) {
        auto claim = widgets::small_button(
            host.kit(), "CLAIM",
            [h, on_resolve] {
                // The lodge closes first; the other way round, the close could hit a window that
                // on_resolve has just opened.
                h->modals()._close_modal();
                on_resolve();
            },
            true, 240, 72);
        claim->set_name("WantedResolvePending");
        foot->add(std::move(claim));
    } else if (!st.ok) {
        foot->add(lodge_line(host, wanted_hunts::reason_text(*game, st), ui_kit::FONT_BODY, ui_kit::GOLD,
                             "WantedReason"));
    }
    // A blocked hunt keeps its button, disabled, beside the reason, so cost and stock can still be
    // read. Only CLAIM takes its place.
    if (!st.done && st.open && !resolve) {
        // `q` is the resolved index, so a lodge opened with -1 starts the hunt it shows and does
        // not ask for the next one again. A refusal by start() also goes to
        // battle_entry::answered, together with on_enter.
        auto hunt_button = widgets::small_button(
            host.kit(), fill("HUNT  %d", {st.cost}),
            [h, r, q = st.quest, on_enter] {
                GameState *g = h->session().game();
                if (!g)
                    return;
                battle_entry::answered(*h, wanted_hunts::start(*g, r, q), on_enter);
            },
            st.ok, 240, 80);
        hunt_button->set_name("WantedHunt");
        // The st.ok passed above is the argument for the primary look; this call is what stops the
        // tap.
        hunt_button->set_disabled(!st.ok);
        hunt_button->tooltip =
            fill(ui_kit::tr_text(*box, "Spend %d Ash Candle (you hold %d)."), {st.cost, st.stock});
        foot->add(std::move(hunt_button));
    }
    lodge_frame(host);
}

} // namespace wanted_ui
