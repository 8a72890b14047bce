// The battle view's procedural actors: the hero with its class look, armour, gender, poses and
// weapon, the summoned minion, the four kinds of ordinary enemy, a terminal guardian's emblem and a
// field chest, and the primitives they share (the snapped rectangle, ground marks, bars, sparks and
// class colours). Every figure is a table of rectangles painted in order over a filled polygon or
// two; the later layers draw their sprites instead and fall back to these while their art loads.
// Heroes face right, enemies left toward the hero.

#include "presentation/battle_view.h"

#include "base/json.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using BV = BattleView;

// Where a piece takes its colour: a fixed colour, or one of the hero's own tones.
enum class Tone : uint8_t { Fixed, Garment, Armour, Class };
// How a piece follows the pose: the legs stride apart, the weapon arm rises and falls.
enum class Move : uint8_t { None, BackStride, FrontStride, Arm };

// One rectangle of a figure, relative to its anchor. A tone is shaded: below 0 darkened by that
// much, above 0 lightened.
struct Piece {
    // x and y are the rectangle's top-left corner, measured from the figure's anchor. Canvas y
    // grows downward, so a negative y lies above the foot: a piece at y -59 with h 15 spans 59 to
    // 44 pixels up.
    float x, y, w, h;
    // Read only for Tone::Fixed; the other tones take their colour from the Look.
    Color color;
    Tone tone = Tone::Fixed;
    float shade = 0.0f;
    Move move = Move::None;
};

// Fills the colour slot of toned rows, which piece_color never reads. A row that holds TONE must
// also name a tone, or it is painted in this default colour.
constexpr Color TONE{};
constexpr Tone GARMENT = Tone::Garment;
constexpr Tone ARMOUR = Tone::Armour;
constexpr Tone CLASS = Tone::Class;

// The hero's tones and pose offsets for one pass.
struct Look {
    Color garment, armour, klass;
    float stride = 0.0f, arm = 0.0f;
};

// The sign picks the direction and the size the amount: -0.2 darkens by 0.2, 0.1 lightens by 0.1,
// and 0 returns the colour as it is.
Color shaded(Color c, float shade) {
    if (shade < 0.0f)
        return c.darkened(-shade);
    if (shade > 0.0f)
        return c.lightened(shade);
    return c;
}

// A Fixed piece leaves the switch and returns its own colour with shade ignored. That is why fixed
// rows are darkened or lightened in the table itself.
Color piece_color(const Piece &p, const Look &look) {
    switch (p.tone) {
    case Tone::Garment:
        return shaded(look.garment, p.shade);
    case Tone::Armour:
        return shaded(look.armour, p.shade);
    case Tone::Class:
        return shaded(look.klass, p.shade);
    case Tone::Fixed:
        break;
    }
    return p.color;
}

constexpr Color SKIN = Color::bytes(0xbc, 0x9a, 0x75);
constexpr Color SKIN_LIT = Color::bytes(0xd1, 0xb1, 0x88);
constexpr Color CHIN = Color::bytes(0x8b, 0x70, 0x59);
constexpr Color HAND = Color::bytes(0xb3, 0x94, 0x70);
constexpr Color VIAL = Color::bytes(0x7d, 0x93, 0x54);

// Painted straight after the dark cloak polygon and before the legs and torso, which cover its
// inner part.
constexpr Piece CAPE[] = {
    {-14, -35, 10, 25, TONE, GARMENT, -0.2f},
    {-16, -12, 8, 4, TONE, GARMENT},
    {-5, -37, 10, 26, TONE, GARMENT},
    {-3, -36, 2, 20, TONE, GARMENT, 0.1f},
};
// Each leg is an ink block with a smaller leather block on top, so ink rows must come before their
// leather ones. With a stride of 3 the back leg moves from x -8 to -11 and the front leg from 3 to
// 6, and the feet share the same tags so they go along.
constexpr Piece LEGS[] = {
    {-8, -17, 8, 14, BV::INK, Tone::Fixed, 0, Move::BackStride},
    {-8, -15, 6, 11, BV::LEATHER.darkened(0.25f), Tone::Fixed, 0, Move::BackStride},
    {3, -16, 8, 13, BV::INK, Tone::Fixed, 0, Move::FrontStride},
    {4, -14, 6, 10, BV::LEATHER.darkened(0.1f), Tone::Fixed, 0, Move::FrontStride},
    {-10, -4, 11, 4, BV::INK, Tone::Fixed, 0, Move::BackStride},
    {3, -4, 12, 4, BV::INK, Tone::Fixed, 0, Move::FrontStride},
    {-8, -4, 7, 2, BV::LEATHER, Tone::Fixed, 0, Move::BackStride},
    {5, -4, 8, 2, BV::LEATHER, Tone::Fixed, 0, Move::FrontStride},
};
constexpr Piece BELT[] = {
    {-10, -23, 21, 4, BV::INK},
    {-1, -23, 4, 3, BV::IRON},
};
constexpr Piece SHOULDER[] = {
    {-13, -46, 9, 9, BV::INK},
    {-12, -45, 8, 6, BV::IRON.darkened(0.25f)},
    {-12, -45, 7, 2, BV::IRON},
};
// Takes the place of SHOULDER for mages and covers the same rectangles, with the garment tone
// where the other has iron.
constexpr Piece MAGE_SHOULDER[] = {
    {-13, -46, 9, 9, BV::INK},
    {-12, -45, 8, 6, TONE, GARMENT, 0.2f},
    {-12, -45, 7, 2, BV::ASH},
};
// Added over the shoulder piece already painted; it does not replace it.
constexpr Piece SUMMONER_SHOULDER[] = {
    {-12, -45, 8, 2, BV::BONE},
    {-14, -41, 2, 6, BV::BONE_DARK},
};
constexpr Piece HEAD[] = {
    {-6, -59, 14, 15, BV::INK}, {-5, -57, 12, 7, TONE, GARMENT, -0.35f},
    {-3, -54, 8, 8, SKIN},      {-2, -53, 7, 2, SKIN_LIT},
    {2, -51, 2, 1, BV::INK},    {-2, -47, 6, 2, CHIN},
};
constexpr Piece LONG_HAIR[] = {
    {-5, -56, 3, 16, Color::bytes(0x35, 0x31, 0x2e)},
    {-7, -47, 3, 11, Color::bytes(0x3e, 0x35, 0x2f)},
};
constexpr Piece SHORT_HAIR[] = {
    {-3, -56, 8, 2, Color::bytes(0x37, 0x31, 0x2d)},
    {-3, -47, 7, 2, Color::bytes(0x5b, 0x4c, 0x3b)},
};
constexpr Piece MAGE_HAT[] = {
    {-7, -60, 15, 5, BV::INK},
    {-6, -59, 12, 4, TONE, GARMENT},
    {-3, -62, 7, 3, TONE, GARMENT},
};
constexpr Piece SUMMONER_CHARM[] = {
    {5, -56, 3, 6, BV::BONE_DARK},
    {6, -57, 2, 3, BV::BONE},
};
constexpr Piece EVOLVED_MARKS[] = {
    {-12, -47, 3, 3, TONE, CLASS, 0.3f},
    {9, -42, 3, 10, TONE, GARMENT, 0.2f},
};
constexpr Piece CROWN[] = {
    {-6, -63, 13, 2, BV::IRON},
    {-6, -66, 2, 3, BV::IRON},
    {0, -67, 2, 4, BV::IRON},
    {5, -65, 2, 2, BV::IRON},
};
// The first three rows are the weapon arm and carry Move::Arm; the other arm stays still. The
// weapon hand covers x 10 to 15 and y -28 to -23, which must keep enclosing the grip point (14,
// -25) that _draw_hero passes to _draw_weapon.
constexpr Piece ARMS[] = {
    {9, -41, 7, 15, BV::INK, Tone::Fixed, 0, Move::Arm},
    {10, -40, 5, 11, TONE, GARMENT, 0.1f, Move::Arm},
    {10, -28, 5, 5, HAND, Tone::Fixed, 0, Move::Arm},
    {-13, -35, 6, 14, BV::INK},
    {-12, -34, 4, 10, TONE, GARMENT},
    {-12, -25, 4, 4, HAND},
    {-12, -29, 4, 2, BV::FIRE},
};

// The class marks, by appearance class.
constexpr Piece SCARF[] = {
    {-15, -48, 4, 12, BV::BLOOD.lightened(0.1f)},
    {-16, -48, 2, 5, BV::IRON},
    {-9, -30, 2, 8, BV::BLOOD},
};
constexpr Piece BACK_SHIELD[] = {
    {-18, -43, 8, 21, BV::INK},
    {-17, -42, 6, 17, BV::IRON.darkened(0.2f)},
    {-17, -42, 5, 2, BV::IRON},
    {-15, -38, 2, 10, BV::BONE_DARK},
};
constexpr Piece EMBER[] = {
    {-3, -39, 7, 9, BV::INK},
    {-2, -38, 5, 6, BV::FIRE.darkened(0.1f)},
    {-1, -37, 2, 4, BV::BONE},
    {-13, -15, 3, 8, BV::FIRE.darkened(0.35f)},
};
constexpr Piece FROST[] = {
    {-3, -39, 5, 3, BV::ICE},
    {-1, -36, 4, 3, BV::ICE},
    {-3, -33, 4, 3, BV::ICE},
    {-11, -56, 4, 8, BV::IRON},
};
constexpr Piece MASK[] = {
    {-10, -21, 7, 7, BV::INK}, {-9, -20, 5, 4, BV::BONE},        {-8, -19, 1, 1, BV::INK},
    {-5, -19, 1, 1, BV::INK},  {-17, -19, 2, 10, BV::BONE_DARK},
};
constexpr Piece VIAL_MARK[] = {
    {-10, -23, 5, 10, BV::INK},
    {-9, -21, 3, 7, VIAL},
    {-8, -24, 1, 3, BV::IRON},
    {-11, -42, 4, 6, VIAL},
};

// The span only refers to its table, so the table must outlive it; the namespace-scope arrays
// above do.
struct ClassMark {
    const char *class_id;
    std::span<const Piece> pieces;
};
// Matched by whole id against the evolution id, or the class id when there is no evolution. An id
// without a row, such as class_koz or class_emanet, simply gets no mark.
const ClassMark CLASS_MARKS[] = {
    {"class_yarik", SCARF},      {"class_kizil", SCARF},       {"class_duvar", BACK_SHIELD},
    {"class_kale", BACK_SHIELD}, {"class_ocak", EMBER},        {"class_kor", EMBER},
    {"class_firtina", FROST},    {"class_ayaz", FROST},        {"class_golge", MASK},
    {"class_dilsiz", MASK},      {"class_sizinti", VIAL_MARK}, {"class_vasiyet", VIAL_MARK},
};

// Weapons at the grip: upright at rest, level and pointing forward in the swing.
constexpr Piece STAFF_REST[] = {
    {1, -32, 4, 47, BV::INK},  {2, -31, 2, 45, BV::LEATHER.lightened(0.25f)},
    {-3, -34, 12, 9, BV::INK}, {-2, -33, 10, 6, BV::IRON.darkened(0.2f)},
    {1, -34, 4, 7, BV::FIRE},  {2, -33, 2, 4, BV::BONE},
};
// Coordinates are relative to the grip, as in the other weapon tables. At rest the staff runs from
// y -32 to 15 in a narrow column; here its shaft runs from x -5 to 34 in a narrow row.
constexpr Piece STAFF_SWING[] = {
    {-5, -3, 39, 5, BV::INK},  {-4, -2, 36, 3, BV::LEATHER.lightened(0.2f)},
    {27, -8, 10, 15, BV::INK}, {29, -6, 6, 11, BV::IRON.darkened(0.15f)},
    {30, -4, 4, 7, BV::FIRE},  {31, -2, 2, 3, BV::BONE},
};
constexpr Piece AXE_REST[] = {
    {1, -26, 4, 40, BV::INK},   {2, -25, 2, 37, BV::LEATHER.lightened(0.15f)},
    {-8, -26, 20, 12, BV::INK}, {-7, -25, 18, 9, BV::IRON.darkened(0.1f)},
    {-7, -25, 4, 9, BV::IRON},  {8, -24, 3, 7, BV::ASH},
};
constexpr Piece AXE_SWING[] = {
    {-5, -3, 34, 5, BV::INK},       {-4, -2, 31, 3, BV::LEATHER},
    {22, -11, 14, 20, BV::INK},     {23, -10, 12, 17, BV::IRON.darkened(0.1f)},
    {32, -9, 3, 15, BV::BONE_DARK}, {23, -10, 9, 2, BV::IRON},
};
constexpr Piece DAGGER_REST[] = {
    {0, -17, 5, 25, BV::INK},  {1, -16, 3, 17, BV::IRON},
    {1, -19, 2, 3, BV::BONE},  {-3, 0, 11, 3, BV::IRON.darkened(0.3f)},
    {1, 3, 3, 6, BV::LEATHER},
};
constexpr Piece DAGGER_SWING[] = {
    {-4, -3, 25, 5, BV::INK},    {4, -2, 16, 3, BV::IRON},
    {6, -2, 12, 1, BV::BONE},    {3, -6, 3, 11, BV::IRON.darkened(0.2f)},
    {-3, -2, 6, 3, BV::LEATHER},
};
constexpr Piece SWORD_REST[] = {
    {0, -30, 5, 41, BV::INK},
    {1, -29, 3, 28, BV::IRON},
    {1, -30, 2, 2, BV::BONE},
    {1, -26, 1, 23, BV::BONE},
    {-4, -1, 13, 3, BV::IRON.darkened(0.2f)},
    {1, 3, 3, 8, BV::LEATHER},
};
constexpr Piece SWORD_SWING[] = {
    {0, -4, 34, 5, BV::INK},     {5, -3, 27, 3, BV::IRON},
    {6, -3, 24, 1, BV::BONE},    {3, -8, 3, 13, BV::IRON.darkened(0.2f)},
    {-5, -3, 8, 3, BV::LEATHER}, {31, -4, 3, 2, BV::BONE},
};

// Lies within 9 pixels of the ground and holds fixed colours only, so it is painted without a
// Look.
constexpr Piece DEAD_HERO[] = {
    {-16, -9, 32, 8, BV::INK},
    {-13, -8, 24, 5, BV::LEATHER},
    {13, -9, 6, 6, BV::BONE_DARK},
    {-24, -4, 20, 2, BV::IRON},
};

// The minion, a hooded spectre.
constexpr Color SMOKE = Color::bytes(0x48, 0x52, 0x4c);
constexpr Color PALE = Color::bytes(0x87, 0x9b, 0x71);
// Filled in ink under the MINION rows; its points run in order round the edge, and the last six
// form the ragged hem.
constexpr Vec2 MINION_SILHOUETTE[] = {{-7, -29}, {6, -29}, {12, -8}, {7, -5},  {8, -1},
                                      {2, -4},   {-2, -1}, {-5, -5}, {-11, -6}};
// The ink eye sockets precede the one-pixel pale pupils; in the other order the sockets would hide
// them.
constexpr Piece MINION[] = {
    {-6, -27, 12, 8, SMOKE},
    {-3, -30, 6, 3, SMOKE},
    {-4, -24, 8, 6, BV::BONE_DARK},
    {-3, -23, 3, 2, BV::INK},
    {2, -23, 2, 2, BV::INK},
    {-2, -23, 1, 1, PALE},
    {2, -23, 1, 1, PALE},
    {-2, -18, 5, 2, BV::BONE_DARK},
    {-5, -17, 10, 10, SMOKE},
    {-4, -16, 2, 10, SMOKE.lightened(0.12f)},
    {1, -14, 3, 9, SMOKE.darkened(0.12f)},
    {-8, -16, 3, 8, SMOKE},
    {6, -16, 3, 8, SMOKE.darkened(0.1f)},
    {-10, -10, 4, 3, PALE.darkened(0.2f)},
    {7, -10, 4, 3, PALE.darkened(0.2f)},
    {-3, -7, 3, 3, SMOKE},
    {3, -6, 2, 3, SMOKE},
};

// The four ordinary enemies.
constexpr Vec2 BEAST_SILHOUETTE[] = {{-20, -21}, {-11, -33}, {9, -26}, {16, -14}, {8, -6}, {-14, -8}};
// The head and eye sit at negative x, toward the hero. The rows rely on BEAST_SILHOUETTE being
// filled first for their dark edge.
constexpr Piece BEAST[] = {
    {-12, -27, 22, 16, Color::bytes(0x65, 0x54, 0x47)},
    {-12, -26, 20, 3, Color::bytes(0x8c, 0x77, 0x60)},
    {-23, -22, 16, 11, BV::INK},
    {-23, -21, 13, 8, BV::BONE_DARK},
    {-22, -16, 8, 3, BV::BONE},
    {-18, -20, 2, 2, BV::FIRE},
    {-7, -12, 5, 12, BV::INK},
    {9, -13, 5, 11, BV::INK},
    {-8, -3, 9, 3, BV::BONE_DARK},
    {8, -3, 9, 3, BV::BONE_DARK},
    {12, -21, 9, 3, BV::LEATHER},
};
// Has no polygon beneath it, so its dark edge comes from ink rows, each placed before the lighter
// rows it frames.
constexpr Piece GUARDIAN[] = {
    {-16, -42, 32, 36, BV::INK},
    {-14, -40, 28, 31, BV::STONE_LIGHT},
    {-13, -40, 25, 3, BV::IRON},
    {-10, -32, 20, 18, BV::STONE},
    {-1, -33, 3, 19, BV::MOSS.lightened(0.15f)},
    {-7, -28, 15, 3, BV::MOSS.lightened(0.15f)},
    {-6, -47, 14, 9, BV::INK},
    {-5, -46, 12, 7, BV::BONE_DARK},
    {-3, -43, 3, 2, BV::MOSS.lightened(0.35f)},
    {3, -43, 3, 2, BV::MOSS.lightened(0.35f)},
    {-12, -9, 9, 9, BV::INK},
    {5, -9, 9, 9, BV::INK},
    {-13, -3, 11, 3, BV::STONE_LIGHT},
    {4, -3, 12, 3, BV::STONE_LIGHT},
    {-21, -34, 7, 21, BV::INK},
    {-20, -33, 5, 18, BV::STONE},
};
constexpr Vec2 ROBE_SILHOUETTE[] = {{-9, -39}, {-15, -3}, {15, -3}, {9, -39}};
constexpr Piece ACOLYTE[] = {
    {-10, -33, 19, 28, BV::MOSS.darkened(0.25f)},
    {-8, -32, 3, 27, BV::MOSS},
    {-7, -48, 16, 13, BV::INK},
    {-6, -47, 13, 9, BV::MOSS},
    {-3, -42, 7, 6, BV::INK},
    {-2, -42, 2, 2, BV::ICE},
    {2, -42, 2, 2, BV::ICE},
    {-20, -30, 15, 4, BV::INK},
    {-20, -29, 15, 2, BV::BONE_DARK},
    {-24, -30, 8, 14, BV::INK},
    {-23, -28, 6, 10, BV::IRON.darkened(0.2f)},
    {-21, -26, 3, 6, BV::ICE},
    {-21, -32, 3, 2, BV::IRON},
};
constexpr Piece SKELETON[] = {
    {-7, -46, 14, 12, BV::INK},       {-6, -45, 12, 9, BV::BONE},
    {-5, -42, 3, 3, BV::INK},         {1, -42, 3, 3, BV::INK},
    {-2, -37, 5, 3, BV::BONE_DARK},   {-10, -34, 20, 21, BV::INK},
    {-8, -32, 16, 17, BV::BONE_DARK}, {-1, -33, 3, 20, BV::BONE},
    {-7, -31, 15, 2, BV::BONE},       {-7, -26, 15, 2, BV::BONE},
    {-7, -21, 15, 2, BV::BONE},       {-8, -16, 17, 6, BV::LEATHER.darkened(0.2f)},
    {-7, -11, 4, 11, BV::BONE_DARK},  {5, -11, 4, 11, BV::BONE_DARK},
    {-9, -3, 8, 3, BV::BONE},         {4, -3, 8, 3, BV::BONE},
    {-16, -31, 7, 18, BV::INK},       {-15, -30, 4, 14, BV::BONE_DARK},
    {10, -31, 5, 17, BV::BONE_DARK},  {-24, -28, 3, 24, BV::IRON.darkened(0.1f)},
    {-28, -9, 12, 3, BV::LEATHER},
};
// Lies at x -33 to -23, on the side facing the hero, and is painted over the finished figure.
constexpr Piece ATTACK_FLASH[] = {
    {-29, -28, 6, 2, BV::FIRE},
    {-33, -24, 3, 2, BV::ASH},
};
// A field chest at the foot: lid lightened over the body, two bands and a lock.
constexpr Piece CHEST[] = {
    {-13, -19, 26, 19, BV::INK},
    {-12, -12, 24, 11, BV::LEATHER},
    {-12, -18, 24, 6, BV::LEATHER.lightened(0.15f)},
    {-8, -18, 3, 17, BV::IRON},
    {5, -18, 3, 17, BV::IRON},
    {-2, -13, 4, 4, BV::FIRE},
};

// A terminal guardian's emblem above its head.
constexpr Piece SHIELD_EMBLEM[] = {
    {-8, -8, 16, 14, BV::IRON},
    {-5, -5, 10, 9, BV::STONE},
    {-1, -6, 2, 12, BV::BONE},
};
// The emblem for a visual id that _draw_terminal_emblem does not name.
constexpr Piece CROWN_EMBLEM[] = {
    {-10, -2, 21, 4, BV::BONE_DARK},
    {-8, -9, 3, 9, BV::BONE},
    {-1, -9, 3, 9, BV::BONE},
    {6, -9, 3, 9, BV::BONE},
};

// Plain substring search, so "kor" matches "class_kor" and would match any longer id that contains
// it. Empty text matches none of the words used here. Check a new word against the existing ids
// before adding it.
bool contains_any(std::string_view text, std::initializer_list<std::string_view> words) {
    return std::any_of(words.begin(), words.end(),
                       [&](std::string_view w) { return text.find(w) != std::string_view::npos; });
}

// Turns a running time into a whole frame number; callers take it modulo 2 for two-frame motion.
// At a rate of 3, time 0.5 gives 1.5, floored to frame 1. The value goes through saturate_int64
// because a plain cast of an out-of-range double is undefined in C++.
int64_t step(double value) {
    return json::saturate_int64(std::floor(value));
}

} // namespace

namespace {

// Paints in table order, so later rows cover earlier ones. The default Look has no real tones and
// zero offsets, so it suits only tables of fixed colours, such as the weapons, the minion and the
// enemies.
void paint(BattleView &view, Vec2 p, std::span<const Piece> pieces, const Look &look = {}) {
    for (const Piece &piece : pieces) {
        float x = piece.x, y = piece.y;
        if (piece.move == Move::BackStride)
            x -= look.stride;
        else if (piece.move == Move::FrontStride)
            x += look.stride;
        else if (piece.move == Move::Arm)
            y += look.arm;
        view._r(p, x, y, piece.w, piece.h, piece_color(piece, look));
    }
}

} // namespace

// Anchor and offset are added before flooring, so the sum is snapped once: anchor 10.6 with offset
// -3 lands on 7, not on a half pixel.
void BattleView::_r(Vec2 position, float x, float y, float width, float height, Color color) {
    Canvas *target = _target();
    // Dropping empty sizes lets callers pass a computed width without checking it; _hp_bar relies
    // on this when its fill is 0.
    if (!target || width <= 0.0f || height <= 0.0f)
        return;
    const Vec2 at = (position + Vec2(x, y)).floor();
    target->draw_rect(Rect2(at, Vec2(std::floor(width), std::floor(height))), color);
}

// Points are drawn as given, unlike in _r and _line, so callers floor them first, as the ring and
// the rune do.
void BattleView::_polyline(std::span<const Vec2> points, Color color, float width) {
    if (Canvas *target = _target(); target && points.size() >= 2)
        target->draw_polyline(points, color, width);
}

void BattleView::_line(Vec2 from, Vec2 to, Color color, float width) {
    if (Canvas *target = _target())
        target->draw_line(from.floor(), to.floor(), color, width);
}

// Takes a class id or an evolution id. The tests run in order and the first match wins; an id that
// matches none, such as class_duvar, gets the grey-green at the end.
Color BattleView::_class_color(std::string_view class_id) {
    if (contains_any(class_id, {"koz", "ocak", "kor"}))
        return Color::bytes(0xa3, 0x72, 0x42);
    if (contains_any(class_id, {"firtina", "ayaz"}))
        return ICE.darkened(0.2f);
    if (contains_any(class_id, {"emanet", "golge", "sizinti", "dilsiz", "vasiyet"}))
        return Color::bytes(0x65, 0x75, 0x53);
    if (contains_any(class_id, {"kizil", "yarik"}))
        return Color::bytes(0x94, 0x60, 0x50);
    return Color::bytes(0x64, 0x76, 0x6f);
}

// Works out the pose and tones first, then paints from back to front: cloak, legs, torso, head,
// class mark, arms, weapon, effects and bar. Moving a paint call changes what covers what.
void BattleView::_draw_hero(Vec2 foot, const SnapshotHero &hero) {
    // While the view's own action timer runs, its action overrides the one in the snapshot.
    const bool local = _action_time > 0.0;
    const std::string &action = local ? _action : hero.action;
    const bool attacking = action == "attack";
    // Only a locally timed attack moves through the phases: 0.2 elapsed of 0.5 gives 0.4, in the
    // swing. In the other cases 0.45 is used, so an attack known only from the snapshot holds the
    // swing pose, and wind_up and recovery stay false for other actions. The 0.01 floor prevents a
    // division by zero.
    const double phase = local && _action == "attack"
                             ? std::clamp(_action_elapsed / std::max(0.01, _action_duration), 0.0, 1.0)
                             : 0.45;
    const bool wind_up = phase < 0.25;
    const bool swing = attacking && phase >= 0.25 && phase < 0.62;
    const bool recovery = phase >= 0.62;

    // The evolution id, when set, decides the colour and the class mark. The hat and summoner
    // pieces follow the base class below, so evolving does not remove them.
    const std::string &appearance = hero.evolution_id.empty() ? hero.class_id : hero.evolution_id;
    const bool evolved = !hero.evolution_id.empty() && hero.evolution_id != hero.class_id;
    const Color klass = _class_color(appearance);
    const Color garment = klass.darkened(0.25f);
    const std::string &cls = hero.class_id;
    const bool mage = cls == "class_koz" || contains_any(cls, {"ocak", "firtina", "kor", "ayaz"});
    const bool summoner =
        cls == "class_emanet" || contains_any(cls, {"golge", "sizinti", "dilsiz", "vasiyet"});
    // An empty or unknown armour type stays leather. Plate and metal are tested first, so they win
    // over cloth or robe in the same string.
    Color armour = LEATHER;
    if (contains_any(hero.armor_type, {"plate", "metal"}))
        armour = IRON.darkened(0.3f);
    else if (contains_any(hero.armor_type, {"cloth", "robe"}))
        armour = garment;
    const bool male = hero.gender == "male";
    // Any gender other than "male", empty included, takes the narrower torso and the long hair.
    // The half width is floored to stay on whole pixels: 21 gives 10 and 18 gives 9.
    const float cw = male ? 21.0f : 18.0f;
    const float hw = std::floor(cw / 2.0f);

    _ground_shadow(foot, 29, 9);
    if (evolved)
        _ground_rune(foot, garment, 17);

    // p carries the body's bob and lunge while foot stays put. The shadow, evolution rune, ward
    // and health bar are drawn from foot, so they do not shake with the body.
    Vec2 p = foot;
    if (step(_time * 3.0) % 2 == 0)
        p.y -= 1.0f;
    if (attacking) {
        // Leans back 2 pixels, lunges 3 toward the enemy, then settles at 1.
        p.x += wind_up ? -2.0f : swing ? 3.0f : recovery ? 1.0f : 0.0f;
        // Cancels the idle bob set above, so the feet stay planted during an attack.
        p.y = foot.y;
    } else if (action == "move") {
        // Adds to the idle bob, so a moving hero is lifted by 0 to 2 pixels.
        p.y -= float(step(_time * 8.0) % 2);
    }
    // A fallen hero lies still at its foot, without a bar.
    if (hero.hp <= 0.0) {
        // Returning only here keeps the shadow and any evolution rune under the body.
        paint(*this, foot, DEAD_HERO);
        return;
    }

    Look look{garment, armour, klass};
    // The legs are apart on even steps and the body is lifted on odd ones, both at rate 8, so the
    // feet come together as the hero rises. Keep the two rates equal.
    look.stride = action == "move" && step(_time * 8.0) % 2 == 0 ? 3.0f : 0.0f;
    // Negative raises the arm for the wind-up, positive drops it in the swing.
    look.arm = wind_up ? -4.0f : swing ? 4.0f : 0.0f;

    static constexpr Vec2 CLOAK[] = {{-9, -47}, {-19, -7}, {-8, -12}, {-4, -5}, {8, -9}, {11, -45}};
    if (Canvas *target = _target()) {
        Vec2 cloak[std::size(CLOAK)];
        // Each corner is floored as in _r, so the polygon lines up with the rectangles painted
        // over it.
        for (size_t i = 0; i < std::size(CLOAK); ++i)
            cloak[i] = (p + CLOAK[i]).floor();
        target->draw_colored_polygon(cloak, INK);
    }
    paint(*this, p, CAPE, look);
    paint(*this, p, LEGS, look);
    // Built per call because its width depends on the gender. The ink row is one pixel wider on
    // each side: for a width of 21 it starts at -11 and is 23 wide, around armour from -10 to 11.
    const Piece torso[] = {
        {-hw - 1, -44, cw + 2, 23, INK},
        {-hw, -43, cw, 20, TONE, ARMOUR},
        {-hw, -43, cw - 2, 3, TONE, ARMOUR, 0.16f},
        {-6, -39, 11, 13, TONE, ARMOUR, -0.16f},
        {-4, -38, 2, 12, TONE, ARMOUR, 0.1f},
    };
    paint(*this, p, torso, look);
    paint(*this, p, BELT, look);
    paint(*this, p, mage ? std::span<const Piece>(MAGE_SHOULDER) : std::span<const Piece>(SHOULDER), look);
    if (summoner)
        paint(*this, p, SUMMONER_SHOULDER, look);
    paint(*this, p, HEAD, look);
    paint(*this, p, male ? std::span<const Piece>(SHORT_HAIR) : std::span<const Piece>(LONG_HAIR), look);
    // Painted after the head and hair so that the hat covers the top of both.
    if (mage)
        paint(*this, p, MAGE_HAT, look);
    if (summoner)
        paint(*this, p, SUMMONER_CHARM, look);
    if (evolved) {
        paint(*this, p, EVOLVED_MARKS, look);
        // Only some evolutions wear the crown, chosen by a word in the evolution id.
        if (contains_any(hero.evolution_id, {"kizil", "kale", "hukum", "vasiyet", "simsek"}))
            paint(*this, p, CROWN, look);
    }
    for (const ClassMark &mark : CLASS_MARKS)
        if (appearance == mark.class_id) {
            paint(*this, p, mark.pieces, look);
            break;
        }
    paint(*this, p, ARMS, look);

    // The grip includes the arm offset, so the weapon stays in the hand: y -25 at rest, -29 in the
    // wind-up, -21 in the swing. Only the swing uses the level weapon tables; wind-up and recovery
    // keep it upright.
    _draw_weapon(p + Vec2(14.0f, -25.0f + look.arm), hero.weapon_type, swing);
    if (action == "cast") {
        _ground_rune(p, klass.lightened(0.1f), 23);
        _r(p, -17.0f, -36.0f, 4.0f, 4.0f, klass.lightened(0.4f));
    } else if (action == "hurt") {
        _r(p, -12.0f, -37.0f, 24.0f, 2.0f, BLOOD.lightened(0.2f));
    }
    if (hero.shield > 0.0)
        _ward_sheen(foot);
    // The bar is 40 wide and starts at -20, so it is centred on the foot, and at y -74 it clears
    // the crown's top at -67.
    if (!_snapshot.hide_player_resource_bars)
        _hp_bar(foot + Vec2(-20.0f, -74.0f), 40, hero.hp, hero.max_hp, HERO_HEALTH);
}

// The first matching word wins; an empty or unknown kind becomes a sword. No Look is passed,
// because the arm's movement is already in the grip.
void BattleView::_draw_weapon(Vec2 grip, const std::string &kind, bool attacking) {
    std::span<const Piece> pieces;
    if (contains_any(kind, {"staff", "asa"}))
        pieces = attacking ? std::span<const Piece>(STAFF_SWING) : std::span<const Piece>(STAFF_REST);
    else if (contains_any(kind, {"axe", "balta"}))
        pieces = attacking ? std::span<const Piece>(AXE_SWING) : std::span<const Piece>(AXE_REST);
    else if (contains_any(kind, {"dagger", "hancer"}))
        pieces = attacking ? std::span<const Piece>(DAGGER_SWING) : std::span<const Piece>(DAGGER_REST);
    else
        pieces = attacking ? std::span<const Piece>(SWORD_SWING) : std::span<const Piece>(SWORD_REST);
    paint(*this, grip, pieces);
}

void BattleView::_draw_minion(Vec2 anchor, const Dict &minion) {
    _ground_shadow(anchor, 21, 6);
    const float bob = float(step(_time * 3.0) % 2);
    // Hovers 2 or 3 pixels above the anchor while the shadow and bar stay still. Flooring here is
    // enough for the outline below, whose offsets are whole numbers.
    const Vec2 p = (anchor + Vec2(0.0f, -bob - 2.0f)).floor();
    if (Canvas *target = _target()) {
        Vec2 outline[std::size(MINION_SILHOUETTE)];
        for (size_t i = 0; i < std::size(outline); ++i)
            outline[i] = p + MINION_SILHOUETTE[i];
        target->draw_colored_polygon(outline, INK);
    }
    paint(*this, p, MINION);
    _hp_bar(anchor + Vec2(-11.0f, -39.0f), 22, json::num(minion, "hp", 1.0), json::num(minion, "max_hp", 1.0),
            PALE.darkened(0.15f));
}

namespace {

// The kind a terminal guardian takes from the enemy its art falls back to.
EnemyKind guardian_kind(const std::string &fallback_enemy_id) {
    // Ids other than these three, "enemy_01" included, give the Normal kind, which is drawn as a
    // skeleton.
    if (fallback_enemy_id == "enemy_02")
        return EnemyKind::Fast;
    if (fallback_enemy_id == "enemy_03")
        return EnemyKind::Tank;
    if (fallback_enemy_id == "enemy_04")
        return EnemyKind::Ranged;
    return EnemyKind::Normal;
}

} // namespace

// Sorts an enemy into one of four paths: a terminal guardian, a boss handed to _draw_boss, a field
// chest, or an ordinary figure. The order of the tests matters, since each returns before the
// next.
void BattleView::_draw_enemy(Vec2 foot, const SnapshotEnemy &entry) {
    const Enemy &e = entry.enemy;
    if (e.hp <= 0.0)
        return;
    const bool region = _is_region_boss(entry);
    // boss_01 is left out here and so goes on to _draw_boss below.
    if (e.boss && !region && e.id != "boss_01") {
        // A terminal guardian is an ordinary figure under its emblem; the boss bar is its health.
        SnapshotEnemy figure = entry;
        // Without this the call below would enter the same branch again and never end. The changes
        // are made on a copy, as the entry is const.
        figure.enemy.boss = false;
        figure.enemy.region_boss = false;
        figure.has_region_boss = true;
        // Makes the ordinary path skip its small bar over the figure.
        figure.suppress_local_hp = true;
        figure.enemy.type = guardian_kind(e.fallback_enemy_id.empty() ? "enemy_01" : e.fallback_enemy_id);
        _draw_enemy(foot, figure);
        // Drawn after the figure so that it lies on top, and from foot, so it does not bob.
        _draw_terminal_emblem(foot, e.visual_id);
        return;
    }
    if (e.boss || region) {
        _draw_boss(foot, entry);
        return;
    }
    _ground_shadow(foot, 28, 8);
    if (e.is_field_chest() || e.type == EnemyKind::FieldChest) {
        // A chest stands still, and its bar sits at -26 rather than -58 because it is only 19
        // pixels tall.
        paint(*this, foot, CHEST);
        _hp_bar(foot + Vec2(-16.0f, -26.0f), 32, e.hp, e.max_hp, BLOOD);
        return;
    }
    // Its own kind, else its role's; any kind but these three is a skeleton.
    EnemyKind kind = e.type != EnemyKind::None ? e.type : e.role.value_or(EnemyKind::Normal);
    if (kind != EnemyKind::Fast && kind != EnemyKind::Tank && kind != EnemyKind::Ranged)
        kind = EnemyKind::Normal;
    // The beast bobs at rate 7, the other kinds at 3; only p moves, so the shadow and bar keep
    // still.
    const float bob = float(step(_time * (kind == EnemyKind::Fast ? 7.0 : 3.0)) % 2);
    const Vec2 p = foot - Vec2(0.0f, bob);
    // Fills a figure's dark backing. It copies the points because the tables are constant, then
    // shifts them by the bobbing p and floors them. Call it before paint, or it covers the figure.
    auto silhouette = [&](std::span<const Vec2> points) {
        Canvas *target = _target();
        if (!target)
            return;
        std::vector<Vec2> at(points.begin(), points.end());
        for (Vec2 &v : at)
            v = (p + v).floor();
        target->draw_colored_polygon(at, INK);
    };
    if (kind == EnemyKind::Fast) {
        silhouette(BEAST_SILHOUETTE);
        paint(*this, p, BEAST);
    } else if (kind == EnemyKind::Tank) {
        paint(*this, p, GUARDIAN);
    } else if (kind == EnemyKind::Ranged) {
        silhouette(ROBE_SILHOUETTE);
        paint(*this, p, ACOLYTE);
    } else {
        paint(*this, p, SKELETON);
    }
    if (e.action == EnemyAction::Attack)
        paint(*this, p, ATTACK_FLASH);
    if (!entry.suppress_local_hp)
        _hp_bar(foot + Vec2(-16.0f, -58.0f), 32, e.hp, e.max_hp, BLOOD);
}

void BattleView::_draw_terminal_emblem(Vec2 foot, const std::string &visual_id) {
    const Vec2 m = foot + Vec2(0.0f, -68.0f);
    if (visual_id == "reed_matron") {
        for (int i = 0; i < 3; ++i) {
            // Three slanted lines, 8 apart and leaning left, each shorter than the last: (-8, 7)
            // to (-12, -9), (0, 7) to (-4, -7), and (8, 7) to (4, -5). The bone strip below
            // crosses their feet.
            const float x = float(-8 + 8 * i);
            _line(m + Vec2(x, 7.0f), m + Vec2(x - 4.0f, float(-9 + 2 * i)), MOSS.lightened(0.45f), 2.0f);
        }
        _r(m, -11.0f, 7.0f, 23.0f, 2.0f, BONE);
    } else if (visual_id == "crypt_sentry") {
        // "iron_cantor" gets no emblem from this function, while other unnamed ids, an empty one
        // included, get the crown.
        paint(*this, m, SHIELD_EMBLEM);
    } else if (visual_id != "iron_cantor") {
        paint(*this, m, CROWN_EMBLEM);
    }
}

// Two overlapping rectangles give a shape with cut corners. For 29 by 9 one is 23 by 9 from (-11,
// -4) and the other 29 by 5 from (-14, -2).
void BattleView::_ground_shadow(Vec2 position, int width, int height) {
    const int w2 = width / 2, h2 = height / 2;
    _r(position, float(-w2 + 3), float(-h2), float(width - 6), float(height), SHADOW);
    _r(position, float(-w2), float(-h2 + 2), float(width), float(height - 4), SHADOW);
}

void BattleView::_ellipse_ring(Vec2 center, double radius, Color color, double flatten) {
    const int n = _snapshot.low_effects ? 10 : 18;
    // Room for 18 segments plus the point that closes the ring; a larger segment count needs a
    // larger array.
    Vec2 points[19];
    for (int i = 0; i <= n; ++i) {
        const double theta = 2.0 * std::numbers::pi * i / n;
        points[i] =
            (center + Vec2(float(radius * std::cos(theta)), float(radius * flatten * std::sin(theta))))
                .floor();
    }
    // Passes just the n + 1 points filled in, which is 11 of the 19 with low effects.
    _polyline(std::span<const Vec2>(points, size_t(n + 1)), color);
}

void BattleView::_ground_rune(Vec2 position, Color color, int radius) {
    const float r = float(radius);
    // A flat diamond whose first point is repeated to close it. With a radius of 17 it reaches
    // 5.44 up and 4.76 down before flooring.
    const Vec2 points[] = {(position + Vec2(0.0f, -0.32f * r)).floor(), (position + Vec2(r, 0.0f)).floor(),
                           (position + Vec2(0.0f, 0.28f * r)).floor(), (position + Vec2(-r, 0.0f)).floor(),
                           (position + Vec2(0.0f, -0.32f * r)).floor()};
    _polyline(points, color);
    _r(position, -r - 2.0f, -1.0f, 5.0f, 2.0f, color);
    _r(position, r - 2.0f, -1.0f, 5.0f, 2.0f, color);
}

void BattleView::_ward_sheen(Vec2 foot) {
    Canvas *target = _target();
    if (!target)
        return;
    // The opacity swings between 0.28 and 0.40 with time; with low effects it holds the middle
    // value.
    const float alpha = _snapshot.low_effects ? 0.34f : float(0.34 + 0.06 * std::sin(2.0 * _time));
    const Vec2 c = foot + Vec2(0.0f, -29.0f);
    // Both arcs run about 2.4 radians centred on pi, so the thinner-toned inner one, at 0.4 of the
    // opacity, follows the outer one.
    target->draw_arc(c, 25.0f, 1.92f, 4.36f, 14, Color(0.66f, 0.7f, 0.65f, alpha));
    target->draw_arc(c, 23.0f, 1.98f, 4.3f, 12, Color(0.86f, 0.84f, 0.72f, 0.4f * alpha));
}

// Layers a frame one pixel larger all round, an empty trough, the fill and a lighter top row, in
// that order.
void BattleView::_hp_bar(Vec2 position, int width, double hp, double maximum, Color color) {
    _r(position, -1.0f, -1.0f, float(width + 2), 5.0f, INK);
    _r(position, 0.0f, 0.0f, float(width), 3.0f, Color::bytes(0x37, 0x30, 0x39));
    // A maximum below 1 counts as 1, which avoids dividing by zero, and the clamp keeps excess or
    // negative health inside the bar.
    const double share = std::clamp(hp / std::max(1.0, maximum), 0.0, 1.0);
    // Rounds down to whole pixels: 30 of 120 in a 40-wide bar fills 10, while 1 of 120 fills none.
    const float fill = std::floor(float(width * share));
    _r(position, 0.0f, 0.0f, fill, 3.0f, color);
    _r(position, 0.0f, 0.0f, fill, 1.0f, color.lightened(0.2f));
}

void BattleView::_hero_bars(Vec2 foot, const SnapshotHero &hero) {
    _hp_bar(foot + Vec2(-16.0f, 6.0f), HERO_BAR_WIDTH, hero.hp, hero.max_hp, HERO_HEALTH);
    // Four pixels below the health bar, so the two 5-pixel frames share one row.
    _hp_bar(foot + Vec2(-16.0f, 10.0f), HERO_BAR_WIDTH, hero.mana, hero.max_mana, HERO_MANA);
}

void BattleView::_add_sparks(Vec2 position, Color color, int count) {
    const bool low = _snapshot.low_effects;
    const size_t limit = low ? LOW_EFFECT_SPARKS : MAX_SPARKS;
    // With low effects a call adds at most two sparks, whatever the count.
    const int made = low ? std::min(2, count) : count;
    for (int i = 0; i < made; ++i) {
        // New sparks go to the back, so the front one is the oldest and makes room when the list
        // is full.
        if (_sparks.size() >= limit)
            _sparks.erase(_sparks.begin());
        // No random numbers: sparks made together fan out at fixed angles.
        const double phi = 1.3 * _time + 2.1 * i;
        Spark s;
        s.position = position;
        s.color = color;
        // Keeps the camera and lane offsets of the moment the spark was made, alongside its
        // position.
        s.camera = _visual_camera_offset;
        s.lane_offset = _lane_offset;
        // The sideways speed stays within 35 either way and the vertical one between -42 and 6, so
        // most sparks start upward. At time 0 the first gets (35, -18) and the second about
        // (-17.7, -38.7).
        s.velocity = Vec2(float(35.0 * std::cos(phi)), float(-18.0 - 24.0 * std::sin(phi)));
        _sparks.push_back(s);
    }
}
