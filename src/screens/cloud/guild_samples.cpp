// The guild window's samples: guilds written into the emulated store, the session's guild switches
// on, and the window opened over them. Only the emulated server is ever seeded.

#include "base/ascii_case.h"
#include "cloud/cloud_sync.h"
#include "cloud/guild_rules.h"
#include "cloud/online_social.h"
#include "cloud/server_emulation.h"
#include "cloud/server_store.h"
#include "screens/cloud/guild_members.h"
#include "screens/cloud/guild_ui.h"
#include "screens/cloud/guild_ui_kit.h"
#include "screens/cloud/leaderboard_ui.h"

#include <string>

namespace guild_ui {

namespace {

// The ten names become the guilds GS10 to GS19. The player's sample guild is GS00, so the two sets
// can't collide.
constexpr const char *SAMPLE_NAMES[] = {"Ashen Vow",  "Bellwardens", "Cinder Pact", "Duskmarch",
                                        "Emberwatch", "Frostgild",   "Gloam Hand",  "Hollowkeep",
                                        "Ironbough",  "Jade Lantern"};
constexpr const char *MEMBER_NAMES[] = {"Korvel", "Ilsabet", "Draumir", "Senna",   "Tovik", "Maelis",
                                        "Orrin",  "Yselde",  "Brannoc", "Ashwren", "Veyra", "Neral",
                                        "Quill",  "Rhosyn",  "Talven",  "Ulric",   "Wenna", "Corrin"};

// `store` is set last, once the sample is ready to be written, and callers test just that pointer.
// `social` can be set while `store` is still null.
struct Seeded {
    OnlineSocial *social = nullptr;
    ServerStore *store = nullptr;
    double now = 0;
};

// Readies the session and the guild list shared by the samples. It must run before seed_own or
// seed_none, which use its store and its time.
Seeded seeded(ScreenHost &host) {
    Seeded out;
    out.social = leaderboard_ui::sample_social(host);
    CloudSync *sync = out.social ? out.social->sync() : nullptr;
    // The cast succeeds for the emulated server alone. With another backend `store` stays null,
    // and the callers write nothing.
    auto *mock = sync ? dynamic_cast<Mock *>(sync->backend()) : nullptr;
    if (!mock || !out.social->signed_in())
        return out;
    // The switches are copied, two are turned on and the whole set is put back, so the other
    // features keep their state.
    Dict features = sync->features();
    features["guild"] = true;
    features["guild_beast"] = true;
    sync->set_features(features);
    out.store = &mock->store();
    out.now = mock->now();
    for (size_t i = 0; i < std::size(SAMPLE_NAMES); ++i) {
        const std::string gid = "GS" + std::to_string(10 + i);
        // A guild that already exists is left as it is, so opening a sample again keeps what was
        // changed in it.
        if (out.store->get("guilds/" + gid))
            continue;
        // Gives 3 to 7 members: guild 7 gets 3 + 7 % 5 = 5. The first of them is the leader.
        const int64_t count = 3 + int64_t(i % 5);
        Dict members;
        for (int64_t m = 0; m < count; ++m)
            members["gs" + std::to_string(i) + "m" + std::to_string(m)] =
                Dict{{"name", MEMBER_NAMES[(i + size_t(m)) % std::size(MEMBER_NAMES)]},
                     {"role", m == 0 ? "leader" : "member"},
                     {"contrib", 900 - m * 60},
                     {"power", double(40000 - m * 1500)},
                     {"stage", 180 - m * 4},
                     {"rank", 6 - m % 4},
                     {"last_seen", out.now - double(m) * 5000}};
        const std::string name = SAMPLE_NAMES[i];
        // Falls from 60000 for the first guild to 15000 for the tenth, which spreads the guilds
        // over different amounts of EXP.
        const double exp = double(60000 - int64_t(i) * 5000);
        // The third guild is full, so the list shows its red chip and a shut JOIN.
        const int64_t shown = i == 2 ? guild_rules::cap_of(guild_rules::level_of(exp).level) : count;
        // Odd guilds carry a notice and even ones none, so the list shows rows with and without
        // the second line. The stored count of the third guild is larger than the five members
        // written for it.
        out.store->put("guilds/" + gid, Dict{{"name", name},
                                             {"name_lower", ascii_case::lower(name)},
                                             {"exp", exp},
                                             {"notice", i % 2 ? "Daily check-ins, friendly and active." : ""},
                                             {"leader", "gs" + std::to_string(i) + "m0"},
                                             {"count", shown},
                                             {"beast_exp", 0},
                                             {"members", members}});
    }
    return out;
}

// The player leads a full guild of level 17 (20 members) with two applications waiting.
void seed_own(const Seeded &s) {
    const std::string me = s.social->uid();
    const std::string gid = "GS00";
    Dict members;
    members[me] = Dict{{"name", s.social->current_name()},
                       {"role", "leader"},
                       {"contrib", 2400},
                       {"last_seen", s.now},
                       {"stage", 210},
                       {"rank", 5}};
    const double exp = 700000;
    const int cap = guild_rules::cap_of(guild_rules::level_of(exp).level);
    // Starts at 1 because the player already holds one place, which makes `cap` members in all.
    // Members 1 and 2 are vices.
    for (int m = 1; m < cap; ++m)
        members["gs0m" + std::to_string(m)] =
            Dict{{"name", MEMBER_NAMES[size_t(m) % std::size(MEMBER_NAMES)]},
                 {"role", m <= 2 ? "vice" : "member"},
                 {"contrib", 2000 - m * 90},
                 {"last_seen", s.now - double(m * m) * 700},
                 {"stage", 200 - m * 3},
                 {"rank", m % 7}};
    // Written without a look at what is there, so each call puts this guild back to its starting
    // state, unlike the guilds made in seeded.
    s.store->put(
        "guilds/" + gid,
        Dict{{"name", "Emberhold"},
             {"name_lower", "emberhold"},
             {"exp", 176000},
             {"notice", "Boss at reset, donate when you can."},
             {"leader", me},
             {"count", cap},
             {"beast_exp", 42000},
             {"members", members},
             {"applications", Dict{{"gsapp1", Dict{{"name", "Rhosyn"}, {"stage", 88}, {"at", s.now}}},
                                   {"gsapp2", Dict{{"name", "Talven"}, {"stage", 64}, {"at", s.now}}}}}});
    // The player's own record must name the same guild and role as the guild's member entry. It is
    // read first, so its other fields survive.
    Dict member = s.store->get("users/" + me + "/server/guild").value_or(Dict{});
    member["gid"] = gid;
    member["role"] = "leader";
    member["coins"] = 12840;
    s.store->put("users/" + me + "/server/guild", member);
}

// Takes the player out of a guild by changing the player's own record alone. A guild written
// earlier by seed_own stays in the store with its members.
void seed_none(const Seeded &s) {
    const std::string path = "users/" + s.social->uid() + "/server/guild";
    Dict member = s.store->get(path).value_or(Dict{});
    member["gid"] = "";
    member["role"] = "";
    member["left_at"] = 0;
    s.store->put(path, member);
}

} // namespace

void show_list_sample(ScreenHost &host) {
    const Seeded s = seeded(host);
    if (s.store)
        seed_none(s);
    // With the list and the query both empty, list_wanted is true and the window asks for the
    // unfiltered guild list.
    held(host).list = Dict{};
    held(host).query.clear();
    show(host, true);
}

void show_hall_sample(ScreenHost &host) {
    const Seeded s = seeded(host);
    if (s.store)
        seed_own(s);
    // Tab 0 is MEMBERS. The refresh is needed because a view held from before doesn't contain what
    // was just seeded.
    held(host).tab = 0;
    show(host, true);
}

// Opens the hall first and then the member menu over it. The menu is for member 3, the first plain
// member after the two vices, seen by a leader, so it offers MAKE VICE, MAKE LEADER and REMOVE.
void show_members_sample(ScreenHost &host) {
    show_hall_sample(host);
    // Without an open guild window the menu is skipped. Once the menu has replaced the window, the
    // answer to the hall's refresh finds its box gone and doesn't draw over the menu.
    if (OnlineSocial *social = leaderboard_ui::sample_social(host); social && open_box(host))
        guild_members::open_menu(host, *social, "gs0m3", MEMBER_NAMES[3], "member", "leader");
}

} // namespace guild_ui
