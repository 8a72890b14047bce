/*
 * Runs the window in which a player picks a name, checking the text while it is typed and claiming
 * it on confirm. Typing restarts a short wait in a Checks node, which then applies the local name
 * rules and asks the server whether the name is free. A serial number ties each answer to the text
 * it was asked for. Confirming is a separate request that does not wait for the check. Answers may
 * come after the window has closed, so they reach its nodes through references that turn null.
 */
#include "screens/cloud/name_picker_ui.h"

#include "base/format.h"
#include "cloud/online_social.h"
#include "engine/containers.h"
#include "engine/text_field.h"
#include "engine/widgets.h"
#include "screens/cloud/chat_panel.h"
#include "ui/dungeon_kit.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_session.h"
#include "ui/keyboard_lift.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

namespace name_picker_ui {

namespace {

// Sends the claim and keeps the button disabled until the answer, so a second press cannot send
// another. A refusal leaves the window open with the reason shown and the button enabled again for
// a new try.
void picker_confirm(ScreenHost &host, OnlineSocial &social, bool first_online, TextField &field,
                    Checks &checks, Button &confirm) {
    confirm.set_disabled(true);
    const NodeRef alive(&checks);
    const NodeRef at(&host);
    const NodeRef button(&confirm);
    OnlineSocial *s = &social;
    social.choose_name(field.text(), first_online, [alive, at, button, s](const Dict &r) {
        auto *h = at.as<ScreenHost>();
        if (!h)
            return;
        // A successful claim counts even if the window was closed meanwhile, so the top display
        // and the message are updated either way. Only the closing depends on the window's own
        // node, since otherwise it could close some other window opened since.
        if (json::flag(r, "ok")) {
            if (alive)
                h->modals()._close_modal();
            h->session()._update_hud();
            h->feedback()._toast_message(fill(ui_kit::tr_text(*h, SAVED), {s->current_name()}));
            return;
        }
        auto *checks = alive.as<Checks>();
        auto *b = button.as<Button>();
        if (!checks || !b)
            return;
        checks->say_refusal(json::text(r, "message"));
        b->set_disabled(false);
    });
}

} // namespace

Checks::Checks(ScreenHost &host, OnlineSocial &social, TextField &field, Label &status, Button &confirm)
    : Node("NamePickerChecks"), host_(&host), social_(&social), field_(&field), status_(&status),
      confirm_(&confirm) {
    set_process(true);
}

// Raising the serial here, and not only when the next check starts, makes an answer still on its
// way for the old text stale at once. Each keystroke starts the wait again, so the check runs
// after a pause in typing.
void Checks::changed() {
    ++serial_;
    wait_ = CHECK_DELAY_S;
}

// A negative wait means that nothing is due. The tiny margin counts a remainder left by rounding
// as finished instead of spending another frame on it.
void Checks::process(double dt) {
    if (wait_ < 0.0)
        return;
    wait_ -= dt;
    if (wait_ <= 1e-9) {
        // Back to idle before the check, so one pause in typing leads to one check and not one in
        // each following frame.
        wait_ = -1.0;
        check();
    }
}

// Both the label and the host are looked up on each call, because an answer can outlive either;
// the text is then dropped.
void Checks::say(const std::string &text, bool good, bool translate) {
    auto *status = status_.as<Label>();
    auto *h = host_.as<ScreenHost>();
    if (!status || !h)
        return;
    status->set_text(translate ? ui_kit::tr_text(*h, text) : text);
    status->add_theme_color_override("font_color", good ? ui_kit::GREEN : ui_kit::RED);
}

void Checks::say_refusal(const std::string &message) {
    say(message, false, true);
}

void Checks::check() {
    auto *field = field_.as<TextField>();
    auto *confirm = confirm_.as<Button>();
    if (!field || !confirm)
        return;
    // Takes a fresh number even when nothing was typed, so of two checks in a row only the later
    // one may report.
    const int64_t asked = ++serial_;
    const std::string typed = field->text();
    // The local rules come first and spare the server a question about a name that cannot be used.
    // The serial has already moved on, so an earlier answer cannot replace this error.
    if (const std::string error = social_->name_error(typed); !error.empty()) {
        say(error, false, true);
        confirm->set_disabled(true);
        return;
    }
    if (auto *status = status_.as<Label>()) {
        status->set_text(CHECKING);
        status->add_theme_color_override("font_color", ui_kit::MUTED);
    }
    // The button opens as soon as the local rules pass; the player may claim the name without
    // waiting for the answer.
    confirm->set_disabled(false);
    const NodeRef alive(this);
    social_->check_name(typed, [alive, asked](const Dict &r) {
        auto *self = alive.as<Checks>();
        // An answer for an older text, or for a window that has gone, is dropped.
        if (!self || self->serial_ != asked)
            return;
        if (json::flag(r, "available"))
            return self->say(AVAILABLE, true, true);
        // A refusal without a message of its own is shown as a taken name, which also disables the
        // button below.
        const std::string message =
            json::text(r, "message").empty() ? OnlineSocial::TAKEN : json::text(r, "message");
        self->say(message, false, true);
        // A claim may still be tried when the server could not be asked.
        if (auto *confirm = self->confirm_.as<Button>())
            confirm->set_disabled(message != OnlineSocial::OFFLINE);
    });
}

// Builds the window from the top down, with the checks last because they need the field, the
// status line and the confirm button.
void show(ScreenHost &host, OnlineSocial &social, bool first_online) {
    VBoxContainer *box = window_kit::window(host, TITLE, NAME);
    box->add_theme_constant_override("separation", window_kit::LIST_GAP);

    auto *field = box->make_child<TextField>("NamePickerField");
    field->set_max_length(NAME_CHARS_MAX);
    field->set_placeholder(PLACEHOLDER);
    field->accessible_name = SPOKEN;
    // Set before the change handler is connected, so filling in the current name does not start
    // the typing wait.
    field->set_text(social.current_name());
    field->add_theme_font_size_override("font_size", ui_kit::FONT_HEADER);
    field->set_custom_minimum_size({0, ui_kit::CONTROL});
    keyboard_lift::attach(host, *field);

    auto status = ui_kit::label(host, "", ui_kit::FONT_SMALL, ui_kit::MUTED);
    status->set_name("NamePickerStatus");
    // Off because say already translates the text before writing it.
    status->set_auto_translate(AutoTranslate::Off);
    status->set_autowrap(TextWrap::WordSmart);
    status->set_horizontal_alignment(TextAlign::Center);
    Label *status_line = box->add(std::move(status));

    ScreenHost *h = &host;
    OnlineSocial *s = &social;
    // The buttons' calls reach the checks once they exist below.
    auto checks_at = std::make_shared<NodeRef>();
    // The button is made by the action row, after its handler, so the handler holds shared slots
    // that are filled in later. Until then both give null and a press does nothing.
    auto confirm_at = std::make_shared<NodeRef>();
    std::vector<window_kit::ButtonSpec> specs;
    specs.push_back({"CONFIRM",
                     [h, s, first_online, field, checks_at, confirm_at] {
                         auto *checks = checks_at->as<Checks>();
                         auto *confirm = confirm_at->as<Button>();
                         if (checks && confirm)
                             picker_confirm(*h, *s, first_online, *field, *checks, *confirm);
                     },
                     "NamePickerConfirm", true});
    if (first_online)
        specs.push_back({"LATER", [h] { h->modals()._close_modal(); }, "NamePickerLater"});
    HBoxContainer *actions = window_kit::action_row(host, *box, specs);
    actions->set_name("NamePickerActions");
    if (const int64_t cost = social.next_cost(first_online); cost > 0) {
        auto chip = window_kit::reward_chip(host, dungeon_kit::icon_path("diamond"),
                                            window_kit::fmt_num(double(cost)));
        chip->set_name("NamePickerCost");
        // Added at the end and then moved to the front, so the price stands before the buttons. A
        // free choice shows no chip.
        actions->move_child(actions->add_child(std::move(chip)), 0);
    }
    auto *confirm = dynamic_cast<Button *>(actions->find_child("NamePickerConfirm"));
    if (!confirm)
        return;
    *confirm_at = NodeRef(confirm);
    auto *checks = box->make_child<Checks>(host, social, *field, *status_line, *confirm);
    *checks_at = NodeRef(checks);
    field->text_changed.connect([checks_ref = NodeRef(checks)](const std::string &) {
        if (auto *c = checks_ref.as<Checks>())
            c->changed();
    });
    // Checks the name already in the field at once, so the status line and the button are right
    // before the first keystroke.
    checks->check();
}

// Opens as a first choice, which brings the button for later, and does nothing when the host has
// no social client.
void show_sample(ScreenHost &host) {
    if (OnlineSocial *social = chat_panel::social_of(host))
        show(host, *social, true);
}

} // namespace name_picker_ui
