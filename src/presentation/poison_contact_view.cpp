/*
 * Turns the poison skill's events into timed bindings and paints each as one cell of a sheet over
 * its target. accept opens a binding, hit finds it again and may lengthen it, and draw loads the
 * sheet, picks a frame for each binding and lists what it drew. The witness list is rebuilt on
 * each draw, so it describes the latest pass.
 */
#include "presentation/poison_contact_view.h"

#include "combat/combat_events.h"
#include "engine/resources.h"
#include "presentation/atlas_battle_view.h"

#include <algorithm>

void PoisonContactView::load(AtlasBattleView &view) {
    if (ResourceCache *files = contact_sheet::first_files(view, loaded_)) {
        sheet_ = contact_sheet::sheet_or_none(*files, SHEET);
        ready = sheet_ != nullptr;
    }
}

bool PoisonContactView::accept(AtlasBattleView &view, const SkillEvent &payload) {
    const std::string &uid = payload.skill_action_uid;
    if (uid.empty() || !payload.target || payload.element != "poison")
        return false;
    const Enemy &target = *payload.target;
    const std::string &target_uid = payload.target_uid;
    if (target_uid.empty() || target.uid != target_uid)
        return false;
    // Asked after the checks above, so a cast refused for its element or target never counts as a
    // duplicate.
    if (!contact_sheet::first_sight(view, seen_, uid)) {
        ++duplicate_count;
        return false;
    }
    const double now = view._rime_clock();
    Binding b;
    b.cast_uid = uid;
    b.target_uid = target_uid;
    b.snapshot = target;
    contact_sheet::place(view, b, target.position);
    b.born = now;
    b.expiry = now + LIFE;
    bindings_.push_back(std::move(b));
    return true;
}

void PoisonContactView::hit(AtlasBattleView &view, const HitEvent &payload) {
    if (payload.is_hero() || payload.skill_id != SKILL)
        return;
    const double now = view._rime_clock();
    // The later end wins: a hit 0.05 s after the cast would end at 0.35 s, so the 0.4 s stands;
    // one at 0.3 s moves it to 0.6 s.
    if (Binding *b = contact_sheet::strike(view, bindings_, payload, now))
        b->expiry = std::max(b->expiry, now + CONTACT_LIFE);
}

int PoisonContactView::frame_at(const Binding &b, double now) {
    return contact_sheet::frame(b, now, FRAME_SECONDS, FIZZLE_AT);
}

void PoisonContactView::draw(AtlasBattleView &view) {
    load(view);
    witness_.clear();
    const contact_sheet::Pass pass = contact_sheet::pass(view, CELL);
    for (Binding &b : bindings_) {
        const double age = std::max(0.0, pass.now - b.born);
        const int frame = frame_at(b, pass.now);
        const contact_sheet::Spot at = contact_sheet::spot(view, b, b.snapshot);
        const Rect2 source = contact_sheet::cell(frame, CELL, COLUMNS);
        contact_sheet::draw_cell(view, pass.canvas, sheet_, at.centre, pass.side, source);
        witness_.push_back(Witness{b.cast_uid, b.target_uid, frame, source, at.centre, at.foot, pass.side,
                                   b.contact, b.contact_pending, age});
        // Cleared once the witness has copied it; earlier, the witness would never report a
        // pending contact.
        b.contact_pending = false;
    }
}
