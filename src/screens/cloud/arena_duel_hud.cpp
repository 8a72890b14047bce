/*
 * Shows a running duel by reading the combat state each frame. `build` creates the child labels,
 * portraits and SKIP once and has to come first, since `_layout` and `fit_names` use those
 * children unchecked. After that `process` calls `_refresh`, which eases the bar values, updates
 * the texts and requests a redraw, while `draw` paints bars and medallion from the stored values
 * without changing them. `bar_rect` serves both `_layout` and `draw`, which keeps the health
 * numbers on their bars.
 */
#include "screens/cloud/arena_duel_hud.h"

#include "base/big_number.h"
#include "base/format.h"
#include "cloud/arena_client.h"
#include "combat/combat_state.h"
#include "engine/canvas.h"
#include "engine/style_box.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "growth/portrait_frames.h"
#include "presentation/portrait_frames_view.h"
#include "trials/arena_duel.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr Color DUEL_DARK = Color::bytes(0x0c, 0x0a, 0x09);
constexpr Color DUEL_BRONZE = Color::bytes(0x8a, 0x63, 0x38);
constexpr Color DUEL_GOLD = Color::bytes(0xe8, 0xc0, 0x6a);
constexpr Color DUEL_PALE_GOLD = Color::bytes(0xf3, 0xdf, 0xa8);
constexpr Color DUEL_CREAM = Color::bytes(0xfb, 0xf1, 0xd6);
constexpr Color DUEL_BROWN = Color::bytes(0x3a, 0x24, 0x14);
constexpr Color DUEL_DIGIT = Color::bytes(0xff, 0xd7, 0x7a);
constexpr Color DUEL_WORD = Color::bytes(0xff, 0x9a, 0x3c);
constexpr float DUEL_SKIP_W = 128, DUEL_SKIP_H = 48;
constexpr float DUEL_COUNT_BOTTOM = 0.7f;

// Touches go to the battle page under the HUD, except SKIP's.
void duel_pass_touches(Control &c) {
    // Covers the whole subtree, but only as it stands at the time of the call; a control added
    // later keeps its own filter.
    c.set_mouse_filter(MouseFilter::Ignore);
    for (Node *child : c.children())
        if (auto *control = dynamic_cast<Control *>(child))
            duel_pass_touches(*control);
}

GameState *duel_game(ScreenHost *host) {
    return host ? host->session().game() : nullptr;
}

// A whole number of fight seconds is no word: the count's digits are drawn gold, the word orange.
bool duel_is_digits(const std::string &word) {
    return !word.empty() &&
           std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

ArenaCountBand::ArenaCountBand() : Control("ArenaCountBand") {
    set_mouse_filter(MouseFilter::Ignore);
}

void ArenaCountBand::_draw_band(Canvas &canvas) {
    const Vec2 s = size();
    // The band is centred in the control and keeps its fixed height, even where the control is
    // lower than that.
    const float top = (s.y - BAND_H) / 2;
    const float share = s.x / STRIPS;
    for (int i = 0; i < STRIPS; ++i) {
        // Distance of the strip's middle from the centre, 0 in the middle and 1 at the ends. With
        // 24 strips, strip 0 gets about 0.96 and a fill alpha near 0.06, while strip 11 gets about
        // 0.04 and nearly the full 0.72.
        const float m = std::abs((float(i) + 0.5f) / STRIPS - 0.5f) * 2;
        // One pixel wider than its share, so rounding leaves no gaps between strips.
        const Rect2 strip(share * float(i), top, share + 1, BAND_H);
        canvas.draw_rect(strip, DUEL_DARK.with_alpha(0.72f * (1 - m * m)));
        const Color line = DUEL_GOLD.with_alpha(0.9f * (1 - m));
        canvas.draw_rect(Rect2(strip.position.x, top, strip.size.x, 2), line);
        canvas.draw_rect(Rect2(strip.position.x, top + BAND_H - 2, strip.size.x, 2), line);
    }
}

ArenaDuelHud::ArenaDuelHud(ScreenHost &host) : Control(NAME), host_(&host) {}

void ArenaDuelHud::build() {
    if (built_ || names_[0])
        return;
    // Both vertical anchors sit at the top, so the height comes from the offsets alone: from 8 to
    // 194, as `height()` is 72 + 6 + 46 + 10 + 48 + 4 = 186.
    set_anchors(Sides{0.02f, 0.0f, 0.98f, 0.0f});
    set_offsets(Sides{0.0f, 8.0f, 0.0f, 8.0f + height()});
    GameState *game = duel_game(host_);

    for (int side = 0; side < 2; ++side) {
        auto name = ui_kit::plain_label(*this, "", NAME_FONT, ui_kit::BONE);
        name->set_name(side == 0 ? "ArenaNameMe" : "ArenaNameThem");
        name->set_outline(6, DUEL_DARK);
        name->set_vertical_alignment(TextVAlign::Center);
        name->set_horizontal_alignment(side == 0 ? TextAlign::Left : TextAlign::Right);
        name->set_overrun(TextOverrun::Ellipsis);
        name->set_clip_text(true);
        ui_kit::as_name(*name);
        names_[size_t(side)] = add(std::move(name));

        auto number = ui_kit::plain_label(*this, "", 22, DUEL_CREAM);
        number->set_name(side == 0 ? "ArenaHealthMe" : "ArenaHealthThem");
        number->set_outline(5, DUEL_DARK);
        number->set_horizontal_alignment(TextAlign::Center);
        number->set_vertical_alignment(TextVAlign::Center);
        numbers_[size_t(side)] = add(std::move(number));
    }

    // Anything but "male", including a missing game, rival or look, gives the female portrait.
    const std::string my_gender =
        game && json::text(game->state(), "gender") == "male" ? std::string("male") : std::string("female");
    const Enemy *rival = game ? arena_duel::rival(*game) : nullptr;
    const std::string their_gender =
        rival && rival->arena_look && rival->arena_look->gender == "male" ? "male" : "female";
    const std::string frame = game ? portrait_frames::worn(*game) : std::string();
    // The rival is never given a frame, so `draw` puts the plain edge on that side every time, and
    // on the player's side only when no frame is worn.
    framed_ = {!frame.empty(), false};
    faces_[0] = add(portrait_frames_view::framed_bust(*host_, my_gender, frame, FACE));
    faces_[1] = add(portrait_frames_view::framed_bust(*host_, their_gender, "", FACE));
    faces_[0]->set_name("ArenaFaceMe");
    faces_[1]->set_name("ArenaFaceThem");
    // The rival looks toward the player.
    faces_[1]->set_scale(Vec2(-1, 1));

    auto clock = ui_kit::plain_label(*this, "1:00", 22, DUEL_PALE_GOLD);
    clock->set_name("ArenaClock");
    clock->set_horizontal_alignment(TextAlign::Center);
    clock->set_vertical_alignment(TextVAlign::Center);
    clock->set_outline(4, DUEL_DARK);
    clock_ = add(std::move(clock));

    auto vs = ui_kit::plain_label(*this, "VS", 30, DUEL_PALE_GOLD);
    vs->set_name("ArenaVs");
    vs->set_outline(6, DUEL_DARK);
    vs->set_horizontal_alignment(TextAlign::Center);
    vs->set_vertical_alignment(TextVAlign::Center);
    vs_ = add(std::move(vs));

    auto band = std::make_unique<ArenaCountBand>();
    band->hide();
    band_ = add(std::move(band));
    auto count = ui_kit::plain_label(*this, "", 128, DUEL_DIGIT);
    count->set_name("ArenaCount");
    count->set_outline(18, DUEL_DARK);
    count->set_shadow(Color(0, 0, 0, 0.5f), Vec2(0, 8));
    count->set_horizontal_alignment(TextAlign::Center);
    count->set_vertical_alignment(TextVAlign::Center);
    count->hide();
    count_ = add(std::move(count));

    // Must run before SKIP is added, or SKIP would ignore touches as well.
    duel_pass_touches(*this);

    // The handler looks the HUD up at each press and does nothing if it is gone.
    NodeRef self(this);
    auto skip = widgets::small_button(
        host_->kit(), "SKIP",
        [self] {
            auto *hud = self.as<ArenaDuelHud>();
            if (GameState *g = hud ? duel_game(hud->host_) : nullptr)
                arena_duel::skip(*g);
        },
        false, DUEL_SKIP_W, DUEL_SKIP_H);
    skip->set_name("ArenaSkip");
    ui_kit::_fit_now(*skip, "SKIP", DUEL_SKIP_W - 16, 20, 13);
    skip_ = add(std::move(skip));

    set_process(true);
    // Has to be set before the first `_refresh`, which returns at once while it is false.
    built_ = true;
    _layout();
    // A delta of 0 makes the bars jump to their present values. That path leaves `trail_` alone,
    // so the next line brings it level and no loss shows at the start.
    _refresh(0);
    trail_ = shown_;
}

Rect2 ArenaDuelHud::bar_rect(int side) const {
    // Each bar reaches 8 pixels under the medallion. At a width of 1000 the bars are 470 wide, 0
    // to 470 and 530 to 1000, and the medallion covers 462 to 538.
    const float w = size().x / 2 - VS_R + 8;
    return Rect2(side == 0 ? 0.0f : size().x - w, face_side() + GAP, w, BAR_H);
}

// A resize can arrive before the children exist; `build` lays them out itself later.
void ArenaDuelHud::on_resized() {
    if (built_)
        _layout();
}

void ArenaDuelHud::_layout() {
    const float w = size().x;
    const float fs = face_side();
    // What is left of one half after half the clock, the portrait and a gap of 8 on both sides of
    // the name. At a width of 1000 that is 500 - 42 - 72 - 16 = 370; a very narrow HUD gives 0
    // instead of a negative width.
    const float name_w = std::max(0.0f, w / 2 - CLOCK_W / 2 - fs - 16);
    names_[0]->set_rect(Rect2(fs + 8, 0, name_w, fs));
    names_[1]->set_rect(Rect2(w / 2 + CLOCK_W / 2 + 8, 0, name_w, fs));
    faces_[0]->set_position(Vec2(0, 0));
    faces_[1]->set_position(Vec2(w - fs, 0));
    faces_[1]->set_pivot(Vec2(fs / 2, fs / 2));
    clock_->set_rect(Rect2(w / 2 - CLOCK_W / 2, fs + GAP - VS_R - 30, CLOCK_W, 30));
    vs_->set_rect(Rect2(w / 2 - VS_R, fs + GAP + BAR_H / 2 - VS_R, VS_R * 2, VS_R * 2));
    for (int side = 0; side < 2; ++side) {
        const Rect2 bar = bar_rect(side);
        // Leaves a medallion radius off the inner end of each bar, so the number is centred on the
        // part that can be seen.
        const float left = bar.position.x + (side == 1 ? VS_R : 0.0f);
        numbers_[size_t(side)]->set_rect(Rect2(left, bar.position.y, bar.size.x - VS_R, BAR_H));
    }
    // Keeps a button that has grown past its nominal size, and aligns it by its right edge so that
    // it does not leave the HUD.
    const Vec2 skip_size(std::max(skip_->size().x, DUEL_SKIP_W), std::max(skip_->size().y, DUEL_SKIP_H));
    skip_->set_rect(Rect2(Vec2(w - skip_size.x, fs + GAP + BAR_H + 10), skip_size));
    place_count();
    // The room for the names may have changed; the next `_refresh` fits them again.
    names_dirty_ = true;
    queue_redraw();
}

// The count and its band reach from under the HUD down to 70% of the battle space.
void ArenaDuelHud::place_count() {
    const Control *space = dynamic_cast<const Control *>(parent());
    // The area is in the HUD's own coordinates, so the HUD's position is taken off. In a space
    // 1000 high with the HUD at y 8, it runs from 186 to 692. Without a parent control it falls
    // back to twice the HUD's height.
    const float bottom = space ? space->size().y * DUEL_COUNT_BOTTOM - position().y : height() * 2;
    const float top = space ? height() : 0.0f;
    const Rect2 area(-position().x, top, space ? space->size().x : size().x, std::max(0.0f, bottom - top));
    band_->set_rect(area);
    count_->set_rect(area);
    // The count grows and shrinks around its middle.
    count_->set_pivot(area.size * 0.5f);
}

void ArenaDuelHud::fit_names() {
    // Both names end up at the smaller of the two fitted sizes: if one fits at 28 and the other
    // needs 19, both are drawn at 19.
    int common = NAME_FONT;
    for (Label *name : names_)
        common = std::min(
            common, ui_kit::_fit_now(*name, name->text(), std::max(0.0f, name->size().x - 4), NAME_FONT, 16));
    for (Label *name : names_)
        name->set_font_size(common);
    names_dirty_ = false;
}

void ArenaDuelHud::_refresh(double delta) {
    GameState *game = duel_game(host_);
    if (!game || !game->combat().arena || !built_)
        return;
    const ArenaDuelRun &run = *game->combat().arena;
    const Enemy *rival = arena_duel::rival(*game);
    // A missing rival counts as 0 health, so that bar runs empty.
    const std::array<double, 2> present{game->combat().hero_hp, rival ? rival->hp : 0.0};
    for (size_t side = 0; side < 2; ++side) {
        if (names_[side]->text() != run.names[side]) {
            names_[side]->set_text(run.names[side]);
            names_dirty_ = true;
        }
        // At least 1, so a full health of 0 cannot divide by zero.
        const double full = std::max(1.0, run.hp[side]);
        const double target = std::clamp(present[side] / full, 0.0, 1.0);
        if (delta <= 0.0) {
            shown_[side] = target;
        } else {
            // The fill crosses a whole bar in a third of a second, and the trail follows at 0.45
            // of a bar per second without falling below the fill. After a drop from 1.0 to 0.5,
            // two steps of 0.1 s bring the fill to 0.7 and 0.5 and the trail to 0.955 and 0.91.
            // Healing lifts the trail along with the fill.
            const double step = 3.0 * delta;
            shown_[side] += std::clamp(target - shown_[side], -step, step);
            trail_[side] = std::max(shown_[side], trail_[side] - 0.45 * delta);
        }
        // The numbers take the present health at once and do not wait for the easing.
        numbers_[side]->set_text(fill(
            "%s / %s", {BigNumber::short_text(std::max(0.0, present[side])), BigNumber::short_text(full)}));
    }
    if (names_dirty_)
        fit_names();

    std::string word = arena_duel::intro_text(*game);
    // Any word that is not a number is replaced by the translated fight word; digits need no
    // translation.
    if (!word.empty() && !duel_is_digits(word))
        word = ui_kit::tr_text(*this, arena_duel::FIGHT_WORD) + "!";
    // Text, colour and fitting are redone only when the word changes, not on every frame of the
    // count.
    if (word != count_word_) {
        count_word_ = word;
        count_->set_text(word);
        const bool digits = duel_is_digits(word);
        count_->set_font_color(digits ? DUEL_DIGIT : DUEL_WORD);
        // Uses the HUD's width while the count has no width of its own yet.
        const float room = (count_->size().x > 0 ? count_->size().x : size().x) - 48;
        if (!word.empty())
            ui_kit::_fit_now(*count_, word, std::max(0.0f, room), digits ? 128 : 112, 56, false);
    }
    const bool counting = !word.empty();
    count_->set_visible(counting);
    band_->set_visible(counting);
    if (counting) {
        const double p = arena_duel::intro_phase(*game);
        // Shrinks the word from 1.6 to 1.0 over the first third of the phase, fast at first: the
        // scale is 1.6 at p = 0, about 1.11 at p = 1/6 and 1.0 from p = 1/3 on.
        const double e = 1.0 - std::pow(1.0 - std::min(1.0, 3.0 * p), 2.5);
        const float scale = float(1.6 + (1.0 - 1.6) * e);
        count_->set_scale(Vec2(scale, scale));
        // Opaque up to 0.8 and then fading out, with half the alpha left at 0.9. The band fades
        // along but keeps its size.
        const float alpha = p < 0.8 ? 1.0f : float(std::max(0.0, (1.0 - p) / 0.2));
        count_->set_modulate(Color(1, 1, 1, alpha));
        band_->set_modulate(Color(1, 1, 1, alpha));
        band_->queue_redraw();
    }

    // Rounded up, so 0.2 seconds left still reads 0:01 and 0:00 appears only when the time is used
    // up. A negative `run.t` counts as 0 and shows the full time.
    const int left = int(std::max(0.0, std::ceil(arena_client::SIM_SECONDS - std::max(0.0, run.t))));
    clock_->set_text(fill("%d:%02d", {left / 60, left % 60}));
    queue_redraw();
}

void ArenaDuelHud::draw(Canvas &canvas) {
    const float fs = face_side();
    // A face without a frame gets a plain gold edge just outside it.
    for (size_t side = 0; side < 2; ++side) {
        if (framed_[side] || !faces_[side])
            continue;
        // The portrait of 54 sits in a square of 72, so it starts 9 pixels in. The edge starts at
        // 7 and is 58 wide, two pixels outside the portrait on each side.
        const float inset = (fs - FACE) / 2;
        const Rect2 face(faces_[side]->position().x + inset - 2, inset - 2, FACE + 4, FACE + 4);
        canvas.draw_rect(face, DUEL_GOLD, false, 2);
    }
    for (int side = 0; side < 2; ++side) {
        const Rect2 bar = bar_rect(side);
        ui_kit::edged(DUEL_DARK, DUEL_BRONZE, 2, 4)->draw(canvas, bar);
        const Rect2 inside(bar.position + Vec2(4, 4), bar.size - Vec2(8, 8));
        canvas.draw_rect(Rect2(inside.position, Vec2(inside.size.x, inside.size.y / 2)),
                         Color(1, 1, 1, 0.04f));
        const float trail_w = inside.size.x * float(trail_[size_t(side)]);
        const float fill_w = inside.size.x * float(shown_[size_t(side)]);
        // The player's bar drains toward the left, the rival's toward the right.
        const auto span = [&](float w) {
            return side == 0
                       ? Rect2(inside.position, Vec2(w, inside.size.y))
                       : Rect2(inside.position.x + inside.size.x - w, inside.position.y, w, inside.size.y);
        };
        // The trail is painted at its full length and the fill then covers it, so only the
        // recently lost part shows. Differences of half a pixel or less are skipped.
        if (trail_w > fill_w + 0.5f)
            canvas.draw_rect(span(trail_w), DUEL_CREAM.with_alpha(0.55f));
        if (fill_w > 0.5f) {
            const Rect2 f = span(fill_w);
            const Fill &c = FILL[size_t(side)];
            const Color outer = c.dark, inner = c.light;
            // The dark colour belongs at the outer end and the light one at the medallion, so the
            // two sides swap them.
            const Color left = side == 0 ? outer : inner, right = side == 0 ? inner : outer;
            const Vec2 corners[4] = {f.position, f.position + Vec2(f.size.x, 0), f.position + f.size,
                                     f.position + Vec2(0, f.size.y)};
            // In the same order as `corners`: top left, top right, bottom right, bottom left.
            // Changing one order without the other would twist the shading.
            const Color colors[4] = {left, right, right.darkened(0.38f), left.darkened(0.38f)};
            canvas.draw_quad(corners, colors);
            canvas.draw_rect(Rect2(f.position + Vec2(1, 1), Vec2(std::max(0.0f, f.size.x - 2), 3)),
                             Color(1, 1, 1, 0.26f));
            // Marks the moving end of the fill; a practically full bar has none.
            if (shown_[size_t(side)] < 0.995) {
                const float edge = side == 0 ? f.position.x + f.size.x - 2 : f.position.x;
                canvas.draw_rect(Rect2(edge, f.position.y, 2, f.size.y), DUEL_CREAM);
            }
        }
        // Quarter marks come after the fill, or it would hide them.
        for (float q : {0.25f, 0.5f, 0.75f}) {
            const float x = inside.position.x + inside.size.x * q;
            canvas.draw_rect(Rect2(x - 1, inside.position.y, 2, 5), DUEL_DARK);
            canvas.draw_rect(Rect2(x - 1, inside.position.y + inside.size.y - 5, 2, 5), DUEL_DARK);
        }
    }
    // The medallion is painted after both bars because it has to cover their inner ends. Its discs
    // of radius 38, 35 and 32 leave a gold and a brown ring, 3 pixels each, around the dark
    // centre.
    const Vec2 centre(size().x / 2, fs + GAP + BAR_H / 2);
    canvas.draw_circle(centre + Vec2(0, 3), VS_R + 1, Color(0, 0, 0, 0.6f));
    canvas.draw_circle(centre, VS_R, DUEL_GOLD);
    canvas.draw_circle(centre, VS_R - 3, DUEL_BROWN);
    canvas.draw_circle(centre, VS_R - 6, DUEL_DARK);
    canvas.draw_arc(centre, VS_R - 6, 0.0f, float(2 * M_PI), 40, DUEL_BRONZE, 1.5f);
}
