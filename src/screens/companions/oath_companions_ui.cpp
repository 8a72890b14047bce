/*
 * Builds the camp page from the saved state and draws each companion's animated figure in it.
 * `build` lays out the pills and the strip first, then, when a saved state exists, one slot per
 * support companion in stage order. All slots and figures read one shared party view, which
 * `party` creates under the host on first request. A figure picks its picture once, on its first
 * process or draw, and afterwards only advances a clock and redraws. The sizing and cropping
 * helpers (`strip_frames`, `body_box`, `front_scale`, `frame_at`, `cover_source`) are plain
 * functions of their arguments, so they can be checked without a host.
 */
#include "screens/companions/oath_companions_ui.h"

#include "base/format.h"
#include "beasts/beasts.h"
#include "companions/companion_options.h"
#include "companions/companions_v2.h"
#include "companions/witness_support.h"
#include "engine/canvas.h"
#include "engine/image.h"
#include "engine/resources.h"
#include "engine/thread_load.h"
#include "engine/tree.h"
#include "growth/content_unlocks.h"
#include "presentation/actor_manifest.h"
#include "presentation/companion_party_view.h"
#include "screens/companions/witness_support_duel_ui.h"
#include "screens/companions/witness_support_ui.h"
#include "ui/ally_menu_kit.h"
#include "ui/button_states.h"
#include "ui/dungeon_kit.h"
#include "ui/help_sheet.h"
#include "ui/host_feedback.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/locked_entry.h"
#include "ui/screen_host.h"
#include "ui/screen_registry.h"
#include "ui/scroll_tap_button.h"
#include "ui/ui_kit.h"

#include <algorithm>
#include <cmath>

namespace oath_companions_ui {

namespace {

namespace ws = witness_support;

constexpr float CAMP_PILL_W = 150;
// `party` finds the keeper under the host by this name, and the keeper's constructor sets it. If
// the two differed, each call would add another keeper and load the view again.
constexpr const char *CAMP_PARTY = "CompanionCampParty";

// The party view the companion screens share, a child of the host.
class CampPartyKeeper : public Node {
public:
    CampPartyKeeper() : Node(CAMP_PARTY) {}
    CompanionPartyView view;
};

// Scans the saved list from the start and stops at the first match; an empty list answers false.
bool camp_first_cleared(const Dict &state, int64_t stage) {
    for (const Value &v : json::list(state, "first_clears"))
        if (json::whole(v, -1) == stage)
            return true;
    return false;
}

// The camp backdrop, covering the stage from its bottom edge.
class CampBackdrop : public Control {
public:
    explicit CampBackdrop(TextureRef texture) : Control("CampBackdrop"), texture_(std::move(texture)) {
        set_mouse_filter(MouseFilter::Ignore);
    }

protected:
    // The crop depends on the control's shape, so a new size needs a new draw even though the
    // texture is the same.
    void on_resized() override { queue_redraw(); }
    void draw(Canvas &canvas) override {
        if (!texture_ || size().x <= 0 || size().y <= 0)
            return;
        canvas.draw_texture_region(texture_, Rect2({0, 0}, size()), cover_source(texture_->size(), size()),
                                   BACKDROP_TINT);
    }

private:
    TextureRef texture_;
};

std::unique_ptr<Label> camp_text(ScreenHost &host, const std::string &text, int size, Color colour,
                                 const std::string &name) {
    // Clipping with an ellipsis keeps a long translated name inside its slot, so the slots can
    // share the row's width evenly.
    auto label = witness_support_ui::filled_text(host, text, size, colour, name);
    label->set_horizontal_alignment(TextAlign::Center);
    label->set_overrun(TextOverrun::Ellipsis);
    label->set_clip_text(true);
    return label;
}

// The three pills: companions here, the beasts and the spirits behind their gates.
void camp_header(ScreenHost &host, VBoxContainer &page) {
    auto *row = page.make_child<HBoxContainer>("CampPills");
    row->add_theme_constant_override("separation", 6);
    row->set_alignment(BoxAlign::Center);
    // The page's own pill, lit, answers nothing.
    row->add(ally_menu_kit::pill(host, "COMPANION", true, {}, "CampCompanion", CAMP_PILL_W))
        ->set_mouse_filter(MouseFilter::Ignore);
    ScreenHost *h = &host;
    Button &beasts = *row->add(ally_menu_kit::pill(host, "BEAST", false, {}, "CampBeast", CAMP_PILL_W));
    // The gate is handed the action instead of the button being connected to it directly, so
    // whether a tap opens the screen is decided there. The lambda holds the host by pointer, so
    // the button must not outlive the host.
    locked_entry::gate(host, beasts, "beasts", [h] { screen_registry::open(*h, "beasts"); });
    // The allies dot points here while the lair asks for the player.
    if (const GameState *game = host.session().game();
        game && content_unlocks::open(*game, "beasts") && beasts::attention(*game))
        dungeon_kit::red_dot(beasts);
    Button &spirits = *row->add(ally_menu_kit::pill(host, "SPIRIT", false, {}, "AlliesSpirits", CAMP_PILL_W));
    spirits.accessible_name = "Spirits";
    locked_entry::gate(host, spirits, "spirits", [h] { screen_registry::open(*h, "bound_lanterns"); });
}

// "Tap a companion", its help and the duels.
void camp_strip(ScreenHost &host, VBoxContainer &page, GameState *game) {
    // `game` may be null; the strip is then built complete, only without the dot on DUEL.
    auto *row = page.make_child<HBoxContainer>("CampStrip");
    row->add_theme_constant_override("separation", 8);
    auto caption = ui_kit::label(host, "Tap a companion", ui_kit::FONT_BODY, ui_kit::BONE);
    caption->set_name("CampCaption");
    caption->set_overrun(TextOverrun::Ellipsis);
    caption->set_clip_text(true);
    caption->set_h_size_flags(EXPAND_FILL);
    caption->set_v_size_flags(SizeFlags{Place::Center, false});
    row->add_child(std::move(caption));
    ScreenHost *h = &host;
    auto help = widgets::small_button(
        host.kit(), "?", [h] { details(*h); }, false);
    help->set_name("CampHelp");
    help->accessible_name = "How Companions work";
    row->add_child(std::move(help));
    auto duel = widgets::small_button(
        host.kit(), "DUEL", [h] { witness_support_duel_ui::advancement(*h); }, true, 120);
    duel->set_name("CampDuel");
    duel->accessible_name = "Advancement duels";
    Button &placed = *row->add(std::move(duel));
    if (game && any_duel_ready(*game))
        dungeon_kit::red_dot(placed);
}

// One companion's slot: a tap-safe flat button of its lines, figure and bar.
void camp_slot(ScreenHost &host, HBoxContainer &row, const Dict &state, const ws::Definition &d,
               CompanionPartyView &view) {
    // An owned copy, because the tap handler captures it and runs long after this function has
    // returned.
    const std::string id(d.id);
    const bool joined = ws::joined(state, id);
    auto slot = std::make_unique<ScrollTapButton>("CampSlot_" + id);
    button_states::bare(*slot);
    slot->accessible_name = std::string(d.name);
    slot->set_h_size_flags(EXPAND_FILL);
    slot->set_v_size_flags(EXPAND_FILL);
    slot->set_meta("joined", Value(joined));
    ScreenHost *h = &host;
    slot->pressed.connect([h, id] {
        h->feedback().play_ui_cue("click");
        witness_support_ui::show_page(*h, id);
    });
    auto *column = slot->make_child<VBoxContainer>("CampSlotColumn");
    column->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    column->add_theme_constant_override("separation", 0);
    // The column covers the whole button, so it and the containers, figure and bar inside it
    // ignore the mouse; otherwise they could take the tap meant for the slot.
    column->set_mouse_filter(MouseFilter::Ignore);

    const LevelLine line = level_line(state, id);
    const Color level_colour = line.kind == LevelKind::Level  ? ui_kit::BONE
                               : line.kind == LevelKind::Join ? ui_kit::GOLD
                                                              : ui_kit::MUTED;
    // The pattern is translated before the number goes in, so the lookup key stays "Lv.%d" or
    // "STAGE %d" and not one key per number. "JOIN" has no placeholder and skips `fill`.
    const std::string level = line.kind == LevelKind::Join
                                  ? ui_kit::tr_text(host, line.text)
                                  : fill(ui_kit::tr_text(host, line.text), {line.number});
    auto *lines = column->make_child<VBoxContainer>("CampSlotLines");
    // The heights of the lines and of the bar band are reserved in each slot, so the figures stand
    // on one common floor whether or not a bar is shown.
    lines->set_custom_minimum_size({0, LINES_H});
    lines->add_theme_constant_override("separation", 0);
    lines->set_mouse_filter(MouseFilter::Ignore);
    lines->add_child(camp_text(host, level, ui_kit::FONT_SMALL, level_colour, "CampLevel"));
    lines->add_child(camp_text(host, ui_kit::tr_text(host, std::string(d.name)), ui_kit::FONT_BODY,
                               joined ? ui_kit::BONE : ui_kit::MUTED, "CampName"));

    // The actor is chosen here and handed to the figure, which keeps it for life. A change of what
    // is worn shows only in a newly built slot. An empty actor leaves the figure blank while the
    // slot still works.
    const std::string actor = view.ready ? view.worn_actor(state, id) : std::string();
    auto figure = std::make_unique<Figure>(host, actor, joined);
    figure->set_custom_minimum_size({0, FIGURE_MIN_H});
    figure->set_v_size_flags(EXPAND_FILL);
    figure->set_meta("actor", Value(actor));
    column->add_child(std::move(figure));

    auto *band = column->make_child<VBoxContainer>("CampBarBand");
    band->set_custom_minimum_size({0, BAR_BAND_H});
    band->set_alignment(BoxAlign::Center);
    band->set_mouse_filter(MouseFilter::Ignore);
    // Only a joined companion gets a bar; for the others the band stays empty but keeps its
    // height.
    if (joined) {
        auto bar = Bar(host, companions_v2::passive_total(state, id));
        bar->set_mouse_filter(MouseFilter::Ignore);
        band->add_child(std::move(bar));
    }
    row.add_child(std::move(slot));
}

} // namespace

std::vector<std::string> stage_order() {
    std::vector<const ws::Definition *> rows;
    for (const ws::Definition &d : ws::DEFINITIONS)
        rows.push_back(&d);
    // Sorts pointers into the definitions table, so the table itself keeps its order. The sort is
    // stable: companions that share a stage stay in table order.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const ws::Definition *a, const ws::Definition *b) { return a->stage < b->stage; });
    std::vector<std::string> out;
    for (const ws::Definition *d : rows)
        out.emplace_back(d->id);
    return out;
}

// Asks for a duel preview per companion and stops at the first whose "ok" is set, so later ones
// are not examined.
bool any_duel_ready(GameState &game) {
    for (std::string_view id : ORDER)
        if (json::flag(companion_options::duel_preview(game, id), "ok"))
            return true;
    return false;
}

// Joined is tested first, so a companion that has joined shows its level even though its stage is
// also cleared. An unknown id that has not joined has no definition and ends as "STAGE %d" with 0.
LevelLine level_line(const Dict &state, std::string_view id) {
    const ws::Definition *d = ws::definition(id);
    if (ws::joined(state, id))
        return {LevelKind::Level, "Lv.%d", companions_v2::companion_level(state, id)};
    const int64_t stage = d ? d->stage : 0;
    if (d && camp_first_cleared(state, stage))
        return {LevelKind::Join, "JOIN", 0};
    return {LevelKind::Stage, "STAGE %d", stage};
}

int strip_frames(int width, int height) {
    if (height <= 0)
        return 1;
    return std::max(1, width / height);
}

// Reads each pixel of each frame, so call it once per picture and keep the result, as
// `Figure::resolve` does. One box for all frames keeps scale and floor steady while the animation
// plays; a box per frame would make the figure bob.
Rect2 body_box(const Image &strip, int frames) {
    frames = std::max(1, frames);
    const int side = strip.height();
    const int frame_w = std::max(1, strip.width() / frames);
    // Starts inside out, so the first visible pixel sets all four edges; `right` still at −1
    // afterwards means nothing was visible.
    int left = frame_w, top = side, right = -1, bottom = -1;
    for (int f = 0; f < frames; ++f)
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < frame_w; ++x)
                if (strip.get_pixel(f * frame_w + x, y).a > 0.0f) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
    if (right < 0)
        return Rect2({0, 0}, {float(frame_w), float(side)});
    // The edges are inclusive pixel indices, hence the + 1: rows 10 to 89 make a height of 80.
    return Rect2({float(left), float(top)}, {float(right - left + 1), float(bottom - top + 1)});
}

float front_scale(float figure_height, float body_height) {
    // Evens out bodies drawn taller or shorter than `FRONT_BODY`, by 12 percent at most. A body of
    // 89 gives 1, while one of 60 would give 1.48 and is held at 1.12.
    const float e = std::clamp(FRONT_BODY / std::max(1.0f, body_height), 0.88f, 1.12f);
    // For a figure 240 high and a body of 89, 240 × 0.97 / 90 is 2.587, which rounds to 21
    // eighths, 2.625. At 120 high it is 1.293, so 1.25.
    return std::max(1.0f, std::round(figure_height * 0.97f / FRONT_REFERENCE * e * 8.0f) / 8.0f);
}

int frame_at(double age, double fps, int frames) {
    // The negated comparisons also catch NaN, which would pass a plain `fps <= 0` or `age < 0`
    // test.
    if (frames <= 1 || !(fps > 0) || !(age >= 0))
        return 0;
    // The modulo is taken in 64 bits before narrowing, so a long-running clock still gives a valid
    // index. At 1.3 seconds, 4 fps and 4 frames, step 5 wraps to frame 1.
    return int(int64_t(std::floor(age * fps)) % frames);
}

Rect2 cover_source(Vec2 texture, Vec2 box, int hidden_rows) {
    const float usable = texture.y - float(hidden_rows);
    if (texture.x <= 0 || usable <= 0 || box.x <= 0 || box.y <= 0)
        return Rect2({0, 0}, {0, 0});
    // The larger ratio makes the picture fill the box both ways; the surplus of the other axis is
    // cropped. A 400 × 214 texture with 14 hidden rows has 200 usable; for a 200 × 200 box the
    // scale is 1, and the part taken is 200 × 200 at (100, 14).
    const float scale = std::max(box.x / texture.x, box.y / usable);
    const Vec2 seen{std::min(texture.x, box.x / scale), std::min(usable, box.y / scale)};
    return Rect2({(texture.x - seen.x) * 0.5f, texture.y - seen.y}, seen);
}

CompanionPartyView &party(ScreenHost &host) {
    // Looked up on each call instead of being cached, so the host alone owns the view. The
    // returned reference is good for as long as the keeper stays under the host.
    auto *keeper = dynamic_cast<CampPartyKeeper *>(host.find_child(CAMP_PARTY));
    if (!keeper) {
        keeper = host.make_child<CampPartyKeeper>();
        Tree *tree = host.tree();
        ResourceCache *files = tree ? tree->service<ResourceCache>() : nullptr;
        // Must come before `cached_actors` below, which takes the manifest from the tree's cache
        // and is not given the files to read it from.
        if (files && files->exists(actor_manifest::PATH))
            actor_manifest::doc(*tree, files->files());
        keeper->view.load(files, actor_manifest::cached_actors(tree), tree ? thread_load::of(tree) : nullptr);
    }
    return keeper->view;
}

void build(ScreenHost &host, VBoxContainer &page) {
    page.add_theme_constant_override("separation", 8);
    camp_header(host, page);
    GameState *game = host.session().game();
    camp_strip(host, page, game);
    const SavedState *saved = host.session().saved_state();
    // Without a saved state the page ends after the pills and the strip, since each slot needs the
    // state for its level, name colour and actor.
    if (!saved)
        return;
    const Dict &state = *saved;

    auto *stage = page.make_child<PanelContainer>(NAME);
    stage->add_theme_stylebox_override("panel", std::make_shared<StyleBoxEmpty>());
    stage->set_h_size_flags(EXPAND_FILL);
    stage->set_v_size_flags(EXPAND_FILL);
    // The least height is 64 + 120 + 46 = 230. Space beyond that goes to the figures, which expand
    // while the lines and bar band do not.
    stage->set_custom_minimum_size({0, LINES_H + FIGURE_MIN_H + BAR_BAND_H});
    stage->set_mouse_filter(MouseFilter::Pass);
    Tree *tree = host.tree();
    ResourceCache *files = tree ? tree->service<ResourceCache>() : nullptr;
    TextureRef backdrop = files && files->exists(BACKDROP) ? files->texture(BACKDROP) : TextureRef();
    // Added before the slots so that it lies behind them. A null texture is allowed: the backdrop
    // then draws nothing.
    stage->add_child(std::make_unique<CampBackdrop>(std::move(backdrop)));
    auto *slots = stage->make_child<HBoxContainer>("CampSlots");
    slots->add_theme_constant_override("separation", 0);
    slots->set_mouse_filter(MouseFilter::Pass);
    CompanionPartyView &view = party(host);
    // The lookup is dereferenced unchecked because `stage_order` takes its ids from the same
    // definitions.
    for (const std::string &id : stage_order())
        camp_slot(host, *slots, state, *ws::definition(id), view);
}

void details(ScreenHost &host) {
    help_sheet::open(host, HELP_PAGE);
}

// Keeps a pointer to the host, which must outlive the figure. No picture is loaded here; that
// waits for `resolve`.
Figure::Figure(ScreenHost &host, std::string actor, bool joined)
    : Control("CampFigure"), host_(&host), actor_(std::move(actor)), joined_(joined) {
    set_mouse_filter(MouseFilter::Ignore);
    set_process(true);
}

void Figure::resolve() {
    if (resolved_)
        return;
    // Set before the attempt, so a figure without a picture does not search the files again on
    // each frame.
    resolved_ = true;
    Tree *tree = host_->tree();
    ResourceCache *files = tree ? tree->service<ResourceCache>() : nullptr;
    if (actor_.empty() || !files)
        return;
    // The order is the preference: the idle strip wins over the still. A file that is there but
    // yields no usable texture is passed over, and the next one is tried.
    for (const char *suffix : {"_idle_south.png", "_south.png"}) {
        const std::string path = std::string(FRONT_DIR) + actor_ + suffix;
        if (!files->exists(path))
            continue;
        TextureRef strip = files->texture(path, true);
        if (!strip || strip->height() <= 0)
            continue;
        texture_ = strip;
        frames_ = strip_frames(strip->width(), strip->height());
        // Without readable pixels the whole square frame counts as the body, so the figure is
        // still placed, though clear margins then count towards its height.
        body_ = strip->image() ? body_box(*strip->image(), frames_)
                               : Rect2({0, 0}, {float(strip->height()), float(strip->height())});
        fps_ = FRONT_FPS;
        source_ = Source::Strip;
        return;
    }
    CompanionPartyView &view = party(*host_);
    const CompanionPartyView::ActorRow *row = view.ready ? view.actor_row(actor_) : nullptr;
    if (!row)
        return;
    texture_ = view.texture(actor_);
    if (!texture_)
        return;
    const CompanionPartyView::Clip *idle = row->clip("idle");
    // An actor without an idle clip stands still on the first cell of row 0.
    row_ = idle ? idle->row : 0;
    frames_ = idle ? std::max(1, idle->count) : 1;
    fps_ = idle && idle->fps > 0 ? idle->fps : ATLAS_FPS;
    cell_ = row->cell;
    pivot_ = row->pivot;
    atlas_body_ = float(view.body_height(actor_));
    source_ = Source::Atlas;
}

Rect2 Figure::dest() const {
    // At most `FIGURE_H` tall, standing on the figure's bottom edge.
    const float h = std::min(size().y, FIGURE_H);
    const float top = size().y - h;
    // `dest_in` works in a box whose floor is its own bottom, so the result is moved down by the
    // space above. In a figure 300 high the box is 240 and the shift 60.
    Rect2 r = dest_in({size().x, h});
    r.position.y += top;
    return r;
}

Rect2 Figure::dest_in(Vec2 s) const {
    if (source_ == Source::Strip && texture_) {
        const float side = float(texture_->height());
        const float scale = front_scale(s.y, body_.size.y);
        const float x = std::round(s.x * 0.5f - side * scale * 0.5f);
        // Puts the body's lowest visible row on the floor, not the frame's edge. With the body
        // ending at row 90, scale 2.625 and height 240, y is 240 − 12 − 236.25, rounded to −8; the
        // frame's clear top may rise above the box.
        const float y = std::round(s.y - FLOOR_LIFT - (body_.position.y + body_.size.y) * scale);
        return Rect2({x, y}, {side * scale, side * scale});
    }
    if (source_ == Source::Atlas && texture_) {
        const float body = std::max(1.0f, atlas_body_);
        // The tighter of height and width decides. For a body of 80 in a box 100 × 240, height
        // allows 2.76 but width only 1.4375, so narrow slots shrink the figure instead of letting
        // it run far into its neighbours.
        const float scale = std::min(s.y * 0.92f / body, s.x * 1.15f / body);
        return Rect2({std::round(s.x * 0.5f - pivot_.x * scale), std::round(s.y - pivot_.y * scale)},
                     {std::round(cell_.x * scale), std::round(cell_.y * scale)});
    }
    return Rect2({0, 0}, {0, 0});
}

void Figure::process(double dt) {
    resolve();
    // Returning before the clock is advanced means a suspended figure resumes on the frame where
    // it stopped, without skipping ahead.
    if (frames_ <= 1 || host_->session().suspended())
        return;
    age_ += dt;
    const int f = frame_at(age_, fps_, frames_);
    if (f != frame_) {
        frame_ = f;
        queue_redraw();
    }
}

void Figure::draw(Canvas &canvas) {
    // A draw may come before the first process, so the picture is resolved here too; the second
    // call returns at once.
    resolve();
    ++redraws_;
    if (!texture_)
        return;
    const Color tint = joined_ ? Color(1, 1, 1) : UNJOINED;
    Rect2 source;
    if (source_ == Source::Strip) {
        const float side = float(texture_->height());
        // Frames step by the texture's height because strip frames are square; atlas frames step
        // along the idle row by the cell's width.
        source = Rect2({side * float(frame_), 0}, {side, side});
    } else {
        source = Rect2({cell_.x * float(frame_), cell_.y * float(row_)}, cell_);
    }
    canvas.draw_texture_region(texture_, dest(), source, tint);
}

std::unique_ptr<ProgressBar> Bar(ScreenHost &host, int64_t passive_total) {
    const witness_support_ui::LevelBar bar = witness_support_ui::level_bar(passive_total);
    auto progress = ally_menu_kit::bar(host, double(bar.value), double(bar.maximum),
                                       fill("%d/%d", {bar.value, bar.maximum}), ally_menu_kit::BAR_H,
                                       witness_support_ui::LEVEL_BAR);
    progress->set_name("CampBar");
    return progress;
}

} // namespace oath_companions_ui
