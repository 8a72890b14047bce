/*
 * Builds the controls for rewriting option lines by hand or in an automatic run, and reports the
 * outcome. Each builder draws the values it is given and passes presses back through callbacks, so
 * it keeps no state of its own. What must outlive a rebuild, such as the last seen game and
 * whether the end of a run was already cued, is held by the caller and passed by reference. The
 * run card joins the result text and the closing button, which read the same run view and so agree
 * on whether it is still going.
 */
#include "ui/option_lines_ui.h"

#include "base/big_number.h"
#include "base/format.h"
#include "engine/timer.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"

namespace option_lines_ui {

namespace {

constexpr Color OPTION_LINE_BG = Color::bytes(0x22, 0x1a, 0x14);
constexpr Color OPTION_LOCKED_BG = Color::bytes(0x33, 0x27, 0x1a);
constexpr Color OPTION_CLOSED_BG = Color::bytes(0x18, 0x13, 0x0f);

void option_line_styles(Button &button, bool open, bool locked) {
    // Closed is tested before locked, so a closed line takes the closed background even when
    // locked. The edge below looks at the lock alone.
    const Color bg = !open ? OPTION_CLOSED_BG : locked ? OPTION_LOCKED_BG : OPTION_LINE_BG;
    const Color edge = locked ? LOCKED_EDGE : LINE_EDGE;
    const float width = locked ? 3 : 2;
    // One style serves hover, focus and disabled too, so a line that cannot be pressed does not
    // change its frame; only holding it down brightens it.
    auto plain = ui_kit::flat(bg, edge, width, 6);
    auto held = ui_kit::flat(bg.lightened(0.08f), edge, width, 6);
    button.add_theme_stylebox_override("normal", plain);
    button.add_theme_stylebox_override("hover", plain);
    button.add_theme_stylebox_override("focus", plain);
    button.add_theme_stylebox_override("disabled", plain);
    button.add_theme_stylebox_override("pressed", held);
    button.add_theme_stylebox_override("hover_pressed", held);
}

} // namespace

std::unique_ptr<Button> line(ScreenHost &host, const std::string &text, Color colour, bool open, bool written,
                             bool locked, std::unique_ptr<Control> badge, std::function<void()> toggle) {
    auto button = std::make_unique<Button>("OptionLine");
    button->set_custom_minimum_size({0, LINE_HEIGHT});
    button->set_h_size_flags(EXPAND_FILL);
    button->set_clip_contents(true);
    // A lock counts only on a written line, here and in the metadata below, so an empty line never
    // appears locked.
    option_line_styles(*button, open, written && locked);
    // Pressing needs a line that is both open and written; there is nothing to lock on the others.
    button->set_disabled(!(open && written));
    // Leaves the lock state on the button, where it can be read without looking at colours.
    button->set_meta("locked", Value(written && locked));
    if (toggle)
        button->pressed.connect(std::move(toggle));

    auto *row = button->make_child<HBoxContainer>("LineRow");
    // The row is stretched over the button by anchors, with 10 units kept free at the left and
    // right.
    row->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    row->set_offsets(Sides(10, 0, -10, 0));
    // The row and its parts ignore the pointer, so a press anywhere on the line reaches the
    // button.
    row->set_mouse_filter(MouseFilter::Ignore);
    row->add_theme_constant_override("separation", 10);
    if (badge) {
        // Renamed whatever the caller called it, so the badge can be found under one name on each
        // line.
        badge->set_name(LINE_BADGE);
        badge->set_mouse_filter(MouseFilter::Ignore);
        badge->set_v_size_flags(SizeFlags{Place::Center, false});
        if (!open)
            badge->set_modulate(Color(1, 1, 1, 0.45f));
        // Ownership passes to the row here, so the badge must be set up before this.
        row->add_child(std::move(badge));
    }
    auto label = ui_kit::plain_label(host, text, ui_kit::FONT_BODY, colour);
    label->set_name(LINE_TEXT);
    // The text takes the spare width, which pushes the lock to the right end.
    label->set_h_size_flags(EXPAND_FILL);
    label->set_mouse_filter(MouseFilter::Ignore);
    if (!open)
        label->set_modulate(Color(1, 1, 1, 0.55f));
    Label &shown = *row->add(std::move(label));
    ui_kit::hold(shown, ui_kit::FONT_BODY, 14);
    // An unlocked line shows the lock too, muted and faint, as a hint that it can be locked. A
    // line with nothing written gets none.
    if (written) {
        auto lock =
            window_kit::glyph(window_kit::Glyph::Lock, LOCK_SIDE, locked ? LOCKED_EDGE : ui_kit::MUTED);
        lock->set_name(LINE_LOCK);
        lock->set_mouse_filter(MouseFilter::Ignore);
        lock->set_v_size_flags(SizeFlags{Place::Center, false});
        lock->set_modulate(Color(1, 1, 1, locked ? 1.0f : FAINT_LOCK));
        row->add_child(std::move(lock));
    }
    return button;
}

std::string change_caption(const Control &near, int64_t unlocked, int64_t price) {
    // With no unlocked line there is nothing to pay for, so the caption drops count and price.
    if (unlocked <= 0)
        return ui_kit::tr_text(near, "Change");
    // Three lines at a price of 12 read "Change x3  ·  12". The price is shown as given and not
    // multiplied by the count.
    return fill(ui_kit::tr_text(near, "Change x%d  ·  %d"), {unlocked, price});
}

std::unique_ptr<Button> change_button(ScreenHost &host, int64_t unlocked, int64_t price, bool enabled,
                                      std::function<void()> action, const std::string &name) {
    auto button = widgets::small_button(host.kit(), change_caption(host, unlocked, price), std::move(action),
                                        true, 0, ui_kit::CONTROL_LG);
    button->set_name(name);
    // The caption is already translated and filled with numbers, so it must not be looked up again
    // as a key.
    button->set_auto_translate(AutoTranslate::Off);
    // Spells out what the short caption abbreviates, for readers that cannot see the button.
    button->accessible_name =
        fill(ui_kit::tr_text(host, "Change %d lines for %d Oath Sigils"), {unlocked, price});
    button->set_disabled(!enabled);
    ui_kit::hold_button(*button, ui_kit::FONT_BUTTON_SM, 13);
    return button;
}

std::unique_ptr<Button> tab(ScreenHost &host, const std::string &caption, bool selected,
                            std::function<void()> action, std::string_view icon) {
    // With an icon the button carries no text; the caption moves to the tooltip and the accessible
    // name, so the tab can still be identified.
    auto button = widgets::small_button(host.kit(), icon.empty() ? caption : std::string(), std::move(action),
                                        selected, TAB_SIDE, TAB_SIDE);
    button->set_custom_minimum_size({TAB_SIDE, TAB_SIDE});
    button->set_meta("selected", Value(selected));
    if (!icon.empty()) {
        button->accessible_name = caption;
        button->tooltip = caption;
        // Sixteen less than the side leaves a border of 8 around the centred icon.
        auto art = tex(icon, TAB_SIDE - 16);
        art->set_name("TabIcon");
        art->set_anchors_and_offsets_preset(LayoutPreset::Center);
        button->add_child(std::move(art));
    }
    return button;
}

std::unique_ptr<HBoxContainer> wallet(ScreenHost &host, int64_t amount, const std::string &name) {
    auto row = std::make_unique<HBoxContainer>(name);
    row->add_theme_constant_override("separation", 6);
    row->set_v_size_flags(SizeFlags{Place::Center, false});
    auto art = tex(SIGIL, WALLET_ICON);
    art->set_name(name + "Icon");
    // The icon has to receive the pointer itself for its tip to appear.
    art->set_mouse_filter(MouseFilter::Stop);
    window_kit::tip(*art, window_kit::Icon(SIGIL), "Oath Sigils", "Rewrite unlocked option lines.");
    row->add_child(std::move(art));
    auto text =
        ui_kit::plain_label(host, BigNumber::short_text(double(amount)), ui_kit::FONT_HEADER, ui_kit::GOLD);
    text->set_name(name + "Amount");
    row->add_child(std::move(text));
    return row;
}

std::unique_ptr<TextureRect> tex(std::string_view path, float size) {
    return window_kit::_art(window_kit::Icon(path), size);
}

// Shows the most a run can cost beside what the player holds: 20 changes at 5 each stand as 100
// against a holding of 340. It only displays the two and does not compare them.
std::unique_ptr<Label> afford(ScreenHost &host, int64_t count, int64_t price, int64_t held,
                              const std::string &name) {
    auto label = ui_kit::plain_label(host,
                                     fill("≤ %s / %s", {BigNumber::short_text(double(count * price)),
                                                        BigNumber::short_text(double(held))}),
                                     ui_kit::FONT_BODY, ui_kit::GOLD);
    label->set_name(name);
    return label;
}

std::unique_ptr<Button> start_button(ScreenHost &host, bool enabled, std::function<void()> start,
                                     const std::string &name) {
    auto button = widgets::small_button(host.kit(), "START", std::move(start), true,
                                        window_kit::SINGLE_ACTION_MIN_W, ui_kit::CONTROL_LG);
    button->set_name(name);
    button->set_disabled(!enabled);
    button->set_h_size_flags(SizeFlags{Place::Center, false});
    return button;
}

// Appends the card to `box` and returns it; the box owns it. The names and colours come from
// `look`, so screens can share the layout and keep their own node names. `cued` is only passed on
// to the closing button.
PanelContainer *run_status(ScreenHost &host, VBoxContainer &box, const RunStatusLook &look,
                           const RunView &run, int64_t budget, bool &cued, std::function<void()> stop,
                           std::function<void()> ok) {
    auto *card = box.make_child<PanelContainer>(look.card);
    card->add_theme_stylebox_override("panel", window_kit::_cell_style(window_kit::CELL_BG, look.edge));
    auto *column = card->make_child<VBoxContainer>(look.column);
    column->add_theme_constant_override("separation", 6);
    auto *target = column->make_child<HBoxContainer>(look.target);
    target->add_theme_constant_override("separation", 8);
    Label *caption = target->add(ui_kit::label(host, "Target", ui_kit::FONT_BODY, ui_kit::MUTED));
    // An empty name in the look means the caption keeps the one it was made with.
    if (!look.target_label.empty())
        caption->set_name(look.target_label);
    auto *swatch = target->make_child<ColorRect>(look.swatch, look.tier);
    swatch->set_custom_minimum_size({24, 24});
    swatch->set_v_size_flags(SizeFlags{Place::Center, false});
    target->add(ui_kit::plain_label(host, "+", ui_kit::FONT_BODY, ui_kit::BONE));
    auto stat = ui_kit::label(host, std::string(look.stat_label), ui_kit::FONT_BODY, ui_kit::BONE);
    stat->set_name(look.stat);
    // The stat's name takes the free width of the row, so whatever follows it sits at the right.
    stat->set_h_size_flags(EXPAND_FILL);
    Label &stat_label = *target->add(std::move(stat));
    ui_kit::hold(stat_label, ui_kit::FONT_BODY, 14);

    // The counts share the target row unless the look names a row of their own.
    HBoxContainer *counts = target;
    if (!look.counts.empty()) {
        counts = column->make_child<HBoxContainer>(look.counts);
        counts->add_theme_constant_override("separation", 8);
    }
    counts
        ->add(ui_kit::plain_label(
            host,
            fill("%s / %s", {BigNumber::short_text(double(run.done)), BigNumber::short_text(double(budget))}),
            ui_kit::FONT_BODY, ui_kit::BONE))
        ->set_name(look.count);
    counts->add(tex(SIGIL, 28));
    // The minus sign is put in front of the text, so `spent` is expected as a positive amount.
    counts
        ->add(ui_kit::plain_label(host, "-" + BigNumber::short_text(double(run.spent)), ui_kit::FONT_BODY,
                                  look.spent_colour))
        ->set_name(look.spent);

    column->add_child(run_result(host, run, look.found, look.stopped, look.result));
    column->add_child(run_end(host, run, cued, std::move(stop), std::move(ok), look.stop, look.ok));
    return card;
}

// Returns true when the action failed, after the player has heard and read why. A caller can
// therefore stop on true without reporting anything itself.
bool refused(ScreenHost &host, const Dict &result) {
    if (json::flag(result, "ok"))
        return false;
    host.feedback().play_ui_cue("error");
    host.feedback()._toast_message(json::text(result, "message"));
    return true;
}

void answer_change(ScreenHost &host, const Dict &result) {
    if (!refused(host, result))
        host.feedback().play_ui_cue("upgrade");
    // The display is refreshed after a refusal as well as after a success.
    host.session()._update_hud();
}

// Tells whether the session's game differs from the one seen at the last call, and remembers the
// new one. The weak pointer does not keep an old game alive; once that is gone it locks to null
// and so differs from a running game. Two nulls count as the same game.
bool new_game(ScreenHost &host, std::weak_ptr<GameState> &seen) {
    const std::shared_ptr<GameState> now = host.session().game_handle().lock();
    if (seen.lock() == now)
        return false;
    seen = now;
    return true;
}

void arm_steps(ScreenHost &host, VBoxContainer &box, const std::string &name, double seconds,
               std::function<bool()> running, std::function<void()> step) {
    // The timer is a child of the box, so it lives no longer than the box does.
    auto *timer = box.make_child<Timer>(name, seconds, true);
    ScreenHost *h = &host;
    VBoxContainer *at = &box;
    timer->timeout.connect([h, at, running = std::move(running), step = std::move(step)] {
        // A step is taken only while this box is still the open modal. That is tested first, so
        // `running` is not even asked once another one has taken its place.
        if (h->modals().modal_box() == at && running())
            step();
    });
    // Started last, when the handler is already connected.
    timer->start();
}

std::unique_ptr<Button> swatch(ScreenHost &host, const std::string &name, int64_t tier, Color colour,
                               Color edge, bool chosen, std::function<void()> pick) {
    auto button = std::make_unique<Button>(name);
    button->set_custom_minimum_size({SWATCH_SIDE, SWATCH_SIDE});
    // The chosen colour is marked by a white edge of 4 instead of its own edge of 2.
    auto plain = ui_kit::flat(colour, chosen ? WHITE : edge, chosen ? 4 : 2, 6);
    // The same box in all six states keeps the colour true under the pointer and when pressed,
    // since here the colour is the information.
    for (const char *state : {"normal", "hover", "pressed", "hover_pressed", "focus", "disabled"})
        button->add_theme_stylebox_override(state, plain);
    // Tiers count from 0 but are shown from 1, so tier 2 reads "Colour 3 or better".
    button->accessible_name = fill(ui_kit::tr_text(host, "Colour %d or better"), {tier + 1});
    button->tooltip = button->accessible_name;
    button->set_meta("selected", Value(chosen));
    button->pressed.connect(std::move(pick));
    return button;
}

// Each choice calls `chosen` with a full copy of the picks in which one field is changed. The copy
// is taken from `now` as it was when the controls were built, so the caller has to rebuild them
// after a choice; otherwise a second choice would undo the first. The parameter `swatch` hides the
// function of that name, which leaves the drawing of a colour to the caller.
void auto_choices(ScreenHost &host, VBoxContainer &box, std::string_view prefix, const AutoPicks &now,
                  int64_t top_tier, std::span<const std::string_view> stats,
                  const std::function<std::string_view(std::string_view)> &label,
                  std::span<const int64_t> rolls, const Swatch &swatch,
                  const std::function<void(const AutoPicks &)> &chosen) {
    const std::string name(prefix);
    window_kit::section_header(box, "Stop at");
    auto *tiers = box.make_child<HBoxContainer>(name + "AutoTiers");
    tiers->add_theme_constant_override("separation", 10);
    tiers->set_alignment(BoxAlign::Center);
    // Starts at 1, so the lowest tier is not offered as a goal. With a top tier below 1 the row
    // stays empty.
    for (int64_t tier = 1; tier <= top_tier; ++tier)
        tiers->add_child(swatch(tier, tier == now.tier, [chosen, now, tier] {
            AutoPicks next = now;
            next.tier = tier;
            chosen(next);
        }));

    window_kit::section_header(box, "Option");
    auto pick = widgets::small_button(
        host.kit(), "", [] {}, false, 0, ui_kit::CONTROL_SM);
    pick->set_name(name + "AutoStat");
    // The label is translated before the arrow is added, as the joined text would match no
    // translation. Automatic translation is switched off below for the same reason.
    pick->set_text(ui_kit::tr_text(host, label(now.stat)) + "  ▾");
    pick->set_auto_translate(AutoTranslate::Off);
    Button &opener = *box.add(std::move(pick));
    auto *menu = box.make_child<VBoxContainer>(name + "AutoStatList");
    menu->add_theme_constant_override("separation", 4);
    // The list starts folded and takes up room only after the opener is pressed.
    menu->set_visible(false);
    // The extra round at -1 adds the choice of any stat, which has an empty id. The size is cast
    // to a signed type because -1 compared with an unsigned size would end the loop at once.
    for (int64_t s = -1; s < int64_t(stats.size()); ++s) {
        const std::string id = s < 0 ? std::string() : std::string(stats[size_t(s)]);
        auto choice = widgets::small_button(
            host.kit(), std::string(label(id)),
            [chosen, now, id] {
                AutoPicks next = now;
                next.stat = id;
                chosen(next);
            },
            id == now.stat, 0, ui_kit::CONTROL_SM);
        // The empty id is spelled "any" here, so that node name does not end in a bare underscore.
        choice->set_name(name + "AutoStat_" + (id.empty() ? std::string("any") : id));
        menu->add_child(std::move(choice));
    }
    // The opener and the list are both children of the same box, so the pointer is good for as
    // long as the button can be pressed there.
    opener.pressed.connect([menu] { menu->set_visible(!menu->is_visible()); });

    window_kit::section_header(box, "Changes");
    auto *row = box.make_child<HBoxContainer>(name + "AutoRolls");
    row->add_theme_constant_override("separation", 8);
    for (int64_t n : rolls) {
        // Zero stands for no fixed number and is shown as MAX. The caption also goes into the node
        // name, giving endings such as "AutoRollsMAX" and "AutoRolls50".
        const std::string caption = n == 0 ? std::string("MAX") : std::to_string(n);
        auto choice = widgets::small_button(
            host.kit(), caption,
            [chosen, now, n] {
                AutoPicks next = now;
                next.rolls = n;
                chosen(next);
            },
            n == now.rolls, 0, ui_kit::CONTROL_SM);
        choice->set_name(name + "AutoRolls" + caption);
        choice->set_meta("selected", Value(n == now.rolls));
        choice->set_h_size_flags(EXPAND_FILL);
        row->add_child(std::move(choice));
    }
}

std::unique_ptr<Label> run_result(ScreenHost &host, const RunView &run, Color found, Color stopped,
                                  const std::string &name) {
    std::string result;
    Color tone = ui_kit::BONE;
    // Activity is tested first, so a running search never shows a result. After that a line index
    // of 0 or more means success; 0 is the first line, hence the comparison with -1 left out of
    // the range.
    if (run.active) {
        result = fill(ui_kit::tr_text(host, "Changing… %d tries · %d sigils"), {run.done, run.spent});
    } else if (run.line >= 0) {
        result = fill(ui_kit::tr_text(host, "Found after %d changes (%d sigils). The line is locked."),
                      {run.done, run.spent});
        tone = found;
    } else {
        // A message from the run replaces the general sentence, and the counts are then not shown
        // in this text.
        result = run.message.empty() ? fill(ui_kit::tr_text(host, "Stopped after %d changes (%d sigils)."),
                                            {run.done, run.spent})
                                     : ui_kit::tr_text(host, run.message);
        tone = stopped;
    }
    auto line = window_kit::_row_label(host, result, ui_kit::FONT_BODY, tone);
    line->set_name(name);
    // The text was translated before the numbers were filled in, so a second translation is
    // switched off.
    line->set_auto_translate(AutoTranslate::Off);
    return line;
}

// Gives a running search its stop button and a finished one its confirmation. The first build
// after the end also plays the closing cue.
std::unique_ptr<Button> run_end(ScreenHost &host, const RunView &run, bool &cued, std::function<void()> stop,
                                std::function<void()> ok, const std::string &stop_name,
                                const std::string &ok_name) {
    std::unique_ptr<Button> end;
    if (run.active) {
        end = widgets::small_button(host.kit(), "STOP", std::move(stop), false, 160, ui_kit::CONTROL_SM);
        end->set_name(stop_name);
    } else {
        end = widgets::small_button(host.kit(), "OK", std::move(ok), true, 160, ui_kit::CONTROL_SM);
        end->set_name(ok_name);
        // The caller's flag survives rebuilds of the card, so the cue sounds once and not at each
        // redraw. It is not cleared here; a new run needs the caller to reset it.
        if (!cued) {
            cued = true;
            // A found line gets the success cue, any other end a plain click.
            host.feedback().play_ui_cue(run.line >= 0 ? "upgrade" : "click");
        }
    }
    end->set_h_size_flags(SizeFlags{Place::Center, false});
    return end;
}

} // namespace option_lines_ui
