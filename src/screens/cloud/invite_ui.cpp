/*
 * Shows the player's invite code and rewards, and sends in a friend's code. The settings button or
 * another window calls `show`, which opens the window, sets where back leads and asks the server
 * for the invite record. The answer reaches `_fill` only while that same window is still open.
 * `_fill` builds the code plate, the reward tiles and, at the foot, either the code field or a
 * line on why there is none. An accepted code runs `show` again, so the new state comes from a
 * fresh record and not from edits to the old window. Nothing is kept between openings, and late
 * answers check node references before they touch a node.
 */
#include "screens/cloud/invite_ui.h"

#include "base/device.h"
#include "base/format.h"
#include "cloud/app_version.h"
#include "cloud/cloud_sync.h"
#include "cloud/game_analytics.h"
#include "cloud/invite_client.h"
#include "cloud/plugin.h"
#include "engine/containers.h"
#include "engine/text_field.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "screens/cloud/community_ui.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_routes.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <memory>

namespace invite_ui {

namespace {

constexpr float INVITE_TILE_W = 220, INVITE_TILE_H = 150, INVITE_ICON = 40;

// Takes spaces and tabs off both ends and leaves inner ones alone: " AB C" with a tab behind it
// becomes "AB C". Text of blanks alone becomes empty, which `invite_redeem` treats as nothing to
// send.
std::string invite_trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return std::string(s);
}

std::string invite_tr(const Control &near, std::string_view text) {
    return ui_kit::tr_text(near, text);
}

// A centred, wrapped line of text already in the player's language.
Label *invite_note(VBoxContainer &box, const std::string &text, Color color, const std::string &name) {
    auto line = ui_kit::label(box, text, ui_kit::FONT_BODY, color);
    line->set_name(name);
    // The text comes in translated and often filled with numbers, so a second lookup would take
    // the finished sentence for a key.
    line->set_auto_translate(AutoTranslate::Off);
    line->set_autowrap(TextWrap::WordSmart);
    line->set_horizontal_alignment(TextAlign::Center);
    line->set_h_size_flags(EXPAND_FILL);
    return static_cast<Label *>(box.add_child(std::move(line)));
}

// The window is still the one this call filled.
VBoxContainer *invite_still_open(ScreenHost &host, const NodeRef &ref) {
    // A box that waits to be freed can still be reached through its reference, so that is tested
    // apart from null. The comparison with the open modal box turns down a window that has since
    // been replaced, even by a newer invite window.
    auto *box = ref.as<VBoxContainer>();
    return box && !ref.queued_for_freeing() && host.modals().modal_box() == box ? box : nullptr;
}

std::string invite_share_text(const Control &near, std::string_view code) {
    return invite_client::share_text(code, app_version::share_url(),
                                     invite_tr(near, invite_client::SHARE_TEXT));
}

// Serves the COPY button and is also the fallback of `invite_share` where the system's share sheet
// can't be used.
void invite_copy(ScreenHost &host, std::string_view code) {
    if (Device *device = host.session().services().device)
        device->set_clipboard_text(invite_share_text(host, code));
    host.feedback()._toast_message(invite_tr(host, COPIED));
}

void invite_share(ScreenHost &host, std::string_view code) {
    // Noted before the plugin is looked up, so a press that ends in the copy fallback counts as
    // well.
    if (GameState *game = host.session().game())
        game->analytics().settings_action("invite_share");
    PluginRegistry *plugins = host.tree() ? host.tree()->service<PluginRegistry>() : nullptr;
    const std::shared_ptr<CloudPlugin> plugin = plugins ? plugins->find(MORVANE_CLOUD) : nullptr;
    // Both the method and the signal must be there; a plugin that has only one of them is passed
    // over and the text goes to the clipboard instead.
    if (!plugin || !plugin->has_method("shareText") || !plugin->has_signal("share_result"))
        return invite_copy(host, code);
    plugin->call("shareText", List{Value("Morvane Tolvar"), Value(invite_share_text(host, code)),
                                   Value(invite_tr(host, "SHARE"))});
}

// Builds one of the two reward tiles: who gets it, the amount, and a count line that may be empty.
// `full` marks a reward that can't be earned again: the amount turns muted and the count red.
void invite_reward_tile(ScreenHost &host, HBoxContainer &row, const std::string &name, const std::string &who,
                        int64_t diamonds, const std::string &count, bool full) {
    auto tile = window_kit::row_card();
    tile->set_name(name);
    tile->set_custom_minimum_size({INVITE_TILE_W, INVITE_TILE_H});
    tile->set_h_size_flags(EXPAND_FILL);
    auto *column = tile->make_child<VBoxContainer>("TileColumn");
    column->set_alignment(BoxAlign::Center);
    auto caption = ui_kit::label(host, who, ui_kit::FONT_BODY, ui_kit::GOLD);
    caption->set_name("TileWho");
    caption->set_horizontal_alignment(TextAlign::Center);
    column->add_child(std::move(caption));
    auto *amount_row = column->make_child<HBoxContainer>("TileAmountRow");
    amount_row->set_alignment(BoxAlign::Center);
    amount_row->add_child(
        window_kit::icon_tile(host, window_kit::Icon(DIAMOND_ICON), window_kit::TILE_RIM, INVITE_ICON));
    auto amount = ui_kit::plain_label(host, "+" + window_kit::fmt_num(double(diamonds)), ui_kit::FONT_HEADER,
                                      full ? ui_kit::MUTED : ui_kit::BONE);
    amount->set_name("TileAmount");
    amount_row->add_child(std::move(amount));
    // A tile without a count keeps the line, so both tiles stand as high.
    auto counted = ui_kit::plain_label(host, count, ui_kit::FONT_BODY, full ? ui_kit::RED : ui_kit::GOLD);
    counted->set_name("TileCount");
    counted->set_horizontal_alignment(TextAlign::Center);
    column->add_child(std::move(counted));
    row.add_child(std::move(tile));
}

// Sends the typed code and handles the answer. A success toasts and rebuilds the window through
// `show`; a refusal writes its reason into the line under the field and leaves the typed text
// there to be corrected.
void invite_redeem(ScreenHost &host, CloudSync &cloud, TextField &field, Label &error,
                   const std::shared_ptr<bool> &busy, const std::string &back_to, int64_t stage) {
    const std::string typed = invite_trimmed(field.text());
    // A second press while a request is under way does nothing, and neither does a field of
    // blanks. The flag is shared with the answer handler because the window, and the button
    // holding the other copy, may be gone before the answer comes.
    if (*busy || typed.empty())
        return;
    *busy = true;
    Device *device = host.session().services().device;
    const std::string fingerprint = invite_client::device_hash(device ? device->unique_id() : std::string());
    ScreenHost *h = &host;
    // Taken before the request leaves: the error line, the window and the host can each be gone by
    // the time of the answer, and each is checked on its own.
    const NodeRef line(&error);
    const NodeRef window(host.modals().modal_box());
    const NodeRef alive(&host);
    invite_client::redeem(
        cloud.backend(), typed, fingerprint, [h, alive, line, window, busy, back_to, stage](const Dict &r) {
            *busy = false;
            // `h` is a bare pointer and may be used only after this check. The busy flag is
            // cleared ahead of it, which needs no host.
            if (!alive)
                return;
            if (json::flag(r, "ok")) {
                h->feedback().play_ui_cue("upgrade");
                // The toast appears even when the window has been closed, since the code was
                // accepted all the same. `stage` is the one from the record the window was filled
                // from, not from this answer.
                h->feedback()._toast_message(fill(invite_tr(*h, ACCEPTED), {stage}));
                // Rebuilt only if the player is still looking at it; otherwise the invite window
                // would open over whatever came after it. `back_to` is handed on so that back
                // still leads to the same place.
                if (invite_still_open(*h, window))
                    show(*h, back_to);
                return;
            }
            // The reason is written only while its line stands, whereas the error cue below plays
            // either way.
            if (auto *shown = line.as<Label>(); shown && !line.queued_for_freeing()) {
                shown->set_text(invite_tr(*h, invite_client::reason_text(json::text(r, "result"))));
                shown->set_visible(true);
            }
            h->feedback().play_ui_cue("error");
        });
}

// Adds the caption, the field with its ENTER button, and a hidden error line under them. Used by
// `_fill` only when the record says a code may still be entered.
void invite_redeem_row(ScreenHost &host, CloudSync &cloud, VBoxContainer &box, const std::string &back_to,
                       int64_t stage) {
    auto caption = ui_kit::label(host, "FRIEND'S CODE", ui_kit::FONT_BODY, ui_kit::GOLD);
    caption->set_name("InviteFriendCaption");
    caption->set_horizontal_alignment(TextAlign::Center);
    box.add_child(std::move(caption));
    auto *row = box.make_child<HBoxContainer>("InviteRedeemRow");
    row->add_theme_constant_override("separation", window_kit::ROW_GAP);
    auto *field = row->make_child<TextField>("InviteCodeField");
    // The limit of nine is two more than the seven characters of the placeholder, so a code of
    // that length still fits with a blank at each end, which `invite_redeem` strips.
    field->set_max_length(CODE_FIELD_MAX);
    field->set_placeholder("ABC2DEF");
    field->tooltip = "Friend's code";
    field->add_theme_font_size_override("font_size", ui_kit::FONT_HEADER);
    field->set_custom_minimum_size({0, ui_kit::CONTROL});
    field->set_h_size_flags(EXPAND_FILL);
    auto error = ui_kit::label(host, "", ui_kit::FONT_SMALL, ui_kit::RED);
    error->set_name("InviteRedeemError");
    error->set_auto_translate(AutoTranslate::Off);
    error->set_autowrap(TextWrap::WordSmart);
    error->set_horizontal_alignment(TextAlign::Center);
    error->set_visible(false);
    // Kept because `error` is moved into the box further down. The box then owns the label, so the
    // pointer stays good for as long as the window's nodes stand.
    Label *err = error.get();
    // One flag for each built row, so a window that is opened again starts with a free button.
    auto busy = std::make_shared<bool>(false);
    ScreenHost *h = &host;
    CloudSync *c = &cloud;
    auto enter = widgets::small_button(
        host.kit(), "ENTER",
        [h, c, field, err, busy, back_to, stage] {
            invite_redeem(*h, *c, *field, *err, busy, back_to, stage);
        },
        true, 160, ui_kit::CONTROL);
    enter->set_name("InviteEnter");
    row->add_child(std::move(enter));
    box.add_child(std::move(error));
    // An unlinked account is told the reason before it tries. The line uses the same label as a
    // refusal, so a later answer replaces this text.
    if (!invite_client::linked(&cloud)) {
        err->set_text(invite_tr(host, invite_client::reason_text("not_linked")));
        err->set_visible(true);
    }
}

} // namespace

CloudSync *cloud_of(const ScreenHost &host) {
    const GameState *game = host.session().game();
    return game ? game->cloud_live().node() : nullptr;
}

void show(ScreenHost &host, std::string_view back_to) {
    // Copied because the answer handler below runs after the caller's view may have ended.
    const std::string back(back_to);
    VBoxContainer *box = window_kit::window(host, TITLE, NAME);
    box->add_theme_constant_override("separation", window_kit::LIST_GAP);
    ScreenHost *h = &host;
    // Back leads where the window was opened from: the FRIENDS window, else the settings.
    if (back == "community")
        host.modals().set_modal_back([h] { community_ui::show(*h); });
    else
        host.modals().set_modal_back([h] { h->routes()._show_settings(); });
    // The back target is set by now, so the early exits below still leave a window that leads back
    // to where it was opened from.
    CloudSync *cloud = cloud_of(host);
    if (!cloud || !cloud->signed_in()) {
        invite_note(*box, invite_tr(host, invite_client::reason_text("offline")), ui_kit::MUTED,
                    "InviteNote");
        return;
    }
    if (!invite_client::enabled(cloud)) {
        invite_note(*box, invite_tr(host, invite_client::reason_text("off")), ui_kit::MUTED, "InviteNote");
        return;
    }
    // Holds the place until the answer comes; the handler takes it away before it adds the record
    // or an error.
    Label *loading = invite_note(*box, "…", ui_kit::MUTED, "InviteLoading");
    const NodeRef window(box);
    const NodeRef wait(loading);
    const NodeRef alive(&host);
    invite_client::fetch(cloud->backend(), [h, alive, cloud, window, wait, back](const Dict &v) {
        // The host is checked first, as `invite_still_open` reads its modals. If the player has
        // left, or opened the window a second time, this answer is dropped; the second opening has
        // a request of its own.
        VBoxContainer *open = alive ? invite_still_open(*h, window) : nullptr;
        if (!open)
            return;
        if (Node *line = wait.get(); line && !wait.queued_for_freeing())
            line->queue_free();
        if (!json::flag(v, "ok")) {
            // A failed fetch names its reason under `error_code`, while a refused code in
            // `invite_redeem` names it under `result`.
            invite_note(*open, invite_tr(*h, invite_client::reason_text(json::text(v, "error_code"))),
                        ui_kit::RED, "InviteError");
            return;
        }
        _fill(*h, *cloud, *open, v, back);
    });
}

void _fill(ScreenHost &host, CloudSync &cloud, VBoxContainer &box, const Dict &v,
           const std::string &back_to) {
    const std::string code = json::text(v, "code");
    // A record without a stage or cap gets the client's fallback values, so the rules text still
    // reads sensibly. Missing amounts and counts read as 0.
    const int64_t stage = json::whole(v, "stage", invite_client::STAGE_FALLBACK);
    const int64_t cap = json::whole(v, "cap", invite_client::CAP_FALLBACK);
    const int64_t paid_friends = json::whole(v, "friends_paid", 0);
    const int64_t inviter = json::whole(v, "inviter_diamonds", 0);
    const int64_t invitee = json::whole(v, "invitee_diamonds", 0);

    // The values must stand in the order of the marks in `RULES`: stage, the inviter's amount, the
    // invitee's amount, cap. The two amounts are passed as formatted text because their marks are
    // %s, the other two as whole numbers for %d.
    window_kit::help_note(host, box,
                          fill(invite_tr(host, RULES), {stage, window_kit::fmt_num(double(inviter)),
                                                        window_kit::fmt_num(double(invitee)), cap}),
                          {window_kit::Icon(DIAMOND_ICON)});
    auto caption = ui_kit::label(host, "YOUR CODE", ui_kit::FONT_BODY, ui_kit::MUTED);
    caption->set_name("InviteCodeCaption");
    caption->set_horizontal_alignment(TextAlign::Center);
    box.add_child(std::move(caption));
    auto plate = window_kit::row_card("ready");
    plate->set_name("InviteCodePlate");
    plate->set_custom_minimum_size({0, 96});
    auto shown = ui_kit::plain_label(host, code, 40, ui_kit::GOLD);
    shown->set_name("InviteCode");
    shown->set_horizontal_alignment(TextAlign::Center);
    shown->set_vertical_alignment(TextVAlign::Center);
    plate->add_child(std::move(shown));
    box.add_child(std::move(plate));
    ScreenHost *h = &host;
    // Each button keeps its own copy of the code, since the record and this function's locals are
    // gone when it is pressed.
    window_kit::action_row(host, box,
                           {{"COPY", [h, code] { invite_copy(*h, code); }, "InviteCopy"},
                            {"SHARE", [h, code] { invite_share(*h, code); }, "InviteShare", true}});

    auto *tiles = box.make_child<HBoxContainer>("InviteRewards");
    tiles->add_theme_constant_override("separation", window_kit::ROW_GAP);
    // With a cap of 10, nine paid friends show "9/10" in gold; the tenth shows "10/10" in red with
    // the amount muted. The friend's tile has no cap and is never full.
    invite_reward_tile(host, *tiles, "InviteTileYou", "You", inviter, fill("%d/%d", {paid_friends, cap}),
                       paid_friends >= cap);
    invite_reward_tile(host, *tiles, "InviteTileFriend", "Friend", invitee, "", false);
    invite_note(box, fill(invite_tr(host, "When your friend reaches Stage %d"), {stage}), ui_kit::BONE,
                "InviteWhen");
    window_kit::footer_rule(box);

    // Three states that shut each other out. A used code is tested first, so it wins even if the
    // record also says that entering is open; with neither flag set, the time for entering a code
    // is over.
    if (json::flag(v, "redeemed")) {
        const std::string by = json::text(v, "invited_by");
        const bool paid = json::flag(v, "paid");
        // The inviter's name may be missing from the record, and then the line says only that a
        // code was used.
        const std::string first =
            by.empty() ? invite_tr(host, "Code used") : fill(invite_tr(host, "Invited by %s"), {by});
        const std::string second =
            paid ? invite_tr(host, "Reward sent") : fill(invite_tr(host, "Reward at Stage %d"), {stage});
        // The halves are translated apart and joined here, giving for example "Invited by Korvel
        // ·  Reward at Stage 30". Green is kept for a reward already sent.
        invite_note(box, first + "  ·  " + second, paid ? ui_kit::GREEN : ui_kit::BONE, "InviteUsed");
    } else if (json::flag(v, "redeem_open")) {
        invite_redeem_row(host, cloud, box, back_to, stage);
    } else {
        invite_note(box, invite_tr(host, CLOSED_FOR_GOOD), ui_kit::MUTED, "InviteClosed");
    }
}

void settings_row(ScreenHost &host, VBoxContainer &box) {
    // While invites are off the settings get no button at all, rather than a disabled one.
    if (!invite_client::enabled(cloud_of(host)))
        return;
    ScreenHost *h = &host;
    auto invite = widgets::button(host.kit(), "INVITE", [h] {
        h->feedback().play_ui_cue("click");
        // Called without a back target, so the default "settings" applies and back returns here.
        show(*h);
    });
    invite->set_name("SettingsInvite");
    box.add_child(std::move(invite));
}

} // namespace invite_ui
