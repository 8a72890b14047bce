/*
 * Reveals a list of drawn items one after another in a grid. configure builds the cells with icons
 * and labels invisible, process advances a clock and asks the timing functions how far each cell
 * has come, and skip puts everything in its final state and emits `finished`. Layout runs apart
 * from the clock: size changes go through _queue_layout, which defers _layout_grid and limits how
 * often it runs. Rows have to be configured before the first process tick, because a tick without
 * cells ends the reveal.
 */
#include "screens/shop/gacha_reveal.h"

#include "engine/canvas.h"
#include "engine/resources.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "skills/skill_rarity.h"
#include "ui/skill_icon.h"
#include "ui/skills_density_layout.h"
#include "ui/ui_kit.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>

namespace gacha_reveal {

namespace {

constexpr Color GACHA_FRAME_FILL = Color::bytes(0x2b, 0x22, 0x1c);

// The colour is packed as red, green, blue from the high byte down: 0x2b221c would give 43, 34,
// 28.
Color gacha_color(std::string_view rarity) {
    const uint32_t c = skill_rarity::color(rarity);
    return Color::bytes(int(c >> 16 & 0xff), int(c >> 8 & 0xff), int(c & 0xff));
}

void gacha_fade(Control *c, float a) {
    if (c)
        c->set_modulate({1, 1, 1, a});
}

} // namespace

double cell_start(int index, bool low_fx) {
    return index * (low_fx ? STEP_LOW_FX : STEP);
}

double cell_duration(std::string_view rarity, bool low_fx) {
    return skill_rarity::duration(rarity, low_fx);
}

// Takes the latest end over all rows rather than the last row's, since an earlier cell with a
// longer duration can outlast it. No rows give 0.
double finish_time(const std::vector<Row> &rows, bool low_fx) {
    double end = 0;
    for (size_t i = 0; i < rows.size(); ++i)
        end = std::max(end, cell_start(int(i), low_fx) + cell_duration(rows[i].rarity, low_fx));
    return end;
}

// The icon is full at a quarter of the cell's time; the text starts at 0.15 and is full at 0.4. At
// p = 0.2 the icon stands at 0.8, the text at 0.2 and the burst at 0.2.
CellLook cell_look(double p) {
    p = std::clamp(p, 0.0, 1.0);
    return {float(std::min(1.0, 4 * p)), float(std::clamp(4 * (p - 0.15), 0.0, 1.0)), float(p)};
}

// n columns need n cells but only n - 1 gaps, hence the gap added to the room. Room 400 with cells
// of 90 and gaps of 10 gives 410 / 100, so 4 columns if the maximum allows it. Even a room too
// narrow for one cell yields 1.
int columns(double room, double widest_word, double dp) {
    const double gap = GAP_DP * dp;
    const double needed = std::max(COLUMN_DP * dp, widest_word + WORD_MARGIN_DP * dp);
    const double fit = std::floor((room + gap) / (needed + gap));
    return int(std::clamp(fit, 1.0, double(MAX_COLUMNS)));
}

// Strength 2 gives 8 rays; reduced effects drop the rays but leave the circle, arc and square.
int ray_count(int strength, bool reduced) {
    return reduced ? 0 : 4 + 2 * strength;
}

// Only the burst swaps Mythic's colour for Immortal's; the frame and the caption keep the row's
// own.
Color burst_tone(std::string_view rarity) {
    return gacha_color(rarity == "Mythic" ? "Immortal" : rarity);
}

void RarityBurst::set_progress(float p) {
    if (p == progress_)
        return;
    progress_ = p;
    queue_redraw();
}

// Progress 1 draws nothing, which is how a finished or skipped cell loses its burst.
void RarityBurst::draw(Canvas &canvas) {
    drawn_rays_ = 0;
    const float p = progress_;
    if (p < 0 || p >= 1)
        return;
    const float r = 0.48f * std::min(size().x, size().y);
    // Opacity rises from 0 to its peak at half time and falls back to 0, so the burst neither pops
    // in nor cuts off.
    const float a = std::sin(std::numbers::pi_v<float> * p);
    const Vec2 c = size() * 0.5f;
    canvas.draw_circle(c, r * (0.45f + 0.55f * p), tone.with_alpha(0.18f * a));
    canvas.draw_arc(c, r * (0.4f + 0.6f * p), 0, 2 * std::numbers::pi_v<float>, 32, tone.with_alpha(a), 2);
    const int rays = ray_count(strength, reduced);
    for (int i = 0; i < rays; ++i) {
        // Rays are spread evenly and turn together by 0.4 radians over the burst. With no rays the
        // loop is not entered, so the division by `rays` is never reached with 0.
        const float angle = 2 * std::numbers::pi_v<float> * float(i) / float(rays) + 0.4f * p;
        const Vec2 dir(std::cos(angle), std::sin(angle));
        canvas.draw_line(c + dir * (0.25f * r), c + dir * (r * (0.6f + 0.5f * p)), tone.with_alpha(0.75f * a),
                         2);
    }
    drawn_rays_ = rays;
    const float side = 0.6f * r * (1 - p);
    canvas.draw_rect({c - Vec2(side, side) * 0.5f, {side, side}}, tone.with_alpha(0.6f * a));
}

// The column count and separations set here are placeholders until the first layout pass replaces
// them.
GachaReveal::GachaReveal(const ContentDB *db, ResourceCache *resources)
    : VBoxContainer(NODE_NAME), db_(db), resources_(resources) {
    set_mouse_filter(MouseFilter::Pass);
    grid_ = make_child<GridContainer>("RevealGrid");
    grid_->set_h_size_flags(EXPAND_FILL);
    grid_->set_columns(3);
    grid_->add_theme_constant_override("h_separation", 12);
    grid_->add_theme_constant_override("v_separation", 16);
    grid_->set_mouse_filter(MouseFilter::Pass);
    grid_->resized.connect([this] { _queue_layout(); });
    set_process(true);
}

// Cells are appended and the clock is not reset, so this is to be called once per reveal.
void GachaReveal::configure(const std::vector<Row> &rows, bool reduced) {
    configured_ = true;
    low_fx_ = reduced;
    for (const Row &row : rows) {
        Cell cell;
        cell.row = row;
        const Color color = gacha_color(row.rarity);
        auto *box = grid_->make_child<VBoxContainer>("RevealCell");
        box->set_h_size_flags(EXPAND_FILL);
        box->set_mouse_filter(MouseFilter::Ignore);
        auto *holder = box->make_child<Control>("IconHolder");
        holder->set_mouse_filter(MouseFilter::Ignore);
        // Keeps the icon square by making its height follow the width: 88.4 wide asks for 89 high.
        // The comparison stops the handler from setting the same size again and again.
        holder->resized.connect([holder] {
            const float side = std::ceil(holder->size().x);
            if (holder->custom_minimum_size().y != side)
                holder->set_custom_minimum_size({holder->custom_minimum_size().x, side});
        });
        auto *frame = holder->make_child<Panel>("RarityFrame");
        frame->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        frame->set_mouse_filter(MouseFilter::Ignore);
        frame->add_theme_stylebox_override("panel", ui_kit::flat(GACHA_FRAME_FILL, color, 1, 0));
        cell.burst = holder->make_child<RarityBurst>();
        cell.burst->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        cell.burst->tone = burst_tone(row.rarity);
        cell.burst->strength = skill_rarity::tier(row.rarity);
        cell.burst->reduced = reduced;
        cell.icon = holder->make_child<TextureRect>("RevealIcon");
        cell.icon->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        cell.icon->set_mouse_filter(MouseFilter::Ignore);
        cell.icon->set_ignore_texture_size(true);
        cell.icon->set_stretch_mode(StretchMode::KeepAspectCentered);
        // Rows with a skill id look their icon up through it; other rows bring their own texture
        // path.
        const std::string path =
            row.skill_id.empty() ? row.texture : SkillIcon::icon_path(db_, resources_, row.skill_id);
        if (resources_ && !path.empty() && resources_->exists(path))
            cell.icon->set_texture(resources_->texture(path));
        gacha_fade(cell.icon, 0);
        auto add_label = [&](const char *name, const std::string &text, Color c) {
            auto *label = box->make_child<Label>(name, text);
            label->set_autowrap(TextWrap::Word);
            label->set_horizontal_alignment(TextAlign::Center);
            label->set_font_color(c);
            label->set_mouse_filter(MouseFilter::Ignore);
            // Wrapping or a new font size can change a label's minimum size, which may call for
            // another layout.
            label->minimum_size_changed.connect([this] { _queue_layout(); });
            gacha_fade(label, 0);
            return label;
        };
        cell.name = add_label("RevealName", row.name, ui_kit::BONE);
        cell.caption = add_label("RevealRarity", std::string(skill_rarity::display(row.rarity)), color);
        cell.holder = holder;
        cells_.push_back(std::move(cell));
    }
    _queue_layout();
}

// The controls are gathered before any is changed, so restyling cannot disturb the child lists
// being walked. The lambda takes itself as a parameter because it has no name of its own to
// recurse with.
void apply_result_density(Control &surface) {
    std::vector<Control *> found;
    auto walk = [&found](auto &self, Node &node) -> void {
        for (Node *child : node.children()) {
            if (auto *c = dynamic_cast<Control *>(child);
                c && (dynamic_cast<Button *>(c) || c->name() == "ModalTitle"))
                found.push_back(c);
            self(self, *child);
        }
    };
    walk(walk, surface);
    for (Control *c : found)
        skills_density_layout::apply_control(*c);
}

void GachaReveal::on_resized() {
    _queue_layout();
}

// At most one pass is pending at a time. Outside the tree nothing is queued and the flag stays
// clear, so a later request still gets through.
void GachaReveal::_queue_layout() {
    if (layout_queued_)
        return;
    Tree *t = tree();
    if (!t)
        return;
    layout_queued_ = true;
    auto run = [this] {
        layout_queued_ = false;
        _layout_grid();
    };
    // A pass that resizes the cells asks again; that one waits for the next frame.
    if (last_pass_frame_ == t->frame())
        t->after_frames(this, 1, [this, run] {
            layout_queued_ = true;
            if (tree())
                tree()->defer(this, run);
        });
    else
        t->defer(this, run);
}

// Measures in screen pixels and divides by the grid's scale when writing sizes back, since
// controls are sized in their own units.
void GachaReveal::_layout_grid() {
    ++layout_passes_;
    if (tree())
        last_pass_frame_ = tree()->frame();
    const skills_density_layout::Metrics units = skills_density_layout::read_metrics(*this);
    const double dp = units.dp > 0 ? units.dp : 1.0;
    const double sp = units.sp > 0 ? units.sp : skills_density_layout::SP;
    const Vec2 scale = grid_->screen_scale();
    double room = grid_->size().x * scale.x;
    // Before the grid has a size of its own, the whole view width stands in for it.
    if (room <= 0 && tree())
        room = tree()->platform().view_size().x * tree()->platform().stretch_scale();
    // Long words widen the grid past its window; the scroll area around it keeps the true room.
    for (Node *up = parent(); up && tree(); up = up->parent())
        if (auto *scroll = dynamic_cast<ScrollContainer *>(up)) {
            const Rect2 r = scroll->global_rect();
            const float view = tree()->platform().view_size().x;
            // Counts only the part of the scroll area inside the view: from -20 to 380 in a view
            // 360 wide leaves 360.
            const float seen = std::min(r.right(), view) - std::max(r.left(), 0.0f);
            if (seen > 0)
                room = std::min(room, double(seen) * tree()->platform().stretch_scale());
            break;
        }
    // Dividing by the scale keeps the text the same size on screen; at scale 0.5 the font size
    // doubles.
    const int font_px = int(std::lround(LABEL_SP * sp / std::max(0.01, double(scale.y))));
    double widest = 0;
    for (const Cell &cell : cells_)
        for (Label *label : {cell.name, cell.caption}) {
            label->set_font_size(std::max(1, font_px));
            FontRef font = label->theme_font("font");
            if (!font)
                continue;
            std::istringstream words(label->text());
            std::string word;
            // Lines break between words, so the widest single word decides how narrow a column may
            // become.
            while (words >> word)
                widest = std::max(widest, double(font->string_width(word, std::max(1, font_px))) * scale.x);
        }
    for (Cell &cell : cells_) {
        const float holder = float(HOLDER_DP * dp / std::max(0.01f, scale.x));
        // The height never drops below what the square rule in configure has already asked for.
        cell.holder->set_custom_minimum_size(
            {holder, std::max(holder, cell.holder->custom_minimum_size().y)});
        if (auto *box = dynamic_cast<VBoxContainer *>(cell.holder->parent()))
            box->add_theme_constant_override("separation", int(std::ceil(SPACING_DP * dp / scale.y)));
    }
    grid_->set_columns(columns(room, widest, dp));
    grid_->add_theme_constant_override("h_separation", int(std::lround(GAP_DP * dp / scale.x)));
    grid_->add_theme_constant_override("v_separation", int(std::lround(ROW_GAP_DP * dp / scale.y)));
}

// Recomputes every started cell from the total elapsed time, so a long frame skips ahead without
// leaving a cell half shown. A negative step counts as 0.
void GachaReveal::process(double dt) {
    if (complete_)
        return;
    if (!configured_ || cells_.empty()) {
        skip();
        return;
    }
    elapsed_ += std::max(0.0, dt);
    double end = 0;
    int started = 0;
    for (size_t i = 0; i < cells_.size(); ++i) {
        Cell &cell = cells_[i];
        const double start = cell_start(int(i), low_fx_);
        const double duration = cell_duration(cell.row.rarity, low_fx_);
        end = std::max(end, start + duration);
        // Later cells are still visited, because `end` has to cover all of them.
        if (elapsed_ < start)
            continue;
        ++started;
        const CellLook look = cell_look((elapsed_ - start) / duration);
        gacha_fade(cell.icon, look.icon);
        gacha_fade(cell.name, look.text);
        gacha_fade(cell.caption, look.text);
        cell.burst->set_progress(look.burst);
    }
    // Counts cells that have started, including those still fading in.
    revealed_ = started;
    if (elapsed_ >= end)
        skip();
}

// Serves both an early skip and the natural end. The guard makes `finished` fire once, and the
// signal comes last so that listeners find the reveal complete, with processing already off.
void GachaReveal::skip() {
    if (complete_)
        return;
    for (Cell &cell : cells_) {
        gacha_fade(cell.icon, 1);
        gacha_fade(cell.name, 1);
        gacha_fade(cell.caption, 1);
        cell.burst->set_progress(1);
    }
    revealed_ = int(cells_.size());
    complete_ = true;
    set_process(false);
    finished.emit();
}

} // namespace gacha_reveal
