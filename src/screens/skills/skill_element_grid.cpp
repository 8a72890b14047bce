/*
 * Lays the catalogue's skills out in four columns and keeps that grid in step with the game state
 * by comparing text signatures. Placement runs from listed through rows to grid_places, and each
 * place then becomes a cell or a gap. A visit goes through build, which shows the kept grid as it
 * stands, patches the cells that moved, or makes a whole new grid. The same cells can be made
 * ahead of time by warm and warm_step, which leave a stamped grid in the page for build to find.
 * Node names and metas link these paths, so renaming one affects several functions.
 */
#include "screens/skills/skill_element_grid.h"

#include "base/big_number.h"
#include "base/format.h"
#include "combat/catalogue_skill_runtime.h"
#include "engine/translation.h"
#include "engine/tree.h"
#include "engine/ui.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "presets/battle_presets.h"
#include "screens/skills/skill_peek.h"
#include "skills/skill_progression.h"
#include "skills/skill_rarity.h"
#include "ui/button_skin_v2.h"
#include "ui/full_tile_icon_frame.h"
#include "ui/host_battle.h"
#include "ui/host_feedback.h"
#include "ui/host_routes.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/screen_host.h"
#include "ui/screen_registry.h"
#include "ui/scroll_tap_button.h"
#include "ui/skill_icon.h"
#include "ui/ui_kit.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace skill_element_grid {

namespace {

namespace cat = catalogue_skill_runtime;

constexpr const char *STAR_ART = "assets/presentation/icons/star_gold.png";
constexpr const char *LOCK_GLYPH_ART = "assets/presentation/ui/icons_px/glyph_lock.png";

// Entries that are not strings are passed over, so a slot list may hold other values without
// matching an id.
bool grid_in_list(const List &list, std::string_view id) {
    return std::any_of(list.begin(), list.end(),
                       [id](const Value &v) { return v.is_string() && v.get_string() == id; });
}

// The first of the two keys that holds a number wins: a missing or non-numeric catalogue_id falls
// through to apk_index. With neither, 9999 puts the skill behind every lower number, and rows
// settles ties among such skills by file index.
double grid_order_of(const Dict &raw) {
    for (const char *key : {"catalogue_id", "apk_index"})
        if (const Value *v = raw.if_contains(key); v && v->is_number())
            return v->to_number<double>();
    return 9999;
}

// Decorations laid over a tile must not take the press meant for the tile, so the mouse passes
// them by. Returns its argument and takes no ownership.
Control *grid_ignore(Control *c) {
    c->set_mouse_filter(MouseFilter::Ignore);
    c->set_meta("skills_density_skip", true);
    return c;
}

std::unique_ptr<Label> grid_glyph_label(ScreenHost &host, const char *name, std::string text, float size,
                                        Color color) {
    auto l = widgets::label(host.kit(), std::move(text), int(size), color, "body");
    l->set_name(name);
    // The callers pass finished glyphs and numbers, so the text is neither wrapped nor looked up
    // for translation.
    l->set_autowrap(TextWrap::None);
    l->set_auto_translate(AutoTranslate::Off);
    l->set_horizontal_alignment(TextAlign::Center);
    l->set_vertical_alignment(TextVAlign::Center);
    grid_ignore(l.get());
    return l;
}

// Badges, the marker and the arrow sit at fixed shares of the tile; they follow its size.
void grid_fit_tile(Button &tile) {
    // Runs on each resize of the tile and finds the parts by name, skipping those this tile lacks:
    // a locked tile has no badges or marker. The floor of 1 keeps the sizes positive while the
    // tile has no size yet.
    const Vec2 s = tile.size();
    const float side = std::max(1.0f, std::min(s.x, s.y));
    if (auto *badge = dynamic_cast<Label *>(tile.find_child("SkillEquippedBadge"))) {
        badge->add_theme_font_size_override("font_size", int(equipped_font(side)));
        badge->set_position({0.11f * side, 0.07f * side});
    }
    if (auto *level = dynamic_cast<Label *>(tile.find_child("SkillLevelBadge"))) {
        // The badge hangs from the bottom edge by its estimated line height of 1.25 fonts. On a
        // 135 by 135 tile the font is 21.6, set as 21, and the top lands at 135 - 10.8 - 27 =
        // 97.2.
        const float font = level_font(side);
        level->add_theme_font_size_override("font_size", int(font));
        level->set_position({0.10f * side, s.y - 0.08f * side - font * 1.25f});
    }
    // A learned tile carries one marker under one of two names, and the name found tells
    // marker_fit which glyph size to use.
    auto *marker = dynamic_cast<Button *>(tile.find_child("SkillEquipMarker"));
    if (!marker)
        marker = dynamic_cast<Button *>(tile.find_child("SkillUnequipMarker"));
    if (marker) {
        const MarkerFit fit = marker_fit(side, marker->name() == "SkillUnequipMarker");
        marker->set_size({fit.touch, fit.touch});
        // The whole touch square stays on the tile, so nothing leaves the tile's box.
        marker->set_position({s.x - fit.touch, 0});
        if (auto *glyph = dynamic_cast<Label *>(marker->find_child("MarkerGlyph")))
            glyph->add_theme_font_size_override("font_size", int(fit.glyph));
    }
    // The arrow's own size enters the position, so its bottom right corner stays 6% of the side
    // away from the tile's corner.
    if (auto *arrow = dynamic_cast<Control *>(tile.find_child("SkillReadyArrow")))
        arrow->set_position({s.x - arrow->size().x - 0.06f * side, s.y - arrow->size().y - 0.06f * side});
}

// The look and the action are both fixed by equipped when the marker is made. A skill that changes
// slots needs a new marker, which grid_patch provides because equipped is part of the cell
// signature. The handlers keep the host as a plain pointer and the id by value, so the host must
// outlive the button.
std::unique_ptr<Button> grid_marker(ScreenHost &host, const std::string &id, const std::string &name,
                                    bool equipped) {
    ScreenHost *h = &host;
    auto marker = std::make_unique<Button>(equipped ? "SkillUnequipMarker" : "SkillEquipMarker");
    button_skin_v2::plate(host, *marker, equipped ? "ember" : "iron");
    marker->accessible_name = fill(equipped ? "Remove %s" : "Equip %s", {name});
    marker->tooltip = marker->accessible_name;
    marker->set_meta("skills_density_skip", true);
    marker->set_meta("compact_marker", true);
    // Sized for the standard tile at first; grid_fit_tile sizes it again once the tile has its
    // real size.
    const MarkerFit fit = marker_fit(TILE_SIDE, equipped);
    marker->set_custom_minimum_size({fit.touch, fit.touch});
    auto glyph = grid_glyph_label(host, "MarkerGlyph", equipped ? "−" : "+", fit.glyph,
                                  equipped ? WHITE : ui_kit::BONE);
    glyph->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    marker->add_child(std::move(glyph));
    if (equipped)
        marker->pressed.connect([h, id] {
            h->session()._perform([h, id] { return h->session().game()->clear_skill_slot(id); });
        });
    else
        marker->pressed.connect([h, id] { h->routes()._show_skill_slots(id); });
    return marker;
}

// "rrggbb" of the rarity's colour, white for a skill without one.
std::string grid_rarity_hex(const std::string &rarity) {
    // The mask leaves at most six hex digits, which with the terminator fit the eight characters
    // of out.
    const uint32_t rgb = skill_rarity::listed(rarity) ? skill_rarity::color(rarity) : 0xffffff;
    char out[8];
    std::snprintf(out, sizeof out, "%06x", unsigned(rgb & 0xffffff));
    return out;
}

std::string grid_rarity(const GameState &game, std::string_view id) {
    if (const cat::Row *row = cat::find(game, id))
        return row->rarity;
    return {};
}

// Builds one cell from a single reading of the skill's state, so the look and the stored signature
// agree. The session must have a game, which is dereferenced without a test here; build, warm and
// warm_may_go_on check for it beforehand. The parts take one of three forms: learned, known by its
// cards, or unknown.
std::unique_ptr<VBoxContainer> grid_cell(ScreenHost &host, const std::string &id, const std::string &element,
                                         int64_t row_index) {
    GameState &game = *host.session().game();
    const CellState c = cell_state(game, id);
    const std::string name = game.skill_name(id);
    const std::string rarity = grid_rarity(game, id);
    // One text serves the toast, the tooltip and the blocked reason of a skill that is not
    // learned.
    const std::string lock = fill(LOCK_TEXT, {name});

    auto cell = std::make_unique<VBoxContainer>(CELL_PREFIX + id);
    cell->set_meta("skill_element", Value(element));
    cell->set_meta("skill_row", row_index);
    // grid_patch compares this text with a fresh signature to decide whether the cell must be
    // replaced, and reads the element and the row above to build the replacement.
    cell->set_meta("cell_sig", Value(cell_signature(c)));
    cell->add_theme_constant_override("separation", 4);

    auto *tile = cell->make_child<ScrollTapButton>(TILE_PREFIX + id);
    tile->set_custom_minimum_size({TILE_SIDE, TILE_SIDE});
    tile->set_h_size_flags(SizeFlags{Place::Center, false});
    tile->set_meta("skill_rarity_color", Value(grid_rarity_hex(rarity)));
    tile->set_meta("tutorial_ok", c.learned);
    ScreenHost *h = &host;
    // The skill's art fills the tile of a learned or a known skill.
    auto tile_icon = [&] {
        auto *icon = tile->make_child<SkillIcon>("SkillTileIcon");
        icon->full_art = true;
        icon->set_skill(id);
        icon->set_presentation(host.session()._skill_presentation_element(id), rarity);
        icon->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        icon->set_mouse_filter(MouseFilter::Ignore);
        return icon;
    };
    if (c.learned) {
        tile_icon();
        tile->accessible_name = fill("%s · Rank %d%s", {name, c.rank, c.equipped ? " · Equipped" : ""});
        tile->tooltip = tile->accessible_name;
        tile->pressed.connect([h, id] { h->routes()._show_skill_detail(id); });
        if (c.equipped)
            tile->add_child(
                grid_glyph_label(host, "SkillEquippedBadge", "E", equipped_font(TILE_SIDE), ui_kit::GOLD));
        std::unique_ptr<Label> level = _level_badge(host, c.rank);
        // The badge arrives named LevelBadge; grid_fit_tile looks for this name and would leave
        // the badge unplaced without the change.
        level->set_name("SkillLevelBadge");
        grid_ignore(level.get());
        tile->add_child(std::move(level));
        tile->add_child(grid_marker(host, id, name, c.equipped));
    } else if (c.known) {
        // A silhouette: the player knows the skill exists but has not learned it.
        tile_icon()->set_modulate(Color(0.08f, 0.08f, 0.08f, 1));
        auto glyph = widgets::hud_glyph(host.kit(), LOCK_GLYPH_ART, 40);
        glyph->set_name("SkillLockGlyph");
        glyph->set_anchors_and_offsets_preset(LayoutPreset::Center);
        // Offsets of 20 on each side of the centre make the 40 px box the glyph was asked for.
        glyph->set_offsets(Sides(-20, -20, 20, 20));
        grid_ignore(glyph.get());
        tile->add_child(std::move(glyph));
        tile->pressed.connect([h, lock] { h->feedback()._toast_message(lock); });
    } else {
        auto *unknown = tile->make_child<UnknownGlyph>("SkillUnknownGlyph");
        unknown->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        unknown->set_mouse_filter(MouseFilter::Ignore);
        // A disabled tile gives no press, so unlike the known skill's tile it has no toast; the
        // tooltip below still carries the lock text.
        tile->set_disabled(true);
    }
    if (!c.learned) {
        tile->tooltip = lock;
        tile->set_meta("blocked_reason", Value(lock));
    }
    // cell_state sets payable for learned skills alone, so no locked tile gets the arrow.
    if (c.payable) {
        auto arrow = grid_glyph_label(host, "SkillReadyArrow", "▲", 22, ui_kit::GREEN);
        tile->add_child(std::move(arrow));
    }
    skill_peek::attach(host, *tile, id);
    // Connected after the parts are added, so the first resize already finds them. Until then the
    // badges have no position of their own.
    tile->resized.connect([tile] { grid_fit_tile(*tile); });

    auto *meter = cell->make_child<ProgressBar>("SkillCardMeter");
    meter->set_custom_minimum_size({TILE_SIDE, 26});
    meter->set_h_size_flags(SizeFlags{Place::Center, false});
    // The upper end is at least 1, so a quote that needs 0 cards still gives the meter a range
    // with some width.
    meter->set_range(0, double(std::max<int64_t>(1, c.needed)));
    // Surplus cards stop at a full bar while the count keeps the true number: 7 cards of 5 fill
    // the bar to 5 and read "7 / 5".
    meter->set_value_no_signal(double(std::min(c.cards, c.needed)));
    // Payable is tested first, then refused. A skill that is not learned but has a card counts as
    // refused, since cell_state leaves its need at 1, so its meter takes the refused colour.
    const Color fill_color = c.payable ? METER_PAYABLE : c.refused ? METER_REFUSED : METER_GATHERING;
    meter->add_theme_stylebox_override("fill", ui_kit::flat(fill_color, fill_color, 0, 4));
    meter->add_theme_stylebox_override("background",
                                       ui_kit::flat(Color::bytes(0x1a, 0x14, 0x10), widgets::EDGE, 1, 4));
    // The learned test matters because refused is also set for skills that are not learned, and
    // those have no Jade price to show.
    if (c.refused && c.learned)
        meter->tooltip = fill("Cards ready · needs %s Hollow Jade (%s owned)",
                              {BigNumber::short_text(c.jade), BigNumber::short_text(c.jade_owned)});
    auto count = grid_glyph_label(host, "SkillCardCount", fill("%d / %d", {c.cards, c.needed}), 16, WHITE);
    count->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    meter->add_child(std::move(count));

    auto caption = widgets::label(host.kit(), c.learned || c.known ? name : std::string("???"),
                                  ui_kit::FONT_SMALL, c.learned ? ui_kit::BONE : ui_kit::MUTED);
    caption->set_name("SkillCaption");
    caption->set_autowrap(TextWrap::None);
    caption->set_auto_translate(AutoTranslate::Off);
    caption->set_horizontal_alignment(TextAlign::Center);
    caption->set_overrun(TextOverrun::Ellipsis);
    caption->set_custom_minimum_size({TILE_SIDE, 0});
    caption->set_mouse_filter(MouseFilter::Ignore);
    cell->add_child(std::move(caption));
    return cell;
}

// The container fills its columns by child order, so an empty place needs a node of tile size to
// hold the next skills in their columns. Its name lacks CELL_PREFIX, which keeps it out of
// grid_patch's count.
std::unique_ptr<Control> grid_gap(int64_t r, int64_t col) {
    auto gap = std::make_unique<Control>(fill("SkillGridGap_%d_%d", {r, col}));
    gap->set_custom_minimum_size({TILE_SIDE, TILE_SIDE});
    gap->set_mouse_filter(MouseFilter::Ignore);
    return gap;
}

std::unique_ptr<GridContainer> grid_empty() {
    auto grid = std::make_unique<GridContainer>(GRID);
    grid->set_columns(4);
    grid->set_h_size_flags(SizeFlags{Place::Center, false});
    grid->add_theme_constant_override("h_separation", 10);
    grid->add_theme_constant_override("v_separation", 12);
    List columns;
    for (std::string_view e : ELEMENTS)
        columns.emplace_back(e);
    grid->set_meta("element_columns", columns);
    // Marks the grid to survive a clearing of the page, so that a later build can find it again.
    grid->set_meta("keep_on_clear", true);
    return grid;
}

// Every place of the grid in reading order: the skill id ("" for a gap), its row and its column.
struct GridPlace {
    // The element is the catalogue's own text, also for a neutral skill, and "" for a gap.
    std::string id, element;
    int64_t row, col;
};

std::vector<GridPlace> grid_places(const ContentDB &db) {
    const std::vector<Placed> placed = listed(db);
    // rows gives back bare ids, so the element of each is looked up again through this map.
    std::map<std::string, std::string> element;
    for (const Placed &p : placed)
        element[p.id] = p.element;
    std::vector<GridPlace> out;
    const std::vector<GridRow> laid = rows(placed);
    for (size_t r = 0; r < laid.size(); ++r)
        for (size_t col = 0; col < 4; ++col)
            out.push_back(
                {laid[r][col], laid[r][col].empty() ? "" : element[laid[r][col]], int64_t(r), int64_t(col)});
    return out;
}

// Appends at the end, so the places must be added in the order grid_places gives them, or cells
// land in the wrong column.
void grid_add_place(ScreenHost &host, GridContainer &grid, const GridPlace &p) {
    if (p.id.empty())
        grid.add_child(grid_gap(p.row, p.col));
    else
        grid.add_child(grid_cell(host, p.id, p.element, p.row));
}

// Makes all places at once, for a visit that finds no grid to reuse; needs both the game and the
// content in the session.
std::unique_ptr<GridContainer> grid_full(ScreenHost &host) {
    std::unique_ptr<GridContainer> grid = grid_empty();
    for (const GridPlace &p : grid_places(*host.session().db()))
        grid_add_place(host, *grid, p);
    return grid;
}

// The warm-up in progress: what it builds, where, for which signature, and how far it is.
struct WarmJob {
    // These nodes can go away between two frames, so each step asks the references again instead
    // of keeping pointers.
    NodeRef host, page, holder, grid;
    // Taken before the first cell is built. If the game changes during the warm-up, the stamp no
    // longer matches at the visit and build patches whichever cells differ.
    std::string signature;
    std::vector<GridPlace> places;
    // Index of the first place not yet added; equal to the number of places once the grid is full.
    size_t next = 0;
};

// Held on the host from warm until warm_stop, so one host runs one warm-up at a time.
constexpr const char *WARMING = "skill_grid_warming";

// Ends the job on both outcomes. A grid still under the holder goes with it; a finished one must
// have been moved to the page before this call.
void warm_stop(WarmJob &job) {
    if (Node *holder = job.holder.get())
        holder->queue_free();
    if (Node *host = job.host.get())
        host->remove_meta(WARMING);
}

// False when the warm-up must give way: the host, the page or the grid gone, the skills page open,
// or a grid kept in the page meanwhile.
bool warm_may_go_on(const WarmJob &job) {
    auto *host = job.host.as<ScreenHost>();
    auto *page = job.page.as<VBoxContainer>();
    if (!host || !page || !job.grid.alive() || !host->session().game() || host->routes().page_index() == 2)
        return false;
    // The grid being warmed is still under the holder, so one found in the page is another grid.
    // One already queued for freeing does not count.
    Node *kept = page->find_child(GRID);
    return !kept || kept->queued_for_freeing();
}

// One step of the warm-up, which books itself again for the next frame and keeps the job alive
// through the captured pointer. With 5 places the steps add 2, 2 and 1, the fourth waits for
// layout and the fifth hands the grid over.
void warm_step(const std::shared_ptr<WarmJob> &job) {
    if (!warm_may_go_on(*job)) {
        warm_stop(*job);
        return;
    }
    auto *host = job->host.as<ScreenHost>();
    auto *grid = job->grid.as<GridContainer>();
    Tree *tree = host->tree();
    if (job->next < job->places.size()) {
        // Gaps count toward the frame's share just as cells do.
        for (int k = 0; k < WARM_CELLS_PER_FRAME && job->next < job->places.size(); ++k)
            grid_add_place(*host, *grid, job->places[job->next++]);
        if (tree)
            tree->after_frames(job->holder.get(), 1, [job] { warm_step(job); });
        return;
    }
    // Every place is filled: one more frame lays it out, then it goes to the page hidden.
    if (tree && !grid->has_meta("warm_laid")) {
        // Remembers on the grid that the layout frame was booked, so the next step goes on to the
        // handover; the mark is taken off there.
        grid->set_meta("warm_laid", true);
        tree->after_frames(job->holder.get(), 1, [job] { warm_step(job); });
        return;
    }
    auto *page = job->page.as<VBoxContainer>();
    grid->remove_meta("warm_laid");
    grid->set_visible(false);
    grid->set_meta("page_sig", Value(job->signature));
    // Must come before warm_stop, which frees the holder together with whatever is still inside
    // it.
    grid->reparent(page);
    warm_stop(*job);
}

std::string grid_meta_text(const Value &v) {
    return v.is_string() ? std::string(v.as_string()) : std::string();
}

// Cells whose signature moved are built again in their place; false when the listed skills changed.
bool grid_patch(ScreenHost &host, GridContainer &grid) {
    const std::vector<Placed> placed = listed(*host.session().db());
    size_t cells = 0;
    for (Node *child : grid.children())
        if (child->name().rfind(CELL_PREFIX, 0) == 0)
            ++cells;
    // Another number of skills would shift rows and gaps, which replacing single cells cannot do,
    // so build makes the whole grid anew.
    if (cells != placed.size())
        return false;
    // Goes over a copy because the loop removes and adds children of the grid.
    for (Node *child : grid.children_copy()) {
        const std::string &n = child->name();
        if (n.rfind(CELL_PREFIX, 0) != 0)
            continue;
        // The id is read back from the node name: "SkillCell_abc" gives "abc".
        const std::string id = n.substr(std::string_view(CELL_PREFIX).size());
        const std::string fresh = cell_signature(cell_state(*host.session().game(), id));
        const Value was = child->get_meta("cell_sig");
        if (was.is_string() && was.as_string() == fresh)
            continue;
        // The index is read before the removal. The new cell is appended at the end and then moved
        // here; left at the end, it would pull every later place one column forward.
        const int index = child->index();
        auto cell = grid_cell(host, id, grid_meta_text(child->get_meta("skill_element")),
                              json::whole(child->get_meta("skill_row")));
        std::unique_ptr<Node> old = grid.remove_child(child);
        grid.add_child(std::move(cell));
        grid.move_child(grid.child(-1), index);
        // The old cell is handed to the tree to be freed later; without a tree it is destroyed at
        // the end of this pass.
        if (Tree *t = host.tree())
            t->free_later(std::move(old));
    }
    return true;
}

} // namespace

// Order number, then file index, then id decide the sequence, so the same skills come out alike
// whatever order they arrive in. Takes the list by value because it sorts it.
std::vector<GridRow> rows(std::vector<Placed> skills) {
    std::stable_sort(skills.begin(), skills.end(), [](const Placed &a, const Placed &b) {
        if (a.order != b.order)
            return a.order < b.order;
        if (a.file_index != b.file_index)
            return a.file_index < b.file_index;
        return a.id < b.id;
    });
    std::array<std::vector<std::string>, 4> columns;
    std::vector<std::string> neutral;
    for (const Placed &p : skills) {
        // An element outside ELEMENTS, the empty text included, sends the skill to the neutral
        // rows.
        const auto at = std::find(ELEMENTS.begin(), ELEMENTS.end(), p.element);
        if (at == ELEMENTS.end())
            neutral.push_back(p.id);
        else
            columns[size_t(at - ELEMENTS.begin())].push_back(p.id);
    }
    size_t depth = 0;
    for (const auto &c : columns)
        depth = std::max(depth, c.size());
    // The longest column sets the number of element rows, and the places start as "". With 3 fire,
    // 1 water, 2 wind and no earth skills there are 3 rows, the last holding the third fire skill
    // and three gaps.
    std::vector<GridRow> out(depth);
    for (size_t col = 0; col < 4; ++col)
        for (size_t r = 0; r < columns[col].size(); ++r)
            out[r][col] = columns[col][r];
    // Five neutral skills make two rows: four in the first, then one followed by three empty
    // places.
    for (size_t i = 0; i < neutral.size(); i += 4) {
        GridRow row;
        for (size_t k = 0; k < 4 && i + k < neutral.size(); ++k)
            row[k] = neutral[i + k];
        out.push_back(row);
    }
    return out;
}

std::vector<Placed> listed(const ContentDB &db) {
    std::vector<Placed> out;
    // Without a catalogue the list is empty, which leads to a grid with no cells.
    if (!db.catalogue_skills)
        return out;
    for (const auto &kv : db.skills) {
        const std::string id(kv.key());
        // The index gives the row's position in the catalogue, which also serves as the
        // tie-breaking file index.
        auto at = db.catalogue_skills->index.find(id);
        if (at == db.catalogue_skills->index.end())
            continue;
        const cat::Row &row = db.catalogue_skills->rows[at->second];
        out.push_back(Placed{id, row.element, grid_order_of(row.raw), at->second});
    }
    return out;
}

// The sequence comes from the catalogue and not from ids. An id outside the catalogue is dropped,
// and one given twice appears once.
std::vector<GridRow> rows(const ContentDB &db, const std::vector<std::string> &ids) {
    std::vector<Placed> all = listed(db), chosen;
    for (Placed &p : all)
        if (std::find(ids.begin(), ids.end(), p.id) != ids.end())
            chosen.push_back(std::move(p));
    return rows(std::move(chosen));
}

// Covers the state the cells draw on, so equal texts let build skip the look at single cells. It
// is coarser than cell_signature: any change of the Jade owned alters it, yet the patch then
// rebuilds just the cells whose own text moved. The host's address takes part too, so a stamp made
// for another host does not match.
std::string page_signature(const GameState &game, const void *host) {
    List learned;
    for (const std::string &id : game.available_skills())
        learned.emplace_back(id);
    const Dict &state = game.state();
    List parts{learned,
               json::list(state, "skill_slots"),
               json::rec(json::rec(state, "skill_acquisition"), "cards"),
               json::rec(state, "skill_ranks"),
               json::whole(json::rec(state, "wallets"), "hollow_jade"),
               fill("%s", {std::to_string(reinterpret_cast<uintptr_t>(host))})};
    return json::print(Value(std::move(parts))).text;
}

// Reads one skill out of the state without changing it. Learned means an entry in skill_ranks,
// whatever its rank; known means not learned but with at least one card.
CellState cell_state(const GameState &game, std::string_view id) {
    CellState c;
    const Dict &state = game.state();
    const std::string skill(id);
    c.learned = json::rec(state, "skill_ranks").contains(skill);
    // A negative count is read as 0.
    c.cards =
        std::max<int64_t>(0, json::whole(json::rec(json::rec(state, "skill_acquisition"), "cards"), skill));
    c.known = !c.learned && c.cards > 0;
    c.rank = c.learned ? json::whole(json::rec(state, "skill_ranks"), skill) : 0;
    c.equipped = grid_in_list(json::list(state, "skill_slots"), id);
    if (c.learned) {
        const Dict q = skill_progression::quote(game, id);
        c.payable = json::flag(q, "ok");
        c.needed = json::whole(q, "cards");
        // Cards suffice but the quote still says no, so the Jade figures are kept for the tooltip.
        // With 7 cards of 5 and no ok this holds; with 3 of 5 the skill is merely gathering and
        // both figures stay 0.
        if (!c.payable && c.cards >= c.needed) {
            c.refused = true;
            c.jade = json::num(q, "jade");
            c.jade_owned = json::num(q, "owned_jade");
        }
    } else {
        // The need is still the default 1 here, so one card is enough to set this.
        c.refused = c.cards >= c.needed;
    }
    return c;
}

// Known and refused are left out because they follow from the fields listed. The Jade figures join
// only where the tooltip shows them, so earning Jade does not rebuild cells that do not mention
// it. A new field that a cell displays must be added here, or grid_patch will keep the outdated
// cell.
std::string cell_signature(const CellState &c) {
    List parts{c.learned, c.cards, c.rank, c.equipped, c.payable, c.needed};
    if (c.learned && c.refused)
        parts.emplace_back(List{c.jade, c.jade_owned});
    return json::print(Value(std::move(parts))).text;
}

MarkerFit marker_fit(float side, bool equipped) {
    MarkerFit fit{};
    // The touch square does not shrink with the tile; the plate and the glyph do. For a side of
    // 135 the plate is 32.4 and the glyph 24.3 when equipped, about 20.1 when not.
    fit.touch = MARKER_TOUCH;
    fit.plate = std::clamp(0.24f * side, 26.0f, 34.0f);
    fit.inset = MARKER_FRAME_INSET * side;
    fit.glyph = std::max(16.0f, fit.plate * (equipped ? 0.75f : 0.62f));
    return fit;
}

// Proportional between sides of 100 and 162.5, fixed at 16 below and 26 above; a side of 135 gives
// 21.6.
float level_font(float side) {
    return std::clamp(0.16f * side, 16.0f, 26.0f);
}

// A side of 135 gives 35.1; the limits take hold below about 58 and above about 169.
float equipped_font(float side) {
    return std::clamp(0.26f * side, 15.0f, 44.0f);
}

std::unique_ptr<Label> _level_badge(ScreenHost &host, int64_t level) {
    auto badge = widgets::label(host.kit(), "", 16, ui_kit::BONE, "body");
    badge->set_name("LevelBadge");
    badge->set_autowrap(TextWrap::None);
    badge->set_horizontal_alignment(TextAlign::Center);
    badge->set_h_size_flags(SizeFlags{Place::Center, false});
    if (FontRef body = ui_kit::body_font(host))
        badge->set_font(body);
    badge->set_meta("skills_density_skip", true);
    UiContext *u = host.ui();
    TranslationService *tr = u ? u->translations() : nullptr;
    // The pattern is translated first and the number filled in afterwards, so the label must not
    // look up the finished text by itself. Without a translation service the pattern is used as it
    // is.
    badge->set_auto_translate(AutoTranslate::Off);
    badge->set_text(fill(tr ? tr->tr("Lv.%d") : std::string("Lv.%d"), {level}));
    ui_kit::relabel_on_language(*badge, "Lv.%d", {level});
    return badge;
}

// The page owns the grid and the caller gets a plain pointer to it. Null also comes back for an
// empty state or missing content.
Control *build(ScreenHost &host, VBoxContainer &page) {
    GameState *game = host.session().game();
    if (!game || game->state().empty() || !host.session().db())
        return nullptr;
    const std::string signature = page_signature(*game, &host);
    auto *kept = dynamic_cast<GridContainer *>(page.find_child(GRID));
    if (kept && kept->queued_for_freeing())
        kept = nullptr;
    if (kept) {
        const Value was = kept->get_meta("page_sig");
        // An equal signature skips the patch altogether. A successful patch leads to the same
        // branch, where the new signature is stamped and a grid parked hidden by the warm-up
        // becomes visible.
        if ((was.is_string() && was.as_string() == signature) || grid_patch(host, *kept)) {
            kept->set_meta("page_sig", Value(signature));
            kept->set_visible(true);
            page.move_child(kept, page.child_count() - 1);
            return kept;
        }
        // The unusable grid leaves the page before the new one enters, so a search for GRID cannot
        // find the old one.
        std::unique_ptr<Node> old = page.remove_child(kept);
        if (Tree *t = host.tree())
            t->free_later(std::move(old));
    }
    std::unique_ptr<GridContainer> grid = grid_full(host);
    grid->set_meta("page_sig", Value(signature));
    return static_cast<Control *>(page.add_child(std::move(grid)));
}

void warm(ScreenHost &host, VBoxContainer &page) {
    Tree *tree = host.tree();
    // The state and the content are checked before the marker is set or the holder made, so a
    // refused call leaves nothing behind.
    if (!tree || host.has_meta(WARMING) || !host.session().game() || host.session().game()->state().empty() ||
        !host.session().db())
        return;
    if (Node *kept = page.find_child(GRID); kept && !kept->queued_for_freeing())
        return;
    auto job = std::make_shared<WarmJob>();
    job->host = NodeRef(&host);
    job->page = NodeRef(&page);
    job->signature = page_signature(*host.session().game(), &host);
    job->places = grid_places(*host.session().db());
    auto *holder = host.make_child<Control>(WARM_HOLDER);
    holder->set_mouse_filter(MouseFilter::Ignore);
    holder->set_position({WARM_AT, WARM_AT});
    // A page that has not been laid out has no width yet, and 444 stands in so that the cells
    // still get a layout.
    holder->set_size({page.size().x > 0 ? page.size().x : 444.0f, 0});
    std::unique_ptr<GridContainer> grid = grid_empty();
    grid->set_anchors_and_offsets_preset(LayoutPreset::TopWide);
    job->grid = NodeRef(holder->add_child(std::move(grid)));
    job->holder = NodeRef(holder);
    // Set before the first step, because that step may stop at once and remove it. Set afterwards,
    // it would stay on the host and block later warm-ups.
    host.set_meta(WARMING, true);
    warm_step(job);
}

Control *build_preset_tabs(ScreenHost &host) {
    VBoxContainer *chrome = host.battle().panel_battle_chrome();
    GameState *game = host.session().game();
    if (!chrome || !game)
        return nullptr;
    // The strip may be a direct child or sit deeper inside one; what is kept is the direct child,
    // since the new row is placed by its index in the chrome. If several match, the last one
    // counts.
    Node *strip = nullptr;
    for (Node *child : chrome->children())
        if (!child->queued_for_freeing() &&
            (child->name() == "PanelLoadoutContinuation" || child->find("PanelLoadoutContinuation")))
            strip = child;
    if (!strip)
        return nullptr;
    // Earlier rows are matched by prefix and taken out first, so a repeated call leaves one row of
    // tabs. The copy allows removal during the loop.
    for (Node *child : chrome->children_copy()) {
        if (child->name().rfind(PRESET_TABS, 0) != 0)
            continue;
        if (child->queued_for_freeing()) {
            // Going with the chrome's old children; its name is free for the new row.
            child->set_name("SkillPresetTabsGone");
            continue;
        }
        std::unique_ptr<Node> old = chrome->remove_child(child);
        if (Tree *t = host.tree())
            t->free_later(std::move(old));
    }
    auto *row = chrome->make_child<HBoxContainer>(PRESET_TABS);
    // The strip's index is read now, after the removals, so it is the current one.
    chrome->move_child(row, strip->index() + 1);
    row->set_alignment(BoxAlign::Center);
    row->add_theme_constant_override("separation", 8);
    const int64_t active = battle_presets::active(game->state());
    ScreenHost *h = &host;
    // Presets count from 0 and the labels from 1: index 0 becomes SkillPresetTab1 with the text
    // "1" and applies preset 0.
    for (int64_t i = 0; i < battle_presets::COUNT; ++i) {
        auto tab = std::make_unique<Button>(fill("SkillPresetTab%d", {i + 1}), std::to_string(i + 1));
        button_skin_v2::plate(host, *tab, i == active ? "ember" : "iron");
        tab->set_custom_minimum_size({48, 48});
        tab->set_meta("selected", i == active);
        tab->set_meta("compact_marker", true);
        tab->accessible_name = fill(
            "Preset %s%s", {std::string(battle_presets::NAMES[size_t(i)]), i == active ? " (active)" : ""});
        tab->tooltip = tab->accessible_name;
        // The game is fetched again at the press, so the handler does not hold on to the one
        // present when the row was built.
        tab->pressed.connect([h, i] {
            h->session()._perform([h, i] { return battle_presets::apply(*h->session().game(), i); },
                                  "upgrade");
        });
        row->add_child(std::move(tab));
    }
    auto settings = settings_button(host);
    settings->set_name("SkillPresetSettings");
    row->add_child(std::move(settings));
    return row;
}

// The caller owns the button until it is added to a parent, and may rename it as build_preset_tabs
// does. The z is captured and handed to the window at each press.
std::unique_ptr<Button> settings_button(ScreenHost &host, int z) {
    ScreenHost *h = &host;
    auto button = std::make_unique<Button>("BattleSettingsOpen");
    button_skin_v2::plate(host, *button, "warm");
    button->set_custom_minimum_size({48, 48});
    // When the picture cannot be had, a plain "*" takes its place so the button is not blank.
    if (TextureRef star = widgets::hud_picture(host.kit(), STAR_ART)) {
        auto *art = button->make_child<TextureRect>("BattleSettingsStar");
        art->set_texture(star);
        art->set_ignore_texture_size(true);
        art->set_stretch_mode(StretchMode::KeepAspectCentered);
        art->set_anchors_and_offsets_preset(LayoutPreset::Center);
        art->set_offsets(Sides(-15, -15, 15, 15));
        art->set_mouse_filter(MouseFilter::Ignore);
    } else {
        button->set_text("*");
    }
    button->accessible_name = "Battle settings";
    button->tooltip = "Battle settings";
    button->pressed.connect([h, z] {
        h->feedback().play_ui_cue("click");
        screen_registry::open(*h, "battle_presets", {.z = z});
    });
    return button;
}

} // namespace skill_element_grid
