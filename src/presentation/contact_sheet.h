#pragma once
// A skill's contact sheet bound to one target of a cast: a short approach on the target's body, then
// the contact frames from the fight's hit on it, following the target wherever it moves. The ice,
// poison and elemental sheets share this; each keeps its own timing and look.

#include "base/json.h"
#include "base/recent_keys.h"
#include "combat/point.h"
#include "engine/geometry.h"
#include "engine/texture.h"

#include <algorithm>
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

class AtlasBattleView;
class Canvas;
class ResourceCache;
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
// The binding waiting for the hit, its contact started at `now`; null when none waits for it.
template <class Bindings, class Hit>
auto *strike(AtlasBattleView &view, Bindings &bindings, const Hit &hit, double now) {
    auto *b = waiting(bindings, hit.skill_action_uid, hit.target_uid);
    if (b)
        take_hit(view, *b, hit, now);
    return b;
}

// Where the binding's target stands this frame, on the view's camera: on the enemy while it is alive
// in the snapshot, else where the cast or hit left it. `live` is set to that enemy when there is one.
Vec2 foot(const AtlasBattleView &view, const ContactBinding &b, const Enemy **live = nullptr);

// Cell `index` of a sheet of square cells, `columns` to a row.
Rect2 cell(int index, int side, int columns);

// The packaged root on a view's first need of its sheets, and never again (null without one: the next
// need asks again). `loaded` is the view's own mark.
ResourceCache *first_files(AtlasBattleView &view, bool &loaded);
// The sheet at `path`, none where the pack lacks it.
TextureRef sheet_or_none(ResourceCache &files, const char *path);
// Whether the cast is new to `seen`; a cue that comes again is taken once.
bool first_sight(AtlasBattleView &view, RecentKeys &seen, const std::string &cast_uid);
// Ties the binding to where its target stood, on the view's camera as it is now.
void place(AtlasBattleView &view, ContactBinding &b, Point at);
// The middle of the target's body above its foot.
Vec2 body_centre(AtlasBattleView &view, Vec2 foot, const Enemy &enemy);
// What one draw of a view's sheets shares: the effect canvas (none headless), the effect clock and a
// cell of `cell` pixels at the arena's body scale.
struct Pass {
    Canvas *canvas = nullptr;
    double now = 0.0;
    double side = 0.0;
};
Pass pass(AtlasBattleView &view, int cell);
// Where the binding's target stands this frame and the middle of its body: the live enemy's while it
// lives, else the body of `snapshot`, the target as the cast saw it.
struct Spot {
    Vec2 foot;
    Vec2 centre;
};
Spot spot(AtlasBattleView &view, const ContactBinding &b, const Enemy &snapshot);
// Draws one cell of the sheet as a square of `side` about `centre`, fainter with low effects, and
// counts it as one raster effect; nothing without a canvas or a sheet.
void draw_cell(AtlasBattleView &view, Canvas *canvas, const TextureRef &sheet, Vec2 centre, double side,
               const Rect2 &source);

} // namespace contact_sheet

// What a contact view keeps between frames: its bindings in cast order, the casts it has taken and
// what its last draw showed, for outside inspection. Each view brings its own binding and witness.
template <class Binding, class Witness> class ContactSheetBook {
public:
    static constexpr size_t KEYS_KEPT = 64;

    // The sheets, from the view's packaged root on first need; a missing one draws nothing.
    bool ready = false;

    void clear() {
        bindings_.clear();
        seen_.clear();
        witness_.clear();
    }
    void prune(double now) {
        std::erase_if(bindings_, [now](const Binding &b) { return b.expiry <= now; });
    }

    const std::deque<Binding> &bindings() const { return bindings_; }
    const std::vector<Witness> &witness() const { return witness_; }

protected:
    bool loaded_ = false;
    std::deque<Binding> bindings_;
    RecentKeys seen_{KEYS_KEPT};
    std::vector<Witness> witness_;
};
