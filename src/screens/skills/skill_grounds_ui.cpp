/*
 * Builds the modal windows for refining skills into stones: the main window, a skill picker and a
 * result list. show is the hub: it settles which skills are placed, writes that list back to the
 * host and lays the window out from it, and the buttons of the other two windows lead back to it.
 * Placing or removing a skill edits the host's list and then rebuilds, so the slot widgets hold no
 * state of their own. grounds_action starts or collects a run through skill_mods and refreshes the
 * open window each second while a run counts down. The private builders dereference the session's
 * game without a test, so a public entry must have checked it first.
 */
#include "screens/skills/skill_grounds_ui.h"

#include "base/big_number.h"
#include "base/format.h"
#include "combat/catalogue_skill_runtime.h"
#include "engine/canvas.h"
#include "engine/containers.h"
#include "engine/timer.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "presentation/actor_portrait.h"
#include "presentation/hero_portrait.h"
#include "skills/skill_mods.h"
#include "ui/button_states.h"
#include "ui/dungeon_kit.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/scene_art.h"
#include "ui/screen_host.h"
#include "ui/skill_icon.h"
#include "ui/skills_density_layout.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <cmath>

namespace skill_grounds_ui {

namespace {

// Host meta key for the placed skill ids, stored as a list of strings. It sits on the host so that
// it outlives the window, which is rebuilt after each change.
constexpr std::string_view GROUNDS_PICKED = "skill_grounds_picked";
// Side of a slot tile and the width of its caption. Art inside a slot is 12 smaller, 88 - 12 = 76,
// which leaves 6 units on each side when centred.
constexpr float GROUNDS_SLOT = 88;
constexpr float GROUNDS_REWARD_ART = 56;
constexpr int GROUNDS_PICK_COLUMNS = 4;
constexpr Color GROUNDS_FLOOR = Color::bytes(0x3a, 0x2c, 0x1c);
constexpr Color GROUNDS_WALL = Color::bytes(0x1c, 0x15, 0x10);
// Where the two figures stand across the yard.
constexpr float GROUNDS_HERO_AT = 0.3f, GROUNDS_DUMMY_AT = 0.7f;

// A skill counts as learned once it has an entry in skill_ranks, whatever the rank's value.
bool grounds_learned(const GameState &game, const std::string &id) {
    return json::rec(game.state(), "skill_ranks").contains(id);
}

// Sets the density layout's SKIP key. Here it goes on the pieces that bring their own fixed
// minimum size.
void grounds_skip(Control &c) {
    c.set_meta(skills_density_layout::SKIP, Value(true));
}

std::unique_ptr<SkillIcon> grounds_art(ScreenHost &host, const std::string &id, float side) {
    auto art = std::make_unique<SkillIcon>("GroundsSkillArt");
    art->set_skill(id);
    const catalogue_skill_runtime::Row *row = catalogue_skill_runtime::find(*host.session().game(), id);
    // find may give no row for the id; the rarity is then an empty string and the icon is still
    // built.
    art->set_presentation(host.session()._skill_presentation_element(id), row ? row->rarity : std::string());
    art->set_custom_minimum_size({side, side});
    // The art lies on top of the slot button, so it must let the mouse through or it would take
    // the presses meant for the button. grounds_rewards turns this back on for its own icons.
    art->set_mouse_filter(MouseFilter::Ignore);
    grounds_skip(*art);
    return art;
}

// One tile for the locked, empty and filled slots and for the picker. full gives the gold border
// at full strength; otherwise the border takes the cell edge colour and the whole tile, children
// included, is drawn at 70% opacity.
std::unique_ptr<Button> grounds_slot_button(const std::string &name, bool full) {
    auto slot = std::make_unique<Button>(name);
    button_states::one_look(
        *slot, ui_kit::flat(window_kit::TILE_FILL, full ? ui_kit::GOLD : window_kit::CELL_EDGE, 2, 6));
    slot->set_custom_minimum_size({GROUNDS_SLOT, GROUNDS_SLOT});
    slot->set_meta("compact_marker", Value(true));
    grounds_skip(*slot);
    if (!full)
        slot->set_modulate(Color(1, 1, 1, 0.7f));
    return slot;
}

std::unique_ptr<Label> grounds_caption(ScreenHost &host, const std::string &text, Color color) {
    auto caption = ui_kit::plain_label(host, text, 16, color);
    caption->set_name("GroundsSlotCaption");
    caption->set_horizontal_alignment(TextAlign::Center);
    caption->set_custom_minimum_size({GROUNDS_SLOT, 0});
    // Skill names vary in length, so the font may shrink from 16 down to 12 to fit the slot's
    // width.
    ui_kit::fit_font(*caption, text, GROUNDS_SLOT, 16, 12);
    grounds_skip(*caption);
    return caption;
}

// The yard's figures on their ground line, over the hall picture or, without it, a drawn floor band.
class GroundsYardLayer : public Control {
public:
    // Either picture may be null. floor asks for the drawn wall and floor and is passed as true
    // when the hall picture is missing.
    GroundsYardLayer(TextureRef hero, TextureRef dummy, bool floor)
        : Control("GroundsYardLayer"), hero_(std::move(hero)), dummy_(std::move(dummy)), floor_(floor) {
        set_mouse_filter(MouseFilter::Ignore);
    }

protected:
    // The drawing follows the size the container gives.
    void on_resized() override { queue_redraw(); }
    // Everything is worked out from the current size on each draw, so a resize needs no more than
    // a redraw. In a yard 420 high the ground line is at 378 and the figures are about 176 tall,
    // so their heads are near 202.
    void draw(Canvas &canvas) override {
        const Vec2 s = size();
        const float foot = ground(s);
        // Wall above the ground line and floor below it, painted first so that the figures end up
        // on top.
        if (floor_) {
            canvas.draw_rect(Rect2{{0, 0}, {s.x, foot}}, GROUNDS_WALL);
            canvas.draw_rect(Rect2{{0, foot}, {s.x, s.y - foot}}, GROUNDS_FLOOR);
        }
        const float height = figure_height(s);
        figure(canvas, hero_, s.x * GROUNDS_HERO_AT, foot, height);
        figure(canvas, dummy_, s.x * GROUNDS_DUMMY_AT, foot, height);
    }

private:
    static float ground(Vec2 s) { return s.y * 0.9f; }
    // Shared height of both figures. The clamp takes over in yards lower than about 262 (110 tall)
    // or higher than about 548 (230 tall). grounds_hero_picture repeats this formula to choose its
    // render size, so change the two together.
    static float figure_height(Vec2 s) { return std::clamp(s.y * 0.42f, 110.0f, 230.0f); }
    // A figure with no picture draws nothing.
    static void figure(Canvas &canvas, const TextureRef &art, float x, float foot, float height) {
        // The height test also guards the division below.
        if (!art || art->height() <= 0)
            return;
        // Width follows the picture's own proportions: a 100 by 200 picture drawn 176 tall is 88
        // wide and starts 44 to the left of x. The bottom edge rests on foot.
        const float w = height * float(art->width()) / float(art->height());
        canvas.draw_texture_rect(art, Rect2{{x - w * 0.5f, foot - height}, {w, height}});
    }
    TextureRef hero_, dummy_;
    bool floor_;
};

// The hero's body picture facing south-east, cropped to its visible pixels; none without one.
TextureRef grounds_hero_picture(ScreenHost &host, const std::string &gender) {
    // Asks for twice the height at which the figure is drawn, before cropping: 420 * 0.42 is
    // 176.4, doubled 352.8, rounded up to a square of 353. It uses YARD_HEIGHT because the layer
    // has no size yet.
    const int side = int(std::ceil(std::clamp(YARD_HEIGHT * 0.42f, 110.0f, 230.0f) * 2));
    TextureRef painted = hero_portrait::body(host, gender, "south_east", Vec2i(side, side));
    // Pixels are needed for the crop. A missing texture and a texture without a readable image
    // both end in null, which sends grounds_yard to the still picture.
    const Image *pixels = painted ? painted->image() : nullptr;
    if (!pixels)
        return nullptr;
    // figure scales the full height of the picture, so transparent margins would make the hero
    // smaller than the dummy and lift the feet off the ground line. An entirely transparent
    // picture has no bounds to crop and counts as none.
    const Rect2i used = pixels->opaque_bounds();
    if (used.w <= 0 || used.h <= 0)
        return nullptr;
    return Texture::create(pixels->cropped(used), true);
}

// Lays out five cells, each a tile over a caption, in one of three forms: locked, filled or free.
// running leaves the filled and free tiles without a press handler, so the placed skills can't be
// changed from here during a run; locked tiles still answer.
void grounds_slots(ScreenHost &host, VBoxContainer &box, const std::vector<std::string> &placed,
                   bool running) {
    GameState &game = *host.session().game();
    const skill_mods::Content &c = skill_mods::content(game);
    const int64_t open = skill_mods::grounds_slots_open(game);
    auto *band = box.make_child<HBoxContainer>("GroundsSlots");
    band->add_theme_constant_override("separation", 8);
    band->set_alignment(BoxAlign::Center);
    // The handlers outlive this call, so they capture the host pointer and small copies, not the
    // references and locals of this function.
    ScreenHost *h = &host;
    for (int64_t i = 0; i < 5; ++i) {
        auto *cell = band->make_child<VBoxContainer>("GroundsSlotCell" + std::to_string(i));
        cell->add_theme_constant_override("separation", 4);
        const std::string name = "GroundsSlot" + std::to_string(i);
        // Tested before the placed list, so a slot at or past the open count shows its lock
        // whatever the list holds. With three slots open, indexes 3 and 4 are locked.
        if (i >= open) {
            // The Skill Lore level that opens this slot. A proficiency table shorter than five
            // entries gives 0 here instead of reading past its end.
            const int64_t lore =
                size_t(i) < c.slot_proficiency.size() ? int64_t(c.slot_proficiency[size_t(i)]) : 0;
            auto slot = grounds_slot_button(name, false);
            auto lock = window_kit::glyph(window_kit::Glyph::Lock, 36, ui_kit::MUTED);
            lock->set_anchors_and_offsets_preset(LayoutPreset::Center);
            lock->set_mouse_filter(MouseFilter::Ignore);
            slot->add_child(std::move(lock));
            slot->tooltip = fill("Skill Lore %d", {lore});
            slot->pressed.connect([h, lore] {
                h->feedback().play_ui_cue("error");
                h->feedback()._toast_message(fill("Opens at Skill Lore Lv.%d", {lore}));
            });
            cell->add_child(std::move(slot));
            cell->add_child(grounds_caption(host, fill("Lv.%d", {lore}), ui_kit::MUTED));
            continue;
        }
        // Placed skills fill the open slots from the left without holes, because the list index is
        // the slot index.
        if (size_t(i) < placed.size()) {
            const std::string id = placed[size_t(i)];
            auto slot = grounds_slot_button(name, true);
            auto art = grounds_art(host, id, GROUNDS_SLOT - 12);
            art->set_anchors_and_offsets_preset(LayoutPreset::Center);
            slot->add_child(std::move(art));
            if (!running)
                slot->pressed.connect([h, i] {
                    // The list is read again at press time instead of being captured, and the
                    // index is checked against it, so a list that has become shorter since the
                    // build is left alone. Later skills move one slot left: removing slot 1 from
                    // {a, b, c} leaves {a, c}.
                    std::vector<std::string> now = picked(*h);
                    if (size_t(i) < now.size())
                        now.erase(now.begin() + i);
                    set_picked(*h, now);
                    show(*h);
                });
            cell->add_child(std::move(slot));
            cell->add_child(grounds_caption(host, game.skill_name(id), ui_kit::BONE));
            continue;
        }
        auto slot = grounds_slot_button(name, false);
        auto plus = ui_kit::plain_label(host, "+", ui_kit::FONT_HEADER, ui_kit::GOLD);
        plus->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        plus->set_horizontal_alignment(TextAlign::Center);
        plus->set_mouse_filter(MouseFilter::Ignore);
        slot->add_child(std::move(plus));
        // The picker is not told which slot was pressed. The chosen skill goes to the end of the
        // list and so lands in the first free slot.
        if (!running)
            slot->pressed.connect([h] { _pick(*h); });
        cell->add_child(std::move(slot));
        // An empty caption gives the free cell the same two children as the other cells.
        cell->add_child(grounds_caption(host, "", ui_kit::MUTED));
    }
}

void grounds_yard(ScreenHost &host, VBoxContainer &box) {
    auto *yard = box.make_child<Control>("GroundsYard");
    yard->set_custom_minimum_size({0, YARD_HEIGHT});
    yard->set_clip_contents(true);
    yard->set_mouse_filter(MouseFilter::Ignore);
    TextureRef hall = window_kit::_tex(host, window_kit::Icon(YARD_ART));
    // scene_art::cover adds the picture before the figure layer, which keeps the figures in front
    // of it.
    if (hall)
        scene_art::cover(*yard, hall, "GroundsYardArt")
            ->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    // The hero as the fight dresses it (in its sword look when it holds one), painted into a picture
    // so it stands as tall as the dummy; else the chronicle's still of the hero.
    TextureRef hero = grounds_hero_picture(host, hero_portrait::gender_of(host.session().game()->state()));
    // Records which source supplied the hero: "body" for the painted picture, "frame" for the
    // still, empty for neither. It ends up in the layer's hero_figure meta and has no effect on
    // the drawing.
    std::string figure = hero ? "body" : "";
    if (!hero) {
        hero = actor_portrait::still(host, "hero");
        figure = hero ? "frame" : "";
    }
    // add_child hands back the general control type. The cast holds because the object passed in
    // on the same line is a GroundsYardLayer.
    auto *layer = static_cast<GroundsYardLayer *>(yard->add_child(
        std::make_unique<GroundsYardLayer>(hero, actor_portrait::still(host, "drill_dummy"), !hall)));
    layer->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    layer->set_meta("hero_figure", Value(figure));
}

// Used both for a run's stored reward and for the preview of the skills now placed. An empty
// reward leaves an empty row.
void grounds_rewards(ScreenHost &host, VBoxContainer &box, const Dict &reward) {
    auto *line = box.make_child<HBoxContainer>("GroundsRewards");
    line->add_theme_constant_override("separation", 12);
    line->set_alignment(BoxAlign::Center);
    GameState &game = *host.session().game();
    for (const auto &[key, amount] : reward) {
        const std::string id(key);
        auto *chip = line->make_child<HBoxContainer>("GroundsReward_" + id);
        chip->add_theme_constant_override("separation", 4);
        auto art = grounds_art(host, id, GROUNDS_REWARD_ART);
        // grounds_art makes the icon ignore the mouse; here no button lies beneath, and the icon
        // itself must receive the pointer for its tooltip.
        art->set_mouse_filter(MouseFilter::Stop);
        window_kit::tip(*art, window_kit::Icon(catalogue_skill_runtime::icon_for(game, id)),
                        game.skill_name(id), "Refinement Stones gained.", "refinement_stones");
        chip->add_child(std::move(art));
        auto count = ui_kit::plain_label(host, "×" + BigNumber::short_text(json::num(reward, id)),
                                         ui_kit::FONT_BODY, ui_kit::GOLD);
        count->set_name("GroundsRewardAmount");
        chip->add_child(std::move(count));
    }
}

void grounds_help(ScreenHost &host, VBoxContainer &box) {
    // The level in the text is read from the same content field that _pick filters by, so the rule
    // shown and the rule applied stay equal.
    const int64_t level = skill_mods::content(*host.session().game()).skill_level;
    const std::string text = "Refinement turns skills into Refinement Stones for each skill.\n"
                             "Put a skill into a slot to begin. More slots open as Skill Lore rises.\n" +
                             fill("Only attack skills of level %d or higher can be placed.", {level}) +
                             "\nHigher-grade skills take longer to refine.\n"
                             "Higher Skill Lore gives more Refinement Stones.";
    const char *px = "assets/presentation/ui/icons_px/";
    const std::string forge = std::string(px) + "glyph_forge.png",
                      skills = std::string(px) + "glyph_skills.png";
    // The second line is two sentences, so two cards.
    window_kit::help_note(host, box, text,
                          {forge, skills, skills, std::string(window_kit::LOCK_ICON),
                           std::string(window_kit::BATTLE_GLYPH), std::string(px) + "encounter_clock.png"});
}

// Fills the sheet's bar according to the run's stage: a progress bar while time is left, "Collect"
// when a run has ended but has not been claimed, and otherwise the start button with the day's
// count.
void grounds_action(ScreenHost &host, VBoxContainer &box, const std::vector<std::string> &placed) {
    GameState &game = *host.session().game();
    const Dict g = skill_mods::grounds(game.state());
    // until stays above zero after the time has run out, until the run is claimed. So waiting with
    // nothing left means finished, and waiting with time left means running.
    const bool waiting = json::whole(g, "until") > 0;
    const int64_t left = skill_mods::grounds_left(game);
    // Without a bar neither the action nor the countdown timer is made; the rest of the window
    // stays as built.
    HBoxContainer *bar = window_kit::page_sheet(host);
    if (!bar)
        return;
    ScreenHost *h = &host;
    if (waiting && left > 0) {
        // Length comes from the slots stored with the run, not from the pick list, so that the bar
        // measures the run itself. The floor of 1 keeps the bar's range above zero.
        std::vector<std::string> slots;
        for (const Value &v : json::list(g, "slots"))
            if (v.is_string())
                slots.emplace_back(v.get_string());
        const int64_t length = std::max<int64_t>(1, skill_mods::grounds_seconds(game, slots));
        auto *column = bar->make_child<VBoxContainer>("GroundsRunning");
        column->set_h_size_flags(EXPAND_FILL);
        auto caption = ui_kit::label(host, "Refining Skill", ui_kit::FONT_BODY, ui_kit::GOLD);
        caption->set_horizontal_alignment(TextAlign::Center);
        column->add_child(std::move(caption));
        // The bar shows elapsed time and its text the time left: 600 seconds long with 150 left
        // fills 450 of 600 and reads 02:30.
        auto progress = window_kit::value_bar(host, double(length - left), double(length),
                                              window_kit::BAR_FILL, clock_text(left));
        progress->set_name("GroundsBar");
        ProgressBar *shown = static_cast<ProgressBar *>(column->add_child(std::move(progress)));
        // The timer belongs to the window's box, so a rebuilt window starts with its own timer.
        auto *timer = box.make_child<Timer>("GroundsTimer", 1.0, false);
        timer->start();
        // Weak node references, because the timeout runs long after this function has returned.
        // Each is tested again before use.
        NodeRef bar_ref(shown), box_ref(&box);
        timer->timeout.connect([h, bar_ref, box_ref, length] {
            GameState *now = h->session().game();
            // Does nothing once another modal is on top or the game has gone; otherwise a late
            // tick could write to a window that has been replaced or call show over the one now
            // open.
            if (!now || h->modals().modal_box() != box_ref.get())
                return;
            // Time left is asked for afresh on each tick, not counted down here, so late or missed
            // ticks don't add up to an error.
            const int64_t rest = skill_mods::grounds_left(*now);
            // At zero the window is rebuilt, and grounds_action then takes the "Collect" branch.
            if (rest <= 0) {
                show(*h);
                return;
            }
            if (auto *b = bar_ref.as<ProgressBar>()) {
                b->set_value_no_signal(double(length - rest));
                if (auto *value = dynamic_cast<Label *>(b->find("RowBarValue")))
                    value->set_text(clock_text(rest));
            }
            if (auto *line =
                    dynamic_cast<Label *>(box_ref.get() ? box_ref.get()->find("GroundsTime") : nullptr))
                line->set_text(fill("Skill Refinement Time : %s", {clock_text(rest)}));
        });
        return;
    }
    const int64_t used = skill_mods::grounds_used_today(game);
    const int64_t daily = skill_mods::content(game).daily;
    // A finished run can be collected even when the day's runs are used up. A new start needs at
    // least one placed skill and a run left: with 3 of 3 used, it is not ready.
    const bool ready = waiting || (!placed.empty() && used < daily);
    auto *column = bar->make_child<VBoxContainer>("GroundsActionColumn");
    column->set_h_size_flags(EXPAND_FILL);
    // The day's count concerns starting, so it is left out while a finished run waits to be
    // collected.
    if (!waiting) {
        auto plate =
            ui_kit::plain_label(host, fill("(%d/%d)", {used, daily}), ui_kit::FONT_SMALL, ui_kit::MUTED);
        plate->set_name("GroundsRunsPlate");
        plate->set_horizontal_alignment(TextAlign::Center);
        column->add_child(std::move(plate));
    }
    auto action = widgets::small_button(
        host.kit(), waiting ? "Collect" : "Skill Refinement",
        [h, waiting] {
            // The game is fetched again at press time, since the one seen while building may no
            // longer be there. waiting is the value from the build and decides between claiming
            // and starting.
            GameState *now = h->session().game();
            if (!now)
                return;
            if (waiting) {
                const Dict r = skill_mods::grounds_claim(*now);
                h->feedback()._toast_message(json::text(r, "message"));
                if (json::flag(r, "ok")) {
                    // A successful claim opens the result window in place of this one, so the
                    // rebuild below must be skipped; its "Confirm" returns to show. A refused
                    // claim falls through and redraws the current state. The stones refer into r,
                    // which lives until _result has finished.
                    _result(*h, json::rec(r, "stones"));
                    return;
                }
            } else {
                // The start uses the host's list, which show has already cut down to learned,
                // refinable skills. The message is toasted whether or not the start was accepted.
                const Dict r = skill_mods::grounds_start(*now, picked(*h));
                h->feedback()._toast_message(json::text(r, "message"));
            }
            show(*h);
        },
        ready, window_kit::FOOTER_W, ui_kit::CONTROL_LG);
    action->set_name("GroundsAction");
    action->set_h_size_flags(SizeFlags{Place::Center, false});
    action->set_meta("compact_marker", Value(true));
    // Kept as meta next to the red dot. Nothing in this function disables the button when it is
    // not ready; a press still asks grounds_start, whose message is then shown.
    action->set_meta("ready", Value(ready));
    if (ready)
        dungeon_kit::red_dot(*action);
    column->add_child(std::move(action));
}

} // namespace

// Missing meta or meta of another type gives an empty list, and entries that are not strings are
// skipped.
std::vector<std::string> picked(const ScreenHost &host) {
    std::vector<std::string> out;
    const Value kept = host.get_meta(GROUNDS_PICKED);
    if (const List *ids = kept.if_array())
        for (const Value &v : *ids)
            if (v.is_string())
                out.emplace_back(v.get_string());
    return out;
}

// Replaces the whole list. It does not refresh an open window, so the press handlers call show
// after it.
void set_picked(ScreenHost &host, const std::vector<std::string> &ids) {
    List kept;
    for (const std::string &id : ids)
        kept.emplace_back(id);
    host.set_meta(GROUNDS_PICKED, Value(std::move(kept)));
}

std::string clock_text(int64_t seconds) {
    // Negative time is shown as 00:00. Examples: 3599 gives 59:59, 3600 gives 1:00:00 and 3661
    // gives 1:01:01; the hours are not wrapped into days.
    seconds = std::max<int64_t>(0, seconds);
    if (seconds < 3600)
        return fill("%02d:%02d", {seconds / 60, seconds % 60});
    return fill("%d:%02d:%02d", {seconds / 3600, (seconds / 60) % 60, seconds % 60});
}

// Opens or rebuilds the main window. The list of placed skills is settled before any widget is
// made, since the slots, the time, the reward and the action all depend on it.
void show(ScreenHost &host) {
    GameState *game = host.session().game();
    if (!game)
        return;
    const Dict g = skill_mods::grounds(game->state());
    const bool waiting = json::whole(g, "until") > 0;
    std::vector<std::string> placed = picked(host);
    // During a run, or with nothing picked, the slots stored in the game state are shown. During a
    // run they replace the host's picks as well, through set_picked below.
    if (waiting || placed.empty()) {
        placed.clear();
        for (const Value &v : json::list(g, "slots"))
            if (v.is_string())
                placed.emplace_back(v.get_string());
    }
    // Drops skills that have lost their rank entry or can't be refined. The level needed for
    // placing is tested in _pick and not again here.
    std::erase_if(placed, [&](const std::string &id) {
        return !grounds_learned(*game, id) || !skill_mods::refinable(*game, id);
    });
    // Written back even if the modal can't be opened, so that a later start reads the same
    // cut-down list that the window shows.
    set_picked(host, placed);

    VBoxContainer *box = host.modals()._modal(TITLE, true);
    if (!box)
        return;
    box->set_name(NAME);
    box->set_meta("own_controls", Value(true));
    box->add_theme_constant_override("separation", 10);
    grounds_help(host, *box);
    grounds_slots(host, *box, placed, waiting);
    // Time left for a run in progress or finished, otherwise the length the placed skills would
    // take. The timer in grounds_action finds this label by its name and rewrites it.
    const int64_t seconds =
        waiting ? skill_mods::grounds_left(*game) : skill_mods::grounds_seconds(*game, placed);
    auto time = ui_kit::plain_label(host, fill("Skill Refinement Time : %s", {clock_text(seconds)}),
                                    ui_kit::FONT_BODY, ui_kit::BONE);
    time->set_name("GroundsTime");
    time->set_horizontal_alignment(TextAlign::Center);
    box->add_child(std::move(time));
    grounds_yard(host, *box);
    // A run shows the reward stored with it; before a start the reward is computed from the placed
    // skills and changes with them.
    grounds_rewards(host, *box, waiting ? json::rec(g, "reward") : skill_mods::grounds_reward(*game, placed));
    grounds_action(host, *box, placed);
}

void _pick(ScreenHost &host) {
    GameState *game = host.session().game();
    if (!game)
        return;
    VBoxContainer *box = host.modals()._modal("CHOOSE A SKILL", true);
    if (!box)
        return;
    box->set_name(PICK_NAME);
    box->set_meta("own_controls", Value(true));
    ScreenHost *h = &host;
    // Back returns to the main window with the picks unchanged.
    host.modals().set_modal_back([h] { show(*h); });
    const int64_t level = skill_mods::content(*game).skill_level;
    std::vector<std::string> ids;
    // Candidates are the ids in skill_ranks that can be refined and have reached the content's
    // skill level. With a level of 10, a skill at 9 is left out and one at 10 is offered.
    for (const auto &[key, _] : json::rec(game->state(), "skill_ranks")) {
        const std::string id(key);
        if (skill_mods::refinable(*game, id) && catalogue_skill_runtime::level(*game, id) >= level)
            ids.push_back(id);
    }
    // With no candidate the window explains the level needed; back is then the way to the main
    // window.
    if (ids.empty()) {
        window_kit::lead_art(*box, window_kit::Icon(window_kit::LOCK_ICON), 96, "GroundsPickLock");
        auto none = window_kit::_row_label(host, fill("Attack skills reach level %d to train here.", {level}),
                                           ui_kit::FONT_BODY, ui_kit::MUTED);
        none->set_name("GroundsPickNone");
        none->set_horizontal_alignment(TextAlign::Center);
        box->add_child(std::move(none));
        return;
    }
    auto *grid = box->make_child<GridContainer>("GroundsPickGrid");
    grid->set_columns(GROUNDS_PICK_COLUMNS);
    grid->add_theme_constant_override("h_separation", 8);
    grid->add_theme_constant_override("v_separation", 8);
    for (const std::string &id : ids) {
        auto *cell = grid->make_child<VBoxContainer>("GroundsPickCell");
        auto slot = grounds_slot_button("GroundsPick_" + id, true);
        auto art = grounds_art(host, id, GROUNDS_SLOT - 12);
        art->set_anchors_and_offsets_preset(LayoutPreset::Center);
        slot->add_child(std::move(art));
        slot->pressed.connect([h, id] {
            // Appends to the list as it stands at press time, stores it and then rebuilds, because
            // show reads the list from the host. id is captured by value since ids ends with this
            // function.
            std::vector<std::string> now = picked(*h);
            now.push_back(id);
            set_picked(*h, now);
            show(*h);
        });
        cell->add_child(std::move(slot));
        auto name = window_kit::_row_label(host, game->skill_name(id), ui_kit::FONT_SMALL, ui_kit::BONE);
        name->set_custom_minimum_size({GROUNDS_SLOT, 0});
        name->set_max_lines(2);
        name->set_horizontal_alignment(TextAlign::Center);
        grounds_skip(*name);
        cell->add_child(std::move(name));
    }
}

// Lists the stones of a claim that has already been made, so closing this window loses nothing.
// won is read while the window is built and not kept by the button.
void _result(ScreenHost &host, const Dict &won) {
    GameState *game = host.session().game();
    if (!game)
        return;
    VBoxContainer *box = host.modals()._modal("SKILL REFINEMENT RESULT", true);
    if (!box)
        return;
    box->set_name(RESULT_NAME);
    box->set_meta("own_controls", Value(true));
    auto *line = box->make_child<HBoxContainer>("GroundsResultLine");
    line->add_theme_constant_override("separation", 12);
    line->set_alignment(BoxAlign::Center);
    for (const auto &[key, amount] : won) {
        const std::string id(key);
        auto *column = line->make_child<VBoxContainer>("GroundsResult_" + id);
        column->add_child(grounds_art(host, id, 72));
        auto count = ui_kit::plain_label(host, "×" + BigNumber::short_text(json::num(won, id)),
                                         ui_kit::FONT_BODY, ui_kit::GOLD);
        count->set_horizontal_alignment(TextAlign::Center);
        column->add_child(std::move(count));
    }
    ScreenHost *h = &host;
    window_kit::action_row(host, *box, {{"Confirm", [h] { show(*h); }, "GroundsConfirm", true}});
}

} // namespace skill_grounds_ui
