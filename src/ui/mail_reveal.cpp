/*
 * Claims all mails at once and shows what they paid. `claim_all` runs the claim, plays a cue,
 * reopens the caller's window and, on success, turns the paid mails into reveal rows, each with an
 * icon from `icon_path`.
 */
#include "ui/mail_reveal.h"

#include "base/files.h"
#include "game/game_state.h"
#include "shop/mailbox.h"
#include "shop/offers.h"
#include "ui/claim_reveal.h"
#include "ui/host_feedback.h"
#include "ui/host_session.h"
#include "ui/screen_host.h"

namespace mail_reveal {

namespace {

// The mails of a claim-all result's `mails`.
std::vector<Dict> paid_mails(const Dict &result) {
    // Holds copies of the mails; entries that are not objects are skipped.
    std::vector<Dict> paid;
    for (const Value &m : json::list(result, "mails"))
        if (const Dict *d = m.if_object())
            paid.push_back(*d);
    return paid;
}

} // namespace

std::string icon_path(ScreenHost &host, const Dict &mail) {
    const std::string wallet = json::text(mail, "wallet");
    // Plain currency takes a fixed icon; a mail that also carries an item goes through the lookup
    // below.
    if ((wallet == "diamond" || wallet == "hollow_jade") && !mail.contains("item"))
        return std::string(wallet == "diamond" ? offers::DIAMOND_ICON : offers::icon_of("hollow_jade"));
    Dict row{{"type", wallet}};
    if (const Value *item = mail.if_contains("item"); item && item->is_string())
        row["item"] = *item;
    const std::string path = offers::reward_icon(host.session().game(), row);
    FileSystem *pack = host.session().services().pack;
    // The diamond icon stands in for a file the pack lacks; with no pack the path is returned
    // unchecked.
    return pack && !pack->exists(path) ? std::string(offers::DIAMOND_ICON) : path;
}

void show(ScreenHost &host, const std::vector<Dict> &paid, const std::string &name) {
    List rows;
    for (const Dict &mail : paid)
        rows.emplace_back(Dict{{"type", json::text(mail, "wallet")},
                               {"item", json::text(mail, "item")},
                               {"amount", double(json::whole(mail, "amount", 0))},
                               {"icon", icon_path(host, mail)}});
    claim_reveal::show(host, name, std::move(rows));
}

void claim_all(ScreenHost &host, const std::string &name, const std::function<void(ScreenHost &)> &reopen) {
    GameState *game = host.session().game();
    if (!game)
        return;
    const Dict result = mailbox::claim_all(*game);
    const bool ok = json::flag(result, "ok");
    host.feedback().play_ui_cue(ok ? "reward" : "error");
    // Runs after a failed claim too, and before the reveal, so the reveal opens after the rebuilt
    // window.
    reopen(host);
    if (ok)
        show(host, paid_mails(result), name);
}

} // namespace mail_reveal
