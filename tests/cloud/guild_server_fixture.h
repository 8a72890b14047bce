#pragma once
// The emulated server's guild function on every store engine: players with online names and save
// baselines, the guild calls as the device sends them, and the picture a refusal must leave alone.

#include "cloud/guild_mock.h"
#include "cloud/server_emulation.h"
#include "cloud/social_rules.h"
#include "support/emulated_device.h"
#include "support/store_engines.h"
#include "support/store_picture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

// Wednesday 4 March 2026, 12:00 UTC (15:00 in UTC+3), inside week 2026-W10.
inline constexpr int64_t GS_NOW = 1772625600;
// Sunday 8 March 2026, 21:00 UTC: the UTC+3 week and day turn.
inline constexpr int64_t GS_WEEK_TURN = 1773003600;
// 21:00 UTC of the 4th: the next UTC+3 day.
inline constexpr int64_t GS_NEXT_DAY = 1772658000;

// Public: the scenario helpers of the suites drive it from outside.
template <typename Engine> class GuildServer : public ::testing::Test {
public:
    void SetUp() override {
        DRAVIK_SKIP_UNAVAILABLE_ENGINE(engine);
        std::unique_ptr<ServerStore> store = engine.open();
        ASSERT_TRUE(store);
        server = std::make_shared<EmulatedServer>(std::move(store));
        set_now(GS_NOW);
        put("config/app", Dict{{"guild", true}, {"guild_beast", true}});
    }

    // A signed-in player; `name` "" leaves the account without an online name, `rank` < 0 without a
    // baseline.
    test_support::EmulatedDevice &player(std::string_view uid, std::string_view name = "", int64_t rank = 3,
                                         int64_t diamonds = 50000, int64_t stage = 120) {
        auto d = std::make_unique<test_support::EmulatedDevice>(server, clock);
        d->sign_in_as(uid);
        const std::string shown = name.empty() ? "" : std::string(name);
        if (!shown.empty())
            put("users/" + std::string(uid), Dict{{"profile", Dict{{"name", shown}}}});
        if (rank >= 0)
            baseline(uid, rank, diamonds, stage, 1.0);
        devices.push_back(std::move(d));
        return *devices.back();
    }
    void baseline(std::string_view uid, int64_t rank, int64_t diamonds, int64_t stage, double at) {
        Dict state = store().get("users/" + std::string(uid) + "/server/state").value_or(Dict{});
        state["baseline"] =
            Dict{{"stage", stage}, {"rank", rank}, {"wallets", Dict{{"diamond", diamonds}}}, {"at", at}};
        put("users/" + std::string(uid) + "/server/state", state);
    }

    Dict call(test_support::EmulatedDevice &d, std::string_view op, Dict data = {}) {
        data["op"] = op;
        return d.op("call", Dict{{"name", "guild"}, {"data", data}});
    }
    // The answer, failing the case when the call was refused.
    Dict ok(test_support::EmulatedDevice &d, std::string_view op, const Dict &data = {}) {
        const Dict reply = call(d, op, data);
        const Dict &answer = json::rec(reply, "data");
        EXPECT_TRUE(json::flag(reply, "ok") && json::flag(answer, "ok"))
            << op << ": " << json::print(Value(reply)).text;
        return answer;
    }
    // The refusal's reason; a refusal must leave the whole store as it was.
    std::string why(test_support::EmulatedDevice &d, std::string_view op, const Dict &data = {}) {
        const Dict before = picture();
        const Dict reply = call(d, op, data);
        const Dict &answer = json::rec(reply, "data");
        EXPECT_TRUE(json::flag(reply, "ok")) << op << ": " << json::print(Value(reply)).text;
        EXPECT_FALSE(json::flag(answer, "ok", true)) << op << " was not refused";
        EXPECT_EQ(picture(), before) << op << " was refused but changed the store";
        return json::text(answer, "reason");
    }
    // A whole call turned away: its functions code.
    std::string rejected(test_support::EmulatedDevice &d, std::string_view op, const Dict &data = {}) {
        const Dict reply = call(d, op, data);
        EXPECT_FALSE(json::flag(reply, "ok", true)) << op;
        return json::text(reply, "functions_code");
    }

    // Founds a guild led by `d`.
    std::string found(test_support::EmulatedDevice &d, std::string_view name) {
        return json::text(ok(d, "create", Dict{{"name", name}}), "gid");
    }
    // `d` applies and `officer` accepts.
    void join(test_support::EmulatedDevice &officer, test_support::EmulatedDevice &d, std::string_view gid) {
        ok(d, "apply", Dict{{"gid", gid}});
        ok(officer, "accept", Dict{{"uid", d.mock.uid}});
    }
    // Writes a member straight into a guild, as if accepted long ago.
    void seat(std::string_view gid, std::string_view uid, std::string_view role = "member") {
        Dict guild = doc("guilds/" + std::string(gid));
        json::rec_mut(guild, "members")[uid] =
            Dict{{"name", "Seat_" + std::string(uid)}, {"role", role}, {"joined_at", 0.0}, {"contrib", 0}};
        guild["count"] = json::whole(guild, "count", 0) + 1;
        put("guilds/" + std::string(gid), guild);
        put(member_path(uid), Dict{{"gid", gid}, {"role", role}, {"first_coins", true}});
    }

    static std::string member_path(std::string_view uid) {
        return "users/" + std::string(uid) + "/server/guild";
    }
    Dict member(std::string_view uid) { return doc(member_path(uid)); }
    Dict guild(std::string_view gid) { return doc("guilds/" + std::string(gid)); }
    Dict doc(const std::string &path) { return store().get(path).value_or(Dict{}); }
    bool has(const std::string &path) { return store().get(path).has_value(); }
    void edit(const std::string &path, std::string_view key, Value v) {
        Dict d = doc(path);
        d[key] = std::move(v);
        put(path, d);
    }

    ServerStore &store() { return server->store(); }
    void put(const std::string &path, const Dict &d) { ASSERT_TRUE(store().put(path, d)) << path; }
    void set_now(double t) {
        now_ = t;
        ASSERT_TRUE(store().set_key("clock", Value(t)));
    }
    void advance(double s) { set_now(now_ + s); }
    double now() const { return now_; }

    // Everything the accounts of the suite can reach, the guild weeks of the suite included.
    Dict picture() {
        std::vector<std::string> uids;
        for (const auto &d : devices)
            uids.push_back(d->mock.uid);
        Dict p = test_support::store_picture(store(), test_support::StoreScope{uids, {}, {}});
        for (std::string_view week : {"2026-W09", "2026-W10", "2026-W11", "2026-W12"})
            for (Dict row : store().rows("guild_boss/" + std::string(week) + "/guilds")) {
                const std::string id = json::text(row, "_id");
                p["guild_boss/" + std::string(week) + "/" + id] = std::move(row);
            }
        for (Dict row : store().rows("guild_runs"))
            p["guild_runs/" + json::text(row, "_id")] = std::move(row);
        for (std::string_view key :
             {guild_mock::GUILD_LOG, guild_mock::GUILD_OPEN_WEEKS, guild_mock::GUILD_BOSS_HP})
            if (std::optional<Value> v = store().key(key))
                p["key:" + std::string(key)] = *v;
        return p;
    }

    Engine engine;
    ManualClock clock;
    std::shared_ptr<EmulatedServer> server;
    std::vector<std::unique_ptr<test_support::EmulatedDevice>> devices;
    double now_ = GS_NOW;
};
