#pragma once
// The host's battle page, as a screen reaches it through `host.battle()` (ui/screen_host.h): the
// places the fight shows in, the stage's look, and the battle page's dressing that the fights
// drawing their own frame share (the stage header, AUTO and QUIT, the slot tags, the defeat panel
// kept between defeats).

#include "engine/style_box.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class BattleView;
class Button;
class Control;
class Label;
class Node;
class PanelContainer;
class VBoxContainer;
struct VisualEnvelope;

class HostBattle {
public:
    // The battle page's arena edges: the gauge inset, and QUIT's top, width and side inset.
    static constexpr float GAUGE_SIDE = 12, QUIT_TOP = 150, QUIT_W = 88, QUIT_SIDE = 78;
    static constexpr float STAGE_SLOT_EMPTY = 28;

    virtual ~HostBattle() = default;

    // The fight's places: the battle view, the battle page's arena and the strip over the other
    // routes' pages.
    virtual BattleView *battle_view() const = 0;
    // The same view as a plain control, for the kit, which only needs its place.
    virtual Control *battle_view_control() const = 0;
    virtual Control *battle_space() const = 0;
    virtual Control *context_arena() const = 0;
    virtual VisualEnvelope _stage_visual_envelope(int64_t stage) = 0;
    // The strip of skill controls under the skills page (the loadout strip); null before start-up.
    virtual VBoxContainer *panel_battle_chrome() const = 0;

    // The battle page's dressing, shared by the fights that draw their own frame.
    virtual StyleBoxRef dock_stone_style() = 0;
    virtual void _style_auto_control(Button &button) = 0;
    // Auto-cast on or off, saved, and every auto-cast control repainted.
    virtual void _toggle_skill_auto() = 0;
    virtual StyleBoxRef _stage_header_style() = 0;
    virtual void _fit_stage_number(Label &label) = 0;
    virtual void _stage_caption_weight(Label &label) = 0;
    virtual void _fit_stage_caption(Label &label, const std::string &caption) = 0;
    // Every style of a QUIT button gets the horizontal content margin of QUIT.
    virtual void tight_quit(Button &button) = 0;
    // The PASSIVE chip of a passive skill's slot.
    virtual std::unique_ptr<PanelContainer> passive_slot_tag() = 0;

    // The defeat panel kept built between defeats: handed over while it shows, kept back after.
    virtual Node *defeat_panel_kept() const = 0;
    virtual std::unique_ptr<Node> take_defeat_panel() = 0;
    virtual void keep_defeat_panel(std::unique_ptr<Node> panel) = 0;
    // A boss result waits to be shown after what covers the fight now.
    virtual bool boss_result_pending() const { return false; }
    // Runs `show` once the fight's result beat has passed (longer after a win) and no window covers
    // the screen; a host without a beat shows it at once.
    virtual void _after_battle_beat(bool won, std::function<void()> show) {
        (void)won;
        if (show)
            show();
    }
};
