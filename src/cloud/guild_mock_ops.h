#pragma once
// Inside the emulated "guild" function: what one op works on, shared by the membership ops
// (`guild_mock.cpp`) and the weekly ops (`guild_mock_week.cpp`). Nothing else includes it.

#include "base/json.h"
#include "cloud/server_store.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace guild_mock::ops {

std::string user_path(std::string_view uid);
std::string member_path(std::string_view uid);
std::string state_path(std::string_view uid);
std::string note_path(std::string_view uid);
std::string guild_path(std::string_view gid);

// One op of one caller. The store is read afresh on every attempt of the transaction, so the op
// derives everything from what it reads.
struct Call {
    Call(ServerStore &store, std::string caller, double now, const Dict &request);

    ServerStore &s;
    std::string uid;
    double t = 0;
    int64_t secs = 0;
    std::string today, week;
    std::string name; // the caller's online name
    bool beast_on = false;
    const Dict &data;

    Dict state;  // users/<uid>/server/state
    Dict member; // users/<uid>/server/guild, as this op leaves it
    // The caller's guild, for the ops that need membership.
    std::string gid;
    Dict guild;
    std::string role;
    int level = 1;

    // The answer's fields, or the refusal's reason.
    Dict answer;
    std::string refusal;

    bool refuse(std::string_view why) {
        refusal = std::string(why);
        return false;
    }
    // Reads a document: the record, or an empty one when there is none; false when the store failed.
    bool read(std::string_view path, Dict &out, bool *found = nullptr);
    bool has_baseline() const;
    bool save_member() { return s.put(member_path(uid), member); }
    bool save_guild() { return s.put(guild_path(gid), guild); }
};

// The caller's member entry in the guild, made when missing.
Dict &own_entry(Call &c);
// Adds contribution to a member entry and marks the member as seen.
void add_contribution(Dict &entry, std::string_view day, int64_t amount, double t);
// Appends a diamond spend to the member record, keeping the last `SPENT_KEEP`.
void record_spend(Dict &member, double t, int64_t amount, std::string_view what);
// Whether `at` lies less than `span` seconds before `t`.
bool younger(double at, double t, int64_t span);
// A guild's stored member count, not below 0.
int64_t count_of(const Dict &guild);
// Applications of a guild (uid -> application) or of a member (gid -> time) still open at `t`.
Dict live_applications(const Dict &applications, double t);
Dict live_applied(const Dict &applied, double t);
bool is_officer(std::string_view role);
// A gain record as answers carry it.
Dict gain_record(int64_t exp, int64_t contribution, int64_t coins, int64_t beast);

// The weekly ops; each returns true to commit.
bool checkin(Call &c);
bool donate(Call &c);
bool buy(Call &c);
bool boss_start(Call &c);
bool boss_finish(Call &c);

} // namespace guild_mock::ops
