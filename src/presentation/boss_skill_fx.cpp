/*
 * Shows a warning balloon while a watched game has an active boss telegraph, and plays a burst of
 * sheet frames when the boss's skill event arrives. The free functions at the top hold the
 * arithmetic for tints, sizes and placement; the node below gathers their inputs from the host,
 * the battle view and the game. Two paths drive it: `step` polls the telegraph each frame and
 * builds, moves or drops the plate, while `on_event` reacts to combat events from the games passed
 * to `watch`. Both share the plate pointers, the list of HUD nodes and the sources, and
 * `drop_plate` resets the first two together.
 */
#include "presentation/boss_skill_fx.h"

#include "base/find_row.h"
#include "engine/containers.h"
#include "engine/resources.h"
#include "engine/style_box.h"
#include "engine/tree.h"
#include "engine/tween.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "presentation/atlas_battle_view.h"
#include "ui/host_battle.h"
#include "ui/host_feedback.h"
#include "ui/host_session.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"

#include <algorithm>
#include <cmath>

namespace boss_skill_fx {

// An id becomes part of a resource path, so only ASCII letters, digits and the underscore pass; a
// slash, a dot or an empty id fails, and the path builders below then return an empty string that
// `art` and `burst_sheet` take as no art.
bool valid_id(std::string_view id) {
    return !id.empty() && id.size() <= ID_MAX && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

std::string sheet_path(std::string_view pattern_id) {
    return valid_id(pattern_id) ? std::string(FX_DIR) + std::string(pattern_id) : std::string();
}

std::string icon_path(std::string_view pattern_id) {
    return valid_id(pattern_id) ? std::string(FX_DIR) + "icons/" + std::string(pattern_id) + ".png"
                                : std::string();
}

bool valid_companion_sheet(std::string_view base) {
    // The rest after the stem must be an id by itself, so the bare stem fails. `substr` runs only
    // after the prefix has matched, which keeps its start within the string.
    return base.starts_with(COMPANION_STEM) && valid_id(base.substr(COMPANION_STEM.size()));
}

std::string_view anchor_for(std::string_view kind) {
    if (std::find(BOSS_KINDS.begin(), BOSS_KINDS.end(), kind) != BOSS_KINDS.end())
        return "boss";
    if (std::find(FIELD_KINDS.begin(), FIELD_KINDS.end(), kind) != FIELD_KINDS.end())
        return "field";
    // A kind in neither list lands on the hero, so a new kind that belongs elsewhere has to be
    // added to one of the lists.
    return "hero";
}

double ground_share(const boss_knockback_fx::Sheet &sheet) {
    if (sheet.frames.empty())
        return 0.5;
    const boss_knockback_fx::SheetFrame &first = sheet.frames.front();
    // A ground row of 48 in a frame 64 high gives 0.75. A row beyond the frame is clamped to 1,
    // and a sheet without a row falls back to its pivot.
    if (sheet.ground_row > 0.0 && first.frame.size.y > 0.0f)
        return std::clamp(sheet.ground_row / double(first.frame.size.y), 0.0, 1.0);
    return first.pivot.y;
}

double pip_glow(double progress, int index) {
    // The pips go out one after another from the highest index. At progress 0.5 `left` is 1.5, so
    // pip 0 glows at 1, pip 1 at 0.5 and pip 2 at 0. The 3.0 has to agree with PIP_COUNT for the
    // last pip to go dark exactly at progress 1.
    const double left = 3.0 * (1.0 - std::clamp(progress, 0.0, 1.0));
    return std::clamp(left - double(index), 0.0, 1.0);
}

Color pip_tint(double progress, int index) {
    return PIP_DARK.blended(PIP_LIT, float(pip_glow(progress, index)));
}

bool is_hot(double remaining) {
    return remaining <= PULSE_LAST;
}

Color blink_tint(double remaining, double clock) {
    if (!is_hot(remaining))
        return WHITE;
    // The tint flips 12 times a second, which makes six full blinks; it starts hot at clock 0 and
    // turns white at about 0.083 s.
    return int64_t(std::floor(clock * 12.0)) % 2 == 0 ? HOT_TINT : WHITE;
}

double vignette_alpha(double clock, bool hot) {
    const double omega = hot ? 9.0 : 4.0;
    // Swings between 0.45 and 1 and never goes fully out. One swing takes about 1.57 s, or 0.7 s
    // when hot.
    return 0.45 + (1.0 - 0.45) * (0.5 + 0.5 * std::sin(clock * omega));
}

int name_font_size(float arena_width) {
    return int(std::clamp(std::round(arena_width * 0.05f), 26.0f, 36.0f));
}

float icon_px(float arena_width) {
    return std::clamp(std::round(arena_width * 0.1f), 48.0f, 72.0f);
}

float balloon_room(float arena_width) {
    // The 32 matches the 16 px that `place_plate` keeps free on each side. An arena narrower than
    // that gives 0, not a negative width.
    return std::max(0.0f, std::min(arena_width - 32.0f, BALLOON_W));
}

// Steps down one size at a time until the row plus 48 px fits. With room 300, a row of 262 at size
// 30 makes 310 and is too wide; 250 at size 29 makes 298 and fits, so the result is 29. At
// NAME_MIN_SIZE it stops even if the row is still too wide.
int fit_name(int start, float room, const std::function<float(int)> &row_width_at) {
    int size = start;
    while (size > NAME_MIN_SIZE && row_width_at(size) + 48.0f > room)
        --size;
    return size;
}

float tail_x(float width, double aim) {
    const float x = float(width * aim) - TAIL_SIZE.x / 2.0f;
    // A balloon narrower than the tail and its edges keeps the tail at the left edge.
    return std::max(BALLOON_EDGE, std::min(x, width - TAIL_SIZE.x - BALLOON_EDGE));
}

// Tries three places in turn: above the chest, left of the boss when the HUD is in the way, then
// shrunk beside the body when it would cover it. A plate of 200 by 80 over chest (280, 250) with
// body 100 in a 400 wide arena at the origin starts at (180, 108), and its aim is (280 - 180) /
// 200 = 0.5.
PlatePlace place_plate(const PlateInputs &in) {
    const float w = in.size.x, h = in.size.y;
    const Rect2 &a = in.arena;
    auto clamp_x = [&](float x) { return std::max(a.left() + 16.0f, std::min(x, a.right() - w - 16.0f)); };
    const float body = float(in.body);
    PlatePlace out;
    Vec2 at = in.chest - Vec2(w / 2.0f, 0.62f * body + h);
    at.x = clamp_x(at.x);
    at.y = std::max(at.y, a.top() + 4.0f);
    // With a HUD floor of 120 the y of 108 is above 126, so the plate moves down to 126. There it
    // could sit on the boss, hence the shift to the left of the body.
    if (at.y < in.hud_floor + 6.0f) {
        at.y = in.hud_floor + 6.0f;
        at.x = clamp_x(in.chest.x - float(BODY_HALF_WIDTH) * body - w - 6.0f);
    }
    if (!in.body_rect.empty()) {
        // Shrinking the body by 4 px lets the plate graze its edge without being moved.
        const Rect2 shrunk = in.body_rect.grown(-4.0f);
        if (Rect2(at, in.size).intersects(shrunk)) {
            const float left = in.body_rect.left() - 8.0f;
            // Fits the width between 12 px inside the arena and 8 px left of the body. With the
            // arena at 0, the body's left at 170 and w 200, that is (162 - 12) / 200 = 0.75, and
            // the plate starts at 162 - 150 = 12.
            out.scale = std::clamp((left - (a.left() + 12.0f)) / std::max(1.0f, w), 0.7f, 1.0f);
            at.x = std::max(a.left() + 12.0f, left - w * out.scale);
            // At the scale limit of 0.7 the plate can still overlap; it then moves down to leave
            // the top 32% of the body uncovered.
            if (Rect2(at, in.size * out.scale).intersects(shrunk))
                at.y = std::max(at.y, in.body_rect.top() + 0.32f * in.body_rect.size.y);
        }
    }
    out.position = at;
    // The aim is a share of the drawn width, so `lay_out` can apply it to the unscaled balloon.
    // The clamp keeps the tail away from the corners when the plate was pushed far from the chest.
    out.aim = std::clamp(double(in.chest.x - at.x) / std::max(1.0, double(w * out.scale)), 0.2, 0.85);
    return out;
}

// Pieces that don't touch the arena are ignored, and without a piece the result is the arena's
// top.
float hud_floor(const Rect2 &arena, const std::vector<Rect2> &pieces) {
    float floor = arena.top();
    for (const Rect2 &r : pieces)
        if (r.intersects(arena))
            floor = std::max(floor, r.bottom());
    return floor;
}

Rect2 burst_rect(const BurstInputs &in) {
    const float body = float(in.body);
    float width = 0.0f;
    Vec2 ground;
    if (in.anchor == "boss") {
        width = 1.6f * body;
        ground = in.boss + Vec2(0.0f, 0.45f * body);
    } else if (in.anchor == "field") {
        width = 0.34f * in.arena.size.x;
        // The field anchor stands 62% of the way from hero to boss, at the height of the hero's
        // foot: hero x 100 and boss x 300 give 224.
        ground = Vec2(in.hero_foot.x + (in.boss.x - in.hero_foot.x) * 0.62f, in.hero_foot.y);
    } else {
        width = 0.36f * in.arena.size.x;
        ground = in.hero_foot;
    }
    // A burst too tall for the space between HUD and ground is narrowed, which lowers it in
    // proportion. With 500 px of room, aspect 1 and pivot y 0.8, a width of 700 would reach 560
    // up, so it becomes 500 / 0.8 = 625. With 40 px of room or less the width is left alone, or
    // the burst would shrink to almost nothing.
    const double room = double(ground.y - in.hud_floor);
    const double above = double(width) * in.aspect * in.pivot.y;
    if (room > 40.0 && above > room && in.aspect * in.pivot.y > 0.0)
        width = float(room / (in.aspect * in.pivot.y));
    const Vec2 size(width, float(width * in.aspect));
    return Rect2(ground - size * in.pivot, size);
}

} // namespace boss_skill_fx

using namespace boss_skill_fx;
using boss_knockback_fx::Sheet;

namespace {

// The tail without its art: a triangle in the balloon's stand-in colours, pointing down.
class TailStandIn : public Control {
public:
    TailStandIn() : Control("BossSkillTail") { set_mouse_filter(MouseFilter::Ignore); }

protected:
    void draw(Canvas &canvas) override {
        const Vec2 s = size();
        const Vec2 points[] = {{0.0f, 0.0f}, {s.x, 0.0f}, {s.x * 0.42f, s.y}};
        canvas.draw_colored_polygon(points, STAND_IN_FILL);
        // Only the two slanted sides get a border; the top stays open because the balloon draws
        // over it.
        canvas.draw_line(points[1], points[2], STAND_IN_BORDER, 2.0f);
        canvas.draw_line(points[2], points[0], STAND_IN_BORDER, 2.0f);
    }
};

// A pip without the skull art: a small disc that takes the pip's tint.
class PipDisc : public Control {
public:
    explicit PipDisc(std::string name) : Control(std::move(name)) { set_mouse_filter(MouseFilter::Ignore); }

protected:
    void draw(Canvas &canvas) override {
        const Vec2 s = size();
        // Drawn in white so that the tint from `set_pips` shows unchanged.
        canvas.draw_circle(s * 0.5f, std::min(s.x, s.y) * 0.4f, WHITE, 16);
    }
};

Vec2 to_local(const Control &node, Vec2 global) {
    return node.global_transform().inverse().apply(global);
}

// Children of this node are placed in its own space, while the battle view and the arena speak in
// canvas units, so rectangles pass through here first.
Rect2 to_local(const Control &node, const Rect2 &global) {
    return node.global_transform().inverse().apply_rect(global);
}

const Enemy *enemy_of(const GameState &game, const std::string &uid) {
    return find_row::where(game.combat().enemies, &Enemy::uid, uid);
}

} // namespace

BossSkillFx::BossSkillFx() : Control("BossSkillFx") {
    set_mouse_filter(MouseFilter::Ignore);
    set_z_index(29);
    set_process(true);
}

BossSkillFx::~BossSkillFx() = default;

void BossSkillFx::setup(ScreenHost &main) {
    host_ = &main;
    set_name("BossSkillFx");
    set_mouse_filter(MouseFilter::Ignore);
    set_z_index(29);
}

size_t BossSkillFx::watched() const {
    // An expired game's entry stays in the list until the next `watch` call with a live game, so
    // it is skipped here and not assumed gone.
    return size_t(std::count_if(sources_.begin(), sources_.end(),
                                [](const std::unique_ptr<Source> &s) { return !s->game.expired(); }));
}

size_t BossSkillFx::connected() const {
    return size_t(std::count_if(sources_.begin(), sources_.end(),
                                [](const std::unique_ptr<Source> &s) { return s->link.connected(); }));
}

// Can be called again for the same game, as `step` does each frame: a known game is not connected
// twice, and a call without a view keeps the view given before.
void BossSkillFx::watch(std::weak_ptr<GameState> source, BattleView *view) {
    std::shared_ptr<GameState> game = source.lock();
    if (!game)
        return;
    // A game that is gone can say nothing more; dropping its entry keeps the list as long as the
    // games alive, and its address cannot be mistaken for a new game's.
    std::erase_if(sources_, [](const std::unique_ptr<Source> &s) { return s->game.expired(); });
    for (const std::unique_ptr<Source> &s : sources_)
        if (s->raw == game.get()) {
            if (view)
                s->view = NodeRef(view);
            return;
        }
    auto entry = std::make_unique<Source>();
    entry->game = game;
    entry->raw = game.get();
    if (view)
        entry->view = NodeRef(view);
    // The handler keeps the address of the Source, not of its list slot. Each Source has its own
    // heap allocation, so the address holds when `sources_` grows or is compacted.
    Source *held = entry.get();
    entry->link =
        game->combat_event().connect([this, held](const CombatEvent &event) { on_event(*held, event); });
    sources_.push_back(std::move(entry));
}

// The view given with the game comes first, then the host's main view. A hidden view counts as
// none, so the result may be null and callers must check.
BattleView *BossSkillFx::battle_for(Source &source) const {
    if (auto *view = source.view.as<BattleView>(); view && view->is_visible_in_tree())
        return view;
    if (host_)
        if (BattleView *main = host_->battle().battle_view(); main && main->is_visible_in_tree())
            return main;
    return nullptr;
}

std::optional<Rect2> BossSkillFx::arena() const {
    if (!host_)
        return std::nullopt;
    // The context arena wins over the battle space. Each must be visible and more than 40 px high,
    // which rules out one that has not been laid out yet.
    for (const Control *c : {host_->battle().context_arena(), host_->battle().battle_space()})
        if (c && c->is_visible_in_tree() && c->global_rect().size.y > 40.0f)
            return c->global_rect();
    return std::nullopt;
}

float BossSkillFx::hud_floor(const Rect2 &arena) {
    // The nodes are looked up by name once and kept until `drop_plate` clears the list. If none is
    // found the list stays empty and the next call searches again.
    if (hud_.empty() && host_)
        for (std::string_view name : HUD_NODES)
            if (Node *n = host_->find(name))
                hud_.emplace_back(n);
    std::vector<Rect2> pieces;
    for (const NodeRef &ref : hud_)
        if (auto *c = ref.as<Control>(); c && c->is_visible_in_tree())
            pieces.push_back(c->global_rect());
    // The qualifier is needed: without it the name would find this member and not the free
    // function.
    return boss_skill_fx::hud_floor(arena, pieces);
}

bool BossSkillFx::low_effects() const {
    if (!host_ || !host_->session().game())
        return false;
    // The setting comes from the host's own game, even when the warning belongs to another watched
    // game.
    return json::flag(json::rec(host_->session().game()->state(), "settings"), "low_effects");
}

TextureRef BossSkillFx::art(std::string_view path) {
    ResourceCache *cache = tree() ? tree()->service<ResourceCache>() : nullptr;
    if (!cache || path.empty() || !cache->exists(path))
        return nullptr;
    return cache->texture(path);
}

void BossSkillFx::process(double dt) {
    step(dt);
}

void BossSkillFx::step(double dt) {
    // A negative step counts as zero, so the clock behind the blink and the vignette never runs
    // backwards.
    clock_ += std::max(0.0, dt);
    if (host_) {
        std::weak_ptr<GameState> main = host_->session().game_handle();
        // The main game is watched before the plate is updated, so a telegraph already active in a
        // new game shows in the same frame.
        if (!main.expired())
            watch(main);
    }
    update_plate();
}

void BossSkillFx::update_plate() {
    Source *mark = nullptr;
    std::shared_ptr<GameState> game;
    // The first source with an active telegraph wins, so one plate shows at a time. `game` keeps
    // its lock after the break, which holds the game alive while `tel` refers into it.
    for (const std::unique_ptr<Source> &s : sources_) {
        game = s->game.lock();
        if (game && game->combat().boss_telegraph.active) {
            mark = s.get();
            break;
        }
    }
    BattleView *battle = mark ? battle_for(*mark) : nullptr;
    const std::optional<Rect2> area = battle ? arena() : std::nullopt;
    auto *atlas = dynamic_cast<AtlasBattleView *>(battle);
    // The plate needs the boss's position on screen, which only the atlas view gives here, so any
    // other view drops it too.
    if (!mark || !area || !atlas) {
        drop_plate();
        return;
    }
    const BossTelegraph &tel = game->combat().boss_telegraph;
    const std::string key = tel.boss_uid + "|" + tel.pattern_id;
    // The plate is rebuilt only for another boss or pattern, or when it is gone; otherwise the
    // same nodes are updated each frame.
    if (!plate_ || key != key_)
        build_plate(tel, *area);
    auto *plate = plate_.as<Control>();
    if (!plate)
        return;
    set_pips(tel.progress);
    const bool hot = is_hot(tel.remaining);
    plate->set_modulate(blink_tint(tel.remaining, clock_));
    update_vignette(*area, hot);

    const Enemy *boss = enemy_of(*game, tel.boss_uid);
    PlateInputs in;
    in.chest = atlas->enemy_global_point(tel.boss_uid, boss ? boss->position : Point{});
    in.body = atlas->enemy_body_pixels(tel.boss_uid);
    in.body_rect = atlas->enemy_global_rect(tel.boss_uid);
    in.arena = *area;
    in.hud_floor = hud_floor(*area);
    // Laid out twice: `place_plate` needs the plate's size, and the tail needs the aim that
    // `place_plate` returns. The size does not depend on the aim, so the first pass can use any
    // value.
    lay_out(0.5);
    in.size = plate->size();
    const PlatePlace place = place_plate(in);
    lay_out(place.aim);
    plate->set_scale(Vec2(place.scale, place.scale));
    plate->set_position(to_local(*this, place.position));

    // A toast under the plate is hidden and not moved. `host_` is set at this point, because
    // `arena` gives nothing without it.
    if (Label *toast = host_->feedback().toast(); toast && toast->is_visible_in_tree()) {
        const Rect2 shown(place.position, in.size * place.scale);
        if (toast->global_rect().intersects(shown))
            host_->feedback().hide_toast();
    }
}

void BossSkillFx::lay_out(double aim) {
    auto *plate = plate_.as<Control>();
    if (!plate || !balloon_)
        return;
    const Vec2 balloon = balloon_->combined_minimum_size();
    balloon_->set_position(Vec2());
    balloon_->set_size(balloon);
    if (tail_) {
        tail_->set_size(TAIL_SIZE);
        tail_->set_position(Vec2(tail_x(balloon.x, aim), balloon.y - TAIL_OVERLAP));
    }
    // The tail overlaps the balloon's bottom, so the overlap is taken off the total height.
    // `place_plate` then sees the whole plate, tail included.
    plate->set_size(Vec2(balloon.x, balloon.y + TAIL_SIZE.y - TAIL_OVERLAP));
}

// Builds the whole plate and stores the pointers that `lay_out` and `set_pips` use. Each missing
// picture has a substitute or is left out, so the warning shows even without its art.
void BossSkillFx::build_plate(const BossTelegraph &mark, const Rect2 &arena) {
    drop_plate();
    // Set after `drop_plate`, which clears the key.
    key_ = mark.boss_uid + "|" + mark.pattern_id;
    const float px = icon_px(arena.size.x);

    auto plate = std::make_unique<Control>("BossSkillWarning");
    plate->set_mouse_filter(MouseFilter::Ignore);
    plate->set_filter(CanvasItem::FilterMode::Nearest);

    // The tail first, so the balloon draws over its top.
    if (TextureRef tail = art(BALLOON_TAIL)) {
        auto picture = std::make_unique<TextureRect>("BossSkillTail");
        picture->set_texture(std::move(tail));
        picture->set_ignore_texture_size(true);
        picture->set_stretch_mode(StretchMode::Scale);
        picture->set_mouse_filter(MouseFilter::Ignore);
        tail_ = plate->add(std::move(picture));
    } else {
        tail_ = plate->add(std::make_unique<TailStandIn>());
    }

    auto balloon = std::make_unique<PanelContainer>("BossSkillBalloon");
    balloon->set_mouse_filter(MouseFilter::Ignore);
    if (TextureRef body = art(BALLOON_BODY)) {
        auto box = std::make_shared<StyleBoxTexture>();
        box->texture = std::move(body);
        box->texture_margins = Sides(BALLOON_EDGE);
        box->set_content_margins(BALLOON_CONTENT);
        balloon->add_theme_stylebox_override("panel", box);
    } else {
        auto box = ui_kit::edged(STAND_IN_FILL, STAND_IN_BORDER, 2, 10);
        box->set_content_margins(BALLOON_CONTENT);
        balloon->add_theme_stylebox_override("panel", box);
    }
    // The balloon is at least as wide as the room, whatever the name's length; its height comes
    // from the content alone.
    balloon->set_custom_minimum_size(Vec2(balloon_room(arena.size.x), 0.0f));

    auto *row = balloon->make_child<HBoxContainer>("BossSkillRow");
    row->set_alignment(BoxAlign::Center);
    row->add_theme_constant_override("separation", 12);
    row->set_mouse_filter(MouseFilter::Ignore);

    // A telegraph with a companion does not take the pattern's icon and shows the warning glyph in
    // its place.
    const bool own_icon = mark.companion.empty();
    TextureRef icon = own_icon ? art(icon_path(mark.pattern_id)) : nullptr;
    TextureRef glyph = art(WARNING_GLYPH);
    // Decided before the fallback below: when the glyph itself becomes the icon, it must not also
    // get a badge of itself.
    const bool marked = icon && glyph;
    if (!icon)
        icon = glyph;
    if (icon) {
        auto *picture = row->make_child<TextureRect>("BossSkillIcon");
        picture->set_texture(icon);
        picture->set_ignore_texture_size(true);
        picture->set_stretch_mode(StretchMode::KeepAspectCentered);
        picture->set_custom_minimum_size(Vec2(px, px));
        picture->set_v_size_flags(SizeFlags{Place::Center, false});
        picture->set_mouse_filter(MouseFilter::Ignore);
        if (marked) {
            auto *badge = picture->make_child<TextureRect>("BossSkillMark");
            badge->set_texture(glyph);
            badge->set_ignore_texture_size(true);
            badge->set_stretch_mode(StretchMode::KeepAspectCentered);
            badge->set_mouse_filter(MouseFilter::Ignore);
            // The badge hangs over the icon's top left corner: with px 60 it starts 12 px outside
            // and is 27.6 px wide.
            badge->set_position(Vec2(-0.2f * px, -0.2f * px));
            badge->set_size(Vec2(px * 0.46f, px * 0.46f));
        }
    }

    auto *column = row->make_child<VBoxContainer>("BossSkillColumn");
    column->add_theme_constant_override("separation", 4);
    column->set_alignment(BoxAlign::Center);
    column->set_v_size_flags(SizeFlags{Place::Center, false});
    column->set_mouse_filter(MouseFilter::Ignore);
    auto *name = column->make_child<Label>("BossSkillName", mark.label);
    name->set_font_color(NAME_COLOR);
    name->set_outline(NAME_OUTLINE_WIDTH, NAME_OUTLINE);
    name->set_horizontal_alignment(TextAlign::Center);
    name->set_autowrap(TextWrap::None);
    name->set_mouse_filter(MouseFilter::Ignore);
    name->set_font_size(name_font_size(arena.size.x));

    auto *pips = column->make_child<HBoxContainer>("BossSkillPips");
    pips->add_theme_constant_override("separation", 8);
    pips->set_alignment(BoxAlign::Center);
    pips->set_h_size_flags(SizeFlags{Place::Center, false});
    pips->set_mouse_filter(MouseFilter::Ignore);
    TextureRef skull = art(PIP_SKULL);
    const float pip = px * 0.42f;
    for (int i = 0; i < PIP_COUNT; ++i) {
        const std::string pip_name = "Pip" + std::to_string(i);
        Control *made = nullptr;
        if (skull) {
            auto *picture = pips->make_child<TextureRect>(pip_name);
            picture->set_texture(skull);
            picture->set_ignore_texture_size(true);
            picture->set_stretch_mode(StretchMode::KeepAspectCentered);
            made = picture;
        } else {
            made = pips->add(std::make_unique<PipDisc>(pip_name));
        }
        made->set_custom_minimum_size(Vec2(pip, pip));
        made->set_mouse_filter(MouseFilter::Ignore);
        pips_[size_t(i)] = made;
    }

    balloon_ = plate->add(std::move(balloon));
    Control *added = add(std::move(plate));
    plate_ = NodeRef(added);

    const float room = balloon_room(arena.size.x);
    // Each try sets the size on the real label and measures the row, so the icon and the pips
    // count too. The outer call then sets the size that was chosen.
    name->set_font_size(fit_name(name_font_size(arena.size.x), room, [&](int size) {
        name->set_font_size(size);
        return row->combined_minimum_size().x;
    }));
    set_pips(mark.progress);
    lay_out(0.5);
}

void BossSkillFx::set_pips(double progress) {
    for (int i = 0; i < PIP_COUNT; ++i)
        if (Control *pip = pips_[size_t(i)])
            pip->set_self_modulate(pip_tint(progress, i));
}

void BossSkillFx::update_vignette(const Rect2 &arena, bool hot) {
    // Made on first use and then kept; `drop_plate` only hides it. While its art is missing, each
    // call tries again.
    auto *vignette = vignette_.as<NinePatchRect>();
    if (!vignette) {
        TextureRef edge = art(EDGE_VIGNETTE);
        if (!edge)
            return;
        auto picture = std::make_unique<NinePatchRect>("BossSkillVignette");
        // Art smaller than its two fading borders is stretched whole.
        const Vec2 texels = edge->size();
        const bool sliced = texels.x > 2.0f * VIGNETTE_EDGE && texels.y > 2.0f * VIGNETTE_EDGE;
        picture->patch_margins = sliced ? Sides(VIGNETTE_EDGE) : Sides(0.0f);
        // When sliced, only the borders are drawn and the middle of the arena stays clear.
        picture->draw_center = !sliced;
        picture->texture = std::move(edge);
        picture->changed();
        picture->set_additive(true);
        picture->set_filter(CanvasItem::FilterMode::Linear);
        picture->set_mouse_filter(MouseFilter::Ignore);
        vignette = add(std::move(picture));
        vignette_ = NodeRef(vignette);
    }
    // Kept as the first child so that the plate and the bursts draw over it.
    if (vignette->index() != 0)
        move_child(vignette, 0);
    // Read on every call, so a change of the setting takes effect while a warning is showing.
    if (low_effects()) {
        vignette->set_visible(false);
        return;
    }
    const Rect2 local = to_local(*this, arena);
    vignette->set_position(local.position);
    vignette->set_size(local.size);
    vignette->set_modulate(Color(1, 1, 1, float(vignette_alpha(clock_, hot))));
    vignette->set_visible(true);
}

// Also runs each frame without a warning to show, so it must cope with nothing being there.
// Clearing the HUD list makes the next plate look its nodes up afresh.
void BossSkillFx::drop_plate() {
    hud_.clear();
    if (Node *plate = plate_.get()) {
        // It goes at the end of the frame; its name is free for a plate built before then.
        plate->set_name("BossSkillWarningGone");
        plate->queue_free();
    }
    // The plate lives on until the end of the frame, so the reference and the raw pointers into it
    // are cleared now; otherwise `update_plate` could go on using a plate that is about to be
    // freed.
    plate_.reset();
    balloon_ = nullptr;
    tail_ = nullptr;
    pips_ = {};
    key_.clear();
    if (auto *vignette = vignette_.as<CanvasItem>())
        vignette->set_visible(false);
}

void BossSkillFx::on_event(Source &source, const CombatEvent &event) {
    // Events are ignored while this node is not a direct child of its host.
    if (!host_ || parent() != host_)
        return;
    const std::string_view kind = kind_of(event);
    if (kind == boss_knockback_fx::KINDS[0] || kind == boss_knockback_fx::KINDS[1]) {
        BattleView *battle = battle_for(source);
        const std::optional<Rect2> area = arena();
        // Without an arena an empty rectangle is passed, which makes the callee return without
        // showing anything.
        boss_knockback_fx::on_event(this, kind, battle, area.value_or(Rect2()));
        return;
    }
    const auto *skill = std::get_if<BossSkillEvent>(&event);
    if (!skill)
        return;
    // The warning ends when the skill strikes, even if no burst can be played. If the telegraph is
    // still active, the next `update_plate` builds a new plate.
    drop_plate();
    BattleView *battle = battle_for(source);
    const std::optional<Rect2> area = arena();
    if (battle && area)
        play(*skill, battle, *area);
}

// Picks the sheet and loads it at most once per key. A duel with a companion uses the companion's
// sheet if one is named, otherwise the pattern's own. A named sheet that fails the check gets an
// empty base and is stored as missing, with no fallback to the pattern.
const BossSkillFx::Burst &BossSkillFx::burst_sheet(const BossSkillEvent &skill) {
    const std::string &pattern = skill.pattern_id;
    std::string key = pattern;
    std::string base = sheet_path(pattern);
    if (skill.duel && !skill.duel->companion.empty()) {
        const std::string &sheet = skill.duel->fx_sheet;
        if (!sheet.empty()) {
            key = sheet;
            base = valid_companion_sheet(sheet) ? sheet : std::string();
        }
    }
    if (auto held = bursts_.find(key); held != bursts_.end())
        return held->second;
    Burst burst;
    ResourceCache *cache = tree() ? tree()->service<ResourceCache>() : nullptr;
    if (cache && !base.empty() && cache->exists(base + ".png") && cache->exists(base + ".json")) {
        const std::shared_ptr<const std::string> text = cache->data(base + ".json");
        std::optional<Sheet> sheet =
            text ? boss_knockback_fx::parse_sheet(*text, Vec2(0.5f, 0.5f), BURST_FRAME_MS) : std::nullopt;
        if (sheet && !sheet->frames.empty()) {
            burst.texture = cache->texture(base + ".png");
            burst.sheet = std::move(*sheet);
        }
    }
    // A missing sheet is remembered as missing for the node's life.
    return bursts_.emplace(key, std::move(burst)).first->second;
}

// Returns the new sprite, or null when there is no tree or no usable sheet. The sprite frees
// itself after its last frame, so the pointer must not be kept beyond that.
Control *BossSkillFx::play(const BossSkillEvent &skill, BattleView *battle, const Rect2 &arena) {
    if (!tree())
        return nullptr;
    const Burst &burst = burst_sheet(skill);
    const std::string_view anchor = anchor_for(skill.kind);
    if (!burst.texture || burst.sheet.frames.empty())
        return nullptr;
    const auto *atlas = dynamic_cast<const AtlasBattleView *>(battle);
    const std::string &uid = skill.boss_uid;
    const boss_knockback_fx::SheetFrame &first = burst.sheet.frames.front();
    BurstInputs in;
    in.anchor = anchor;
    // Without an atlas view the boss is taken to stand at the arena's centre, with a body of 30%
    // of its height.
    in.boss = atlas ? atlas->enemy_global_point(uid, Point{}) : arena.center();
    in.body = atlas ? atlas->enemy_body_pixels(uid) : arena.size.y * 0.3;
    in.hero_foot = boss_knockback_fx::hero_foot(battle, arena);
    in.arena = arena;
    in.hud_floor = hud_floor(arena);
    in.aspect = double(first.frame.size.y) / std::max(1.0, double(first.frame.size.x));
    // The vertical pivot is replaced by the ground share, so the sheet's ground row lands on the
    // ground line that `burst_rect` chooses.
    in.pivot = Vec2(first.pivot.x, float(ground_share(burst.sheet)));
    const Rect2 rect = to_local(*this, burst_rect(in));

    auto sprite = std::make_unique<TextureRect>("BossSkillBurst");
    sprite->set_texture(burst.texture);
    sprite->set_region(first.frame);
    sprite->set_ignore_texture_size(true);
    sprite->set_stretch_mode(StretchMode::KeepAspectCentered);
    sprite->set_filter(CanvasItem::FilterMode::Nearest);
    sprite->set_mouse_filter(MouseFilter::Ignore);
    TextureRect *node = add(std::move(sprite));
    node->set_position(rect.position);
    node->set_size(rect.size);
    std::shared_ptr<Tween> frames = tree()->create_tween(*node);
    for (size_t i = 0; i < burst.sheet.frames.size(); ++i) {
        // The region is copied into the callback, so later frames do not depend on the cached
        // sheet. The first frame is already showing and only needs its interval.
        if (i > 0)
            frames->callback([node, region = burst.sheet.frames[i].frame] { node->set_region(region); });
        frames->interval(burst.sheet.frames[i].seconds);
    }
    frames->callback([node] { node->queue_free(); });
    return node;
}
