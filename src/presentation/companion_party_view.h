#pragma once
// The joined companions as a line walking behind the hero, each in the look the player chose or
// earned. Run frames are locked to the ground covered; while the hero fights, the companions take
// turns on one beat that follows the hero's attack speed, each swinging with a sound, and the ones
// with a projectile throw it at the hero's target. Nothing here deals damage or changes the game.
//
// The atlas battle view owns one: `step` every frame, `paint` in its ground pass and `paint_shots`
// in its target-effects pass, both under the world transform. The companion screens share another
// instance of their own for the worn actor, its sheet, manifest row and body height. `ready` is
// decided once, by `load` (the battle view's first step or paint does it).

#include "base/json.h"
#include "combat/point.h"
#include "companions/companion_follow.h"
#include "companions/companion_options.h"
#include "engine/geometry.h"
#include "engine/texture.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace thread_load {
class Table;
}
class AtlasBattleView;
class FileSystem;
class ResourceCache;

class CompanionPartyView {
public:
    static constexpr const char *PATH = "data/presentation/companion_party_v1.json";
    static constexpr const char *SWING_SOUND = "companion_swing";
    static constexpr double RUN_STRIDE = 80.0;
    static constexpr double WALK_STEP = 0.6;
    static constexpr double BEAT_MIN = 0.6;
    static constexpr double BEAT_MAX = 2.0;
    static constexpr double CLIP_SHARE = 0.85;
    static constexpr double RELEASE_SHARE = 0.6;
    static constexpr double ACTION_PERIOD = 2.6;
    static constexpr double SWING_REPEAT = 0.9 * ACTION_PERIOD;
    static constexpr int64_t WORN_REFRESH_MS = 500;
    static constexpr double BEAT_OFFSET = 0.25;
    // A shot kind is a short id: letters, digits and "_".
    static constexpr size_t KIND_MAX = 48;

    struct Member {
        std::string id;
        std::vector<std::string> actors;
        std::vector<companion_options::Costume> looks; // costume rows, or rows made from `actors`
        double gap = 0.0;
        double screen_gap = 0.0;
        double depth = 0.0;
        std::string projectile;
    };
    struct Shots {
        std::string path;
        double flight = 0.25;
        double size = 13.0;
        std::map<std::string, double, std::less<>> arc;
        std::map<std::string, double, std::less<>> sprite_angle;
    };
    struct Config {
        std::vector<Member> members;
        std::vector<int64_t> tier_thresholds;
        double catchup_speed = 60.0;
        double world_height = 40.0;
        std::optional<double> uniform_body_height;
        std::map<std::string, double, std::less<>> body_heights;
        double min_screen_x = 10.0;
        double body_spacing = 20.0;
        std::optional<Shots> projectiles;
    };
    // One clip of an actor's manifest row.
    struct Clip {
        int row = 0;
        int count = 1;
        double fps = 6.0;
    };
    struct ActorRow {
        std::string file;
        Vec2 cell;
        Vec2 pivot;
        std::map<std::string, Clip, std::less<>> animations;
        const Clip *clip(std::string_view name) const;
    };
    // What a member does on the beat now.
    struct Action {
        std::string clip;
        int frame = 0;
        double share = 0.0;
        int64_t cycle = 0;
        bool released = false;
    };
    struct Shot {
        bool active = false;
        double age = 0.0;
        Vec2 from, to;
        std::string uid;
        std::string kind;
        Vec2 camera;
    };

    // The document's faults as short texts; a config only when there are none. Rows of looks come
    // from the companion options' reading of the same document.
    static std::optional<Config> read_config(const Dict &doc, std::vector<std::string> &faults);
    // The manifest row of an actor; none without a file or cell.
    static std::optional<ActorRow> read_actor(const Dict &entry);
    // A shot kind's image path: the first "%s" of `pattern` replaced by the kind; "" for a pattern
    // without exactly one "%s", a kind that is no short id, or a path outside the packaged root.
    static std::string shot_path(std::string_view pattern, std::string_view kind);

    // The look tier a companion's training has reached.
    static int64_t tier(const Dict &state, std::string_view id, const std::vector<int64_t> &thresholds);
    // Seconds of one beat for a hero attack of `duration` seconds.
    static double beat_interval(double duration);
    // A member's foot before the line is kept apart, view world units.
    static double foot_x(double hero_x, double offset, double rest_gap, double min_x);
    // The feet of the line in order, each kept `spacing` behind the one before and clear of the left
    // edge's room for the ones after it.
    static std::vector<double> party_line(const std::vector<double> &feet, const std::vector<double> &rests,
                                          double hero_x, double spacing, double min_x);
    // The member's action at a beat counter, or none.
    static std::optional<Action> battle_action(double beat, size_t place, std::string_view id,
                                               const ActorRow &row, bool running, bool enemies, bool travel);

    // The sheet files of every member's `actors` in the actor manifest, for the boot prefetch; none
    // when the document is missing or switched off.
    static std::vector<std::string> boot_sheets(FileSystem &pack);

    // Reads the document, takes its rows from the manifest's `actors` and reads the shot images
    // once, its sheets coming through `loads` (may be null); later calls keep the answer.
    void load(ResourceCache *files, const Dict &actors, thread_load::Table *loads);
    bool ready = false;
    const Config &config() const { return config_; }
    // The actor the companion wears, or "" when it is no member or none of its actors is available.
    std::string worn_actor(const Dict &state, std::string_view id) const;
    // The actor's sheet, held for the life of the view; none for an actor that is not available.
    TextureRef texture(const std::string &actor);
    // The manifest row of an available actor, or null.
    const ActorRow *actor_row(std::string_view actor) const;
    double body_height(std::string_view actor) const;

    void step(AtlasBattleView &view, double delta);
    void paint(AtlasBattleView &view);
    void paint_shots(AtlasBattleView &view);

    // Where the swing sound goes; unset, to the host's sound node.
    std::function<void(std::string_view)> sound;

    // The worn actor through the battle's cache (emptied for another game, another options revision,
    // or after `WORN_REFRESH_MS` of the view clock); `game` is the game's identity.
    std::string cached_worn_actor(uint64_t game, const Dict &state, std::string_view id,
                                  double clock_seconds);
    int worn_computations() const { return worn_computations_; }

    // What tests read.
    struct Figure {
        std::string id;
        std::string actor;
        std::string clip;
        int frame = 0;
        Vec2 foot;
        Rect2 dest;
        Rect2 source;
    };
    struct Gait {
        double d = 0.0;
        double fx = std::numeric_limits<double>::quiet_NaN();
        int still = 0;
        double v = 0.0;
    };
    const std::vector<Figure> &figures() const { return figures_; }
    double interval() const { return interval_; }
    double beat() const { return beat_; }
    bool fx_off() const { return fx_off_; }
    const std::optional<companion_follow::Record> &record(std::string_view id) const;
    const Shot *shot(std::string_view id) const;
    const std::vector<std::string> &faults() const { return faults_; }
    const std::map<std::string, ActorRow, std::less<>> &available() const { return available_; }

private:
    struct State {
        companion_follow::Projection projection;
        std::optional<companion_follow::Record> record;
        Point hero_world;
        std::string actor;
        Gait gait;
        int64_t fired_cycle = std::numeric_limits<int64_t>::min();
        double last_sound = -std::numeric_limits<double>::infinity();
        std::optional<Shot> shot; // present for a member whose shot image loaded
    };
    void play_sound(AtlasBattleView &view);
    void launch(AtlasBattleView &view, State &state, const Member &member, Vec2 from);

    bool loaded_ = false;
    Config config_;
    Dict doc_;
    std::vector<std::string> faults_;
    std::map<std::string, ActorRow, std::less<>> available_;
    std::map<std::string, TextureRef, std::less<>> textures_;
    std::map<std::string, TextureRef, std::less<>> shot_images_;
    std::map<std::string, State, std::less<>> states_;
    ResourceCache *files_ = nullptr;
    thread_load::Table *loads_ = nullptr;
    double interval_ = 1.0;
    double beat_ = 0.0;
    bool fx_off_ = false;
    std::vector<Figure> figures_;
    // The worn-actor cache.
    std::optional<uint64_t> worn_game_;
    int64_t worn_revision_ = -1;
    double worn_emptied_ = -std::numeric_limits<double>::infinity();
    std::map<std::string, std::string, std::less<>> worn_;
    int worn_computations_ = 0;
};
