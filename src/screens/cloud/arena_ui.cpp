/*
 * Builds the arena window and carries a fight from the rival row to the result sheet. What must
 * outlive one drawing of the window sits in a Held record per host: the tab, the server's view,
 * the rank, the loadout summaries and the busy flag. show() draws from that record, and server
 * answers write to it and then redraw or patch what is on screen. _fight hands the server's answer
 * to arena_duel::start, and the end comes back through on_result; if no duel can start, the result
 * is shown directly. Answers may arrive after the host has gone, so their callbacks test a NodeRef
 * first.
 */
#include "screens/cloud/arena_ui.h"

#include "base/big_number.h"
#include "base/format.h"
#include "base/log.h"
#include "cloud/arena_client.h"
#include "cloud/cloud_sync.h"
#include "cloud/online_social.h"
#include "cloud/server_emulation.h"
#include "cloud/social_rules.h"
#include "combat/combat_events.h"
#include "composition/arena_game.h"
#include "engine/resources.h"
#include "engine/tree.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "presentation/hero_portrait.h"
#include "presets/arena_snapshot.h"
#include "presets/battle_presets.h"
#include "screens/cloud/arena_duel_hud.h"
#include "screens/cloud/arena_ui_parts.h"
#include "screens/cloud/chat_panel.h"
#include "screens/cloud/leaderboard_ui.h"
#include "screens/cloud/player_info_ui.h"
#include "screens/cloud/reset_clock_ui.h"
#include "shop/ad_service.h"
#include "spirits/bound_lanterns.h"
#include "spirits/spirit_portrait.h"
#include "trials/arena_duel.h"
#include "ui/button_states.h"
#include "ui/dungeon_kit.h"
#include "ui/encounter_presentation.h"
#include "ui/flow_chrome_kit.h"
#include "ui/help_layer.h"
#include "ui/host_battle.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_routes.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/option_lines_ui.h"
#include "ui/reward_reveal.h"
#include "ui/screen_host.h"
#include "ui/screen_registry.h"
#include "ui/summon_reveal.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <cmath>

namespace arena_ui {

namespace dk = dungeon_kit;
namespace wk = window_kit;
namespace ac = arena_client;

namespace {

constexpr Color OFFENCE_EDGE = Color::bytes(0xb0, 0x74, 0x3c);
constexpr Color DEFENCE_EDGE = Color::bytes(0x5c, 0x78, 0x9a);
constexpr Color CARD_FILL = Color::bytes(0x1c, 0x15, 0x10, 0xf0);

std::string arena_tr(ScreenHost &host, std::string_view text) {
    return ui_kit::tr_text(host, text);
}

// Without a social object there is no server time to give, and the chip is told so by an empty
// value.
std::optional<int64_t> arena_now(const OnlineSocial *social) {
    return social ? std::optional<int64_t>(social->now_s()) : std::nullopt;
}

// The chip receives a function and not a moment, so the time is read whenever the chip asks and
// not once when the window is built.
std::unique_ptr<PanelContainer> arena_reset_chip(ScreenHost &host, OnlineSocial *social,
                                                 std::string_view kind, const std::string &name) {
    return reset_clock_ui::chip(
        host, kind, [social] { return arena_now(social); }, host.session().services().server_clock, name);
}

// A band missing from the table and a colour text that cannot be read both end in the same plain
// bone colour.
Color band_color(std::string_view band) {
    for (const ac::BandColor &row : ac::BAND_COLORS)
        if (row.band == band)
            return Color::from_hex(row.color).value_or(ui_kit::BONE);
    return ui_kit::BONE;
}

// An unknown band is worth 0, so its row reads "+0".
int64_t band_points(std::string_view band) {
    for (const ac::BandPoints &row : ac::WIN_POINTS)
        if (row.band == band)
            return row.points;
    return 0;
}

// A square picture, kept in proportion, sharp, letting touches through; none without the file.
std::unique_ptr<TextureRect> arena_icon(ScreenHost &host, const std::string &path, float px) {
    TextureRef texture = path.empty() ? TextureRef() : widgets::hud_picture(host.kit(), path);
    if (!texture)
        return nullptr;
    auto icon = std::make_unique<TextureRect>("ArenaIcon");
    icon->set_texture(texture);
    // Without this the picture's own size would count in the layout; now px alone decides it.
    icon->set_ignore_texture_size(true);
    icon->set_stretch_mode(StretchMode::KeepAspectCentered);
    icon->set_filter(CanvasItem::FilterMode::Nearest);
    icon->set_mouse_filter(MouseFilter::Ignore);
    icon->set_custom_minimum_size({px, px});
    return icon;
}

// A path whose picture cannot be loaded adds nothing, so the row closes up and leaves no hole.
std::unique_ptr<HBoxContainer> icons_row(ScreenHost &host, const Loadout &summary, float px) {
    auto row = std::make_unique<HBoxContainer>("ArenaLoadoutIcons");
    row->add_theme_constant_override("separation", 3);
    row->set_mouse_filter(MouseFilter::Ignore);
    for (const std::string &path : loadout_icons(host, summary))
        if (auto icon = arena_icon(host, path, px))
            row->add_child(std::move(icon));
    return row;
}

// Hides by transparency and not by visibility, so the control keeps its place in the layout. With
// touches set it also stops catching presses, which a transparent control would otherwise still
// do. Showing it again sets full opacity and Stop, whatever was there before. A null node is
// ignored.
void arena_fade(Node *node, bool hidden, bool touches) {
    auto *c = dynamic_cast<Control *>(node);
    if (!c)
        return;
    Color m = c->modulate();
    m.a = hidden ? 0.0f : 1.0f;
    c->set_modulate(m);
    if (touches)
        c->set_mouse_filter(hidden ? MouseFilter::Ignore : MouseFilter::Stop);
}

// Looks through the host's direct children only and returns the first match, or null when there is
// none.
EncounterPresentation *arena_encounter(ScreenHost &host) {
    for (Node *child : host.children())
        if (auto *e = dynamic_cast<EncounterPresentation *>(child))
            return e;
    return nullptr;
}

// Rebuilds the window at the next idle moment, if the host is still there.
void arena_reopen_later(ScreenHost &host, bool refresh) {
    const NodeRef alive(&host);
    ScreenHost *h = &host;
    // Without a tree there is no idle moment to wait for, and nothing is scheduled.
    if (Tree *tree = host.tree())
        tree->defer(&host, [alive, h, refresh] {
            if (alive)
                show(*h, refresh);
        });
}

// Goes through the slots in order and returns the first spirit that has a record, a known
// definition and a picture. An empty result means that none did, and loadout_icons then adds no
// spirit.
std::string spirit_picture(ScreenHost &host, const GameState &game, const List &uids) {
    FileSystem *pack = host.session().services().pack;
    if (!pack)
        return "";
    const BoundLanterns &lanterns = game.part<BoundLanterns>();
    const Dict &instances = json::rec(json::rec(game.state(), "bound_lanterns"), "instances");
    for (const Value &uid : uids) {
        // A slot need not hold a string; such a slot counts as empty and the next one is tried.
        const Value *record = uid.is_string() ? instances.if_contains(uid.get_string()) : nullptr;
        if (!record || !record->is_object())
            continue;
        const Dict &r = record->get_object();
        // Only a spirit of the table names a picture; `frame` holds the id to [a-z0-9_].
        if (!lanterns.definitions().contains(json::text(r, "id")))
            continue;
        if (std::string path = spirit_portrait::frame(r, *pack); !path.empty())
            return path;
    }
    return "";
}

// The flow frame over the built window, its tabs as tab plates. The backdrop gives way to a flat
// fill of the plate's colour: a stretched blend over the whole window would cost every frame.
void arena_dress(ScreenHost &host) {
    flow_chrome_kit::dress_window(host, 6);
    PanelContainer *panel = host.modals().modal_panel();
    auto *art = panel ? dynamic_cast<CanvasItem *>(panel->find_child("LobbyBackdrop")) : nullptr;
    if (!art)
        return;
    art->set_visible(false);
    auto fill = std::make_unique<ColorRect>("ArenaFill", flow_chrome_kit::FRAME_FILL.with_alpha(1));
    fill->set_mouse_filter(MouseFilter::Ignore);
    fill->set_h_size_flags(FILL);
    fill->set_v_size_flags(FILL);
    // Put in as the first child, so the fill is drawn beneath everything else in the panel.
    panel->insert_child(0, std::move(fill));
}

// The head of the window: the "?" before the close button.
void arena_help_button(ScreenHost &host) {
    ScreenHost *h = &host;
    auto help = widgets::small_button(
        host.kit(), "?", [h] { _help(*h); }, false, 56, 56);
    help->set_name("ArenaHelp");
    help->tooltip = "Details";
    // The pointer is taken before the button moves into the box, because header_button works on it
    // afterwards. If there is no box, the button is simply destroyed on return.
    Button *kept = help.get();
    if (VBoxContainer *box = host.modals().modal_box()) {
        box->add_child(std::move(help));
        dk::header_button(host, *kept);
    }
}

// Draws the card of one side, 0 for offence and 1 for defence. The side is used directly as an
// index into the icon and name tables, so no other number may be passed. The chosen value is a
// preset index or CURRENT, as loadout() takes it.
void arena_side_card(ScreenHost &host, const GameState &game, Control &row, int side, int64_t chosen) {
    // This refers to the entry kept in Held and may be used only until the loadouts are cleared,
    // so the callbacks below capture the side and not the summary.
    const Loadout &summary = loadout(host, game, chosen);
    auto *card = row.make_child<PanelContainer>(side == 0 ? "ArenaOffence" : "ArenaDefence");
    card->set_h_size_flags(EXPAND_FILL);
    auto style = ui_kit::edged(CARD_FILL, side == 0 ? OFFENCE_EDGE : DEFENCE_EDGE, 3, 10);
    style->set_content_margin_all(10);
    card->add_theme_stylebox_override("panel", style);
    auto *column = card->make_child<VBoxContainer>("ArenaSideColumn");
    column->add_theme_constant_override("separation", 8);
    auto *head = column->make_child<HBoxContainer>("ArenaSideHead");
    head->add_theme_constant_override("separation", 6);
    if (auto icon = arena_icon(host, SIDE_ICONS[size_t(side)], 36))
        head->add_child(std::move(icon));
    auto caption = ui_kit::label(host, SIDE_NAMES[size_t(side)], ui_kit::FONT_BODY, ui_kit::GOLD);
    caption->set_h_size_flags(EXPAND_FILL);
    caption->set_clip_text(true);
    caption->set_overrun(TextOverrun::Ellipsis);
    head->add_child(std::move(caption));
    ScreenHost *h = &host;
    auto details = widgets::small_button(
        host.kit(), "?", [h] { _sides_help(*h); }, false, 56, 56);
    details->set_name(side == 0 ? "ArenaOffenceHelp" : "ArenaDefenceHelp");
    details->tooltip = "Details";
    head->add_child(std::move(details));
    auto name = ui_kit::plain_label(host, summary.name, ui_kit::FONT_SMALL, ui_kit::BONE);
    name->set_name("ArenaLoadoutName");
    name->set_clip_text(true);
    name->set_overrun(TextOverrun::Ellipsis);
    column->add_child(std::move(name));
    column->add_child(icons_row(host, summary, 34));
    auto *foot = column->make_child<HBoxContainer>("ArenaSideFoot");
    foot->add_theme_constant_override("separation", 6);
    foot->add_child(
        parts::chip(host, POWER, BigNumber::short_text(summary.power), ui_kit::BONE, "Power", 108));
    auto change = widgets::small_button(
        host.kit(), "Change", [h, side] { _picker(*h, side); }, false, 120, 48);
    change->set_name(side == 0 ? "ArenaChangeOffence" : "ArenaChangeDefence");
    dk::fit(*change, "Change", 104, ui_kit::FONT_BUTTON_SM, 13);
    foot->add_child(std::move(change));
}

// Draws one offered rival. The band decides the edge colour, the points to gain and the node
// names, and a rival without a band is treated as equal.
void arena_rival_row(ScreenHost &host, Control &list, const Dict &rival, bool can_fight) {
    const std::string band = json::text(rival, "band", "equal");
    const Color colour = band_color(band);
    auto *row = list.make_child<PanelContainer>("ArenaRival_" + band);
    row->set_custom_minimum_size({0, ROW_H});
    auto style = ui_kit::edged(flow_chrome_kit::ROW_FILL, colour, 3, 8);
    style->set_content_margins(Sides(8, 6, 10, 6));
    row->add_theme_stylebox_override("panel", style);
    // Despite its key, this holds the name of the band and not a colour value.
    row->set_meta("band_color", Value(std::string(json::text(rival, "band", "equal"))));
    auto *line = row->make_child<HBoxContainer>("ArenaRivalLine");
    line->add_theme_constant_override("separation", 10);

    // The figure in the look the known-id tables give; an unknown id draws the default look.
    const Dict look = ac::bot_look(rival);
    // Anything other than "male" gives the female figure, a missing gender included.
    const Dict record{{"avatar", json::text(look, "gender") == "male" ? "male" : "female"},
                      {"garb", json::whole(look, "garb")},
                      {"weapon", json::text(look, "weapon")}};
    auto body = player_info_ui::dressed_body(player_info_ui::dress_of(host, record), "ArenaRivalFigure");
    body->set_custom_minimum_size({96, ROW_H - 12});
    auto *figure = line->add(std::move(body));
    // The figure is posed only once it is a child of the row, through the pointer that add()
    // returned.
    figure->pose(host);

    auto *text = line->make_child<VBoxContainer>("ArenaRivalText");
    text->set_h_size_flags(EXPAND_FILL);
    text->set_alignment(BoxAlign::Center);
    auto name = ui_kit::plain_label(host, social_rules::filter_text(json::text(rival, "name")),
                                    ui_kit::FONT_BODY, ui_kit::BONE);
    name->set_name("ArenaRivalName");
    name->set_clip_text(true);
    name->set_overrun(TextOverrun::Ellipsis);
    ui_kit::as_name(*name);
    text->add_child(std::move(name));
    // A missing or non-finite rating becomes 0 and a negative one is raised to 0, so the power
    // text has an ordinary number to shorten.
    const double rating = std::clamp(json::finite_of(rival, "rating").value_or(0.0), 0.0, 1e300);
    text->add_child(parts::chip(host, POWER, BigNumber::short_text(rating), ui_kit::BONE, "Power", 200));

    const int64_t gain = band_points(band);
    auto points = parts::chip(host, POINTS, fill("+%d", {gain}), colour,
                              fill(arena_tr(host, "Win: +%d points"), {gain}), 108);
    points->set_name("ArenaGain");
    points->set_h_size_flags(FILL);
    points->set_v_size_flags(SizeFlags{Place::Center, false});
    line->add_child(std::move(points));

    ScreenHost *h = &host;
    // The callback copies the whole rival. The original lies in the held view, which a refresh or
    // a finished fight replaces, and _fight needs the id and the bot's look later on.
    auto fight = widgets::small_button(
        host.kit(), "FIGHT", [h, rival] { _fight(*h, rival); }, true, 132, 64);
    fight->set_name("ArenaFight_" + band);
    fight->set_v_size_flags(SizeFlags{Place::Center, false});
    dk::fit(*fight, "FIGHT", 116, ui_kit::FONT_BUTTON, 14);
    if (!can_fight) {
        fight->set_disabled(true);
        fight->tooltip = NO_FIGHTS;
    }
    line->add_child(std::move(fight));
}

// Draws both loadouts, the fights left and the rivals. With ask set, or with no view held, the
// rivals are requested and only a waiting note is drawn; the answer then opens the window again
// with the rows in place.
void arena_fight_tab(ScreenHost &host, OnlineSocial *social, VBoxContainer &box, bool ask) {
    GameState *game = host.session().game();
    if (!game)
        return;
    Held &kept = held(host);
    // The first entry is the attack preset and the second the defence preset.
    const std::array<int64_t, 2> pair = arena_game::presets(social, *game);
    auto *sides = box.make_child<HBoxContainer>("ArenaSides");
    sides->add_theme_constant_override("separation", 10);
    arena_side_card(host, *game, *sides, 0, pair[0]);
    arena_side_card(host, *game, *sides, 1, pair[1]);

    const bool credit = social && ac::ad_credit(*social);
    // The number shown includes an unused ad credit and the number left does not. With 0 left and
    // a credit the chip shows 1, while the test for the advert still sees 0. Both are -1 when no
    // view is held.
    const int64_t shown = fights_shown(kept.view, credit);
    const int64_t left = kept.view ? bounded(kept.view->if_contains("left"), -1, 1000000) : -1;
    auto *fights = box.make_child<HBoxContainer>("ArenaFightsRow");
    fights->add_theme_constant_override("separation", 8);
    auto count = parts::chip(host, FIGHTS, shown >= 0 ? fill("%d/%d", {shown, ac::DAILY_FIGHTS}) : LOADING,
                             shown > 0 ? ui_kit::GREEN : ui_kit::RED, "Fights left today", 120);
    count->set_name("ArenaFightsChip");
    fights->add_child(std::move(count));
    ScreenHost *h = &host;
    // An advert is offered only when the day's fights are gone, the server says one is ready, and
    // the credit of an earlier one has been used.
    if (left == 0 && kept.view && json::flag(*kept.view, "ad_ready") && !credit) {
        auto advert = widgets::small_button(
            host.kit(), "",
            [h, social] {
                // The advert can outlast the host, so the reference is tested before the credit is
                // set. The redraw does not ask the server, because the credit alone is enough to
                // enable the FIGHT buttons.
                const NodeRef alive(h);
                ad_service::show_at(h->adverts(), "arena", [alive, h, social] {
                    if (!alive || !social)
                        return;
                    ac::set_ad_credit(*social, true);
                    show(*h, false);
                });
            },
            true, 88, 48);
        advert->set_name("ArenaAdvert");
        advert->accessible_name = "+1";
        advert->tooltip = AD_TIP;
        if (auto badge = arena_icon(host, AD_BADGE, 36)) {
            badge->set_anchors_preset(LayoutPreset::FullRect);
            badge->set_offsets(Sides(8, 6, -8, -6));
            advert->add_child(std::move(badge));
        }
        dk::red_dot(*advert);
        fights->add_child(std::move(advert));
    }
    auto again = widgets::small_button(
        host.kit(), "", [h] { show(*h, true); }, false, 56, 48);
    again->set_name("ArenaNewRivals");
    again->tooltip = NEW_RIVALS;
    again->accessible_name = NEW_RIVALS;
    if (auto glyph = arena_icon(host, REFRESH, 32)) {
        glyph->set_anchors_preset(LayoutPreset::FullRect);
        glyph->set_offsets(Sides(8, 6, -8, -6));
        again->add_child(std::move(glyph));
    }
    fights->add_child(std::move(again));
    dk::gap(*fights);
    fights->add_child(arena_reset_chip(host, social, "daily", "ArenaDailyReset"));

    VBoxContainer *list = parts::flush_well(box, "ArenaRivals");
    if (auto *well = dynamic_cast<Control *>(list->parent()))
        well->set_v_size_flags(SizeFlags{Place::Begin, false});
    // The waiting note belongs to this drawing of the window. The callback keeps a reference to
    // the list, to tell later whether that same drawing is still on screen.
    if (ask || !kept.view) {
        parts::note(host, *list, LOADING, "ArenaRivalsWait");
        const NodeRef list_ref(list);
        const NodeRef alive(&host);
        arena_game::refresh(social, *game, [h, alive, list_ref](const Dict &answer) {
            if (!alive)
                return;
            Held &after = held(*h);
            // A failure is written into the list if it still exists. The held view is left as it
            // was, so the earlier rivals, if there were some, come back at the next drawing
            // without a refresh.
            if (!json::flag(answer, "ok")) {
                if (auto *l = list_ref.as<VBoxContainer>()) {
                    parts::clear(*l);
                    parts::note(*h, *l, arena_tr(*h, ac::message(json::text(answer, "error_code"))),
                                "ArenaRivalsError");
                }
                return;
            }
            // The view is stored even if the player has moved to another tab, so coming back to
            // FIGHT can draw the rivals without a second request.
            after.view = answer;
            // The answer may come inside the call, while this window is still being built.
            if (list_ref && after.tab == FIGHT_TAB)
                arena_reopen_later(*h, false);
        });
        return;
    }
    // An ad credit counts as a fight here, so the rows stay open at 0 left as long as it is
    // unused.
    const bool can_fight = bounded(kept.view->if_contains("left"), -1, 1000000) > 0 || credit;
    for (const Value &v : json::list(*kept.view, "offer"))
        if (v.is_object())
            arena_rival_row(host, *list, v.get_object(), can_fight);
}

} // namespace

// Held values.

Held &held(ScreenHost &host) {
    // One record per host under the HELD key. It outlives the window, which is why the tab, the
    // rivals and the rank survive closing it.
    return option_lines_ui::kept<Held>(host, HELD);
}

// Puts a fresh record in place of the old one, which also ends every reference obtained from
// loadout().
void reset(ScreenHost &host) {
    held(host) = Held{};
}

OnlineSocial *social_of(const ScreenHost &host) {
    return chat_panel::social_of(host);
}

// Reads a number from outside as a whole one within the limits: 2.9 gives 2, and a missing or
// non-finite value gives 0 moved into the range. The clamp comes before the cast, since casting a
// double that does not fit is undefined. For the same reason hi must not be INT64_MAX, which
// rounds up to 2^63 as a double; INT64_MAX / 2 becomes 2^62, which fits.
int64_t bounded(const Value *v, int64_t lo, int64_t hi) {
    const std::optional<double> d = v ? json::finite_of(v) : std::nullopt;
    if (!d)
        return std::clamp<int64_t>(0, lo, hi);
    return int64_t(std::clamp(std::trunc(*d), double(lo), double(hi)));
}

// Returns -1 when nothing is known yet, which the chip shows as loading. Otherwise 3 left and a
// credit give 4, and a number beyond the daily fights plus the ad fights is cut to that sum first.
int64_t fights_shown(const std::optional<Dict> &view, bool credit) {
    if (!view)
        return -1;
    const int64_t left = bounded(view->if_contains("left"), 0, ac::DAILY_FIGHTS + ac::AD_FIGHTS);
    return left + (credit ? 1 : 0);
}

// Keeps the server's order and drops those who have neither fought nor hold points. The limit
// counts kept rows, so dropped ones do not use up space. Everything returned is an object, and
// ranking_tab relies on that when it reads the rows.
List shown_ranking(const List &rows) {
    List out;
    for (const Value &v : rows) {
        if (out.size() >= RANK_ROWS)
            break;
        if (!v.is_object())
            continue;
        const Dict &row = v.get_object();
        if (json::flag(row, "fought") || bounded(row.if_contains("points"), 0, INT32_MAX) > 0)
            out.push_back(v);
    }
    return out;
}

// Loadouts.

const Loadout &loadout(ScreenHost &host, const GameState &game, int64_t index) {
    // Each summary is built once per index and then reused, since the rating needs a whole
    // snapshot. A change to the hero or to a preset therefore shows only after show() with
    // refresh, or reset(), has emptied the store.
    Held &kept = held(host);
    if (auto it = kept.loadouts.find(index); it != kept.loadouts.end())
        return it->second;
    Loadout out;
    // The slots in use now are the starting point. A preset replaces the skills and the spirits
    // separately, so one that lacks either list shows the present slots for that part.
    List skills = json::list(game.state(), "skill_slots");
    List spirits = json::list(json::rec(game.state(), "bound_lanterns"), "slots");
    // An index outside the presets, such as CURRENT, takes the name of the current loadout and
    // keeps those slots.
    if (index >= 0 && index < battle_presets::COUNT) {
        out.name = fill(arena_tr(host, PRESET_NAME), {battle_presets::NAMES[size_t(index)]});
        const List &presets = json::list(battle_presets::view(game.state()), "presets");
        if (size_t(index) < presets.size() && presets[size_t(index)].is_object()) {
            const Dict &preset = presets[size_t(index)].get_object();
            if (const Value *s = preset.if_contains("skills"); s && s->is_array())
                skills = s->get_array();
            if (const Value *s = preset.if_contains("spirits"); s && s->is_array())
                spirits = s->get_array();
        }
    } else {
        out.name = arena_tr(host, CURRENT_LOADOUT);
    }
    for (const Value &v : skills)
        if (v.is_string() && !v.get_string().empty())
            out.skills.emplace_back(v.get_string());
    out.spirit = spirit_picture(host, game, spirits);
    // The rating comes from a snapshot of the same index and not from the two lists above, which
    // serve only the pictures.
    out.power = ac::rating(arena_snapshot::build(game, index));
    return kept.loadouts.emplace(index, std::move(out)).first->second;
}

// Turns a summary into picture paths, skills first and the spirit last. Skills that have no table
// entry or no picture are left out.
std::vector<std::string> loadout_icons(ScreenHost &host, const Loadout &summary) {
    std::vector<std::string> out;
    const GameState *game = host.session().game();
    const ContentDB *db = host.session().db();
    ResourceCache *files = host.tree() ? host.tree()->service<ResourceCache>() : nullptr;
    for (const std::string &id : summary.skills) {
        // The limit holds for skills only. The spirit is added after the loop, so the result can
        // be one longer than MAX_ICONS.
        if (out.size() >= MAX_ICONS)
            break;
        // Only a skill of the table names a picture.
        if (!db || !db->skills.contains(id))
            continue;
        // The path is looked up in the loaded game's own data when there is one, and in the
        // session's table otherwise.
        if (std::string path = summon_reveal::skill_icon_path(game ? game->data().get() : db, files, id);
            !path.empty())
            out.push_back(std::move(path));
    }
    if (!summary.spirit.empty())
        out.push_back(summary.spirit);
    return out;
}

// The current loadout comes first and is offered even when no preset is filled, so the picker has
// at least one row.
std::vector<int64_t> picker_choices(const GameState &game) {
    std::vector<int64_t> out{arena_snapshot::CURRENT};
    for (int64_t i = 0; i < battle_presets::COUNT; ++i)
        if (arena_game::preset_filled(game, i))
            out.push_back(i);
    return out;
}

// The window.

void show(ScreenHost &host, bool refresh) {
    // Every way into the window and every redraw ends here. A refresh drops the loadout summaries,
    // asks for the owned cosmetics again and, on the FIGHT tab, asks for new rivals. Without it
    // the window is drawn from what Held already has.
    OnlineSocial *social = social_of(host);
    Held &kept = held(host);
    if (refresh)
        kept.loadouts.clear();
    // The warmer is made once, as soon as there is a clock, and stays in Held. Redraws use the
    // same one, so what it remembers is not lost with the window.
    if (!kept.warmer && host.session().services().clock)
        kept.warmer.emplace(*host.session().services().clock);
    if (kept.warmer && social) {
        const function_warm::Social warm{social->sync() ? social->sync()->backend() : nullptr,
                                         social->signed_in()};
        kept.warmer->warm(&warm, "arenaFight", Dict{});
    }
    const bool signed_in = social && social->signed_in();
    ScreenHost *h = &host;
    const NodeRef alive(&host);
    if (refresh && signed_in) {
        // Ownership is noted before the request and compared afterwards, so the shop is redrawn
        // only when one of the two cosmetics has changed. That redraw passes false and does not
        // reach this block again.
        const bool garb = ac::owns_cosmetic(*social, "arena_garb");
        const bool frame = ac::owns_cosmetic(*social, "arena_frame");
        ac::refresh_owned(social, [h, alive, social, garb, frame](bool) {
            if (!alive || held(*h).tab != SHOP_TAB || !parts::window_box(*h))
                return;
            if (ac::owns_cosmetic(*social, "arena_garb") != garb ||
                ac::owns_cosmetic(*social, "arena_frame") != frame)
                arena_reopen_later(*h, false);
        });
    }

    dk::Lobby lobby = dk::lobby_page(host, TITLE, WINDOW, BACKDROP, 0.5f);
    if (!lobby.box)
        return;
    VBoxContainer &box = *lobby.box;
    box.add_theme_constant_override("separation", 12);
    arena_help_button(host);
    if (!signed_in) {
        parts::note(host, box, SIGN_IN, "ArenaSignIn");
        // The dressing comes last on this path as on the full one, because it works on the
        // finished window.
        arena_dress(host);
        return;
    }

    const std::optional<Dict> &view = kept.view;
    auto *chips = box.make_child<HBoxContainer>("ArenaChips");
    chips->add_theme_constant_override("separation", 8);
    chips->add_child(parts::chip(
        host, POINTS, view ? std::to_string(bounded(view->if_contains("points"), 0, INT64_MAX / 2)) : "-",
        ui_kit::GOLD, "Arena points"));
    // The row was empty until now, so child 0 is the points chip just added.
    chips->child(0)->set_name("ArenaPointsChip");
    auto place = parts::chip(host, TROPHY, kept.place > 0 ? fill("#%d", {kept.place}) : "-", ui_kit::BONE,
                             "Your rank");
    place->set_name("ArenaPlaceChip");
    // Taken before the chip moves into the row, so the ranking answer below can find it, or see
    // that it is gone.
    const NodeRef place_ref(place.get());
    chips->add_child(std::move(place));
    auto coins = parts::chip(
        host, COIN,
        view ? BigNumber::short_text(double(bounded(view->if_contains("coins"), 0, INT64_MAX / 2))) : "-",
        ui_kit::BONE, "Arena coins");
    coins->set_name("ArenaCoinsChip");
    chips->add_child(std::move(coins));

    wk::tab_bar(host, box, {"FIGHT", "SHOP", "RANKING"}, kept.tab,
                [h](int i) {
                    // A change of tab draws the whole window again. It asks the server only when
                    // FIGHT is opened with no view held, so moving between tabs keeps the same
                    // rivals.
                    Held &k = held(*h);
                    k.tab = std::clamp(i, 0, 2);
                    show(*h, k.tab == FIGHT_TAB && !k.view);
                },
                {"ArenaTabFight", "ArenaTabShop", "ArenaTabRanking"});

    // Asked for at every drawing, whichever tab is open. The rank goes into Held as well as into
    // the chip: if a redraw has replaced the chip meanwhile, the next drawing takes the stored
    // number. A place of 0, or none at all, shows as "-".
    ac::fetch_ranking(social, [h, alive, place_ref](const Dict &answer) {
        if (!alive)
            return;
        Held &k = held(*h);
        k.place = bounded(answer.if_contains("place"), 0, ac::BOARD_LIMIT);
        if (auto *chip = place_ref.as<Control>())
            parts::set_chip(*chip, k.place > 0 ? fill("#%d", {k.place}) : "-");
    });

    if (kept.tab == SHOP_TAB)
        parts::shop_tab(host, social, box);
    else if (kept.tab == RANKING_TAB)
        parts::ranking_tab(host, social, box);
    else
        arena_fight_tab(host, social, box, refresh || !kept.view);
    arena_dress(host);
}

void _sides_help(ScreenHost &host) {
    VBoxContainer *box = help_layer::open(host, arena_tr(host, TITLE), "ArenaSidesHelp");
    if (!box)
        return;
    wk::rule_line(*box, wk::Icon(SIDE_ICONS[0]),
                  arena_tr(host, "Offence: you fight with this when you attack others."));
    wk::rule_line(*box, wk::Icon(SIDE_ICONS[1]),
                  arena_tr(host, "Defence: others fight this when they attack you."));
    help_layer::finish(host, *box, "ArenaSidesHelpOk");
}

// Lists the loadouts for one side, with the one in use marked. A pick is stored and leads back to
// the arena, and going back returns there without a change.
void _picker(ScreenHost &host, int side) {
    GameState *game = host.session().game();
    OnlineSocial *social = social_of(host);
    if (!game)
        return;
    const int s = std::clamp(side, 0, 1);
    const std::array<int64_t, 2> pair = arena_game::presets(social, *game);
    VBoxContainer *box = wk::window(host, SIDE_NAMES[size_t(s)], PICKER);
    if (!box)
        return;
    ScreenHost *h = &host;
    // The picker takes over from the arena window, so going back has to build that window again.
    host.modals().set_modal_back([h] { show(*h, false); });
    for (int64_t index : picker_choices(*game)) {
        const Loadout &summary = loadout(host, *game, index);
        const bool chosen = pair[size_t(s)] == index;
        auto button = std::make_unique<Button>("ArenaPick" + std::to_string(index));
        button->set_custom_minimum_size({0, 76});
        button->set_h_size_flags(EXPAND_FILL);
        flow_chrome_kit::dress_row_button(*button, chosen, 0);
        if (chosen)
            button_states::one_look(*button, ui_kit::edged(wk::ROW_READY_BG, wk::ROW_READY_EDGE, 2, 8));
        button->set_meta("chosen", Value(chosen));
        auto *line = button->make_child<HBoxContainer>("ArenaPickLine");
        line->set_anchors_preset(LayoutPreset::FullRect);
        line->set_offsets(Sides(12, 0, -12, 0));
        line->set_mouse_filter(MouseFilter::Ignore);
        line->add_theme_constant_override("separation", 8);
        auto name =
            ui_kit::plain_label(host, summary.name, ui_kit::FONT_BODY, chosen ? ui_kit::GOLD : ui_kit::BONE);
        name->set_name("ArenaPickName");
        name->set_custom_minimum_size({150, 0});
        name->set_autowrap(TextWrap::WordSmart);
        dk::fit(*name, summary.name, 150, ui_kit::FONT_BODY, ui_kit::FONT_BADGE);
        line->add_child(std::move(name));
        auto icons = icons_row(host, summary, 28);
        icons->set_h_size_flags(EXPAND_FILL);
        line->add_child(std::move(icons));
        auto power =
            parts::chip(host, POWER, BigNumber::short_text(summary.power), ui_kit::BONE, "Power", 110);
        // The chip sits on top of the button and would otherwise take the presses meant for the
        // row.
        power->set_mouse_filter(MouseFilter::Ignore);
        line->add_child(std::move(power));
        // Both presets are set together, so the side that is not being picked must be passed on as
        // it was. With attack 0 and defence 1, picking 2 for the defence sends 0 and 2.
        const int64_t other = pair[size_t(1 - s)];
        button->pressed.connect([h, social, s, index, other] {
            const int64_t atk = s == 0 ? index : other;
            const int64_t def = s == 0 ? other : index;
            ac::set_presets(social, atk, def);
            // With refresh the summaries are built anew, and the FIGHT tab asks for rivals again
            // under the new pair.
            show(*h, true);
        });
        box->add_child(std::move(button));
    }
    parts::note(host, *box, PRESETS_NOTE, "ArenaPresetsNote");
    HBoxContainer *row = dk::centered_row(*box, "ArenaSettingsRow");
    auto settings = widgets::small_button(
        host.kit(), "BATTLE SETTINGS", [h] { screen_registry::open(*h, "battle_presets", {.z = 0}); }, false,
        220, 52);
    settings->set_name("ArenaBattleSettings");
    row->add_child(std::move(settings));
}

// Asks the server for the fight and then plays its answer as a duel. The busy flag, shared with
// _buy, keeps a second press from sending another request before the first is answered.
void _fight(ScreenHost &host, const Dict &rival) {
    Held &kept = held(host);
    if (kept.busy)
        return;
    GameState *game = host.session().game();
    if (!game)
        return;
    // Tested before the request goes out, because the server counts the fight even if the field
    // cannot show it. It also has to come before the busy flag is set, since returning afterwards
    // would leave the flag up.
    if (const std::string why = arena_duel::blocked_reason(*game); !why.empty()) {
        host.feedback()._toast_message(arena_tr(host, why));
        return;
    }
    OnlineSocial *social = social_of(host);
    kept.busy = true;
    ScreenHost *h = &host;
    const NodeRef alive(&host);
    ac::fight(social, json::text(rival, "id"), [h, alive, rival](const Dict &answer) {
        if (!alive)
            return;
        Held &after = held(*h);
        after.busy = false;
        if (!json::flag(answer, "ok")) {
            const std::string code = json::text(answer, "error_code");
            h->feedback()._toast_message(arena_tr(*h, ac::message(code)));
            // These two codes mean that the rivals on screen no longer serve, so new ones are
            // requested. Other failures only show the message and leave the window alone.
            if (code == "offer_expired" || code == "not_ready")
                show(*h, true);
            return;
        }
        // The fight has changed the points, the coins and the fights left, so the old view is
        // dropped and the next drawing of the FIGHT tab asks again.
        after.view.reset();
        Dict reply = answer;
        // The look of a bot is worked out here from the rival record and put into the answer, so
        // the duel gets the same look as the row that was pressed. Other rivals keep what the
        // server sent.
        if (json::flag(rival, "bot"))
            if (Value *them = reply.if_contains("them"); them && them->is_object())
                them->get_object()["look"] = ac::bot_look(rival);
        // The game is fetched again and not captured, since it may have been replaced or closed
        // while the request was out.
        GameState *game = h->session().game();
        const bool started = game && json::flag(arena_duel::start(*game, reply), "ok");
        h->modals()._close_modal();
        if (started) {
            h->routes()._navigate(0);
            return;
        }
        // The field was left while the fight was out: the server counted it, so the result shows now.
        Dict payload;
        // Everything but the log is copied for the result sheet. Only the winner is needed from
        // it, and side "a" is this player.
        for (const auto &entry : reply)
            if (entry.key() != "log")
                payload[entry.key()] = entry.value();
        payload["won"] = json::text(json::rec(reply, "log"), "winner") == "a";
        show_result(*h, payload);
    });
}

// The duel's end.

void on_result(ScreenHost &host, const ArenaResultEvent &result) {
    // Takes the outcome of a played duel. The event's own flag overwrites a "won" that the result
    // may already carry, so the sheet agrees with what was seen.
    log_line::info("ARENA_RESULT", result.success ? "won" : "lost");
    Dict payload = result.result;
    payload["won"] = result.success;
    show_result(host, payload);
}

void show_result(ScreenHost &host, const Dict &payload) {
    // The view is dropped here as well, so that closing the sheet cannot bring back the rivals and
    // counts from before the fight.
    held(host).view.reset();
    // The sheet is built now, while the payload is at hand, and moved into the callback, which
    // shows it after the battle's closing beat.
    ResultSheet sheet = result_sheet(host, payload);
    const NodeRef alive(&host);
    ScreenHost *h = &host;
    host.battle()._after_battle_beat(json::flag(payload, "won"),
                                     [alive, h, sheet = std::move(sheet)]() mutable {
                                         if (alive)
                                             reward_reveal::present(*h, std::move(sheet));
                                     });
}

// Turns the answer into the common victory or defeat sheet. The amounts are bounded, so a missing
// one reads as 0.
ResultSheet result_sheet(ScreenHost &host, const Dict &payload) {
    ResultSheet sheet;
    const bool won = json::flag(payload, "won");
    sheet.outcome = won ? "victory" : "defeat";
    sheet.name = "arena_result";
    const int64_t coins = bounded(payload.if_contains("coins_gained"), 0, 1000000);
    sheet.rewards.push_back(Dict{{"type", "arena_coin"}, {"icon", COIN}, {"amount", double(coins)}});
    const int64_t delta = bounded(payload.if_contains("delta"), -1000000, 1000000);
    // The plus sign has to be added, while a minus comes with the number: 12 gives "+12", -8 gives
    // "-8" and 0 gives "+0".
    sheet.badge = arena_tr(host, "Points") + " " + (delta >= 0 ? fill("+%d", {delta}) : fill("%d", {delta}));
    // The second name is the rival's. It is filtered before it is shown, and with fewer than two
    // names the line stays empty.
    const List &names = json::list(payload, "names");
    if (names.size() >= 2 && names[1].is_string())
        sheet.sub = social_rules::filter_text(std::string(names[1].get_string()));
    sheet.sub_is_name = true;
    ScreenHost *h = &host;
    sheet.owner = NodeRef(&host);
    // Closing the sheet leads back to the arena with a refresh, which brings new totals and rivals
    // on the FIGHT tab.
    sheet.on_close = [h] { show(*h, true); };
    return sheet;
}

// Brings the battle screen in line with whether a duel is running. It compares before it changes
// the plate or the HUD, so it can be called again and again without building a second HUD.
void sync_hud(ScreenHost &host) {
    Control *space = host.battle().battle_space();
    if (!space)
        return;
    const GameState *game = host.session().game();
    const bool duel = game && arena_duel::active(*game);
    // Visible while a duel runs, or hidden without one, is the wrong state, and only then is the
    // plate switched.
    if (Node *plate = space->find("BattleStageOverlay", false))
        if (auto *c = dynamic_cast<Control *>(plate); c && c->is_visible() == duel)
            c->set_visible(!duel);
    arena_fade(space->find("BattleGoldReadout"), duel, false);
    arena_fade(space->find("AdGoldPill"), duel, false);
    // This button also gives up its touches while hidden, so an unseen press cannot reach it
    // during a duel. The two gold displays above keep their touch setting.
    arena_fade(host.find("PowerSavingButton"), duel, true);
    if (EncounterPresentation *encounter = arena_encounter(host))
        encounter->hide_gain_feed = duel;

    Node *hud = space->find(ArenaDuelHud::NAME, false);
    if (duel && !hud) {
        // The HUD joins the battle space first and is built afterwards, so it already has its
        // parent when it makes its parts.
        ArenaDuelHud *made = space->add(std::make_unique<ArenaDuelHud>(host));
        made->build();
    } else if (!duel && hud) {
        // Freed at the end of the frame: this update may run while the HUD's own frame work is
        // still listed.
        space->remove_child_later(hud);
    }
}

// Samples.

namespace {

// Opens the window on sample data for the three functions below, each of which only picks the tab.
void arena_sample(ScreenHost &host, int tab) {
    OnlineSocial *social = leaderboard_ui::sample_social(host);
    CloudSync *cloud = social ? social->sync() : nullptr;
    // The sample's store plays a player the arena lets in: switched on, with an online name.
    if (auto *home = cloud ? dynamic_cast<Mock *>(cloud->backend()) : nullptr; home && cloud->signed_in()) {
        // The stored settings are read first and written back with one key changed, so the others
        // stay as they are.
        Dict config = home->store().get("config/app").value_or(Dict{});
        config["arena"] = true;
        home->store().put("config/app", config);
        if (home->profile_name().empty())
            home->store().put("users/" + home->uid, Dict{{"profile", Dict{{"name", "Cinder"}}}});
        // The switch is set on the running client too, on a copy of its features, so the rest of
        // them keep their values.
        Dict features = cloud->features();
        features["arena"] = true;
        cloud->set_features(features);
    }
    // The tab has to be set before show(), which reads it to decide what to draw.
    held(host).tab = tab;
    show(host, true);
}

} // namespace

void show_fight_sample(ScreenHost &host) {
    arena_sample(host, FIGHT_TAB);
}

void show_shop_sample(ScreenHost &host) {
    arena_sample(host, SHOP_TAB);
}

void show_ranking_sample(ScreenHost &host) {
    arena_sample(host, RANKING_TAB);
}

} // namespace arena_ui
