#pragma once
// The encounter presentation: the rhythm of the fight drawn over the arena, a child of the main
// screen that covers it whole at draw order 22 and never takes a touch. It darkens the screen around
// the cut from one attempt to the next (the dim and the veil), shows banners for a boss's approach,
// a victory, a stage clear and a defeat, pulses a dim and outlines the field gauge when a field
// cycle is cleared, and keeps a small feed of the currencies won.
//
// Two inputs drive it: `receive`, called by the combat-event router for every event of the main
// game, and `step`, called once a frame by the frame loop before the tick, after it wrote
// `field_gauge_rect`, `hud_floor` and `full_screen`. It never changes the game. The toast placement
// reads `feed_floor()`, the tutorial reads `state`, the arena duel sets `hide_gain_feed`.

#include "base/json.h"
#include "combat/combat_events.h"
#include "combat/combat_state.h"
#include "engine/control.h"
#include "engine/texture.h"

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class FileSystem;

// Where the presentation stands; its text form is what other screens compare.
enum class PresentationState {
    Field,
    BossWarning,
    BossFight,
    Victory,
    ClearResult,
    Defeat,
    FieldCycle,
    WaveClear,
    FadeOut
};
std::string_view text_of(PresentationState state);

// The timing of the states, from "data/combat/encounter_presentation.json". Every value is a
// positive number of seconds (the pulse's peak an opacity of at most 1); a value that is missing or
// unusable keeps its default, so no state ever waits forever or divides by zero.
struct EncounterPolicy {
    double fade_seconds = 0.6;
    double warning_seconds = 1.6;
    double victory_seconds = 1.0;
    double field_cycle_seconds = 0.6;
    double field_cycle_peak_alpha = 0.25;
    double wave_clear_seconds = 0.25;
};
// Reads the policy file from the packaged root (none: the defaults); each unusable key, or the file
// itself, is logged once with what was used instead.
EncounterPolicy read_encounter_policy(FileSystem *pack);
// The same over the text of the file (nullopt: the file is missing).
EncounterPolicy parse_encounter_policy(const std::optional<std::string> &text);

class EncounterPresentation : public Control {
public:
    static constexpr const char *POLICY_PATH = "data/combat/encounter_presentation.json";
    static constexpr double VEIL_OUT = 0.45;
    static constexpr double VEIL_IN = 0.55;
    static constexpr double GAIN_LIFETIME = 2.2;
    static constexpr size_t GAIN_LIMIT = 3;
    static constexpr float GAIN_ROW_H = 19.0f;
    static constexpr float GAIN_ROW_GAP = 2.0f;
    // In this order: a payout pushes them so, and only the last three survive.
    static constexpr std::array<std::string_view, 7> GAIN_KINDS = {
        "gold", "xp", "seal_ember", "oath_sigil", "essence", "ash_iron", "craft_leaves"};
    static constexpr std::string_view CARD_PREFIX = "card:";
    static constexpr std::string_view CARD_ICON_DIR = "assets/presentation/icons/";
    // Skill ids name an icon file: only plain ones of this length are looked up.
    static constexpr size_t CARD_ID_MAX = 48;

    struct GainRow {
        std::string kind;
        double amount = 0.0;
        double age = 0.0;
    };

    // `pack` is the packaged root: the policy is read from it now, card icons are looked up in it.
    explicit EncounterPresentation(FileSystem *pack = nullptr);

    // The per-frame inputs the main screen writes before each `step`, in the layer's units.
    Rect2 field_gauge_rect;
    float hud_floor = 0.0f;
    bool full_screen = false;
    // While set (the arena duel) the feed is not drawn; its rows still age.
    bool hide_gain_feed = false;

    // One combat event of the main game, `combat` its live record.
    virtual void receive(const CombatEvent &event, const CombatState &combat);
    // The frame's advance; `rect` is the arena, `reduced` the low-effects setting.
    virtual void step(double delta, const CombatState &combat, const Rect2 &rect, bool reduced,
                      bool abbreviate_numbers = true);

    // The lowest edge the feed can reach from the layer's top (three rows always reserved); 0 while
    // the arena has no width.
    float feed_floor() const;
    // What the dim and the veil cover.
    Rect2 veil_rect() const;
    // {state, age, opacity, last_boss, last_result, last_cycle, gain_rows} for diagnostics.
    Dict snapshot() const;

    // What it shows.
    PresentationState state = PresentationState::Field;
    double age = 0.0;
    double opacity = 0.0;
    double veil = 0.0;
    std::string last_boss;
    std::string last_result;
    std::string last_cycle;
    bool started = false;
    bool low_effects = false;
    const EncounterPolicy &policy() const { return policy_; }
    const std::string &reward_line() const { return _reward; }
    const std::vector<GainRow> &gain_rows() const { return _gain_rows; }
    const Rect2 &arena() const { return arena_; }
    // The icon path of a gain kind; "" for a kind without one (an unregistered card).
    std::string icon_path(std::string_view kind) const;
    // How the feed of the current size and arena is laid out.
    struct FeedLayout {
        float scale = 1.0f;
        float top = 0.0f;
        float left = 0.0f;
        float width = 0.0f;
        int fit = 0; // rows the arena can hold
    };
    FeedLayout feed_layout() const;
    // The size a gain number is drawn at: from its start down by one while wider than 82% of the
    // room, not below its floor. `width_at` measures the text at a size.
    static int fit_gain_size(float scale, float room, const std::function<float(int)> &width_at);

    // For tests: steps taken and pictures recorded.
    int steps() const { return steps_; }
    int repaints() const { return repaints_; }

protected:
    void draw(Canvas &canvas) override;

private:
    void _enter(PresentationState next);
    void _push_gain(const std::string &kind, double amount);
    void _push_payout(const Dict &payout);
    void _clear_gains();
    void _step_veil(double dt, const CombatState &combat);
    bool _showing() const;
    bool _card_icon_exists(const std::string &path) const;
    void _draw_banner(Canvas &canvas);
    void _draw_feed(Canvas &canvas);
    TextureRef _icon_texture(const std::string &kind);

    EncounterPolicy policy_;
    FileSystem *pack_ = nullptr;
    bool _veil_opening = false;
    std::optional<FightMode> _last_mode;
    std::string _reward;
    std::vector<GainRow> _gain_rows;
    // Kind to packaged icon: the fixed kinds, then every card a payout registered.
    std::map<std::string, std::string, std::less<>> icons_;
    // Textures looked up once per kind (null remembers a missing file).
    std::map<std::string, TextureRef, std::less<>> textures_;
    Rect2 arena_;
    bool abbreviate_ = true;
    bool was_showing_ = false;
    Rect2 last_gauge_rect_;
    int steps_ = 0;
    int repaints_ = 0;
};
