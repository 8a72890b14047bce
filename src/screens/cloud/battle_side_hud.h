#pragma once
// The battle side HUD: a column of doors to the online modes (world boss, arena, guild) on the
// battle field's left side, and a row of spirit chips above the chat strip, one per spirit slotted
// in the bound lanterns, each lighting up for a moment when its spirit acts in the main game's
// fight. The doors are built but stay hidden while `DOORS_ON_FIELD` is off. The main screen makes
// one at start-up (draw order 20); it places itself every half second against the battle space and
// the visible screen, and only while the battle page shows the fight.

#include "base/json.h"
#include "base/signal.h"
#include "combat/combat_events.h"
#include "engine/containers.h"
#include "engine/control.h"
#include "engine/widgets.h"

#include <array>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class GameState;
class ScreenHost;

class BattleSideHud : public Control {
public:
    static constexpr const char *NAME = "BattleSideHud";
    static constexpr int Z = 20;
    static constexpr float ICON = 56, CAPTION_PX = 16, SPIRIT_PX = 44;
    static constexpr double LIT_SECONDS = 1.4;
    static constexpr float DOOR_TOP = 74;
    static constexpr Vec2 DOOR_STEP{76, 78};
    static constexpr bool DOORS_ON_FIELD = false;
    static constexpr double PLACE_EVERY = 0.5;
    // A battle space lower than this leaves no room for the side HUD.
    static constexpr float MIN_SPACE_HEIGHT = 380;
    static constexpr float DOORS_LEFT = 8, DOORS_BOTTOM_ROOM = 150, SPIRIT_SPACING = 6;
    static constexpr Color CAPTION_COLOR = Color::bytes(0xf0, 0xe6, 0xd2);
    static constexpr Color IDLE{0.62f, 0.6f, 0.6f, 1.0f};
    static constexpr Color LIT{1.25f, 1.18f, 1.0f, 1.0f};

    struct Door {
        std::string_view key, button, icon, caption, tooltip;
        Vec2 cell;
    };
    static constexpr std::array<Door, 3> DOORS = {{
        {"world_boss",
         "BattleShortcutBoss",
         "assets/presentation/icons/boss_bell.png",
         "BOSS",
         "World Boss",
         {0, 0}},
        {"arena",
         "BattleShortcutArena",
         "assets/presentation/ui/icons_px/glyph_seal.png",
         "ARENA",
         "Arena",
         {0, 1}},
        {"guild",
         "BattleShortcutGuild",
         "assets/presentation/ui/icons_px/glyph_character.png",
         "GUILD",
         "Guild",
         {1, 1}},
    }};

    BattleSideHud();
    ~BattleSideHud() override;

    // Binds to the host, builds the door column and the spirit row, lets touches through, hides.
    void setup(ScreenHost &host);
    // Whether a spirit's chip is lit now.
    bool is_lit(std::string_view id) const;

    // The door switch and the server's flag of a door, which tests replace.
    bool doors_on_field = DOORS_ON_FIELD;
    std::function<bool(std::string_view key)> door_flag;
    // The portrait of a spirit record ("" for none); the packaged one unless replaced.
    std::function<std::string(const Dict &record)> portrait;

    Control *doors() const { return doors_; }
    HBoxContainer *spirit_row() const { return spirit_row_; }
    const std::string &spirit_signature() const { return signature_; }
    int placements() const { return placements_; }
    // What decides whether the widget shows at all: the battle page is current, the game has
    // started, no panel is expanded over it, no window is open and the battle space is visible and
    // at least `MIN_SPACE_HEIGHT` high.
    struct Scene {
        int page = 0;
        bool started = false;
        int expanded_route = -1;
        bool modal_open = false;
        bool space_visible = false;
        float space_height = 0;
    };
    static bool shown_for(const Scene &scene);
    // The spirit row's signature for a saved state: "" when no version-2 record slots a spirit.
    static std::string signature_of(const Dict &state, std::vector<Dict> *records = nullptr);

    // One frame's step: the lit chips counted down, then shown, hidden or placed.
    void process(double dt) override;

private:
    void on_combat_event(const CombatEvent &event);
    bool may_show();
    void place();
    void place_doors(const Rect2 &view, const Rect2 &arena, bool special);
    void place_spirits(const Rect2 &view, const Rect2 &arena);
    void rebuild_spirits(const std::vector<Dict> &records);
    TextureRect *chip_of(std::string_view id) const;
    Control *battle_space();
    void open_door(std::string_view key);

    ScreenHost *host_ = nullptr;
    Control *doors_ = nullptr;
    HBoxContainer *spirit_row_ = nullptr;
    double countdown_ = 0.0;
    std::string signature_;
    bool built_once_ = false;
    std::map<std::string, double, std::less<>> lit_;
    const GameState *connected_ = nullptr;
    ScopedConnection event_link_;
    bool last_special_ = false;
    NodeRef space_;
    int placements_ = 0;
};
