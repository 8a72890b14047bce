/*
 * Works out, as plain numbers and strings, what the pass page draws: seal lines fitted to a disc,
 * row labels fitted to a narrow column, a tier's fill, the track's opening tier and scroll, and
 * the hero's outfit. No widget is touched and nothing is kept between calls; text sizes come in
 * through a TextMeasure and claims through a callback. The tier that `pass_focus` answers is what
 * `pass_scroll` expects as its focus.
 */
#include "screens/events/monthly_event_ui_pass.h"

#include "base/unicode.h"
#include "engine/text_layout.h"
#include "events/monthly_event.h"

#include <algorithm>
#include <cmath>

namespace monthly_event_ui {

namespace {

constexpr char32_t NO_BREAK_SPACE = 0x00A0;
constexpr char32_t WORD_JOINER = 0x2060;
// The paid label stands upright while each of its two lines is this narrow at the least size.
constexpr float UPRIGHT_W = 52;
constexpr int LABEL_MAX = 18, LABEL_MIN = 16;

// Measures the text in capitals, as the seal prints it. Without a width function it answers 0, so
// a text fits wherever the room is not negative.
float seal_width(const TextMeasure &m, std::string_view text, int size) {
    return m.width ? m.width(upper_case(text), size) : 0.0f;
}

// Empty pieces are kept: "A\n" gives "A" and "", and an empty text gives one empty piece, so the
// result always has an element.
std::vector<std::string> pass_split(std::string_view text, char at) {
    std::vector<std::string> parts;
    size_t from = 0;
    while (true) {
        const size_t cut = text.find(at, from);
        parts.emplace_back(text.substr(from, cut == std::string_view::npos ? cut : cut - from));
        if (cut == std::string_view::npos)
            return parts;
        from = cut + 1;
    }
}

// The largest size from 18 down to 16 at which `lines` are all at most `room` wide.
int label_fit(const TextMeasure &m, const std::vector<std::string> &lines, float room) {
    // Sizes 18 and 17 are measured; 16 is returned unmeasured, so a caller can get it while a line
    // is still wider than `room`.
    for (int size = LABEL_MAX; size > LABEL_MIN; --size)
        if (std::all_of(lines.begin(), lines.end(),
                        [&](const std::string &l) { return seal_width(m, l, size) <= room; }))
            return size;
    return LABEL_MIN;
}

// Where a text may break in two: after a space (the space dropped) or after a hyphen (kept).
struct Cut {
    size_t first_end;
    size_t second_begin;
};
// The cuts are byte offsets: "A B" gives {1, 2} and "A-B" gives {2, 2}. A space at either end and
// a hyphen at the end give no cut, so neither half is ever empty.
std::vector<Cut> label_cuts(std::string_view text) {
    std::vector<Cut> cuts;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ' ' && i > 0 && i + 1 < text.size())
            cuts.push_back({i, i + 1});
        else if (text[i] == '-' && i + 1 < text.size())
            cuts.push_back({i + 1, i + 1});
    }
    return cuts;
}

std::vector<std::string> label_lines(std::string_view text, const Cut &c) {
    return {std::string(text.substr(0, c.first_end)), std::string(text.substr(c.second_begin))};
}

} // namespace

std::vector<SealLine> seal_layout(std::string_view text, Vec2 seal, const TextMeasure &measure) {
    // A seal of 180 by 180 gives a text disc 106.2 across, with a radius of 53.1.
    const float d = SEAL_DISC * std::min(seal.x, seal.y);
    const float r = d / 2;
    std::vector<SealLine> lines;
    for (const std::string &part : pass_split(text, '\n')) {
        // A part is broken into words only when it is wider than 0.8 of the disc at the least
        // size, about 85 for a seal of 180; otherwise it stays one line and relies on shrinking.
        const bool breaks =
            part.find(' ') != std::string::npos && seal_width(measure, part, SEAL_LEAST) > 0.8f * d;
        if (!breaks) {
            lines.emplace_back().text = part;
            continue;
        }
        bool first = true;
        for (const std::string &word : pass_split(part, ' ')) {
            if (word.empty())
                continue;
            // Only the first word of a broken part may join the line above, and only when it is
            // narrower than a quarter of the disc, so a tiny word does not take a line of its own.
            if (first && !lines.empty() && seal_width(measure, word, SEAL_LEAST) < 0.25f * d)
                lines.back().text += " " + word;
            else
                lines.emplace_back().text = word;
            first = false;
        }
    }
    // Sizes are given out after all breaking and joining, since only then is it settled which text
    // is the first line.
    for (size_t i = 0; i < lines.size(); ++i) {
        lines[i].index = int(i);
        lines[i].size = i == 0 ? SEAL_BIG : SEAL_SMALL;
    }
    const Vec2 centre = seal / 2;
    // Measures every line at its size; answers the first that does not fit its room, or -1.
    auto place = [&]() {
        std::vector<float> pitch;
        float total = 0;
        for (const SealLine &l : lines) {
            const float h = measure.height ? measure.height(l.size) : 1.2f * float(l.size);
            pitch.push_back(std::ceil(h));
            total += pitch.back();
        }
        float y = centre.y - total / 2;
        int over = -1;
        for (size_t i = 0; i < lines.size(); ++i) {
            SealLine &l = lines[i];
            const float middle = y + pitch[i] / 2;
            // `edge` is how far the letters reach from the disc's centre, and the room is the
            // chord there less 4. With pitches 36 and 22 in a disc of radius 53.1, the first line
            // at size 30 has an edge of 24.5 and a room of about 90. Past the disc the root is
            // held at 0.
            const float edge = std::abs(middle - centre.y) + 0.45f * float(l.size);
            l.room = 2 * std::sqrt(std::max(0.0f, r * r - edge * edge)) - 4;
            l.width = seal_width(measure, l.text, l.size);
            l.rect = Rect2(centre.x - d / 2, y, d, pitch[i]);
            y += pitch[i];
            if (over < 0 && l.width > l.room)
                over = int(i);
        }
        return over;
    };
    // Each round takes one point off one line and lays everything out again, because a smaller
    // size changes the pitch and so the room of all lines.
    for (int attempt = 0; attempt < SEAL_TRIES; ++attempt) {
        const int over = place();
        if (over < 0)
            break;
        // When the overflowing line is already at the least size, the largest line above it
        // shrinks instead, which draws the stack towards the wide middle of the disc. When none is
        // left to shrink, the overflow stays.
        SealLine *lower = &lines[size_t(over)];
        if (lower->size <= SEAL_LEAST) {
            lower = nullptr;
            for (SealLine &l : lines)
                if (l.size > SEAL_LEAST && (!lower || l.size > lower->size))
                    lower = &l;
        }
        if (!lower)
            break;
        --lower->size;
    }
    // The records hold the sizes the last round settled on.
    place();
    return lines;
}

std::string unbroken(std::string_view text) {
    std::string out;
    size_t pos = 0;
    bool after_letter = false;
    while (pos < text.size()) {
        const char32_t cp = utf8_next(text, pos);
        if (after_letter)
            utf8_append(out, WORD_JOINER);
        utf8_append(out, cp == ' ' ? NO_BREAK_SPACE : cp);
        after_letter = cp != ' ';
    }
    return out;
}

// With a step of 100, tier 3 spans 250 to 350, so 300 earned gives 0.5, the column's centre. A
// step below 1 counts as 1, which keeps the division defined.
float tier_fill(int64_t earned, int64_t tier, int64_t step) {
    const double s = double(std::max<int64_t>(1, step));
    const double from = double(tier) * s - s / 2;
    return float(std::clamp((double(earned) - from) / s, 0.0, 1.0));
}

int64_t pass_focus(int64_t earned, int64_t step, bool owned,
                   const std::function<bool(int64_t tier, bool paid)> &claimed) {
    // An unclaimed low tier wins over later progress. With a step of 100 and 250 earned, the
    // answer is 3 once tiers 1 and 2 are claimed; paid claims count only when the pass is owned.
    for (int64_t tier = 1; tier <= monthly_event::TIERS; ++tier) {
        if (earned < tier * step)
            return tier;
        if (!claimed(tier, false) || (owned && !claimed(tier, true)))
            return tier;
    }
    return monthly_event::TIERS;
}

float pass_scroll(int64_t focus, float visible) {
    // A view 520 wide holds two whole columns either side of the middle, so focus 10 scrolls past
    // 7 columns, to 805. Focus is capped one below the last tier because that one stands outside
    // the scroll.
    const int64_t half = int64_t(std::floor(std::max(0.0f, visible) / COL_W / 2));
    const int64_t column = std::min<int64_t>(focus, monthly_event::TIERS - 1) - 1 - half;
    return float(std::max<int64_t>(0, column)) * COL_W;
}

HeroLook hero_look(const std::vector<LookTier> &tiers) {
    std::vector<LookTier> sorted = tiers;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const LookTier &a, const LookTier &b) { return a.tier < b.tier; });
    HeroLook look;
    constexpr std::string_view GARB = "garb_";
    for (const LookTier &t : sorted) {
        const std::string_view item = t.item;
        // Only one to three digits after "garb_" count as a number, so `stoll` can neither throw
        // nor overflow; any other non-empty item goes to the sword.
        const std::string_view rank = item.starts_with(GARB) ? item.substr(GARB.size()) : std::string_view();
        const bool number =
            !rank.empty() && rank.size() <= 3 &&
            std::all_of(rank.begin(), rank.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (number)
            look.garb = std::stoll(std::string(rank));
        else if (!item.empty())
            look.sword = t.item;
    }
    return look;
}

std::vector<std::string> split_middle(std::string_view text) {
    const std::vector<Cut> cuts = label_cuts(text);
    if (cuts.empty())
        return {std::string(text)};
    const double middle = double(text.size()) / 2;
    const Cut *best = nullptr;
    double best_off = 0;
    for (const Cut &c : cuts) {
        // A space's place is the space itself; a hyphen's is the hyphen.
        const double at =
            c.first_end == c.second_begin ? double(c.first_end) - 0.5 : double(c.first_end) + 0.5;
        // The strict comparison below keeps the earlier of two cuts equally far from the middle.
        // "VIGIL PASS" has its middle at 5 and its space at 5.5, so it splits there.
        const double off = std::abs(at - middle);
        if (!best || off < best_off) {
            best = &c;
            best_off = off;
        }
    }
    return label_lines(text, *best);
}

RowLabel row_label(std::string_view text, bool paid, float run, const TextMeasure &measure) {
    if (paid) {
        std::vector<std::string> two = split_middle(text);
        if (two.size() == 2 && std::all_of(two.begin(), two.end(), [&](const std::string &l) {
                return seal_width(measure, l, LABEL_MIN) <= UPRIGHT_W;
            }))
            return RowLabel{true, two, label_fit(measure, two, UPRIGHT_W)};
    }
    RowLabel label{false, {std::string(text)}, LABEL_MIN};
    if (seal_width(measure, text, LABEL_MIN) <= run) {
        label.size = label_fit(measure, label.lines, run);
        return label;
    }
    const std::vector<Cut> cuts = label_cuts(text);
    if (cuts.empty())
        return label; // wraps at the least size
    // Picks the cut whose wider half is narrowest, which leaves the most room for a larger size.
    const Cut *best = nullptr;
    float best_w = 0;
    for (const Cut &c : cuts) {
        const std::vector<std::string> lines = label_lines(text, c);
        const float w =
            std::max(seal_width(measure, lines[0], LABEL_MIN), seal_width(measure, lines[1], LABEL_MIN));
        if (!best || w < best_w) {
            best = &c;
            best_w = w;
        }
    }
    label.lines = label_lines(text, *best);
    label.size = label_fit(measure, label.lines, run);
    return label;
}

} // namespace monthly_event_ui
