#pragma once
// A skill's contact sheet bound to one target of a cast: a short approach on the target's body, then
// the contact frames from the fight's hit on it, following the target wherever it moves. The ice,
// poison and elemental sheets share this; each keeps its own timing and look.

#include "base/json.h"
#include "engine/geometry.h"

#include <algorithm>
#include <string>
#include <string_view>

class AtlasBattleView;
struct Enemy;
struct HitEvent;

struct ContactBinding {
    std::string cast_uid;
    std::string target_uid;
    Vec2 target;
    Vec2 camera;
    float lane_offset = 0.0f;
    double born = 0.0;
    double expiry = 0.0;
    bool contact = false;
    // The hit has not been drawn yet: its first frame shows once whatever the clock says.
    bool contact_pending = false;
    double contact_time = 0.0;
};

namespace contact_sheet {

// Frames 2 to 7 from the hit on, one every `frame_seconds`; 2 until the hit has been drawn.
int contact_frame(const ContactBinding &b, double now, double frame_seconds);
// Frames 0 and 1 while the cast approaches, then 7 from `fizzle_at` when no hit has come; the
// contact frames once it has.
int frame(const ContactBinding &b, double now, double frame_seconds, double fizzle_at);

// The first binding of the hit's cast and target still waiting for its contact, or null.
template <class Bindings>
auto *waiting(Bindings &bindings, std::string_view cast_uid, std::string_view target_uid) {
    auto it = std::find_if(bindings.begin(), bindings.end(), [&](const ContactBinding &b) {
        return !b.contact && b.cast_uid == cast_uid && b.target_uid == target_uid;
    });
    return it == bindings.end() ? nullptr : &*it;
}

// Starts the contact at `now`: the sheet moves to where the hit landed and takes the view's camera
// as it is. The caller sets how long the sheet lasts from here.
void take_hit(AtlasBattleView &view, ContactBinding &b, const HitEvent &hit, double now);

// Where the binding's target stands this frame, on the view's camera: on the enemy while it is alive
// in the snapshot, else where the cast or hit left it. `live` is set to that enemy when there is one.
Vec2 foot(const AtlasBattleView &view, const ContactBinding &b, const Enemy **live = nullptr);

// Cell `index` of a sheet of square cells, `columns` to a row.
Rect2 cell(int index, int side, int columns);

} // namespace contact_sheet
