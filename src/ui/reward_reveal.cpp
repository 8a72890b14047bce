/*
 * Plays a list of rewards as a full-screen sheet: a banner or ribbon, tiles that pop in and count
 * up, icons that fly off, and buttons that unlock at the end. `_build` makes the nodes once and
 * `_start` refills them for each sheet. After that every processed frame moves the clock in
 * `times_`, and `_apply` turns it into poses. `_finish` hides the sheet, runs the callback and
 * starts the next queued one. `held_` is set from `_start` to `_finish`, even while an inspect
 * window hides the sheet, and makes `present` queue newcomers.
 */
#include "ui/reward_reveal.h"

#include "base/big_number.h"
#include "base/files.h"
#include "base/format.h"
#include "base/log.h"
#include "engine/canvas.h"
#include "engine/containers.h"
#include "engine/image.h"
#include "engine/input.h"
#include "engine/resources.h"
#include "engine/style_box.h"
#include "engine/text_layout.h"
#include "engine/tree.h"
#include "game/game_state.h"
#include "shop/offers.h"
#include "skills/skill_rarity.h"
#include "ui/boss_attempt_help.h"
#include "ui/button_skin_v2.h"
#include "ui/dungeon_kit.h"
#include "ui/flow_chrome_kit.h"
#include "ui/gold_plate.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_routes.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/offer_fx.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace rt = reveal_timeline;

namespace {

constexpr int TITLE_FONT = 60;
constexpr int SUB_FONT = 26;
constexpr int BADGE_FONT = 32;
constexpr int KEPT_FONT = 18;
constexpr float BANNER_ICON = 72;
constexpr float COLUMN_GAP = 14;
// The purchase look sits this much lower, under its ribbon.
constexpr float PURCHASE_DROP = 22;
constexpr Color PURCHASE_SUB = Color::bytes(0xe6, 0xdc, 0xc6);
constexpr Color NAME_COLOR = Color::bytes(0xcb, 0xbd, 0xa4);
constexpr Color RIBBON_TEXT = Color::bytes(0xfb, 0xe9, 0xc0);
constexpr Color RIBBON_OUTLINE = Color::bytes(0x4a, 0x2a, 0x0c);
constexpr Color RIBBON_FLAT = Color::bytes(0xb8, 0x7a, 0x2c);
constexpr Color CHEST_TINT = Color::bytes(0xff, 0xcf, 0x6a);
constexpr Color RAYS_TINT{1.0f, 0.82f, 0.35f, 1};
constexpr Color BAND{0.03f, 0.025f, 0.02f, 0.92f};
constexpr std::string_view SKILLS_DENSITY_SKIP = "skills_density_skip";

// Empty when the type has no entry in this table; `icon_for` and `rows_from_wallet` then turn to
// the icons of the offers.
std::string_view reveal_wallet_icon(std::string_view type) {
    for (const auto &icon : reward_reveal::ICONS)
        if (icon.type == type)
            return icon.path;
    return {};
}

// Unpacks a red, green, blue number: each cast keeps the low eight bits after its shift, so
// 0x123456 gives 0x12, 0x34 and 0x56. A tier outside the table takes the nearest end instead of
// reading past it.
Color reveal_rarity_color(int tier) {
    const uint32_t rgb =
        skill_rarity::COLORS[size_t(std::clamp(tier, 0, int(skill_rarity::COLORS.size()) - 1))];
    return Color::bytes(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb));
}

// For these types an amount of exactly 1 shows no number; `_amount_text` asks.
bool reveal_single(std::string_view type) {
    return std::find(reward_reveal::SINGLE.begin(), reward_reveal::SINGLE.end(), type) !=
           reward_reveal::SINGLE.end();
}

// Null when the node is outside a tree or the tree has no cache, so callers have to cope without
// pictures.
ResourceCache *reveal_files(const Node &near) {
    return near.tree() ? near.tree()->service<ResourceCache>() : nullptr;
}

// A frame of a sheet drawn over a rect: the turning rays and the tiles' glows. Decoration rather
// than a layout control, it may reach past the screen's edges.
class RevealSprite : public CanvasItem {
public:
    explicit RevealSprite(std::string name) : CanvasItem(std::move(name)) { set_additive(true); }
    void show_frame(const TextureRegion &frame) {
        // `_apply` calls this on each advance, so a frame that is already shown must not cost a
        // redraw.
        if (frame.texture == frame_.texture && frame.region == frame_.region)
            return;
        frame_ = frame;
        queue_redraw();
    }
    // The frame turned by `angle` about its centre. It is turned texel by texel and drawn upright:
    // the software renderer draws an upright copy several times faster than a turned one, and the
    // screen-sized rays would otherwise cost most of a frame.
    void show_turned(const Image &sheet, const Rect2 &region, float angle) {
        // In whole degrees: making a turned picture costs more than drawing one, and the rays turn
        // slowly enough that a degree at a time reads as smooth.
        constexpr float STEP = std::numbers::pi_v<float> / 180;
        // Rounding first is what lets the test below succeed: 10.3 and 10.4 degrees both become 10
        // and share one picture.
        angle = std::round(angle / STEP) * STEP;
        // The sheet is compared by address. Another image, region or degree makes a new picture;
        // changed pixels in the same image would not.
        if (&sheet == sheet_ && region == turned_region_ && angle == angle_ && turned_)
            return;
        sheet_ = &sheet;
        turned_region_ = region;
        angle_ = angle;
        const int src_x = int(region.position.x), src_y = int(region.position.y);
        const int src_w = int(region.size.x), src_h = int(region.size.y);
        // The square has to hold the frame at any angle, so its side is the longer edge times the
        // square root of two: a 100 x 100 frame needs 142.
        const int side = int(std::ceil(float(std::max(src_w, src_h)) * std::numbers::sqrt2_v<float>));
        Image out(side, side);
        const float c = std::cos(angle), sn = std::sin(angle), half = float(side) / 2;
        const float cx = float(src_w) / 2, cy = float(src_h) / 2;
        const uint8_t *in = sheet.data();
        uint8_t *to = out.data();
        const int stride = sheet.width() * 4;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                // Works backwards: each target pixel is turned back by the angle to find its
                // source texel, which leaves no holes. The halves measure from pixel centres. At
                // 90 degrees the target offset (1, 0) reads the source offset (0, -1).
                const float dx = float(x) + 0.5f - half, dy = float(y) + 0.5f - half;
                const int px = int(std::floor(cx + c * dx + sn * dy));
                const int py = int(std::floor(cy - sn * dx + c * dy));
                // The first four tests keep the neighbouring frames of the sheet out of the
                // corners; the last two stop reads past the sheet's right and bottom edges.
                if (px < 0 || py < 0 || px >= src_w || py >= src_h || src_x + px >= sheet.width() ||
                    src_y + py >= sheet.height())
                    continue;
                // Four bytes a pixel, in rows without padding, as `stride` also assumes.
                std::copy_n(in + (src_y + py) * stride + (src_x + px) * 4, 4, to + (y * side + x) * 4);
            }
        // The turned picture is larger than the frame and must be drawn larger by the same ratio
        // for the art to keep its size: 142 / 100 makes 1.42. The lower bound of 1 avoids dividing
        // by zero for an empty region.
        scale_ = float(side) / float(std::max(1, src_w));
        turned_ = Texture::create(std::move(out));
        queue_redraw();
    }
    void set_area(Vec2 size) {
        if (size == size_)
            return;
        size_ = size;
        // The pivot follows the size so that rotation stays about the centre.
        set_pivot(size * 0.5f);
        queue_redraw();
    }
    Vec2 area() const { return size_; }

protected:
    void draw(Canvas &canvas) override {
        // Once a turned picture exists it takes precedence over a plain frame.
        if (turned_) {
            const Vec2 drawn = size_ * scale_;
            // Centred on the area, so it reaches past it on each side: with a size of 100 and a
            // scale of 1.42 it starts at -21.
            canvas.draw_texture_rect(turned_, Rect2((size_ - drawn) * 0.5f, drawn));
        } else if (frame_) {
            canvas.draw_region(frame_, Rect2({}, size_));
        }
    }

private:
    TextureRegion frame_;
    Vec2 size_;
    // Not owned and only compared, never read through, so it need not keep the image alive.
    const Image *sheet_ = nullptr;
    Rect2 turned_region_;
    float angle_ = 0, scale_ = 1;
    TextureRef turned_;
};

// One tile: its own panel style drawn under the art, the number and, behind it all, the glow. It
// places its parts itself so that the grid only has to give it its size.
class RevealTileNode : public Control {
public:
    RevealTileNode() : Control("RewardTile") {
        set_mouse_filter(MouseFilter::Stop);
        set_custom_minimum_size(RewardRevealSheet::TILE);
    }
    // One style per tile, because the rim and the fill take the colour of that tile's tier.
    std::shared_ptr<StyleBoxFlat> style = std::make_shared<StyleBoxFlat>();
    std::function<void()> on_tap;
    float art_side = RewardRevealSheet::ART;
    bool purchase = false;
    // These four are children made by `_pool_tile`. `place` uses them unchecked, so they must all
    // be set before it first runs.
    RevealSprite *glow = nullptr;
    TextureRect *art = nullptr;
    ColorRect *band = nullptr;
    Label *amount = nullptr;

    // Lays out the parts for the current size, `purchase` and `art_side`. A resize calls it by
    // itself, but whoever changes one of the other two has to call it again.
    void place() {
        const Vec2 s = size();
        set_pivot(s * 0.5f);
        // 1.8 times the tile and moved back by 0.4 of it, which keeps the glow centred: a tile 100
        // wide gets a glow of 180 that starts at -40.
        glow->set_position(s * -0.4f);
        glow->set_area(s * 1.8f);
        if (purchase) {
            const float a = 84, band_h = 42;
            art->set_position({(s.x - a) / 2, 8});
            art->set_size({a, a});
            // The band is 4 taller than the number and starts 2 higher, which leaves a margin of 2
            // above and below the text.
            band->set_position({RewardRevealSheet::RIM, s.y - RewardRevealSheet::RIM - band_h - 4});
            band->set_size({s.x - 2 * RewardRevealSheet::RIM, band_h + 4});
            amount->set_position({6, s.y - RewardRevealSheet::RIM - band_h - 2});
            amount->set_size({s.x - 12, band_h});
            return;
        }
        const float a = art_side;
        art->set_position({(s.x - a) / 2, 6});
        art->set_size({a, a});
        // The number gets what is left under the art. The bound at zero below keeps its height
        // from going negative in a tile too short for the art.
        const float top = 6 + a + 2;
        amount->set_position({6, top});
        amount->set_size({s.x - 12, std::max(0.0f, s.y - top - 2)});
    }

protected:
    void on_resized() override { place(); }
    void draw(Canvas &canvas) override { style->draw(canvas, Rect2({}, size())); }
    // Claims each pointer phase but hovering, and acts on the release alone. A tile tapped during
    // the animation still skips it, because `_tile_tap` does that itself.
    bool input_event(const InputEvent &e) override {
        if (e.kind != InputKind::Pointer || e.hover)
            return false;
        if (e.phase == PointerPhase::Up && on_tap && tree()) {
            // After the input pass: the tap may hide the sheet or open a window.
            std::function<void()> tap = on_tap;
            tree()->defer(this, [tap] { tap(); });
        }
        return true;
    }
};

} // namespace

// One slot of the pool with the reward it shows now. `node` points to the tile in both of its
// states: owned by `parked` while off the grid, and by the grid while `parked` is empty.
struct RewardRevealSheet::Tile {
    RevealTileNode *node = nullptr;
    // The tile while it is off the grid, kept for the next sheet.
    std::unique_ptr<Node> parked;
    Dict reward;
    std::string type;
    // The final amount, which the shown number climbs to.
    double value = 0;
    int tier = 0;
    bool short_form = false;
    // Handed to `wrap_groups` for each counted number. `_fit_amount` finds it from the final
    // amount, so the running count wraps by the same limit.
    int max_chars = NO_LIMIT;
    bool glow = false;
    Color glow_tint = WHITE;
    // The text last given to the label, so `_apply` sets it only when it has changed.
    std::string shown;
};

// One icon on its way from a landed tile to where its reward goes. The three points are centres in
// the sheet's own coordinates, and `start` is a time on the clock of `times_`. Only the first
// flyer of a tile has `cue` set, so a group makes one sound as it arrives.
struct RewardRevealSheet::Flyer {
    TextureRect *node = nullptr;
    Vec2 from, mid, to;
    double start = 0, dur = rt::FLY_TIME;
    bool cue = false;
    std::string sound;
};

RewardRevealSheet::RewardRevealSheet(ScreenHost &host) : Control(NODE_NAME), host_(&host) {
    _build();
}

// Defined here because deleting the pooled tiles and the flyers needs their complete types.
RewardRevealSheet::~RewardRevealSheet() = default;

// Makes the node tree once, from back to front: the dimming, the rays, the scrolled column and
// last the flyers, which pass over the rest. Later sheets reuse these nodes, so whatever one sheet
// changes has to be set again for the next.
void RewardRevealSheet::_build() {
    set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    set_z_index(Z);
    set_mouse_filter(MouseFilter::Stop);
    set_filter(FilterMode::Nearest);
    set_visible(false);
    const Node &near = *host_;
    auto *dim = make_child<ColorRect>("RevealDim", FILL);
    dim->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    dim->set_mouse_filter(MouseFilter::Ignore);
    rays_ = make_child<RevealSprite>("RevealRays");

    // A window too short for the sheet scrolls it instead of cutting it.
    auto *scroll = make_child<ScrollContainer>("RevealScroll");
    scroll->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    scroll->set_horizontal_mode(ScrollMode::Off);
    scroll->set_vertical_mode(ScrollMode::Auto);
    scroll->set_background_drag_enabled(true);
    scroll->set_mouse_filter(MouseFilter::Pass);
    drop_ = scroll->make_child<MarginContainer>("RevealDrop");
    drop_->set_h_size_flags(SizeFlags{Place::Fill, true});
    drop_->set_v_size_flags(SizeFlags{Place::Fill, true});
    drop_->set_mouse_filter(MouseFilter::Ignore);
    auto *center = drop_->make_child<CenterContainer>("RevealCenter");
    center->set_mouse_filter(MouseFilter::Ignore);
    auto *frame = center->make_child<PanelContainer>("RevealFrame");
    frame->set_mouse_filter(MouseFilter::Ignore);
    frame->add_theme_stylebox_override("panel", std::make_shared<StyleBoxEmpty>());
    frame_ = frame;
    column_ = frame->make_child<VBoxContainer>("RevealColumn");
    column_->set_mouse_filter(MouseFilter::Ignore);
    column_->add_theme_constant_override("separation", int(COLUMN_GAP));

    _make_ribbon();

    banner_ = column_->make_child<HBoxContainer>("RevealBanner");
    banner_->set_mouse_filter(MouseFilter::Ignore);
    banner_->set_h_size_flags(SizeFlags{Place::Center, false});
    banner_->add_theme_constant_override("separation", 10);
    banner_icon_ = banner_->make_child<TextureRect>("RevealBannerIcon");
    banner_icon_->set_ignore_texture_size(true);
    banner_icon_->set_stretch_mode(StretchMode::KeepAspectCentered);
    banner_icon_->set_custom_minimum_size({BANNER_ICON, BANNER_ICON});
    banner_icon_->set_mouse_filter(MouseFilter::Ignore);
    auto label = [&](Control &parent, const char *name, int size, Color color) {
        auto made = ui_kit::label(near, "", size, color);
        made->set_name(name);
        made->set_horizontal_alignment(TextAlign::Center);
        made->set_mouse_filter(MouseFilter::Ignore);
        return parent.add(std::move(made));
    };
    title_ = label(*banner_, "RevealTitle", TITLE_FONT, ui_kit::GOLD);
    sub_ = label(*column_, "RevealSub", SUB_FONT, ui_kit::GOLD);
    badge_ = label(*column_, "RevealBadge", BADGE_FONT, ui_kit::BONE);

    chest_area_ = column_->make_child<Control>("RevealChestArea");
    chest_area_->set_custom_minimum_size(P_CHEST);
    chest_area_->set_h_size_flags(SizeFlags{Place::Center, false});
    chest_area_->set_mouse_filter(MouseFilter::Ignore);
    chest_area_->set_visible(false);

    panel_ = column_->make_child<PanelContainer>("RevealPanel");
    panel_->set_mouse_filter(MouseFilter::Ignore);
    panel_style_ = std::make_shared<StyleBoxFlat>();
    panel_->add_theme_stylebox_override("panel", panel_style_);
    auto *inside = panel_->make_child<VBoxContainer>("RevealPanelBox");
    inside->set_mouse_filter(MouseFilter::Ignore);
    kept_ = label(*inside, "RevealKept", KEPT_FONT, ui_kit::GOLD);
    kept_->set_text("KEPT");
    grid_ = inside->make_child<GridContainer>("RevealGrid");
    grid_->set_mouse_filter(MouseFilter::Ignore);
    grid_->set_h_size_flags(SizeFlags{Place::Center, false});
    names_ = inside->make_child<HBoxContainer>("RevealNames");
    names_->set_mouse_filter(MouseFilter::Ignore);
    names_->set_h_size_flags(SizeFlags{Place::Center, false});

    purchase_gap_ = column_->make_child<Control>("RevealPurchaseGap");
    purchase_gap_->set_custom_minimum_size({0, 25});
    purchase_gap_->set_mouse_filter(MouseFilter::Ignore);

    actions_ = column_->make_child<HBoxContainer>("RevealActions");
    actions_->set_mouse_filter(MouseFilter::Ignore);
    actions_->set_h_size_flags(SizeFlags{Place::Center, false});
    actions_->add_theme_constant_override("separation", 12);
    ok_ = actions_->make_child<Button>("RevealOk", "Confirm");
    ok_->set_custom_minimum_size(OK_SIZE);
    button_skin_v2::plate(near, *ok_, "ember", ui_kit::FONT_BUTTON);
    ok_->pressed.connect([this] { _confirm(); });
    bonus_ = actions_->make_child<Button>("RevealBonus", "x2");
    bonus_->set_custom_minimum_size(OK_SIZE);
    button_skin_v2::plate(near, *bonus_, "iron", ui_kit::FONT_BUTTON);
    bonus_->set_visible(false);
    bonus_->pressed.connect([this] { _take_bonus(); });
    dungeon_kit::red_dot(*bonus_);
    // Stands in for the button's own text when the bonus has an icon; `_start` chooses between the
    // two.
    auto *caption = bonus_->make_child<HBoxContainer>("RevealBonusCaption");
    caption->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    caption->set_alignment(BoxAlign::Center);
    caption->set_mouse_filter(MouseFilter::Ignore);
    caption->add_theme_constant_override("separation", 6);
    auto *badge_art = caption->make_child<TextureRect>("RevealBonusIcon");
    badge_art->set_ignore_texture_size(true);
    badge_art->set_stretch_mode(StretchMode::KeepAspectCentered);
    badge_art->set_custom_minimum_size({32, 32});
    badge_art->set_v_size_flags(SizeFlags{Place::Center, false});
    badge_art->set_mouse_filter(MouseFilter::Ignore);
    auto caption_text = ui_kit::label(near, "", ui_kit::FONT_BUTTON, button_skin_v2::TEXT);
    caption_text->set_name("RevealBonusText");
    button_skin_v2::caption(near, *caption_text);
    caption->add(std::move(caption_text));
    caption->set_visible(false);

    shortcuts_ = column_->make_child<HBoxContainer>("RevealShortcuts");
    shortcuts_->set_mouse_filter(MouseFilter::Ignore);
    shortcuts_->set_h_size_flags(SizeFlags{Place::Center, false});
    shortcuts_->add_theme_constant_override("separation", 10);
    shortcuts_->set_visible(false);

    flyer_layer_ = make_child<Control>("RevealFlyers");
    flyer_layer_->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    flyer_layer_->set_mouse_filter(MouseFilter::Ignore);

    // Builds a first set of tiles ahead of need. A sheet with more rewards than this makes the
    // extra ones in `_start`.
    for (int i = 0; i < POOL; ++i)
        _pool_tile(i);
    if (ResourceCache *files = reveal_files(near)) {
        // Cut once for the packaged root and shared by every sheet it shows.
        struct RevealRaysFrames {
            std::optional<std::vector<TextureRegion>> frames;
        };
        auto &kept = files->kept<RevealRaysFrames>();
        // The optional tells "not tried yet" from "tried and empty", so a missing picture is
        // looked up once and not again for each sheet built.
        if (!kept.frames)
            kept.frames = files->exists(reward_reveal::RAYS)
                              ? cut_sheet(files->texture(reward_reveal::RAYS, true),
                                          {rt::RAYS_FRAME, rt::RAYS_FRAME}, rt::RAYS_FRAMES)
                              : std::vector<TextureRegion>{};
        rays_frames_ = *kept.frames;
    }
    // Applies the plain look now, so the margins, colours and sizes that depend on the look are
    // set before the first sheet.
    _set_purchase(false, {});
}

void RewardRevealSheet::_make_ribbon() {
    const Node &near = *host_;
    ribbon_ = column_->make_child<Control>("RevealRibbon");
    ribbon_->set_custom_minimum_size({P_RIBBON.x, P_RIBBON_H});
    ribbon_->set_h_size_flags(SizeFlags{Place::Center, false});
    ribbon_->set_mouse_filter(MouseFilter::Ignore);
    ribbon_->set_visible(false);
    auto *art = ribbon_->make_child<TextureRect>("RevealRibbonArt");
    art->set_ignore_texture_size(true);
    art->set_stretch_mode(StretchMode::Scale);
    art->set_filter(FilterMode::Nearest);
    art->set_mouse_filter(MouseFilter::Ignore);
    art->set_position({0, 0});
    art->set_size(P_RIBBON);
    if (TextureRef picture = offer_fx::tex(reveal_files(near), reward_reveal::RIBBON_ART)) {
        art->set_texture(picture);
        art->set_region(Rect2({0, 0}, {164, 40}));
    } else {
        // Without its picture the ribbon is a flat gold band under the title.
        auto *band = ribbon_->make_child<Panel>("RevealRibbonBand");
        band->add_theme_stylebox_override("panel", ui_kit::flat(RIBBON_FLAT, RIBBON_OUTLINE, 3, 6));
        band->set_mouse_filter(MouseFilter::Ignore);
        band->set_position({0, 0});
        band->set_size({P_RIBBON.x, P_RIBBON.y * 0.75f});
    }
    auto title = ui_kit::label(near, "REWARDS", 56, RIBBON_TEXT, 8);
    title->set_name("RevealRibbonTitle");
    title->set_outline(8, RIBBON_OUTLINE);
    title->set_horizontal_alignment(TextAlign::Center);
    title->set_vertical_alignment(TextVAlign::Center);
    // Picture or not, the title keeps to the upper part of the ribbon: its box is three quarters
    // of the height, the same as the flat band's.
    title->set_position({0, P_RIBBON.y / 40});
    title->set_size({P_RIBBON.x, P_RIBBON.y * 0.75f});
    ribbon_title_ = ribbon_->add(std::move(title));
    ui_kit::fit_font(*ribbon_title_, "REWARDS", RIBBON_TEXT_W, 56, 30);
    ribbon_title_->set_clip_text(false);
}

// Grows the pool until `index` exists: asking for 7 when there are 5 tiles makes 5, 6 and 7. The
// pool holds pointers, so the references given out and the pointers in `tiles_` stay good when it
// grows. A negative index is not allowed.
RewardRevealSheet::Tile &RewardRevealSheet::_pool_tile(int index) {
    while (int(pool_.size()) <= index) {
        auto tile = std::make_unique<Tile>();
        auto node = std::make_unique<RevealTileNode>();
        RevealTileNode *n = node.get();
        n->glow = n->make_child<RevealSprite>("TileRays");
        n->glow->set_draw_behind_parent(true);
        n->art = n->make_child<TextureRect>("TileArt");
        n->art->set_ignore_texture_size(true);
        n->art->set_stretch_mode(StretchMode::KeepAspectCentered);
        n->art->set_mouse_filter(MouseFilter::Ignore);
        n->band = n->make_child<ColorRect>("TileBand", BAND);
        n->band->set_mouse_filter(MouseFilter::Ignore);
        n->band->set_visible(false);
        auto amount = ui_kit::plain_label(*host_, "", AMOUNT_FONT, WHITE);
        amount->set_name("TileAmount");
        amount->set_horizontal_alignment(TextAlign::Center);
        amount->set_vertical_alignment(TextVAlign::Center);
        amount->set_clip_text(true);
        amount->set_mouse_filter(MouseFilter::Ignore);
        // Keeps the readability adapters off this label, whose font size is worked out to fit the
        // tile.
        amount->set_meta(SKILLS_DENSITY_SKIP, true);
        amount->set_meta(ui_kit::NUMBER_FIT, true);
        n->amount = n->add(std::move(amount));
        n->style->set_border_width_all(RIM);
        n->style->anti_aliased = false;
        const int at = int(pool_.size());
        // The pool index is captured by value. `_start` fills the pool's slots in order, so slot 3
        // of the pool is also entry 3 of `tiles_`, and the tap finds its own reward.
        n->on_tap = [this, at] { _tile_tap(at); };
        n->place();
        tile->node = n;
        // `n` stays good after this move, since the node itself does not change place.
        tile->parked = std::move(node);
        pool_.push_back(std::move(tile));
    }
    return *pool_[size_t(index)];
}

// `held_` decides, not visibility: a sheet that arrives while an inspect window hides this one
// still waits its turn.
void RewardRevealSheet::present(ResultSheet sheet) {
    if (held_) {
        queue_.push_back(std::move(sheet));
        return;
    }
    _start(std::move(sheet));
}

bool RewardRevealSheet::_low_fx() const {
    // Read through the const view: looking at a setting marks nothing for saving.
    const GameState *game = host_->session().game();
    // Without a game the full effects are played.
    return game && json::flag(json::rec(game->state(), "settings"), "low_effects", false);
}

void RewardRevealSheet::_cue(std::string_view cue) {
    // An empty name means silence, so callers can pass on a step's sound unchecked.
    if (!cue.empty())
        host_->feedback().play_ui_cue(cue);
}

// Refills the reused nodes for one sheet. The order matters: the tiles go on the grid before
// `_set_purchase` restyles them, the clock is made from those same tiles, and the closing
// `advance(0)` poses everything before the sheet is drawn.
void RewardRevealSheet::_start(ResultSheet sheet) {
    spec_ = std::move(sheet);
    held_ = true;
    const bool low_fx = _low_fx();
    const reward_reveal::Outcome &outcome = reward_reveal::outcome(spec_.outcome);

    title_->set_text(std::string(outcome.title));
    title_->set_font_color(outcome.color);
    // An icon named by the caller goes before the outcome's own glyph. A path that fails `path_ok`
    // leaves the banner without a picture.
    const std::string icon = !spec_.banner_icon.empty()
                                 ? spec_.banner_icon
                                 : std::string(reward_reveal::GLYPHS) + std::string(outcome.icon);
    banner_icon_->set_texture(path_ok(icon) ? widgets::hud_picture(host_->kit(), icon) : nullptr);
    banner_->set_modulate(Color(1, 1, 1, 0));

    badge_->set_text(spec_.badge);
    badge_->set_visible(!spec_.badge.empty());
    // A name is shown as it stands, so translation is switched off for it and back on for ordinary
    // text.
    sub_->set_auto_translate(spec_.sub_is_name ? AutoTranslate::Off : AutoTranslate::Inherit);
    if (!spec_.sub_is_name)
        sub_->set_language("");
    sub_->set_text(spec_.sub);
    sub_->set_visible(!spec_.sub.empty());
    _build_shortcuts(spec_.shortcuts);

    rays_->set_visible(!outcome.negative && !low_fx && !rays_frames_.empty());

    List rows;
    // Entries that are not objects are dropped first, so `n`, the columns and the indices of
    // `tiles_` count only what can be shown.
    for (const Value &value : spec_.rewards)
        if (value.is_object())
            rows.push_back(value);
    const int n = int(rows.size());
    kept_->set_visible(outcome.negative && n > 0);
    panel_->set_visible(n > 0);

    // Takes the nodes back from the grid before the list is forgotten. Otherwise they would stay
    // on the grid, and `parked` would be empty when the slot is used again.
    for (Tile *tile : tiles_)
        if (!tile->parked)
            tile->parked = grid_->remove_child(tile->node);
    _clear_flyers();
    tiles_.clear();
    grid_->set_columns(rt::columns(n));

    std::vector<std::pair<int, std::string>> clocks;
    for (int i = 0; i < n; ++i) {
        Tile &tile = _pool_tile(i);
        _fill_tile(tile, i, rows[size_t(i)].get_object());
        tile.glow = tile.tier >= rt::GLOW_TIER && !low_fx && !rays_frames_.empty();
        tile.node->glow->set_visible(tile.glow);
        // Moving `parked` out empties it, which is the sign that the grid owns the node now.
        grid_->add_child(std::move(tile.parked));
        tiles_.push_back(&tile);
        clocks.emplace_back(tile.tier, tile.type);
    }
    // One clock for each tile in tile order; `_apply` relies on `times_.tiles[i]` belonging to
    // `tiles_[i]`.
    times_ = rt::start(clocks);

    // Comes after the badge, the sub line, the rays and the tiles are set, because the purchase
    // look overrides parts of each.
    _set_purchase(spec_.name == "offer_opened" || spec_.purchase, rows);

    ok_->set_text(!spec_.ok_text.empty() ? spec_.ok_text : purchase_ ? "CONFIRM" : "Confirm");
    const bool bonus = spec_.bonus && spec_.bonus->call;
    bonus_->set_visible(bonus);
    if (bonus) {
        const std::string text = spec_.bonus->text.empty() ? std::string("x2") : spec_.bonus->text;
        const std::string &path = spec_.bonus->icon;
        TextureRef badge_art =
            !path.empty() && path_ok(path) ? widgets::hud_picture(host_->kit(), path) : nullptr;
        auto *caption = static_cast<Control *>(bonus_->find_child("RevealBonusCaption"));
        caption->set_visible(badge_art != nullptr);
        if (badge_art) {
            static_cast<TextureRect *>(caption->find_child("RevealBonusIcon"))->set_texture(badge_art);
            static_cast<Label *>(caption->find_child("RevealBonusText"))->set_text(text);
            // Emptied so that the button does not draw its own text beneath the caption.
            bonus_->set_text("");
        } else {
            bonus_->set_text(text);
        }
        bonus_->tooltip = text;
    }
    // The buttons keep their place in the layout while unseen, and stay disabled until `_apply`
    // meets the completed step, so a tap cannot confirm a sheet that is still playing.
    actions_->set_modulate(Color(1, 1, 1, 0));
    actions_->set_visible(true);
    ok_->set_disabled(true);
    bonus_->set_disabled(true);

    set_visible(true);
    if (parent())
        parent()->move_child(this, -1);
    _layout_rays();
    _cue(outcome.sound);
    set_process(true);
    // Poses the first moment at once, so nothing of the previous sheet's state is drawn while
    // waiting for the next frame.
    advance(0);
}

// Resets a pooled tile for a new reward. Everything an earlier reward may have left on the node
// has to be overwritten here.
void RewardRevealSheet::_fill_tile(Tile &tile, int index, const Dict &row) {
    (void)index;
    tile.reward = row;
    tile.type = json::text(row, "type");
    const double amount = json::num(row, "amount");
    // Not-a-number becomes 0, which shows no number; infinity is let through and `fmt` writes it
    // as its sign.
    tile.value = std::isfinite(amount) || std::isinf(amount) ? amount : 0;
    tile.tier = reward_reveal::tier_of(row);
    tile.shown.clear();
    RevealTileNode &node = *tile.node;
    const Color rim = reveal_rarity_color(tile.tier);
    node.style->border_color = rim;
    // The fill is the rim's colour at 22 percent, so the two change together with the tier.
    node.style->bg_color = Color(rim.r * 0.22f, rim.g * 0.22f, rim.b * 0.22f, 1);
    node.queue_redraw();
    const std::string icon = reward_reveal::icon_for(host_->session().game(), row);
    node.art->set_texture(icon.empty() ? nullptr : widgets::hud_picture(host_->kit(), icon));
    // Clears the cut that a purchase sheet may have left on this picture.
    node.art->set_region(Rect2());
    node.amount->set_text("");
    tile.glow_tint = rim;
    tile.glow_tint.a = tile.tier >= rt::BRIGHT_TIER ? 0.9f : 0.5f;
    node.glow->set_modulate(tile.glow_tint);
    // Zero scale and zero alpha are what hide a tile before its turn, as `_apply` passes over
    // tiles whose start has not come.
    node.set_scale({0, 0});
    node.set_modulate(Color(1, 1, 1, 0));
    node.set_meta(window_kit::INSPECT_REWARD, row);
    _fit_amount(tile);
}

// Empty when there is nothing to count. The tests look at the final value and not at `shown`, so a
// number that counts up from 0 has text from its first frame.
std::string RewardRevealSheet::_amount_text(const Tile &tile, double shown) const {
    if (!(tile.value > 0) || (tile.value == 1 && reveal_single(tile.type)))
        return {};
    return tile.short_form ? reward_reveal::fmt_short(shown) : reward_reveal::fmt(shown);
}

// Tries up to three fits: the full number under the large art, then under the small art if the
// first failed or came out below 14, then the short form under the large art. The final amount is
// what gets measured, so font and art do not change while the number counts up.
void RewardRevealSheet::_fit_amount(Tile &tile) {
    RevealTileNode &node = *tile.node;
    tile.max_chars = NO_LIMIT;
    tile.short_form = false;
    node.art_side = ART;
    node.amount->set_font_size(AMOUNT_FONT);
    const std::string text = _amount_text(tile, tile.value);
    node.amount->set_visible(!text.empty());
    FontRef font = ui_kit::label_font(*node.amount);
    if (!font)
        font = ui_kit::body_font(*host_);
    if (text.empty() || !font) {
        // Still needed without a number, because `art_side` was reset above.
        node.place();
        return;
    }
    // The same room that `place` leaves: 6 at each side, and 6 above the art, 2 below it and 2 at
    // the bottom, which make the 10 taken off here. Change both together.
    const float width = TILE.x - 12, height = TILE.y - 8 - ART - 2;
    ui_kit::NumberBlock block = ui_kit::number_block(*font, text, width, height, AMOUNT_FONT);
    if (block.empty() || block.size < 14) {
        const ui_kit::NumberBlock taller =
            ui_kit::number_block(*font, text, width, TILE.y - 8 - ART_SMALL - 2, AMOUNT_FONT);
        // Smaller art is worth it only if the number gets larger by it: 12 against 18 switches, 12
        // against 12 keeps the large art.
        if (!taller.empty() && (block.empty() || taller.size > block.size)) {
            block = taller;
            node.art_side = ART_SMALL;
        }
    }
    if (block.empty()) {
        // Set before the text is asked for again, because `_amount_text` chooses the format by
        // this flag.
        tile.short_form = true;
        block = ui_kit::number_block(*font, _amount_text(tile, tile.value), width, height, AMOUNT_FONT);
    }
    node.amount->set_font_size(block.empty() ? AMOUNT_FONT : block.size);
    tile.max_chars = block.empty() ? NO_LIMIT : block.max_chars;
    node.place();
}

void RewardRevealSheet::_build_shortcuts(bool on) {
    // `remove_child` hands back ownership, and the reset frees the button at once. Taking the last
    // child each time ends when none is left.
    while (shortcuts_->child_count() > 0)
        shortcuts_->remove_child(shortcuts_->child(-1)).reset();
    shortcuts_->set_visible(on);
    if (!on)
        return;
    const Dict help = boss_attempt_help::read(host_->session().services().pack);
    for (const Value &value : json::list(help, "rows")) {
        if (!value.is_object())
            continue;
        const Dict &row = value.get_object();
        const std::string id = json::text(row, "id");
        // The id becomes part of a node name and is matched by `_go`, so a row without a plain id
        // gets no button.
        if (!offers::plain_id(id))
            continue;
        // The id stands in for a title that is absent, and again just below for one that is
        // present but empty.
        const std::string title = json::text(row, "title", id);
        auto button = widgets::small_button(
            host_->kit(), title.empty() ? id : title, [this, id] { _go(id); }, false, SHORTCUT_SIZE.x,
            SHORTCUT_SIZE.y);
        button->set_name("RevealGo_" + id);
        shortcuts_->add(std::move(button));
    }
}

// Switches the reused nodes between the plain and the purchase look. What only this function sets
// has to be set for both looks. What `_start` renews for each sheet, such as the badge and the
// rays, is merely overridden for a purchase.
void RewardRevealSheet::_set_purchase(bool on, const List &rewards) {
    const bool was = purchase_;
    purchase_ = on;
    const Node &near = *host_;
    column_->add_theme_constant_override("separation", on ? 0 : int(COLUMN_GAP));
    // The margin is twice the drop because the column is centred in what remains: 44 off the top
    // moves the centre down by 22.
    drop_->set_margins(Sides(0, on ? 2 * PURCHASE_DROP : 0.0f, 0, 0));
    if (on) {
        StyleBoxRef base = flow_chrome_kit::frame_box(26, &near);
        // A copy, so the margins changed below do not reach anyone else who holds the same frame
        // box.
        std::shared_ptr<StyleBox> box = base->clone();
        const Sides m = box->content_margins();
        box->set_content_margins(Sides(m.left, 0, m.right, 45));
        // The negative value starts the drawn frame 40 below the top of its rect, so the ribbon,
        // first in the column, sticks out above it.
        box->set_expand_margins(Sides(0, -40, 0, 0));
        frame_->add_theme_stylebox_override("panel", box);
    } else {
        frame_->add_theme_stylebox_override("panel", std::make_shared<StyleBoxEmpty>());
    }
    frame_->set_custom_minimum_size({on ? P_FRAME_W : 0, 0});
    ribbon_->set_visible(on);
    banner_->set_visible(!on);
    if (on) {
        badge_->set_visible(false);
        sub_->set_auto_translate(AutoTranslate::Inherit);
        sub_->set_text("PURCHASE SUCCESSFUL");
        sub_->set_visible(true);
        sub_->set_font_color(PURCHASE_SUB);
        sub_->set_font_size(24);
        sub_->set_custom_minimum_size({0, 30});
        rays_->set_visible(false);
        // Made for the first purchase and kept; later sheets only show or hide its area.
        if (!chest_art_) {
            ResourceCache *files = reveal_files(near);
            TextureRef chest = offer_fx::tex(files, reward_reveal::CHEST_ART);
            auto art = offer_fx::hero_art(files, chest, CHEST_TINT, P_CHEST_ART);
            art->set_name("RevealChestArt");
            if (auto *halo = dynamic_cast<CanvasItem *>(art->find("OfferHalo")))
                halo->set_modulate(Color(halo->modulate().r, halo->modulate().g, halo->modulate().b, 0.16f));
            if (auto *rays = dynamic_cast<CanvasItem *>(art->find("OfferRays")))
                rays->set_modulate(Color(1.0f, 0.62f, 0.24f, 0.95f));
            const Vec2 size = art->custom_minimum_size();
            art->set_anchors(Sides(0.5f, 0, 0.5f, 0));
            // With the anchors at the top middle these offsets put the centre of the art 206 below
            // the top of the area, whatever its size: a width of 200 runs from -100 to 100.
            art->set_offsets(Sides(-size.x / 2, 206 - size.y / 2, size.x / 2, 206 + size.y / 2));
            chest_art_ = chest_area_->add(std::move(art));
        }
    } else {
        sub_->set_font_color(ui_kit::GOLD);
        sub_->set_font_size(SUB_FONT);
        sub_->set_custom_minimum_size({0, 0});
    }
    chest_area_->set_visible(on);

    panel_style_->bg_color = on ? Color(0.085f, 0.066f, 0.052f, 0.98f) : PANEL_FILL;
    panel_style_->set_border_width_all(on ? 2 : 3);
    panel_style_->border_color = on ? Color::bytes(0x5e, 0x4a, 0x36) : PANEL_RIM;
    panel_style_->anti_aliased = false;
    panel_style_->set_content_margins(on ? Sides(10, 14, 10, 14) : Sides(14));
    panel_->set_custom_minimum_size({on ? P_PANEL_W : 268.0f, 0});
    panel_->set_h_size_flags(on ? SizeFlags{Place::Center, false} : SizeFlags{Place::Fill, false});
    panel_->queue_redraw();
    if (auto *inside = dynamic_cast<Control *>(panel_->find_child("RevealPanelBox")))
        inside->add_theme_constant_override("separation", on ? 4 : 8);
    grid_->add_theme_constant_override("h_separation", on ? int(P_TILE_GAP) : 8);
    grid_->add_theme_constant_override("v_separation", 8);

    for (Tile *tile : tiles_) {
        RevealTileNode &node = *tile->node;
        node.purchase = on;
        node.set_custom_minimum_size(on ? P_TILE : TILE);
        // The band is only a backing for the number, so a tile without one gets none.
        node.band->set_visible(on && node.amount->is_visible());
        if (on) {
            node.style->border_color = P_TILE_RIM;
            node.style->bg_color = Color(0.11f, 0.085f, 0.066f, 1);
            node.glow->set_visible(false);
            // Hiding the node is not enough: while this flag is set, `_apply` goes on giving the
            // glow new frames.
            tile->glow = false;
            node.art->set_meta("icon_fill_off", true);
            const std::string icon = reward_reveal::icon_for(host_->session().game(), tile->reward);
            ResourceCache *files = reveal_files(near);
            // Cuts the picture to its opaque part, so empty borders do not make an icon look small
            // in its square. Without known bounds the whole picture stays.
            if (files && !icon.empty() && node.art->texture())
                if (std::optional<Rect2i> bounds = files->opaque_bounds(icon))
                    node.art->set_region(
                        Rect2(float(bounds->x), float(bounds->y), float(bounds->w), float(bounds->h)));
            // Replaces the size that `_fit_amount` chose; its limit on characters still applies
            // when `_apply` wraps the text.
            node.amount->set_font_size(26);
        } else {
            node.art->remove_meta("icon_fill_off");
        }
        node.queue_redraw();
        // The change of look moves the parts even if the tile's size stays the same, so a resize
        // cannot be relied on to do this.
        node.place();
    }
    // Names appear for up to five rewards. With six, or in the plain look, the empty list clears
    // and hides the row.
    _build_names(on && rewards.size() <= 5 ? rewards : List{});
    purchase_gap_->set_visible(on);

    if (on) {
        gold_plate::dress(*ok_, 32, reveal_files(near));
        ok_->set_custom_minimum_size(P_OK);
    } else if (was) {
        gold_plate::undress(*ok_);
        ok_->remove_theme_color_override("font_outline_color");
        button_skin_v2::plate(near, *ok_, "ember", ui_kit::FONT_BUTTON);
        ok_->set_custom_minimum_size(OK_SIZE);
    }
}

// Works in two passes: each name is translated and fitted first, and only then do the labels get
// their common width, because `name_cell` needs to see every text.
void RewardRevealSheet::_build_names(const List &rewards) {
    while (names_->child_count() > 0)
        names_->remove_child(names_->child(-1)).reset();
    names_->set_visible(!rewards.empty());
    if (rewards.empty())
        return;
    const Node &near = *host_;
    std::vector<std::string> texts;
    std::vector<Label *> labels;
    for (const Value &value : rewards) {
        auto label = ui_kit::label(near, "", 20, NAME_COLOR, 3);
        label->set_name("RevealName");
        label->set_horizontal_alignment(TextAlign::Center);
        label->set_autowrap(TextWrap::Word);
        label->set_meta(SKILLS_DENSITY_SKIP, true);
        // Translated by hand, with automatic translation then turned off, since the words measured
        // must be the words shown.
        const std::string text = ui_kit::tr_text(*label, offers::reward_name(value.get_object()));
        label->set_auto_translate(AutoTranslate::Off);
        label->set_text(text);
        Label *raw = names_->add(std::move(label));
        // The longest word decides the size: a name never breaks inside a word.
        std::string longest;
        size_t start = 0;
        // The `<=` allows a start at the very end, so a text that ends in a space yields one last
        // empty word and an empty text passes once; `substr` accepts that position.
        while (start <= text.size()) {
            const size_t space = text.find(' ', start);
            const std::string word =
                text.substr(start, space == std::string::npos ? std::string::npos : space - start);
            if (word.size() > longest.size())
                longest = word;
            if (space == std::string::npos)
                break;
            start = space + 1;
        }
        ui_kit::_fit_now(*raw, longest, 148, 20, 16, false);
        texts.push_back(text);
        labels.push_back(raw);
    }
    const float cell = reward_reveal::name_cell(near, texts);
    for (Label *label : labels)
        label->set_custom_minimum_size({cell, 0});
    // Makes the step from name to name equal to the step from tile to tile, so each name sits
    // under its own tile. If tiles repeat every 110 and a cell is 120 wide, the separation is -10
    // and the cells overlap.
    names_->add_theme_constant_override("separation", int(std::lround(P_TILE.x + P_TILE_GAP - cell)));
}

void RewardRevealSheet::on_resized() {
    _layout_rays();
}

// A square 1.25 times the shorter side, centred: a sheet of 400 x 800 gets rays of 500 at (-50,
// 150). It may reach past the edges.
void RewardRevealSheet::_layout_rays() {
    const Vec2 s = size();
    const float side = std::min(s.x, s.y) * 1.25f;
    static_cast<RevealSprite *>(rays_)->set_area({side, side});
    rays_->set_position({(s.x - side) / 2, (s.y - side) / 2});
}

void RewardRevealSheet::process(double dt) {
    if (!is_visible()) {
        // A hidden sheet switches its own processing off; the places that show it again have to
        // switch it back on.
        set_process(false);
        return;
    }
    // The cap makes a long frame slow the animation down instead of jumping over part of it.
    advance(std::min(dt, rt::MAX_STEP));
}

void RewardRevealSheet::advance(double dt) {
    _apply(rt::advance(times_, dt));
}

void RewardRevealSheet::skip() {
    if (times_.complete)
        return;
    // Every flyer goes at once: the ones that were due make no sound of their own, one burst stands
    // for them all.
    _apply(rt::skip(times_), false);
    // Looked at after `_apply`, which may have just added flyers for tiles that landed in the
    // skip, and before the list is cleared. A `cue` still present means a group whose sound has
    // not played.
    const bool cued = std::any_of(flyers_.begin(), flyers_.end(), [](const auto &f) { return f->cue; });
    _clear_flyers();
    if (cued)
        _cue("coin_burst");
}

// Poses the sheet for the moment in `times_`. Positions, scales and alphas are worked out afresh
// from the clock, while what happens once, such as landings, the landing sound and completion,
// comes in `step`. `skip` passes false for `fly` because it removes the flyers itself.
void RewardRevealSheet::_apply(const rt::Step &step, bool fly) {
    const double t = times_.elapsed;
    const rt::Banner look = rt::banner(t);
    // Set again each time, because the banner's size is known only after layout and changes with
    // its text.
    banner_->set_pivot(banner_->size() * 0.5f);
    banner_->set_scale({look.scale, look.scale});
    banner_->set_modulate(Color(1, 1, 1, look.alpha));
    if (rays_->is_visible() && !rays_frames_.empty()) {
        const TextureRegion &frame = rays_frames_[size_t(rt::frame_at(t, int(rays_frames_.size())))];
        auto *rays = static_cast<RevealSprite *>(rays_);
        // With the pixels at hand the turn is made in the picture itself; without them the node is
        // rotated instead.
        if (const Image *sheet = frame.texture->image()) {
            rays->show_turned(*sheet, frame.region, rt::rays_rotation(t));
        } else {
            rays->show_frame(frame);
            rays->set_rotation(rt::rays_rotation(t));
        }
        Color tint = RAYS_TINT;
        tint.a = rt::rays_alpha(t);
        rays_->set_modulate(tint);
    }
    for (size_t i = 0; i < tiles_.size(); ++i) {
        Tile &tile = *tiles_[i];
        const double age = t - times_.tiles[i].start;
        // Not started yet: the tile keeps the zero scale and alpha from `_fill_tile`.
        if (age < 0)
            continue;
        RevealTileNode &node = *tile.node;
        const rt::Pop pop = rt::pop(age);
        node.set_pivot(node.size() * 0.5f);
        node.set_scale({pop.scale, pop.scale});
        node.set_modulate(Color(1, 1, 1, pop.alpha));
        // The number climbs with the counted share: for an amount of 200 a share of 0.5 shows 100.
        std::string text = _amount_text(tile, tile.value * rt::counted(age));
        if (!text.empty())
            text = ui_kit::wrap_groups(text, tile.max_chars);
        if (text != tile.shown) {
            tile.shown = text;
            node.amount->set_text(text);
        }
        if (tile.glow && !rays_frames_.empty()) {
            const TextureRegion &frame = rays_frames_[size_t(rt::frame_at(age, int(rays_frames_.size())))];
            node.glow->show_frame(frame);
        }
    }
    // Comes before the flyers are stepped below, so the first flyer of a tile that has just landed
    // is shown in this same pass.
    for (int landed : step.landed)
        _spawn_flyers(*tiles_[size_t(landed)]);
    _cue(step.land_sound);
    if (fly)
        _step_flyers();
    if (step.completed) {
        // The buttons of a sheet are unlocked only here, whether it ran to its end or was skipped.
        ok_->set_disabled(false);
        bonus_->set_disabled(false);
    }
    actions_->set_modulate(Color(1, 1, 1, rt::actions_alpha(t, times_.end, times_.complete)));
}

// Gold goes to the middle of the first gold readout on screen, and anything else, or gold without
// a readout, to the fallback. Taking off the sheet's own position turns the global point into the
// coordinates the flyers use.
Vec2 RewardRevealSheet::_target_for(std::string_view type) const {
    if (type == "gold")
        for (const char *name : {"BattleGoldReadout", "PanelGoldReadout"})
            if (auto *readout = dynamic_cast<Control *>(host_->find(name));
                readout && readout->is_visible_in_tree())
                return readout->global_rect().position + readout->global_rect().size * 0.5f -
                       global_position();
    return rt::fallback_target(size(), type);
}

void RewardRevealSheet::_spawn_flyers(Tile &tile) {
    const std::string_view sound = rt::fly_sound(tile.type);
    // A type without a fly sound does not fly at all, so the empty name serves as that switch too.
    if (sound.empty() || _low_fx() || !is_visible_in_tree())
        return;
    const Rect2 r = tile.node->global_rect();
    const Vec2 from = r.position + r.size * 0.5f - global_position();
    const Vec2 to = _target_for(tile.type);
    for (int i = 0; i < rt::FLYERS; ++i) {
        auto flyer = std::make_unique<Flyer>();
        auto *image = flyer_layer_->make_child<TextureRect>("RevealFlyer");
        image->set_texture(tile.node->art->texture());
        image->set_region(tile.node->art->region());
        image->set_ignore_texture_size(true);
        image->set_stretch_mode(StretchMode::KeepAspectCentered);
        image->set_mouse_filter(MouseFilter::Ignore);
        image->set_size({rt::FLYER_SIDE, rt::FLYER_SIDE});
        image->set_pivot({rt::FLYER_SIDE / 2, rt::FLYER_SIDE / 2});
        // Paths are kept as centres but a node is placed by its corner, hence half a side is taken
        // off here and in `_step_flyers`.
        image->set_position(from - Vec2{rt::FLYER_SIDE / 2, rt::FLYER_SIDE / 2});
        image->set_visible(false);
        flyer->node = image;
        flyer->from = from;
        flyer->mid = from + rt::spread(i);
        flyer->to = to;
        // The flyers leave one after another: the third starts two gaps after the first. Each
        // stays hidden until its time.
        flyer->start = times_.elapsed + rt::FLY_GAP * i;
        flyer->cue = i == 0;
        flyer->sound = std::string(sound);
        flyers_.push_back(std::move(flyer));
    }
}

void RewardRevealSheet::_step_flyers() {
    const double t = times_.elapsed;
    for (size_t i = 0; i < flyers_.size();) {
        Flyer &f = *flyers_[i];
        // The share of the flight that is done: below 0 it still waits, from 1 on it has arrived.
        // With a start of 2.0 and a duration of 0.5, time 2.25 gives 0.5.
        const double k = (t - f.start) / f.dur;
        if (k < 0) {
            f.node->set_visible(false);
            ++i;
            continue;
        }
        if (k >= 1) {
            if (f.cue)
                _cue(f.sound);
            // The node is removed first, because `f` refers to an entry that the erase destroys.
            // `i` then stays where it is, as the next flyer has moved into its place.
            flyer_layer_->remove_child(f.node).reset();
            flyers_.erase(flyers_.begin() + std::ptrdiff_t(i));
            continue;
        }
        const rt::FlyerPose pose = rt::flight(f.from, f.mid, f.to, k);
        f.node->set_visible(true);
        f.node->set_position(pose.center - Vec2{rt::FLYER_SIDE / 2, rt::FLYER_SIDE / 2});
        f.node->set_scale({pose.scale, pose.scale});
        ++i;
    }
}

// A `Flyer` only points to its node, so the nodes have to be taken off the layer before the list
// is emptied.
void RewardRevealSheet::_clear_flyers() {
    for (const auto &f : flyers_)
        flyer_layer_->remove_child(f->node).reset();
    flyers_.clear();
}

// Takes the callback by value, because a sheet presented from inside it replaces `spec_`, where
// the callback came from. The owner and the name are copied below for the same reason.
void RewardRevealSheet::_finish(std::function<void()> callback, bool owned_callback) {
    set_visible(false);
    set_process(false);
    _clear_flyers();
    // Released before the callback runs, so a sheet that it presents starts at once instead of
    // joining the queue.
    held_ = false;
    // What the callback needs lives until it has run, even when it presents the next sheet.
    const std::shared_ptr<void> keep = spec_.keep;
    const std::optional<NodeRef> owner = spec_.owner;
    const std::string name = spec_.name;
    if (callback) {
        // A callback whose owner has died is dropped, with a warning only when it was the closing
        // one. Without a named owner it is called unconditionally.
        if (owner && !owner->alive()) {
            if (owned_callback)
                log_line::warn("REWARD_REVEAL",
                               fill("RewardReveal: on_close died with its owner: %s", {name}));
        } else {
            callback();
        }
    }
    // A sheet the callback presented goes before the queued ones.
    if (!held_ && !queue_.empty()) {
        ResultSheet next = std::move(queue_.front());
        queue_.pop_front();
        _start(std::move(next));
    }
}

void RewardRevealSheet::_confirm() {
    if (!showing())
        return;
    _cue("confirm");
    _finish(spec_.on_close, true);
}

void RewardRevealSheet::_take_bonus() {
    if (!showing() || !spec_.bonus || !spec_.bonus->call)
        return;
    // The bonus call takes the place of `on_close`, which does not run on this way out.
    _finish(spec_.bonus->call, false);
}

void RewardRevealSheet::_go(const std::string &id) {
    if (!showing())
        return;
    // Leaving by a shortcut runs neither `on_close` nor the bonus call.
    _finish({}, false);
    if (id == "enhance")
        host_->routes()._open_character_section(0);
    else if (id == "skill")
        host_->routes()._navigate(2);
    else if (id == "element")
        host_->routes()._show_attribute_info();
    else if (id == "promotion")
        host_->routes()._open_character_section(2);
}

// Does one of two things: during the animation a tap on a tile skips to the end, and after it the
// tap opens the reward's inspect window.
void RewardRevealSheet::_tile_tap(int index) {
    if (!showing() || index < 0 || index >= int(tiles_.size()))
        return;
    if (!times_.complete) {
        skip();
        return;
    }
    const Dict row = tiles_[size_t(index)]->reward;
    if (row.empty())
        return;
    // Only hidden, not finished: `held_` stays set, so sheets that arrive meanwhile are queued,
    // and `_reshow` can bring this one back.
    set_visible(false);
    set_process(false);
    // The window may close after the sheet is gone, so its callback goes through a reference that
    // can be checked instead of a bare `this`.
    NodeRef self(this);
    window_kit::inspect(*host_, row, [self] {
        if (auto *sheet = self.as<RewardRevealSheet>())
            sheet->_reshow();
    });
    // No window came up: the sheet stays.
    if (!host_->modals().overlay()) {
        set_visible(true);
        set_process(true);
    }
}

// Brings the sheet back after the inspect window. The clock was not touched, so it returns with
// its animation finished and its buttons enabled.
void RewardRevealSheet::_reshow() {
    host_->modals()._close_modal();
    // Nothing to bring back if the sheet was finished in the meantime, or if it is already on
    // screen.
    if (!held_ || is_visible())
        return;
    set_visible(true);
    if (parent())
        parent()->move_child(this, -1);
    set_process(true);
}

std::vector<Control *> RewardRevealSheet::tile_nodes() const {
    std::vector<Control *> out;
    for (Tile *tile : tiles_)
        out.push_back(tile->node);
    return out;
}

// An index outside the current tiles gives an empty view, not an error.
RewardRevealSheet::TileView RewardRevealSheet::tile_view(int index) const {
    if (index < 0 || index >= int(tiles_.size()))
        return {};
    const Tile &tile = *tiles_[size_t(index)];
    return {tile.node->amount->is_visible() ? tile.node->amount->text() : std::string(), tile.node->art_side,
            tile.glow && tile.node->glow->is_visible(), tile.max_chars, tile.short_form};
}

// Claims pointer events even after the animation is over, so a tap beside the panel neither closes
// the sheet nor reaches what lies below.
bool RewardRevealSheet::input_event(const InputEvent &e) {
    if (e.kind != InputKind::Pointer || e.hover)
        return false;
    if (e.phase == PointerPhase::Up && showing() && !times_.complete && tree())
        // After the input pass, so the touch that skips reaches nothing below.
        tree()->defer(this, [this] { skip(); });
    return true;
}

namespace reward_reveal {

const Outcome &outcome(std::string_view key) {
    for (const Outcome &o : OUTCOMES)
        if (o.key == key)
            return o;
    // An unknown key gets the third entry, so there is always something to refer to. Reordering
    // the table changes this fallback.
    return OUTCOMES[2];
}

RewardRevealSheet *sheet(const ScreenHost &host) {
    return dynamic_cast<RewardRevealSheet *>(host.find_child(NODE_NAME));
}

// Tells whether the sheet is on screen; it is false while an inspect window hides a sheet that is
// still held.
bool is_open(const ScreenHost &host) {
    const RewardRevealSheet *s = sheet(host);
    return s && s->is_visible();
}

// Returns the sheet the host already has, so calling it again makes no second one. Called early,
// it moves the cost of building away from the first result.
RewardRevealSheet *prebuild(ScreenHost &host) {
    if (RewardRevealSheet *s = sheet(host))
        return s;
    return host.add(std::make_unique<RewardRevealSheet>(host));
}

RewardRevealSheet *present(ScreenHost &host, ResultSheet sheet) {
    host.modals().close_chat_for_result();
    RewardRevealSheet *s = prebuild(host);
    if (s)
        s->present(std::move(sheet));
    return s;
}

// Turns a wallet of types and amounts into reward rows, in the wallet's order. Left out are keys
// without an icon in either table, values that are not numbers, and amounts that are zero,
// negative or not finite.
List rows_from_wallet(const Dict &wallet) {
    List rows;
    for (const auto &entry : wallet) {
        const std::string_view key = entry.key();
        if ((reveal_wallet_icon(key).empty() && offers::icon_of(key).empty()) || !entry.value().is_number())
            continue;
        const double amount = json::num(wallet, key);
        if (!(amount > 0) || !std::isfinite(amount))
            continue;
        Dict row;
        // Renamed after the icon test, so it is the key "cubes" itself that must have an icon to
        // get this far.
        row["type"] = key == "cubes" ? std::string_view("soul_splinter") : key;
        row["amount"] = amount;
        rows.push_back(std::move(row));
    }
    return rows;
}

// Looks in three places: the row's own icon, the table for its type, then the offers. A row icon
// with a bad path ends the search with an empty result instead of moving on to the type.
std::string icon_for(const GameState *game, const Dict &row) {
    const std::string icon = json::text(row, "icon");
    if (!icon.empty())
        // A path from content or a save names a packaged file or nothing.
        return path_ok(icon) ? icon : std::string();
    const std::string type = json::text(row, "type");
    if (const std::string_view own = reveal_wallet_icon(type); !own.empty())
        return std::string(own);
    return offers::reward_icon(game, row);
}

// A rarity written in the row goes before the default for its type; with neither the tier is 0.
int tier_of(const Dict &row) {
    const std::string rarity = json::text(row, "rarity");
    if (!rarity.empty())
        return skill_rarity::tier(rarity);
    const std::string type = json::text(row, "type");
    for (const TypeRarity &entry : DEFAULT_RARITY)
        if (entry.type == type)
            return skill_rarity::tier(entry.rarity);
    return 0;
}

// Negative amounts count as 0. The limit is tested before rounding, so 99999.6 is still written
// out, as a grouped 100000, while 100000 itself takes the short form.
std::string fmt(double value) {
    if (!std::isfinite(value))
        return "∞";
    value = std::max(0.0, value);
    const double whole = std::round(value);
    if (value < 100000)
        return BigNumber::grouped(whole);
    return BigNumber::short_text(value);
}

// Differs from `fmt` only from 100000 up, through the extra flag, so the short form cannot shorten
// smaller amounts.
std::string fmt_short(double value) {
    if (!std::isfinite(value))
        return "∞";
    value = std::max(0.0, value);
    if (value < 100000)
        return BigNumber::grouped(std::round(value));
    return BigNumber::short_text(value, true);
}

// The common width of the name labels: the widest single word in capitals at size 16, plus 6, held
// between `NAME_W` and `NAME_CELL_MAX`. A widest word of 100 asks for 106. Without a font nothing
// can be measured and the least width is used.
float name_cell(const Node &near, const std::vector<std::string> &names) {
    FontRef font = ui_kit::face(near);
    if (!font)
        font = ui_kit::body_font(near);
    if (!font)
        return RewardRevealSheet::NAME_W;
    float widest = RewardRevealSheet::NAME_W;
    for (const std::string &name : names) {
        size_t start = 0;
        while (start <= name.size()) {
            const size_t space = name.find(' ', start);
            const std::string word =
                name.substr(start, space == std::string::npos ? std::string::npos : space - start);
            if (!word.empty())
                widest = std::max(widest, font->string_width(upper_case(word), 16) + 6);
            if (space == std::string::npos)
                break;
            start = space + 1;
        }
    }
    return std::min(widest, RewardRevealSheet::NAME_CELL_MAX);
}

} // namespace reward_reveal
