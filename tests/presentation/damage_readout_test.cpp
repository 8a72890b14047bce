// The damage readout on fixed-metrics fonts (a character is half its size wide): value texts,
// font fitting, the caps and lanes of placement with their clamping, the low-effects trim, ageing
// and fading, the colours of a number, and the pool that placing numbers never grows.

#include "presentation/damage_readout.h"

#include "base/big_number.h"
#include "combat/combat_events.h"

#include "engine/font.h"
#include "engine/render_backend.h"
#include "engine/text_draw.h"
#include "engine/translation.h"
#include "engine/tree.h"
#include "engine/ui.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

namespace {

using DR = DamageReadout;

struct Readout {
    Tree tree;
    std::shared_ptr<FontLibrary> fonts = FontLibrary::create(std::make_unique<FakeFontBackend>());
    TextRenderer text{*fonts};
    TranslationService translations;
    UiContext ui{tree, fonts.get(), &text, &translations};
    DamageReadout *r = nullptr;
    explicit Readout(Vec2 size = {320, 200}) {
        ui.theme().default_font = fonts->load("assets/fonts/Body.ttf");
        r = tree.root().make_child<DamageReadout>();
        r->set_size(size);
    }
};

bool near(Color a, Color b) {
    auto d = [](float x, float y) { return std::abs(int(Color::to_byte(x)) - int(Color::to_byte(y))) <= 1; };
    return d(a.r, b.r) && d(a.g, b.g) && d(a.b, b.b) && d(a.a, b.a);
}

HitEvent hit(double amount, const std::string &target = "e1") {
    HitEvent h;
    h.amount = amount;
    h.target_uid = target;
    return h;
}

} // namespace

TEST(DamageReadoutText, FormatValueCompactAndFull) {
    struct Row {
        double value;
        const char *compact;
        const char *full;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Row rows[] = {
        {0, "0", "0"},
        {-3, "0", "0"},
        {0.3, "1", "1"},
        {999.4, "999", "999"},
        {999.5, "1.0K", "1,000"},
        {1099, "1.0K", "1,099"},
        {1100, "1.1K", "1,100"},
        {999999, "999.9K", "999,999"},
        {1234567, "1.2M", "1,234,567"},
        {12345678, "12.3M", "12,345,678"},
        {999999999, "999.9M", "999,999,999"},
        {2.5e9, "2.5B", "2,500,000,000"},
        {1.99e12, "1.9T", "1,990,000,000,000"},
        // From 1e15 the general short form, abbreviated whatever the player's switch says.
        {1e15, "1aa", "1,000,000,000,000,000"},
        {1e18, "1ab", "1ab"},
        {std::nan(""), "0", "0"},
        {inf, "0", "0"},
        {-inf, "0", "0"},
    };
    const bool saved = BigNumber::abbreviate;
    BigNumber::abbreviate = false;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(DR::format_value(row.value, true), row.compact);
        EXPECT_EQ(DR::format_value(row.value, false), row.full);
    }
    // The process-wide switch is left as it was.
    EXPECT_FALSE(BigNumber::abbreviate);
    BigNumber::abbreviate = saved;

    Readout t;
    t.r->compact_numbers = false;
    EXPECT_EQ(t.r->value_text(1234567), "1,234,567");
    t.r->compact_numbers = true;
    EXPECT_EQ(t.r->value_text(1234567), "1.2M");
    EXPECT_EQ(t.r->value_text(1234567, false), "1,234,567");
}

TEST(DamageReadoutText, FittedFontSize) {
    struct Row {
        float width;
        const char *text;
        bool critical;
        int size;
    };
    const Row rows[] = {
        {320, "12", false, 15},
        {320, "12", true, 19},
        // 14 characters: 15 - ceil(3.15) = 11, which fits the limit of 96.
        {320, "12345678901234", false, 11},
        // Critical: 15 at first, 105 wide, cut to 13 (91 wide).
        {320, "12345678901234", true, 13},
        // Never below 9, however wide it stays.
        {320, "1234567890123456789012345678901234567890", false, 9},
        // A narrow readout keeps the limit at 72: 12 characters at 16 are 96 wide, at 12 exactly 72.
        {200, "123456789012", true, 12},
        // A wide one never raises a size the length rule set.
        {1000, "12345678901234567890", true, 13},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.text) + (row.critical ? " critical" : ""));
        Readout t({row.width, 200});
        EXPECT_EQ(t.r->fitted_font_size(row.text, row.critical), row.size);
    }
}

TEST(DamageReadoutPlacement, CapsPerTargetTotalAndLowEffects) {
    Readout t;
    DamageReadout &r = *t.r;
    // Three numbers for one enemy, the fourth refused; another enemy still gets one.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(r.accept_hit(hit(5), {160, 190}));
    EXPECT_FALSE(r.accept_hit(hit(5), {60, 190}));
    EXPECT_TRUE(r.accept_hit(hit(5, "e2"), {60, 190}));
    EXPECT_TRUE(r.accept_hit(hit(5, "hero"), {260, 190}));
    HitEvent hero = hit(5, "");
    hero.origin = HitEvent::Origin::Hero;
    EXPECT_TRUE(r.accept_hit(hero, {260, 150}));
    r.reset_encounter();
    EXPECT_TRUE(r.entries().empty());
    EXPECT_EQ(r.free_records(), DR::POOL);

    // Twelve in all, each target on its own spot; the thirteenth is refused.
    for (int i = 0; i < 12; ++i)
        EXPECT_TRUE(r.accept_hit(hit(5, "e" + std::to_string(i)), {float(16 + 25 * i), 190}));
    EXPECT_FALSE(r.accept_hit(hit(5, "e99"), {160, 100}));
    EXPECT_EQ(r.entries().size(), 12u);

    // Low effects on with twelve up: the eight oldest go, the newest four stay.
    r.set_low_fx(true);
    ASSERT_EQ(r.entries().size(), 4u);
    EXPECT_EQ(r.entries().front()->target, "e8");
    EXPECT_FALSE(r.accept_hit(hit(5, "e50"), {160, 100}));
    r.reset_encounter();
    EXPECT_TRUE(r.accept_hit(hit(5), {160, 190}));
    EXPECT_TRUE(r.accept_hit(hit(5), {160, 190}));
    EXPECT_FALSE(r.accept_hit(hit(5), {160, 190}));

    // Seven up, then low effects: the three oldest go.
    r.set_low_fx(false);
    r.reset_encounter();
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE(r.accept_hit(hit(5, "e" + std::to_string(i)), {float(16 + 25 * i), 190}));
    r.set_low_fx(true);
    ASSERT_EQ(r.entries().size(), 4u);
    EXPECT_EQ(r.entries().front()->target, "e3");
    EXPECT_EQ(r.free_records(), DR::POOL - 4);
}

TEST(DamageReadoutPlacement, LanesAndClamping) {
    Readout t;
    DamageReadout &r = *t.r;
    // "5" at 15 is 7.5 wide, its box 15.5.
    ASSERT_TRUE(r.accept_hit(hit(5), {160, 150}));
    ASSERT_TRUE(r.accept_hit(hit(5), {160, 150}));
    ASSERT_EQ(r.entries().size(), 2u);
    EXPECT_EQ(r.entries()[0]->rect, Rect2(160 - 7.75f, 116, 15.5f, 28));
    EXPECT_EQ(r.entries()[1]->rect.position.y, 116 - 31);

    // Forty units below the top: the first box at y 6; every higher lane clamps to 4 and overlaps.
    r.reset_encounter();
    ASSERT_TRUE(r.accept_hit(hit(5), {100, 40}));
    EXPECT_EQ(r.entries()[0]->rect.position.y, 6);
    EXPECT_FALSE(r.accept_hit(hit(5, "e2"), {100, 40}));
    EXPECT_EQ(r.entries().size(), 1u);

    // Anchors outside are clamped 4 from the left, right and top, and a box height above the bottom.
    struct Row {
        Vec2 anchor;
        Vec2 at;
    };
    const Row rows[] = {{{-50, 900}, {4, 172}}, {{900, -50}, {320 - 15.5f - 4, 4}}};
    for (const Row &row : rows) {
        r.reset_encounter();
        ASSERT_TRUE(r.accept_hit(hit(5), row.anchor));
        EXPECT_EQ(r.entries()[0]->rect.position, row.at);
    }

    // A text wider than the readout less 8 is refused.
    Readout narrow({40, 200});
    EXPECT_FALSE(narrow.r->accept_miss(MissEvent{.is_hero = false, .target_uid = "e1", .position = {}},
                                       "MISSED", {20, 100}));
    EXPECT_TRUE(narrow.r->accept_hit(hit(5), {20, 100}));
}

TEST(DamageReadoutPlacement, InvalidAmountsChangeNothing) {
    Readout t;
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<HitEvent> payloads = {hit(nan), hit(inf), hit(-1)};
    for (double absorbed : {nan, inf, -1.0}) {
        HitEvent d = hit(5);
        d.absorbed = absorbed;
        payloads.push_back(d);
    }
    for (const HitEvent &p : payloads)
        EXPECT_FALSE(t.r->accept_hit(p, {160, 150}));
    EXPECT_TRUE(t.r->entries().empty());
    EXPECT_EQ(t.r->free_records(), DR::POOL);
}

TEST(DamageReadoutLife, FadeAgeAndPool) {
    Readout t;
    DamageReadout &r = *t.r;
    ASSERT_TRUE(r.accept_hit(hit(5), {160, 150}));
    const DR::Entry &e = *r.entries()[0];
    r.advance(0.5);
    EXPECT_DOUBLE_EQ(r.entry_alpha(e), 1.0);
    r.advance(0.3);
    EXPECT_NEAR(r.entry_alpha(e), 0.3, 1e-9);
    r.set_low_fx(true);
    EXPECT_DOUBLE_EQ(r.entry_alpha(e), 1.0);
    r.advance(0.06);
    EXPECT_TRUE(r.entries().empty());
    EXPECT_EQ(r.free_records(), DR::POOL);

    // Records circulate: hundreds of numbers use the twelve made at creation.
    r.set_low_fx(false);
    std::set<const DR::Entry *> seen;
    for (int i = 0; i < 300; ++i) {
        r.accept_hit(hit(5, "e" + std::to_string(i % 12)), {float(16 + 25 * (i % 12)), 190});
        for (const DR::Entry *entry : r.entries())
            seen.insert(entry);
        r.advance(0.2);
    }
    EXPECT_LE(seen.size(), DR::POOL);
}

TEST(DamageReadoutLife, ColoursAndSizes) {
    struct Row {
        const char *element;
        bool death_strike;
        bool miss;
        Color color;
        int size;
    };
    const Row rows[] = {
        {"physical", false, false, *Color::from_hex("e1dacb"), 15},
        {"fire", false, false, *Color::from_hex("ff604f"), 15},
        {"dark", false, false, *Color::from_hex("c7a2ed"), 15},
        {"holy", false, false, *Color::from_hex("c6c8cc"), 15},
        {"fire", true, false, *Color::from_hex("b48cff"), 18},
        {"", false, true, *Color::from_hex("c6c8cc"), 15},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.element);
        Readout t;
        HitEvent d = hit(5);
        d.element = row.element;
        d.is_death_strike = row.death_strike;
        if (row.miss)
            ASSERT_TRUE(t.r->accept_miss(MissEvent{.is_hero = false, .target_uid = "e1", .position = {}},
                                         "MISS", {160, 150}));
        else
            ASSERT_TRUE(t.r->accept_hit(d, {160, 150}));
        const DR::Entry &e = *t.r->entries()[0];
        EXPECT_TRUE(near(t.r->entry_color(e), row.color));
        EXPECT_EQ(e.font_size, row.size);
        EXPECT_EQ(e.text, row.miss ? "MISS" : "5");
    }
}

// The draw pass, recorded at scale 3: text drawn in pixels, an outline under each fill.
TEST(DamageReadoutLife, DrawsOutlineUnderFillInPixels) {
    Readout t;
    DamageReadout &r = *t.r;
    r.set_scale({3, 3});
    HitEvent d = hit(5);
    d.element = "physical";
    ASSERT_TRUE(r.accept_hit(d, {160, 150}));
    r.update_draw_list();
    RecordingBackend rec(Vec2i{1200, 800});
    rec.begin_frame(BLACK);
    ReplayState state;
    state.transform = Transform2D::scaling({3, 3});
    replay(r.draw_list(), state, rec);
    std::vector<RecordingBackend::Call> texts;
    for (const auto &call : rec.calls())
        if (call.kind == DrawKind::Text)
            texts.push_back(call);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_TRUE(near(texts[1].color, DR::TAG_COLORS[0]));
    EXPECT_TRUE(near(texts[0].color, DR::OUTLINE));
    // The fill starts at the box's left + 4 units, in pixels, one 45-pixel glyph wide at most.
    EXPECT_NEAR(texts[1].rect.position.x, (160 - 7.75f + 4) * 3, 3.0f);
    EXPECT_LE(texts[1].rect.size.x, 45.0f);
}
