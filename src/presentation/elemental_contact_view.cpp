/*
 * Plays a small sprite sheet on each target of two skills, timed around the expected hit. `accept`
 * turns a cast into one binding per target with its own delay, `hit` marks the binding that a real
 * hit belongs to, and `draw` asks `frame_at` what to show at the current clock. Bindings carry all
 * the timing between these calls, and `draw` also rebuilds the witness list from what it showed.
 */
#include "presentation/elemental_contact_view.h"

#include "combat/combat_events.h"
#include "engine/canvas.h"
#include "engine/resources.h"
#include "presentation/atlas_battle_view.h"
#include "presentation/damage_readout.h"

#include <algorithm>
#include <cmath>

namespace {

bool own_skill(std::string_view id) {
    return id == ElementalContactView::DETONATION || id == ElementalContactView::RELAY;
}

} // namespace

void ElementalContactView::load(AtlasBattleView &view) {
    if (ResourceCache *files = contact_sheet::first_files(view, loaded_)) {
        detonation_ = contact_sheet::sheet_or_none(*files, DETONATION_SHEET);
        relay_ = contact_sheet::sheet_or_none(*files, RELAY_SHEET);
        ready = detonation_ || relay_;
    }
}

bool ElementalContactView::accept(AtlasBattleView &view, const SkillEvent &payload) {
    const std::string &id = payload.id;
    const std::string &uid = payload.skill_action_uid;
    const std::vector<Enemy> &targets = payload.targets;
    // These tests come before the uid is looked up, so a cast refused here is not counted as seen.
    if (!own_skill(id) || uid.empty() || targets.empty())
        return false;
    if (!contact_sheet::first_sight(view, seen_, uid)) {
        ++duplicates;
        return false;
    }
    const double now = view._rime_clock();
    // Each binding remembers where the relay came from: the event's position for the first target,
    // the preceding target's place for the rest.
    Vec2 previous = view._map_position(payload.position);
    int i = 0;
    for (const Enemy &target : targets) {
        Binding b;
        b.id = id;
        b.cast_uid = uid;
        b.target_uid = target.uid;
        b.snapshot = target;
        contact_sheet::place(view, b, target.position);
        b.previous = previous;
        b.born = now;
        // With a hop of 0.06 the third target is due at 0.1 + 0.12 = 0.22 seconds and expires at
        // 0.54 unless a hit changes that.
        b.delay = contact_seconds + double(i) * hop_seconds;
        b.expiry = now + b.delay + TAIL;
        previous = b.target;
        bindings_.push_back(std::move(b));
        ++i;
    }
    // The oldest bindings make way, even those of the same cast if it has more than 24 targets.
    while (bindings_.size() > BINDINGS_MAX)
        bindings_.pop_front();
    return true;
}

void ElementalContactView::hit(AtlasBattleView &view, const HitEvent &payload) {
    if (payload.is_hero() || !own_skill(payload.skill_id))
        return;
    const double now = view._rime_clock();
    // The lifetime now runs from the real hit, replacing the planned expiry. A hit without a
    // matching binding changes nothing.
    if (Binding *b = contact_sheet::strike(view, bindings_, payload, now))
        b->expiry = now + CONTACT_LIFE;
}

int ElementalContactView::frame_at(const Binding &b, double now) {
    // For a delay of 0.22 the sheet is hidden until age 0.12, shows frame 0 until 0.17, then holds
    // frame 1. Without a contact it hides again at 0.24. The lead-in test comes first, so even an
    // early hit stays hidden until then.
    const double age = std::max(0.0, now - b.born);
    const double precontact = age - std::max(0.0, b.delay - SHOW_BEFORE);
    if (precontact < 0.0)
        return -1;
    if (b.contact)
        return contact_sheet::contact_frame(b, now, FRAME_SECONDS);
    if (age >= b.delay + MISS_GRACE)
        return -1;
    return int(std::min(1.0, std::floor(precontact / FRAME_SECONDS)));
}

std::array<Vec2, 5> ElementalContactView::relay_line(Vec2 start, Vec2 centre) {
    const Vec2 axis = centre - start;
    const float length = std::sqrt(axis.x * axis.x + axis.y * axis.y);
    // The sideways offset is 8% of the length, at most 4: from (0, 0) to (100, 0) the bends are
    // (25, -4), (50, 4) and (75, -4). Coinciding ends keep a zero offset, which avoids dividing by
    // zero.
    Vec2 n;
    if (length > 0.0f)
        n = Vec2(axis.y, -axis.x) * (std::min(4.0f, length * 0.08f) / length);
    return {start, start + axis * 0.25f + n, start + axis * 0.5f - n, start + axis * 0.75f + n, centre};
}

void ElementalContactView::draw(AtlasBattleView &view) {
    load(view);
    witness_.clear();
    const contact_sheet::Pass pass = contact_sheet::pass(view, CELL);
    for (Binding &b : bindings_) {
        const int frame = frame_at(b, pass.now);
        if (frame < 0)
            continue;
        const Vec2 centre = contact_sheet::spot(view, b, b.snapshot).centre;
        Witness w{b.id, b.cast_uid, b.target_uid, frame, {}, centre, pass.side, b.contact, {}};
        // The line belongs to the first 0.08 seconds after a real contact, so a relay that misses
        // draws none.
        if (b.id == RELAY && b.contact && pass.now - b.contact_time < LINE_SECONDS) {
            const Vec2 start =
                b.previous + view._camera_shift(b.camera, b.lane_offset) - Vec2(0.0f, float(0.4 * pass.side));
            const std::array<Vec2, 5> line = relay_line(start, centre);
            // Without a canvas nothing is painted, but the line and the witness are still
            // recorded.
            if (pass.canvas)
                pass.canvas->draw_polyline(
                    line, LINE_COLOUR.with_alpha(view.snapshot().low_effects ? 0.65f : 0.9f), 1.0f);
            w.line.assign(line.begin(), line.end());
        }
        w.source = contact_sheet::cell(frame, CELL, COLUMNS);
        contact_sheet::draw_cell(view, pass.canvas, b.id == RELAY ? relay_ : detonation_, centre, pass.side,
                                 w.source);
        witness_.push_back(std::move(w));
        b.contact_pending = false;
    }
}
