/*
 * Draws the preset window: a rail of presets, the contents of the active one, and a button that
 * saves into it. The opening function picks one record, the stored preset when it is filled and
 * the player's current setup otherwise, and the sections read from that record; the skill stones
 * are the exception, taken from the game as worn now. The sections are read only apart from the
 * oath page tabs. A tap asks the session for the game again, runs one preset operation and, unless
 * an oath page is refused, closes the window and builds it anew at the same z index, so nothing is
 * patched in place.
 */
#include "screens/presets/battle_presets_ui.h"

#include "base/format.h"
#include "beasts/beasts.h"
#include "companions/familiars.h"
#include "companions/oath_inscriptions.h"
#include "engine/canvas.h"
#include "engine/containers.h"
#include "engine/resources.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "presets/battle_presets.h"
#include "presets/skill_stones.h"
#include "screens/companions/oath_inscriptions_ui.h"
#include "ui/ally_menu_kit.h"
#include "ui/button_skin_v2.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/mobile_touch_targets.h"
#include "ui/relic_menu_controls.h"
#include "ui/screen_host.h"
#include "ui/skill_icon.h"
#include "ui/spirit_portrait_ui.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <cmath>

namespace battle_presets_ui {

namespace {

constexpr Color SETTINGS_TAB_IDLE = Color::bytes(0x8a, 0x7f, 0x72);
constexpr Color SETTINGS_RAIL_BAR = Color::bytes(0x14, 0x0f, 0x0b);
constexpr float SETTINGS_RAIL_BAR_H = 10;
constexpr float SETTINGS_SKILL_INSET = 6;

// The spirit ring drawn where its picture is not packaged.
class SettingsRing : public Control {
public:
    SettingsRing() : Control("PresetSpiritRing") { set_mouse_filter(MouseFilter::Ignore); }

protected:
    void draw(Canvas &canvas) override {
        // Half the shorter side less 3 leaves room for the stroke, which reaches about 2 past the
        // radius: in an 80 by 80 control the radius is 37 and the outer edge lies near 39 of 40.
        const float r = std::min(size().x, size().y) * 0.5f - 3.0f;
        canvas.draw_arc(size() * 0.5f, r, 0.0f, 6.2831853f, 40, RING_COLOUR, 4.0f);
    }
};

void settings_button_font(Button &button, Color color, int size) {
    button.add_theme_font_size_override("font_size", size);
    // Normal, hovered and pressed states get one colour, so a touch does not make the caption
    // flicker to the theme's own.
    for (const char *key :
         {"font_color", "font_hover_color", "font_pressed_color", "font_hover_pressed_color"})
        button.add_theme_color_override(key, color);
}

// A tap's answer, then the window again (its contents follow the rules' new state).
void settings_answer(ScreenHost &host, const Dict &result, int z, bool reopen) {
    // A refusal is answered too: it sounds "error" and its message is toasted just like a success.
    host.feedback().play_ui_cue(json::flag(result, "ok") ? "upgrade" : "error");
    host.feedback()._toast_message(json::text(result, "message"));
    // A caller passes false when nothing changed and the window on screen is still right.
    if (!reopen)
        return;
    // Closed before the new one is built, as the window only pictures the state at its opening.
    // The z index is handed on so the new window keeps the layer of the old.
    host.modals()._close_modal();
    show(host, z);
}

// A captioned section on the ally kit's inset panel; returns its column.
VBoxContainer *settings_section(const Node &near, Control &parent, const std::string &name,
                                const std::string &caption) {
    // The parent owns the panel and the panel owns the column; callers get a borrowed pointer to
    // fill and must not keep it past the window.
    auto *panel = parent.add(ally_menu_kit::inset());
    panel->set_name(name);
    panel->set_h_size_flags(EXPAND_FILL);
    auto *column = panel->make_child<VBoxContainer>("SectionColumn");
    column->add_theme_constant_override("separation", 6);
    auto label = ui_kit::plain_label(near, caption, ui_kit::FONT_BODY, ui_kit::GOLD);
    label->set_name("SectionCaption");
    column->add_child(std::move(label));
    return column;
}

// A picture `px` square, or an empty one that keeps its place.
std::unique_ptr<TextureRect> settings_picture(const std::string &path, float px, const std::string &name) {
    auto picture = path.empty() ? std::make_unique<TextureRect>() : ally_menu_kit::tex(path, px);
    picture->set_name(name);
    // Set for both kinds of picture, so a row keeps its width whether or not a path was given.
    picture->set_custom_minimum_size({px, px});
    picture->set_mouse_filter(MouseFilter::Ignore);
    return picture;
}

// Paths from content never leave the packaged folder.
std::string settings_safe(std::string path) {
    // Refuses absolute paths, drive letters or schemes, and parent steps. "icons/a.png" passes,
    // while "/a.png", "C:a.png" and "../a.png" become empty. Two dots in a row are refused
    // anywhere, so "icons/a..b.png" is dropped as well. The picture helper turns the empty result
    // into a blank tile.
    if (path.empty() || path[0] == '/' || path[0] == '\\' || path.find("..") != std::string::npos ||
        path.find(':') != std::string::npos)
        return {};
    return path;
}

void settings_rail(ScreenHost &host, VBoxContainer &box, int64_t active, int z) {
    auto *rail = box.make_child<Control>("PresetRail");
    rail->set_custom_minimum_size({0, TAB_SIDE});
    rail->set_h_size_flags(EXPAND_FILL);
    // Added before the tabs, so the tabs are drawn over the bar and seem threaded on it.
    auto *bar = rail->make_child<ColorRect>("PresetRailBar", SETTINGS_RAIL_BAR);
    bar->set_anchors_and_offsets_preset(LayoutPreset::HCenterWide);
    // Offsets from the middle line: a height of 10 runs from 5 above it to 5 below.
    bar->set_offsets(Sides(0, -SETTINGS_RAIL_BAR_H / 2, 0, SETTINGS_RAIL_BAR_H / 2));
    bar->set_mouse_filter(MouseFilter::Ignore);
    auto *tabs = rail->make_child<HBoxContainer>("PresetTabs");
    tabs->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    tabs->set_alignment(BoxAlign::Center);
    tabs->add_theme_constant_override("separation", 10);
    tabs->set_mouse_filter(MouseFilter::Ignore);
    ScreenHost *h = &host;
    // The index picks the name and is captured for the tap, so the names array needs at least as
    // many entries as the count.
    for (int64_t i = 0; i < battle_presets::COUNT; ++i) {
        const bool on = i == active;
        auto tab = std::make_unique<Button>("Preset_" + std::to_string(i),
                                            std::string(battle_presets::NAMES[size_t(i)]));
        button_skin_v2::plate(host, *tab, on ? "ember" : "iron");
        settings_button_font(*tab, on ? WHITE : SETTINGS_TAB_IDLE, TAB_FONT);
        tab->set_custom_minimum_size({TAB_SIDE, TAB_SIDE});
        tab->set_meta("selected", on);
        tab->set_meta("compact_marker", true);
        // The active preset otherwise differs only by plate and colour, so the spoken name says it
        // in words.
        tab->accessible_name =
            fill("Preset %s%s", {std::string(battle_presets::NAMES[size_t(i)]), on ? " (active)" : ""});
        // The active tab has no special case: tapping it applies its preset again. The window is
        // rebuilt even when the rules refuse, since the answer is asked to reopen either way.
        tab->pressed.connect([h, i, z] {
            GameState *game = h->session().game();
            if (game)
                settings_answer(*h, battle_presets::apply(*game, i), z, true);
        });
        tabs->add_child(std::move(tab));
    }
}

void settings_skills(ScreenHost &host, VBoxContainer &box, const GameState &game, const Dict &record) {
    VBoxContainer *column = settings_section(host, box, "PresetSkillSection", "Skills to use");
    auto *grid = column->make_child<GridContainer>("PresetSkills");
    grid->set_columns(5);
    grid->add_theme_constant_override("h_separation", 8);
    grid->add_theme_constant_override("v_separation", 8);
    grid->set_h_size_flags(SizeFlags{Place::Center, false});
    const List &skills = json::list(record, "skills");
    // The grid grows with the player's skill capacity but never shrinks below the minimum. A
    // record holding more skills than there are tiles shows only the first ones.
    const int64_t tiles = std::max<int64_t>(MIN_SKILL_TILES, game.active_skill_capacity());
    for (int64_t i = 0; i < tiles; ++i) {
        auto tile = std::make_unique<Button>("PresetSkill_" + std::to_string(i));
        tile->set_custom_minimum_size({SKILL_TILE, SKILL_TILE});
        // The tiles are buttons for their looks only; disabled, they take no taps.
        tile->set_disabled(true);
        relic_menu_controls::icon(*tile);
        // The size is tested before the list is indexed, as there can be more tiles than stored
        // skills. An entry that is not text counts as an empty slot and leaves the bare tile.
        const std::string id = size_t(i) < skills.size() && skills[size_t(i)].is_string()
                                   ? std::string(skills[size_t(i)].get_string())
                                   : "";
        if (!id.empty()) {
            auto *icon = tile->make_child<SkillIcon>("PresetSkillIcon");
            icon->set_skill(id);
            icon->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
            // Right and bottom offsets are negative because they count from the far edges;
            // together the four draw the icon 6 in from each side.
            icon->set_offsets(Sides(SETTINGS_SKILL_INSET, SETTINGS_SKILL_INSET, -SETTINGS_SKILL_INSET,
                                    -SETTINGS_SKILL_INSET));
            icon->set_mouse_filter(MouseFilter::Ignore);
        }
        grid->add_child(std::move(tile));
    }
}

void settings_spirits(ScreenHost &host, HBoxContainer &row, const GameState &game, const Dict &record) {
    VBoxContainer *column = settings_section(host, row, "PresetSpiritSection", "Accompanying Spirit");
    auto *holders = column->make_child<HBoxContainer>("PresetSpirits");
    holders->add_theme_constant_override("separation", 6);
    // The game may hold no such entry, or something other than an object; then there are no
    // instances to find and each holder shows its ring alone.
    const Value *stored = game.state().if_contains("bound_lanterns");
    const Dict *lanterns = stored ? stored->if_object() : nullptr;
    const Dict &instances = lanterns ? json::rec(*lanterns, "instances") : json::rec(Dict{}, "");
    // Fetched once for the row; when there is no picture, every holder falls back to the drawn
    // ring.
    const TextureRef ring = widgets::hud_picture(host.kit(), RING);
    const List &uids = json::list(record, "spirits");
    // One holder per stored entry, empty entries included, so a spirit keeps its seat even when
    // the one before it is missing.
    for (size_t i = 0; i < uids.size(); ++i) {
        auto *holder = holders->make_child<Control>("PresetSpirit_" + std::to_string(i));
        holder->set_custom_minimum_size({SPIRIT_HOLDER, SPIRIT_HOLDER});
        holder->set_mouse_filter(MouseFilter::Ignore);
        std::unique_ptr<Control> ring_node;
        if (ring) {
            auto picture = std::make_unique<TextureRect>("PresetSpiritRing");
            picture->set_texture(ring);
            picture->set_ignore_texture_size(true);
            picture->set_stretch_mode(StretchMode::KeepAspectCentered);
            ring_node = std::move(picture);
        } else {
            ring_node = std::make_unique<SettingsRing>();
        }
        ring_node->set_anchors_and_offsets_preset(LayoutPreset::CenterBottom);
        // Measured from the bottom centre: half a side to the left and right, and a full side
        // upward, so the ring rests on the holder's lower edge.
        ring_node->set_offsets(Sides(-RING_SIDE / 2, -RING_SIDE, RING_SIDE / 2, 0));
        ring_node->set_mouse_filter(MouseFilter::Ignore);
        // Added before the portrait so that the spirit is drawn in front of its ring.
        holder->add_child(std::move(ring_node));
        const std::string uid = uids[i].is_string() ? std::string(uids[i].get_string()) : "";
        const Value *instance = uid.empty() ? nullptr : instances.if_contains(uid);
        // A preset can name a spirit that the game no longer lists. The ring is already in place,
        // so the seat simply stays empty.
        if (!instance || !instance->is_object())
            continue;
        // The file cache comes from the tree, so a host outside a tree gets rings without
        // portraits.
        ResourceCache *files = host.tree() ? host.tree()->service<ResourceCache>() : nullptr;
        if (TextureRef art =
                files ? spirit_portrait_ui::stage_texture(*files, instance->get_object()) : TextureRef()) {
            auto *portrait = holder->make_child<TextureRect>("PresetSpiritPortrait");
            portrait->set_texture(art);
            portrait->set_ignore_texture_size(true);
            portrait->set_stretch_mode(StretchMode::KeepAspectCentered);
            portrait->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
            // The portrait ends half a ring above the bottom, which puts its lower edge on the
            // ring's middle.
            portrait->set_offsets(Sides(4, 0, -4, -RING_SIDE / 2));
            portrait->set_mouse_filter(MouseFilter::Ignore);
        }
    }
}

void settings_stones(ScreenHost &host, HBoxContainer &row, const GameState &game) {
    VBoxContainer *column = settings_section(host, row, "PresetStoneSection", "Skill Stone");
    auto *icons = column->make_child<HBoxContainer>("PresetStones");
    icons->add_theme_constant_override("separation", 6);
    // Counts only the stones drawn, so the names run without gaps: worn indices 3, 0 and 7 give
    // PresetStone_0 and PresetStone_1.
    int n = 0;
    for (const int64_t index : skill_stones::worn(game))
        if (index > 0)
            icons->add_child(settings_picture(settings_safe(skill_stones::icon_path(game, index)), STONE_ICON,
                                              "PresetStone_" + std::to_string(n++)));
}

void settings_beasts(ScreenHost &host, HBoxContainer &row, const GameState &game, const Dict &record) {
    VBoxContainer *column = settings_section(host, row, "PresetBeastSection", "Beast");
    auto *icons = column->make_child<HBoxContainer>("PresetBeasts");
    icons->add_theme_constant_override("separation", 6);
    const Dict &set = json::rec(record, "beasts");
    const beasts::Content &c = beasts::content(game);
    // All three seats are drawn in this order, filled or not, so a beast's place tells its role.
    for (const char *seat : {"partner", "mount", "mount2"}) {
        const int64_t index = json::whole(set, seat);
        // An index of zero or less is an empty seat and is not looked up. An index the content
        // does not know can also come back null, and the picture below then stays blank.
        const beasts::Beast *b = index > 0 ? c.beast(index) : nullptr;
        icons->add_child(settings_picture(b ? settings_safe(b->icon) : std::string(), ALLY_ICON,
                                          std::string("PresetBeast_") + seat));
    }
}

void settings_wraithkin(ScreenHost &host, HBoxContainer &row, const Dict &record) {
    VBoxContainer *column = settings_section(host, row, "PresetWraithkinSection", "Wraithkin");
    auto *icons = column->make_child<HBoxContainer>("PresetWraithkin");
    icons->add_theme_constant_override("separation", 6);
    const Dict &stored = json::rec(record, "familiars");
    for (std::string_view slot : familiars::SLOTS) {
        const familiars::Copy copy = familiars::parse(json::text(stored, slot));
        // The id becomes part of a file path, so only lower case letters, digits and underscores
        // may pass: "wisp_2" is drawn, while "wisp/2" leaves a blank tile. The empty test is
        // needed because all_of is true for an empty string.
        const bool plain = !copy.id.empty() && std::all_of(copy.id.begin(), copy.id.end(), [](char ch) {
            return (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_';
        });
        icons->add_child(
            settings_picture(plain ? fill(std::string(familiars::ICON), {copy.id}) : std::string(), ALLY_ICON,
                             "PresetWraithkin_" + std::string(slot)));
    }
}

// The page's seven lines, read only, in their tier's colour.
void settings_oath(ScreenHost &host, VBoxContainer &box, const GameState &game, const Dict &record,
                   int64_t active, int z) {
    const Dict oath = oath_inscriptions::view(game.state());
    // Falls back in steps: the record's own page, then the page active in the game, then the first
    // one. After this the page is a known one, which the tab index below relies on.
    std::string page = json::text(record, "oath_page");
    if (oath_inscriptions::page_index(page) < 0)
        page = json::text(oath, "active");
    if (oath_inscriptions::page_index(page) < 0)
        page = std::string(oath_inscriptions::PAGES[0]);
    VBoxContainer *column = settings_section(host, box, "PresetOathSection", "Oath Inscriptions");
    auto *scroll = column->make_child<ScrollContainer>("PresetOathLines");
    // A fixed height makes a long page scroll inside its section instead of pushing the wraithkin
    // and the save button about.
    scroll->set_custom_minimum_size({0, OATH_LINES_HEIGHT});
    scroll->set_horizontal_mode(ScrollMode::Never);
    // The oath screen's own rows, read only, so both show a line the same way.
    VBoxContainer *lines = oath_inscriptions_ui::add_lines(host, *scroll, page, false, {});
    lines->set_name("PresetOathLineList");
    lines->set_h_size_flags(EXPAND_FILL);
    // Filled together in the order of the pages, so position p in the tabs is also position p in
    // the page list that the tap indexes.
    std::vector<std::string> captions, names;
    for (size_t p = 0; p < oath_inscriptions::PAGES.size(); ++p) {
        captions.emplace_back(oath_inscriptions::PAGE_NAMES[p]);
        names.emplace_back("PresetOathPage_" + std::string(oath_inscriptions::PAGES[p]));
    }
    ScreenHost *h = &host;
    HBoxContainer *tabs = ally_menu_kit::text_tabs(
        *column, captions, int(oath_inscriptions::page_index(page)),
        [h, active, z](int p) {
            GameState *g = h->session().game();
            if (!g)
                return;
            // Writes to the preset that was active when the window was built, by its captured
            // index.
            const Dict r = battle_presets::set_oath_page(*g, active, oath_inscriptions::PAGES[size_t(p)]);
            // A refused page changes nothing, so the window stays up and only the sound and the
            // message are given.
            if (!json::flag(r, "ok")) {
                settings_answer(*h, r, z, false);
                return;
            }
            // Success goes without cue or toast: the redrawn lines and tabs are the answer.
            h->modals()._close_modal();
            show(*h, z);
        },
        names);
    tabs->set_name("PresetOathPages");
}

} // namespace

void show(ScreenHost &host, int z) {
    GameState *game = host.session().game();
    if (!game)
        return;
    const Dict &sub = battle_presets::view(game->state());
    const int64_t active = battle_presets::active(game->state());
    const List &presets = json::list(sub, "presets");
    // The size test guards the lookup when fewer presets are stored than exist; an entry that is
    // present but unfilled counts as not stored.
    const bool stored = size_t(active) < presets.size() && battle_presets::filled(presets[size_t(active)]);
    // Held by value because the current setup is built on the spot and has no home in the game's
    // state to refer to.
    const Dict record = stored ? presets[size_t(active)].get_object() : battle_presets::current(*game);

    VBoxContainer *box = window_kit::window(host, TITLE, NAME);
    if (!box)
        return;
    // Only a positive z is applied; otherwise the overlay keeps the index it has. This follows the
    // opening, so it acts on the overlay that holds the new window.
    if (z > 0)
        if (Control *layer = host.modals().overlay())
            layer->set_z_index(z);
    box->set_meta("own_controls", Value(true));
    box->add_theme_constant_override("separation", 8);
    // May be null, in which case the save button goes to the end of the box instead of the sheet.
    HBoxContainer *actions = window_kit::page_sheet(host);

    // The calls from here on fix the order from top to bottom, as each one appends to the box.
    settings_rail(host, *box, active, z);
    box->add_child(ally_menu_kit::spacer(0.3f));
    settings_skills(host, *box, *game, record);
    // Spirits and stones share one row, beasts and wraithkin the next, so their builders take a
    // row rather than the box.
    auto *allies = box->make_child<HBoxContainer>("PresetSpiritRow");
    allies->add_theme_constant_override("separation", 8);
    settings_spirits(host, *allies, *game, record);
    settings_stones(host, *allies, *game);
    auto *kin = box->make_child<HBoxContainer>("PresetBeastRow");
    kin->add_theme_constant_override("separation", 8);
    settings_beasts(host, *kin, *game, record);
    settings_wraithkin(host, *kin, record);
    settings_oath(host, *box, *game, record, active, z);
    box->add_child(ally_menu_kit::spacer(0.3f));

    const std::string numeral(battle_presets::NAMES[size_t(active)]);
    ScreenHost *h = &host;
    auto save = widgets::small_button(
        host.kit(), fill("SAVE · %s", {numeral}),
        [h, active, z] {
            // Saves into the preset whose name the button shows, since the index was captured with
            // that caption; the setup itself is read from the game at the tap.
            if (GameState *g = h->session().game())
                settings_answer(*h, battle_presets::save(*g, active), z, true);
        },
        true, 240, 80);
    save->set_name("PresetSave");
    save->add_theme_font_size_override("font_size", SAVE_FONT);
    save->tooltip = fill("Save the current setup into preset %s", {numeral});
    if (actions)
        actions->add_child(std::move(save));
    else
        box->add_child(std::move(save));
}

} // namespace battle_presets_ui
