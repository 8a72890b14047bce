/*
 * Builds the mailbox window, the letter window and the sample mails used to show both. `show` is
 * the hub: it refreshes the mailbox, then reuses the kept window or builds a new one with a row
 * per live mail. The row buttons carry the mail's id, and a claim or a read letter changes the
 * state first and calls `show` again, so the rows come from the new state. No mail data is held
 * here between calls; the kept window is looked up through the host's routes.
 */
#include "screens/shop/mailbox_ui.h"

#include "base/big_number.h"
#include "base/files.h"
#include "base/format.h"
#include "composition/scene_seed.h"
#include "engine/containers.h"
#include "engine/translation.h"
#include "engine/ui.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "screens/shop/patch_notes_ui.h"
#include "shop/mailbox.h"
#include "shop/offers.h"
#include "ui/dungeon_kit.h"
#include "ui/flow_chrome_kit.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_routes.h"
#include "ui/host_session.h"
#include "ui/mail_reveal.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <memory>
#include <vector>

namespace mailbox_ui {

namespace {

namespace wk = window_kit;

// Falls back to English when the host has no UI context or no translation service, so callers get
// a locale code either way.
std::string mailbox_locale(ScreenHost &host) {
    const UiContext *u = host.ui();
    const TranslationService *tr = u ? u->translations() : nullptr;
    return tr ? tr->locale() : std::string("en");
}

// A text the window has translated itself: shown as it is, never looked up again.
void mailbox_as_shown(Node *node) {
    // The cast gives null for a missing node as well as for a node of another type, so the result
    // of `find` can be passed in unchecked.
    if (auto *label = dynamic_cast<Label *>(node))
        label->set_auto_translate(AutoTranslate::Off);
}

void mailbox_claim(ScreenHost &host, int64_t id) {
    GameState *game = host.session().game();
    if (!game)
        return;
    // The mail is copied out before the claim, so what the reveal shows does not depend on the
    // mail still being in the state afterwards.
    const Dict before = mailbox::view(game->state());
    Dict claimed;
    for (const Value &m : json::list(before, "mails"))
        if (const Dict *d = m.if_object(); d && json::whole(*d, "id", 0) == id)
            claimed = *d;
    // A refusal's message reaches the player as the result record's toast.
    const Dict result = mailbox::claim(*game, id);
    const bool ok = json::flag(result, "ok");
    host.feedback().play_ui_cue(ok ? "reward" : "error");
    // A refused claim redraws the mailbox too. Only a successful one goes on to the reveal, which
    // is opened last, after the mailbox is up to date.
    show(host);
    if (ok)
        mail_reveal::show(host, {claimed}, "mail_claim");
}

void mailbox_claim_all(ScreenHost &host) {
    // `show` is handed over as a callback, so the shared claim flow can bring the mailbox back
    // without knowing this window.
    mail_reveal::claim_all(host, "mail_claim_all", show);
}

// Works in two steps: a card spec is filled from the mail, then nodes of the finished card are
// found by name and adjusted. The names made here carry the id to keep rows apart, such as
// `MailRow_7` and `MailNotes_7` for mail 7, and the second step relies on them.
void mailbox_row(ScreenHost &host, VBoxContainer &well, const Dict &mail, int64_t now,
                 const std::string &locale) {
    const int64_t id = json::whole(mail, "id", 0);
    const bool letter = mailbox::is_letter(mail);
    const std::string title = ui_kit::tr_text(well, mailbox::mail_title(mail, locale));
    const int64_t hours = mailbox::hours_left(mail, now);
    const Dict row = mailbox::reward_row(mail);
    std::string subtitle;
    // A negative hour count shows the reward's name in place of a time. Zero still counts as a
    // time and reads "Until expiry: 0 hour(s)".
    if (hours < 0)
        subtitle = ui_kit::tr_text(well, offers::reward_name(row));
    else
        subtitle = fill(ui_kit::tr_text(well, "Until expiry: %d hour(s)"), {hours});

    wk::CardSpec spec;
    spec.name = fill("MailRow_%d", {id});
    spec.compact = true;
    spec.title = title;
    spec.subtitle = subtitle;
    spec.keep_subtitle = true;
    if (letter) {
        spec.icon = wk::Icon(LETTER_ICON);
    } else {
        spec.icon = wk::Icon(_icon_path(host, mail));
        spec.icon_badge = "x" + BigNumber::short_text(double(json::whole(mail, "amount", 0)));
        const std::string notes = json::text(mail, "notes");
        // Without notes there is no extra button, and the tooltip lookup further down then finds
        // nothing to change. The callback copies the string, because this local is gone by the
        // time the button is pressed.
        if (!notes.empty()) {
            wk::ActionSpec book{"pending", fill("MailNotes_%d", {id})};
            book.reward = wk::Reward{wk::Icon(wk::GUIDE_BOOK_ICON), ""};
            book.width = NOTES_W;
            book.height = CLAIM_H;
            // The notes of the gift's version, read from here without marking them seen.
            book.call = [&host, notes] {
                if (!patch_notes_ui::show(host, notes, true))
                    host.feedback()._toast_message(ui_kit::tr_text(host, GameState::NOT_AVAILABLE));
            };
            spec.extra.push_back(std::move(book));
        }
    }
    wk::ActionSpec action{"claim", fill(letter ? "MailRead_%d" : "MailClaim_%d", {id})};
    action.text = letter ? "READ" : "CLAIM";
    action.width = CLAIM_W;
    action.height = CLAIM_H;
    // The callbacks keep the id and not a reference to `mail`, since the state may have changed by
    // the time of the tap. The mail is then looked up again by that id.
    if (letter)
        action.call = [&host, id] { mailbox_ui::letter(host, id); };
    else
        action.call = [&host, id] { mailbox_claim(host, id); };
    spec.action = std::move(action);

    PanelContainer *card = wk::list_card(host, well, spec);
    card->set_custom_minimum_size({0, ROW_H});
    if (auto *t = dynamic_cast<Label *>(card->find("RowTitle"))) {
        // The title is already translated, so the automatic lookup is switched off before the font
        // is fitted to that same string.
        mailbox_as_shown(t);
        ui_kit::fit_font(*t, title, 350 * 2, ui_kit::FONT_BODY, ui_kit::FONT_SMALL);
    }
    mailbox_as_shown(card->find("RowSubtitle"));
    if (auto *notes = dynamic_cast<Control *>(card->find(fill("MailNotes_%d", {id}))))
        notes->tooltip = ui_kit::tr_text(well, "NOTES");
    auto *tile = dynamic_cast<Control *>(card->find("RowIcon"));
    // A letter's icon is only renamed. A reward's icon can be inspected, and its callback leads
    // back to the mailbox.
    if (tile && letter)
        tile->set_name("MailLetterIcon");
    else if (tile)
        wk::inspectable(*tile, row, [&host] { show(host); });
}

// The desk band under the title: the mailbox on the kit's framed card.
void mailbox_scene(VBoxContainer &box) {
    auto *scene = box.make_child<PanelContainer>("MailboxScene");
    scene->set_h_size_flags(EXPAND_FILL);
    scene->set_custom_minimum_size({0, SCENE_H});
    // The band is decoration, so it and its centre container leave the pointer to others.
    scene->set_mouse_filter(MouseFilter::Ignore);
    scene->add_theme_stylebox_override("panel", dungeon_kit::card_box(&box));
    auto *centre = scene->make_child<CenterContainer>("MailboxSceneCentre");
    centre->set_mouse_filter(MouseFilter::Ignore);
    auto art = wk::_art(wk::Icon(MAILBOX_ICON), SCENE_ART);
    // The node is named before it is moved into its parent, because `art` must not be used after
    // the move.
    art->set_name("MailboxSceneArt");
    centre->add(std::move(art));
}

void mailbox_empty(VBoxContainer &well) {
    auto *card = well.make_child<PanelContainer>("MailboxEmpty");
    card->set_h_size_flags(EXPAND_FILL);
    card->set_mouse_filter(MouseFilter::Ignore);
    card->add_theme_stylebox_override("panel", wk::_cell_style());
    auto *column = card->make_child<VBoxContainer>("MailboxEmptyColumn");
    column->set_alignment(BoxAlign::Center);
    column->set_mouse_filter(MouseFilter::Ignore);
    auto art = wk::_art(wk::Icon(MAILBOX_ICON), EMPTY_ART);
    art->set_name("MailboxEmptyArt");
    // Only the alpha is lowered, to 0.45, so the icon turns faint but keeps its colours.
    art->set_modulate(Color(1, 1, 1, EMPTY_DIM));
    art->set_h_size_flags(SizeFlags{Place::Center, false});
    column->add(std::move(art));
    auto line = ui_kit::label(well, "No mail right now", ui_kit::FONT_BODY, ui_kit::BONE);
    line->set_name("MailboxEmptyText");
    line->set_horizontal_alignment(TextAlign::Center);
    column->add(std::move(line));
    auto note = ui_kit::label(well, "Gifts and rewards arrive here", ui_kit::FONT_SMALL, ui_kit::MUTED);
    note->set_name("MailboxEmptyNote");
    note->set_horizontal_alignment(TextAlign::Center);
    column->add(std::move(note));
}

void mailbox_read(ScreenHost &host, int64_t id) {
    // Without a game nothing is marked as read, and `show` then returns by its own check.
    if (GameState *game = host.session().game())
        mailbox::read_letter(*game, id);
    show(host);
}

} // namespace

std::string _icon_path(ScreenHost &host, const Dict &mail) {
    // Uses the reveal's own choice, so a row and the reveal agree on a mail's icon.
    return mail_reveal::icon_path(host, mail);
}

void show(ScreenHost &host) {
    GameState *game = host.session().game();
    // An empty state means that no character is loaded, so there is no mailbox to refresh or save.
    if (!game || game->state().empty())
        return;
    // The refresh must come before the reuse test, so that a kept window is judged against the
    // current mailbox and not against one that still lists old mail.
    mailbox::refresh_and_save(*game);
    if (host.routes().window_reuse(PARK_ID))
        return;
    VBoxContainer *box = wk::window(host, TITLE, "Mailbox");
    if (!box)
        return;
    box->add_theme_constant_override("separation", wk::LIST_GAP);
    wk::lock_size(host);

    mailbox_scene(*box);
    auto line =
        ui_kit::label(*box, "Expired mail will automatically disappear", ui_kit::FONT_SMALL, ui_kit::MUTED);
    line->set_name("MailboxNote");
    line->set_horizontal_alignment(TextAlign::Center);
    box->add(std::move(line));

    auto *well = box->make_child<VBoxContainer>("MailboxWell");
    well->set_h_size_flags(EXPAND_FILL);
    well->set_mouse_filter(MouseFilter::Pass);
    well->add_theme_constant_override("separation", wk::LIST_GAP);
    // The time is read once, so the list and all its rows judge expiry by the same moment.
    const int64_t now = mailbox::now(*game);
    const std::string locale = mailbox_locale(host);
    const std::vector<const Dict *> live = mailbox::mails(game->state(), now);
    int64_t rewards = 0;
    for (const Dict *mail : live) {
        // Letters are left out of the count: two letters and one reward give 1 and no "Claim all"
        // button, while one letter and two rewards give 2 and show it.
        rewards += mailbox::is_letter(*mail) ? 0 : 1;
        mailbox_row(host, *well, *mail, now, locale);
    }
    if (live.empty())
        mailbox_empty(*well);
    if (rewards >= 2)
        wk::footer_button(
            host, nullptr, "Claim all", [&host] { mailbox_claim_all(host); }, true, "MailboxClaimAll");
    // Marked last, when the content is complete, so an early return above never marks a half-built
    // window for reuse.
    host.routes().window_park_mark(PARK_ID, box);
}

void letter(ScreenHost &host, int64_t id) {
    GameState *game = host.session().game();
    if (!game)
        return;
    const Dict *found = nullptr;
    // Searches the live mails only, so a letter that expired or was deleted after its row was
    // drawn is not found, and the player gets the refreshed mailbox instead.
    for (const Dict *mail : mailbox::mails(game->state(), mailbox::now(*game)))
        if (json::whole(*mail, "id", 0) == id && mailbox::is_letter(*mail))
            found = mail;
    if (!found) {
        show(host);
        return;
    }
    // The text is finished before the window is opened, so `found` is not needed once the window
    // calls begin.
    const std::string text =
        ui_kit::tr_text(host, mailbox::letter_text(*found, mailbox_locale(host), mailbox::gifts(*game)));
    VBoxContainer *box = wk::window(host, LETTER_TITLE, "MailLetter");
    if (!box)
        return;
    flow_chrome_kit::dress_window(host);
    auto body = ui_kit::label(*box, text, ui_kit::FONT_BODY, ui_kit::BONE);
    body->set_name("MailLetterText");
    // The text is already translated and filled in, so it must not be looked up as a key again.
    body->set_auto_translate(AutoTranslate::Off);
    body->set_autowrap(TextWrap::Word);
    body->set_h_size_flags(EXPAND_FILL);
    // The width is capped at half the host's: a host 600 wide gives 300, one 1000 wide gives the
    // full 380. The height is left to the wrapped text.
    body->set_custom_minimum_size({std::min(LETTER_TEXT_W, host.size().x * 0.5f), 0});
    box->add(std::move(body));
    // Leaving the letter, by OK or by the back request, is reading it.
    host.modals().set_modal_back([&host, id] { mailbox_read(host, id); });
    wk::footer_button(
        host, nullptr, "OK", [&host, id] { mailbox_read(host, id); }, true, "MailLetterOk", false, OK_W);
}

void prepare_sample(ScreenHost &host) {
    GameState *game = host.session().game();
    // With two or more claimable mails the window already has enough to show, so nothing is added
    // and the player's mailbox stays as it is.
    if (!game || game->state().empty() || mailbox::claimable(game->state(), mailbox::now(*game)) >= 2)
        return;
    const double now = double(mailbox::now(*game));
    // The mails are sent into a copy, and the copy's mailbox goes in through the scenes' seeding.
    Dict copy = game->state().view();
    mailbox::send_reward(copy, "Ember Keys", Dict{{"type", "ember_key"}, {"amount", 3}});
    mailbox::send_reward(copy, "Daily gift", Dict{{"type", "diamond"}, {"amount", 2000}}, 48, {}, now);
    // The returned id is kept because the notes are not part of the call; the loop below finds
    // this mail by it and adds them.
    const int64_t gift =
        mailbox::send_reward(copy, "Update gift", Dict{{"type", "diamond"}, {"amount", 5000}}, 168, {}, now);
    Dict box = json::rec(copy, mailbox::KEY);
    for (Value &m : json::list_mut(box, "mails"))
        if (Dict *d = m.if_object(); d && json::whole(*d, "id", 0) == gift)
            (*d)["notes"] = "1.0.24";
    // The edited mailbox goes back into the copy before the letter is sent. In the other order
    // this assignment would overwrite the mailbox that holds the new letter.
    copy[mailbox::KEY] = std::move(box);
    mailbox::send_letter(copy, mailbox::LETTER_TITLE, "Thank you for playing.", 336, {}, {}, now);
    // Only the mailbox entry is handed on, so nothing else in the copy can reach the game.
    scene_seed::apply(*game, Dict{{mailbox::KEY, json::rec(copy, mailbox::KEY)}});
}

void open_sample_letter(ScreenHost &host) {
    GameState *game = host.session().game();
    if (!game)
        return;
    prepare_sample(host);
    // Opens the first letter in the list and stops there. When the list has no letter, no window
    // opens.
    for (const Dict *mail : mailbox::mails(game->state(), mailbox::now(*game)))
        if (mailbox::is_letter(*mail)) {
            letter(host, json::whole(*mail, "id", 0));
            return;
        }
}

} // namespace mailbox_ui
