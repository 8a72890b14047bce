/*
 * Draws the battle familiar as a button over the battle screen, with its cooldown, strike caption
 * and strike effects. Once per frame, step() links to the current game's combat events, moves
 * running bursts with their enemies, drops effect roots the arena has moved away from, and lays
 * the button out again unless the HUD gate reports it settled. A tap asks the game to strike; the
 * picture comes back separately as a FamiliarStrikeEvent, which play_strike_fx() turns into
 * bursts, a silhouette and a damage caption under one root. The free functions in
 * familiar_portrait hold the arithmetic and need no nodes, apart from setup().
 */
#include "screens/companions/familiar_portrait.h"

#include "base/format.h"
#include "base/rng.h"
#include "combat/combat_state.h"
#include "engine/canvas.h"
#include "engine/resources.h"
#include "engine/style_box.h"
#include "engine/translation.h"
#include "engine/tree.h"
#include "engine/tween.h"
#include "engine/ui.h"
#include "game/game_state.h"
#include "growth/content_unlocks.h"
#include "presentation/atlas_battle_view.h"
#include "presentation/boss_skill_fx.h"
#include "presentation/damage_readout.h"
#include "presentation/spirit_proc_fx.h"
#include "screens/companions/familiars_ui.h"
#include "ui/button_states.h"
#include "ui/host_battle.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_session.h"
#include "ui/hud_gate.h"
#include "ui/screen_host.h"
#include "ui/screen_pass.h"
#include "ui/ui_kit.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The HUD gate's right column margin and gap.
constexpr float PORTRAIT_COL_RIGHT = 8.0f;
constexpr float PORTRAIT_GAP = 6.0f;
constexpr Rect2 PORTRAIT_ART_RECT{6, 4, 72, 72};
constexpr float PORTRAIT_CAPTION_ROOM = 78.0f;
// Stale effect roots: how far the arena may move under them.
constexpr float PORTRAIT_STALE_PX = 4.0f;

Color portrait_lightened(Color c, float by) {
    return Color(c.r + (1.0f - c.r) * by, c.g + (1.0f - c.g) * by, c.b + (1.0f - c.b) * by, c.a);
}

Color portrait_alpha(Color c, float a) {
    c.a = a;
    return c;
}

// The art slot: the fused art is its child; without any picture it draws a disc in the rim colour,
// so the button is never an empty square.
class PortraitArt : public TextureRect {
public:
    explicit PortraitArt(std::string name) : TextureRect(std::move(name)) {}
    void set_disc(std::optional<Color> disc) {
        disc_ = disc;
        queue_redraw();
    }
    const std::optional<Color> &disc() const { return disc_; }

protected:
    // The disc goes down first so that a texture would cover it. Its radius is 0.42 of the shorter
    // side, about 30 px in the 72 px art slot.
    void draw(Canvas &canvas) override {
        if (disc_)
            canvas.draw_circle(size() * 0.5f, std::min(size().x, size().y) * 0.42f, *disc_);
        TextureRect::draw(canvas);
    }

private:
    std::optional<Color> disc_;
};

// The cooldown overlay: the dark sweep while cooling down, the pulsing rim while ready.
class PortraitShade : public Control {
public:
    // Holds references to the portrait and to its pulse counter, so it must not outlive the
    // portrait; being the portrait's child ensures that. It ignores the mouse so that taps reach
    // the button beneath.
    PortraitShade(FamiliarPortrait &owner, const double &pulse)
        : Control("FamiliarCooldown"), owner_(owner), pulse_(pulse) {
        set_mouse_filter(MouseFilter::Ignore);
    }

protected:
    void draw(Canvas &canvas) override {
        const Rect2 square(Vec2(), size());
        const double r = owner_.cooldown_ratio();
        if (r > 0.0) {
            const std::vector<Vec2> dark = familiar_portrait::shade_polygon(square, r);
            if (!dark.empty())
                canvas.draw_colored_polygon(dark, familiar_portrait::SHADE);
            // The rim means "ready", so it must not show while any of the sweep is left, even when
            // the remaining wedge is too thin to draw.
            return;
        }
        // The glow swings between 0.10 and 1.0 and never goes fully dark. With pulse_ counting
        // seconds, one beat takes 2π/5, about 1.26 s.
        const float glow = float(0.55 + 0.45 * std::sin(5.0 * pulse_));
        const Color rim = owner_.rim_color();
        canvas.draw_rect(square.grown(-4.0f), portrait_alpha(portrait_lightened(rim, 0.2f), glow), false,
                         4.0f);
        canvas.draw_rect(square.grown(4.5f), portrait_alpha(rim, 0.45f * glow), false, 3.0f);
    }

private:
    FamiliarPortrait &owner_;
    const double &pulse_;
};

// A battle layer the portrait installs on the host: made when absent, added after this frame's work
// (at once outside a tree). A second build in the same frame finds the first one when it lands.
template <class Layer> void portrait_install(ScreenHost &main, const char *name) {
    // The name is the identity here: a layer already on the host under this name is kept, and
    // setup() is not run on it again.
    if (main.find_child(name))
        return;
    auto node = std::make_unique<Layer>();
    node->setup(main);
    Tree *tree = main.tree();
    if (!tree) {
        main.add(std::move(node));
        return;
    }
    // The shared holder lets the callback be copied while the layer keeps a single owner. If
    // another layer of that name has landed by then, this one is destroyed along with the
    // callback. The name is captured as a bare pointer, so it must be a literal or a static
    // constant.
    auto held = std::make_shared<std::unique_ptr<Layer>>(std::move(node));
    tree->defer(&main, [&main, held, name] {
        if (*held && !main.find_child(name))
            main.add(std::move(*held));
    });
}

bool portrait_known_element(std::string_view element) {
    return element == "fire" || element == "water" || element == "wind" || element == "earth";
}

} // namespace

namespace familiar_portrait {

// Five hits of 120 percent read "5×120%". An empty plan gives an empty caption, and without a
// translation service the untranslated pattern is used.
std::string strike_caption(const familiars::StrikePlan &plan, const TranslationService *tr) {
    if (plan.empty())
        return "";
    const std::string pattern = tr ? tr->tr("%d×%d%%") : std::string("%d×%d%%");
    return fill(pattern, {plan.hits, plan.percent});
}

double cooldown_ratio(double seconds_left, double cooldown) {
    if (!std::isfinite(seconds_left) || !std::isfinite(cooldown))
        return 0.0;
    return std::clamp(seconds_left / std::max(0.01, cooldown), 0.0, 1.0);
}

// Rounds up, so 4.2 s reads 5 and the last fraction of a second still reads 1 rather than 0.
int64_t seconds_shown(double seconds_left) {
    if (!std::isfinite(seconds_left) || seconds_left <= 0.0)
        return 0;
    return json::saturate_int64(std::ceil(seconds_left));
}

// Builds the dark wedge for the remaining share r as a fan around the square's centre. Angles run
// clockwise on screen from -90 degrees, the top; the wedge always ends at the top and its start
// advances as r falls. With r = 0.25 it starts at 180 and ends at 270 degrees, covering the upper
// left quarter.
std::vector<Vec2> shade_polygon(const Rect2 &square, double r) {
    // Near the ends the fan would be almost closed or almost flat, so a nearly full share returns
    // the plain square and a nearly empty one returns nothing. The negated test below also sends
    // NaN to the empty result.
    if (r >= 0.98)
        return {square.position, Vec2(square.right(), square.top()), Vec2(square.right(), square.bottom()),
                Vec2(square.left(), square.bottom())};
    if (!(r > 0.02))
        return {};
    const Vec2 c = square.center();
    const double hw = square.size.x * 0.5, hh = square.size.y * 0.5;
    const double start = -90.0 + 360.0 * (1.0 - r), end = 270.0;
    std::vector<Vec2> points{c};
    points.reserve(SHADE_STEPS + 2);
    for (int k = 0; k <= SHADE_STEPS; ++k) {
        const double a = (start + (end - start) * k / SHADE_STEPS) * std::numbers::pi / 180.0;
        const double dx = std::cos(a), dy = std::sin(a);
        // Out along the ray to the square's edge.
        double t = 1e30;
        if (std::abs(dx) > 1e-9)
            t = std::min(t, hw / std::abs(dx));
        if (std::abs(dy) > 1e-9)
            t = std::min(t, hh / std::abs(dy));
        const Vec2 p(float(c.x + dx * t), float(c.y + dy * t));
        // A point less than half a pixel from the last one kept is skipped, because
        // near-duplicates make sliver triangles.
        const Vec2 d = p - points.back();
        if (d.x * d.x + d.y * d.y >= 0.25f)
            points.push_back(p);
    }
    // A shape that cannot be triangulated is returned as empty, which the overlay's draw skips.
    if (points.size() < 3 || triangulate_polygon(points).empty())
        return {};
    return points;
}

// Picks the sheet's base name: the element's own strike sheet if its image exists, otherwise that
// element's impact sheet. Anything outside the four known elements, the empty string included,
// uses the void sheet or else ruin_burst. The fallback names are not checked here; sheet_for()
// looks for their files.
std::string fx_sheet(std::string_view element, const std::function<bool(std::string_view)> &exists) {
    auto image = [](std::string_view base) { return std::string(FX_DIR) + std::string(base) + ".png"; };
    if (portrait_known_element(element)) {
        const std::string own = "familiar_strike_" + std::string(element);
        return exists(image(own)) ? own : "impact_" + std::string(element);
    }
    return exists(image("familiar_strike_void")) ? "familiar_strike_void" : "ruin_burst";
}

bool shown(const Scene &scene) {
    return scene.arena && scene.arena->size.y >= MIN_ARENA_H && !scene.window_open && scene.gate_open &&
           scene.battle_equipped;
}

// Anchors the button to the view's right edge and to whichever bottom is higher, the arena's or
// the view's, so an arena running past the screen does not carry it out of sight. Both rectangles
// must be in the same coordinates.
Vec2 place(const Rect2 &view, const Rect2 &arena) {
    return Vec2(view.right() - PORTRAIT_COL_RIGHT - SIZE,
                std::min(arena.bottom(), view.bottom()) - PORTRAIT_GAP - SIZE);
}

// Caps how many bursts are drawn without changing how long the strike lasts: the gap is stretched
// by landed / count. Thirty hits drawn as ten bursts would wait three hit gaps between bursts.
// Zero or negative hits count as one, which also keeps count from being a zero divisor.
BurstPlan burst_plan(int64_t hits) {
    BurstPlan plan;
    plan.landed = std::max<int64_t>(1, hits);
    plan.count = std::min<int64_t>(plan.landed, int64_t(MAX_BURSTS));
    plan.gap = familiars::hit_gap(plan.landed) * double(plan.landed) / double(plan.count);
    return plan;
}

// Sizes a burst from the enemy's body but keeps it between a fifth and half of the arena's width.
// In a 400 px arena a 100 px body gives 115, or 150 for a combo's last burst; a 200 px body would
// give 230 and is cut to 200.
float aimed_side(double body, float width, bool combo_last) {
    const float side = float(body * (combo_last ? 1.5 : 1.15));
    return std::clamp(side, 0.2f * width, 0.5f * width);
}

// May be called again: a portrait already on the host is found by name and set up once more
// instead of a second one being added.
void setup(ScreenHost &main) {
    auto *portrait = dynamic_cast<FamiliarPortrait *>(main.find_child("FamiliarPortrait"));
    if (!portrait)
        portrait = main.add(std::make_unique<FamiliarPortrait>());
    portrait->setup(main);
}

} // namespace familiar_portrait

using namespace familiar_portrait;

FamiliarPortrait::FamiliarPortrait() : Button("FamiliarPortrait") {}

FamiliarPortrait::~FamiliarPortrait() = default;

// The host pointer and the two battle layers are refreshed on each call, while the controls are
// built once, with art_ marking that this has happened. Without that guard a second call would add
// another set of children and connect the tap twice.
void FamiliarPortrait::setup(ScreenHost &host) {
    host_ = &host;
    set_name("FamiliarPortrait");
    portrait_install<SpiritProcFx>(host, SpiritProcFx::NAME);
    portrait_install<BossSkillFx>(host, "BossSkillFx");
    if (art_)
        return;
    set_custom_minimum_size({SIZE, SIZE});
    set_size({SIZE, SIZE});
    set_z_index(30);
    accessible_name = ACCESSIBLE_NAME;
    auto frame = std::make_shared<StyleBoxFlat>();
    frame->bg_color = familiar_portrait::FRAME_FILL;
    frame->border_color = familiar_portrait::FRAME_BORDER;
    frame->set_border_width_all(3);
    frame->set_corner_radius_all(8);
    button_states::one_look(*this, frame);

    auto art = std::make_unique<PortraitArt>("FamiliarArt");
    art->set_rect(PORTRAIT_ART_RECT);
    art->set_filter(CanvasItem::FilterMode::Nearest);
    art->set_mouse_filter(MouseFilter::Ignore);
    art_ = add(std::move(art));

    shade_ = add(std::make_unique<PortraitShade>(*this, pulse_));
    shade_->set_rect(Rect2(0, 0, SIZE, SIZE));
    seconds_ = shade_->make_child<Label>("FamiliarSeconds");
    seconds_->set_auto_translate(AutoTranslate::Off);
    seconds_->set_font_size(26);
    seconds_->set_font_color(WHITE);
    seconds_->set_outline(5, BLACK);
    seconds_->set_horizontal_alignment(TextAlign::Center);
    seconds_->set_vertical_alignment(TextVAlign::Center);
    seconds_->set_mouse_filter(MouseFilter::Ignore);
    seconds_->set_rect(Rect2(0, 0, SIZE, SIZE));
    seconds_->set_visible(false);

    caption_ = make_child<Label>("FamiliarHits");
    caption_->set_auto_translate(AutoTranslate::Off);
    caption_->set_font_size(16);
    caption_->set_outline(5, BLACK);
    caption_->set_horizontal_alignment(TextAlign::Center);
    caption_->set_vertical_alignment(TextVAlign::Center);
    caption_->set_mouse_filter(MouseFilter::Ignore);
    caption_->set_rect(Rect2(0, SIZE - 20, SIZE, 20));

    pressed.connect([this] { on_tap(); });
    // Starts hidden, and lay_out() shows it once the scene allows. Processing is on from the start
    // because step() is what leads to that layout.
    set_visible(false);
    set_process(true);
}

TranslationService *FamiliarPortrait::translations() const {
    UiContext *u = ui();
    return u ? u->translations() : nullptr;
}

// An unset familiar_cd counts as zero, so a familiar that has not struck yet shows as ready.
double FamiliarPortrait::cooldown_ratio() const {
    const GameState *game = host_ ? host_->session().game() : nullptr;
    if (!game)
        return 0.0;
    return familiar_portrait::cooldown_ratio(game->combat().familiar_cd.value_or(0.0),
                                             familiars::doc(*game).cooldown);
}

Color FamiliarPortrait::rim_color() {
    const GameState *game = host_ ? host_->session().game() : nullptr;
    const std::string element = game ? familiars::element(game->state()) : std::string();
    // rim_known_ is needed because rim_element_ starts out empty: without it, a first call with no
    // element would look like a cache hit and return a rim that was never chosen.
    if (!rim_known_ || element != rim_element_) {
        rim_known_ = true;
        rim_element_ = element;
        rim_ = element.empty() ? NO_ELEMENT_RIM : familiars_ui::element_tint(element);
    }
    return rim_;
}

std::string FamiliarPortrait::fx_sheet(std::string_view element) {
    ResourceCache *cache = tree() ? tree()->service<ResourceCache>() : nullptr;
    return familiar_portrait::fx_sheet(
        element, [cache](std::string_view path) { return cache && cache->exists(path); });
}

size_t FamiliarPortrait::live_roots() const {
    return size_t(std::count_if(roots_.begin(), roots_.end(), [](const Root &r) {
        const Node *n = r.node.get();
        return n && !n->queued_for_freeing();
    }));
}

// A tap has three outcomes. With no strike available it opens the familiar window, during the
// cooldown it does nothing, and otherwise it strikes. A refused strike shows its message as a
// toast; nothing is drawn here for a successful one, since the effects follow from the combat
// event.
void FamiliarPortrait::on_tap() {
    GameState *game = host_ ? host_->session().game() : nullptr;
    if (!game || game->state().empty())
        return;
    if (familiars::strike_plan(familiars::doc(*game), game->state()).empty()) {
        familiars_ui::show(*host_);
        return;
    }
    if (game->combat().familiar_cd.value_or(0.0) > 0.0)
        return;
    const Dict result = familiars::strike(*game);
    if (!json::flag(result, "ok"))
        host_->feedback()._toast_answer(json::text(result, "message"));
}

void FamiliarPortrait::process(double dt) {
    step(dt);
}

void FamiliarPortrait::notification(Notice notice) {
    Button::notification(notice);
    if (notice == Notice::Exiting) {
        // The cached silhouette goes with the portrait unless a running strike still shows it.
        silhouette_held_.reset();
        silhouette_.reset();
        silhouette_signature_.clear();
    }
}

void FamiliarPortrait::step(double dt) {
    if (!host_ || !art_)
        return;
    GameState *game = host_->session().game();
    if (!game || game->state().empty())
        return;
    // Loading another game replaces the GameState, so the link is made again when the pointer
    // changes or the connection is gone. Without this, strikes in the new game would show no
    // effects.
    if (connected_ != game || !event_link_.connected()) {
        connected_ = game;
        event_link_ = game->combat_event().connect([this](const CombatEvent &event) {
            if (const auto *strike = std::get_if<FamiliarStrikeEvent>(&event); strike && tree())
                play_strike_fx(*strike);
        });
    }
    // This runs before the visibility check and the HUD gate, so effects already playing keep
    // following their enemies even while the button is hidden or its layout is settled.
    follow_bursts();
    drop_stale_roots();
    pulse_ += std::max(0.0, dt);
    if (is_visible()) {
        shade_->queue_redraw();
        const double left = game->combat().familiar_cd.value_or(0.0);
        // -1 stands for "no number" and hides the label. The text is rewritten when the whole
        // second changes, not on each frame: going from 4.9 to 4.1 s keeps the 5.
        const int64_t shown_seconds = left > 0.0 ? seconds_shown(left) : -1;
        if (shown_seconds != seconds_text_) {
            seconds_text_ = shown_seconds;
            seconds_->set_visible(shown_seconds >= 0);
            if (shown_seconds >= 0)
                seconds_->set_text(std::to_string(shown_seconds));
        }
    }
    if (hud_gate::settled(this, host_))
        return;
    lay_out();
}

// Prefers the context arena and falls back to the battle space. A candidate must be visible in the
// tree and more than 40 px high, so a collapsed panel is passed over.
std::optional<Rect2> FamiliarPortrait::find_arena() const {
    for (const Control *c : {host_->battle().context_arena(), host_->battle().battle_space()})
        if (c && c->is_visible_in_tree() && c->global_rect().size.y > 40.0f)
            return c->global_rect();
    return std::nullopt;
}

// Needs a host with a live game, which step() has checked before calling it. It gathers the
// conditions into a Scene, lets shown() decide, and leaves the art and caption untouched while the
// button is hidden.
void FamiliarPortrait::lay_out() {
    ++layouts_;
    GameState &game = *host_->session().game();
    const Dict &state = game.state();
    Scene scene;
    scene.arena = find_arena();
    const Control *window = host_->modals().overlay();
    scene.window_open = window && window->is_visible_in_tree();
    scene.gate_open = content_unlocks::open(game, "wraithkin");
    scene.battle_equipped = !familiars::equipped(state, familiars::BATTLE).id.empty();
    // The last arena found is kept when none is visible now, because play_strike_fx() and the
    // stale check go on using it.
    if (scene.arena)
        arena_ = scene.arena;
    if (!shown(scene)) {
        set_visible(false);
        return;
    }
    update_art(state);
    update_caption(state);
    // The portrait is a child of the host, so both global rectangles are shifted into host
    // coordinates. With the host at y = 50, an arena whose global top is 200 becomes 150, and the
    // view starts at -50.
    const Vec2 origin = host_->global_position();
    const Vec2 view_size = tree() ? tree()->platform().view_size() : host_->size();
    Rect2 arena = *scene.arena;
    arena.position -= origin;
    set_position(familiar_portrait::place(Rect2(-origin, view_size), arena));
    set_visible(true);
}

void FamiliarPortrait::update_art(const Dict &state) {
    const familiars::Equipped battle = familiars::equipped(state, familiars::BATTLE);
    const familiars::Equipped weapon = familiars::equipped(state, familiars::WEAPON);
    const std::string element = familiars::element(state);
    const std::string signature = battle.id + "|" + std::to_string(battle.level) + "|" + weapon.id + "|" +
                                  std::to_string(weapon.level) + "|" + element;
    // Rebuilding the fused picture is avoided while the familiars, their levels and the element
    // are unchanged. Anything else that comes to alter the picture must be added to this
    // signature, or the old art stays.
    if (signature == signature_)
        return;
    signature_ = signature;
    for (Node *child : art_->children())
        child->queue_free();
    ResourceCache *cache = tree() ? tree()->service<ResourceCache>() : nullptr;
    // The preview is taken to be half as wide again as its size, the same ratio as the
    // silhouette's holder, so the 72 px slot asks for 48.
    std::unique_ptr<Control> fused =
        familiars_ui::fused_preview(state, PORTRAIT_ART_RECT.size.x / 1.5f, cache);
    const bool pictured = fused && familiars_ui::has_art(*fused);
    if (fused) {
        fused->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        art_->add(std::move(fused));
    }
    // The cast holds because setup() always creates art_ as a PortraitArt. The disc is switched
    // off as soon as there is real art.
    static_cast<PortraitArt *>(art_)->set_disc(pictured ? std::nullopt : std::optional<Color>(rim_color()));
}

void FamiliarPortrait::update_caption(const Dict &state) {
    const familiars::StrikePlan plan =
        familiars::strike_plan(familiars::doc(*host_->session().game()), state);
    TranslationService *tr = translations();
    const std::string text = strike_caption(plan, tr);
    const std::string locale = tr ? tr->locale() : std::string();
    // The locale is compared as well as the text because the short caption can read the same in
    // two languages while the tooltip does not. caption_set_ forces the first pass, when the text
    // and locale may both be empty.
    if (caption_set_ && text == caption_text_ && locale == caption_locale_)
        return;
    caption_set_ = true;
    caption_text_ = text;
    caption_locale_ = locale;
    caption_->set_text(text);
    // Put back to full size before fitting, so a short caption does not keep the smaller size an
    // earlier long one needed.
    caption_->set_font_size(16);
    if (!text.empty())
        ui_kit::_fit_now(*caption_, text, PORTRAIT_CAPTION_ROOM, 16, 11, false);
    const std::string tip = tr ? tr->tr("Each strike: %d hits, each %d%% of ATK.")
                               : std::string("Each strike: %d hits, each %d%% of ATK.");
    tooltip = plan.empty() ? std::string() : fill(tip, {plan.hits, plan.percent});
}

// Entries whose sprite or root has been freed are erased first, so the loop below can use both
// pointers unchecked.
void FamiliarPortrait::follow_bursts() {
    std::erase_if(bursts_, [](const LiveBurst &b) { return !b.node.get() || !b.root.get(); });
    if (bursts_.empty() || !host_)
        return;
    const auto *atlas = dynamic_cast<const AtlasBattleView *>(host_->battle().battle_view());
    if (!atlas)
        return;
    for (const LiveBurst &b : bursts_) {
        auto *sprite = b.node.as<Control>();
        auto *root = b.root.as<Control>();
        // The enemy's current global point plus the burst's own scatter, made relative to the
        // root. Reusing the stored offset keeps the burst on the same spot of the body while the
        // enemy moves.
        const Vec2 at = atlas->enemy_global_point(b.uid, b.fallback) + b.offset - root->global_position();
        sprite->set_position(at - sprite->size() * 0.5f);
    }
}

// Forgets roots that are gone or on their way out, and frees those laid out for an arena whose top
// or height has since changed by more than 4 px. A top moving from 120 to 130 ends the effect
// early rather than leaving it floating in the wrong place.
void FamiliarPortrait::drop_stale_roots() {
    std::erase_if(roots_, [this](const Root &r) {
        auto *root = r.node.as<Control>();
        if (!root || root->queued_for_freeing())
            return true;
        if (arena_ && (std::abs(r.arena.top() - arena_->top()) > PORTRAIT_STALE_PX ||
                       std::abs(r.arena.size.y - arena_->size.y) > PORTRAIT_STALE_PX)) {
            free_root(root);
            return true;
        }
        return false;
    });
}

// Roots should be freed through here: the silhouette is first detached and kept in
// silhouette_held_, so the next strike can reuse it. Queueing the root directly would destroy the
// figure with it.
void FamiliarPortrait::free_root(Control *root) {
    if (!root)
        return;
    if (Node *s = silhouette_.get(); s && s->parent() == root)
        silhouette_held_ = s->detach();
    root->queue_free();
}

// Loads a sheet once and keeps it under its base name, so elements that fall back to the same
// sheet share one entry. The image and its frame data must both exist and hold at least one frame;
// otherwise an empty entry is stored.
const FamiliarPortrait::Sheet &FamiliarPortrait::sheet_for(std::string_view element) {
    const std::string base = fx_sheet(element);
    if (auto held = sheets_.find(base); held != sheets_.end())
        return held->second;
    Sheet sheet;
    ResourceCache *cache = tree() ? tree()->service<ResourceCache>() : nullptr;
    const std::string stem = std::string(FX_DIR) + base;
    if (cache && cache->exists(stem + ".png") && cache->exists(stem + ".json")) {
        const std::shared_ptr<const std::string> text = cache->data(stem + ".json");
        std::optional<boss_knockback_fx::Sheet> frames =
            text ? boss_knockback_fx::parse_sheet(*text, Vec2(0.5f, 0.5f), BURST_FRAME_MS) : std::nullopt;
        if (frames && !frames->frames.empty()) {
            sheet.texture = cache->texture(stem + ".png");
            sheet.frames = std::move(*frames);
        }
    }
    // A missing sheet stays missing for the portrait's life: a strike then shows no bursts.
    return sheets_.emplace(base, std::move(sheet)).first->second;
}

// Slides the familiar's figure in from the left, holds it for the given seconds and fades it out.
// The figure is expensive enough to keep: one with the same signature is taken from
// silhouette_held_, or moved over from an earlier root still playing, and a new one is built if
// neither is available.
void FamiliarPortrait::show_silhouette(Control &root, const Rect2 &arena, std::string_view element,
                                       double hold) {
    GameState *game = host_ ? host_->session().game() : nullptr;
    if (!game)
        return;
    const Dict &state = game->state();
    const familiars::Equipped battle = familiars::equipped(state, familiars::BATTLE);
    if (battle.id.empty())
        return;
    const familiars::Equipped weapon = familiars::equipped(state, familiars::WEAPON);
    // A 400 px wide arena gives a 136 px figure in a 204 px wide holder. Its ground line is the
    // hero's foot, or 85 percent of the way down the arena without an atlas view.
    const float side = 0.34f * arena.size.x;
    const auto *atlas = dynamic_cast<const AtlasBattleView *>(host_->battle().battle_view());
    const float ground = atlas ? atlas->hero_global_foot().y : arena.bottom() - 0.15f * arena.size.y;
    const Color tint = familiars_ui::element_tint(element);
    const std::string signature = battle.id + "|" + std::to_string(battle.level) + "|" + weapon.id + "|" +
                                  std::string(element) + "|" + std::to_string(int64_t(side));

    Control *holder = nullptr;
    if (signature == silhouette_signature_) {
        if (silhouette_held_)
            holder = static_cast<Control *>(root.add(std::move(silhouette_held_)));
        else if (Node *live = silhouette_.get(); live && live->parent() && !live->queued_for_freeing())
            holder = static_cast<Control *>(root.add(live->detach()));
    }
    if (!holder) {
        silhouette_held_.reset();
        ResourceCache *cache = tree() ? tree()->service<ResourceCache>() : nullptr;
        auto made = std::make_unique<Control>("StrikeSilhouette");
        made->set_mouse_filter(MouseFilter::Ignore);
        made->set_size({side * 1.5f, side});
        const struct {
            const char *name;
            float size;
            Color modulate;
        } layers[] = {{"SilhouetteRim", side + 14.0f, portrait_alpha(tint, 0.7f)},
                      {"SilhouetteForm", side, WHITE}};
        for (const auto &layer : layers) {
            std::unique_ptr<Control> art = familiars_ui::fused_preview(state, layer.size, cache);
            if (!art)
                continue;
            art->set_name(layer.name);
            // The tinted rim copy is 14 px larger than the form, so it is shifted back by half of
            // that, 7 px, to show around it.
            const float grow = (layer.size - side) * 0.5f;
            art->set_position({-0.12f * layer.size - grow, -grow});
            art->set_modulate(layer.modulate);
            made->add(std::move(art));
        }
        holder = root.add(std::move(made));
        silhouette_ = NodeRef(holder);
        silhouette_signature_ = signature;
    }
    // The root covers the arena, so the ground line is made relative to the arena's top. The
    // figure starts 0.4 of its side left of this resting place, about 54 px for a side of 136.
    const Vec2 rest(-0.03f * arena.size.x, ground - arena.top() - 0.92f * side);
    holder->set_position(rest - Vec2(0.4f * side, 0));
    holder->set_modulate(portrait_alpha(WHITE, 0));
    std::shared_ptr<Tween> motion = tree()->create_tween(*holder);
    motion->set_trans(Trans::Quad).set_ease(Ease::Out);
    motion->method([holder](Vec2 p) { holder->set_position(p); }, holder->position(), rest, 0.16);
    // The fade-in runs alongside the slide; set_parallel(false) then puts the hold and the
    // fade-out one after the other again.
    motion->parallel();
    motion->set_trans(Trans::Linear);
    motion->method([holder](double a) { holder->set_modulate(portrait_alpha(WHITE, float(a))); }, 0.0, 1.0,
                   0.12);
    motion->set_parallel(false);
    motion->interval(hold);
    motion->method([holder](double a) { holder->set_modulate(portrait_alpha(WHITE, float(a))); }, 1.0, 0.0,
                   0.22);
}

// Builds one strike's effects under a new root and returns it, or null when there is no Control
// parent, tree or host, or when the known arena is too low. If no arena has been found yet, the
// whole view stands in for it.
Control *FamiliarPortrait::play_strike_fx(const FamiliarStrikeEvent &payload) {
    auto *parent = dynamic_cast<Control *>(this->parent());
    if (!parent || !tree() || !host_)
        return nullptr;
    if (arena_ && arena_->size.y < MIN_ARENA_H)
        return nullptr;
    const Rect2 arena = arena_ ? *arena_ : Rect2(Vec2(), tree()->platform().view_size());

    auto made = std::make_unique<Control>("FamiliarStrikeFx");
    made->set_mouse_filter(MouseFilter::Ignore);
    made->set_z_index(29);
    Control *root = parent->add(std::move(made));
    root->set_rect(Rect2(arena.position - parent->global_position(), arena.size));
    // Recording the arena the root was laid out for is what lets drop_stale_roots() notice that it
    // has moved.
    roots_.push_back({NodeRef(root), arena});

    const Sheet &sheet = sheet_for(payload.element);
    const BurstPlan plan = burst_plan(payload.hits);
    // A fixed seed restarted for each strike makes the scatter repeatable.
    Rng rng(BURST_SEED);
    // The figure lasts about 0.83 s beyond the bursts' total gap time, slide and fade included,
    // while the root lasts about 1.02 s beyond it. Keep the first shorter, or the root goes before
    // the figure has faded.
    show_silhouette(*root, arena, payload.element, double(plan.count) * plan.gap + 0.45);

    const auto *atlas = dynamic_cast<const AtlasBattleView *>(host_->battle().battle_view());
    const bool aimed = !payload.points.empty() && atlas;
    for (int64_t i = 0; i < plan.count; ++i) {
        // Without a usable sheet no bursts are made, but the silhouette and the damage caption
        // still play.
        if (!sheet.texture || sheet.frames.frames.empty())
            break;
        const bool combo_last = payload.combo && i == plan.count - 1;
        auto sprite = std::make_unique<TextureRect>(fill("Burst%d", {i}));
        sprite->set_texture(sheet.texture);
        sprite->set_region(sheet.frames.frames.front().frame);
        sprite->set_ignore_texture_size(true);
        sprite->set_stretch_mode(StretchMode::KeepAspectCentered);
        sprite->set_filter(CanvasItem::FilterMode::Nearest);
        sprite->set_mouse_filter(MouseFilter::Ignore);
        sprite->set_modulate(portrait_alpha(WHITE, 0));
        // A frame of a sheet: the icon filling must not re-cut it.
        sprite->set_meta(screen_pass::LIGHT_OVERLAY, true);
        float side = 0;
        Vec2 centre;
        if (aimed) {
            // Spreads the drawn bursts over all landed hits: with 30 hits in 10 bursts, burst 3
            // uses point 9. The index is held to the last point in case fewer points than hits
            // were reported.
            const size_t at = std::min(size_t(i * plan.landed / plan.count), payload.points.size() - 1);
            const FamiliarStrikeEvent::Struck &point = payload.points[at];
            const double body = atlas->enemy_body_pixels(point.uid);
            side = aimed_side(body, arena.size.x, combo_last);
            const Vec2 offset(float(rng.randf_range(-0.22, 0.22) * body),
                              float(rng.randf_range(-0.2, 0.2) * body));
            centre = atlas->enemy_global_point(point.uid, point.position) + offset - arena.position;
            // The entry is stored with an empty sprite reference because the sprite joins the tree
            // further down, where bursts_.back().node is filled in. Nothing may be added to
            // bursts_ in between.
            bursts_.push_back({NodeRef(), point.uid, point.position, offset, NodeRef(root)});
        } else {
            // With no struck points or no atlas view, bursts land in the arena's lower right, 62
            // to 90 percent across and 78 to 90 percent down. These are not recorded in bursts_,
            // so they stay where they are put.
            side = arena.size.x * (combo_last ? 0.42f : 0.3f);
            const float x = float(rng.randf_range(0.62, 0.9));
            const float y = float(rng.randf_range(0.78, 0.9));
            centre = Vec2(arena.size.x * x, arena.size.y * y);
        }
        TextureRect *node = root->add(std::move(sprite));
        node->set_size({side, side});
        node->set_position(centre - Vec2(side, side) * 0.5f);
        if (aimed)
            bursts_.back().node = NodeRef(node);
        std::shared_ptr<Tween> frames = tree()->create_tween(*node);
        // Hidden until its turn: a burst that waits costs the frame nothing.
        node->set_visible(false);
        // Bursts start one gap apart: with a gap of 0.1 s, burst 3 appears after 0.3 s.
        frames->interval(plan.gap * double(i));
        frames->callback([node] { node->set_visible(true); });
        frames->method([node](double a) { node->set_modulate(portrait_alpha(WHITE, float(a))); }, 0.0, 1.0,
                       0.01);
        for (size_t f = 0; f < sheet.frames.frames.size(); ++f) {
            // The first frame was already set when the sprite was made, so region changes begin
            // with the second.
            if (f > 0)
                frames->callback([node, region = sheet.frames.frames[f].frame] { node->set_region(region); });
            frames->interval(sheet.frames.frames[f].seconds);
        }
        frames->method([node](double a) { node->set_modulate(portrait_alpha(WHITE, float(a))); }, 1.0, 0.0,
                       0.08);
        frames->callback([node] { node->queue_free(); });
    }

    bool compact = true;
    if (const GameState *game = host_->session().game())
        compact = json::flag(json::rec(game->state(), "settings"), "abbreviate_large_numbers", true);
    // Zero damage leaves the caption blank. The label is still made, because the tween below
    // animates it and also ends the root.
    const std::string damage =
        payload.damage > 0.0 ? DamageReadout::format_value(payload.damage, compact) : "";
    auto *caption = root->make_child<Label>("StrikeCaption");
    caption->set_auto_translate(AutoTranslate::Off);
    caption->set_text(damage);
    caption->set_font_size(44);
    caption->set_font_color(payload.combo ? COMBO_CAPTION : WHITE);
    caption->set_outline(10, CAPTION_OUTLINE);
    caption->set_horizontal_alignment(TextAlign::Center);
    caption->set_vertical_alignment(TextVAlign::Center);
    caption->set_mouse_filter(MouseFilter::Ignore);
    const Rect2 band(arena.size.x * 0.15f, arena.size.y * 0.42f, arena.size.x * 0.7f, 56.0f);
    caption->set_rect(band);
    if (!damage.empty())
        ui_kit::_fit_now(*caption, damage, band.size.x, 44, 20, false);
    // Moves the label as it scales so that the band's centre stays put; scaling alone would make
    // it grow away from its corner.
    auto grow = [caption, band](double s) {
        caption->set_scale(Vec2(float(s), float(s)));
        caption->set_position(band.center() - band.size * float(s) * 0.5f);
    };
    grow(0.6);
    // This tween sets the root's lifetime: 0.22 s of pop, the bursts' total gap time plus 0.5 s, a
    // 0.3 s fade, and then the root is freed with whatever it still holds.
    std::shared_ptr<Tween> life = tree()->create_tween(*root);
    life->method(grow, 0.6, 1.15, 0.12);
    life->method(grow, 1.15, 1.0, 0.1);
    life->interval(plan.gap * double(plan.count) + 0.5);
    life->method([caption](double a) { caption->set_modulate(portrait_alpha(WHITE, float(a))); }, 1.0, 0.0,
                 0.3);
    // The portrait may be gone by then; the root still goes.
    life->callback([self = NodeRef(this), root] {
        if (auto *portrait = self.as<FamiliarPortrait>())
            portrait->free_root(root);
        else
            root->queue_free();
    });
    return root;
}
