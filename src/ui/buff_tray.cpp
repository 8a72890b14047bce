/*
 * Shows the running boosts as a tray of icon cells over the fight. `process` decides when to
 * refresh; `update` then gathers the live boosts through `live_boosts` and `boosts_of` and hands
 * them to `present`, which makes, fills, frees and places the cells. Each boost has a fixed slot
 * number that indexes the cell references and the cached texts alike. `setup` must run first,
 * since without a host nothing is gathered or drawn. Taps come to the tray itself, which finds the
 * cell and opens its window or card.
 */
#include "ui/buff_tray.h"

#include "base/format.h"
#include "cloud/broadcasts.h"
#include "engine/input.h"
#include "engine/translation.h"
#include "engine/tree.h"
#include "engine/ui.h"
#include "game/game_state.h"
#include "rewards/ash_hour.h"
#include "shop/ad_items.h"
#include "ui/blessing_icons.h"
#include "ui/host_modals.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/hud_gate.h"
#include "ui/icon_help.h"
#include "ui/screen_host.h"
#include "ui/screen_registry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr float FIRST_ROW_ROOM = BuffTray::CELL.x + BuffTray::GAP;
// Four less than the step between second-row cells, so neighbouring times stay 4 apart while they
// fit their room.
constexpr float SECOND_ROW_ROOM = 84;
constexpr float SECOND_ROW_STEP = 88, SECOND_ROW_SHIFT = 22;
constexpr float TIME_H = 18, MULT_W = 41, MULT_ABOVE = 3;

// A node queued for freeing counts as hidden even while it is still in the tree.
bool visible(const Control *c) {
    return c && !c->queued_for_freeing() && c->is_visible_in_tree();
}

// Seconds as a whole number that `fill` can print; the clamp keeps the conversion defined.
int64_t whole_seconds(double s) {
    if (!std::isfinite(s) || s <= 0)
        return 0;
    return int64_t(std::floor(std::min(s, 1e12)));
}

} // namespace

BuffTray::BuffTray(std::string name) : Control(std::move(name)) {}

void BuffTray::setup(ScreenHost &host) {
    host_ = &host;
    // The name "SpecialBuffTray" survives setup; any other is replaced by "BuffTray".
    if (name() != "SpecialBuffTray")
        set_name("BuffTray");
    set_z_index(Z);
    set_mouse_filter(MouseFilter::Stop);
    // Stays hidden until `present` has found a place for it.
    set_visible(false);
    set_process(true);
}

// The place depends on the slot alone, so a boost that ends leaves a gap and the others don't
// move. The first slot of the second row sits at x 22, the next at 110.
Vec2 BuffTray::slot_position(int i) {
    if (i < PER_ROW)
        return {float(i) * (CELL.x + GAP), 0};
    return {float(i - PER_ROW) * SECOND_ROW_STEP + SECOND_ROW_SHIFT, CELL.y + ROW_GAP};
}

float BuffTray::time_room(int i) {
    return i < PER_ROW ? FIRST_ROW_ROOM : SECOND_ROW_ROOM;
}

// Both forms round down: 65.9 seconds read "1:05" and 7199 read "1h". Only the hour form is
// translated, and a null `tr` gives it in English.
std::string BuffTray::time_text(double left, const TranslationService *tr) {
    const int64_t s = whole_seconds(left);
    if (s < 3600)
        return fill("%d:%02d", {s / 60, s % 60});
    return fill(tr ? tr->tr("%dh") : std::string("%dh"), {s / 3600});
}

int BuffTray::columns_for(int /*count*/, bool /*main_field*/) {
    return PER_ROW;
}

std::string BuffTray::mult_text(double mult) {
    if (!std::isfinite(mult))
        return "x1";
    char buffer[48];
    // The clamp bounds the length, so the number always fits the buffer.
    std::snprintf(buffer, sizeof buffer, "%.1f", std::clamp(mult, -1e9, 1e9));
    std::string text = buffer;
    // Drops a zero decimal: 3 prints as "3.0" and becomes "x3", while 2.5 stays "x2.5".
    if (text.size() > 2 && text.ends_with(".0"))
        text.resize(text.size() - 2);
    return "x" + text;
}

// A multiplier that is missing, not a number or out of range gives the default; it is not pulled
// to the nearest bound.
double BuffTray::event_mult(const Dict &buff) {
    const Value *v = buff.if_contains("mult");
    const auto mult = v ? json::number_of(*v) : std::nullopt;
    if (!mult || !std::isfinite(*mult) || *mult < EVENT_MULT_MIN || *mult > EVENT_MULT_MAX)
        return EVENT_MULT_DEFAULT;
    return *mult;
}

// `to` is the end time, on the same clock as `now`: an end at 1000 seen at 940 leaves 60. A past
// or unreadable end gives 0.
double BuffTray::event_left(const Dict &buff, double now) {
    const Value *v = buff.if_contains("to");
    const auto to = v ? json::number_of(*v) : std::nullopt;
    if (!to || !std::isfinite(*to) || !std::isfinite(now))
        return 0;
    return std::max(0.0, *to - now);
}

double BuffTray::now() const {
    const ServerClock *clock = host_ ? host_->session().services().server_clock : nullptr;
    return clock ? clock->unix() : 0.0;
}

// Works from its arguments alone. `now` times the blessings and `buff_now` the event, because the
// event's end is measured on the broadcasts' clock.
std::vector<BuffTray::Boost> BuffTray::boosts_of(const Dict &state, double now, bool main_page,
                                                 std::optional<double> ash_left, const Dict &buff,
                                                 double buff_now) {
    std::vector<Boost> out;
    for (size_t i = 0; i < ad_items::ITEMS.size(); ++i) {
        const ad_items::Item &item = ad_items::ITEMS[i];
        // The slot is the item's index, and `make_cell` looks up the icon by the id `SLOTS` holds
        // there, so both lists must keep the same order.
        if (ad_items::active(state, item.id, now))
            out.push_back({int(i), double(ad_items::remaining(state, item.id, now)), mult_text(item.mult)});
    }
    if (!main_page)
        return out; // trial fights pay neither the ash hour nor the event boost
    // An empty `ash_left` means the ash hour is off; a value of 0 still shows the cell.
    if (ash_left)
        out.push_back({ASH_SLOT, std::max(0.0, *ash_left), mult_text(ash_hour::MULT)});
    if (!buff.empty())
        out.push_back({EVENT_SLOT, event_left(buff, buff_now), mult_text(event_mult(buff))});
    return out;
}

std::vector<BuffTray::Boost> BuffTray::live_boosts() const {
    if (!host_ || !host_->session().game())
        return {};
    // Blessings are the main game's, even in the frame: the frame shows what the page shows.
    const ServerClock *clock = host_->session().services().server_clock;
    const broadcasts::Shelf *shelf = &host_->session().game()->part<broadcasts::Shelf>();
    const double t = now();
    std::optional<double> ash;
    if (ash_hour::active(*host_->session().game()))
        ash = double(ash_hour::seconds_to_change(*host_->session().game()));
    return boosts_of(
        host_->session().game()->state(), t, !frame_mode(), ash,
        frame_mode() ? Dict() : broadcasts::active_buff(shelf, clock ? broadcasts::now(shelf, *clock) : t),
        clock ? broadcasts::now(shelf, *clock) : t);
}

Control *BuffTray::cell(int slot) const {
    return slot >= 0 && slot < int(cells_.size()) ? cells_[size_t(slot)].as<Control>() : nullptr;
}

Control *BuffTray::main_battle_space() {
    auto *space = space_.as<Control>();
    // The found node is remembered, and the search by name runs again only once it is gone or
    // about to be freed.
    if ((!space || space->queued_for_freeing()) && host_) {
        space = dynamic_cast<Control *>(host_->find("CombatArena"));
        space_ = NodeRef(space);
    }
    return space;
}

// In the frame this is the fight field; on the page it is the persistent battle context while
// visible, otherwise the arena. The result may be null or hidden, which `present` checks.
Control *BuffTray::area() {
    if (frame_mode())
        return fight_field.as<Control>();
    auto *context = context_.as<Control>();
    if ((!context || context->queued_for_freeing()) && host_) {
        context = dynamic_cast<Control *>(host_->find("PersistentBattleContext"));
        context_ = NodeRef(context);
    }
    if (visible(context))
        return context;
    return main_battle_space();
}

// The frame refreshes when the clock crosses a half second, as from 0.49 to 0.51. The page
// refreshes every frame until the HUD has settled, then once a second.
void BuffTray::process(double dt) {
    const double before = clock_;
    clock_ += dt;
    if (!host_ || !host_->session().game() || host_->session().game()->state().empty())
        return;
    bool go;
    if (frame_mode())
        go = std::floor(clock_ * 2) != std::floor(before * 2);
    else
        go = !hud_gate::settled(this, host_) || std::floor(clock_) != std::floor(before);
    if (go)
        update();
}

Control *BuffTray::make_cell(int slot) {
    const std::string id(SLOTS[size_t(slot)]);
    auto *c = make_child<Control>("Buff_" + id);
    // The cell and its parts let touches through, so they reach the tray, which does the hit test
    // in `input_event`.
    c->set_mouse_filter(MouseFilter::Ignore);
    c->set_custom_minimum_size(CELL);
    c->set_size(CELL);
    std::string path = slot == ASH_SLOT     ? std::string(ASH_ICON)
                       : slot == EVENT_SLOT ? std::string(EVENT_ICON)
                                            : std::string(blessing_icons::icon(id));
    auto *icon = c->make_child<TextureRect>("BoostIcon");
    icon->set_texture(widgets::hud_picture(host_->kit(), path));
    icon->set_ignore_texture_size(true);
    icon->set_stretch_mode(StretchMode::KeepAspectCentered);
    icon->set_filter(CanvasItem::FilterMode::Nearest);
    icon->set_mouse_filter(MouseFilter::Ignore);
    icon->set_rect(Rect2((CELL.x - ICON) / 2, 0, ICON, ICON));
    for (const char *name : {"BoostMult", "BoostTime"}) {
        auto *label = c->make_child<Label>(name);
        label->set_auto_translate(AutoTranslate::Off);
        label->set_font_size(TEXT_PX);
        label->set_outline(OUTLINE_PX, BLACK);
        label->set_mouse_filter(MouseFilter::Ignore);
    }
    auto *mult = dynamic_cast<Label *>(c->find_child("BoostMult"));
    mult->set_font_color(MULT_COLOR);
    mult->set_horizontal_alignment(TextAlign::Right);
    // Ends at the cell's right side and rises 3 above its top, over the icon's corner.
    mult->set_rect(Rect2(CELL.x - MULT_W, -MULT_ABOVE, MULT_W, TIME_H));
    auto *time = dynamic_cast<Label *>(c->find_child("BoostTime"));
    time->set_font_color(TIME_COLOR);
    time->set_horizontal_alignment(TextAlign::Center);
    c->set_meta("boost_slot", slot);
    cells_[size_t(slot)] = NodeRef(c);
    // Clearing the cached values makes `present` write the new labels. Otherwise a boost that came
    // back with the same text would show a blank cell.
    rooms_[size_t(slot)] = 0;
    texts_[size_t(slot)].clear();
    mults_[size_t(slot)].clear();
    return c;
}

void BuffTray::update() {
    present(live_boosts());
}

void BuffTray::present(const std::vector<Boost> &boosts) {
    ++updates_;
    if (!host_)
        return;
    Control *field = area();
    const Control *modal = host_->modals().overlay();
    // This return leaves the existing cells alone, so they can be used again when the tray next
    // shows.
    if (!visible(field) || (modal && modal->is_visible_in_tree()) || boosts.empty()) {
        set_visible(false);
        return;
    }
    // Sorted by slot, with out-of-range slots dropped and the last of any duplicates winning. The
    // pointers lead into `boosts` and hold only for this call.
    std::array<const Boost *, 6> live{};
    for (const Boost &b : boosts)
        if (b.slot >= 0 && b.slot < int(live.size()))
            live[size_t(b.slot)] = &b;
    bool second_row = false;
    for (size_t i = 0; i < SLOTS.size(); ++i) {
        Control *c = cell(int(i));
        if (!live[i]) {
            if (c)
                c->queue_free();
            // The reference is dropped at once, so a boost that returns before the old cell is
            // freed gets a new one.
            cells_[i] = NodeRef();
            continue;
        }
        second_row = second_row || int(i) >= PER_ROW;
        if (!c)
            c = make_cell(int(i));
        c->set_position(slot_position(int(i)));
        // Kept for `tap_cell`, which falls back on it.
        lefts_[i] = live[i]->left;
        auto *mult = dynamic_cast<Label *>(c->find_child("BoostMult"));
        if (mult && mults_[i] != live[i]->mult) {
            mults_[i] = live[i]->mult;
            mult->set_text(live[i]->mult);
        }
        auto *time = dynamic_cast<Label *>(c->find_child("BoostTime"));
        const float room = time_room(int(i));
        const std::string text = time_text(live[i]->left, ui() ? ui()->translations() : nullptr);
        // The time is measured and laid out again only when its text or room has changed.
        if (time && (rooms_[i] != room || texts_[i] != text)) {
            rooms_[i] = room;
            texts_[i] = text;
            time->set_text(text);
            time->set_font_size(TEXT_PX);
            // Fixed at 16 px and never cut: a text wider than its room spreads evenly past it.
            const float width = std::max(room, time->combined_minimum_size().x);
            time->set_rect(Rect2((CELL.x - width) / 2, CELL.y - TIME_H, width, TIME_H));
        }
    }
    const int rows = second_row ? 2 : 1;
    // Always a full row wide, and two rows high as soon as any second-row slot is live, even if
    // the first row is empty.
    const Vec2 size(float(PER_ROW) * CELL.x + float(PER_ROW - 1) * GAP,
                    float(rows) * CELL.y + float(rows - 1) * ROW_GAP);
    set_size(size);

    const Vec2 view_size = tree() ? tree()->platform().view_size() : host_->size();
    const Control *holder = parent_control();
    const Vec2 origin = holder ? holder->global_position() : Vec2();
    // Positions are set in the parent's space, so the view and the field are both moved into it.
    // With the parent at y 100, the top of the view lies at -100.
    const Rect2 view(-origin, view_size);
    Rect2 a = field->global_rect();
    a.position -= origin;
    float top_edge = a.top();
    // In the frame the top edge follows the main battle space while that is visible, but the
    // bottom limit still comes from the fight field.
    if (frame_mode())
        if (Control *space = main_battle_space(); visible(space))
            top_edge = space->global_rect().top() - origin.y;
    const float top = std::max(top_edge, view.top()) + TOP;
    set_position({view.left() + LEFT, top});
    const float limit = std::min(a.bottom(), view.bottom()) - BOTTOM_ROOM;
    // A tray that doesn't fit is hidden, not squeezed: top 100 and height 150 need a limit of at
    // least 250.
    set_visible(top + size.y <= limit);
}

bool BuffTray::input_event(const InputEvent &e) {
    if (e.kind != InputKind::Pointer)
        return false;
    if (e.phase == PointerPhase::Down)
        return true; // the press is the tray's, so its release comes here
    if (e.phase != PointerPhase::Up)
        return false;
    for (size_t i = 0; i < SLOTS.size(); ++i) {
        Control *c = cell(int(i));
        if (!c || !c->is_visible_in_tree() || c->queued_for_freeing())
            continue;
        // The cells are direct children, so their positions and `e.local` share one space. The
        // cell under the release decides, wherever on the tray the press began.
        if (Rect2(c->position(), c->size()).contains(e.local)) {
            tap_cell(int(i));
            return true;
        }
    }
    return false;
}

void BuffTray::tap_cell(int slot) {
    if (!host_)
        return;
    if (slot < ASH_SLOT) {
        screen_registry::open(*host_, "blessings");
        return;
    }
    if (slot == ASH_SLOT) {
        icon_help::open(*host_, window_kit::Icon(ASH_ICON), "Ash Hour", "Double gold and EXP all weekend.");
        return;
    }
    // The card says what is left at the moment of the tap.
    double left = lefts_[size_t(slot)];
    const ServerClock *clock = host_->session().services().server_clock;
    const broadcasts::Shelf *shelf =
        host_->session().game() ? &host_->session().game()->part<broadcasts::Shelf>() : nullptr;
    const Dict buff = clock ? broadcasts::active_buff(shelf, broadcasts::now(shelf, *clock)) : Dict{};
    // With no clock or no active event, the time stored by the last `present` stands.
    if (!buff.empty())
        left = event_left(buff, broadcasts::now(shelf, *clock));
    const int64_t s = whole_seconds(left);
    // Hours and minutes: 5430 seconds read "1:30".
    const std::string hours = fill("%d:%02d", {s / 3600, (s / 60) % 60});
    const std::string &shown = mults_[size_t(slot)];
    // The sentence has its own "x", so the cached text loses its first character; an empty cache
    // gives the default multiplier.
    const std::string mult = shown.size() > 1 ? shown.substr(1) : mult_text(EVENT_MULT_DEFAULT).substr(1);
    icon_help::open(*host_, window_kit::Icon(EVENT_ICON), "Event boost",
                    fill(translated(*this, "Battle gold and EXP x%s for %s."), {mult, hours}));
}
