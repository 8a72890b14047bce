// The battle view's boss painters: the procedural boss figure with its region-boss aura, the boss
// readout (frame, bar, name and status line) for region and terminal bosses, the query that tells
// inspection tools which bars are up, the telegraph that warns of a boss attack (a sigil picture
// pair when art is configured, else one of ten procedural marks) and the spell effects of skills
// and boss entrances, in the ground pass before the actors and the air pass after them.

#include "presentation/battle_view.h"

#include "base/format.h"
#include "engine/font.h"
#include "engine/resources.h"
#include "engine/text_draw.h"
#include "engine/translation.h"
#include "engine/ui.h"
#include "engine/utf8.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using BV = BattleView;
// Turns the snapshot's boss, telegraph and spell data into rectangles, lines and pictures, with
// the motion taken from _time, a progress value or an effect's age. The boss readout computes its
// texts and health ratio in separate const methods, so the bar and the wording use the same
// figures. Sigil pictures are looked up on first use and remembered, misses included, which keeps
// file checks out of later frames. A spell is offered to both passes and draws in only one of
// them. Low effects reduce the number of pieces, not the timing.
constexpr double BOSS_PI = std::numbers::pi;

// Offsets are in world units from the anchor at the feet, with negative y upward. Pieces are
// painted in array order, so a dark outline has to come before the lighter piece that lies inside
// it.
struct BossPiece {
    float x, y, w, h;
    Color color;
};

// The boss figure relative to its bobbing anchor; it spans 85 units across and 90 up.
constexpr BossPiece BOSS_UPPER[] = {
    // mantle
    {-27, -73, 58, 48, BV::INK},
    {-26, -72, 55, 41, BV::LEATHER.darkened(0.28f)},
    // crown, three tiers narrowing upward
    {-19, -80, 39, 10, BV::INK},
    {-18, -78, 36, 9, BV::IRON.darkened(0.45f)},
    {-12, -83, 24, 7, BV::INK},
    {-10, -82, 19, 7, BV::IRON.darkened(0.15f)},
    {-5, -90, 10, 9, BV::INK},
    {-4, -88, 8, 7, BV::IRON},
    // mantle edges
    {-26, -72, 6, 35, BV::IRON.darkened(0.1f)},
    {24, -71, 5, 35, BV::IRON.darkened(0.45f)},
    // collar
    {-18, -68, 40, 4, BV::LEATHER.lightened(0.13f)},
    // skull
    {-9, -67, 20, 27, BV::INK},
    {-7, -66, 16, 22, BV::BONE_DARK},
    {-5, -64, 12, 10, BV::BONE},
    {-4, -61, 4, 4, BV::INK},
    {3, -61, 3, 4, BV::INK},
    {-3, -60, 2, 2, BV::FIRE},
    {4, -60, 2, 2, BV::FIRE},
    {-2, -52, 8, 3, BV::BONE},
    // spine
    {-1, -45, 3, 33, BV::BONE},
};
// Painted after the ribs, so the belt and arms lie over them; moving a piece between the two
// arrays changes what covers what.
constexpr BossPiece BOSS_LOWER[] = {
    // belt
    {-30, -38, 62, 8, BV::INK},
    {-29, -37, 60, 5, BV::IRON.darkened(0.25f)},
    {-29, -37, 56, 1, BV::IRON},
    // left arm
    {-33, -65, 11, 16, BV::BONE_DARK},
    {-36, -52, 7, 24, BV::INK},
    {-35, -52, 5, 22, BV::BONE},
    {-41, -31, 13, 10, BV::INK},
    {-40, -30, 10, 5, BV::BONE},
    {-42, -26, 3, 10, BV::BONE_DARK},
    {-37, -26, 3, 13, BV::BONE_DARK},
    {-32, -26, 3, 8, BV::BONE_DARK},
    // right arm
    {26, -62, 9, 16, BV::BONE_DARK},
    {32, -48, 6, 24, BV::INK},
    {32, -47, 4, 21, BV::BONE},
    {28, -28, 15, 8, BV::BONE_DARK},
    {29, -27, 12, 3, BV::BONE},
    // legs
    {-19, -19, 10, 16, BV::INK},
    {-18, -19, 6, 15, BV::BONE_DARK},
    {12, -19, 10, 16, BV::INK},
    {14, -19, 6, 15, BV::BONE_DARK},
    // feet
    {-24, -4, 16, 4, BV::INK},
    {-23, -3, 13, 2, BV::IRON},
    {11, -4, 16, 4, BV::INK},
    {12, -3, 13, 2, BV::IRON},
    // cracks
    {14, -71, 3, 18, BV::INK},
    {17, -53, 3, 14, BV::INK},
};

constexpr Color BOSS_TROUGH = Color::bytes(0x35, 0x2b, 0x32);
constexpr Color TELEGRAPH_DARK{0.055f, 0.025f, 0.025f, 0.94f};

// Rounds down before converting, and the saturating conversion keeps very large times within the
// integer range. Callers take the result modulo 2 to flip between two poses.
int64_t boss_step(double value) {
    return json::saturate_int64(std::floor(value));
}

// A boss id names a picture file only when it is a plain name.
bool plain_id(std::string_view id) {
    // Dots and slashes are refused, so the id stays a single file name inside the path that
    // _boss_sigil builds. An empty id or one over 64 characters fails as well.
    return !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-';
    });
}

// Strips spaces only, not tabs or line breaks, and a line of nothing but spaces becomes empty.
std::string trimmed(std::string_view s) {
    const size_t a = s.find_first_not_of(' ');
    if (a == std::string_view::npos)
        return {};
    const size_t b = s.find_last_not_of(' ');
    return std::string(s.substr(a, b - a + 1));
}

} // namespace

// Without a UI or a translation service the text itself is returned, so the readout still has
// wording.
std::string BattleView::_tr(std::string_view text) const {
    UiContext *u = ui();
    TranslationService *tr = u ? u->translations() : nullptr;
    return tr ? tr->tr(text) : std::string(text);
}

void BattleView::_draw_boss(Vec2 foot, const SnapshotEnemy &entry) {
    const Enemy &e = entry.enemy;
    // Lifts the figure by one unit during every other half second. The aura and shadow use foot
    // instead, so they stay on the ground while the body bobs.
    const Vec2 p = foot - Vec2(0.0f, float(boss_step(_time * 2.0) % 2));
    if (_is_region_boss(entry)) {
        // The floor of 1 under the maximum avoids a division by zero, and the clamp keeps
        // overhealed or negative health within 0 to 1.
        const double ratio = std::clamp(e.hp / std::max(1.0, e.max_hp), 0.0, 1.0);
        const bool critical = ratio <= 0.3;
        const float u = float(0.5 + 0.5 * std::sin(3.0 * _time));
        // Below the critical mark the aura turns reddish and its opacity pulses between 0.3 and
        // 0.45; above it the opacity is fixed.
        const Color aura =
            critical ? Color(0.57f, 0.3f, 0.25f, 0.3f + 0.15f * u) : Color(0.48f, 0.51f, 0.4f, 0.22f);
        _ellipse_ring(foot, 43.0, aura, 0.26);
        if (critical) {
            const int count = _snapshot.low_effects ? 2 : 4;
            for (int k = 0; k < count; ++k) {
                const double theta = 2.0 * BOSS_PI * k / count;
                // Radii 39 and 10 follow the flattened ring just inside its edge. With four marks
                // they sit at quarter turns, and floor(2u) lifts them by up to two units with the
                // pulse.
                const Vec2 at = foot + Vec2(float(39.0 * std::cos(theta)), float(10.0 * std::sin(theta)));
                _r(at, -1.0f, -6.0f - std::floor(2.0f * u), 2.0f, 5.0f, aura);
            }
        }
    }
    _ground_shadow(foot, 75, 19);
    for (const BossPiece &piece : BOSS_UPPER)
        _r(p, piece.x, piece.y, piece.w, piece.h, piece.color);
    // Each rib sits 6 units lower and is 2 wider than the last while starting 1 further left, so
    // all share a centre: the first dark bar spans -11 to 14, the fourth -14 to 17.
    for (int k = 0; k < 4; ++k) {
        const float f = float(k);
        _r(p, -11.0f - f, -39.0f + 6.0f * f, 25.0f + 2.0f * f, 3.0f, BONE_DARK);
        _r(p, -9.0f - f, -40.0f + 6.0f * f, 20.0f + 2.0f * f, 2.0f, BONE);
    }
    for (const BossPiece &piece : BOSS_LOWER)
        _r(p, piece.x, piece.y, piece.w, piece.h, piece.color);
}

void BattleView::_draw_region_boss_bar() {
    if (_region_boss)
        _draw_boss_readout(*_region_boss, true);
}

void BattleView::_draw_terminal_boss_bar() {
    if (_terminal_boss)
        _draw_boss_readout(*_terminal_boss, false);
}

void BattleView::_draw_boss_readout(const SnapshotEnemy &entry, bool region_boss) {
    // The battle page draws its own encounter HUD; other hosts get this readout.
    if (_snapshot.custom_encounter_hud || !_canvas)
        return;
    const Enemy &e = entry.enemy;
    const Vec2 o = _boss_panel_origin();
    const float panel = _boss_panel_width();
    // The bar is 38 units narrower than the panel; _boss_readout_text uses the same figure to fit
    // its lines. A panel of 238 gives a bar of 200, which is a span of 600 pixels at scale 3.
    const float fill_width = panel - 38.0f;
    const float s = float(_scale);
    const float span = fill_width * s;
    const double ratio = _boss_readout_ratio(e, region_boss);
    const Color bar = ratio > 0.3 ? BLOOD.lightened(0.12f) : FIRE.blended(BLOOD, 0.55f);

    if (!_boss_frame_loaded) {
        // Set before the lookup, so absent art is searched for once and not on every frame.
        _boss_frame_loaded = true;
        if (ResourceCache *files = _files(); files && files->exists(BOSS_FRAME_ART))
            _boss_frame = files->texture(BOSS_FRAME_ART);
    }
    // No stated stand-in for the frame: without it the bar, runes and texts still show.
    if (_boss_frame)
        _canvas->draw_texture_rect(_boss_frame, Rect2(o + Vec2(19.0f, 5.0f), Vec2(panel, 48.0f)));
    _ground_rune(o + Vec2(28.0f, 30.0f), BONE_DARK, 6);
    _ground_rune(o + Vec2(panel + 9.0f, 30.0f), BONE_DARK, 6);
    // One unit larger than the trough on each side, which leaves a dark border around it.
    _r(o, 37.0f, 26.0f, fill_width + 2.0f, 9.0f, INK);
    _r(o, 38.0f, 27.0f, fill_width, 7.0f, BOSS_TROUGH);
    // Rounded down to whole units: a bar of 200 at ratio 0.337 fills 67.
    const float filled = std::floor(fill_width * float(ratio));
    _r(o, 38.0f, 27.0f, filled, 7.0f, bar);
    _r(o, 38.0f, 27.0f, filled, 1.0f, bar.lightened(0.28f));

    UiContext *u = ui();
    TextRenderer *text = u ? u->text() : nullptr;
    const FontRef font = _label_font();
    // By this point the bar is already painted, so a missing font or text renderer costs only the
    // two lines of text.
    if (!text || !font)
        return;
    const BossReadoutText lines = _boss_readout_text(entry, region_boss);
    const bool warned = _snapshot.boss_telegraph.active;
    // The texts are placed in screen pixels, with origin and scale worked into their positions, so
    // the world transform is lifted here and must be restored after the last line.
    const Transform2D world = _canvas->transform();
    _canvas->reset_transform();
    const Vec2 name_at = _origin + (o + Vec2(38.0f, 22.0f)) * s;
    const Vec2 status_at = _origin + (o + Vec2(38.0f, 46.0f)) * s;
    auto centred = [&](const std::string &line, Vec2 at, int size) {
        // Centres the line over the bar and floors x, so the glyphs start on a whole pixel.
        return Vec2(std::floor(at.x + (span - font->string_width(line, size)) / 2.0f), at.y);
    };
    TextPaint shadow;
    shadow.color = INK;
    TextPaint lit;
    lit.color = BONE.lightened(0.12f);
    const Vec2 title_at = centred(lines.name, name_at, lines.name_size);
    // The dark copy, one pixel right and down, must be drawn before the light one or it would
    // cover it.
    text->draw_text(*_canvas, *font, lines.name, title_at + Vec2(1.0f, 1.0f), lines.name_size, shadow);
    text->draw_text(*_canvas, *font, lines.name, title_at, lines.name_size, lit);
    TextPaint status_paint;
    status_paint.color = warned ? FIRE.lightened(0.3f) : BONE.lightened(0.18f);
    text->draw_text(*_canvas, *font, lines.status, centred(lines.status, status_at, lines.status_size),
                    lines.status_size, status_paint);
    _canvas->set_transform(world);
}

FontRef BattleView::_label_font() const {
    UiContext *u = ui();
    if (!u)
        return nullptr;
    // The theme's label font comes first and the UI's default second. The result is null without a
    // UI, which callers have to allow for.
    FontRef font = u->theme().font("Label", "font");
    return font ? font : u->default_font();
}

double BattleView::_boss_readout_ratio(const Enemy &e, bool region_boss) const {
    // Used for both the bar's length and the health text, so the two cannot disagree. Region
    // bosses take the view's own ratio, terminal bosses the enemy's hit points.
    return region_boss ? _boss_health_ratio() : std::clamp(e.hp / std::max(1.0, e.max_hp), 0.0, 1.0);
}

BattleView::BossReadoutText BattleView::_boss_readout_text(const SnapshotEnemy &entry,
                                                           bool region_boss) const {
    const Enemy &e = entry.enemy;
    BossReadoutText out;
    // Grows with the view but never drops below 32: scale 2 would give 30 and is raised to 32,
    // while scale 3 gives 45.
    out.name_size = std::max(32, int(std::floor(15.0 * _scale)));
    out.status_size = std::max(32, int(std::floor(12.0 * _scale)));
    const float span = (_boss_panel_width() - 38.0f) * float(_scale);
    const FontRef font = _label_font();
    auto fitted = [&](std::string line, int size) {
        // Each cut drops two characters and puts the ellipsis back: one character fewer each time.
        while (font && utf8_length(line) > 1 && font->string_width(line, size) > span)
            line = trimmed(truncate_chars(line, utf8_length(line) - 2)) + "\u2026";
        return line;
    };
    // The fight's enemy carries one name, already in English.
    const std::string name = e.name.empty() ? "Boss" : e.name;
    // A stage of zero or less is shown as 1, and the two-digit format turns 3 into 03.
    const int64_t stage = _snapshot.stage > 0 ? _snapshot.stage : 1;
    out.name = fitted(fill("%02d · %s", {stage, name}), out.name_size);
    const std::string seconds = fill(_tr("%d s"), {_snapshot.boss_time_remaining});
    // During a telegraph the mark takes the place of the health figure, so 12 seconds left reads
    // "12 s · !".
    const std::string status = _snapshot.boss_telegraph.active
                                   ? seconds + " · !"
                                   : _boss_health_text(_boss_readout_ratio(e, region_boss)) + " · " + seconds;
    out.status = fitted(status, out.status_size);
    return out;
}

Dict BattleView::terminal_presentation_state() const {
    // Name and kind are reported whenever a terminal boss exists, while the two counts also need
    // the matching readout to be visible.
    return Dict{
        {"name", _terminal_boss ? _terminal_boss->enemy.name : std::string()},
        {"kind", _terminal_boss ? std::string(text_of(_terminal_boss->enemy.terminal_kind)) : std::string()},
        {"bar_count", _terminal_boss && _boss_hud_visible(false) ? 1 : 0},
        {"region_bar_count", _region_boss && _boss_hud_visible(true) ? 1 : 0}};
}

void BattleView::_load_telegraph_sigils() {
    if (_telegraph_sigils_loaded)
        return;
    // Marked as loaded before the document is checked, so a missing, broken or disabled one is not
    // read again on later calls.
    _telegraph_sigils_loaded = true;
    ResourceCache *files = _files();
    if (!files || !files->exists(SIGIL_DOCUMENT))
        return;
    const std::shared_ptr<const std::string> bytes = files->data(SIGIL_DOCUMENT);
    if (!bytes)
        return;
    const json::Parsed parsed = json::parse_object(*bytes);
    if (!parsed.ok())
        return;
    // Refers into parsed, which therefore has to outlive the loop below.
    const Dict &doc = parsed.value.get_object();
    if (!json::flag(doc, "enabled"))
        return;
    // A size that is no positive number keeps the default rather than drawing a picture inside out.
    auto positive = [&](const char *key, double fallback) {
        const double v = json::num(doc, key, fallback);
        return std::isfinite(v) && v > 0.0 ? float(v) : float(fallback);
    };
    const float width = positive("width", 72.0);
    const float flatten = positive("flatten", 0.3);
    for (const auto &[style, path] : json::rec(doc, "styles")) {
        if (!path.is_string())
            continue;
        // An entry that is not text, or whose file is absent, is skipped without dropping the
        // others; _telegraph_sigil then falls back to the generic picture for that style.
        const std::string_view file(path.get_string());
        if (!files->exists(file))
            continue;
        if (TextureRef texture = files->texture(file))
            _telegraph_sigils[std::string(style)] = SigilEntry{texture, width, flatten};
    }
}

BattleView::SigilEntry BattleView::_telegraph_sigil(const std::string &style) {
    _load_telegraph_sigils();
    if (auto it = _telegraph_sigils.find(style); it != _telegraph_sigils.end())
        return it->second;
    if (auto it = _telegraph_sigils.find("generic"); it != _telegraph_sigils.end())
        return it->second;
    // An empty entry tests as false, which tells _draw_telegraph to use the procedural marks.
    return {};
}

BattleView::SigilEntry BattleView::_boss_sigil(const std::string &boss_id) {
    if (boss_id.empty())
        return {};
    if (auto it = _boss_sigils.find(boss_id); it != _boss_sigils.end())
        return it->second;
    SigilEntry entry;
    ResourceCache *files = _files();
    const std::string path = fill("assets/presentation/boss_fx/sigils/%s.png", {boss_id});
    if (files && plain_id(boss_id) && files->exists(path)) {
        // The styles must be loaded first, because a boss picture borrows its width and flattening
        // from the generic entry. Without that entry it is 96 wide and 96 x 0.34 = 32.64 high.
        _load_telegraph_sigils();
        const auto generic = _telegraph_sigils.find("generic");
        const bool has_generic = generic != _telegraph_sigils.end();
        entry = SigilEntry{files->texture(path), has_generic ? generic->second.width : 96.0f,
                           has_generic ? generic->second.flatten : 0.34f};
    }
    // Stored even when no picture was found, so an id without art costs one file check and not one
    // per frame.
    _boss_sigils[boss_id] = entry;
    return entry;
}

void BattleView::_draw_telegraph(Vec2 anchor, double progress) {
    Canvas *canvas = _target();
    if (!canvas)
        return;
    const BossTelegraph &telegraph = _snapshot.boss_telegraph;
    // An empty style selects the bell ring, whereas an unknown name reaches the rune at the end of
    // the chain.
    const std::string style = telegraph.telegraph_style.empty() ? "bell_collapse" : telegraph.telegraph_style;
    const double t = std::clamp(progress, 0.0, 1.0);
    // A companion's duel never borrows the boss's own pictures.
    SigilEntry sigil;
    // The boss's own picture is preferred and the picture for the style comes second. For a
    // companion both are left out and the marks are drawn.
    if (telegraph.companion.empty()) {
        sigil = _boss_sigil(telegraph.boss_id);
        if (!sigil)
            sigil = _telegraph_sigil(style);
    }
    if (sigil) {
        // The height is the width times the flattening, so 72 at 0.3 gives 21.6 and the picture
        // looks laid on the ground.
        const Vec2 size(sigil.width, sigil.width * sigil.flatten);
        // Swings between 0.55 and 1, and the rate factor rises from 4 to 10 as the attack nears.
        const float glow = float(0.55 + 0.45 * std::abs(std::sin(_time * (4.0 + 6.0 * t))));
        canvas->draw_texture_rect(sigil.texture, Rect2(anchor - size / 2.0f, size),
                                  Color(1.5f, 1.35f, 1.25f, float(0.6 + 0.4 * t) * glow));
        // The inner copy grows with progress, from a fifth of the full size until it meets the
        // outer one at t = 1; at 0.5 a picture 72 wide has an inner copy of 36.
        const Vec2 inner = size * float(std::max(0.2, t));
        canvas->draw_texture_rect(sigil.texture, Rect2(anchor - inner / 2.0f, inner),
                                  Color(2.0f, 1.6f, 1.2f, float(0.5 + 0.5 * t)));
        return;
    }
    const Color c = FIRE.blended(BLOOD.lightened(0.18f), float(t));
    // Alternates between 0 and 1 eight times a second and gives several of the marks their
    // flicker.
    const float k = float(boss_step(_time * 8.0) % 2);
    const float pr = float(progress);
    // Floors to whole units so that thin lines keep even edges.
    auto at = [&](float x, float y) { return (anchor + Vec2(x, y)).floor(); };
    auto line = [&](float x0, float y0, float x1, float y1, Color color, float width) {
        canvas->draw_line(at(x0, y0), at(x1, y1), color, width);
    };
    if (style == "bell_collapse") {
        const int n = _snapshot.low_effects ? 12 : 24;
        std::vector<Vec2> ring;
        ring.reserve(size_t(n) + 1);
        // Runs to n inclusive, because the last point repeats the first and closes the ring.
        for (int i = 0; i <= n; ++i) {
            const double theta = 2.0 * BOSS_PI * i / n;
            ring.push_back(at(float(32.0 * std::cos(theta)), float(7.04 * std::sin(theta))));
        }
        canvas->draw_polyline(ring, TELEGRAPH_DARK, 5.0f);
        canvas->draw_polyline(ring, Color(0.76f, 0.43f, 0.31f, 0.92f), 2.0f);
        // Ticks appear in turn around the ring as the time runs down: t = 0 shows one, t = 0.5
        // shows 13 and t = 1 all 24.
        for (int i = 0; i < 24 && double(i) / 24.0 <= t; ++i) {
            const double theta = 2.0 * BOSS_PI * i / 24.0;
            const Vec2 q = anchor + Vec2(float(31.0 * std::cos(theta)), float(6.6 * std::sin(theta)));
            const Vec2 end = q + Vec2(float(3.0 * std::cos(theta)), float(0.75 * std::sin(theta)));
            canvas->draw_line(q.floor(), end.floor(), TELEGRAPH_DARK, 4.0f);
            canvas->draw_line(q.floor(), end.floor(), Color(0.8f, 0.61f, 0.43f, 0.94f), 2.0f);
        }
        // This style leaves here, so it gets neither the warning sign nor the row of cells that
        // the other marks share below.
        return;
    }
    if (style == "reed_snare") {
        _ellipse_ring(anchor, 34.0, BONE, 0.24);
        for (int i = 0; i < 5; ++i) {
            const float x = float(-28 + 14 * i);
            const Vec2 reed[] = {at(x, 5.0f), at(x - 4.0f, -4.0f), at(x + 2.0f, -12.0f - 2.0f * k)};
            canvas->draw_polyline(reed, MOSS.lightened(0.5f), 2.0f);
        }
    } else if (style == "root_shroud") {
        for (int i = 0; i < 3; ++i) {
            const float x = float(-21 + 21 * i);
            const Vec2 arch[] = {at(x - 10.0f, 7.0f), at(x - 7.0f, -12.0f), at(x, -19.0f),
                                 at(x + 7.0f, -12.0f), at(x + 10.0f, 7.0f)};
            canvas->draw_polyline(arch, BONE, 2.0f);
        }
        line(-31.0f, 7.0f, 31.0f, 7.0f, MOSS.lightened(0.45f), 2.0f);
    } else if (style == "stone_ram") {
        for (int i = 0; i < 3; ++i) {
            // The chevrons point left and slide 9 units toward the anchor over the full progress,
            // the nearest going from 18 to 9.
            const float x = 18.0f + 12.0f * float(i) - 9.0f * pr;
            line(x + 7.0f, -5.0f, x, 0.0f, c, 2.0f);
            line(x, 0.0f, x + 7.0f, 5.0f, c, 2.0f);
        }
        line(-24.0f, 8.0f, 52.0f, 8.0f, c, 2.0f);
    } else if (style == "stone_seal") {
        canvas->draw_rect(Rect2(at(-29.0f, -9.0f), Vec2(58.0f, 20.0f)), c, false, 2.0f);
        line(-21.0f, -5.0f, 21.0f, 7.0f, BONE, 1.0f);
        line(-21.0f, 7.0f, 21.0f, -5.0f, BONE, 1.0f);
    } else if (style == "bone_volley") {
        for (int i = 0; i < 3; ++i) {
            const float y = float(-9 + 8 * i);
            // The bolts close in from 34 to 7 units right of the anchor as progress goes from 0 to
            // 1.
            const float x = 34.0f - 27.0f * pr;
            line(x, y, x + 18.0f, y, BONE, 2.0f);
            line(x, y, x + 5.0f, y - 3.0f, c, 2.0f);
            line(x, y, x + 5.0f, y + 3.0f, c, 2.0f);
        }
        _ellipse_ring(anchor, 27.0, c, 0.3);
    } else if (style == "bone_standard") {
        _ellipse_ring(anchor, 32.0, c, 0.3);
        for (int i = 0; i < 3; ++i)
            _r(anchor, float(-17 + 16 * i), -17.0f, 3.0f, 22.0f, BONE);
        _r(anchor, -19.0f, 2.0f, 39.0f, 3.0f, c);
    } else if (style == "iron_lament") {
        _ellipse_ring(anchor, 31.0, c, 0.25);
        for (int i = 0; i < 5; ++i) {
            const float x = float(-26 + 13 * i);
            const Vec2 peak[] = {at(x, 2.0f), at(x + 5.0f, -7.0f - 2.0f * k), at(x + 10.0f, 2.0f)};
            canvas->draw_polyline(peak, c, 2.0f);
        }
    } else if (style == "iron_litany") {
        for (int i = 0; i < 3; ++i) {
            const float x = float(-22 + 22 * i);
            _ellipse_ring(anchor + Vec2(x, 0.0f), 9.0 + k, ICE, 0.5);
            line(x, -7.0f, x, 7.0f, ICE, 1.0f);
        }
    } else if (style == "broken_lullaby") {
        _ellipse_ring(anchor, 34.0, c, 0.25);
        for (int i = 0; i < 9; ++i) {
            // Adding the index to the phase makes neighbouring notes lag one another, so the row
            // moves as a wave; truncation keeps the steps whole.
            const float w = float(std::trunc(3.0 * std::sin(i + 3.0 * _time)));
            _r(anchor, float(-32 + 8 * i), -12.0f + w, 3.0f, 3.0f, BONE);
        }
    } else {
        // Any style without a branch of its own ends here, so a new name still produces a visible
        // warning.
        _ground_rune(anchor, c, int(38.0f + 2.0f * k));
    }
    // A tall bar and a short block below it with a gap between, which read together as an
    // exclamation mark.
    _r(anchor, -2.0f, -9.0f, 4.0f, 8.0f, c);
    _r(anchor, -2.0f, 2.0f, 4.0f, 3.0f, c);
    // Seven cells fill from the left. At progress 0.5 the first four are lit, since 3/7 is below
    // it and 4/7 is not; at 0 none are.
    for (int i = 0; i < 7; ++i)
        _r(anchor, float(-28 + 8 * i), 17.0f, 6.0f, 2.0f, double(i) / 7.0 < progress ? c : c.darkened(0.7f));
}

Vec2 BattleView::_spell_target_offset(const SpellEffect &spell, Vec2 offset) const {
    // Stretches an offset with the target's body, so a hit meant for the chest also lands there on
    // a larger figure.
    return offset * float(spell.target_body_scale);
}

Vec2 BattleView::_spell_target_position(const SpellEffect &spell) const {
    // A stored final position comes first, with the camera and lane offset recorded alongside it.
    // Next comes the target's current drawn position, and last the point held in the spell.
    if (spell.target_final)
        return spell.target_final->position +
               _camera_shift(spell.target_final->camera, spell.target_final->lane_offset);
    const std::string key = "enemy:" + spell.target_uid;
    if (!spell.target_uid.empty() && _visual_positions.contains(key))
        return _render_position(key, spell.target);
    return spell.target + _camera_shift(spell.camera, spell.lane_offset);
}

namespace {

bool ground_effect(std::string_view id) {
    // This list decides the pass for each effect. An id missing from it is drawn in the air pass,
    // over the actors.
    return id == "skill_03" || id == "skill_05" || id == "skill_06" || id == "boss_entrance";
}

} // namespace

void BattleView::_draw_spell(const SpellEffect &spell, bool ground_pass) {
    Canvas *canvas = _target();
    // Both passes may offer the same spell; comparing its kind with the pass lets exactly one of
    // them draw it.
    if (!canvas || ground_effect(spell.id) != ground_pass)
        return;
    const bool low = _snapshot.low_effects;
    // A duration of zero counts as finished, which gives a strength of 0 below and avoids the
    // division.
    const double p = spell.duration > 0.0 ? std::clamp(spell.age / spell.duration, 0.0, 1.0) : 1.0;
    // Full strength for three quarters of the effect, then fading out.
    const float f = float(std::min(1.0, 4.0 * (1.0 - p)));
    const Vec2 a = spell.position + _camera_shift(spell.camera, spell.lane_offset);
    const Vec2 b = _spell_target_position(spell);
    const double age = spell.age;
    auto rect = [&](Vec2 at, float x, float y, float w, float h, Color color) { _r(at, x, y, w, h, color); };

    if (spell.id == "boss_entrance") {
        // Follows the entering boss through its key, with the shifted cast position passed along
        // as the other point. The ring widens from 18 to 54.
        const Vec2 centre = _render_position(spell.target_key, a);
        _ellipse_ring(centre, 18.0 + 36.0 * p, Color(0.66f, 0.61f, 0.43f, 0.72f * f), 0.3);
        _ground_rune(centre, Color(0.39f, 0.31f, 0.27f, 0.65f * f), int(std::floor(24.0 + 16.0 * p)));
    } else if (spell.id == "skill_morvane_arc") {
        const Vec2 centre = a + _body_offset(Vec2(10.0f, -25.0f));
        // Opens from 22 to 52 within the first third of the effect and then holds that radius
        // while it fades.
        const float radius = float(22.0 + 30.0 * std::min(3.0 * p, 1.0));
        const int points = low ? 10 : 20;
        canvas->draw_arc(centre, radius, -1.05f, 1.05f, points, FIRE.with_alpha(0.8f * f), 6.0f);
        canvas->draw_arc(centre, radius - 2.0f, -0.95f, 0.95f, points, BONE.lightened(0.25f).with_alpha(f),
                         1.5f);
    } else if (spell.id == "skill_01") {
        const bool ice = spell.element == "ice";
        const Color bolt = (ice ? ICE : FIRE).with_alpha(f);
        const Vec2 s = a + _body_offset(Vec2(16.0f, -32.0f));
        const Vec2 e = b + _spell_target_offset(spell, Vec2(0.0f, -28.0f));
        // The bolt flies for 0.32 seconds whatever the distance, so it moves faster toward far
        // targets; after that the impact is drawn.
        if (age < 0.32) {
            const float tau = float(age / 0.32);
            const Vec2 tip = (s + (e - s) * tau).floor();
            const Vec2 gap = e - s;
            // A bolt with nowhere to go points forward.
            const Vec2 d =
                gap.length_squared() < 1e-6f ? Vec2(1.0f, 0.0f) : gap / std::sqrt(gap.length_squared());
            // Perpendicular to the flight direction, used to spread the two rear corners of the
            // arrowhead.
            const Vec2 n(-d.y, d.x);
            const Vec2 head[] = {(tip + d * 7.0f).floor(), (tip - d * 5.0f + n * 3.0f).floor(),
                                 (tip - d * 5.0f - n * 3.0f).floor()};
            canvas->draw_colored_polygon(head, bolt);
            rect(tip, -1.0f, -1.0f, 3.0f, 2.0f, BONE.lightened(0.2f));
            const int dots = low ? 2 : 4;
            for (int j = 0; j < dots; ++j) {
                // Each dot trails the tip by a further 0.05 of the path and is held at the start:
                // at tau = 0.12 the first two sit at 0.07 and 0.02 and the rest at 0.
                const Vec2 dot = (s + (e - s) * std::max(0.0f, tau - 0.05f * float(j + 1))).floor();
                rect(dot, -1.0f, -1.0f, 2.0f, 2.0f, bolt.darkened(0.12f * float(j)));
            }
        } else {
            // Counts from the moment of impact and reaches 1 after another 0.4 seconds, by which
            // time the ring has grown from 5 to 17.
            const float iota = float((age - 0.32) / 0.4);
            _ellipse_ring(e, 5.0 + 12.0 * iota, bolt, 0.8);
            const int shards = low ? 4 : 7;
            for (int j = 0; j < shards; ++j) {
                const double phi = 2.0 * BOSS_PI * j / shards;
                const Vec2 at = e + Vec2(float(std::cos(phi)), float(std::sin(phi))) * (7.0f + 14.0f * iota);
                rect(at, -1.0f, -2.0f, 2.0f, ice ? 3.0f : 2.0f, bolt);
            }
            // Only the non-ice bolt leaves these two upright flames, set from the target's
            // position itself and not from the scaled hit point.
            if (!ice) {
                rect(b, -4.0f, -18.0f, 2.0f, 4.0f, bolt);
                rect(b, 3.0f, -22.0f, 2.0f, 5.0f, bolt);
            }
        }
    } else if (spell.id == "skill_19") {
        const Vec2 centre = a + _body_offset(Vec2(12.0f, -28.0f));
        const double sweep = std::min(1.0, age / 0.24);
        Vec2 arc[7];
        for (int j = 0; j < 7; ++j) {
            // The arc starts at -1 radian and extends to 1.2 once the sweep is complete; halfway,
            // at 0.12 seconds, its end is at 0.1. The seven points are spread over whatever has
            // been swept.
            const double alpha = -1.0 + 2.2 * sweep * j / 6.0;
            arc[j] = (centre + Vec2(float(25.0 * std::cos(alpha)), float(25.0 * std::sin(alpha)))).floor();
        }
        canvas->draw_polyline(arc, Color(0.77f, 0.75f, 0.62f, f), 2.0f);
        // The two cuts appear on the target when the swing is half done, so the hit seems to
        // follow from the blade.
        if (age >= 0.12) {
            const Vec2 h = b + _spell_target_offset(spell, Vec2(0.0f, -26.0f));
            canvas->draw_line((h + Vec2(-8.0f, -11.0f)).floor(), (h + Vec2(8.0f, 11.0f)).floor(),
                              Color(0.95f, 0.68f, 0.36f, f), 2.0f);
            canvas->draw_line((h + Vec2(-8.0f, 3.0f)).floor(), (h + Vec2(8.0f, -3.0f)).floor(),
                              Color(0.69f, 0.32f, 0.27f, f), 1.0f);
        }
    } else if (spell.id == "skill_04") {
        const Color silver(0.76f, 0.85f, 0.84f, f);
        // Both ends take their height from the target, so the streak stays level even when the
        // caster stands higher or lower.
        const float y = std::floor(b.y + _spell_target_offset(spell, Vec2(0.0f, -27.0f)).y);
        const Vec2 end(b.x + 15.0f, y);
        canvas->draw_line(Vec2(a.x + 12.0f, y).floor(), end.floor(), silver, 1.0f);
        rect(end, -6.0f, -1.0f, 10.0f, 3.0f, silver);
        const Vec2 hit = b + _spell_target_offset(spell, Vec2(0.0f, -28.0f));
        for (int j = 0; j < 4; ++j) {
            // Four sparks at quarter turns, tilted by 0.3 radians so they avoid the axes, move
            // outward from 10 to 25 units.
            const double angle = 0.3 + j * BOSS_PI / 2.0;
            const Vec2 at =
                hit + Vec2(float(std::cos(angle)), float(std::sin(angle))) * float(10.0 + 15.0 * p);
            rect(at, -2.0f, -1.0f, 4.0f, 2.0f, silver);
        }
    } else if (spell.id == "skill_05") {
        const double r = 12.0 + 31.0 * p;
        _ellipse_ring(a, r, Color(0.5f, 0.73f, 0.49f, f), 0.38);
        _ellipse_ring(a, std::max(2.0, r - 6.0), Color(0.85f, 0.87f, 0.7f, 0.8f * f), 0.38);
        const int streaks = low ? 3 : 6;
        for (int j = 0; j < streaks; ++j) {
            const double phi = 2.0 * BOSS_PI * j / streaks;
            // Uses the same 0.38 flattening as the rings, so the streaks stay on the outer ring as
            // it widens from 12 to 43.
            const Vec2 at = a + Vec2(float(r * std::cos(phi)), float(0.38 * r * std::sin(phi)));
            rect(at, -1.0f, -4.0f, 2.0f, 7.0f, Color(0.85f, 0.87f, 0.7f, f));
        }
    } else if (spell.id == "skill_06") {
        const Vec2 portal = a + _minion_offset();
        // The portal opens and closes again: the radius is 10 at the start, 22 at the midpoint and
        // 10 at the end.
        const double rho = 10.0 + 12.0 * std::sin(BOSS_PI * p);
        Vec2 disc[12];
        for (int j = 0; j < 12; ++j) {
            const double phi = 2.0 * BOSS_PI * j / 12.0;
            disc[j] = (portal + Vec2(float(rho * std::cos(phi)), float(0.38 * rho * std::sin(phi)))).floor();
        }
        canvas->draw_colored_polygon(disc, Color(0.11f, 0.13f, 0.18f, 0.85f * f));
        _ellipse_ring(portal, rho, Color(0.47f, 0.56f, 0.42f, f), 0.4);
        const int wisps = low ? 1 : 3;
        for (int j = 0; j < wisps; ++j) {
            // Three wisps start 6 units apart, sway with a phase shifted by their index and rise
            // 26 units over the effect. With low effects only the leftmost is drawn.
            const Vec2 at = portal + Vec2(float(6.0 * (j - 1) + 2.0 * std::sin(2.0 * BOSS_PI * p + j)),
                                          float(-26.0 * p - 4.0));
            rect(at, 0.0f, -5.0f, 2.0f, 7.0f, Color(0.47f, 0.61f, 0.44f, 0.8f * f));
            rect(at, 1.0f, -8.0f, 1.0f, 3.0f, Color(0.7f, 0.73f, 0.59f, 0.6f * f));
        }
    }
}
