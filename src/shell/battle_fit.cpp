// Where the fight shows and what it must keep clear: the arena rectangles and heights every battle
// snapshot carries, in the battle view's own units. A missing control gives the empty rectangle or
// 0, and the battle view then lays itself out on its own. Also the battle fit pass with its
// scheduler, which sizes the arena strip for the page and places the battle page's AUTO and QUIT at
// the arena's edges (it never makes a control, and skips the ones that are missing), and the enemy
// the encounter gauges show.

#include "base/big_number.h"
#include "base/format.h"
#include "engine/platform.h"
#include "engine/translation.h"
#include "engine/tree.h"
#include "engine/ui.h"
#include "game/game_state.h"
#include "presentation/atlas_battle_view.h"
#include "presentation/battle_view.h"
#include "shell/main_screen.h"
#include "trials/dungeons.h"
#include "ui/hud_gauges.h"
#include "ui/liquid_orbs/liquid_resource_row.h"

#include <algorithm>
#include <cmath>

namespace {

Rect2 canvas_rect(const Control &c) {
    return Rect2(c.global_position(), c.size());
}

// What the page under the strip keeps of the height the two share: a third, and on a short
// screen (a tablet's canvas, a landscape window) up to the floor while the strip keeps its own
// floor, the height of an expanded panel's strip. An upright canvas shorter than a phone's, a
// tablet's, keeps the taller floor: the page's heading, its tabs and the first rows of its list,
// so the page opens on its content.
constexpr double FIT_PAGE_BODY_SHARE = 1.0 / 3.0;
constexpr double FIT_PAGE_BODY_FLOOR = 160.0;
constexpr double FIT_TABLET_BODY_FLOOR = 480.0;
constexpr double FIT_PHONE_HEIGHT = 1280.0;
constexpr double FIT_STRIP_FLOOR = 100.0;

} // namespace

Rect2 MainScreen::_combat_arena_rect() const {
    if (!_battle)
        return Rect2();
    const Vec2 view = _battle->global_position();
    if (_page_index != ROUTE_BATTLE) {
        if (!_started || !_context_arena)
            return Rect2();
        return Rect2(_context_arena->global_position() - view, _context_arena->size());
    }
    auto *arena = _root_box ? dynamic_cast<Control *>(_root_box->find("CombatArena")) : nullptr;
    auto *host = _root_box ? dynamic_cast<Control *>(_root_box->find("FixedBattleHost")) : nullptr;
    if (!arena || !host)
        return Rect2();
    Rect2 shown = canvas_rect(*arena).intersection(canvas_rect(*host));
    shown.position -= view;
    return shown;
}

// A fight keeps the proportions it had on the battle page while the strip above another page is
// shorter.
Rect2 MainScreen::_combat_reference_arena_rect() const {
    Rect2 r = _combat_arena_rect();
    if (_page_index != ROUTE_BATTLE && !r.empty() && tree())
        r.size.y = tree()->platform().view_size().y * float(_context_body_height_fraction);
    return r;
}

Rect2 MainScreen::_combat_boss_hud_rect() const {
    if (_page_index != ROUTE_BATTLE || !_battle || !_root_box)
        return Rect2();
    auto *arena = dynamic_cast<Control *>(_root_box->find("CombatArena"));
    if (!arena || !arena->find("BattleStageOverlay"))
        return Rect2();
    return Rect2(arena->global_position() - _battle->global_position(),
                 Vec2(std::max(0.0f, arena->size().x - 152.0f), 104.0f));
}

// The lowest line of the boss health bar in an epic boss fight.
double MainScreen::_combat_epic_hud_bottom() const {
    if (_page_index != ROUTE_BATTLE || !_epic_boss_fight() || !_battle || !_root_box)
        return 0.0;
    auto *gauges = dynamic_cast<Control *>(_root_box->find("EncounterGauges"));
    if (!gauges)
        return 0.0;
    // The gauge row's second bar ends at 90 % of its height.
    return gauges->global_position().y + gauges->size().y * 0.90 - _battle->global_position().y;
}

// The top of the lower HUD band an epic boss's feet must stay above.
double MainScreen::_combat_epic_band_top() const {
    if (_combat_epic_hud_bottom() <= 0.0)
        return 0.0;
    std::optional<float> top;
    auto count = [&](const Node *n) {
        auto *c = dynamic_cast<const Control *>(n);
        if (c && c->is_visible_in_tree())
            top = std::min(top.value_or(c->global_position().y), c->global_position().y);
    };
    count(find_child("ChatStrip"));
    if (Node *prompt = find_child("BestGearPrompt"))
        count(prompt->find("AutoDrawer"));
    count(find_child("FamiliarPortrait"));
    if (!top)
        return 0.0;
    return *top - _battle->global_position().y;
}

int64_t MainScreen::_boss_time_remaining() const {
    if (!game())
        return 0;
    const double limit = game()->stage_boss_time_limit();
    return std::max<int64_t>(0, json::saturate_int64(std::ceil(limit - game()->combat().terminal_elapsed)));
}

std::string MainScreen::_focus_number(double value) {
    const double v = std::isfinite(value) ? std::max(0.0, value) : 0.0;
    if (v > 0.0 && v < 0.1)
        return "<0.1";
    if (std::abs(v - std::round(v)) < 1e-9)
        return fill("%d", {std::round(v)});
    return fill("%.1f", {std::floor(v * 10 + 0.000001) / 10});
}

// ---- The enemy the encounter gauges show ----

namespace {} // namespace

std::optional<MainScreen::FightTarget> MainScreen::_fight_target(const Dict &field) {
    if (!game())
        return std::nullopt;
    const CombatState &c = game()->combat();
    const bool boss_mode = json::text(field, "mode") == "boss";
    for (const Enemy &e : c.enemies) {
        if (!e.alive() || !(e.boss || (e.terminal && boss_mode)))
            continue;
        FightTarget target{e, {}};
        // A slain boss kept standing for its fall shows as slain.
        if (e.is_held_for_show())
            target.hp = 0.0;
        return target;
    }
    if (c.mode != FightMode::Dungeon && c.mode != FightMode::Trial && c.mode != FightMode::Advance)
        return std::nullopt;
    double pool_hp = 0.0, pool_max = 0.0;
    const Enemy *lead = nullptr;
    for (const Enemy &e : c.enemies) {
        if (!e.alive())
            continue;
        if (!lead)
            lead = &e;
        const int64_t layers = e.layers.value_or(0);
        const double left = e.layers ? double(std::max<int64_t>(0, layers - 1)) : 0.0;
        const double all = e.layers ? double(std::max<int64_t>(1, layers)) : 1.0;
        const double most = e.max_hp > 0.0 ? e.max_hp : e.hp;
        pool_hp += e.hp + left * most;
        pool_max += most * all;
    }
    if (!lead)
        return std::nullopt;
    FightTarget target{*lead, {}};
    target.hp = pool_hp;
    target.max_hp = std::max(pool_hp, pool_max);
    target.uid = "field_pool";
    if (c.mode == FightMode::Dungeon) {
        const DungeonRun &run = c.dungeon;
        const DungeonKind kind = run.kind;
        if (kind == DungeonKind::Crystal) {
            const dungeons::Dungeon *grove = dungeons::find(*game(), "vigil_grove");
            const int64_t waves = std::max<int64_t>(1, grove && grove->waves ? *grove->waves : 10);
            _wave_run_bar(target, std::clamp<int64_t>(run.wave.value_or(1), 1, waves), waves, pool_hp,
                          pool_max, run);
        } else if (kind == DungeonKind::Training || kind == DungeonKind::Drill) {
            target.caption = translated(*this, "Kills") + " " + BigNumber::short_text(double(run.kills));
        } else if (kind == DungeonKind::Wanted) {
            const int64_t waves = std::max<int64_t>(1, run.waves.value_or(1));
            _wave_run_bar(target, std::clamp<int64_t>(run.wave.value_or(1), 1, waves), waves, pool_hp,
                          pool_max, run);
        }
    }
    return target;
}

void MainScreen::_wave_run_bar(FightTarget &out, int64_t wave, int64_t waves, double pool_hp, double pool_max,
                               const DungeonRun &run) {
    const double left = pool_max > 0.0 ? pool_hp / pool_max : 0.0;
    const double value =
        std::clamp((double(waves - wave) + left) / double(std::max<int64_t>(1, waves)), 0.0, 1.0);
    // The run record is rebuilt for every run; its id, kind, depth and multiplier tell runs apart,
    // and a run seen over before a fighting one is a new run even when they match.
    const std::string stamp = run.id + "|" + std::string(text_of(run.kind)) + "|" +
                              std::to_string(run.level.value_or(1)) + "|" +
                              std::to_string(run.mult.value_or(1));
    const bool over = game() && game()->combat().phase() != FightPhase::Fighting;
    if (wave < _wave_bar_wave || stamp != _wave_bar_run || (_wave_bar_run_over && !over))
        _wave_bar_low = 1.0;
    _wave_bar_run = stamp;
    _wave_bar_wave = wave;
    _wave_bar_run_over = over;
    _wave_bar_low = std::min(_wave_bar_low, value);
    out.hp = _wave_bar_low;
    out.max_hp = 1.0;
    out.caption =
        fill(translated(*this, "WAVE %d/%d"), {wave, waves}) + " · " + BigNumber::short_text(pool_hp);
}

// The gauge row's bars end as far from the screen's right edge as the quit control's right side
// plus 10 is from its left; the row's symbols take the 44 units before the bars.
void MainScreen::_center_gauge_row(Control *row, Control *quit, Control *area) {
    if (!row || !quit || !area || !tree())
        return;
    const float reach = EncounterGauges::SEAL + 6;
    const float left = area->global_position().x;
    const float margin = left + quit->anchor_layout().offsets.right + 10;
    const float width = tree()->platform().view_size().x;
    row->set_anchors(Sides(0, row->anchor_layout().anchors.top, 1, row->anchor_layout().anchors.bottom));
    Sides offsets = row->anchor_layout().offsets;
    offsets.left = margin + reach - left;
    offsets.right = (width - margin) - (left + area->size().x);
    row->set_offsets(offsets);
}

// ---- The battle fit ----

double MainScreen::page_battle_share(int route) {
    if (route == 5 || route == 6)
        return 0.5;
    if (route == 1)
        return 0.44;
    return 0.34;
}

float MainScreen::_touch_target() const {
    const double s = std::max(0.01, double(screen_scale().x));
    return float(std::ceil(48.0 / s));
}

void MainScreen::_schedule_battle_fit() {
    if (_battle_fit_pending || !tree())
        return;
    _battle_fit_pending = true;
    Tree *t = tree();
    const bool spent = t->frame() == _battle_fit_frame && _battle_fit_frame_runs >= BATTLE_FITS_PER_FRAME;
    if (_battle_fit_running || spent)
        t->after_frames(this, 1, [this] {
            if (tree())
                tree()->defer(this, [this] { _battle_fit_run(); });
        });
    else
        t->defer(this, [this] { _battle_fit_run(); });
}

void MainScreen::_battle_fit_run() {
    if (!_battle_fit_pending || !tree())
        return;
    const int64_t frame = tree()->frame();
    if (frame != _battle_fit_frame) {
        _battle_fit_frame = frame;
        _battle_fit_frame_runs = 0;
    }
    if (_battle_fit_frame_runs >= BATTLE_FITS_PER_FRAME) {
        _battle_fit_pending = false;
        _schedule_battle_fit();
        return;
    }
    _battle_fit_pending = false;
    ++_battle_fit_frame_runs;
    ++_battle_fit_count;
    _battle_fit_running = true;
    _fit_battle_layout();
    _battle_fit_running = false;
}

double MainScreen::_context_combat_minimum_height() {
    if (!_started || !_battle || !game())
        return 180.0;
    double top = 87.0;
    if (auto *atlas = dynamic_cast<AtlasBattleView *>(_battle))
        top = std::max(top, atlas->stage_sprite_top_extent(_stage_visual_envelope(game()->combat().stage)));
    const double scale = std::max(1.0, std::floor(_battle->size().x / 320.0));
    double hud_bottom = 220.0;
    if (_context_arena)
        if (auto *quit = dynamic_cast<Control *>(_context_arena->find("PanelQuitEncounter")))
            hud_bottom = std::max(hud_bottom, double(quit->anchor_layout().offsets.bottom));
    const double body = hud_bottom + top * scale + 16.0;
    // The strip above the ground line then holds the HUD, the tallest sprite and a margin.
    return std::ceil(std::max(body + 40.0, body / (1.0 - BattleView::GROUND_GAP_SHARE)));
}

void MainScreen::_fit_battle_layout() {
    if (!tree())
        return;
    if (_resource_orbs)
        _resource_orbs->set_compact(true);
    _fit_header_target();
    const Vec2 viewport = tree()->platform().view_size();
    const bool expanded = _expanded_panel_route >= 0 && _expanded_panel_route == _page_index;
    if (_context_arena) {
        double height;
        if (expanded) {
            height = std::max(100.0, viewport.y * 0.1);
        } else if (_page_index == 2) {
            // Where the chat strip begins on the skills page.
            const double chat = std::round(0.59 * viewport.y - 84.0 * viewport.x / 320.0);
            height =
                std::max(_context_combat_minimum_height(), chat - _context_arena->global_position().y - 6.0);
        } else {
            height = std::floor(viewport.y * page_battle_share(_page_index));
        }
        // Never taller than what the rest of the shell's column leaves the strip and the page,
        // less the page's share of that room.
        if (_root_box && _context_arena->is_visible()) {
            const Sides margins = _safe_area ? _safe_area->margins() : Sides();
            const double body_minimum = _page_body ? _page_body->combined_minimum_size().y : 0.0;
            const double others = _root_box->combined_minimum_size().y -
                                  _context_arena->combined_minimum_size().y - body_minimum;
            const double room = std::max(0.0, viewport.y - margins.top - margins.bottom - others);
            const bool tablet = viewport.y > viewport.x && viewport.y < FIT_PHONE_HEIGHT;
            const double floor = tablet ? FIT_TABLET_BODY_FLOOR : FIT_PAGE_BODY_FLOOR;
            const double body =
                std::max({body_minimum, room * FIT_PAGE_BODY_SHARE, std::min(floor, room - FIT_STRIP_FLOOR)});
            height = std::min(height, std::max(0.0, room - body));
        }
        _context_arena->set_custom_minimum_size({_context_arena->custom_minimum_size().x, float(height)});
        if (auto *atlas = dynamic_cast<AtlasBattleView *>(_battle)) {
            if (_page_index != 2)
                atlas->compact_arena = false;
            else if (!expanded)
                atlas->compact_arena = true;
        }
    }
    if (_page_index != ROUTE_BATTLE || !_root_box)
        return;
    auto *arena = dynamic_cast<Control *>(_root_box->find("CombatArena"));
    auto *host = dynamic_cast<Control *>(_root_box->find("FixedBattleHost"));
    if (!arena || !host)
        return;
    const float target = _touch_target();
    const Vec2 origin = arena->global_position();
    const Rect2 shown = canvas_rect(*arena).intersection(canvas_rect(*host));
    if (auto *automatic = dynamic_cast<Control *>(arena->find_child("AutoSkills"))) {
        automatic->set_custom_minimum_size({target, target});
        const Vec2 need = automatic->combined_minimum_size();
        const float side = std::max({64.0f, target, need.x, need.y});
        automatic->set_custom_minimum_size({side, side});
        const float left = std::max(0.0f, shown.right() - origin.x - side - 6);
        const float top = std::max(0.0f, shown.bottom() - origin.y - side - 6);
        automatic->set_anchors(Sides(0, 0, 0, 0));
        automatic->set_offsets(Sides(left, top, left + side, top + side));
    }
    // A stage plate and an auto-boss toggle grown to finger size push the field gauge down by as
    // much, so the toggle never lies over the plate's boss button.
    auto *plate = dynamic_cast<Control *>(arena->find_child("BattleStageOverlay"));
    auto *field = dynamic_cast<Control *>(arena->find_child("FieldProgress"));
    if (plate && field) {
        auto *toggle = dynamic_cast<Control *>(field->find_child("AutoBossToggle"));
        const Vec2 side = toggle ? toggle->combined_minimum_size() : Vec2(48, 48);
        const float top = FIELD_GAUGE_TOP + std::max(0.0f, plate->size().y - STAGE_PLATE_H) +
                          std::max(0.0f, side.y - 48) / 2;
        Sides o = field->anchor_layout().offsets;
        if (o.top != top) {
            o.top = top;
            o.bottom = top + FIELD_GAUGE_H;
            field->set_offsets(o);
        }
        if (toggle)
            toggle->set_offsets(Sides(6, -side.y / 2, 6 + side.x, side.y / 2));
    }
    if (auto *quit = dynamic_cast<Control *>(arena->find_child("QuitEncounter"))) {
        const float w = std::max(QUIT_W, target), h = std::max(QUIT_SIDE, target);
        quit->set_custom_minimum_size({w, h});
        quit->set_anchors(Sides(0, 0, 0, 0));
        quit->set_offsets(Sides(12, QUIT_TOP, 12 + w, QUIT_TOP + h));
    }
    _snapshot_timer = 1.0;
}

// The menu and profile buttons of the top bar at least a finger wide; the menu button is pushed
// below the unsafe top band.
void MainScreen::_fit_header_target() {
    if (!_root_box || !tree())
        return;
    auto *menu = dynamic_cast<Control *>(_root_box->find("HamburgerMenu"));
    if (!menu)
        return;
    const Platform &platform = tree()->platform();
    double physical = 48.0;
    if (platform.platform_name() == "Android")
        physical = 48.0 * std::max(1.0, platform.screen_density() / 160.0);
    const double s = std::max(0.01, double(screen_scale().x));
    const float side = float(std::max(54.0, std::ceil(physical / s)));
    const float half = side / 2;
    menu->set_custom_minimum_size({side, side});
    float shift = 0;
    if (auto *parent = dynamic_cast<Control *>(menu->parent())) {
        const float centred_top = parent->global_position().y + parent->size().y / 2 - half;
        const float safe_top = _safe_area ? _safe_area->margins().top : 0.0f;
        shift = std::max(0.0f, safe_top - centred_top);
    }
    menu->set_offsets(Sides(-half, -half + shift, half, half + shift));
    if (auto *profile = dynamic_cast<Control *>(_root_box->find("PlayerProfileButton"))) {
        profile->set_custom_minimum_size({side, side});
        profile->set_offsets(Sides(-half, -half, half, half));
    }
}
