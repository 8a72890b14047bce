/*
 * Computes a card deal as plain functions of time and screen size, with no state of its own.
 * `normal` turns rarity tiers into start, strike and flash times, and `skip` rewrites such a
 * schedule in place when the rest is to land early. `look` then derives what one card shows from
 * those times alone, so moments can be asked for in any order. `layout` places cards and buttons,
 * and `effects_around` sizes the effect pictures about one card.
 */
#include "ui/summon_reveal_schedule.h"

#include <algorithm>
#include <cmath>

namespace summon_schedule {

const SheetSpec &spec(Sheet sheet) {
    return SHEET_SPECS[static_cast<size_t>(sheet)];
}

int sheet_frame(Sheet sheet, double age) {
    const SheetSpec &s = spec(sheet);
    // A negative age counts as 0. Rays at 3 s give 3 * 6 = 18, which loops to frame 2 of 16; a
    // flare at 1 s gives 24 and stays on its last frame, 7.
    const double k = std::floor(std::max(0.0, age) * s.fps);
    // Far past any real age, so the cast below stays defined.
    const double bounded = std::min(k, 1e9);
    const int frame = static_cast<int>(bounded);
    return s.loops ? frame % s.frames : std::min(frame, s.frames - 1);
}

double sheet_length(Sheet sheet) {
    const SheetSpec &s = spec(sheet);
    return static_cast<double>(s.frames) / s.fps;
}

double landing(const CardTimes &card) {
    return card.special ? card.flash_at : card.start + GHOST;
}

double stagger(int n) {
    // Ten cards get 1.25 / 9 = 0.139 s; fifty would get 0.026 and are held at 0.035. The inner max
    // keeps one card from dividing by zero.
    return std::clamp(SPREAD / std::max(1, n - 1), STAGGER_MIN, STAGGER_MAX);
}

Schedule normal(const std::vector<int> &tiers) {
    Schedule out;
    const int n = static_cast<int>(tiers.size());
    const double gap = stagger(n);
    // In a deal of more than 15 cards the special ones are left out of the first pass and struck
    // one by one after the others, so no gate is ever set there.
    const bool defer = n > DEFER_LIMIT;
    double gate = -1;
    int after_gate = 0;
    std::vector<size_t> deferred;
    out.cards.reserve(tiers.size());
    for (int i = 0; i < n; ++i) {
        CardTimes card;
        card.index = i;
        card.tier = tiers[size_t(i)];
        card.special = card.tier >= SPECIAL_TIER;
        card.glow = card.tier >= GLOW_TIER;
        out.cards.push_back(card);
        CardTimes &placed = out.cards.back();
        if (defer && placed.special) {
            deferred.push_back(size_t(i));
            continue;
        }
        // After a special card the followers wait for its gate, then catch up 0.04 s apart until
        // their own slots are later. With ten cards and a special first: start 0.13, flash 0.30,
        // gate 0.33. The second card's slot of 0.27 moves to 0.33, and the third keeps 0.41
        // because its gate time, 0.37, is earlier.
        placed.start = LEAD + i * gap;
        if (gate >= 0)
            placed.start = std::max(placed.start, gate + after_gate++ * CATCH_UP);
        if (placed.special) {
            placed.strike = placed.start;
            placed.flash_at = placed.start + BEAM;
            gate = placed.flash_at + GATE_DELAY;
            after_gate = 0;
            out.end = std::max(out.end, placed.flash_at + FLASH_HOLD);
        }
        out.end = std::max(out.end, placed.start + GHOST);
    }
    double at = out.end + DEFER_GAP;
    for (size_t index : deferred) {
        CardTimes &card = out.cards[index];
        card.start = card.strike = at;
        card.flash_at = at + BEAM;
        // A plain assignment is enough here, since `at` lies past the old end and grows with each
        // deferred card.
        out.end = card.flash_at + FLASH_HOLD;
        at += DEFER_STEP;
    }
    out.finish = out.end + BUTTON_DELAY;
    return out;
}

void skip(Schedule &schedule, double now) {
    bool moved = false;
    for (CardTimes &card : schedule.cards) {
        if (card.landed_fixed)
            continue;
        // A card already face up is frozen, so a later press cannot make it fall again.
        if (landing(card) <= now) {
            card.landed_fixed = true;
            continue;
        }
        moved = true;
        card.start = now;
        if (card.special) {
            card.strike = now;
            card.flash_at = now + SKIP_BEAM;
        }
    }
    // With a card moved, `finish` becomes now + 0.15 + 0.19; with none it is now + 0.19.
    schedule.end = moved ? now + GHOST : now;
    schedule.finish = schedule.end + BUTTON_DELAY;
}

double flash_hold(int tier, bool low_fx) {
    double hold = FLASH_HOLD;
    if (tier >= GRAND_TIER)
        hold *= GRAND_HOLD;
    if (low_fx)
        hold *= LOW_FX_HOLD;
    return hold;
}

namespace {

// An effect shown from `from` for `length` seconds, framed by its age.
EffectFrame reveal_effect_window(Sheet sheet, double t, double from, double length) {
    EffectFrame out;
    out.visible = t >= from && t < from + length;
    if (out.visible)
        out.frame = sheet_frame(sheet, t - from);
    return out;
}

} // namespace

CardLook look(const CardTimes &card, double t, bool low_fx) {
    CardLook out;
    const double land = landing(card);
    // After `skip` a special card flashes 0.08 s from its start, yet the fall is still paced over
    // 0.15 s. The ghost is then cut off about halfway by the `t < land` test below.
    const double fall = card.special ? std::max(GHOST, card.flash_at - card.start) : GHOST;
    const double g = (t - card.start) / fall;
    if (g >= 0 && g < 1 && t < land) {
        const double k = card.special ? 3.6 : 3.4;
        out.ghost = true;
        // The power makes the ghost shrink slowly at first and faster towards the landing: an
        // ordinary one is 3.4 sides wide at the start, about 2.6 halfway and 1 at the end.
        out.ghost_side = static_cast<float>(k + (1 - k) * std::pow(g, 1.6));
        out.ghost_opacity = static_cast<float>(0.42 * std::min(1.0, g / 0.06));
    }
    out.face = t >= land;
    if (out.face && !card.special)
        out.white = static_cast<float>(std::clamp(1 - (t - land) / WHITE_FADE, 0.0, 1.0));
    if (card.glow && !card.special)
        out.flare = reveal_effect_window(Sheet::Flare, t, card.start, sheet_length(Sheet::Flare));
    if (card.glow && out.face) {
        out.rays.visible = true;
        out.rays.frame = low_fx ? 0 : sheet_frame(Sheet::Rays, t - land);
        out.rays.opacity = static_cast<float>(0.9 * std::min(1.0, (t - land) / RAYS_FADE_IN));
    }
    if (!card.special)
        return out;
    // The beam normally shows for 0.17 + 0.04 = 0.21 s, and for 0.12 s after `skip`.
    out.beam = reveal_effect_window(Sheet::Beam, t, card.strike, card.flash_at + BEAM_TAIL - card.strike);
    const double hold = flash_hold(card.tier, low_fx);
    if (t >= card.flash_at) {
        const double since = t - card.flash_at;
        out.flash = since < hold ? 1.0f : static_cast<float>(std::max(0.0, 1 - (since - hold) / FLASH_FADE));
    }
    // Low effects keep the beam and a shorter flash but drop the streaks, halo and sparkles set
    // below.
    if (low_fx)
        return out;
    out.streaks = reveal_effect_window(Sheet::Streaks, t, card.strike, sheet_length(Sheet::Streaks));
    const double halo_length = hold + FLASH_FADE + HALO_FADE;
    out.halo = reveal_effect_window(Sheet::Halo, t, card.flash_at, halo_length);
    if (out.halo.visible)
        out.halo.opacity = static_cast<float>(std::min(1.0, (card.flash_at + halo_length - t) / HALO_FADE));
    out.sparkles =
        reveal_effect_window(Sheet::Sparkles, t, card.flash_at + hold, sheet_length(Sheet::Sparkles));
    return out;
}

Vec2 shake_offset(double t, double remaining) {
    if (remaining <= 0)
        return {0, 0};
    // The swing shrinks in a straight line from 6 pixels to 0 as the remaining time runs out.
    const double k = SHAKE_PIXELS * remaining / SHAKE;
    return {static_cast<float>(std::sin(91 * t) * k), static_cast<float>(std::cos(77 * t) * k)};
}

namespace {

// Hue and saturation kept (saturation raised), brightness full.
Color reveal_vivid(Color c) {
    const float hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
    if (hi <= 0)
        return {1, 1, 1};
    // For (0.5, 0.25, 0.25) the saturation 0.5 rises to 0.725, so the result is (1, 0.275, 0.275).
    // A grey has no span between its channels and comes out white.
    const float saturation = std::min(1.0f, (hi - lo) / hi * 1.45f);
    // Each channel's place between the lowest and the highest, as a share of the hue's span.
    auto channel = [&](float v) {
        const float share = hi > lo ? (v - lo) / (hi - lo) : 1.0f;
        return 1 - saturation * (1 - share);
    };
    return {channel(c.r), channel(c.g), channel(c.b)};
}

} // namespace

Color effect_tint(Color rarity, float gain) {
    const Color v = reveal_vivid(rarity);
    return {v.r * gain, v.g * gain, v.b * gain, 1};
}
Color rays_tint(Color rarity) {
    return effect_tint(rarity, 1.2f);
}
Color flare_tint(Color rarity) {
    return effect_tint(rarity, 1.9f);
}
Color halo_tint(Color rarity) {
    return effect_tint(rarity.blended(Color::bytes(0xff, 0xa0, 0x30), 0.6f), 1.6f);
}
Color beam_tint(Color rarity, int tier) {
    if (tier >= GRAND_TIER)
        return effect_tint(rarity, 2.0f);
    return {2.0f, 0.9f, 0.35f, 1};
}

Effects effects_around(Rect2 card, float h) {
    const Vec2 c = card.position + card.size * 0.5f;
    const float s = card.size.x;
    auto square = [&](float k) { return Rect2{{c.x - s * k / 2, c.y - s * k / 2}, {s * k, s * k}}; };
    Effects out;
    out.rays = square(3.1f);
    out.flare = square(2.9f);
    out.halo = square(1.75f);
    out.streaks = square(4.6f);
    // The sparkles reach 1.45 card sides above the card's centre but 0.55 below it.
    out.sparkles = Rect2{{c.x - s * 0.75f, c.y - s * 1.45f}, {s * 1.5f, s * 2.0f}};
    out.beam = Rect2{{c.x - s * 0.65f, c.y - h * 0.625f}, {s * 1.3f, h * 1.25f}};
    return out;
}

Layout layout(const LayoutInput &input) {
    const float w = input.size.x > 0 ? input.size.x : DEFAULT_SIZE.x;
    const float h = input.size.y > 0 ? input.size.y : DEFAULT_SIZE.y;
    Layout out;
    out.top_band = std::round(h * TOP_BAND);
    if (input.header_top >= 0 && input.header_top < out.top_band)
        out.top_band = input.header_top;
    out.side = std::round(w * (input.named ? ICON_NAMED : CARD_W));
    out.pitch_x = w * PITCH_X;
    out.pitch_y = w * (input.named ? PITCH_Y_NAMED : PITCH_Y);
    const int n = std::max(0, input.cards);
    out.rows = (n + COLUMNS - 1) / COLUMNS;
    out.grid_top = h * ROW_TOP_FEW;
    // At 720 by 1540 four rows end at about 1218, above the buttons' 1232, and start at 0.43 of
    // the height. A fifth row, from 21 cards on, moves the whole grid to the higher start.
    if (out.grid_top + std::max(0, out.rows - 1) * out.pitch_y + out.side > h * BUTTON_TOP)
        out.grid_top = h * ROW_TOP_MANY;
    if (input.wallet && !input.named)
        out.grid_top = std::max(out.grid_top, WALLET_CLEAR);
    const float x0 = (w - (4 * out.pitch_x + out.side)) / 2;
    // A short single row is moved in by whole columns: two or three cards start in column 1, four
    // in column 0.
    const int shift = n < COLUMNS ? (COLUMNS - n) / 2 : 0;
    for (int i = 0; i < n; ++i) {
        const int column = i % COLUMNS + shift;
        const int row = i / COLUMNS;
        out.columns.push_back(column);
        out.cards.push_back(
            {std::round(x0 + column * out.pitch_x), std::round(out.grid_top + row * out.pitch_y)});
    }
    out.caption_size = std::max(12, static_cast<int>(std::lround(w * 0.0236f)));
    const float bw = std::round(w * BUTTON_W), bh = std::round(w * BUTTON_H), e = std::round(w * EDGE);
    const float bottom = h - e;
    out.done = {{std::round((w - bw) / 2), bottom - bh}, {bw, bh}};
    out.skip = out.done;
    out.auto_toggle = {{e, bottom - bh}, {std::round(w * 0.3f), bh}};
    for (int i = 0; i < input.repeats; ++i) {
        // Repeat buttons stack upwards from the bottom right corner, with the last entry lowest.
        const float above = static_cast<float>(input.repeats - 1 - i) * (bh + e / 2);
        out.repeats.push_back({{w - e - bw, bottom - bh - above}, {bw, bh}});
    }
    out.button_caption = std::max(16, static_cast<int>(std::lround(w * 0.03f)));
    return out;
}

} // namespace summon_schedule
