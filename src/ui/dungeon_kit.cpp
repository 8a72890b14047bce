/*
 * Builds the shared pieces of lobby and entry screens, partly by adjusting the host's open modal
 * and partly by making panels, chips and buttons. The window helpers look up the modal's parts at
 * the time of the call, so the window must be opened first; where a part is absent they skip that
 * step. Builders that return a raw pointer have already added the control to its parent, which
 * owns it, while those that return a `unique_ptr` leave the adding to the caller. Icon names go
 * through `icon_path` before a picture is made. Layers laid over a panel or button are set to
 * ignore the mouse, so that they do not take the press meant for the control below.
 */
#include "ui/dungeon_kit.h"

#include "engine/canvas.h"
#include "engine/resources.h"
#include "engine/tree.h"
#include "ui/button_skin_v2.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/icon_explain.h"
#include "ui/icon_help.h"
#include "ui/kit_frames.h"
#include "ui/screen_content.h"
#include "ui/screen_host.h"
#include "ui/screen_registry.h"
#include "ui/ui_kit.h"

#include <algorithm>
#include <cmath>

namespace dungeon_kit {

namespace {

namespace wk = window_kit;

constexpr Color CARD_FILL = Color::bytes(0x24, 0x1a, 0x13);
constexpr Color CARD_EDGE = Color::bytes(0x8a, 0x64, 0x3a);
// The alpha 0xe6 is 230 of 255, about 90 percent, so a little of what lies behind still shows
// through.
constexpr Color WELL_FILL = Color::bytes(0x12, 0x0e, 0x0b, 0xe6);
constexpr Color PILL_FILL = Color::bytes(0x14, 0x0f, 0x0b, 0xe6);

// Hands back the pointer it was given, with its type kept, so it can wrap a `make_child` call in
// one expression.
template <class T> T *ignore(T *c) {
    c->set_mouse_filter(MouseFilter::Ignore);
    return c;
}

// Whether the picture of a path is known to be missing where the control will show it.
bool known_missing(const Node *near, const Icon &icon) {
    // A texture already in hand settles the matter; the path is not looked at then.
    if (icon.texture)
        return false;
    if (icon.path.empty())
        return true;
    // Without a tree or a cache nothing is known, so the answer is false and the caller goes on to
    // build the picture.
    ResourceCache *files = near && near->tree() ? near->tree()->service<ResourceCache>() : nullptr;
    return files && !files->exists(icon.path);
}

// A picture that covers its whole rect, cropped; none for a picture known to be missing.
std::unique_ptr<TextureRect> cover(const Node *near, const Icon &icon, const std::string &name,
                                   float bright = 1) {
    if (known_missing(near, icon))
        return nullptr;
    auto art = wk::_art(icon, 0);
    art->set_name(name);
    // With no minimum size of its own the picture cannot push its panel larger; it takes whatever
    // rect the panel has. Covering that rect with the aspect kept makes the picture overhang on
    // one axis, which is why its contents are clipped.
    art->set_custom_minimum_size({0, 0});
    art->set_stretch_mode(StretchMode::KeepAspectCovered);
    art->set_clip_contents(true);
    art->set_h_size_flags(FILL);
    art->set_v_size_flags(FILL);
    art->set_modulate_color(Color(bright, bright, bright, 1));
    return art;
}

std::unique_ptr<Label> caption(const Node &near, const std::string &text, int size, Color color) {
    auto l = ui_kit::label(near, text, size, color, 3);
    l->set_horizontal_alignment(TextAlign::Center);
    return l;
}

// A tap on the control explains a known icon, else toasts the tip.
void explain_or_toast(ScreenHost &host, Control &control, const std::string &icon, const std::string &tip) {
    const std::string path = icon_path(icon);
    // The tap handler keeps a plain pointer to the host, so the host must outlive the control.
    ScreenHost *h = &host;
    wk::tap_only(control, [h, path, tip] {
        // The content is read at the tap, not when the control is built, so explanations that
        // arrive in between are found. It may be null, and then the tip is the fallback.
        const ScreenContent *content = h->session().screen_content();
        if (content && !path.empty())
            if (auto known = icon_explain::find(content->icon_explanations, path)) {
                // An explanation wins over the tip: the return below keeps the toast from
                // appearing as well.
                icon_help::open(*h, Icon(path), known->title, known->line);
                return;
            }
        if (!tip.empty())
            h->feedback()._toast_message(tip);
    });
}

} // namespace

// Resolving twice is harmless: "gold" becomes its path, and that path matches no key and comes
// back unchanged. Empty text stays empty, which callers test to leave the icon out.
std::string icon_path(std::string_view key_or_path) {
    for (const auto &[key, path] : ICONS)
        if (key == key_or_path)
            return std::string(path);
    return std::string(key_or_path);
}

// The id "x" gives ".../dungeon_x_far.png". Whether that picture exists is not checked here but in
// `cover`, when a panel is built from it.
std::string arena(std::string_view id) {
    return "assets/presentation/world/depth_v1/dungeon_" + std::string(id) + "_far.png";
}

Lobby lobby_page(ScreenHost &host, const std::string &title, const std::string &name,
                 const std::string &backdrop, float dim) {
    // The order counts: `window` opens the modal that the sheet, the size lock, the plaque and the
    // backdrop below then work on.
    Lobby out;
    out.box = wk::window(host, title, name);
    out.bar = wk::page_sheet(host, 0.0, true);
    wk::lock_size(host);
    wk::plaque_title(host);
    if (PanelContainer *panel = host.modals().modal_panel(); panel && !backdrop.empty()) {
        // The finite test comes first because a NaN would pass through the clamp. So 1.4 becomes
        // 1, -1 becomes 0, and NaN or infinity falls back to `DIM`.
        const float bright = std::isfinite(dim) ? std::clamp(dim, 0.0f, 1.0f) : DIM;
        if (auto art = cover(&host, Icon(backdrop), "LobbyBackdrop", bright)) {
            art->set_mouse_filter(MouseFilter::Ignore);
            // Index 0 puts the picture under the content the panel already holds; appended, it
            // would lie over the page.
            panel->insert_child(0, std::move(art));
        }
    }
    return out;
}

VBoxContainer *entry_window(ScreenHost &host, const std::string &title, const std::string &name) {
    VBoxContainer *box = wk::window(host, title, name);
    box->add_theme_constant_override("separation", ENTRY_SPACING);
    // The order goes on the modal's overlay layer, not on the returned column, so the whole window
    // is raised together.
    if (Control *layer = host.modals().overlay())
        layer->set_z_index(MODAL_ORDER);
    return box;
}

void tall_window(ScreenHost &host, double top_frac, double bottom_frac) {
    MarginContainer *frame = host.modals().modal_frame();
    if (!frame)
        return;
    // A negative bottom share means "same as the top". This has to run before the clamp below,
    // which would turn -1 into 0.
    if (bottom_frac < 0)
        bottom_frac = top_frac;
    // Bad numbers count as 0, and 0.45 at most per side leaves at least a tenth of the view height
    // between the two shares.
    auto share = [](double f) { return std::isfinite(f) ? std::clamp(f, 0.0, 0.45) : 0.0; };
    // A system screen keeps the height it has; just its title is centred.
    if (!host.modals().system_screen()) {
        const Vec2 view = host.tree() ? host.tree()->platform().view_size() : host.size();
        // For a view 1280 high and shares of 0.1, top and bottom are 128 each, and the window
        // becomes 1024 high if `frame_margins` leaves them as they are. Rounding down keeps the
        // margins on whole pixels.
        const float top = std::floor(view.y * float(share(top_frac)));
        const float bottom = std::floor(view.y * float(share(bottom_frac)));
        const Sides now = frame->margins();
        // The side margins are carried over from the frame. The height is then taken from the
        // margins that come back, not from the raw shares, so whatever `frame_margins` changes is
        // counted.
        const Sides m = wk::frame_margins(host, Sides(now.left, top, now.right, bottom));
        host.modals()._fix_modal_height(view.y - m.vertical());
    }
    center_title(host);
}

void center_title(ScreenHost &host, int size) {
    Label *title = host.modals().modal_title_text();
    if (!title)
        return;
    title->set_horizontal_alignment(TextAlign::Center);
    // Centring works inside the label's own width, so the label must first take the spare width of
    // the header.
    title->set_h_size_flags(EXPAND_FILL);
    if (size > 0)
        title->add_theme_font_size_override("font_size", size);
}

HBoxContainer *_header(ScreenHost &host) {
    return host.modals().modal_header();
}

// Accepts a null header, so the result of `_header` can be passed straight in. A node of that name
// that is not a label also gives null.
Label *header_title(HBoxContainer *header) {
    return header ? dynamic_cast<Label *>(header->find("ModalTitle")) : nullptr;
}

void header_button(ScreenHost &host, Button &button) {
    HBoxContainer *header = _header(host);
    // A button that contains the header cannot move into it, as the tree would then hold a loop.
    if (!header || button.is_ancestor_of(header))
        return;
    if (button.parent() != header && !button.reparent(header))
        return;
    // Before the help and close buttons, which stay last.
    int at = header->child_count() - 1;
    // With title, help, close and the newly added button at 0 to 3, `at` starts at 3 and drops to
    // 1, the place of the help button, which gives title, button, help, close. Without either tail
    // the button stays last.
    for (std::string_view tail : {"WindowHelp", "WindowClose"})
        if (Node *n = header->find_child(tail); n && n != &button)
            at = std::min(at, n->index());
    header->move_child(&button, at);
}

Label *pinned_note(ScreenHost &host, const std::string &text) {
    HBoxContainer *header = _header(host);
    // The note belongs to the column around the header, not to the header row, so that it gets a
    // line to itself.
    Node *column = header ? header->parent() : nullptr;
    if (!column)
        return nullptr;
    auto note = wk::_row_label(host, text, ui_kit::FONT_BODY, ui_kit::BONE);
    note->set_name("PinnedNote");
    note->set_horizontal_alignment(TextAlign::Center);
    if (FontRef body = ui_kit::body_font(host))
        note->add_theme_font_override("font", body);
    // The place is counted from the header, so a second note lands above the first one.
    return static_cast<Label *>(column->insert_child(header->index() + 1, std::move(note)));
}

PanelContainer *scene_panel(Control &box, const Icon &art, const Icon &foe, float foe_px, float min_h,
                            const std::string &name) {
    auto *panel = box.make_child<PanelContainer>(name.empty() ? "ScenePanel" : name);
    // A negative height becomes 0, and so does NaN, because `std::max` returns its first argument
    // when the comparison fails.
    panel->set_custom_minimum_size({0, std::max(0.0f, min_h)});
    panel->set_h_size_flags(EXPAND_FILL);
    panel->set_mouse_filter(MouseFilter::Pass);
    panel->set_clip_contents(true);
    panel->add_theme_stylebox_override("panel", card_box(&box));
    // The art goes in before the foe's stage, so the foe stands in front of it. Content the caller
    // adds later lies over both.
    if (auto picture = cover(&box, art, "SceneArt"))
        panel->add(std::move(picture));
    // A foe needs a size above 0 as well as a picture; the default arguments give neither, so no
    // empty stage is made.
    if (foe_px > 0 && !known_missing(&box, foe)) {
        auto *stage = ignore(panel->make_child<CenterContainer>("SceneFoeStage"));
        auto *f = stage->add(wk::_art(foe, foe_px));
        f->set_name("SceneFoe");
    }
    return panel;
}

std::unique_ptr<PanelContainer> arena_scene(std::string_view id, const Icon &actor, float actor_px,
                                            float min_h, const std::string &name) {
    // `scene_panel` needs a parent to add to, so a temporary column serves as one. The column must
    // live until the panel is detached; from then on the returned pointer is the owner.
    auto holder = std::make_unique<VBoxContainer>("ArenaHolder");
    PanelContainer *panel = scene_panel(*holder, Icon(arena(id)), actor, actor_px, min_h, name);
    std::unique_ptr<Node> taken = panel->detach();
    // The cast holds because the detached node is the very panel that `scene_panel` made as a
    // `PanelContainer`.
    return std::unique_ptr<PanelContainer>(static_cast<PanelContainer *>(taken.release()));
}

PanelContainer *entry_hero(ScreenHost &host, Control &column, const Icon &art, const Icon &backdrop,
                           std::unique_ptr<Control> corner, std::function<void()> on_help,
                           const std::string &help_name, float height) {
    auto *panel = column.make_child<PanelContainer>("EntryHero");
    panel->set_custom_minimum_size({0, std::max(0.0f, height)});
    panel->set_h_size_flags(EXPAND_FILL);
    panel->set_clip_contents(true);
    panel->set_mouse_filter(MouseFilter::Pass);
    panel->add_theme_stylebox_override("panel", card_box(&column));
    // The layers are added from back to front: the arena, the centred art, then the top row with
    // the corner control and the help button.
    if (auto back = cover(&host, backdrop, "EntryArena", 0.7f))
        panel->add(std::move(back));
    if (!known_missing(&host, art)) {
        auto *stage = ignore(panel->make_child<CenterContainer>("EntryHeroStage"));
        // The art shrinks with a low panel: the default height 264 gives 240, 200 gives 176, and
        // 24 or less gives 0.
        stage->add(wk::_art(art, std::min(HERO_ART, std::max(0.0f, height - 24))))->set_name("EntryHeroArt");
    }
    auto *top = ignore(panel->make_child<VBoxContainer>("EntryHeroTop"));
    auto *row = top->make_child<HBoxContainer>("EntryHeroRow");
    row->set_mouse_filter(MouseFilter::Ignore);
    if (corner)
        row->add(std::move(corner));
    // The stretching spring pushes the help button to the right end, whether or not a corner
    // control stands at the left.
    auto *spring = ignore(row->make_child<Control>("EntryHeroSpring"));
    spring->set_h_size_flags(EXPAND_FILL);
    if (on_help) {
        auto help =
            widgets::small_button(host.kit(), "?", std::move(on_help), false, wk::HELP_SIDE, wk::HELP_SIDE);
        help->set_name(help_name.empty() ? "EntryHelp" : help_name);
        help->tooltip = "Details";
        row->add(std::move(help));
    }
    return panel;
}

// Scene panels, the entry hero and card columns share this style, so a change of fill or edge here
// shows in all three.
StyleBoxRef card_box(const Node *near) {
    return kit_frames::frame(CARD_FILL, CARD_EDGE, 2, near);
}

// Returns the inner column, ready for rows. The framed card is that column's parent, which is the
// node to hide or remove when the whole card should go.
VBoxContainer *card_column(Control &parent, const std::string &name, bool grow) {
    auto *card = parent.make_child<PanelContainer>(name.empty() ? "CardColumn" : name);
    card->add_theme_stylebox_override("panel", card_box(&parent));
    card->set_mouse_filter(MouseFilter::Pass);
    if (grow)
        card->set_h_size_flags(EXPAND_FILL);
    auto *col = card->make_child<VBoxContainer>("CardBody");
    col->add_theme_constant_override("separation", ui_kit::GAP);
    col->set_mouse_filter(MouseFilter::Pass);
    return col;
}

VBoxContainer *list_well(Control &box, const std::string &name) {
    auto *well = box.make_child<PanelContainer>(name.empty() ? "ListWell" : name);
    // The dark fill and the inner margin sit on the outer panel. The returned list is its child,
    // so clearing the list's rows leaves the well standing.
    auto style = wk::_cell_style(WELL_FILL, wk::CELL_EDGE, 1);
    style->set_content_margin_all(10);
    well->add_theme_stylebox_override("panel", style);
    well->set_h_size_flags(EXPAND_FILL);
    well->set_v_size_flags(EXPAND_FILL);
    well->set_mouse_filter(MouseFilter::Pass);
    auto *list = well->make_child<VBoxContainer>("WellList");
    list->add_theme_constant_override("separation", 10);
    list->set_mouse_filter(MouseFilter::Pass);
    return list;
}

HBoxContainer *centered_row(Control &parent, const std::string &name, int gap_px) {
    auto *row = parent.make_child<HBoxContainer>(name.empty() ? "CenteredRow" : name);
    row->set_alignment(BoxAlign::Center);
    row->add_theme_constant_override("separation", gap_px);
    row->set_mouse_filter(MouseFilter::Pass);
    return row;
}

Control *gap(Control &box, float ratio) {
    auto *spacer = ignore(box.make_child<Control>("Gap"));
    spacer->set_v_size_flags(EXPAND_FILL);
    spacer->set_h_size_flags(EXPAND_FILL);
    // Zero, negative and non-finite ratios count as 1. Two gaps in a column with ratios 1 and 2
    // share the spare height one to two.
    spacer->set_stretch_ratio(std::isfinite(ratio) && ratio > 0 ? ratio : 1);
    return spacer;
}

std::unique_ptr<PanelContainer> info_chip(const Node &near, const std::string &icon, const std::string &text,
                                          Color color, const std::string &tip) {
    auto chip = std::make_unique<PanelContainer>("InfoChip");
    auto style = wk::_cell_style(wk::TILE_FILL, wk::TILE_RIM, 2);
    style->set_content_margins(Sides(10, 4, 12, 4));
    chip->add_theme_stylebox_override("panel", style);
    chip->set_custom_minimum_size({0, CHIP_HEIGHT});
    chip->set_mouse_filter(MouseFilter::Pass);
    // The row ignores the mouse so that it does not take the tap, whose handler is on the chip
    // itself.
    auto *row = ignore(chip->make_child<HBoxContainer>("InfoChipRow"));
    row->add_theme_constant_override("separation", 6);
    const std::string path = icon_path(icon);
    // An empty icon gives a chip of text alone, and further down it also gets no tap explanation.
    if (!path.empty())
        row->add(wk::_art(Icon(path), CHIP_ICON))->set_name("InfoChipIcon");
    auto label = ui_kit::label(near, text, ui_kit::FONT_BODY, color, 3);
    label->set_name("InfoChipText");
    row->add(std::move(label));
    if (!tip.empty()) {
        // The tip serves twice: as the tooltip and as the name for assistive tools.
        chip->tooltip = tip;
        chip->accessible_name = tip;
    }
    if (!path.empty())
        wk::_explain_on_tap(*chip, Icon(path));
    return chip;
}

std::unique_ptr<PanelContainer> amount_tile(const Node &near, const Icon &icon, const std::string &amount,
                                            float px, float art) {
    auto tile = std::make_unique<PanelContainer>("AmountTile");
    tile->set_custom_minimum_size({px, px});
    tile->set_mouse_filter(MouseFilter::Pass);
    auto style = ui_kit::flat(wk::TILE_FILL, wk::TILE_RIM, 2, 4);
    style->set_content_margin_all(4);
    tile->add_theme_stylebox_override("panel", style);
    auto *stack = ignore(tile->make_child<VBoxContainer>("AmountStack"));
    stack->set_alignment(BoxAlign::Center);
    stack->add_theme_constant_override("separation", 0);
    // `art` can enlarge the picture but not shrink it below 0.68 of the tile. At 96 px that floor
    // is 65, so an `art` of 40 still gives 65 while 80 gives 80.
    const float art_px = std::max(art > 0 ? art : 0.0f, std::floor(px * 0.68f));
    auto *picture = stack->add(wk::_art(icon, art_px));
    picture->set_name("RewardArt");
    picture->set_h_size_flags({Place::Center, false});
    if (!amount.empty()) {
        auto badge = ui_kit::label(near, amount, ui_kit::FONT_BADGE, WHITE, 3);
        badge->set_name("RowIconBadge");
        badge->set_auto_translate(AutoTranslate::Off);
        badge->set_horizontal_alignment(TextAlign::Center);
        // A 96 px tile leaves 88 between its margins of 4; the badge is fitted to 86, from size 22
        // down to 12, so a long amount gets smaller type instead of widening the tile.
        ui_kit::fit_font(*badge, amount, px - 10, 22, 12);
        stack->add(std::move(badge));
    }
    return tile;
}

std::unique_ptr<Button> enter_plate(ScreenHost &host, const std::string &caption_text,
                                    const std::string &count, std::function<void()> call, bool primary,
                                    const std::string &name, bool disabled, Vec2 size) {
    // A disabled plate gives up the primary look even when `primary` is set, so it does not stand
    // out as the action to take.
    auto plate = widgets::small_button(host.kit(), caption_text, std::move(call), primary && !disabled,
                                       size.x, size.y);
    plate->set_name(name.empty() ? "EnterPlate" : name);
    plate->add_theme_font_size_override("font_size", ui_kit::FONT_HEADER);
    if (!count.empty()) {
        auto *pill = ignore(plate->make_child<PanelContainer>("CountPill"));
        auto style = ui_kit::flat(PILL_FILL, ui_kit::GOLD, 1, 10);
        style->set_content_margins(Sides(8, 2, 8, 2));
        pill->add_theme_stylebox_override("panel", style);
        // Left and right are both anchored to the plate's right edge, and the pill grows towards
        // the left. On a plate 320 wide its right end stays at 312, and a longer count extends
        // leftwards instead of past the edge.
        pill->set_anchors(Sides(1, 0, 1, 0));
        pill->set_grow(Grow::Begin, Grow::End);
        pill->set_offsets(Sides(-8, 6, -8, 6));
        auto text = ui_kit::label(host, count, ui_kit::FONT_SMALL, ui_kit::GOLD, 2);
        text->set_name("CountPillText");
        text->set_auto_translate(AutoTranslate::Off);
        pill->add(std::move(text));
    }
    plate->set_disabled(disabled);
    return plate;
}

std::unique_ptr<Button> entry_action(ScreenHost &host, const std::string &text, std::function<void()> call,
                                     bool primary, const std::string &name, bool disabled,
                                     const std::string &icon, Vec2 size) {
    auto button =
        widgets::small_button(host.kit(), text, std::move(call), primary && !disabled, size.x, size.y);
    button->set_name(name.empty() ? "EntryAction" : name);
    // The width left for the caption: the button less its padding on both sides and, with an icon,
    // less 28 for the icon and one `GAP`. The icon must be handled before the fitting, or the text
    // would be sized for room it does not have.
    float room = size.x - 2 * button_skin_v2::PAD_X;
    if (!icon.empty())
        if (TextureRef t = wk::_tex(host, Icon(icon_path(icon)))) {
            button->set_icon(t);
            button->add_theme_constant_override("icon_max_width", 28);
            room -= 28 + ui_kit::GAP;
        }
    // When padding and icon use up the width there is nothing to fit to, and the caption keeps the
    // size the button came with.
    if (!text.empty() && room > 0)
        ui_kit::fit_font(*button, text, room, ui_kit::FONT_BUTTON, 14);
    button->set_disabled(disabled);
    return button;
}

std::unique_ptr<Button> corner_tool(ScreenHost &host, const std::string &caption_text,
                                    const std::string &icon, std::function<void()> call) {
    // The button's own caption is left empty because the words are drawn by a label in the stack
    // below, under the icon. The tooltip carries the same text.
    auto button = widgets::small_button(host.kit(), "", std::move(call), false, TOOL_HEIGHT, TOOL_HEIGHT);
    button->set_name("CornerTool");
    button->tooltip = caption_text;
    auto *stack = ignore(button->make_child<VBoxContainer>("CornerToolStack"));
    stack->set_anchors_and_offsets_preset(LayoutPreset::FullRect, 4);
    stack->set_alignment(BoxAlign::Center);
    stack->add_theme_constant_override("separation", 0);
    if (!icon.empty()) {
        auto *art = stack->add(wk::_art(Icon(icon_path(icon)), 32));
        art->set_name("CornerToolIcon");
        art->set_h_size_flags({Place::Center, false});
    }
    auto cap = caption(host, caption_text, ui_kit::FONT_BADGE, ui_kit::BONE);
    cap->set_name("CornerToolCaption");
    // The caption is fitted to 80 px, which is 64 + 16, starting at `FONT_BADGE` and going no
    // lower than 11.
    ui_kit::fit_font(*cap, caption_text, TOOL_HEIGHT + 16, ui_kit::FONT_BADGE, 11);
    stack->add(std::move(cap));
    return button;
}

std::unique_ptr<Button> reward_button(ScreenHost &host, const std::string &icon, const std::string &amount,
                                      const std::string &tip, std::function<void()> on_tap, bool selected) {
    auto button = std::make_unique<Button>("RewardButton");
    auto style = wk::_cell_style(wk::TILE_FILL, selected ? ui_kit::GOLD : wk::TILE_RIM, selected ? 3 : 2);
    // One style object serves every state in the list, so the frame looks the same in each of
    // them; selection shows in the gold, thicker rim.
    for (std::string_view s : button_skin_v2::STATES)
        button->add_theme_stylebox_override(s, style);
    button->set_custom_minimum_size({wk::CHIP_W, wk::CHIP_W});
    button->set_meta("selected", selected);
    button->tooltip = tip;
    // `amount_tile` sets its panel to pass the mouse. Here the tile covers the button, so it is
    // switched to ignore and the press reaches the button.
    button->add(amount_tile(host, Icon(icon_path(icon)), amount, wk::CHIP_W))
        ->set_mouse_filter(MouseFilter::Ignore);
    if (on_tap) {
        ScreenHost *h = &host;
        button->pressed.connect([h, on_tap = std::move(on_tap)] {
            h->feedback().play_ui_cue("click");
            on_tap();
        });
    } else {
        // The icon is handed over as given, since `explain_or_toast` resolves keys itself. With no
        // known explanation and an empty tip, a tap shows nothing.
        explain_or_toast(host, *button, icon, tip);
    }
    return button;
}

// Restyles the button in place and returns the same reference for chaining; ownership does not
// change.
Button &ember_button(const Node &near, Button &button) {
    button_skin_v2::plate(near, button, "ember");
    return button;
}

std::unique_ptr<Button> settings_button(ScreenHost &host, int z) {
    ScreenHost *h = &host;
    // The layer number is copied into the handler and used at the tap. Its default, `MODAL_ORDER`,
    // is the order `entry_window` gives its own layer.
    auto button = widgets::small_button(
        host.kit(), "⚙", [h, z] { screen_registry::open(*h, "battle_presets", {.z = z}); }, false,
        wk::HELP_SIDE, wk::HELP_SIDE);
    button->set_name("BattlePresetsButton");
    button->tooltip = "Battle presets";
    return button;
}

// The dial keeps no number of its own. A press just runs the callback, so the caller has to
// rebuild the dial, or update "DialNumber" and the enabled buttons, once the depth has changed.
HBoxContainer *depth_dial(ScreenHost &host, Control &box, const std::string &caption_text, int64_t number,
                          std::function<void()> on_prev, std::function<void()> on_next, bool can_prev,
                          bool can_next, const std::array<std::string, 2> &names,
                          const std::array<std::string, 2> &tips) {
    auto *row = centered_row(box, "DepthDial", 12);
    auto prev = widgets::small_button(host.kit(), "<", std::move(on_prev), false, 64, 64);
    prev->set_name(names[0].empty() ? "DialPrev" : names[0]);
    prev->tooltip = tips[0];
    prev->set_disabled(!can_prev);
    row->add(std::move(prev));
    auto *middle = ignore(row->make_child<VBoxContainer>("DialFace"));
    // The fixed minimum keeps the two buttons in place while the number gains or loses digits, as
    // long as the text stays within 160.
    middle->set_custom_minimum_size({160, 0});
    middle->add(caption(host, caption_text, ui_kit::FONT_SMALL, ui_kit::MUTED))->set_name("DialCaption");
    auto value = caption(host, window_kit::fmt_num(double(number)), ui_kit::FONT_HEADER + 6, ui_kit::GOLD);
    value->set_name("DialNumber");
    value->set_auto_translate(AutoTranslate::Off);
    middle->add(std::move(value));
    auto next = widgets::small_button(host.kit(), ">", std::move(on_next), false, 64, 64);
    next->set_name(names[1].empty() ? "DialNext" : names[1]);
    next->tooltip = tips[1];
    next->set_disabled(!can_next);
    row->add(std::move(next));
    return row;
}

HBoxContainer *entry_mult(ScreenHost &host, Control &box, const std::string &name, int top, int active,
                          const std::function<bool(int)> &can, std::function<void(int)> pick,
                          const std::function<std::string(int)> &name_of) {
    auto *row = centered_row(box, name.empty() ? "EntryMult" : name, ui_kit::GAP);
    // The buttons share one `pick`, so state held inside it is common to the row, and it lives as
    // long as a button still refers to it. `can` and `name_of` are called during the build alone,
    // which is why references are enough for them.
    auto shared_pick = std::make_shared<std::function<void(int)>>(std::move(pick));
    // A `top` of 3 makes X1, X2 and X3; 0 or less leaves the row empty.
    for (int m = 1; m <= top; ++m) {
        auto b = widgets::small_button(
            host.kit(), "X" + std::to_string(m),
            [shared_pick, m] {
                if (*shared_pick)
                    (*shared_pick)(m);
            },
            m == active, 88, 56);
        b->set_auto_translate(AutoTranslate::Off);
        std::string n = name_of ? name_of(m) : "";
        b->set_name(n.empty() ? "Mult" + std::to_string(m) : n);
        // Without `can` the whole row is enabled. The answer is taken once, so the row must be
        // built again when what `can` depends on changes.
        b->set_disabled(can && !can(m));
        // The number is also stored on the button, so it can be read back even when `name_of`
        // chose another name.
        b->set_meta("multiplier", m);
        row->add(std::move(b));
    }
    return row;
}

int fit(Control &control, std::string_view text, float width, int max_size, int min_size) {
    // The lower bound is capped by the upper one: a `max_size` of 12 with a `min_size` of 16 tries
    // 12 alone.
    const int size = ui_kit::_fit_now(control, text, width, max_size, std::min(min_size, max_size), false);
    if (auto *l = dynamic_cast<Label *>(&control)) {
        // Text too wide even at the smallest size then runs past the label's edge in full instead
        // of being cut or ended with dots.
        l->set_clip_text(false);
        l->set_overrun(TextOverrun::None);
    }
    return size;
}

PulseDot::PulseDot() : Control("RedDot") {
    set_mouse_filter(MouseFilter::Ignore);
    // Both side anchors lie on the parent's right edge and both vertical ones on its top, so the
    // offsets alone set the dot's place and size, and it follows the corner when the parent is
    // resized.
    set_anchors(Sides(1, 0, 1, 0));
}

void PulseDot::notification(Notice notice) {
    // The base class sees the notice first; frame updates are switched on once the node is ready.
    Control::notification(notice);
    if (notice == Notice::Ready)
        set_process(true);
}

void PulseDot::process(double dt) {
    // The remainder keeps the phase below `PERIOD`, so it does not grow while the screen stays
    // open. A negative step counts as 0.
    phase_ = std::fmod(phase_ + std::max(0.0, dt), PERIOD);
    // The cosine runs from 1 at phase 0 to -1 at 0.6 s and back, so the brightness goes 1, 0.6, 1
    // over 1.2 s, passing 0.8 at 0.3 s.
    const float next = 0.8f + 0.2f * float(std::cos(phase_ / PERIOD * 2 * M_PI));
    // `pulse_` changes together with a redraw, so steps too small to show are measured against the
    // last drawn value and add up until they pass 0.01.
    if (std::fabs(next - pulse_) > 0.01f) {
        pulse_ = next;
        queue_redraw();
    }
}

void PulseDot::draw(Canvas &canvas) {
    const Vec2 c = size() * 0.5f;
    const float r = std::min(size().x, size().y) / 2;
    // In a 16 px square the halo keeps radius 8 and just its alpha pulses, from 0.35 down to 0.21.
    // The solid core drawn over it shrinks from 6.8 to 6.
    canvas.draw_circle(c, r, ui_kit::RED.with_alpha(0.35f * pulse_));
    canvas.draw_circle(c, r * (0.6f + 0.25f * pulse_), ui_kit::RED);
}

Control *red_dot(Control &parent, Vec2 offset) {
    // Calling this again for the same parent returns the dot already there, and the new `offset`
    // is not applied. The lookup relies on the name set in the `PulseDot` constructor.
    if (auto *dot = dynamic_cast<Control *>(parent.find_child("RedDot")))
        return dot;
    auto *dot = parent.add(std::make_unique<PulseDot>());
    // With the default offset in a parent 200 wide, the dot spans 182 to 198 across and 2 to 18
    // down.
    dot->set_offsets(Sides(offset.x, offset.y, offset.x + DOT_SIDE, offset.y + DOT_SIDE));
    return dot;
}

} // namespace dungeon_kit
