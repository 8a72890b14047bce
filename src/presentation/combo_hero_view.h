#pragma once
// The combo hero layer of the battle view chain, over the sprite-atlas view. A male hero is drawn
// from full-body native frames: an eight-frame run cycle driven by the distance walked and an
// eight-frame attack set for the cast and ready poses and, with a sword, the three-step combo (an
// approved clip of its own eight frames replaces the set for its step). The weapon sits at each
// frame's grip, a short trail follows the blade at contact, every enemy a sword swing strikes gets a
// contact flash, the third step's sword is drawn over the whole scene during its swing, and skill
// effects start at the hand of the contact frame. Everyone else (female heroes, a male hero's
// non-sword attack, a dead hero, missing art) keeps the atlas drawing, whose attack clip is then
// driven frame by frame from the same normal action.

#include "base/recent_keys.h"
#include "presentation/atlas_battle_view.h"

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>

class ComboHeroView : public AtlasBattleView {
public:
    // World units per native pixel, before the arena body scale.
    static constexpr double NATIVE_BODY_SCALE = 84.0 / 114.0;
    static constexpr int NATIVE_FRAMES = 8;
    static constexpr Vec2 RUN_ROOT{82.0f, 153.0f};
    static constexpr Vec2 ATTACK_ROOT{56.0f, 143.0f};
    static constexpr std::array<Vec2, 8> RUN_GRIPS = {
        {{110, 101}, {113, 106}, {114, 109}, {112, 105}, {113, 105}, {103, 109}, {110, 111}, {112, 104}}};
    static constexpr std::array<Vec2, 8> ATTACK_GRIPS = {
        {{69, 91}, {56, 37}, {103, 72}, {90, 97}, {79, 99}, {73, 91}, {73, 87}, {74, 88}}};
    static constexpr std::array<double, 8> ATTACK_ANGLES = {-0.35, -0.85, 0.7, 0.88, 0.48, 0.25, 0.18, 0.16};
    static constexpr double RUN_ANGLE = 0.16;
    static constexpr const char *NATIVE_RUN =
        "assets/presentation/actors/native/arel_carry_skeleton_eight_v01_frame_%02d.png";
    static constexpr const char *NATIVE_ATTACK =
        "assets/presentation/actors/native/arel_attack_fullbody_eight_v03_frame_%02d.png";
    static constexpr const char *RUN_CLIP = "arel_carry_skeleton_eight_v01";
    static constexpr const char *ATTACK_CLIP = "arel_attack_fullbody_eight_v03";
    static constexpr const char *MELEE_TRAIL_SHEET =
        "assets/presentation/combat_fx/normal_melee_trail_v02_sheet.png";
    static constexpr const char *MELEE_CONTACT_SHEET =
        "assets/presentation/combat_fx/normal_melee_contact_v03_sheet.png";
    static constexpr Vec2 TRAIL_CELL{34.0f, 32.0f};
    static constexpr Vec2 CONTACT_CELL{23.0f, 21.0f};
    static constexpr const char *APPROVED_COMBO_MANIFEST = "data/combat/approved_native_combo_clips.json";
    static constexpr const char *APPROVED_COMBO_FOLDER = "assets/presentation/actors/native_combo/";
    static constexpr double DEFAULT_CONTACT_RATIO = 0.35;
    static constexpr double TRAIL_SECONDS = 0.1;
    static constexpr size_t FLASH_MAX = 8;
    static constexpr size_t FLASH_KEYS_MAX = 64;
    static constexpr double FLASH_LIFE = 0.13;

    static std::string run_frame_path(int frame);
    static std::string attack_frame_path(int frame);

    // One approved combo clip, all eight frames loaded.
    struct ApprovedClip {
        std::string id;
        std::array<TextureRef, 8> textures{};
        Vec2 root;
        std::array<Vec2, 8> grips{};
        std::array<double, 8> angles{};
        std::array<bool, 8> behind{};
        double guard_brightness = 1.0;
    };
    // A melee contact flash, in world units with the camera and lane offsets of its creation.
    struct MeleeFlash {
        Vec2 position;
        Vec2 camera;
        float lane_offset = 0.0f;
        double age = 0.0;
    };

    // The approved clips in a manifest document, by combo step; entries that break a rule, or whose
    // frames `texture` cannot give, are left out. No clips unless the document itself fits.
    static std::map<int, ApprovedClip>
    approved_clips(const Dict &manifest, const std::function<TextureRef(const std::string &)> &texture);

    void _start_up() override;
    void _frame(double delta) override;
    void show_hit(const HitEvent &hit) override;
    void draw(Canvas &canvas) override;
    void _draw_hero(Vec2 position, const SnapshotHero &hero) override;
    void _draw_weapon(Vec2 position, const std::string &kind, bool attacking) override;
    Vec2 _skill_weapon_position(Vec2 position) const override;

    // The frame of the hero's running normal attack; empty between attacks and for a dead hero.
    Dict sample_normal_frame(const SnapshotHero &hero);
    // Copies of the latest hero draw's records.
    Dict normal_frame_witness() const { return _normal_witness; }
    Dict run_frame_witness() const { return _run_witness; }
    // The third combo step's frame whose sword is drawn over the scene, or -1.
    virtual int _combo3_foreground_frame();

    const std::deque<MeleeFlash> &melee_flashes() const { return _melee_flashes; }
    const std::map<int, ApprovedClip> &approved() const { return _approved; }
    bool attack_files_exist() const { return _attack_files_exist; }

protected:
    // One native body draw: the frame image with its foot pixel on the foot, the weapon at the hand.
    struct NativePose {
        TextureRef texture;
        Vec2 root;
        Vec2 grip;
        double angle = 0.0;
        std::string action;
        int frame = 0;
        bool attacking = false;
        bool attack_set = false;
        const ApprovedClip *clip = nullptr;
    };
    virtual void _draw_native_body(Vec2 foot, const SnapshotHero &hero, const NativePose &pose);
    virtual void _draw_native_weapon(Vec2 foot, const SnapshotHero &hero, const NativePose &pose,
                                     double actor_scale, double brightness);
    virtual void _draw_combo3_foreground_weapon();
    void _load_native_art();
    double _native_scale() const { return NATIVE_BODY_SCALE * _arena_body_scale(); }
    // Draws one cell of a 2 x 2 sheet at `corner` in the current transform.
    void _draw_sheet_cell(const TextureRef &sheet, Vec2 cell, int index, Vec2 corner);

    bool _native_loaded = false;
    bool _attack_files_exist = false;
    std::array<TextureRef, 8> _run_frames{};
    std::array<TextureRef, 8> _attack_frames{};
    bool _run_ready = false;
    bool _attack_ready = false;
    std::map<int, ApprovedClip> _approved;
    std::deque<MeleeFlash> _melee_flashes;
    RecentKeys _flashed{FLASH_KEYS_MAX};
    double _weapon_brightness = 1.0;
    Dict _normal_witness;
    Dict _run_witness;
    // Whether this draw pass drew a native attack frame (the foreground sword needs one).
    bool _normal_drawn_this_pass = false;
};
