/*
 * Turns hits and misses into short-lived labels stacked above an anchor. Both accept calls end in
 * `place`, which runs the caps, the font fit and the lane search before it touches a record.
 * `records_` owns the memory, while `entries_` (shown) and `slots_` (free) hold plain pointers
 * into it, and a record sits in one of those two lists at a time. `advance` ages the numbers and
 * hands spent records back, and `draw` reads the list without changing it.
 */
#include "presentation/damage_readout.h"

#include "base/big_number.h"
#include "base/format.h"
#include "combat/combat_events.h"
#include "engine/text_draw.h"
#include "engine/ui.h"
#include "engine/utf8.h"

#include <algorithm>
#include <cmath>
#include <optional>

// The finite tests matter because NaN or infinity would otherwise reach the formatter, which
// prints both as "0".
bool DamageReadout::valid_amounts(const HitEvent &hit) {
    return std::isfinite(hit.amount) && hit.amount >= 0.0 && std::isfinite(hit.absorbed) &&
           hit.absorbed >= 0.0;
}

namespace {

// The index also picks from `TAG_COLORS`, so both tables must keep the same order. The match is
// exact, and -1 means no tag.
int tag_index_of(std::string_view element) {
    for (size_t i = 0; i < DamageReadout::TAGS.size(); ++i)
        if (element == DamageReadout::TAGS[i])
            return int(i);
    return -1;
}

} // namespace

DamageReadout::DamageReadout() : Control("AuthoritativeDamageReadout") {
    set_mouse_filter(MouseFilter::Ignore);
    set_clip_contents(true);
    records_.reserve(POOL);
    entries_.reserve(POOL);
    slots_.reserve(POOL);
    for (size_t i = 0; i < POOL; ++i) {
        records_.push_back(std::make_unique<Entry>());
        slots_.push_back(records_.back().get());
    }
    set_process(true);
}

DamageReadout::~DamageReadout() = default;

std::string DamageReadout::format_value(double value, bool compact) {
    if (!std::isfinite(value) || value <= 0.0)
        return "0";
    // Halves round up, and the floor of 1 keeps a small positive hit visible: 0.3 shows as "1",
    // not "0".
    const double v = std::max(1.0, std::floor(value + 0.5));
    if (!compact)
        return v < FULL_DAMAGE_LIMIT ? BigNumber::grouped(v) : BigNumber::short_text(v, true);
    if (v < 1000.0)
        return std::to_string(int64_t(v));
    struct Band {
        double below;
        double tenth;
        const char *pattern;
    };
    static constexpr std::array<Band, 4> BANDS = {
        {{1e6, 1e2, "%.1fK"}, {1e9, 1e5, "%.1fM"}, {1e12, 1e8, "%.1fB"}, {1e15, 1e11, "%.1fT"}}};
    // The first band above the value wins, and tenths are cut, not rounded: 12345 gives
    // floor(123.45) / 10, "12.3K". Cutting also keeps 999999 at "999.9K", where rounding would
    // print "1000.0K".
    for (const Band &band : BANDS)
        if (v < band.below)
            return fill(band.pattern, {std::floor(v / band.tenth) / 10.0});
    return BigNumber::short_text(v, true);
}

std::string DamageReadout::value_text(double value, bool compact) const {
    return format_value(value, compact && compact_numbers);
}

FontRef DamageReadout::label_font() const {
    UiContext *u = ui();
    if (!u)
        return nullptr;
    FontRef font = u->theme().font("Label", "font");
    return font ? font : u->default_font();
}

float DamageReadout::text_width(std::string_view text, int size) const {
    if (const FontRef font = label_font())
        return font->string_width(text, size);
    return float(utf8_length(text)) * float(size) * 0.5f;
}

int DamageReadout::fitted_font_size(std::string_view text, bool critical) const {
    const int base = critical ? 19 : 15;
    // Beyond seven characters the size drops by 0.45 a character, rounded up: 12 characters are 5
    // over, (225 + 99) / 100 is 3, so a plain hit starts at 12.
    const int over = std::max(0, int(utf8_length(text)) - 7);
    // ceil(0.45 × over), in whole numbers so no rounding error moves a step.
    int font_size = std::max(9, base - (45 * over + 99) / 100);
    // The limit is 30% of the readout's width, held between 72 and 150 units; a width of 400
    // allows 120. The loop stops at size 9 even if the text is still wider, and `place` then
    // decides whether it fits.
    const float limit = std::max(72.0f, std::min(150.0f, 0.3f * size().x));
    while (font_size > 9 && text_width(text, font_size) > limit)
        --font_size;
    return font_size;
}

bool DamageReadout::accept_hit(const HitEvent &hit, Vec2 anchor) {
    if (!valid_amounts(hit))
        return false;
    return place(hit.is_hero() ? std::string("hero") : hit.target_uid, value_text(hit.amount), hit.element,
                 hit.is_critical, hit.is_death_strike, anchor);
}

bool DamageReadout::accept_miss(const MissEvent &miss, const std::string &text, Vec2 anchor) {
    return place(miss.is_hero ? std::string("hero") : miss.target_uid, text, {}, false, false, anchor);
}

bool DamageReadout::place(const std::string &target, const std::string &text, std::string_view element,
                          bool critical, bool death_strike, Vec2 anchor) {
    // A full readout refuses the newcomer; numbers already shown are not pushed out early.
    const size_t cap = low_fx_ ? LOW_FX_CAP : POOL;
    if (entries_.size() >= cap)
        return false;
    const int per_target = low_fx_ ? LOW_FX_PER_TARGET_CAP : PER_TARGET_CAP;
    int same = 0;
    for (const Entry *e : entries_)
        same += e->target == target;
    if (same >= per_target)
        return false;

    // The death strike bonus comes after the fit, so such a number may pass the fitted limit. The
    // width is therefore measured at the final size, with 4 units of padding on either side.
    const int font_size = fitted_font_size(text, critical) + (death_strike ? 3 : 0);
    const float width = text_width(text, font_size) + 8.0f;
    const Vec2 room = size();
    if (width > room.x - 8.0f)
        return false;

    // The box is centred on the anchor, then pushed inside the edges: in a room 300 wide, a
    // 60-wide box at anchor 290 moves from 260 to 236. The inner max keeps the clamp's upper bound
    // from falling below its lower one.
    const float x = std::clamp(anchor.x - width / 2.0f, EDGE, std::max(EDGE, room.x - width - EDGE));
    const float lowest = std::max(EDGE, room.y - BOX_HEIGHT);
    std::optional<Rect2> box;
    // Lanes climb 31 units at a time, which leaves 3 between boxes 28 high, more than the 2-unit
    // margin tested. For an anchor at y 200 they start at 166, 135 and so on to 11, after which
    // the clamp repeats the top edge.
    for (int lane = 0; lane < LANES && !box; ++lane) {
        const float y = std::clamp(anchor.y - FIRST_LANE_RISE - LANE_STEP * float(lane), EDGE, lowest);
        const Rect2 candidate(x, y, width, BOX_HEIGHT);
        const Rect2 margin = candidate.grown(2.0f);
        const bool free = std::none_of(entries_.begin(), entries_.end(),
                                       [&](const Entry *e) { return margin.intersects(e->rect); });
        if (free)
            box = candidate;
    }
    if (!box)
        return false;

    Entry *entry = nullptr;
    if (!slots_.empty()) {
        entry = slots_.back();
        slots_.pop_back();
    } else {
        records_.push_back(std::make_unique<Entry>());
        entry = records_.back().get();
    }
    // Every field is written here, because `advance` returns records without resetting all of
    // them.
    entry->age = 0.0;
    entry->rect = *box;
    entry->text = text;
    entry->tag_index = tag_index_of(element);
    entry->target = target;
    entry->critical = critical;
    entry->death_strike = death_strike;
    entry->font_size = font_size;
    entries_.push_back(entry);
    queue_redraw();
    return true;
}

void DamageReadout::release_front(size_t count) {
    count = std::min(count, entries_.size());
    for (size_t i = 0; i < count; ++i) {
        Entry *e = entries_[i];
        // Emptied in place: the strings keep their room for the next number.
        e->text.clear();
        e->target.clear();
        e->age = 0.0;
        e->rect = Rect2();
        e->tag_index = -1;
        e->critical = false;
        e->death_strike = false;
        slots_.push_back(e);
    }
    entries_.erase(entries_.begin(), entries_.begin() + long(count));
}

void DamageReadout::reset_encounter() {
    release_front(entries_.size());
    queue_redraw();
}

// The oldest go first: with nine shown, switching on releases five. The per-target cap is not
// applied to those that stay.
void DamageReadout::set_low_fx(bool on) {
    low_fx_ = on;
    const size_t keep = on ? LOW_FX_CAP : POOL;
    if (entries_.size() > keep)
        release_front(entries_.size() - keep);
    queue_redraw();
}

void DamageReadout::shift_entries(Vec2 delta) {
    for (Entry *e : entries_)
        e->rect.position += delta;
    if (!entries_.empty())
        queue_redraw();
}

void DamageReadout::process(double delta) {
    advance(delta);
}

void DamageReadout::advance(double delta) {
    if (entries_.empty()) {
        // One more pass after the last number left, so the screen is cleared.
        if (clear_pending_)
            queue_redraw();
        clear_pending_ = false;
        return;
    }
    // Survivors are packed towards the front in their old order, which keeps the list oldest
    // first, as `release_front` relies on.
    size_t write = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry *e = entries_[i];
        e->age += delta;
        if (e->age >= LIFE) {
            e->text.clear();
            e->target.clear();
            e->age = 0.0;
            slots_.push_back(e);
        } else {
            entries_[write++] = e;
        }
    }
    entries_.resize(write);
    clear_pending_ = true;
    queue_redraw();
}

double DamageReadout::entry_alpha(const Entry &entry) const {
    if (low_fx_)
        return 1.0;
    // Opaque until the last sixth of a second, then a straight fade: at age 0.80 the alpha is 6 ×
    // 0.05, or 0.3.
    return std::clamp(6.0 * (LIFE - entry.age), 0.0, 1.0);
}

Color DamageReadout::entry_color(const Entry &entry) const {
    if (entry.death_strike)
        return DEATH_STRIKE;
    if (entry.tag_index >= 0 && size_t(entry.tag_index) < TAG_COLORS.size())
        return TAG_COLORS[size_t(entry.tag_index)];
    return UNTAGGED;
}

void DamageReadout::draw(Canvas &canvas) {
    if (entries_.empty())
        return;
    UiContext *u = ui();
    TextRenderer *text = u ? u->text() : nullptr;
    const FontRef font = label_font();
    if (!text || !font)
        return;
    // Drawn in pixels rather than stretched from world units, so the digits stay sharp.
    const float s = std::max(1.0f, scale().x);
    const Transform2D own = canvas.transform();
    canvas.set_transform(Transform2D::scaling({1.0f / s, 1.0f / s}));
    for (const Entry *e : entries_) {
        const float alpha = float(entry_alpha(*e));
        TextPaint paint;
        paint.color = entry_color(*e).with_alpha(alpha);
        paint.outline = int(std::lround(2.0f * s));
        paint.outline_color = OUTLINE.with_alpha(alpha);
        const Vec2 baseline = ((e->rect.position + Vec2(4.0f, 20.0f)) * s).floor();
        text->draw_text(canvas, *font, e->text, baseline, int(std::lround(float(e->font_size) * s)), paint);
    }
    canvas.set_transform(own);
}
