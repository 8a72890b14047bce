// The stage cache banner: one wide banner for every region pack on sale, showing one at a time. The
// arrows and a flat swipe across it step through them, wrapping at both ends; the pick stays for the
// app's run (never saved) and is clamped on every build, so a cache that sold out moves it back. A
// step rebuilds the banner alone, in its place, so the page keeps its scroll.

#include "base/format.h"
#include "base/json.h"
#include "engine/containers.h"
#include "engine/input.h"
#include "engine/resources.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "screens/shop/shop_packs.h"
#include "screens/shop/shop_packs_detail.h"
#include "screens/shop/shop_packs_tab.h"
#include "shop/offers.h"
#include "ui/flow_chrome_kit.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/offer_fx.h"
#include "ui/screen_host.h"
#include "ui/screen_pass.h"
#include "ui/scroll_tap_button.h"
#include "ui/ui_kit.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace shop_packs {

// Turns a finger's travel from press to release into a step: -1 for the previous cache, 1 for the
// next, 0 for no swipe. The sideways part must reach MIN_SWIPE and be more than twice the vertical
// part, so a travel of (100, 50) is refused however small the minimum, which leaves slanted drags
// to the page's scroll.
int swipe_step(Vec2 travel) {
    const float dx = std::fabs(travel.x), dy = std::fabs(travel.y);
    // Written as negated comparisons so that a travel that is not a number also fails and gives 0.
    if (!(dx >= MIN_SWIPE) || !(dx > 2 * dy))
        return 0;
    // A finger moving right brings the previous cache in from the left.
    return travel.x > 0 ? -1 : 1;
}

// Moves the pick round a ring of `count` caches; 0 when there are none, which also avoids a
// division by zero.
int wrap_pick(int pick, int step, int count) {
    if (count <= 0)
        return 0;
    // The remainder in C++ takes the sign of the dividend, so stepping back from the first of
    // three gives -1 % 3 = -1, and adding the count makes it 2. Stepping on from 2 gives 3 % 3 =
    // 0.
    const int moved = (pick + step) % count;
    return moved < 0 ? moved + count : moved;
}

int clamp_pick(int pick, int count) {
    // The empty case is answered first because std::clamp is undefined when its upper bound, here
    // -1, lies below the lower one.
    return count <= 0 ? 0 : std::clamp(pick, 0, count - 1);
}

namespace {

// The kept choice: an index into `banner_list`, not an offer id, so the same number can mean
// another cache once the list changes.
struct StagePick {
    int pick = 0;
};

// Null for a node outside a tree; `stage_pick` and `set_stage_pick` accept that, the first reading
// 0 and the second storing nothing.
ResourceCache *banner_cache(const Node &node) {
    return node.tree() ? node.tree()->service<ResourceCache>() : nullptr;
}

Color banner_rgb(uint32_t hex) {
    return Color::bytes(int(hex >> 16 & 0xff), int(hex >> 8 & 0xff), int(hex & 0xff));
}

constexpr uint32_t STAGE_GLOW = 0x60b0f0;
constexpr float BANNER_ARROW = 48;
// The centre of the value sticker, measured on a frame `BANNER_FULL_W` wide.
constexpr float BANNER_STICKER_Y = 137.5f, BANNER_STICKER_X = 607.5f, BANNER_STICKER_MAX_X = 632;
// The width of the banner's frame the sticker's place is measured on.
constexpr float BANNER_FULL_W = 646;

// Climbs from the node itself to the nearest banner holder, or null. The name must stay the one
// `_stage_banner` gives its outer box, or a step can't find what to replace.
Node *holder_above(Node *node) {
    for (; node; node = node->parent())
        if (node->name() == "PacksStageHold")
            return node;
    return nullptr;
}

// A transparent layer over the banner that watches the first finger before the interface does and
// never takes its touches: the page's scroll and the banner's taps see the same touches.
class StageSwipe : public Control {
public:
    StageSwipe(ScreenHost &host, int count) : Control("PacksStageSwipe"), host_(&host), count_(count) {
        set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        set_mouse_filter(MouseFilter::Ignore);
    }

protected:
    void notification(Notice what) override {
        Control::notification(what);
        if (what != Notice::Enter || !tree())
            return;
        // The filter is set on entering the tree, since the router is found through the tree. Each
        // rebuilt banner brings a new layer, which registers itself again here.
        if (InputRouter *router = InputRouter::of(tree()))
            router->set_input_filter(*this, [this](const InputEvent &e) { return watch(e); });
    }

private:
    // Keeps the press point on Down and judges the whole travel on Up; moves in between are not
    // looked at. Every path answers false, so the event goes on to the interface. Mouse and hover
    // events are ignored.
    bool watch(const InputEvent &e) {
        if (e.kind != InputKind::Pointer || !e.touch || e.hover)
            return false;
        if (e.phase == PointerPhase::Down) {
            // Cleared before the checks, so a press outside the banner or behind a window leaves
            // no start and its release does nothing.
            start_.reset();
            Control *modal = scroll_tap_button::modal_for(*this);
            // A modal blocks the swipe unless the banner itself sits inside that modal.
            const bool free = !modal || modal->is_ancestor_of(this);
            if (free && is_visible_in_tree() && global_rect().contains(e.position))
                start_ = e.position;
        } else if (e.phase == PointerPhase::Cancel) {
            start_.reset();
        } else if (e.phase == PointerPhase::Up && start_) {
            // A press at (400, 300) released at (250, 320) travels (-150, 20): flat enough, and if
            // 150 reaches MIN_SWIPE the step is 1, the next cache.
            const Vec2 travel = e.position - *start_;
            start_.reset();
            if (const int step = swipe_step(travel)) {
                // The step destroys the banner with this layer in it, so it is deferred until the
                // running filter has returned. The closure therefore takes copies and a node
                // reference instead of `this`, and does nothing if the layer has gone by then.
                ScreenHost *host = host_;
                const int count = count_;
                NodeRef self(this);
                if (Tree *t = tree())
                    t->defer(host, [host, self, step, count] {
                        if (auto *me = self.as<Control>())
                            _step_stage(*host, *me, step, count);
                    });
            }
        }
        return false;
    }

    ScreenHost *host_;
    int count_ = 1;
    std::optional<Vec2> start_;
};

std::unique_ptr<Button> banner_arrow(ScreenHost &host, const char *glyph, int step, int count,
                                     const char *name) {
    ScreenHost *h = &host;
    // The handler needs the button, which doesn't exist until `small_button` returns. Both share
    // this reference, which is filled right after the button is made.
    auto self = std::make_shared<NodeRef>();
    auto button = widgets::small_button(
        host.kit(), glyph,
        [h, self, step, count] {
            // Deferred like the swipe, because the step deletes the very button whose tap is being
            // handled.
            if (Tree *t = h->tree())
                t->defer(h, [h, self, step, count] {
                    if (auto *me = self->as<Control>())
                        _step_stage(*h, *me, step, count);
                });
        },
        false, BANNER_ARROW, BANNER_ARROW);
    *self = NodeRef(button.get());
    button->set_name(name);
    button->accessible_name = step < 0 ? "Previous cache" : "Next cache";
    return button;
}

} // namespace

int stage_pick(ResourceCache *files) {
    return files ? files->kept<StagePick>().pick : 0;
}

void set_stage_pick(ResourceCache *files, int pick) {
    if (files)
        files->kept<StagePick>().pick = pick;
}

// The stage packs in shop order, less those the catalogue lacks or that have no region.
// `_stage_banner` relies on this: a listed id can be looked up without a check, and a list that
// isn't empty means there is a game.
std::vector<std::string> banner_list(ScreenHost &host) {
    std::vector<std::string> out;
    GameState *game = host.session().game();
    if (!game || game->state().empty())
        return out;
    for (const std::string &id : offers::shop_list(*game, {"stage"}))
        if (const Dict *o = offers::catalogue(*game).find(id); o && !region_of(host, *o).empty())
            out.push_back(id);
    return out;
}

// Appends the banner for the current pick at the end of `page` and answers its holder, or adds
// nothing and answers null when no cache is on sale.
Control *_stage_banner(ScreenHost &host, VBoxContainer &page) {
    const std::vector<std::string> list = banner_list(host);
    if (list.empty())
        return nullptr;
    GameState &game = *host.session().game();
    ResourceCache *files = banner_cache(page);
    const int count = int(list.size());
    const int pick = clamp_pick(stage_pick(files), count);
    // The clamped pick is written back, so later steps start from the cache really shown: with
    // pick 2 and a list shrunk to two caches, 1 is stored.
    set_stage_pick(files, pick);
    const Dict &cache = *offers::catalogue(game).find(list[size_t(pick)]);
    const std::string id = json::text(cache, "id");
    const Region region = region_of(host, cache);
    const Words words = words_of(page);
    const Color theme = banner_rgb(theme_rgb(cache));

    auto *hold = page.make_child<VBoxContainer>("PacksStageHold");
    hold->set_h_size_flags(EXPAND_FILL);
    hold->set_meta("offer_id", id.c_str());
    auto *banner = hold->make_child<VBoxContainer>("PacksStageBanner");
    // The negative separation lets the ribbon overlap the frame by 14 px; the ribbon's z index of
    // 1 keeps it on top although the frame is added later.
    banner->add_theme_constant_override("separation", -14);
    banner->set_h_size_flags(EXPAND_FILL);

    auto ribbon = offer_fx::ribbon(page, files, region_name(region, words), theme, 26);
    ribbon->set_name("PacksStageRibbon");
    ribbon->set_custom_minimum_size({560, 70});
    ribbon->set_h_size_flags(SizeFlags{Place::Center, false});
    ribbon->set_z_index(1);
    // The kind line over the region name, both inside the ribbon.
    auto kind = _text(host, "Region Pack", ui_kit::FONT_BADGE, ui_kit::BONE);
    kind->set_name("PacksStageKind");
    kind->set_horizontal_alignment(TextAlign::Center);
    kind->set_vertical_alignment(TextVAlign::Top);
    if (auto *title = dynamic_cast<Label *>(ribbon->find_child("OfferRibbonTitle"))) {
        // `region_name` has already translated the text, so it must not go through translation
        // again.
        title->set_auto_translate(AutoTranslate::Off);
        title->set_vertical_alignment(TextVAlign::Bottom);
        // The name is shrunk from 26 towards 18 to fit 430 px; once it is down to 18 it may wrap
        // as well.
        if (ui_kit::_fit_now(*title, title->text(), 430, 26, 18, false) <= 18)
            title->set_autowrap(TextWrap::Word);
    }
    ribbon->add(std::move(kind));
    banner->add(std::move(ribbon));

    auto *frame = banner->make_child<PanelContainer>("OfferFrame");
    frame->add_theme_stylebox_override("panel", flow_chrome_kit::row_box(false, 12));
    frame->set_custom_minimum_size({0, BANNER_H});
    frame->set_clip_contents(true);
    if (TextureRef art = region.art.empty() ? TextureRef() : picture(host, region.art)) {
        auto *back = frame->make_child<TextureRect>("PacksStageBackdrop");
        back->set_texture(art);
        back->set_ignore_texture_size(true);
        back->set_stretch_mode(StretchMode::KeepAspectCovered);
        back->set_modulate_color(Color(0.5f, 0.47f, 0.45f));
        back->set_mouse_filter(MouseFilter::Ignore);
        back->set_meta(screen_pass::LIGHT_OVERLAY, true);
    }
    auto *row = frame->make_child<HBoxContainer>("PacksStageRow");
    row->add_theme_constant_override("separation", 10);
    row->set_mouse_filter(MouseFilter::Pass);
    auto stage = _chest_stage(host, files ? pack_art(files->files(), cache) : std::string(),
                              banner_rgb(STAGE_GLOW), 140, "PacksStageArt", false);
    stage->set_custom_minimum_size({180, 140});
    row->add(std::move(stage));
    auto *side = row->make_child<VBoxContainer>("PacksStageSide");
    side->set_h_size_flags(EXPAND_FILL);
    side->set_mouse_filter(MouseFilter::Pass);
    side->add_theme_constant_override("separation", 6);
    auto *tiles = side->make_child<HBoxContainer>("PacksStageTiles");
    tiles->add_theme_constant_override("separation", 6);
    tiles->set_mouse_filter(MouseFilter::Pass);
    const List &rewards = json::list(cache, "rewards");
    // The limit counts rows, not tiles: a row that is not an object still uses up one of the four
    // places.
    for (size_t i = 0; i < rewards.size() && i < 4; ++i)
        if (rewards[i].is_object())
            tiles->add(reward_tile(host, rewards[i].as_object(), 72, theme));
    auto line = _text(host, offers::bought_in_period(game, cache) == 0 ? "Can be bought once" : "Bought",
                      ui_kit::FONT_SMALL, ui_kit::BONE);
    line->set_name("PacksStageLine");
    side->add(std::move(line));
    auto *buy_row = side->make_child<HBoxContainer>("PacksStageBuy");
    buy_row->add_theme_constant_override("separation", 8);
    buy_row->set_mouse_filter(MouseFilter::Pass);
    auto price =
        price_button(host, cache, 168, 37, false, [](ScreenHost &h, const std::string &o) { confirm(h, o); });
    price->set_custom_minimum_size({168, 48});
    buy_row->add(std::move(price));
    if (auto keys = key_line(host, cache)) {
        size_key_line(*keys, 22, ui_kit::FONT_SMALL);
        keys->set_v_size_flags(SizeFlags{Place::Center, false});
        buy_row->add(std::move(keys));
    }

    // Arrows, sticker and swipe lie over the frame, placed by the frame's own corners.
    auto *over = frame->make_child<Control>("PacksStageOver");
    over->set_mouse_filter(MouseFilter::Ignore);
    if (const std::string value = value_text(game, cache); !value.empty()) {
        auto sticker = offer_fx::sticker(page, files, value, STAGE_VALUE, said(words, "VALUE"), true);
        sticker->set_name("PacksStageValue");
        // Placed from the right edge, so a banner narrower than the full one keeps it whole; a long
        // word moves it further left.
        const float x = std::min(BANNER_STICKER_X, BANNER_STICKER_MAX_X - float(seal_word_px(host)) / 2);
        // The distance from the frame's right edge to the sticker's, not below 0 so the sticker
        // doesn't pass that edge. A word 80 px wide gives x = min(607.5, 632 - 40) = 592 and a gap
        // of 54 less half of STAGE_VALUE.
        const float gap = std::max(0.0f, BANNER_FULL_W - x - STAGE_VALUE / 2);
        sticker->set_anchors(Sides(1, 0, 1, 0));
        sticker->set_offsets(Sides(-gap - STAGE_VALUE, BANNER_STICKER_Y - STAGE_VALUE / 2, -gap,
                                   BANNER_STICKER_Y + STAGE_VALUE / 2));
        over->add(std::move(sticker));
    }
    // A single cache has nothing to step to, so it gets neither arrows nor the swipe layer.
    if (count > 1) {
        auto prev = banner_arrow(host, "<", -1, count, "PacksStagePrev");
        // Both anchors sit a quarter of the way down, and the offsets centre the 48 px arrow on
        // that height, with 8 px of it past the layer's edge.
        prev->set_anchors(Sides(0, 0.25f, 0, 0.25f));
        prev->set_offsets(Sides(-8, -BANNER_ARROW / 2, BANNER_ARROW - 8, BANNER_ARROW / 2));
        over->add(std::move(prev));
        auto next = banner_arrow(host, ">", +1, count, "PacksStageNext");
        next->set_anchors(Sides(1, 0.25f, 1, 0.25f));
        next->set_offsets(Sides(8 - BANNER_ARROW, -BANNER_ARROW / 2, 8, BANNER_ARROW / 2));
        over->add(std::move(next));
        frame->add(std::make_unique<StageSwipe>(host, count));
    }
    add_shine(*frame);
    _detail_tap(*banner, host, id);
    return hold;
}

// Stores the new pick, then swaps the old banner for a fresh one at the same place. `count` dates
// from the old build; if the list has shrunk since, the clamp in `_stage_banner` corrects the
// pick.
void _step_stage(ScreenHost &host, Control &near, int step, int count) {
    ResourceCache *files = banner_cache(near);
    set_stage_pick(files, wrap_pick(stage_pick(files), step, count));
    Node *hold = holder_above(&near);
    auto *parent = hold ? dynamic_cast<VBoxContainer *>(hold->parent()) : nullptr;
    // Without a holder in a box there is nothing to swap in place; the pick is already stored, and
    // the page signature is cleared instead.
    if (!parent) {
        host.session().clear_page_signature();
        return;
    }
    // The index must be read before the removal. The removal destroys the old holder and, with it,
    // `near`, so neither may be used below.
    const int at = hold->index();
    parent->remove_child(hold).reset();
    // The new banner arrives at the end of the page and is moved back to the old index. If no
    // cache is left, the page simply stays without one.
    if (Control *fresh = _stage_banner(host, *parent))
        parent->move_child(fresh, at);
}

} // namespace shop_packs
