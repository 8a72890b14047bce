/*
 * Builds the bar once as a tree of widgets and afterwards changes only what differs. The
 * constructor lays portrait, identity and menu into one row and keeps plain pointers to the
 * widgets that change later, while the tree owns them. Each refresh passes the state to four
 * steps: portrait, frame and crest compare a marker stored on the drawn node, and mail compares
 * the time of its last count. The drop-down's visibility is the one record of whether the menu is
 * open, and the glyph is switched along with it. The order in which children are added matters,
 * because later ones lie over earlier ones.
 */
#include "shell/player_top_bar.h"

#include "base/clock.h"
#include "base/format.h"
#include "engine/canvas.h"
#include "engine/resources.h"
#include "engine/style_box.h"
#include "engine/tree.h"
#include "growth/portrait_frames.h"
#include "growth/promotion.h"
#include "presentation/hero_portrait.h"
#include "presentation/portrait_frames_view.h"
#include "screens/shop/mailbox_ui.h"
#include "shop/mailbox.h"
#include "ui/battle_gear_skin.h"
#include "ui/button_skin_v2.h"
#include "ui/button_states.h"
#include "ui/host_routes.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/power_saving_overlay.h"
#include "ui/screen_host.h"
#include "ui/settings_control_style.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>

using namespace player_top_bar;

namespace {

constexpr Color PANEL_FILL = Color::bytes(0x16, 0x12, 0x10, 0xf2);
constexpr Color BRONZE = Color::bytes(0x8a, 0x6a, 0x40);
constexpr Color PILL_FILL = Color::bytes(0x0c, 0x0a, 0x09, 0xd8);
constexpr Color GOLD_TEXT = Color::bytes(0xf2, 0xc8, 0x5a);
constexpr Color JADE_TEXT = Color::bytes(0x7c, 0xe0, 0x9a);
constexpr Color DIAMOND_TEXT = Color::bytes(0x9f, 0xd8, 0xf0);
constexpr Color XP_TRACK = Color::bytes(0x2a, 0x1c, 0x12);
constexpr Color XP_EDGE = Color::bytes(0x0a, 0x07, 0x05);
constexpr Color XP_FILL = Color::bytes(0x2b, 0x7f, 0x92);
constexpr Color XP_LINE = Color::bytes(0x7f, 0xd2, 0xe2);
// With a clock, unread mail is counted at most once in this many milliseconds, however often the
// bar is refreshed.
constexpr double MAIL_POLL_MS = 1000.0;

// Markers on the bar's own nodes: what is drawn now.
constexpr const char *GENDER_MARK = "hero_gender";
// Holds the worn frame's id, or "-" for no frame. The rank marker holds the rank's index as
// decimal text.
constexpr const char *FRAME_MARK = "frame";
constexpr const char *RANK_MARK = "rank";

// The experience gauge: a thin track centred in its height, filled from the left in teal.
class XpGauge : public ProgressBar {
public:
    XpGauge() : ProgressBar("HeaderXPGauge") {}

protected:
    // In a gauge 200 wide and 22 high the track starts at y 7. A value of 30 out of 120 gives a
    // share of 0.25 and a fill 50 wide.
    void draw(Canvas &canvas) override {
        const float track_h = 8;
        const Rect2 track(0, (size().y - track_h) / 2, size().x, track_h);
        // One pixel larger on each side and drawn first, so a 1 px edge stays visible around the
        // track.
        canvas.draw_rect(Rect2(track.position - Vec2(1, 1), track.size + Vec2(2, 2)), XP_EDGE);
        canvas.draw_rect(track, XP_TRACK);
        // A maximum below 1 counts as 1, which keeps a gauge without a range from dividing by
        // zero.
        const double most = std::max(1.0, max_value());
        const float share = float(std::clamp(value() / most, 0.0, 1.0));
        if (share <= 0)
            return;
        const Rect2 fill(track.position, {track.size.x * share, track.size.y});
        canvas.draw_rect(fill, XP_FILL);
        canvas.draw_rect(Rect2(fill.position, {fill.size.x, 2}), XP_LINE);
    }
};

// Without the packaged glyphs: three bars while the menu is closed, an X while it is open.
class MenuGlyph : public Control {
public:
    MenuGlyph() : Control("MenuGlyph") {}
    // The early return saves a redraw, but it also means that closing a closed glyph never writes
    // "art". That is why build_menu sets the first value itself.
    void set_open(bool open) {
        if (open == open_)
            return;
        open_ = open;
        set_meta("art", open ? CLOSE_GLYPH_ART : MENU_GLYPH_ART);
        queue_redraw();
    }
    bool open() const { return open_; }
    void draw(Canvas &canvas) override {
        const Vec2 s = size();
        const Color ink = ui_kit::BONE;
        if (open_) {
            const Vec2 a[] = {{s.x * 0.25f, s.y * 0.25f}, {s.x * 0.75f, s.y * 0.75f}};
            const Vec2 b[] = {{s.x * 0.75f, s.y * 0.25f}, {s.x * 0.25f, s.y * 0.75f}};
            canvas.draw_polyline(a, ink, 4);
            canvas.draw_polyline(b, ink, 4);
            return;
        }
        // The bars start at 26%, 48% and 70% of the height. In a 36 px glyph that is about y 9, 17
        // and 25, each bar 4 px thick.
        for (int i = 0; i < 3; ++i)
            canvas.draw_rect(Rect2(s.x * 0.2f, s.y * (0.26f + 0.22f * float(i)), s.x * 0.6f, 4), ink);
    }

private:
    bool open_ = false;
};

// The rim without the skin's ring: a 2 px bronze border with corners of 3.
std::shared_ptr<StyleBoxFlat> rim_style() {
    auto style = std::make_shared<StyleBoxFlat>();
    style->bg_color = Color(0, 0, 0, 0);
    style->border_color = RIM;
    style->set_border_width_all(2);
    style->set_corner_radius_all(3);
    return style;
}

// Backs the level while a frame is worn. It has no top or bottom margin, so the plate takes
// nothing from the label's low strip.
std::shared_ptr<StyleBoxFlat> level_plate() {
    auto style = std::make_shared<StyleBoxFlat>();
    style->bg_color = Color(0.05f, 0.04f, 0.035f, 0.85f);
    style->border_color = RIM;
    style->set_border_width_all(1);
    style->set_corner_radius_all(6);
    style->set_content_margins(Sides(2, 0, 2, 0));
    return style;
}

// Names and amounts must appear as written, so translation is off. Ignoring the mouse lets a press
// reach the button or plate around the label.
std::unique_ptr<Label> text(const Node &near, std::string value, int size, Color color) {
    auto label = ui_kit::label(near, std::move(value), size, color);
    label->set_auto_translate(AutoTranslate::Off);
    label->set_mouse_filter(MouseFilter::Ignore);
    return label;
}

// A space that no container lays out grows with the button centred in it (a finger-wide button on
// a dense screen), so the button never leaves it.
void grow_with(Control &space, Control &button, Vec2 least) {
    // Holds references to both controls, so the space must live as long as the button can signal.
    // Both callers make the button a child of the space.
    auto follow = [&space, &button, least] {
        const Vec2 need = button.custom_minimum_size();
        // With a least size of 64 by 72, a button that needs 54 leaves the space as it is, and one
        // that needs 80 by 80 grows it to 80 by 80.
        space.set_custom_minimum_size({std::max(least.x, need.x), std::max(least.y, need.y)});
    };
    button.minimum_size_changed.connect(follow);
    // Run once by hand, since the button may already have its minimum size and never signal a
    // change.
    follow();
}

// Turns "GoldCurrencyIcon" into "GoldCurrencyPill". Only the last "Icon" is replaced, and a name
// without one comes back unchanged, so the plate would then share the icon's name.
std::string pill_name(std::string_view icon_name) {
    std::string out(icon_name);
    const size_t at = out.rfind("Icon");
    if (at != std::string::npos)
        out.replace(at, 4, "Pill");
    return out;
}

} // namespace

// The links are moved into the member before the body runs, and the build steps read them from
// there, not from the emptied parameter.
PlayerTopBar::PlayerTopBar(ScreenHost &host, Links links)
    : PanelContainer("CompactPlayerHeader"), host_(&host), links_(std::move(links)) {
    auto panel = std::make_shared<StyleBoxFlat>();
    panel->bg_color = PANEL_FILL;
    panel->border_color = BRONZE;
    panel->border_width = Sides(0, 1, 0, 2);
    panel->set_corner_radius_all(4);
    panel->shadow_color = Color(0, 0, 0, 0.45f);
    panel->shadow_size = 6;
    // Sides run left, top, right, bottom. The right margin is 0, so the menu's space reaches the
    // panel's edge.
    panel->set_content_margins(Sides(4, 4, 0, 4));
    add_theme_stylebox_override("panel", panel);
    auto *row = make_child<HBoxContainer>("HeaderRow");
    row->add_theme_constant_override("separation", 4);
    row->set_mouse_filter(MouseFilter::Ignore);
    // The row places its children in the order they are added, so these three calls fix the layout
    // from left to right.
    build_portrait(*row);
    build_identity(*row);
    build_menu(*row);
}

// Stacks the layers from back to front: clipped bust holder, rim, frame art, level, and the
// profile button on top. The layers below ignore the mouse, so the button takes the presses for
// the whole portrait.
void PlayerTopBar::build_portrait(HBoxContainer &row) {
    space_ = row.make_child<Control>("ProfileHitOwner");
    space_->set_custom_minimum_size({PORTRAIT + 4, ROW_HEIGHT});
    space_->set_mouse_filter(MouseFilter::Ignore);

    auto *frame = space_->make_child<Control>("PortraitFrame");
    // The portrait is 60 wide in a space of 64, so 2 px stay free on each side.
    frame->set_position({2, 0});
    frame->set_size({PORTRAIT, PORTRAIT});
    frame->set_clip_contents(true);
    frame->set_mouse_filter(MouseFilter::Ignore);
    auto *glow = frame->make_child<ColorRect>("PortraitGlow", Color::bytes(0xff, 0xb0, 0x60, 0x1c));
    // Covers the lower 55% of the portrait: from y 27, 33 high. It is added before any bust, so it
    // lies behind it.
    glow->set_position({0, PORTRAIT * 0.45f});
    glow->set_size({PORTRAIT, PORTRAIT * 0.55f});
    glow->set_mouse_filter(MouseFilter::Ignore);
    avatar_holder_ = frame;

    auto rim = std::make_unique<Panel>("PortraitRim");
    // A host that is not in a tree yet has no resource cache. The null is passed on to the skin
    // check, which chooses between the skin's ring and the plain border.
    ResourceCache *files = host_->tree() ? host_->tree()->service<ResourceCache>() : nullptr;
    if (button_skin_v2::available(files))
        rim->add_theme_stylebox_override("panel", button_skin_v2::box("bronze", "focus", 1, files));
    else
        rim->add_theme_stylebox_override("panel", rim_style());
    rim->set_position({2, 0});
    rim->set_size({PORTRAIT, PORTRAIT});
    rim->set_mouse_filter(MouseFilter::Ignore);
    rim_ = space_->add(std::move(rim));

    auto art = std::make_unique<TextureRect>("PortraitFrameArt");
    art->set_ignore_texture_size(true);
    art->set_stretch_mode(StretchMode::Scale);
    art->set_filter(CanvasItem::FilterMode::Nearest);
    art->set_mouse_filter(MouseFilter::Ignore);
    art->set_visible(false);
    // The same mark that refresh_frame works out for a player without a frame, so the first
    // refresh keeps this blank node instead of rebuilding it.
    art->set_meta(FRAME_MARK, "-");
    portrait_frames_view::place(*art, FRAME_SLOT);
    frame_art_ = space_->add(std::move(art));

    auto level = text(*host_, "", 16, WHITE);
    level->set_name("HeaderLevel");
    level->set_outline(4, BLACK);
    level->set_horizontal_alignment(TextAlign::Center);
    level->set_overrun(TextOverrun::Ellipsis);
    level_ = space_->add(std::move(level));
    place_level(*level_);

    auto profile = std::make_unique<Button>("PlayerProfileButton");
    button_states::bare(*profile);
    profile->tooltip = "Character Info";
    profile->accessible_name = "Open Character Info";
    // Centred on the space: the shell may grow it to a finger's width around that centre.
    profile->set_anchors(Sides(0.5f, 0.5f, 0.5f, 0.5f));
    profile->set_offsets(Sides(-PORTRAIT / 2, -PORTRAIT / 2, PORTRAIT / 2, PORTRAIT / 2));
    // Calling an empty std::function throws, so without a link the button is left unconnected.
    if (links_.open_profile)
        profile->pressed.connect(links_.open_profile);
    profile_ = space_->add(std::move(profile));
    grow_with(*space_, *profile_, {PORTRAIT + 4, ROW_HEIGHT});
}

// Stacks two lines in the width left between portrait and menu: crest, name and wallets above, the
// gauges below.
void PlayerTopBar::build_identity(HBoxContainer &row) {
    auto *identity = row.make_child<VBoxContainer>("HeaderIdentity");
    identity->set_h_size_flags(EXPAND_FILL);
    identity->set_v_size_flags(SizeFlags{Place::Center, false});
    identity->add_theme_constant_override("separation", 2);
    identity->set_mouse_filter(MouseFilter::Ignore);

    auto *line = identity->make_child<HBoxContainer>("HeaderNameLine");
    line->set_custom_minimum_size({0, 40});
    line->add_theme_constant_override("separation", 6);
    line->set_mouse_filter(MouseFilter::Ignore);
    crest_ = line->make_child<TextureRect>("ClassCrest");
    crest_->set_custom_minimum_size({36, 36});
    crest_->set_ignore_texture_size(true);
    crest_->set_stretch_mode(StretchMode::KeepAspectCentered);
    crest_->set_v_size_flags(SizeFlags{Place::Center, false});
    // Unlike its neighbours the crest does not ignore the mouse, since it has a tooltip to show.
    crest_->set_mouse_filter(MouseFilter::Pass);
    crest_->tooltip = "Character";
    auto name = text(*host_, "MORVANE TOLVAR", 20, ui_kit::BONE);
    name->set_name("HeaderName");
    // The name takes the spare width of its line, and a long one is cut with an ellipsis instead
    // of pushing the wallets aside.
    name->set_overrun(TextOverrun::Ellipsis);
    name->set_clip_text(true);
    name->set_h_size_flags(EXPAND_FILL);
    name->set_v_size_flags(SizeFlags{Place::Center, false});
    name_ = line->add(std::move(name));

    auto *wallets = line->make_child<HBoxContainer>("HeaderWallets");
    wallets->add_theme_constant_override("separation", 6);
    wallets->set_mouse_filter(MouseFilter::Ignore);
    // Makes one wallet and returns both its plate and its amount label, because hiding a wallet
    // needs the plate while updating it needs the label. It captures by reference and is used only
    // within this method.
    auto pill = [&](const char *icon_name, const char *art, const char *title, const char *amount_name,
                    Color color) {
        auto *plate = wallets->make_child<PanelContainer>(pill_name(icon_name));
        auto style = ui_kit::flat(PILL_FILL, PILL_FILL, 0, 11);
        style->set_content_margins(Sides(3, 0, 10, 0));
        plate->add_theme_stylebox_override("panel", style);
        // A minimum width keeps the pill from changing size while the amount is short; a longer
        // amount can still widen it.
        plate->set_custom_minimum_size({96, 0});
        plate->set_v_size_flags(SizeFlags{Place::Center, false});
        auto *inside = plate->make_child<HBoxContainer>(std::string(icon_name) + "Row");
        inside->add_theme_constant_override("separation", 2);
        inside->set_mouse_filter(MouseFilter::Ignore);
        auto icon = widgets::hud_glyph(host_->kit(), art, 24);
        icon->set_name(icon_name);
        icon->tooltip = title;
        icon->set_v_size_flags(SizeFlags{Place::Center, false});
        inside->add_child(std::move(icon));
        auto amount = text(*host_, "0", 18, color);
        amount->set_name(amount_name);
        amount->set_horizontal_alignment(TextAlign::Center);
        amount->set_h_size_flags(EXPAND_FILL);
        amount->set_v_size_flags(SizeFlags{Place::Center, false});
        Label *made = inside->add(std::move(amount));
        window_kit::tip(*plate, window_kit::Icon(art), title);
        return std::pair{plate, made};
    };
    auto [gold_pill, gold] = pill("GoldCurrencyIcon", GOLD_ICON, "Gold", "HeaderGoldAmount", GOLD_TEXT);
    // The host writes the gold amount here; the battle page shows gold where the fight is.
    gold_pill->set_visible(false);
    // The label stays valid inside its hidden plate, so gold_label() can be written like the other
    // amounts.
    gold_ = gold;
    jade_ = pill("JadeCurrencyIcon", JADE_ICON, "Hollow Jade", "HeaderJadeAmount", JADE_TEXT).second;
    diamonds_ =
        pill("DiamondCurrencyIcon", DIAMOND_ICON, "Diamonds", "HeaderDiamondAmount", DIAMOND_TEXT).second;

    auto *xp_line = identity->make_child<HBoxContainer>("HeaderXPLine");
    xp_line->add_theme_constant_override("separation", 6);
    xp_line->set_mouse_filter(MouseFilter::Ignore);
    health_ = xp_line->make_child<ProgressBar>("HeaderHealthGauge");
    health_->set_custom_minimum_size({70, 5});
    health_->set_v_size_flags(SizeFlags{Place::Center, false});
    health_->set_mouse_filter(MouseFilter::Ignore);
    health_->add_theme_stylebox_override("background", ui_kit::flat(XP_TRACK, XP_EDGE, 1, 2));
    health_->add_theme_stylebox_override("fill", ui_kit::flat(Color::bytes(0xc0, 0x3a, 0x2c), XP_EDGE, 0, 2));
    // Starts hidden and is handed out through health_gauge(); no method of the bar shows it.
    health_->set_visible(false);
    auto gauge = std::make_unique<XpGauge>();
    gauge->set_custom_minimum_size({0, 22});
    gauge->set_h_size_flags(EXPAND_FILL);
    gauge->set_mouse_filter(MouseFilter::Ignore);
    xp_ = xp_line->add(std::move(gauge));
    auto caption = text(*host_, "", 16, WHITE);
    caption->set_name("XPPercentage");
    caption->add_theme_stylebox_override("normal",
                                         ui_kit::flat(Color(0, 0, 0, 0.6f), Color(0, 0, 0, 0), 0, 6));
    caption->set_horizontal_alignment(TextAlign::Center);
    // The caption is a child of the gauge, so it lies over the fill and its position is relative
    // to the gauge.
    xp_caption_ = xp_->add(std::move(caption));
    // Kept centred on the gauge whenever either changes size.
    auto centre = [this] {
        // The size has to be set first, because the position is worked out from it. A caption of
        // 60 by 20 on a gauge of 200 by 22 lands at (70, 1).
        xp_caption_->set_size(xp_caption_->combined_minimum_size());
        xp_caption_->set_position((xp_->size() - xp_caption_->size()) / 2);
    };
    xp_->resized.connect(centre);
    xp_caption_->resized.connect(centre);
    xp_caption_->minimum_size_changed.connect(centre);
}

// Hangs button, glyph, dots and drop-down under one plain space. The glyph must be added before
// the dots, because menu_dot looks it up by name and would otherwise put them on the space.
void PlayerTopBar::build_menu(HBoxContainer &row) {
    auto *space = row.make_child<Control>("MenuSpace");
    space->set_custom_minimum_size({MENU_SPACE_W, 0});
    space->set_mouse_filter(MouseFilter::Ignore);

    auto menu = std::make_unique<Button>("HamburgerMenu");
    menu->tooltip = "Settings";
    menu->accessible_name = "Settings";
    battle_gear_skin::button_role(*menu, "context");
    settings_control_style::hamburger(*menu);
    menu->set_anchors(Sides(0.5f, 0.5f, 0.5f, 0.5f));
    menu->set_offsets(Sides(-MENU_BUTTON / 2, -MENU_BUTTON / 2, MENU_BUTTON / 2, MENU_BUTTON / 2));
    // Reads the drop-down's visibility at each press, so a menu closed from elsewhere opens again
    // with the next single press.
    menu->pressed.connect([this] { set_menu_open(!menu_open()); });
    menu_button_ = space->add(std::move(menu));
    grow_with(*space, *menu_button_, {MENU_SPACE_W, 0});

    auto glyph = std::make_unique<MenuGlyph>();
    // Written here for the closed state, as set_open stores the art only when the state changes.
    glyph->set_meta("art", MENU_GLYPH_ART);
    glyph->set_anchors(Sides(0.5f, 0.5f, 0.5f, 0.5f));
    glyph->set_offsets(Sides(-MENU_GLYPH / 2, -MENU_GLYPH / 2, MENU_GLYPH / 2, MENU_GLYPH / 2));
    glyph->set_mouse_filter(MouseFilter::Ignore);
    glyph_ = space->add(std::move(glyph));
    guest_dot_ = menu_dot(*space, "MenuGuestDot");
    guest_dot_->set_visible(false);
    // Takes the same place as the guest dot. With both visible they cover each other and look like
    // one dot.
    mail_dot_ = menu_dot(*space, "MailDot");
    mail_dot_->set_visible(false);

    auto drop = std::make_unique<PanelContainer>("TopMenuRow");
    drop->add_theme_stylebox_override("panel", ui_kit::flat(PANEL_FILL, BRONZE, 1, 6));
    // Lifted above its siblings because the open row hangs below the bar, over whatever the screen
    // shows there.
    drop->set_top_layer(MENU_Z);
    drop->set_z_index(MENU_Z);
    drop->set_visible(false);
    auto *icons = drop->make_child<HBoxContainer>("TopMenuIcons");
    icons->add_theme_constant_override("separation", 4);
    ScreenHost *host = host_;
    Control *mail = entry(*icons, "TopMenuMail", "Mail", MAIL_ICON, [host] { mailbox_ui::show(*host); });
    mail_entry_dot_ = ui_kit::red_dot(*mail);
    // Shares its name with the dot on the glyph, so a search by name must start from the right
    // parent. refresh_mail switches the two together.
    mail_entry_dot_->set_name("MailDot");
    mail_entry_dot_->set_visible(false);
    // The link may be empty; the entry then only closes the menu.
    entry(*icons, "TopMenuRanking", "Ranking", RANKING_ICON, links_.open_ranking);
    entry(*icons, "TopMenuSaver", "Saver", SAVER_ICON, [host] { power_saving_overlay::enter(*host); });
    Control *settings = entry(*icons, "TopMenuSettings", "Settings", SETTINGS_ICON, links_.open_settings);
    // entry answers a Control but creates a Button, so this cast finds one.
    settings_ = dynamic_cast<Button *>(settings);
    auto *dot = ui_kit::red_dot(*settings);
    dot->set_name("TopMenuGuestDot");
    // Its left edge 16 in from the entry's right edge, level with its top.
    dot->set_offsets(Sides(-16, 0, 0, 16));
    dot->set_visible(false);
    settings_guest_dot_ = dot;
    // Under the menu's own space, which no container lays out: the row keeps the place it is given.
    row_menu_ = space->add(std::move(drop));
}

// Adds one icon button to the drop-down and wraps its action, so that each entry closes the menu
// before it does anything else.
Control *PlayerTopBar::entry(HBoxContainer &icons, const char *name, const char *tip, const char *art,
                             std::function<void()> open) {
    auto button = std::make_unique<Button>(name);
    button_states::bare(*button);
    button->tooltip = tip;
    button->accessible_name = tip;
    button->set_custom_minimum_size({ENTRY, ENTRY});
    auto image = widgets::hud_glyph(host_->kit(), art, ENTRY - 12);
    image->set_name(std::string(name) + "Image");
    image->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    // An inset of 6 on each side of the 56 px button leaves 44, the size the glyph was requested
    // at.
    image->set_offsets(Sides(6, 6, -6, -6));
    image->set_mouse_filter(MouseFilter::Ignore);
    button->add_child(std::move(image));
    button->pressed.connect([this, open = std::move(open)] {
        // Closed first, so the drop-down does not stay open over the window or overlay that the
        // action brings up.
        set_menu_open(false);
        if (open)
            open();
    });
    return icons.add(std::move(button));
}

// Answers false as long as the row has not been built.
bool PlayerTopBar::menu_open() const {
    return row_menu_ && row_menu_->is_visible();
}

// Switches row and glyph together, so no other code here should change the row's visibility
// directly. Opening an open menu places it afresh, which picks up a bar that has moved or changed
// size.
void PlayerTopBar::set_menu_open(bool open) {
    if (!row_menu_ || !glyph_)
        return;
    if (!open && !row_menu_->is_visible())
        return;
    row_menu_->set_visible(open);
    if (open) {
        // Under the bar, flush with its right edge.
        row_menu_->set_size(row_menu_->combined_minimum_size());
        const Rect2 bar = global_rect();
        const Vec2 origin = dynamic_cast<Control *>(row_menu_->parent())->global_position();
        // Positions are relative to the parent, so its global origin is subtracted. With the bar's
        // right edge at 400 and bottom at 80, a row 240 wide belongs at (160, 82); under a parent
        // at (342, 4) that becomes (-182, 78).
        row_menu_->set_position(Vec2(bar.right() - row_menu_->size().x, bar.bottom() + 2) - origin);
    }
    // The cast is unchecked and relies on build_menu storing a MenuGlyph in this pointer.
    static_cast<MenuGlyph *>(glyph_)->set_open(open);
}

void PlayerTopBar::refresh(const Dict &state) {
    // A missing callback counts as no account to link.
    const bool link = links_.can_link && links_.can_link();
    for (Control *dot : {guest_dot_, settings_guest_dot_})
        if (dot && dot->is_visible() != link)
            dot->set_visible(link);
    // The guest dots above do not depend on the state, so they are updated even when it is empty.
    // The other steps read it and are skipped.
    if (state.empty())
        return;
    refresh_portrait(state);
    refresh_frame(state);
    refresh_mail(state);
    refresh_crest(state);
}

// Swaps the bust only when the gender differs from the one marked on it, or when there is none
// yet.
void PlayerTopBar::refresh_portrait(const Dict &state) {
    const std::string gender = hero_portrait::gender_of(state);
    if (avatar_ && json::text(avatar_->meta(), GENDER_MARK) == gender)
        return;
    // The removed bust is destroyed at once, so avatar_ must not be used again until the new one
    // is stored below.
    if (avatar_)
        avatar_holder_->remove_child(avatar_).reset();
    std::unique_ptr<Control> bust = hero_portrait::bust_rect(*host_, gender, 56);
    bust->set_name("PlayerAvatar");
    // 56 px with 2 px on each side fills the 60 px holder evenly.
    bust->set_position({2, 2});
    bust->set_size({56, 56});
    bust->set_mouse_filter(MouseFilter::Ignore);
    bust->set_meta(GENDER_MARK, Value(gender));
    bust->accessible_name = "Your hero · Character Info";
    avatar_ = avatar_holder_->add(std::move(bust));
    // Registered again after each swap, because the previous mark pointed at the bust that is
    // gone.
    host_->routes().set_host_mark("_header_avatar", avatar_);
}

// Replaces the frame art when the worn frame changes, then adjusts what depends on it: the rim,
// the plate behind the level and the level's fit.
void PlayerTopBar::refresh_frame(const Dict &state) {
    const std::string worn = portrait_frames::worn(state);
    const std::string shown = worn.empty() ? "-" : worn;
    if (json::text(frame_art_->meta(), FRAME_MARK) == shown)
        return;
    // The frames' own view makes the art for the bust's slot; a frame without art leaves it empty.
    std::unique_ptr<Control> art;
    if (!worn.empty())
        art = portrait_frames_view::overlay(*host_, worn, FRAME_SLOT);
    // No frame, or a frame for which no art came back, gets an empty node, so frame_art_ always
    // points at something that can carry the mark.
    if (!art) {
        auto blank = std::make_unique<TextureRect>();
        portrait_frames_view::place(*blank, FRAME_SLOT);
        art = std::move(blank);
    }
    art->set_name("PortraitFrameArt");
    art->set_mouse_filter(MouseFilter::Ignore);
    art->set_visible(!worn.empty());
    // Marked even when the art is missing, so the same frame is not looked up again at every
    // refresh.
    art->set_meta(FRAME_MARK, Value(shown));
    // Read before the removal. add puts the new art last, over the level and the profile button,
    // and move_child returns it to this place between rim and level.
    const int at = frame_art_->index();
    std::unique_ptr<Node> old = space_->remove_child(frame_art_);
    // The tree frees the old node later. Without a tree it is destroyed when this method returns.
    if (Tree *t = space_->tree())
        t->free_later(std::move(old));
    frame_art_ = space_->add(std::move(art));
    space_->move_child(frame_art_, at);
    rim_->set_visible(worn.empty());
    if (worn.empty())
        level_->remove_theme_stylebox_override("normal");
    else
        level_->add_theme_stylebox_override("normal", level_plate());
    place_level(*level_);
    // The plate's side margins change the room for the text, so the earlier fit no longer holds.
    level_->remove_meta(FIT_KEY);
}

// Shows both mail dots while something is unread. Without a clock it counts at every call.
void PlayerTopBar::refresh_mail(const Dict &state) {
    const Clock *clock = host_->session().services().clock;
    const double now = clock ? clock->monotonic_ms() : 0.0;
    // After a count at 5000, a call at 5400 is skipped and one at 6000 counts again. A time
    // earlier than the last count also counts, so a clock that restarts cannot block the check.
    // The member's hugely negative start lets the first call through.
    if (clock && now - mail_polled_ms_ < MAIL_POLL_MS && now >= mail_polled_ms_)
        return;
    mail_polled_ms_ = now;
    const GameState *game = host_->session().game();
    // Mail is judged by the game's own time, so without a game the dots stay off.
    const bool unread = game && mailbox::unread(state, mailbox::now(*game)) > 0;
    for (Control *dot : {mail_dot_, mail_entry_dot_})
        if (dot && dot->is_visible() != unread)
            dot->set_visible(unread);
}

void PlayerTopBar::refresh_crest(const Dict &state) {
    if (!crest_)
        return;
    const ContentDB *db = host_->session().db();
    const int64_t index = promotion::rank(state, db);
    const std::string mark = std::to_string(index);
    // has_meta keeps a crest that was never marked from passing as up to date.
    if (json::text(crest_->meta(), RANK_MARK) == mark && crest_->has_meta(RANK_MARK))
        return;
    crest_->set_meta(RANK_MARK, Value(mark));
    const std::vector<promotion::Rank> &rows = promotion::rank_table(db).rows;
    // The index may lie outside the table. The name then stays empty and the tooltip falls back to
    // "Character". This check has to come before the cast to size_t, which would turn a negative
    // index into a huge one.
    const bool listed = index >= 0 && index < int64_t(rows.size());
    crest_->set_texture(widgets::hud_picture(host_->kit(), promotion::emblem_path(db, index)));
    const std::string name = listed ? rows[size_t(index)].name_en : std::string();
    crest_->tooltip = name.empty() ? std::string("Character") : name;
    crest_->accessible_name = crest_->tooltip;
}

namespace player_top_bar {

// The box owns the bar, and the returned pointer is valid only as long as the box keeps it. add
// appends, so the move puts the bar above children that are already there.
PlayerTopBar *build(ScreenHost &host, VBoxContainer &root_box, PlayerTopBar::Links links) {
    auto *bar = root_box.add(std::make_unique<PlayerTopBar>(host, std::move(links)));
    root_box.move_child(bar, 0);
    host.routes().set_host_mark(HEADER_JADE, bar->jade_label());
    return bar;
}

Control *menu_dot(Control &menu_space, std::string_view dot_name) {
    // Casting a null search result gives null again, so a missing glyph and one of another type
    // both fall back to the space.
    Control *on = dynamic_cast<Control *>(menu_space.find_child("MenuGlyph"));
    Control &target = on ? *on : menu_space;
    // The toolkit's dot is named "RedDot" until this one takes its own name.
    Control *dot = ui_kit::red_dot(target);
    dot->set_name(std::string(dot_name));
    dot->set_anchors(Sides(1, 0, 1, 0));
    // Both side anchors sit on the right edge, which makes the dot 16 by 16. On the 36 px glyph it
    // runs from x 26 to 42 and from y -4 to 12, partly outside the corner.
    dot->set_offsets(Sides(-10, -4, 6, 12));
    return dot;
}

// In a space 64 by 72 the label covers y 54 to 72, so it overlaps the lowest 6 px of the portrait.
// refresh_frame calls this again after changing the label's style.
void place_level(Label &level) {
    // Along the portrait's foot and no wider than its space: the space starts at the screen's edge.
    level.set_anchors(Sides(0, 1, 1, 1));
    level.set_offsets(Sides(0, -18, 0, 0));
}

} // namespace player_top_bar
