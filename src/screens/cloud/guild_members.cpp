/*
 * Builds the guild's member list with its waiting applications and footer buttons, and sends the
 * management requests that those buttons start. build_tab draws from the guild record it is
 * handed, and rows and buttons keep their own copies of ids and names, so a tap still works after
 * that record is replaced. A tap leads to a dialog or directly to manage, which sends the request
 * through guild_ui::guarded and then redraws the window. The role rules sit in opens_menu,
 * menu_actions and footer, plain functions over role strings whose results the drawing code turns
 * into buttons.
 */
#include "screens/cloud/guild_members.h"

#include "base/big_number.h"
#include "base/format.h"
#include "cloud/cloud_text.h"
#include "cloud/guild_rules.h"
#include "cloud/online_social.h"
#include "engine/containers.h"
#include "engine/text_field.h"
#include "engine/widgets.h"
#include "screens/cloud/guild_ui_kit.h"
#include "screens/cloud/player_info_ui.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/screen_host.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <cmath>

namespace guild_members {

namespace wk = window_kit;
using guild_ui::bounded;

namespace {

// Both the captions and the member rows use these widths. Together they take 48 + 48 + 72 + 96 +
// 110 = 374, and five gaps of 8 bring that to 414; the name column gets the rest of the row.
constexpr float PLACE_W = 48, BADGE = 48, ROLE_W = 72, CONTRIB_W = 96, SEEN_W = 110;

// Sends `op` for the player `target` and redraws by the answer. Leave and disband pass an empty
// target. While another guarded request is running, the call does nothing.
void manage(ScreenHost &host, OnlineSocial &social, const std::string &op, const std::string &target) {
    ScreenHost *h = &host;
    OnlineSocial *s = &social;
    guild_ui::guarded(
        host,
        [s, op, target](guild_client::Done done) {
            s->guild().call_op(op, Dict{{"uid", target}}, done);
        },
        [h, s, op](const Dict &answer, bool shown) {
            const bool ok = json::flag(answer, "ok");
            // This runs before the test of `shown`, so leaving takes effect on the device even
            // when the player closed the window during the request. Dropping the held list makes
            // the guild list load afresh.
            if (ok && (op == "leave" || op == "disband")) {
                s->guild().leave_local();
                guild_ui::held(*h).list = Dict{};
            }
            if (!shown)
                return;
            // A refusal changed nothing in the guild, so the tab is redrawn from the held view.
            // After a success that view is out of date, and show is told to fetch it again.
            if (!ok) {
                guild_ui::toast_reason(*h, answer);
                guild_ui::show(*h, false);
                return;
            }
            guild_ui::show(*h, true);
        });
}

// Replaces the window with a single message and an OK button that leads back to the tab. No
// request is sent.
void info(ScreenHost &host, const std::string &text) {
    VBoxContainer *box = guild_ui::sub(host, guild_ui::TITLE, "GuildInfo");
    if (!box)
        return;
    auto line = wk::_row_label(host, ui_kit::tr_text(host, text));
    line->set_name("GuildInfoText");
    line->set_horizontal_alignment(TextAlign::Center);
    box->add_child(std::move(line));
    ScreenHost *h = &host;
    wk::action_row(host, *box, {{"OK", [h] { guild_ui::show(*h, false); }, "GuildInfoOk", true}});
}

// Asks before manage runs; CANCEL goes back to the tab without a request. The callers hand over
// `text` already translated and with the name filled in.
void confirm(ScreenHost &host, OnlineSocial &social, const std::string &op, const std::string &target,
             const std::string &text) {
    VBoxContainer *box = guild_ui::sub(host, guild_ui::TITLE, "GuildConfirm");
    if (!box)
        return;
    ScreenHost *h = &host;
    OnlineSocial *s = &social;
    wk::confirm(
        host, *box, text, "OK", [h, s, op, target] { manage(*h, *s, op, target); }, "CANCEL",
        [h] { guild_ui::show(*h, false); }, "GuildConfirmOk", "GuildConfirmCancel");
}

void open_profile(ScreenHost &host, OnlineSocial &social, const std::string &uid, const std::string &name) {
    player_info_ui::show(host, &social, uid, Dict{{"name", name}});
}

void member_menu(ScreenHost &host, OnlineSocial &social, const std::string &target, const std::string &who,
                 const std::string &trole, const std::string &role) {
    // The filtered name is for the title and the questions. PROFILE passes on the raw `who`, and
    // the requests go by uid, so the filter can't change whom an action hits.
    const std::string shown = social_rules::filter_text(who, social.guild().words());
    VBoxContainer *box = guild_ui::sub(host, shown, "GuildMemberMenu");
    if (!box)
        return;
    // The title is the member's name as typed.
    if (Label *title = host.modals().modal_title_text())
        ui_kit::as_name(*title);
    box->add_theme_constant_override("separation", 12);
    ScreenHost *h = &host;
    OnlineSocial *s = &social;
    // Management actions go to the first row of buttons, PROFILE and BACK to the second. An action
    // string without a branch below gives no button, so a new entry in menu_actions needs one here
    // too.
    std::vector<wk::ButtonSpec> acts, rest;
    for (const std::string &a : menu_actions(role, trole)) {
        if (a == "promote")
            acts.push_back(
                {"MAKE VICE", [h, s, target] { manage(*h, *s, "promote", target); }, "GuildMakeVice"});
        else if (a == "demote")
            acts.push_back(
                {"REMOVE VICE", [h, s, target] { manage(*h, *s, "demote", target); }, "GuildRemoveVice"});
        else if (a == "transfer")
            acts.push_back({"MAKE LEADER",
                            [h, s, target, shown] {
                                // Handing over the lead and removing a member ask first, while
                                // promote and demote are sent at once.
                                confirm(*h, *s, "transfer", target,
                                        fill(ui_kit::tr_text(*h, ASK_TRANSFER), {shown}));
                            },
                            "GuildMakeLeader"});
        else if (a == "kick")
            acts.push_back({"REMOVE",
                            [h, s, target, shown] {
                                confirm(*h, *s, "kick", target, fill(ui_kit::tr_text(*h, ASK_KICK), {shown}));
                            },
                            "GuildKick", true});
        else if (a == "profile")
            rest.push_back(
                {"PROFILE", [h, s, target, who] { open_profile(*h, *s, target, who); }, "GuildProfile"});
        else if (a == "back")
            rest.push_back({"BACK", [h] { guild_ui::show(*h, false); }, "GuildMenuBack"});
    }
    wk::action_row(host, *box, acts)->set_name("GuildMenuActions");
    wk::action_row(host, *box, rest)->set_name("GuildMenuMore");
}

void rename_dialog(ScreenHost &host, OnlineSocial &social) {
    VBoxContainer *box = guild_ui::sub(host, "RENAME", "GuildRenameDialog");
    if (!box)
        return;
    box->add_theme_constant_override("separation", 12);
    // The RENAME button below keeps this bare pointer. That works because field and button sit in
    // the same box and go away together.
    TextField *field = guild_ui::name_field(host, *box, "GuildRenameName");
    guild_ui::note(*box, RENAME_NOTE, "GuildRenameNote");
    auto *cost = box->make_child<HBoxContainer>("GuildRenameCostRow");
    cost->set_alignment(BoxAlign::Center);
    cost->add_child(guild_ui::icon_chip(host, guild_ui::DIAMOND_ICON,
                                        BigNumber::short_text(double(guild_rules::RENAME_COST)), ui_kit::BONE,
                                        124, "Cost", "GuildRenameCost"));
    ScreenHost *h = &host;
    OnlineSocial *s = &social;
    wk::action_row(
        host, *box,
        {{"RENAME",
          [h, s, field] {
              const std::string name = cloud_text::trimmed(field->text());
              // On a refusal reopen_after shows a toast and leaves this dialog with the typed name
              // in place, unlike manage, which goes back to the tab.
              guild_ui::guarded(
                  *h, [s, name](guild_client::Done done) { s->guild().rename(name, std::move(done)); },
                  [h](const Dict &answer, bool shown) { guild_ui::reopen_after(*h, answer, shown); });
          },
          "GuildRenameOk", true},
         {"CANCEL", [h] { guild_ui::show(*h, false); }, "GuildRenameCancel"}});
}

// Makes one fixed-width cell of a member row. The text has to come translated, as the callers do
// with tr_text.
std::unique_ptr<Label> cell(ScreenHost &host, const std::string &text, float width, Color color,
                            const std::string &name, TextAlign align = TextAlign::Center) {
    auto label = ui_kit::plain_label(host, text, ui_kit::FONT_SMALL, color);
    label->set_name(name);
    label->set_custom_minimum_size({width, 0});
    label->set_horizontal_alignment(align);
    return label;
}

// The captions must keep the order, the widths and the gap of 8 used in member_row, or they no
// longer stand over their columns. Empty captions hold the place of the badge, the role and the
// last visit.
void captions(ScreenHost &host, VBoxContainer &box) {
    auto *row = box.make_child<HBoxContainer>("GuildMemberCaptions");
    row->add_theme_constant_override("separation", 8);
    // Inside this lambda `fill` is the flag for the stretching column and hides the text function
    // of the same name.
    const auto head = [&](const char *text, float width, bool fill) {
        auto label = ui_kit::label(host, text, ui_kit::FONT_BADGE, ui_kit::MUTED);
        label->set_custom_minimum_size({width, 0});
        label->set_horizontal_alignment(TextAlign::Center);
        if (fill)
            label->set_h_size_flags(EXPAND_FILL);
        row->add_child(std::move(label));
    };
    head("Place", PLACE_W, false);
    head("", BADGE, false);
    head("Name", 0, true);
    head("", ROLE_W, false);
    head("Contribution", CONTRIB_W, false);
    head("", SEEN_W, false);
}

// Draws one applicant with REJECT and ACCEPT. Both go to manage without a question, and the
// lambdas hold a copy of the uid because `a` belongs to a view that may be replaced.
void application_row(ScreenHost &host, OnlineSocial &social, VBoxContainer &list, const Dict &a) {
    const std::string uid = json::text(a, "uid");
    auto row = std::make_unique<PanelContainer>("GuildApplication_" + uid);
    row->set_custom_minimum_size({0, guild_ui::MEMBER_ROW_H});
    row->add_theme_stylebox_override("panel", ui_kit::flat(wk::ROW_BG, wk::ROW_EDGE, 2, 8));
    auto *line = row->make_child<HBoxContainer>("GuildApplicationLine");
    line->add_theme_constant_override("separation", 8);
    auto *text = line->make_child<VBoxContainer>("GuildApplicationText");
    text->set_h_size_flags(EXPAND_FILL);
    text->set_alignment(BoxAlign::Center);
    text->add_child(guild_ui::typed_line(host, json::text(a, "name"), ui_kit::FONT_BODY, ui_kit::BONE,
                                         "GuildApplicationName"));
    auto wants =
        ui_kit::plain_label(host, fill(ui_kit::tr_text(host, WANTS), {bounded(a, "stage", 0, 1000000)}),
                            ui_kit::FONT_SMALL, ui_kit::MUTED);
    wants->set_name("GuildApplicationStage");
    text->add_child(std::move(wants));
    ScreenHost *h = &host;
    OnlineSocial *s = &social;
    line->add_child(guild_ui::btn(
        host, "REJECT", [h, s, uid] { manage(*h, *s, "reject", uid); }, false, {112, 56},
        "GuildReject_" + uid));
    line->add_child(guild_ui::btn(
        host, "ACCEPT", [h, s, uid] { manage(*h, *s, "accept", uid); }, true, {112, 56},
        "GuildAccept_" + uid));
    list.add_child(std::move(row));
}

// Draws one member; `place` is the caller's running number and `now` is in server seconds. The
// cells must follow the order set in captions.
void member_row(ScreenHost &host, OnlineSocial &social, VBoxContainer &list, const Dict &m, int place,
                const std::string &role, int64_t now) {
    const std::string uid = json::text(m, "uid"), name = json::text(m, "name");
    std::string trole = json::text(m, "role", "member");
    // An unknown role counts as a plain member, so the tests below meet three values at most. A
    // vice can therefore open the menu on such a row.
    if (trole != "leader" && trole != "vice")
        trole = "member";
    // The test for an empty uid keeps a record without one from passing as the player's own row
    // when the session's uid is empty too.
    const bool own = !uid.empty() && uid == social.uid();
    auto row = std::make_unique<PanelContainer>("GuildMember_" + uid);
    row->set_custom_minimum_size({0, guild_ui::MEMBER_ROW_H});
    row->set_h_size_flags(EXPAND_FILL);
    row->add_theme_stylebox_override("panel", own ? ui_kit::flat(wk::ROW_READY_BG, wk::ROW_READY_EDGE, 2, 8)
                                                  : ui_kit::flat(wk::ROW_BG, wk::ROW_EDGE, 2, 8));
    row->set_meta("mine", Value(own));
    auto *line = row->make_child<HBoxContainer>("GuildMemberLine");
    line->add_theme_constant_override("separation", 8);
    // The line and the text column ignore the pointer, so a tap on them reaches the row, which
    // carries the tap handler.
    line->set_mouse_filter(MouseFilter::Ignore);
    line->add_child(cell(host, fill("%d.", {place}), PLACE_W, ui_kit::BONE, "GuildMemberPlace"));
    // A missing rank becomes -1, for which rank_badge gives an empty box of the same size, and the
    // columns stay in line.
    auto badge = guild_ui::rank_badge(host, bounded(m, "rank", -1, 99, -1), BADGE);
    line->add_child(std::move(badge));
    auto *text = line->make_child<VBoxContainer>("GuildMemberText");
    text->set_h_size_flags(EXPAND_FILL);
    text->set_alignment(BoxAlign::Center);
    text->set_mouse_filter(MouseFilter::Ignore);
    text->add_child(guild_ui::typed_line(host, name, ui_kit::FONT_BODY, ui_kit::BONE, "GuildMemberName"));
    // Without a stage there is no second line, and the name stands alone in the middle of the
    // row's height.
    if (const int64_t stage = bounded(m, "stage", 0, 1000000); stage > 0) {
        auto sl = ui_kit::plain_label(host, fill(ui_kit::tr_text(host, "Stage %d"), {stage}),
                                      ui_kit::FONT_BADGE, ui_kit::MUTED);
        sl->set_name("GuildMemberStage");
        text->add_child(std::move(sl));
    }
    line->add_child(cell(host,
                         trole == "leader" ? ui_kit::tr_text(host, "Leader")
                         : trole == "vice" ? ui_kit::tr_text(host, "Vice")
                                           : "",
                         ROLE_W, ui_kit::GOLD, "GuildMemberRole"));
    // The upper bound is 2 to the power of 52. A double holds whole numbers of that size exactly,
    // so the conversion loses nothing.
    auto contrib = cell(host, BigNumber::short_text(double(bounded(m, "contrib", 0, int64_t(1) << 52))),
                        CONTRIB_W, ui_kit::BONE, "GuildMemberContrib");
    contrib->tooltip = "Contribution";
    line->add_child(std::move(contrib));
    const reset_clock::Translate tr = [&host](std::string_view t) { return ui_kit::tr_text(host, t); };
    const double raw = json::num(m, "last_seen", 0);
    // The colour is chosen by the untranslated template, so it doesn't depend on the language;
    // last_seen_text works out the same result again for the words.
    const Seen seen = last_seen(raw, now);
    auto visit = cell(host, last_seen_text(raw, now, tr), SEEN_W,
                      seen.pattern == ONLINE ? ui_kit::GREEN : ui_kit::MUTED, "GuildMemberSeen");
    if (!visit->text().empty())
        ui_kit::fit_font(*visit, visit->text(), SEEN_W, ui_kit::FONT_SMALL, 12);
    line->add_child(std::move(visit));
    ScreenHost *h = &host;
    OnlineSocial *s = &social;
    // Decided once while drawing. The tap below and the row's "opens" mark use the same value, so
    // they can't disagree.
    const bool menu = opens_menu(role, trole, own);
    row->set_meta("opens", Value(std::string(menu ? "menu" : "card")));
    wk::tap_only(*row, [h, s, uid, name, trole, role, menu] {
        if (menu)
            member_menu(*h, *s, uid, name, trole, role);
        else
            open_profile(*h, *s, uid, name);
    });
    list.add_child(std::move(row));
}

} // namespace

// Turns a raw time into a template and its number. With raw 1700000000000 and now 1700005400, raw
// is above MS_FROM and becomes 1700000000 seconds; 5400 seconds have passed, which gives MINUTES
// with 90.
Seen last_seen(double raw, int64_t now) {
    // Zero, negative and non-finite times mean an unknown visit and give the empty template, which
    // last_seen_text turns into an empty string.
    if (!std::isfinite(raw) || raw <= 0)
        return {};
    const double secs = raw > MS_FROM ? raw / 1000.0 : raw;
    // A time ahead of `now`, as from clocks that differ a little, counts as zero seconds ago and
    // so reads as online.
    const double ago = std::max(0.0, double(now) - std::floor(secs));
    // The limits are 10 minutes, 2 hours and 2 days. Minutes therefore run from 10 to 119, hours
    // from 2 to 47 and days from 2 up, so a number of 1 can't occur and the plural wording fits.
    if (ago < 600)
        return {ONLINE, 0};
    if (ago < 7200)
        return {MINUTES, int64_t(ago / 60)};
    if (ago < 172800)
        return {HOURS, int64_t(ago / 3600)};
    // The cap keeps the conversion to a whole number in range, however large `now` is.
    return {DAYS, int64_t(std::min(ago / 86400, 1e9))};
}

// Without a translator the English template is used. ONLINE has no place for a number and is
// returned without fill.
std::string last_seen_text(double raw, int64_t now, const reset_clock::Translate &tr) {
    const Seen seen = last_seen(raw, now);
    if (seen.pattern.empty())
        return "";
    const std::string pattern = tr ? tr(seen.pattern) : seen.pattern;
    return seen.pattern == ONLINE ? pattern : fill(pattern, {seen.n});
}

// The player's own row and the leader's row open the card for any viewer. The leader gets the menu
// on the others, a vice on plain members: a vice who taps another vice sees the card.
bool opens_menu(std::string_view viewer, std::string_view target, bool own) {
    if (own || target == "leader")
        return false;
    if (viewer == "leader")
        return true;
    return viewer == "vice" && target == "member";
}

// Expects that opens_menu has already said yes, for "kick" is added whatever the viewer's role. A
// leader on a vice gets demote, transfer, kick, profile, back; a vice on a member gets kick,
// profile, back.
std::vector<std::string> menu_actions(std::string_view viewer, std::string_view target) {
    std::vector<std::string> out;
    if (viewer == "leader") {
        if (target == "member")
            out.push_back("promote");
        if (target == "vice")
            out.push_back("demote");
        out.push_back("transfer");
    }
    out.push_back("kick");
    out.push_back("profile");
    out.push_back("back");
    return out;
}

// A leader alone gets rename and disband, a leader with others rename and leave, and other roles
// just leave. Disband and leave thus exclude each other.
std::vector<std::string> footer(std::string_view role, int64_t count) {
    std::vector<std::string> out;
    if (role == "leader") {
        out.push_back("rename");
        if (count <= 1)
            out.push_back("disband");
    }
    if (role != "leader" || count > 1)
        out.push_back("leave");
    return out;
}

// Lets code outside this unit open the menu without a tap on a row. It doesn't ask opens_menu, so
// the caller has to pass roles that fit.
void open_menu(ScreenHost &host, OnlineSocial &social, const std::string &target, const std::string &who,
               const std::string &trole, const std::string &role) {
    member_menu(host, social, target, who, trole, role);
}

// Draws the captions, the applications, the members and the footer, in that order. Applications
// share the members' list and stand above them.
void build_tab(ScreenHost &host, OnlineSocial &social, VBoxContainer &box, const Dict &guild,
               const std::string &role) {
    captions(host, box);
    auto *list = box.make_child<VBoxContainer>("GuildMembers");
    list->add_theme_constant_override("separation", 6);
    if (role == "leader" || role == "vice")
        for (const Value &v : json::list(guild, "applications"))
            if (v.is_object())
                application_row(host, social, *list, v.get_object());
    const int64_t now = social.now_s();
    // Places count just the entries that are records, in the order the guild view gives them;
    // nothing is sorted here.
    int place = 0;
    for (const Value &v : json::list(guild, "members"))
        if (v.is_object())
            member_row(host, social, *list, v.get_object(), ++place, role, now);

    // The guild's own counter decides the footer, not the number of rows drawn above.
    const int64_t count = bounded(guild, "count", 0, 1000);
    ScreenHost *h = &host;
    OnlineSocial *s = &social;
    std::vector<wk::ButtonSpec> buttons;
    for (const std::string &f : footer(role, count)) {
        if (f == "rename")
            buttons.push_back({"RENAME", [h, s] { rename_dialog(*h, *s); }, "GuildRename"});
        else if (f == "disband")
            buttons.push_back({"DISBAND",
                               [h, s] { confirm(*h, *s, "disband", "", ui_kit::tr_text(*h, ASK_DISBAND)); },
                               "GuildDisband"});
        else if (role == "leader")
            buttons.push_back({"LEAVE", [h] { info(*h, PASS_FIRST); }, "GuildLeave"});
        else
            buttons.push_back({"LEAVE",
                               [h, s] { confirm(*h, *s, "leave", "", ui_kit::tr_text(*h, ASK_LEAVE)); },
                               "GuildLeave"});
    }
    wk::action_row(host, box, buttons)->set_name("GuildMemberFooter");
}

} // namespace guild_members
