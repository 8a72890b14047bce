/*
 * Rebuilds the hero profile window from the current game state on each call of `show`, which picks
 * one of three builders by tab index. The builders fill the window's box and give the buttons
 * callbacks that hold the host, and fetch the game from the session again when tapped. A rename,
 * garb or frame change hands its answer to `profile_after`, which refreshes the HUD and calls
 * `show` on the tab the action came from. No state is kept here between two calls, so a change
 * shows once the window is built again.
 */
#include "screens/equipment/hero_profile_ui.h"

#include "base/format.h"
#include "companions/witness_support.h"
#include "engine/canvas_item.h"
#include "engine/containers.h"
#include "engine/text_field.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "game/hero_stat_record.h"
#include "game/name_choice.h"
#include "growth/portrait_frames.h"
#include "growth/wardens_garb.h"
#include "presentation/atlas_battle_view.h"
#include "presentation/companion_party_view.h"
#include "presentation/hero_portrait.h"
#include "presentation/portrait_frames_view.h"
#include "ui/host_battle.h"
#include "ui/host_feedback.h"
#include "ui/host_routes.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/screen_host.h"
#include "ui/screen_pass.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <cmath>

namespace hero_profile_ui {

namespace {

// Both grids halve this, so garbs and frames stand three to a row.
constexpr int PROFILE_COLUMNS = 6;

// Makes a centred, word-wrapped label and returns it unattached, so the caller has to add it to a
// box. `near` is just passed on to the label kit; `name` is the node's name, not its text.
std::unique_ptr<Label> profile_text(const Node &near, const std::string &text, int size, Color color,
                                    const char *name) {
    auto label = ui_kit::label(near, text, size, color, 3);
    label->set_name(name);
    label->set_horizontal_alignment(TextAlign::Center);
    label->set_autowrap(TextWrap::Word);
    return label;
}

// An action of a tab: its answer's message when it fails, then the window again on that tab.
void profile_after(ScreenHost &host, const Dict &result, int tab) {
    const bool ok = json::flag(result, "ok");
    host.feedback().play_ui_cue(ok ? "upgrade" : "error");
    // Success is told by the cue and the rebuilt window alone; its message, if there is one, is
    // dropped.
    if (!ok && !json::text(result, "message").empty())
        host.feedback()._toast_message(json::text(result, "message"));
    // `show` comes last because it reads the state the action has already changed and replaces the
    // content the tapped button belongs to.
    host.session().clear_page_signature();
    host.session()._update_hud();
    show(host, tab);
}

// Lays two layers into one fixed-height control: the backdrop first, then the hero, so the hero is
// drawn over it. The whole stage ignores the mouse, as it has nothing to tap.
void build_stage(ScreenHost &host, VBoxContainer &box, const std::string &gender) {
    auto *stage = box.make_child<Control>("WardrobeDais");
    stage->set_custom_minimum_size({0, STAGE_HEIGHT});
    // The hero is placed by anchors and offsets, not by a container, so clipping is what keeps it
    // from drawing outside the stage.
    stage->set_clip_contents(true);
    stage->set_mouse_filter(MouseFilter::Ignore);
    // Without the picture a flat brown floor takes its place. Both carry the name `WardrobeStage`,
    // so a search by name finds whichever was made.
    if (TextureRef backdrop = widgets::hud_picture(host.kit(), STAGE)) {
        auto *back = stage->make_child<TextureRect>("WardrobeStage");
        back->set_texture(backdrop);
        back->set_ignore_texture_size(true);
        back->set_stretch_mode(StretchMode::KeepAspectCentered);
        back->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        back->set_mouse_filter(MouseFilter::Ignore);
    } else {
        auto *floor = stage->make_child<ColorRect>("WardrobeStage", Color::bytes(0x2a, 0x20, 0x18));
        floor->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        floor->set_mouse_filter(MouseFilter::Ignore);
    }
    // The hero stands on the dais: its feet at the dais point's share of the stage.
    const float height = std::min(STAGE_HEIGHT - 40, 96 * HERO_ON_DAIS);
    // The height above is capped at 300 - 40 = 260, however large `HERO_ON_DAIS` is.
    auto hero = _hero(host, gender, "south-east", height);
    // The four anchors meet in one point, halfway across and `DAIS.y / 300` of the way down. The
    // divisor is a literal, so the share stays the same if `STAGE_HEIGHT` changes.
    hero->set_anchors(Sides(0.5f, DAIS.y / 300.0f, 0.5f, DAIS.y / 300.0f));
    // The offsets make a square around that point. At height 260 they are -130, -240, 130 and 20:
    // 260 each way, with the lower edge 20 below the dais point.
    hero->set_offsets(Sides(-height / 2, -height + 20, height / 2, 20));
    stage->add_child(std::move(hero));
}

// "mara_warden" reads "Mara Warden".
std::string profile_title(std::string_view key) {
    std::string out;
    bool start = true;
    for (char c : key) {
        if (c == '_') {
            out += ' ';
            start = true;
            continue;
        }
        // `start` is true at the beginning and after an underscore. Just a to z are raised, so
        // digits, capitals and other bytes pass unchanged: "x_2b" gives "X 2b", because the digit
        // has already used up the start.
        out += start && c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
        start = false;
    }
    return out;
}

// The joined companions as the fight shows them: each in the actor it wears, with its first idle
// frame when the sheet is packaged. Without the battle's party (or any actor of the companion
// packaged) the companion is named by itself.
void build_companions(ScreenHost &host, VBoxContainer &box, GameState &game) {
    // The cast gives null for a missing view as well as for one of another class, and a party that
    // is not ready counts as none. Both cases lead to the plain names below.
    auto *view = dynamic_cast<AtlasBattleView *>(host.battle().battle_view());
    CompanionPartyView *party = view && view->companion_party.ready ? &view->companion_party : nullptr;
    // The row is built loose and joins the box only if a companion was put in it; otherwise it is
    // dropped on return and one line of text stands in for it.
    auto row = std::make_unique<HBoxContainer>("ProfileCompanions");
    row->add_theme_constant_override("separation", 12);
    row->set_alignment(BoxAlign::Center);
    row->set_mouse_filter(MouseFilter::Ignore);
    for (const witness_support::Definition &d : witness_support::DEFINITIONS) {
        if (!witness_support::joined(game.state(), d.id))
            continue;
        const std::string actor = party ? party->worn_actor(game.state(), d.id) : std::string();
        auto *cell = row->make_child<VBoxContainer>(fill("ProfileCompanion_%s", {std::string(d.id)}));
        cell->set_meta("actor", actor.c_str());
        cell->set_mouse_filter(MouseFilter::Ignore);
        // `actor` can be non-empty only when `party` is set, so `party` needs no null test of its
        // own here. The same holds for the texture lookup, which runs only with a `sheet`.
        const CompanionPartyView::ActorRow *sheet = actor.empty() ? nullptr : party->actor_row(actor);
        if (TextureRef art = sheet ? party->texture(actor) : TextureRef()) {
            const CompanionPartyView::Clip *idle = sheet->clip("idle");
            auto *figure = cell->make_child<TextureRect>("CompanionFigure");
            figure->set_texture(art);
            // The region is the first cell of the idle row, or of row 0 when the sheet has no such
            // clip. With cells 64 high and idle in row 2 it starts at x 0, y 128.
            figure->set_region(Rect2({0, float(idle ? idle->row : 0) * sheet->cell.y}, sheet->cell));
            figure->set_ignore_texture_size(true);
            figure->set_stretch_mode(StretchMode::KeepAspectCentered);
            // Nearest filtering keeps the pixels hard-edged when the cell is scaled to the 72
            // square.
            figure->set_filter(CanvasItem::FilterMode::Nearest);
            figure->set_custom_minimum_size({72, 72});
            figure->set_h_size_flags(SizeFlags{Place::Center, false});
            figure->set_mouse_filter(MouseFilter::Ignore);
        }
        // The actor's name is preferred to the companion's id, and the label is added whether or
        // not a figure was drawn.
        cell->add_child(profile_text(host, profile_title(actor.empty() ? d.id : std::string_view(actor)),
                                     ui_kit::FONT_SMALL, ui_kit::BONE, "CompanionName"));
    }
    if (row->child_count() == 0) {
        box.add_child(profile_text(host, "No companions at your side yet.", ui_kit::FONT_SMALL, ui_kit::MUTED,
                                   "ProfileCompanionsNone"));
        return;
    }
    box.add_child(
        profile_text(host, "At your side", ui_kit::FONT_SMALL, ui_kit::MUTED, "ProfileCompanionsTitle"));
    box.add_child(std::move(row));
}

void build_profile(ScreenHost &host, VBoxContainer &box, GameState &game) {
    const std::string gender = hero_portrait::gender_of(game.state());
    build_stage(host, box, gender);
    const Dict &profile = json::rec(game.state(), "player_profile");
    const std::string name = json::text(profile, "nickname", "Hero");
    box.add_child(profile_text(host, name, ui_kit::FONT_HEADER, ui_kit::GOLD, "ProfileName"));
    box.add_child(profile_text(host, fill("Level %d", {json::whole(game.state(), "level", 1)}),
                               ui_kit::FONT_BODY, ui_kit::BONE, "ProfileLevel"));
    // The stats are taken once and rounded to whole numbers for display; the game's own values are
    // not touched.
    const HeroStats stats = game.hero_stats();
    window_kit::stat_grid(box, {{"Attack", window_kit::fmt_num(std::round(stats.attack))},
                                {"Health", window_kit::fmt_num(std::round(stats.health))},
                                {"Defense", window_kit::fmt_num(std::round(stats.defense))}})
        ->set_name("ProfileStats");
    build_companions(host, box, game);

    // The box owns the field. The RENAME callback keeps this bare pointer, so it must not run
    // after the box's content is gone.
    auto *field = box.make_child<TextField>("RenameField");
    field->set_max_length(16);
    field->set_placeholder("New name");
    field->set_custom_minimum_size({0, ui_kit::CONTROL});
    // Whatever is not "female" is offered "female", so the button has a target even for an
    // unexpected value.
    const std::string other = gender == "female" ? "male" : "female";
    window_kit::action_row(
        host, box,
        {{"RENAME",
          [&host, field] {
              // The text is copied at the tap and the confirm callback holds the copy, so the
              // field need not outlive the opening of the confirm window.
              const std::string wanted = field->text();
              // This cost serves the question alone. `choose_name` is not given it, so a change of
              // price between tap and confirm does not travel through here.
              const int64_t cost = name_choice::next_cost(*host.session().game(), false);
              _rename_confirm(host, wanted, cost, [&host, wanted] {
                  name_choice::choose_name(*host.session().game(), wanted, false,
                                           [&host](const Dict &answer) { profile_after(host, answer, 0); });
              });
          },
          "ProfileRename", true},
         {"CHANGE BODY", [&host, other] { host.routes()._change_gender(other, [&host] { show(host, 0); }); },
          "ProfileBody"}});
}

// Lists the plain look and then the garbs of the game's data, one cell each with name, bonus lines
// and a button. The rank is a garb's identity here: it decides ownership, the worn mark and what
// the tap sends.
void build_appearance(ScreenHost &host, VBoxContainer &box, GameState &game) {
    const int64_t worn = hero_portrait::worn_garb(game);
    auto *grid = box.make_child<GridContainer>("GarbGrid");
    grid->set_columns(PROFILE_COLUMNS / 2);
    grid->add_theme_constant_override("h_separation", 8);
    grid->add_theme_constant_override("v_separation", 8);
    grid->set_h_size_flags(SizeFlags{Place::Center, false});
    List garbs = wardens_garb::listed(game.data().get());
    // The plain look comes first: it is always owned.
    garbs.insert(garbs.begin(), Dict{{"rank", 0}, {"name", "Plain"}});
    // Entries that are not objects are passed over without leaving an empty cell in the grid.
    for (const Value &v : garbs) {
        if (!v.is_object())
            continue;
        const Dict &garb = v.get_object();
        const int64_t rank = json::whole(garb, "rank");
        auto *cell = grid->make_child<VBoxContainer>(fill("Garb_%d", {rank}));
        cell->add_child(
            profile_text(host, json::text(garb, "name"), ui_kit::FONT_SMALL, ui_kit::BONE, "GarbName"));
        for (const std::string &line : wardens_garb::bonus_lines(garb, &game))
            cell->add_child(profile_text(host, line, ui_kit::FONT_BADGE, ui_kit::GREEN, "GarbBonus"));
        // Rank 0 is the plain entry added above, so it skips the ownership test.
        const bool owned = rank == 0 || wardens_garb::owns(game, rank);
        // Being worn is tested before being owned. With rank 2 worn and rank 1 also owned, ranks 0
        // to 3 read "Wear", "Wear", "Equipped", "LOCKED".
        const char *caption = rank == worn ? "Equipped" : owned ? "Wear" : "LOCKED";
        auto wear = widgets::small_button(
            host.kit(), caption,
            [&host, rank] { profile_after(host, host.session().game()->set_worn_garb(rank), 1); }, owned,
            150);
        wear->set_name(fill("GarbWear_%d", {rank}));
        // This leaves the button live just for a garb that is owned and not already worn.
        wear->set_disabled(!owned || rank == worn);
        cell->add_child(std::move(wear));
    }
}

// Shows each choice as the hero's bust in that frame. There is no locked state as on the garb tab:
// whatever `choices` returns can be put on, except the frame already worn.
void build_frames(ScreenHost &host, VBoxContainer &box, GameState &game) {
    const std::string worn = portrait_frames::worn(game);
    const std::string gender = hero_portrait::gender_of(game.state());
    auto *grid = box.make_child<GridContainer>("FrameGrid");
    grid->set_columns(PROFILE_COLUMNS / 2);
    grid->add_theme_constant_override("h_separation", 8);
    grid->add_theme_constant_override("v_separation", 8);
    grid->set_h_size_flags(SizeFlags{Place::Center, false});
    for (const std::string &id : portrait_frames::choices(game)) {
        // An empty id has no text for a node name, so "none" is used there. The callback below
        // captures `id`, not `key`, so `wear` still receives the empty string.
        const std::string key = id.empty() ? "none" : id;
        auto *cell = grid->make_child<VBoxContainer>(fill("Frame_%s", {key}));
        std::unique_ptr<Control> face = portrait_frames_view::framed_bust(host, gender, id, 72);
        face->set_h_size_flags(SizeFlags{Place::Center, false});
        cell->add_child(std::move(face));
        cell->add_child(profile_text(host, portrait_frames::display_name(id), ui_kit::FONT_SMALL,
                                     ui_kit::BONE, "FrameName"));
        const bool on = id == worn;
        auto wear = widgets::small_button(
            host.kit(), on ? "Equipped" : "Wear",
            [&host, id] { profile_after(host, portrait_frames::wear(*host.session().game(), id), 2); }, !on,
            150);
        wear->set_name(fill("FrameWear_%s", {key}));
        wear->set_disabled(on);
        cell->add_child(std::move(wear));
    }
}

} // namespace

TextureRef _hero_texture(ScreenHost &host, std::string_view gender, std::string_view facing, float height) {
    // Painted at twice the size it shows, so the figure keeps its edges on the larger screens.
    const int side = int(std::ceil(std::max(0.0f, height) * 2));
    return hero_portrait::body(host, gender, facing, Vec2i(side, side));
}

std::unique_ptr<Control> _hero(ScreenHost &host, std::string_view gender, std::string_view facing,
                               float height) {
    TextureRef painted = _hero_texture(host, gender, facing, height);
    // The bust gets the same node name as the body, so callers can look up `DaisHero` in either
    // case. The "figure" mark below is set here on the full body only.
    if (!painted) {
        auto figure = hero_portrait::bust_rect(host, gender, height);
        figure->set_name("DaisHero");
        return figure;
    }
    auto figure = std::make_unique<TextureRect>("DaisHero");
    figure->set_texture(std::move(painted));
    figure->set_ignore_texture_size(true);
    figure->set_stretch_mode(StretchMode::KeepAspectCentered);
    figure->set_filter(CanvasItem::FilterMode::Nearest);
    figure->set_custom_minimum_size({height, height});
    figure->set_mouse_filter(MouseFilter::Ignore);
    figure->set_meta("figure", "body");
    // A figure on a stage, not an icon: no tile behind it and no crop.
    figure->set_meta(screen_pass::NO_TILE_BACKING, true);
    figure->set_meta(screen_pass::ICON_FILL_OFF, true);
    return figure;
}

void show(ScreenHost &host, int tab) {
    // Without a game or with an empty state the call leaves before opening a window, so the
    // builders can take the game by reference.
    GameState *game = host.session().game();
    if (!game || game->state().empty())
        return;
    // An index out of range lands on the nearest tab: -1 opens the profile, 7 the frames.
    tab = std::clamp(tab, 0, 2);
    VBoxContainer *box = window_kit::window(host, "HERO PROFILE", NAME);
    // A tab switch is a full `show` with another index, so text typed into the rename field is not
    // carried over.
    auto tabs = ui_kit::tab_strip(
        {"Profile", "Appearance", "Frames"}, tab,
        {[&host] { show(host, 0); }, [&host] { show(host, 1); }, [&host] { show(host, 2); }});
    tabs->set_name("HeroProfileTabs");
    box->add_child(std::move(tabs));
    if (tab == 0)
        build_profile(host, *box, *game);
    else if (tab == 1)
        build_appearance(host, *box, *game);
    else
        build_frames(host, *box, *game);
}

void _rename_confirm(ScreenHost &host, const std::string &name, int64_t cost, std::function<void()> commit) {
    VBoxContainer *box = window_kit::window(host, "RENAME", "RenameConfirm");
    // A cost of 0 or less drops the price from the question.
    const std::string message =
        cost > 0 ? fill("Rename to %s for %d Diamonds?", {name, cost}) : fill("Rename to %s?", {name});
    // Confirming runs `commit` and nothing else here, so reopening the profile is up to `commit`.
    // An empty function is tested for because calling one would throw.
    window_kit::confirm(
        host, *box, message, "CONFIRM",
        [commit] {
            if (commit)
                commit();
        },
        "CANCEL", [&host] { show(host, 0); }, "RenameConfirmOk", "RenameConfirmCancel");
}

} // namespace hero_profile_ui
