/*
 * Builds two windows on the host: a board of mastery nodes for one grade, and pages on which
 * elements are awakened. show_tree gathers host, game, grade and selection into a TreeView and
 * passes it to the builders for the grade row, the board and the details of the selected node.
 * Presses change the game through skill_mastery or the host's marks, and then build the window
 * again. Grade, selection per grade and scroll offset are kept as host meta, because no widget
 * lives through a rebuild. The scroll offset must therefore be saved before the rebuild, and the
 * board uses it up when it is next laid out.
 */
#include "screens/skills/skill_mastery_ui.h"

#include "base/ascii_case.h"
#include "base/format.h"
#include "engine/canvas.h"
#include "engine/containers.h"
#include "engine/style_box.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "growth/content_unlocks.h"
#include "skills/skill_mastery.h"
#include "ui/growth_stat_icon.h"
#include "ui/help_sheet.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/screen_host.h"
#include "ui/skill_icon.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <cmath>

namespace skill_mastery_ui {

namespace {

namespace sm = skill_mastery;
namespace wk = window_kit;

// What the windows remember, kept on the host.
constexpr std::string_view GRADE_MARK = "skill_mastery_grade";
// An object from grade, written as text, to the index of the node selected there, so that each
// grade remembers its own choice.
constexpr std::string_view SELECTED_MARK = "skill_mastery_selected";
// Scroll offset as a number, or null for "open at the end". mastery_board clears it after reading.
constexpr std::string_view SCROLL_MARK = "skill_mastery_scroll";

// Short names for tile captions, keyed by the tree's effect id. Ids here and in STAT_ART are
// matched separately, so a new stat needs an entry in both.
const std::pair<std::string_view, std::string_view> SHORT_STATS[] = {
    {"attack_percent", "ATK"},
    {"health_percent", "HP"},
    {"gold_percent", "GOLD"},
    {"exp_percent", "EXP"},
    {"skill_damage_percent", "SKILL DMG"},
    {"boss_damage_percent", "BOSS DMG"},
    {"normal_damage_percent", "MONSTER DMG"}};

// Pictures by the same effect ids. A stat without an entry, or whose texture can't be loaded, gets
// a drawn glyph from mastery_picture.
const std::pair<std::string_view, std::string_view> STAT_ART[] = {
    {"attack_percent", "assets/presentation/growth_stats_v01/stat_attack_v02.png"},
    {"health_percent", "assets/presentation/growth_stats_v01/stat_vitality_v01.png"},
    {"gold_percent", "assets/presentation/ui/icons_px/currency_gold.png"},
    {"exp_percent", "assets/presentation/icons/ad_items/blessing_xp.png"},
    {"skill_damage_percent", "assets/presentation/growth_stats_v01/stat_skill_damage_v01.png"},
    {"boss_damage_percent", "assets/presentation/growth_stats_v01/stat_boss_damage_v01.png"},
    {"normal_damage_percent", "assets/presentation/growth_stats_v01/stat_monster_damage_v01.png"}};

constexpr std::string_view SEAL_ART = "assets/presentation/ui/icons_px/glyph_seal.png";

// Grade 1 when nothing has been stored yet. The value is not checked against the number of grades
// here; show_tree clamps it.
int64_t mastery_last_grade(ScreenHost &host) {
    const Value v = host.get_meta(GRADE_MARK);
    return v.is_int64() ? v.as_int64() : 1;
}

// Gives the remembered node of a grade, but only if that node still exists and belongs to the
// grade. Otherwise it falls back to the first node of the grade, or to -1 when the grade has none,
// and show_tree then leaves out the details.
int64_t mastery_selected(ScreenHost &host, const ContentDB *db, int64_t grade) {
    const Value v = host.get_meta(SELECTED_MARK);
    if (v.is_object())
        if (const Value *at = v.get_object().if_contains(std::to_string(grade)); at && at->is_int64())
            if (const sm::Node *n = sm::node(db, at->as_int64()); n && n->grade == grade)
                return n->i;
    const std::vector<const sm::Node *> nodes = sm::grade_nodes(db, grade);
    return nodes.empty() ? -1 : nodes.front()->i;
}

void mastery_select(ScreenHost &host, int64_t grade, int64_t index) {
    Value v = host.get_meta(SELECTED_MARK);
    // Starts from a copy of the stored object so that the choices of other grades survive. Meta of
    // another type is replaced by a fresh object.
    Dict chosen = v.is_object() ? v.get_object() : Dict{};
    chosen[std::to_string(grade)] = index;
    host.set_meta(SELECTED_MARK, chosen);
}

// The board's scroll kept for the next opening, taken when read.
void mastery_keep_scroll(ScreenHost &host) {
    // Found by name in the host's present widgets, so this must run while the old board is still
    // up. Without a board the mark becomes null, which means the end of the board.
    auto *scroll = dynamic_cast<ScrollContainer *>(host.find("MasteryBoardScroll"));
    host.set_meta(SCROLL_MARK, scroll ? Value(double(scroll->scroll_vertical())) : Value(nullptr));
}

std::unique_ptr<Label> mastery_text(ScreenHost &host, const std::string &text, int size, Color color,
                                    const std::string &name, bool translate = true) {
    auto label = widgets::label(host.kit(), text, size, color);
    label->set_name(name);
    label->set_horizontal_alignment(TextAlign::Center);
    // Turned off for texts such as "x1.5", which hold a number and no words to translate.
    if (!translate)
        label->set_auto_translate(AutoTranslate::Off);
    return label;
}

std::unique_ptr<Label> mastery_filled(ScreenHost &host, const std::string &pattern,
                                      std::vector<FormatArg> values, int size, Color color,
                                      const std::string &name) {
    auto label = ui_kit::filled_label(host, pattern, std::move(values), size, color);
    label->set_name(name);
    label->set_horizontal_alignment(TextAlign::Center);
    return label;
}

// The "?" of both windows: the help sheet, whose back returns to the tree.
void mastery_help_button(ScreenHost &host) {
    HBoxContainer *header = host.modals().modal_header();
    // A modal without a header gets no help button, and the rest of the window is not affected.
    if (!header)
        return;
    ScreenHost *h = &host;
    auto help = widgets::small_button(
        host.kit(), "?", [h] { help_sheet::open(*h, HELP_PAGE, {}, [h] { show(*h); }); }, false,
        wk::HELP_SIDE, wk::HELP_SIDE);
    help->set_name("SkillMasteryHelp");
    help->tooltip = "Details";
    header->add_child(std::move(help));
    wk::tidy_header(*header);
}

// The links behind the tiles, from the centre of each tile to the tiles it needs, in board units.
class MasteryBoard : public Control {
public:
    // One line from a node to a node it needs. lit depends on the node that has the need: the line
    // lights up when that node is learned, not when the needed one is.
    struct Link {
        Vec2 from, to;
        bool lit = false;
    };
    explicit MasteryBoard(std::vector<Link> links) : Control("MasteryBoard"), links_(std::move(links)) {}

protected:
    void draw(Canvas &canvas) override {
        // Each link is a wide translucent band with a thin line over it, so the band must be drawn
        // first. The tiles are children of the board and cover the line ends that meet at their
        // discs.
        for (const Link &l : links_) {
            if (l.lit) {
                canvas.draw_line(l.from, l.to, Color::bytes(0xe0, 0x9a, 0x3c, 0x60), 16);
                canvas.draw_line(l.from, l.to, LINK_LIT, 5);
            } else {
                canvas.draw_line(l.from, l.to, Color::bytes(0x8a, 0x64, 0x40, 0x30), 10);
                canvas.draw_line(l.from, l.to, LINK_UNLIT, 4);
            }
        }
    }
    void on_resized() override { queue_redraw(); }

private:
    std::vector<Link> links_;
};

// A node's disc: the rim by state, a lighter inside, a glow when learned and more when selected.
class MasteryDisc : public Control {
public:
    MasteryDisc(Color rim, bool learned, bool selected)
        : Control("MasteryNodeDisc"), rim_(rim), learned_(learned), selected_(selected) {
        set_mouse_filter(MouseFilter::Ignore);
    }

protected:
    void draw(Canvas &canvas) override {
        const Vec2 c = size() * 0.5f;
        // The margin of 6 leaves room for the widest glow. For a disc 96 across, r is 42: the
        // inside reaches 37, the rim covers 37 to 42 and a selected node's glow covers 42 to 48,
        // which is the edge.
        const float r = std::min(size().x, size().y) * 0.5f - 6;
        // Rings rather than stacked discs: the glow and the rim only cover their own band.
        constexpr float TURN = 6.2831853f;
        if (learned_ || selected_) {
            // Selection wins over learned: glow 6 wide at 0.45 opacity instead of 3 wide at 0.3. A
            // node that is neither gets no glow.
            const float glow = selected_ ? 6 : 3;
            canvas.draw_arc(c, r + glow / 2, 0, TURN, 33, rim_.with_alpha(selected_ ? 0.45f : 0.3f), glow);
        }
        canvas.draw_circle(c, r - 5,
                           learned_ ? Color::bytes(0x3a, 0x2c, 0x20) : Color::bytes(0x24, 0x1c, 0x16), 32);
        canvas.draw_arc(c, r - 2.5f, 0, TURN, 33, rim_, 5);
    }
    void on_resized() override { queue_redraw(); }

private:
    Color rim_;
    bool learned_, selected_;
};

// With all anchors at zero the offsets are plain coordinates from the parent's top left corner, so
// the child neither moves nor stretches when the parent is resized.
void mastery_place(Control &c, float left, float top, float width, float height) {
    c.set_anchors(Sides(0, 0, 0, 0));
    c.set_offsets(Sides(left, top, left + width, top + height));
}

// Tries three sources in turn: the icon of the first skill in a family, then the picture from
// node_art, then a drawn glyph. The last can't fail, so a picture is always returned. px sizes
// only the second kind here; mastery_tile places all of them in the same square.
std::unique_ptr<Control> mastery_picture(ScreenHost &host, const ContentDB *db, const sm::Node &node,
                                         float px) {
    // A family node whose family is unknown or has no skills goes on to the sources below.
    if (node.type == sm::FAMILY_NODE)
        if (const sm::Family *f = sm::tree(db).family(std::to_string(node.attack_type));
            f && !f->skills.empty()) {
            auto icon = std::make_unique<SkillIcon>("MasteryNodeArt");
            icon->set_skill(f->skills.front());
            icon->set_mouse_filter(MouseFilter::Ignore);
            return icon;
        }
    const std::string art = node_art(db, node);
    // The texture is tried before the widget is made, so a path that can't be loaded ends in the
    // glyph and not in an empty tile.
    if (!art.empty() && wk::_tex(host, wk::Icon(art))) {
        auto picture = wk::_art(wk::Icon(art), px);
        picture->set_name("MasteryNodeArt");
        return picture;
    }
    const std::string stat = sm::tree(db).effect(node.upgrade);
    const std::string kind = node.type == sm::STAT_NODE && node.upgrade == 1   ? "attack"
                             : node.type == sm::STAT_NODE && node.upgrade == 2 ? "health"
                                                                               : "level";
    auto glyph = std::make_unique<GrowthStatIcon>(kind, "MasteryNodeGlyph");
    glyph->set_mouse_filter(MouseFilter::Ignore);
    return glyph;
}

// What the builders of one tree window share. It lives on show_tree's stack, so callbacks must
// copy the host pointer, grade and index out of it and not capture the view.
struct TreeView {
    ScreenHost *host = nullptr;
    GameState *game = nullptr;
    const ContentDB *db = nullptr;
    int64_t grade = 1;
    int64_t selected = -1;
};

// Builds a button holding a disc with its picture, and below it a plate with the caption and
// level. The look is fixed at build time; a change of level or selection appears through a new
// show_tree.
std::unique_ptr<Button> mastery_tile(const TreeView &v, const sm::Node &node) {
    const Dict &state = v.game->state();
    const int64_t level = sm::node_level(v.db, state, node.i);
    const bool learned = level > 0;
    const bool open = sm::node_open(v.db, state, node.i);
    const bool selected = node.i == v.selected;
    auto tile = std::make_unique<Button>(NODE_PREFIX + std::to_string(node.i));
    // Nothing drawn for the button itself: its disc and plate are the tile.
    const auto clear = std::make_shared<StyleBoxEmpty>();
    for (const char *state_name : {"normal", "hover", "pressed", "hover_pressed", "disabled"})
        tile->add_theme_stylebox_override(state_name, clear);
    tile->set_custom_minimum_size({TILE_W, TILE_H});
    const std::string caption = node_caption(v.db, node);
    tile->tooltip = caption;
    // Learned is tested before open, so a learned node reports "learned" whatever node_open says.
    // The rim below follows the same order, with selection ahead of both.
    tile->set_meta("node_state", learned ? "learned" : open ? "open" : "closed");
    ScreenHost *h = v.host;
    const int64_t grade = v.grade, index = node.i;
    // The order matters: the selection and the scroll offset must be stored before show_tree,
    // which reads the first and replaces the board that the second is taken from.
    tile->pressed.connect([h, grade, index] {
        mastery_select(*h, grade, index);
        mastery_keep_scroll(*h);
        show_tree(*h, grade);
    });

    const Color rim = selected ? ui_kit::GOLD : learned ? RIM_LEARNED : open ? RIM_OPEN : RIM_CLOSED;
    auto *disc = tile->add(std::make_unique<MasteryDisc>(rim, learned, selected));
    mastery_place(*disc, (TILE_W - DISC) / 2, 0, DISC, DISC);
    // The picture is 36 smaller than the disc and placed at half of that, which leaves 18 units
    // all round.
    const float px = DISC - 36;
    Control *picture = disc->add(mastery_picture(*v.host, v.db, node, px));
    mastery_place(*picture, (DISC - px) / 2, (DISC - px) / 2, px, px);
    // Closed nodes get a darkened picture. The disc and the plate keep their colours, so the level
    // stays readable.
    if (!open && !learned)
        picture->set_modulate(Color(0.45f, 0.45f, 0.45f, 1));

    auto *plate = tile->make_child<PanelContainer>("MasteryNodePlate");
    plate->set_mouse_filter(MouseFilter::Ignore);
    plate->add_theme_stylebox_override(
        "panel", wk::_cell_style(Color::bytes(0x16, 0x11, 0x0d, 0xe0), wk::CELL_EDGE, 1));
    // Starts 2 units above the bottom of the disc so that the two overlap, and ends exactly at the
    // tile's lower edge: DISC - 2 plus TILE_H - DISC + 2 is TILE_H.
    mastery_place(*plate, 4, DISC - 2, TILE_W - 8, TILE_H - DISC + 2);
    auto *lines = plate->make_child<VBoxContainer>("MasteryNodeLines");
    lines->add_theme_constant_override("separation", 0);
    lines->set_mouse_filter(MouseFilter::Ignore);
    // A family node shows the damage factor of step 1, for example "x1.5". When its family is
    // unknown there is no factor to speak of and it keeps the caption, as do the other kinds of
    // node.
    const std::string first =
        node.type == sm::FAMILY_NODE && !sm::tree(v.db).family(std::to_string(node.attack_type)) ? caption
        : node.type == sm::FAMILY_NODE ? "x" + factor_text(sm::step_damage(v.db, 1))
                                       : caption;
    // Without outlines: sixteen small labels on dark plates, drawn every frame of the board.
    auto top = ui_kit::label(*v.host, first, ui_kit::FONT_BADGE, ui_kit::BONE, 0);
    top->set_name("MasteryNodeCaption");
    top->set_horizontal_alignment(TextAlign::Center);
    top->set_clip_text(true);
    lines->add_child(std::move(top));
    auto count = ui_kit::plain_label(*v.host, fill("%d/%d", {level, node.max}), ui_kit::FONT_BADGE,
                                     learned ? ui_kit::BONE : ui_kit::MUTED);
    count->set_name("MasteryNodeLevel");
    count->set_horizontal_alignment(TextAlign::Center);
    lines->add_child(std::move(count));
    return tile;
}

void mastery_grade_row(const TreeView &v, VBoxContainer &box) {
    auto *row = box.make_child<HBoxContainer>("MasteryGradeRow");
    row->add_theme_constant_override("separation", 12);
    row->set_alignment(BoxAlign::Center);
    ScreenHost *h = v.host;
    // At least 1, so a database without grades still gives a valid range, with both arrows
    // disabled.
    const int64_t grade = v.grade, last = std::max<int64_t>(1, sm::grades(v.db));
    auto prev = widgets::small_button(
        h->kit(), "<",
        [h, grade] {
            // The offset belongs to the grade being left. Clearing it lets the next grade open at
            // the end of its board, where row 1 is.
            h->set_meta(SCROLL_MARK, nullptr);
            show_tree(*h, grade - 1);
        },
        false, 72, ui_kit::CONTROL_SM);
    prev->set_name("MasteryTreePrev");
    // The arrows stop at the first and last grade; show_tree clamps the grade as well. A grade
    // that isn't open can still be looked at, with its title in the muted colour.
    prev->set_disabled(grade <= 1);
    row->add_child(std::move(prev));
    const bool open = sm::grade_open(v.db, v.game->state(), grade);
    auto title = mastery_filled(*h, "GRADE %d", {grade}, ui_kit::FONT_HEADER,
                                open ? ui_kit::GOLD : ui_kit::MUTED, "MasteryGradeTitle");
    title->set_custom_minimum_size({200, 0});
    row->add_child(std::move(title));
    auto next = widgets::small_button(
        h->kit(), ">",
        [h, grade] {
            h->set_meta(SCROLL_MARK, nullptr);
            show_tree(*h, grade + 1);
        },
        false, 72, ui_kit::CONTROL_SM);
    next->set_name("MasteryTreeNext");
    next->set_disabled(grade >= last);
    row->add_child(std::move(next));
}

// Lays out the nodes of a grade in three columns with row 1 at the bottom. Tiles are placed by a
// grid and links by coordinates worked out here, so both must use the same tile size and gap, or
// the lines would miss the discs.
void mastery_board(const TreeView &v, VBoxContainer &box) {
    const std::vector<const sm::Node *> nodes = sm::grade_nodes(v.db, v.grade);
    // The highest row in use; at least 1, so that an empty grade still gives a board with one row
    // of gaps.
    int64_t top = 1;
    for (const sm::Node *n : nodes)
        top = std::max(top, n->y);
    // Centre of a node's disc in board units. Rows are turned over: with top 4, a node at y 4 has
    // no rows above it and one at y 1 has three. The disc sits at the top of its tile, so DISC / 2
    // is used downwards and TILE_W / 2 across.
    const auto centre = [&](const sm::Node &n) {
        return Vec2(float(n.x - 1) * (TILE_W + TILE_GAP) + TILE_W / 2,
                    float(top - n.y) * (TILE_H + TILE_GAP) + DISC / 2);
    };
    std::vector<MasteryBoard::Link> links;
    // Needs are node numbers within the same grade. A number that matches no node is passed over
    // without a line.
    for (const sm::Node *n : nodes)
        for (int64_t number : n->need)
            if (const sm::Node *other = sm::_by_number(v.db, v.grade, number))
                links.push_back(
                    {centre(*n), centre(*other), sm::node_level(v.db, v.game->state(), n->i) > 0});

    auto *scroll = box.make_child<ScrollContainer>("MasteryBoardScroll");
    scroll->set_horizontal_mode(ScrollMode::Off);
    scroll->set_v_size_flags(EXPAND_FILL);
    const float room = wk::room(*v.host);
    // At least three tile heights of board stay visible, however little room the host leaves.
    scroll->set_custom_minimum_size({0, std::max(3 * TILE_H, room - 560)});
    auto *centred = scroll->make_child<CenterContainer>("MasteryBoardCentre");
    centred->set_h_size_flags(EXPAND_FILL);
    // Three columns have two gaps, and top rows have top - 1 gaps. The grid takes this same size,
    // so its cells fall where centre expects them.
    const Vec2 extent(3 * TILE_W + 2 * TILE_GAP, float(top) * TILE_H + float(top - 1) * TILE_GAP);
    auto *board = centred->add(std::make_unique<MasteryBoard>(std::move(links)));
    board->set_custom_minimum_size(extent);
    board->set_mouse_filter(MouseFilter::Pass);
    auto *grid = board->make_child<GridContainer>("MasteryBoardGrid");
    grid->set_columns(3);
    grid->add_theme_constant_override("h_separation", int(TILE_GAP));
    grid->add_theme_constant_override("v_separation", int(TILE_GAP));
    mastery_place(*grid, 0, 0, extent.x, extent.y);
    // A grid fills from left to right and from the top down, so the rows are visited from the
    // highest to row 1.
    for (int64_t y = top; y >= 1; --y)
        for (int64_t x = 1; x <= 3; ++x) {
            const auto it = std::find_if(nodes.begin(), nodes.end(),
                                         [&](const sm::Node *n) { return n->x == x && n->y == y; });
            if (it != nodes.end()) {
                grid->add_child(mastery_tile(v, **it));
            } else {
                // A place without a node still needs a child of full tile size; without it the
                // following tiles would move up into the free cell and away from their links.
                auto *gap = grid->make_child<Control>(fill("MasteryGap_%d_%d", {x, y}));
                gap->set_custom_minimum_size({TILE_W, TILE_H});
                gap->set_mouse_filter(MouseFilter::Ignore);
            }
        }

    // Once laid out: where the board was, or its end, so row 1 shows.
    const Value kept = v.host->get_meta(SCROLL_MARK);
    // Used once. A window opened later without a fresh mastery_keep_scroll starts at the end of
    // the board again.
    v.host->set_meta(SCROLL_MARK, nullptr);
    // Without a kept offset, 1e9 lies far beyond the end of the board and stands for its last row.
    const float target = kept.is_number() ? float(kept.to_number<double>()) : 1e9f;
    if (Tree *t = v.host->tree()) {
        // The scroll range is not known until the board has been laid out, so the offset is set
        // one frame later. The window may have been replaced by then; the reference gives null and
        // nothing happens.
        NodeRef ref(scroll);
        t->after_frames(scroll, 1, [ref, target] {
            if (auto *s = dynamic_cast<ScrollContainer *>(ref.get()))
                s->set_scroll_vertical(target);
        });
    }
}

void mastery_family_row(const TreeView &v, VBoxContainer &box, const sm::Node &node) {
    const sm::Family *family = sm::tree(v.db).family(std::to_string(node.attack_type));
    // Other kinds of node, and family nodes without a known family, add no row at all.
    if (node.type != sm::FAMILY_NODE || !family)
        return;
    auto *row = box.make_child<HBoxContainer>("MasteryFamilyRow");
    row->set_alignment(BoxAlign::Center);
    row->add_theme_constant_override("separation", 8);
    for (const std::string &id : family->skills) {
        auto *icon = row->add(std::make_unique<SkillIcon>("MasteryFamilySkill_" + id));
        icon->set_skill(id);
        icon->set_custom_minimum_size({56, 56});
        icon->tooltip = v.game->skill_name(id);
    }
    const int64_t now = sm::family_step(v.db, v.game->state(), family->key);
    const bool learned = sm::node_level(v.db, v.game->state(), node.i) > 0;
    // The step whose factor is shown: the current one if this node is learned, otherwise the one
    // that would come next. With the family at step 2, an unlearned node shows step 3 and a
    // learned one step 2. The cap keeps the next step within the last one.
    const int64_t reached = std::min(learned ? now : now + 1, sm::doc(v.db).steps());
    row->add_child(mastery_text(*v.host, "x" + factor_text(sm::step_damage(v.db, reached)),
                                ui_kit::FONT_HEADER, ui_kit::GOLD, "MasteryFamilyFactor", false));
}

// Tries to raise a node by one purchase and then rebuilds the tree, also after a refusal. The
// scroll offset is taken first, so the board comes back where the player left it.
void mastery_level_up(ScreenHost &host, int64_t grade, int64_t index) {
    GameState *game = host.session().game();
    if (!game)
        return;
    mastery_keep_scroll(host);
    const Dict r = sm::buy_node(*game, index);
    const bool ok = json::flag(r, "ok");
    host.feedback().play_ui_cue(ok ? "upgrade" : "error");
    // A success reaches the player through the game's event toast.
    if (!ok)
        host.feedback()._toast_message(json::text(r, "message"));
    // The signature is cleared so that the page behind the window isn't taken as unchanged, and
    // the HUD is refreshed since points may have been spent.
    host.session().clear_page_signature();
    host.session()._update_hud();
    show_tree(host, grade);
}

void mastery_info(const TreeView &v, VBoxContainer &box, const sm::Node &node) {
    auto *panel = box.make_child<PanelContainer>("MasteryInfoPanel");
    panel->add_theme_stylebox_override("panel", wk::_cell_style());
    auto *col = panel->make_child<VBoxContainer>("MasteryInfoColumn");
    col->add_theme_constant_override("separation", 6);
    // A single quote supplies level, maximum, cost, whether the purchase is possible and why not,
    // so the parts of the panel agree with each other.
    const sm::Quote q = sm::node_quote(v.db, v.game->state(), node.i);
    col->add_child(mastery_text(*v.host, node_caption(v.db, node), ui_kit::FONT_HEADER, ui_kit::GOLD,
                                "MasteryInfoTitle"));
    // A node at its maximum also can't be bought, but the "DONE" button says that already, so no
    // reason is shown for it.
    if (!q.ok && q.level < q.max)
        col->add_child(
            mastery_text(*v.host, q.reason, ui_kit::FONT_SMALL, ui_kit::MUTED, "MasteryInfoReason"));
    auto bar = wk::value_bar(*v.host, double(q.level), double(q.max), wk::BAR_FILL,
                             fill("%d / %d", {q.level, q.max}));
    bar->set_name("MasteryInfoBar");
    col->add_child(std::move(bar));
    auto *actions = col->make_child<HBoxContainer>("MasteryInfoActions");
    actions->set_alignment(BoxAlign::Center);
    actions->add_theme_constant_override("separation", 12);
    ScreenHost *h = v.host;
    // Copied out, because node and the view don't belong to the button and the press comes later.
    const int64_t grade = v.grade, index = node.i;
    if (q.level >= q.max) {
        auto done = widgets::small_button(
            h->kit(), "DONE", [] {}, false, wk::ACTION_W, wk::COMPACT_ROW_ICON);
        done->set_name("MasteryNodeDone");
        done->set_disabled(true);
        actions->add_child(std::move(done));
    } else {
        // Never disabled: a refused tap answers with the reason.
        actions->add_child(wk::price_button(
            *h, "LEVEL UP", wk::Icon(POINTS_ICON), wk::fmt_num(double(q.cost)),
            [h, grade, index] { mastery_level_up(*h, grade, index); }, q.ok, "MasteryLevelUp", false,
            wk::PRICE_W, wk::COMPACT_ROW_ICON));
    }
    auto awaken = widgets::small_button(
        h->kit(), "AWAKEN", [h] { show_pages(*h); }, false, wk::ACTION_W, wk::COMPACT_ROW_ICON);
    awaken->set_name("SkillMasteryPages");
    actions->add_child(std::move(awaken));
}

void mastery_header(ScreenHost &host, VBoxContainer &box, const ContentDB *db, const Dict &state) {
    mastery_help_button(host);
    // The wallet may be missing; the tooltip is set only when there is one.
    if (HBoxContainer *wallet =
            wk::header_wallet(host, wk::Icon(POINTS_ICON), double(sm::points_available(db, state)),
                              "Mastery points", "MasteryPoints"))
        wallet->tooltip = "Mastery points";
    // While mastery is locked the rank that opens it is stated at the top. The board below is
    // still built and can be browsed.
    if (!sm::unlocked(db, state))
        box.add_child(mastery_filled(host, "Opens at %s.", {sm::unlock_rank_name(db)}, ui_kit::FONT_BODY,
                                     ui_kit::MUTED, "MasteryOpensAt"));
}

// The awakening steps of a page as diamonds, the reached ones filled in the page's colour.
class MasteryPips : public Control {
public:
    MasteryPips(std::string name, int64_t steps, int64_t reached, Color color)
        : Control(std::move(name)), steps_(steps), reached_(reached), color_(color) {
        set_mouse_filter(MouseFilter::Ignore);
        // Each step takes 28 units, and no steps at all still reserve the width of one. draw uses
        // the same pitch: five steps are 140 wide with centres at 14, 42, 70, 98 and 126.
        set_custom_minimum_size({float(std::max<int64_t>(1, steps)) * 28.0f, 24});
    }

protected:
    void draw(Canvas &canvas) override {
        for (int64_t i = 0; i < steps_; ++i) {
            // Diamonds are 18 wide and 20 high around a centre 12 down, which fits the height of
            // 24 with 2 to spare above and below. The outline comes after the fill and is closed,
            // so unreached steps show the page's colour at the rim.
            const Vec2 c(14.0f + 28.0f * float(i), 12);
            const Vec2 d[] = {{c.x, c.y - 10}, {c.x + 9, c.y}, {c.x, c.y + 10}, {c.x - 9, c.y}};
            canvas.draw_colored_polygon(d, i < reached_ ? color_ : Color::bytes(0x24, 0x1c, 0x16));
            canvas.draw_polyline(d, color_, 2, true);
        }
    }

private:
    int64_t steps_, reached_;
    Color color_;
};

// Asks skill_mastery for the next step of an element, then swaps the pages window for a new one
// whether or not it was granted. element refers to the string held by the pressed button's
// callback, so it should not be read once the window has been closed.
void mastery_awaken(ScreenHost &host, const std::string &element) {
    GameState *game = host.session().game();
    if (!game)
        return;
    const Dict r = sm::awaken(*game, element);
    host.feedback().play_ui_cue(json::flag(r, "ok") ? "upgrade" : "error");
    host.modals()._close_modal();
    host.session().clear_page_signature();
    host.session()._update_hud();
    show_pages(host);
    // The game's event toast carries the message; shown again here after the window swap.
    host.feedback()._toast_message(json::text(r, "message"));
}

void mastery_page_card(ScreenHost &host, VBoxContainer &box, GameState &game, const std::string &element) {
    const ContentDB *db = game.data().get();
    const Dict &state = game.state();
    const sm::Pages &p = sm::doc(db);
    // Number of steps already reached. It is also the index of the next awakening, while s - 1 is
    // the current one.
    const int64_t s = sm::step(db, state, element);
    const Color color = element_color(element);
    auto *card = box.make_child<PanelContainer>("MasteryPage_" + element);
    card->add_theme_stylebox_override("panel", wk::_cell_style(wk::ROW_BG, wk::ROW_EDGE, 2));
    auto *col = card->make_child<VBoxContainer>("MasteryPageColumn");
    col->add_theme_constant_override("separation", 6);
    auto *head = col->make_child<HBoxContainer>("MasteryPageHead");
    head->add_theme_constant_override("separation", 12);
    auto name = widgets::label(host.kit(), ascii_case::upper(element), ui_kit::FONT_HEADER, color);
    name->set_name("MasteryPageName");
    head->add_child(std::move(name));
    head->add(std::make_unique<MasteryPips>("MasteryPips_" + element, p.steps(), s, color));

    auto *skills = col->make_child<HBoxContainer>("MasteryPageSkills");
    skills->add_theme_constant_override("separation", 6);
    const Dict &ranks = json::rec(state, "skill_ranks");
    for (const std::string &id : sm::page_skills(db, element)) {
        auto *icon = skills->add(std::make_unique<SkillIcon>("MasteryPageSkill_" + id));
        icon->set_skill(id);
        icon->set_custom_minimum_size({48, 48});
        icon->tooltip = game.skill_name(id);
        // Skills without an entry in skill_ranks are shown darkened, so the page lists its full
        // set with the learned ones standing out.
        if (!ranks.contains(id))
            icon->set_modulate(Color(0.45f, 0.45f, 0.45f, 1));
    }

    // A finished page shows the last label and no button. The early return also keeps s below
    // p.steps() for the lookups that follow.
    if (s >= p.steps()) {
        const std::string last = p.awakenings.empty() ? std::string() : p.awakenings.back().label;
        auto done = mastery_filled(host, "Fully awakened · %s", {last}, ui_kit::FONT_BODY, ui_kit::GOLD,
                                   "MasteryPageFull");
        col->add_child(std::move(done));
        return;
    }
    auto *damage = col->make_child<HBoxContainer>("MasteryPageDamage");
    damage->add_theme_constant_override("separation", 10);
    damage->add_child(widgets::label(host.kit(), "Damage", ui_kit::FONT_BODY, ui_kit::BONE));
    // Before the first step there is no awakening at s - 1, so the current factor is written as
    // ×1.
    const std::string now = s < 1 ? "×1" : label_multiplier(p.awakenings[size_t(s - 1)].label);
    wk::value_cells(*damage, now, label_multiplier(p.awakenings[size_t(s)].label));

    const int64_t cost = p.awakenings[size_t(s)].cost;
    const bool open = sm::unlocked(db, state);
    // Needs both the unlock and enough points; having exactly the cost is enough. With a cost of
    // 30, 30 points are ready and 29 are not.
    const bool ready = open && sm::points_available(db, state) >= cost;
    auto button = std::make_unique<Button>("MasteryAwaken_" + element);
    auto *lines = button->make_child<VBoxContainer>("MasteryAwakenLines");
    // The two labels cover the whole button, so their container lets the mouse through to it.
    lines->set_mouse_filter(MouseFilter::Ignore);
    lines->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    lines->set_alignment(BoxAlign::Center);
    lines->add_child(mastery_text(host, "AWAKEN", ui_kit::FONT_BUTTON_SM,
                                  ready ? ui_kit::GOLD : ui_kit::MUTED, "MasteryAwakenCaption"));
    auto pts = ui_kit::filled_label(host, "%d pts", {cost}, ui_kit::FONT_SMALL,
                                    ready ? ui_kit::BONE : ui_kit::MUTED);
    pts->set_name("MasteryAwakenCost");
    pts->set_horizontal_alignment(TextAlign::Center);
    lines->add_child(std::move(pts));
    button->set_custom_minimum_size({wk::ACTION_W + 40, wk::COMPACT_ROW_ICON});
    wk::_kit_button(host, *button, ready);
    if (!ready) {
        // The missing unlock is named before missing points, since points wouldn't help while
        // mastery is locked. The text goes into the tooltip and the blocked_reason meta.
        const std::string why =
            open ? fill("Requires %d Mastery points.", {cost})
                 : content_unlocks::message(content_unlocks::gates(*db), "skill_mastery", db);
        button->set_disabled(true);
        button->add_theme_stylebox_override("disabled", wk::_cell_style(wk::CELL_BG, widgets::EDGE, 2));
        button->tooltip = why;
        button->set_meta("blocked_reason", Value(why));
    }
    ScreenHost *h = &host;
    // element is captured by value, because the argument belongs to the caller and the press comes
    // after the card is built.
    button->pressed.connect([h, element] { mastery_awaken(*h, element); });
    col->add_child(std::move(button));
}

} // namespace

// Matches lower case names exactly. Any other element gets the neutral text colour, so a page with
// a new element is still legible.
Color element_color(std::string_view element) {
    if (element == "fire")
        return Color::bytes(0xe0, 0x70, 0x3a);
    if (element == "water")
        return Color::bytes(0x4f, 0x9f, 0xe0);
    if (element == "earth")
        return Color::bytes(0xb0, 0x8a, 0x50);
    if (element == "wind")
        return Color::bytes(0x6f, 0xcf, 0x8a);
    return ui_kit::BONE;
}

std::string factor_text(double factor) {
    // Rounding to whole tenths first keeps the two digits in step: 1.96 becomes 20 tenths and
    // prints as 2, not as 1 with a tenth digit of 10. Likewise 1.5 gives 1.5 and 1.25 gives 1.3.
    const double tenths = std::round(factor * 10.0);
    if (std::fmod(tenths, 10.0) == 0.0)
        return fill("%d", {int64_t(tenths / 10.0)});
    return fill("%d.%d", {int64_t(tenths / 10.0), int64_t(std::fmod(tenths, 10.0))});
}

// Takes the factor out of an awakening label, from the first × up to the next one or the end, and
// trims the spaces. "Step × 1.5" gives "×1.5", and "×2 ×3" gives "×2". A label without the sign
// comes back as it is.
std::string label_multiplier(std::string_view label) {
    constexpr std::string_view TIMES = "×";
    const size_t at = label.find(TIMES);
    if (at == std::string_view::npos)
        return std::string(label);
    // The sign takes more than one byte in UTF-8, so the position moves on by its size and not by
    // 1.
    std::string_view rest = label.substr(at + TIMES.size());
    rest = rest.substr(0, rest.find(TIMES));
    while (!rest.empty() && rest.front() == ' ')
        rest.remove_prefix(1);
    while (!rest.empty() && rest.back() == ' ')
        rest.remove_suffix(1);
    return std::string(TIMES) + std::string(rest);
}

std::string node_caption(const ContentDB *db, const sm::Node &node) {
    if (node.type == sm::FAMILY_NODE)
        return "AWAKEN";
    if (node.type == sm::SEAL_NODE)
        return "REWARD SEAL";
    const std::string stat = sm::tree(db).effect(node.upgrade);
    if (stat.empty())
        return "?";
    std::string name = "+";
    for (const auto &[id, shown] : SHORT_STATS)
        if (id == stat)
            name = std::string(shown);
    // The value is rounded to a whole percent: attack_percent with 4.6 reads "ATK +5%".
    return fill("%s +%d%%", {name, int64_t(std::llround(node.value))});
}

// An empty result means that no picture is listed for the node, and mastery_picture then draws its
// glyph. Family nodes end here too, since their picture comes from a skill.
std::string node_art(const ContentDB *db, const sm::Node &node) {
    if (node.type == sm::SEAL_NODE)
        return std::string(SEAL_ART);
    if (node.type != sm::STAT_NODE)
        return "";
    const std::string stat = sm::tree(db).effect(node.upgrade);
    for (const auto &[id, path] : STAT_ART)
        if (id == stat)
            return std::string(path);
    return "";
}

void show(ScreenHost &host) {
    show_tree(host, mastery_last_grade(host));
}

// Builds the board window for a grade and is the common way back after each press. Nothing is
// opened while there is no game or its state is empty.
void show_tree(ScreenHost &host, int64_t grade) {
    GameState *game = host.session().game();
    if (!game || game->state().empty())
        return;
    TreeView v;
    v.host = &host;
    v.game = game;
    v.db = game->data().get();
    // The clamp makes any grade acceptable: 0 becomes 1 and one past the last becomes the last.
    // The clamped value is the one stored, and the selection is looked up after it so that both
    // belong to the same grade.
    v.grade = std::clamp<int64_t>(grade, 1, std::max<int64_t>(1, sm::grades(v.db)));
    host.set_meta(GRADE_MARK, v.grade);
    v.selected = mastery_selected(host, v.db, v.grade);

    VBoxContainer *box = wk::window(host, TITLE, TREE_NAME);
    box->set_meta("own_controls", true);
    box->add_theme_constant_override("separation", 8);
    wk::page_sheet(host);
    mastery_header(host, *box, v.db, game->state());
    mastery_grade_row(v, *box);
    mastery_board(v, *box);
    // A grade without nodes gives -1 as the selection; the window then ends with the board.
    if (const sm::Node *n = sm::node(v.db, v.selected)) {
        mastery_family_row(v, *box, *n);
        mastery_info(v, *box, *n);
    }
}

void show_pages(ScreenHost &host) {
    GameState *game = host.session().game();
    if (!game || game->state().empty())
        return;
    const ContentDB *db = game->data().get();
    VBoxContainer *box = host.modals()._modal(TITLE, true);
    box->set_name(PAGES_NAME);
    box->set_meta("own_controls", true);
    box->add_theme_constant_override("separation", wk::LIST_GAP);
    ScreenHost *h = &host;
    // Back leads to the tree at the grade last shown. The grade is read when back is pressed, not
    // when this window is built.
    host.modals().set_modal_back([h] { show_tree(*h, mastery_last_grade(*h)); });
    mastery_help_button(host);
    const Dict &state = game->state();
    if (!sm::unlocked(db, state))
        box->add_child(mastery_filled(host, "Opens at %s.", {sm::unlock_rank_name(db)}, ui_kit::FONT_BODY,
                                      ui_kit::MUTED, "MasteryOpensAt"));
    box->add_child(mastery_filled(host, "POINTS  %d", {sm::points_available(db, state)}, ui_kit::FONT_HEADER,
                                  ui_kit::GOLD, "MasteryPagesPoints"));
    // One card for each element, in the order of the document's list. The points shown above are a
    // single total that all the cards draw on.
    for (const std::string &element : sm::doc(db).pages)
        mastery_page_card(host, *box, *game, element);
}

} // namespace skill_mastery_ui
