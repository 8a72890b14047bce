/*
 * Draws the stage picker: one window lists the stages of a region, and a second one details a
 * single stage with its foe stats, rewards, waves and drops. show resolves the region through
 * region_place and builds a card for each stage that has a preview; tapping a card opens detail,
 * whose back action returns to show, while the MOVE button goes to select, which begins the stage
 * and leads to the battle route. Both windows read the same Dict from select_preview, and an empty
 * one means there is nothing to draw. Callbacks keep a raw host pointer and their own copies of
 * ids, so the host must outlive the windows. Widgets are handed to their parent with add, after
 * which only the returned pointer may be used.
 */
#include "screens/trials/stage_select_ui.h"
#include "combat/game_fight.h"

#include "base/format.h"
#include "combat/acc_dodge_pct.h"
#include "combat/combat_state.h"
#include "combat/element_affinity.h"
#include "combat/leader_actors.h"
#include "engine/containers.h"
#include "engine/translation.h"
#include "engine/tree.h"
#include "engine/ui.h"
#include "engine/widgets.h"
#include "equipment/equipment_collection.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "game/hero_stat_record.h"
#include "presentation/actor_manifest.h"
#include "presentation/actor_portrait.h"
#include "trials/stage_preview.h"
#include "ui/element_matchup_ui.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_routes.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/rarity_tones.h"
#include "ui/screen_content.h"
#include "ui/screen_host.h"
#include "ui/stat_icons.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace stage_select_ui {

namespace {

namespace wk = window_kit;

constexpr Color SELECT_BOSS_RIM = Color::bytes(0x8a, 0x3a, 0x2a);
constexpr Color SELECT_STRONG = Color::bytes(0x6f, 0xcf, 0x6a);
constexpr Color SELECT_WEAK = Color::bytes(0xe0, 0x7a, 0x6a);
// A modulate colour: the three channels drop to 40 percent while alpha stays 1, so a locked tile
// turns dark rather than see-through.
constexpr Color SELECT_GREYED{0.4f, 0.4f, 0.4f, 1.0f};
// A drop cell is as wide as its rate; three of them and the stage's tile and button keep a card inside
// a phone's safe area.
constexpr float SELECT_CHIP_ICON = 48, SELECT_CELL_W = 88, SELECT_STAT_ICON = 36;
constexpr int SELECT_REGION_SPAN = 20; // stages of a generated region

// A picture when the texture is there, else the drawn skull, so a tile is never empty.
std::unique_ptr<Control> select_picture(ScreenHost &host, TextureRef texture, float px, const char *name) {
    // Last step of the picture fallback: the glyph is drawn by the kit and needs no texture, so
    // this path works even when the skull's own picture could not be loaded.
    if (!texture) {
        auto glyph = widgets::hud_glyph(host.kit(), SKULL, px);
        glyph->set_name(name);
        glyph->set_mouse_filter(MouseFilter::Ignore);
        return glyph;
    }
    auto art = std::make_unique<TextureRect>(name);
    art->set_texture(std::move(texture));
    art->set_custom_minimum_size({px, px});
    // The texture's own size is ignored so that px alone decides the layout; otherwise a large
    // source picture would stretch its tile.
    art->set_ignore_texture_size(true);
    art->set_stretch_mode(StretchMode::KeepAspectCentered);
    art->set_filter(CanvasItem::FilterMode::Nearest);
    art->set_mouse_filter(MouseFilter::Ignore);
    return art;
}

// Shared frame for guardians and drops. px is the outer size, and the margin of 4 on each side
// takes 8 from it, so callers keep their content at least 8 smaller: a 48 icon goes into a 56
// frame.
std::unique_ptr<PanelContainer> select_frame(const char *name, Color rim, float px) {
    auto tile = std::make_unique<PanelContainer>(name);
    auto style = wk::_cell_style(wk::TILE_FILL, rim, 3);
    style->set_content_margins(Sides(4));
    tile->add_theme_stylebox_override("panel", style);
    tile->set_custom_minimum_size({px, px});
    tile->set_h_size_flags(SizeFlags{Place::Center, false});
    tile->set_v_size_flags(SizeFlags{Place::Center, false});
    tile->set_mouse_filter(MouseFilter::Pass);
    return tile;
}

// An icon by packaged path, the skull when the file is missing.
std::unique_ptr<Control> select_icon(ScreenHost &host, std::string_view path, float px, const char *name) {
    // An empty path skips the lookup and goes straight to the skull. If that picture is missing
    // too, select_picture receives null and draws the glyph, so the caller gets a control either
    // way.
    TextureRef texture = path.empty() ? nullptr : widgets::hud_picture(host.kit(), path);
    if (!texture)
        texture = widgets::hud_picture(host.kit(), SKULL);
    return select_picture(host, std::move(texture), px, name);
}

// The guardian of a stage: its portrait (the skull without one), a red rim for a boss, the stage
// number in the corner, greyed while locked.
std::unique_ptr<PanelContainer> guardian_tile(ScreenHost &host, const Dict &preview, int64_t number, float px,
                                              bool locked, bool number_badge) {
    // A boss is recognised only by a non-empty kind in the preview's boss record; a missing record
    // reads as an ordinary stage.
    const bool boss = !json::text(json::rec(preview, "boss"), "kind").empty();
    auto tile = select_frame("StageGuardian", boss ? SELECT_BOSS_RIM : wk::TILE_RIM, px);
    TextureRef portrait = actor_portrait::portrait(host, guardian_actor(host, number));
    if (!portrait)
        portrait = widgets::hud_picture(host.kit(), SKULL);
    // The 8 taken off px is the frame's margin of 4 on both sides, so the art fits without pushing
    // the tile wider than px.
    tile->add(select_picture(host, std::move(portrait), px - 8, "GuardianArt"));
    tile->set_meta("boss_rim", boss);
    // The list asks for the badge; the detail window does not, because its title already carries
    // the stage number.
    if (number_badge)
        wk::corner_badge(host, *tile, std::to_string(number));
    // The modulate is set on the tile itself and not on the art alone, so frame and portrait
    // darken together.
    if (locked)
        tile->set_modulate(SELECT_GREYED);
    return tile;
}

// The preview of a stage with its equipment drop, as the stage list shows it.
Dict select_preview(ScreenHost &host, int64_t number) {
    GameState *game = host.session().game();
    const ContentDB *db = host.session().db();
    // Callers take the empty Dict as "no such stage" and draw nothing, so a session without a game
    // or content needs no check of its own in stage_card.
    if (!game || !db)
        return {};
    const Dict equipment = game->stage_equipment_drop_preview(number);
    // Stays empty unless the drop is verified, eligible and names a type. The equipment answer is
    // passed on in each case, so for_stage still sees why there is no row.
    Dict row;
    if (json::text(equipment, "source_status") == "verified" && json::flag(equipment, "eligible"))
        if (const std::string type = json::text(equipment, "type_id"); !type.empty())
            row = game->part<EquipmentCollection>().definition(type); // its picture; nothing saved is read
    return stage_preview::for_stage(*db, number, equipment, row);
}

// A drop counts as equipment when it carries a rarity string, not by its item id. Framing, the
// grade text and the rarity caption all hang on this one test, so a drop without that string is
// shown as a plain item.
bool select_equipment(const Dict &drop) {
    const Value *rarity = drop.if_contains("rarity");
    return rarity && rarity->is_string();
}

// The items that open an inspection on tap. An id added here must be a type that the inspection
// window can show, since it is passed on unchanged.
bool select_inspectable(std::string_view item) {
    return item == "soul_splinter" || item == "element_stones" || item == "oath_sigil";
}

// Used by both the card's drop cells and the detail grid. For other items the cell gets no handler
// at all. The region is copied into the callback because the caller's string is gone by the time
// it runs.
void select_inspect_on_tap(Control &cell, const Dict &drop, ScreenHost &host, const std::string &region) {
    const std::string item = json::text(drop, "item");
    if (!select_inspectable(item))
        return;
    ScreenHost *h = &host;
    // Inspects the lower bound of the drop: a drop of 2 to 5 is opened with amount 2. The callback
    // leads back to the region's list, also when the inspection was opened from the detail window.
    wk::inspectable(cell, Dict{{"type", item}, {"amount", json::whole(drop, "amount_min")}},
                    [h, region] { show(*h, region); });
}

// One drop of a card: its icon (framed in the rarity's tone for equipment) over the rate.
std::unique_ptr<VBoxContainer> drop_cell(ScreenHost &host, const Dict &drop, const std::string &region) {
    auto cell = std::make_unique<VBoxContainer>("StageDrop_" + json::text(drop, "item"));
    cell->add_theme_constant_override("separation", 2);
    cell->set_custom_minimum_size({SELECT_CELL_W, 0});
    cell->set_mouse_filter(MouseFilter::Pass);
    const bool equipment = select_equipment(drop);
    const std::string rate = rate_text(rate_of(drop));
    // Equipment has its grade in front of the rate, since a card has no room for the separate
    // rarity caption of the detail window. With grade 3 the text reads G3 and then the rate.
    if (equipment) {
        const std::string rarity = json::text(drop, "rarity");
        auto frame = select_frame("DropTile", rarity_tones::tone(rarity), SELECT_CHIP_ICON + 8);
        frame->add(select_icon(host, json::text(drop, "icon"), SELECT_CHIP_ICON, "DropArt"));
        cell->add(std::move(frame));
        auto text = ui_kit::plain_label(host, fill("G%d %s", {json::whole(drop, "grade"), rate}),
                                        ui_kit::FONT_SMALL, ui_kit::BONE);
        text->set_name("DropRate");
        text->set_horizontal_alignment(TextAlign::Center);
        cell->add(std::move(text));
    } else {
        auto art = select_icon(host, json::text(drop, "icon"), SELECT_CHIP_ICON, "DropArt");
        art->set_h_size_flags(SizeFlags{Place::Center, false});
        cell->add(std::move(art));
        auto text = ui_kit::plain_label(host, rate, ui_kit::FONT_SMALL, ui_kit::BONE);
        text->set_name("DropRate");
        text->set_horizontal_alignment(TextAlign::Center);
        cell->add(std::move(text));
    }
    select_inspect_on_tap(*cell, drop, host, region);
    return cell;
}

// One stage of the list.
void stage_card(ScreenHost &host, Control &list, int64_t number, int64_t current, int64_t highest,
                const std::string &region) {
    const Dict preview = select_preview(host, number);
    // A stage without a preview gets no card, so the list can be shorter than the region's stage
    // numbers.
    if (preview.empty())
        return;
    const CardState state = card_state(number, current, highest);
    const bool locked = state == CardState::Locked;
    auto card = wk::row_card(state == CardState::Here ? "ready" : locked ? "done" : "");
    card->set_name("StageRow" + std::to_string(number));
    // The state is also kept as meta, so it can be read from the node without looking at style or
    // button text.
    card->set_meta("card_state", Value(state == CardState::Here ? "here" : locked ? "locked" : "move"));
    auto *line = card->make_child<HBoxContainer>("StageRowLine");
    line->add_theme_constant_override("separation", wk::ROW_GAP);
    line->set_mouse_filter(MouseFilter::Pass);
    line->add(guardian_tile(host, preview, number, CARD_TILE, locked, true));

    auto *text = line->make_child<VBoxContainer>("StageRowText");
    // The text column takes the spare width, which keeps the action buttons of all cards lined up
    // at the right edge.
    text->set_h_size_flags(EXPAND_FILL);
    text->set_mouse_filter(MouseFilter::Pass);
    auto title = ui_kit::plain_label(host, json::text(preview, "name"), ui_kit::FONT_BODY,
                                     locked ? ui_kit::MUTED : ui_kit::BONE);
    title->set_name("StageRowTitle");
    // Clipping lets a long name be cut off instead of widening the card and pushing the button out
    // of the row.
    title->set_clip_text(true);
    text->add(std::move(title));
    auto *chips = text->make_child<HBoxContainer>("StageRowChips");
    chips->add_theme_constant_override("separation", 6);
    chips->set_mouse_filter(MouseFilter::Pass);

    auto wave = std::make_unique<VBoxContainer>("StageWaveChip");
    wave->add_theme_constant_override("separation", 2);
    wave->set_custom_minimum_size({SELECT_CHIP_ICON + 16, 0});
    wave->set_mouse_filter(MouseFilter::Pass);
    wave->tooltip = fill(ui_kit::tr_text(host, "%d waves"), {json::whole(preview, "waves")});
    auto skull = select_icon(host, SKULL, SELECT_CHIP_ICON, "WaveSkull");
    skull->set_h_size_flags(SizeFlags{Place::Center, false});
    wave->add(std::move(skull));
    auto per_wave = ui_kit::plain_label(host, fill("×%d", {json::whole(preview, "enemies_per_wave")}),
                                        ui_kit::FONT_SMALL, ui_kit::BONE);
    per_wave->set_name("WaveCount");
    per_wave->set_horizontal_alignment(TextAlign::Center);
    wave->add(std::move(per_wave));
    chips->add(std::move(wave));
    // Entries that are not objects are passed over, as are drops that listed turns down; detail
    // applies the same two tests, so both views show the same drops.
    for (const Value &v : json::list(preview, "drops"))
        if (const Dict *drop = v.if_object(); drop && listed(*drop))
            chips->add(drop_cell(host, *drop, region));

    ScreenHost *h = &host;
    std::unique_ptr<Button> action;
    // Only the Move state gets a callback. The locked and current stages are given an empty one,
    // so the only way to select from this list is a stage that card_state allows.
    if (locked) {
        action = wk::action_button(host, "locked", {}, "LOCKED", {}, wk::ACTION_W, 64);
    } else if (state == CardState::Here) {
        action = wk::action_button(host, "claimed", {}, "HERE", {}, wk::ACTION_W, 64);
    } else {
        action = wk::action_button(
            host, "go", [h, number] { select(*h, number); }, "MOVE", {}, wk::ACTION_W, 64);
    }
    action->set_name("StageAction");
    action->accessible_name = state == CardState::Here ? "HERE" : "MOVE";
    action->set_v_size_flags(SizeFlags{Place::Center, false});
    line->add(std::move(action));

    // card is empty once it has been moved into the list, so the tap is attached through the
    // pointer that add returns. Locked cards get it too: their details can be read before they can
    // be entered.
    Control *placed = list.add(std::move(card));
    wk::tap_only(*placed, [h, number] { detail(*h, number); });
}

void region_pager(ScreenHost &host, VBoxContainer &box, const RegionPlace &place) {
    auto *row = box.make_child<HBoxContainer>("StageRegionPager");
    row->add_theme_constant_override("separation", 8);
    ScreenHost *h = &host;
    // Builds either arrow. An empty target means there is no neighbour on that side, and the
    // button is then disabled but still added, so the title stays centred. That matters because
    // show reads an empty id as the region of the current stage.
    auto side = [&](const char *name, const char *glyph, const std::string &to) {
        auto button = widgets::small_button(
            host.kit(), glyph, [h, to] { show(*h, to); }, false, 64, 56);
        button->set_name(name);
        button->set_disabled(to.empty());
        return button;
    };
    row->add(side("StageRegionPrev", "‹", place.previous));
    const ContentDB *db = host.session().db();
    const Dict region = db ? db->region(place.id) : Dict();
    std::string name = json::text(region, "name_en");
    // A region without an English name, or a session without content, is titled by its id, so the
    // pager is never blank.
    if (name.empty())
        name = place.id;
    auto title = ui_kit::plain_label(host, name, ui_kit::FONT_HEADER, ui_kit::GOLD);
    title->set_name("StageRegionTitle");
    title->set_h_size_flags(EXPAND_FILL);
    title->set_horizontal_alignment(TextAlign::Center);
    title->set_vertical_alignment(TextVAlign::Center);
    Label *shown = row->add(std::move(title));
    // Runs after add because it needs the label that now belongs to the row. It fits the name to a
    // width of 420, with the header size as upper and the small size as lower limit.
    ui_kit::fit_font(*shown, name, 420, ui_kit::FONT_HEADER, ui_kit::FONT_SMALL);
    row->add(side("StageRegionNext", "›", place.next));
}

// Plain ids only name a file.
bool select_plain_id(std::string_view id) {
    // Guards an id that becomes part of a file path: 1 to 64 ASCII letters, digits or underscores.
    // Slashes and dots are refused, so an id such as "../x" cannot lead out of the picture folder.
    // The explicit ranges do not depend on the locale, as isalnum would.
    return !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

// Adds the region's picture, or nothing at all: each missing piece ends the method before a node
// is made, so no empty strip is left in the window.
void region_art(ScreenHost &host, VBoxContainer &box, const std::string &region_id) {
    const ContentDB *db = host.session().db();
    FileSystem *pack = host.session().services().pack;
    if (!db || !pack)
        return;
    // A region that names a template borrows its picture, so several regions can share one file.
    // Otherwise the region's own id names it.
    std::string art = json::text(db->region(region_id), "template_region_id");
    if (art.empty())
        art = region_id;
    if (!select_plain_id(art))
        return;
    const std::string path = "assets/presentation/world/" + art + "_scene.png";
    if (!pack->exists(path))
        return;
    TextureRef texture = widgets::hud_picture(host.kit(), path);
    if (!texture)
        return;
    auto picture = std::make_unique<TextureRect>("StageRegionArt");
    picture->set_texture(std::move(texture));
    picture->set_custom_minimum_size({0, 160});
    picture->set_ignore_texture_size(true);
    // Covered scaling fills the whole strip of height 160 and lets the picture run over its edges;
    // the clipping on the next line is what cuts the surplus off.
    picture->set_stretch_mode(StretchMode::KeepAspectCovered);
    picture->set_clip_contents(true);
    picture->set_mouse_filter(MouseFilter::Ignore);
    box.add(std::move(picture));
}

// One badge with words, outlined in tone. An empty element adds nothing, which lets element_strip
// call it for a missing strong or weak counter without checking first.
void element_pill(ScreenHost &host, Control &row, const char *name, const std::string &element,
                  const std::string &words, Color tone) {
    if (element.empty())
        return;
    auto pill = std::make_unique<PanelContainer>(name);
    auto style = ui_kit::flat(Color::bytes(0x1c, 0x15, 0x10), tone, 2, 14);
    pill->add_theme_stylebox_override("panel", style);
    pill->set_mouse_filter(MouseFilter::Ignore);
    pill->set_meta("element", Value(element));
    auto *line = pill->make_child<HBoxContainer>("PillLine");
    line->add_theme_constant_override("separation", 6);
    line->add(element_matchup_ui::badge(element));
    line->add(ui_kit::plain_label(host, words, ui_kit::FONT_SMALL, tone))->set_name("PillText");
    row.add(std::move(pill));
}

void element_strip(ScreenHost &host, VBoxContainer &box, const std::string &region_id) {
    const ContentDB *db = host.session().db();
    if (!db)
        return;
    // Regions without an element get no strip, and the row is made only after this check.
    const std::string element = element_affinity::region_element(*db, region_id);
    if (element.empty())
        return;
    // Counters name the elements to show and multipliers hold the factors beside them. A factor
    // missing from the profile counts as 1.0, so the pill then reads ×1 and not ×0.
    const Dict counters = element_affinity::counters(*db, Value(element));
    const Dict multipliers = json::rec(element_affinity::profile(*db, Value(element)), "multipliers");
    auto *row = box.make_child<HBoxContainer>("StageElementStrip");
    row->add_theme_constant_override("separation", 8);
    row->set_alignment(BoxAlign::Center);
    element_pill(host, *row, "RegionElementFoe", element, ui_kit::tr_text(host, "Foes"), ui_kit::BONE);
    element_pill(host, *row, "RegionElementStrong", json::text(counters, "strong"),
                 ui_kit::tr_text(host, "Strong") + " ×" +
                     trimmed_decimal(json::num(multipliers, "strong", 1.0), 2),
                 SELECT_STRONG);
    element_pill(host, *row, "RegionElementWeak", json::text(counters, "weak"),
                 ui_kit::tr_text(host, "Weak") + " ×" +
                     trimmed_decimal(json::num(multipliers, "weak", 1.0), 2),
                 SELECT_WEAK);
}

// Gives the packaged path of a stat's icon, or an empty string when content or pack is absent;
// foe_stats turns the empty string into a blank placeholder.
std::string select_stat_icon(ScreenHost &host, std::string_view id) {
    const ScreenContent *content = host.session().screen_content();
    FileSystem *pack = host.session().services().pack;
    return content && pack ? stat_icons::for_id(content->stat_icons, *pack, id) : std::string();
}

} // namespace

// Decides how a stage is offered. The current stage is tested first, so it is Here even if it lies
// beyond the best one. With current 10 and highest 12, stage 10 is Here, 13 is Move and 14 is
// Locked.
CardState card_state(int64_t number, int64_t current, int64_t highest) {
    if (number == current)
        return CardState::Here;
    // One stage past the best is open. A negative highest is raised to 0, so stage 1 can be
    // entered even by a player with no progress.
    if (number > std::max<int64_t>(0, highest) + 1)
        return CardState::Locked;
    return CardState::Move;
}

std::string rating_text(double rating) {
    if (!std::isfinite(rating))
        return trimmed_decimal(rating, 0);
    if (rating >= 100.0)
        return trimmed_decimal(std::round(rating), 0);
    return trimmed_decimal(rating, 1);
}

// Takes a fraction, not a percentage: 0.0525 becomes 5.25%.
std::string chance_text(double chance) {
    return trimmed_decimal(chance * 100.0, 2) + "%";
}

// Keeps "unknown" apart from zero: a rate that is absent or not a number gives nullopt, while a
// stored 0 is returned as 0. rate_text and listed both rely on that difference.
std::optional<double> rate_of(const Dict &drop) {
    const Value *rate = drop.if_contains("rate");
    if (!rate || !json::is_number(*rate))
        return std::nullopt;
    return json::number_of(*rate);
}

std::string rate_text(std::optional<double> rate) {
    return rate ? wk::fmt_pct(*rate * 100.0) : std::string("?");
}

// A fixed amount is written once: 3 and 3 give "3", 2 and 5 give "2-5". The bounds are printed in
// the order given.
std::string amount_text(int64_t amount_min, int64_t amount_max) {
    if (amount_min == amount_max)
        return std::to_string(amount_min);
    return std::to_string(amount_min) + "-" + std::to_string(amount_max);
}

// Hides a drop only when its rate is known and not above zero. An unknown rate stays listed and
// rate_text shows it as a question mark.
bool listed(const Dict &drop) {
    const std::optional<double> rate = rate_of(drop);
    return !rate || *rate > 0.0;
}

// Last resort for a guardian's look. Any other id, the empty one included, is a skeleton, so the
// result is never empty and callers may pass "" when they know nothing.
std::string fallback_actor(std::string_view enemy_id) {
    if (enemy_id == "enemy_02")
        return "hound";
    if (enemy_id == "enemy_03")
        return "guardian";
    if (enemy_id == "enemy_04")
        return "acolyte";
    return "skeleton";
}

// Picks the actor in order of preference: the leader of the terminal record, the fixed boss_01
// mapping, the record's own visual, then the fallback by enemy id. Leader and visual count only if
// the manifest has them, because a name without an entry would have no actor to show.
std::string guardian_actor(const ContentDB &db, const Dict &actors, int64_t number) {
    // Checked before the cast to int below; a larger number would be cut down and could name a
    // different stage.
    if (number < 1 || number > INT32_MAX)
        return fallback_actor("");
    // Kept in a local because terminal refers into the record and is read until the end of the
    // method.
    const StageRecord held = db.stage(int(number));
    const Dict &terminal = json::rec(*held, "terminal");
    if (const std::string leader = leader_actors::actor(db, terminal);
        !leader.empty() && actors.contains(leader))
        return leader;
    const std::string visual = json::text(terminal, "visual_id");
    if (visual == "boss_01")
        return "bell_devourer";
    if (!visual.empty() && actors.contains(visual))
        return visual;
    return fallback_actor(json::text(terminal, "enemy_id"));
}

std::string guardian_actor(ScreenHost &host, int64_t number) {
    const ContentDB *db = host.session().db();
    if (!db)
        return fallback_actor("");
    Tree *tree = host.tree();
    FileSystem *pack = host.session().services().pack;
    // With no tree or no pack the manifest cannot be loaded here, so cached_actors is asked
    // instead; a name it does not hold falls through to the later choices.
    const Dict &actors =
        tree && pack ? actor_manifest::actors(*tree, *pack) : actor_manifest::cached_actors(tree);
    return guardian_actor(*db, actors, number);
}

// Authored stages carry their region in the record; generated ones get it by arithmetic. An empty
// result means the number is out of range or the content has no such stage.
std::string region_of_stage(const ContentDB &db, int64_t number) {
    if (number < 1 || number > INT32_MAX)
        return "";
    if (auto it = db._stage_numbers.find(int(number)); it != db._stage_numbers.end())
        return json::text(*db.stage(int(number)), "region_id");
    if (!db.has_stage(int(number)))
        return "";
    // Generated regions are blocks of 20 counted from stage 1, not from the first generated stage.
    // Index 1 covers stages 1 to 20 and index 2 covers 21 to 40, so stage 45 gives 1 + 44 / 20 =
    // 3.
    return ContentDB::region_id(1 + (number - 1) / SELECT_REGION_SPAN);
}

// Finds a region and its neighbours in one sequence: authored regions first, then generated ones
// by index. An unknown id leaves exists as it was and both neighbours untouched, which makes show
// return without opening a window.
RegionPlace region_place(const ContentDB &db, std::string_view region_id) {
    RegionPlace place;
    place.id = std::string(region_id);
    // The authored stages' regions in first-occurrence order: a short list, whatever the best stage.
    std::vector<std::string> authored;
    // Stages are walked in number order and a region is kept at its first appearance. If stages 1
    // to 5 are in A, 6 in B and 7 in A again, the order is A, B.
    for (const auto &[number, id] : db._stage_numbers) {
        std::string region = json::text(*db.stage(number), "region_id");
        if (std::find(authored.begin(), authored.end(), region) == authored.end())
            authored.push_back(std::move(region));
    }
    // Generated ids that an authored region already uses must be skipped, or the pager would list
    // that region twice. The transparent comparator allows lookups by string_view.
    const std::set<std::string, std::less<>> taken(authored.begin(), authored.end());
    const int last_authored = db._stage_numbers.empty() ? 0 : db._stage_numbers.rbegin()->first;
    // Generated regions follow by index, from the one of the first generated stage to the horizon's.
    int64_t first_made = 0, last_made = -1;
    if (db.max_stage() > last_authored) {
        // The first generated stage is last_authored + 1, and the -1 of the region formula cancels
        // that. With 45 authored stages and a maximum of 100, the range runs from 1 + 45 / 20 = 3
        // to 1 + 99 / 20 = 5.
        first_made = 1 + int64_t(last_authored) / SELECT_REGION_SPAN;
        last_made = 1 + (int64_t(db.max_stage()) - 1) / SELECT_REGION_SPAN;
    }
    // Turns an id back into its generated index, or 0 when it is not one. Zero is free for this
    // because a non-empty range starts at 1 or higher.
    auto made_index = [&](std::string_view id) -> int64_t {
        if (id.size() <= 7 || id.substr(0, 7) != "region_")
            return 0;
        int64_t index = 0;
        for (char c : id.substr(7)) {
            // The limit is tested before another digit is added, so index can reach at most
            // 10,000,000,009, far inside int64_t, however long the id is.
            if (c < '0' || c > '9' || index > 1'000'000'000)
                return 0;
            index = index * 10 + (c - '0');
        }
        // Rebuilding the id from the index and comparing the two rejects other spellings of the
        // same number, for example extra leading zeros, so each generated region has exactly one
        // valid id.
        return index >= first_made && index <= last_made && ContentDB::region_id(index) == id &&
                       !taken.count(id)
                   ? index
                   : 0;
    };
    // First free generated region at or after from, or empty at the end of the range. An index
    // whose id is authored is stepped over: if 4 is taken, asking from 4 gives 5.
    auto made_after = [&](int64_t from) -> std::string {
        for (int64_t k = std::max(from, first_made); k <= last_made; ++k)
            if (std::string id = ContentDB::region_id(k); !taken.count(id))
                return id;
        return "";
    };
    // Walks down in the same way, but below the first generated region it crosses over to the last
    // authored one. This mirrors the forward step from the last authored region to
    // made_after(first_made).
    auto made_before = [&](int64_t from) -> std::string {
        for (int64_t k = std::min(from, last_made); k >= first_made && k > 0; --k)
            if (std::string id = ContentDB::region_id(k); !taken.count(id))
                return id;
        return authored.empty() ? "" : authored.back();
    };
    if (auto it = std::find(authored.begin(), authored.end(), region_id); it != authored.end()) {
        place.exists = true;
        if (it != authored.begin())
            place.previous = *(it - 1);
        place.next = it + 1 != authored.end() ? *(it + 1) : made_after(first_made);
        return place;
    }
    // Reached only for ids that are not authored. Both neighbours start one index away, so a
    // region is never its own neighbour.
    if (const int64_t k = made_index(region_id); k > 0) {
        place.exists = true;
        place.previous = made_before(k - 1);
        place.next = made_after(k + 1);
    }
    return place;
}

// Entry point of the list and the target of the pager and back actions. An empty id opens the
// region of the current stage; an id that region_place does not know leaves the screen as it is.
void show(ScreenHost &host, std::string_view region_id) {
    GameState *game = host.session().game();
    const ContentDB *db = host.session().db();
    if (!game || !db || game->state().empty())
        return;
    const int64_t current = game->combat().stage;
    const std::string wanted = region_id.empty() ? region_of_stage(*db, current) : std::string(region_id);
    const RegionPlace place = region_place(*db, wanted);
    if (!place.exists)
        return;
    // Identifies the built window by region and current stage. The same list must go to
    // window_reuse and to window_park_mark, otherwise a parked window would not be matched to its
    // request.
    const List extra{Value(place.id), current};
    if (host.routes().window_reuse(std::string(PARK_ID), extra))
        return;
    VBoxContainer *box = wk::window(host, "SELECT REGION", "StageSelect");
    if (!box)
        return;
    box->add_theme_constant_override("separation", wk::LIST_GAP);
    region_pager(host, *box, place);
    region_art(host, *box, place.id);
    element_strip(host, *box, place.id);
    auto *list = box->make_child<VBoxContainer>("StageList");
    list->add_theme_constant_override("separation", wk::LIST_GAP);
    const int64_t highest = json::whole(game->state(), "highest_stage");
    for (int number : db->available_stage_numbers(place.id))
        stage_card(host, *list, number, current, highest, place.id);
    // Marked last, once all cards are in place, so that an incomplete window is not offered for
    // reuse.
    host.routes().window_park_mark(std::string(PARK_ID), box, extra);
}

// Sets the foe's ratings for the stage against the hero's resulting chances. Without a game it
// works with default HeroStats. The returned section is owned by box.
Control *foe_stats(ScreenHost &host, Control &box, int64_t number) {
    GameState *game = host.session().game();
    const HeroStats stats = game ? game->hero_stats() : HeroStats{};
    const double evasion = GameFight::stage_evasion(number, false, false);
    const double accuracy = GameFight::stage_accuracy(number, false);
    const double hit = acc_dodge_pct::hit_at(stats.accuracy, number);
    const double dodge = acc_dodge_pct::dodge_at(stats.dodge, number);

    auto *section = box.make_child<VBoxContainer>("StageFoeStats");
    section->add_theme_constant_override("separation", 6);
    wk::section_header(*section, "FOE STATS");
    auto *grid = section->make_child<GridContainer>("StageFoeGrid");
    grid->set_columns(5);
    grid->add_theme_constant_override("h_separation", 10);
    grid->add_theme_constant_override("v_separation", 8);
    // The meta values hold the raw numbers, while the labels below show them rounded by
    // rating_text and chance_text.
    grid->set_meta("foe_evasion", evasion);
    grid->set_meta("foe_accuracy", accuracy);
    grid->set_meta("hit", hit);
    grid->set_meta("dodge", dodge);
    const std::string dodge_icon = select_stat_icon(host, "dodge");
    const std::string accuracy_icon = select_stat_icon(host, "accuracy");
    // One grid row. The stats are crossed on purpose: the foe's dodge faces the hero's accuracy
    // and hit chance, the foe's accuracy faces the hero's dodge.
    struct Line {
        const char *name;
        std::string foe_icon, foe_pattern, foe_value, hero_icon, hero_pattern, hero_value;
    };
    const Line lines[] = {
        {"StageFoeDodge", dodge_icon, "Foe Dodge %s", rating_text(evasion), accuracy_icon, "Hit %s",
         chance_text(hit)},
        {"StageFoeAccuracy", accuracy_icon, "Foe Accuracy %s", rating_text(accuracy), dodge_icon, "Dodge %s",
         chance_text(dodge)},
    };
    for (const Line &line : lines) {
        // A missing icon becomes an empty control of the same size. Each line must add exactly
        // five children to match the five columns; leaving one out would shift all later cells.
        auto icon = [&](const std::string &path) {
            auto art =
                path.empty() ? std::make_unique<Control>("StatIcon") : wk::_art(path, SELECT_STAT_ICON);
            art->set_custom_minimum_size({SELECT_STAT_ICON, SELECT_STAT_ICON});
            art->set_mouse_filter(MouseFilter::Ignore);
            return art;
        };
        grid->add(icon(line.foe_icon));
        auto foe =
            ui_kit::filled_label(host, line.foe_pattern, {line.foe_value}, ui_kit::FONT_BODY, ui_kit::BONE);
        foe->set_name(line.name);
        foe->set_h_size_flags(EXPAND_FILL);
        grid->add(std::move(foe));
        grid->add(ui_kit::plain_label(host, "→", ui_kit::FONT_BODY, ui_kit::MUTED));
        grid->add(icon(line.hero_icon));
        auto hero =
            ui_kit::filled_label(host, line.hero_pattern, {line.hero_value}, ui_kit::FONT_BODY, ui_kit::GOLD);
        hero->set_name(std::string(line.name) + "Hero");
        grid->add(std::move(hero));
    }
    return section;
}

// Opens the details of one stage, locked or not. The preview is checked before the window is made,
// so a stage without one leaves the current window in place.
void detail(ScreenHost &host, int64_t number) {
    GameState *game = host.session().game();
    const ContentDB *db = host.session().db();
    if (!game || !db)
        return;
    const Dict preview = select_preview(host, number);
    if (preview.empty())
        return;
    const std::string region = region_of_stage(*db, number);
    const std::string name = json::text(preview, "name");
    VBoxContainer *box = wk::window(host, fill("%d · %s", {number, name}), "StageDropInfo");
    if (!box)
        return;
    box->add_theme_constant_override("separation", 10);
    ScreenHost *h = &host;
    // Back rebuilds or reuses the list of the region this stage belongs to. If that region is
    // empty, show falls back to the region of the current stage.
    host.modals().set_modal_back([h, region] { show(*h, region); });

    auto *head = box->make_child<HBoxContainer>("StageDetailHead");
    head->add_theme_constant_override("separation", 16);
    head->add(guardian_tile(host, preview, number, DETAIL_TILE, false, false));
    auto *rewards = head->make_child<VBoxContainer>("StagePerKill");
    rewards->set_v_size_flags(SizeFlags{Place::Center, false});
    rewards->set_h_size_flags(EXPAND_FILL);
    const Dict &per_kill = json::rec(preview, "per_kill");
    // Ties a row's node name and icon to the key read from per_kill, so a further reward is one
    // more entry in the list below.
    struct Gain {
        const char *name, *icon, *key;
    };
    for (const Gain &g : {Gain{"StageKillGold", "assets/presentation/ui/icons_px/currency_gold.png", "gold"},
                          Gain{"StageKillXp", "assets/presentation/icons/currency_exp.png", "xp"}}) {
        auto *row = rewards->make_child<HBoxContainer>(g.name);
        row->add_theme_constant_override("separation", 8);
        row->add(wk::_art(g.icon, 40));
        row->add(ui_kit::plain_label(host, wk::fmt_num(json::num(per_kill, g.key)), ui_kit::FONT_BODY,
                                     ui_kit::GOLD))
            ->set_name("Value");
    }

    foe_stats(host, *box, number);

    const List &counts = json::list(preview, "wave_counts");
    auto *waves = box->make_child<VBoxContainer>("StageWaves");
    wk::section_header(*waves, "WAVES", std::to_string(json::whole(preview, "waves")));
    // Five to a row: a stage may hold many waves.
    auto *wave_row = waves->make_child<GridContainer>("StageWaveList");
    wave_row->set_columns(5);
    wave_row->add_theme_constant_override("h_separation", 18);
    wave_row->add_theme_constant_override("v_separation", 6);
    // Raised before use, so the node names start at StageWave1.
    int index = 0;
    for (const Value &count : counts) {
        auto *wave = wave_row->make_child<HBoxContainer>("StageWave" + std::to_string(++index));
        wave->add_theme_constant_override("separation", 4);
        wave->add(select_icon(host, SKULL, 32, "WaveSkull"));
        wave->add(
                ui_kit::plain_label(host, fill("×%d", {json::whole(count)}), ui_kit::FONT_BODY, ui_kit::BONE))
            ->set_name("WaveCount");
    }

    auto *drops = box->make_child<VBoxContainer>("StageDrops");
    wk::section_header(*drops, "DROPS");
    auto *grid = drops->make_child<GridContainer>("StageDropGrid");
    grid->set_columns(4);
    grid->add_theme_constant_override("h_separation", 12);
    grid->add_theme_constant_override("v_separation", 10);
    for (const Value &v : json::list(preview, "drops")) {
        const Dict *drop = v.if_object();
        if (!drop || !listed(*drop))
            continue;
        const std::string item = json::text(*drop, "item");
        auto cell = std::make_unique<VBoxContainer>("StageDropInfo_" + item);
        cell->add_theme_constant_override("separation", 2);
        cell->set_mouse_filter(MouseFilter::Pass);
        const bool equipment = select_equipment(*drop);
        const std::string rarity = json::text(*drop, "rarity");
        const Color tone = equipment ? rarity_tones::tone(rarity) : wk::TILE_RIM;
        auto frame = select_frame("DropTile", tone, wk::ROW_ICON);
        auto *stack = frame->make_child<VBoxContainer>("DropStack");
        stack->set_mouse_filter(MouseFilter::Ignore);
        // The art is 40 smaller than the tile to leave room for the frame's margins and for the
        // amount written under it in the same stack.
        auto art = select_icon(host, json::text(*drop, "icon"), wk::ROW_ICON - 40, "DropArt");
        art->set_h_size_flags(SizeFlags{Place::Center, false});
        stack->add(std::move(art));
        auto amount = ui_kit::plain_label(
            host, "×" + amount_text(json::whole(*drop, "amount_min"), json::whole(*drop, "amount_max")),
            ui_kit::FONT_SMALL, WHITE);
        amount->set_name("DropAmount");
        amount->set_horizontal_alignment(TextAlign::Center);
        stack->add(std::move(amount));
        cell->add(std::move(frame));
        auto rate = ui_kit::plain_label(host, rate_text(rate_of(*drop)), ui_kit::FONT_SMALL, ui_kit::BONE);
        rate->set_name("DropRate");
        rate->set_horizontal_alignment(TextAlign::Center);
        cell->add(std::move(rate));
        if (equipment) {
            auto caption =
                ui_kit::plain_label(host,
                                    fill("%s G%d", {ui_kit::tr_text(host, rarity_tones::display(rarity)),
                                                    json::whole(*drop, "grade")}),
                                    ui_kit::FONT_SMALL, tone);
            caption->set_name("DropRarity");
            caption->set_horizontal_alignment(TextAlign::Center);
            cell->add(std::move(caption));
        }
        select_inspect_on_tap(*cell, *drop, host, region);
        grid->add(std::move(cell));
    }
}

// Starts the chosen stage. A number outside 1 to max_stage never reaches begin_stage; it gets a
// result of the same shape as a refusal, so one check of ok covers both cases.
void select(ScreenHost &host, int64_t number) {
    GameState *game = host.session().game();
    const ContentDB *db = host.session().db();
    if (!game || !db)
        return;
    const Dict result = number >= 1 && number <= db->max_stage()
                            ? game->begin_stage(number)
                            : Dict{{"ok", false}, {"message", "This stage is still locked."}};
    if (!json::flag(result, "ok")) {
        // The game's own message is preferred, with the general failure text used when the result
        // has none.
        host.feedback()._toast_message(json::text(result, "message", HostFeedback::DEFAULT_FAILURE));
        host.feedback().play_ui_cue("error");
    }
    host.session().clear_page_signature();
    host.session()._update_hud();
    host.modals()._close_modal();
    host.routes()._navigate(HostRoutes::ROUTE_BATTLE);
}

} // namespace stage_select_ui
