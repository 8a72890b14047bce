#pragma once
// A signed-in device whose server turns guilds on, with the server's "guild" function played by a
// script on its transport: every call is recorded; an op with a scripted answer gets it at once, any
// other waits until the test answers it. Every other op goes to the emulation.

#include "cloud/guild_client.h"
#include "cloud/server_functions.h"
#include "cloud/social_rules.h"
#include "social_fixture.h"

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace guild_test {

using social_test::Device;
using social_test::Relay;
using social_test::World;

// The guild function's stand-in.
struct GuildScript {
    struct Call {
        Dict data;
        cloud_backend::OpCallback answer;
    };
    std::map<std::string, Dict> replies;
    std::vector<Dict> sent;
    std::deque<Call> held;
    // Other ops to answer here instead of the emulation, by op name.
    std::map<std::string, std::function<void(const Dict &, cloud_backend::OpCallback)>> other;

    std::vector<Dict> sent_of(std::string_view op) const {
        std::vector<Dict> out;
        for (const Dict &d : sent)
            if (json::text(d, "op") == op)
                out.push_back(d);
        return out;
    }
};

inline Dict guild_answer(const Dict &data) {
    return Dict{{"ok", true}, {"data", data}};
}

class GuildRelay : public Relay {
public:
    GuildRelay(std::unique_ptr<Mock> inner, GuildScript &script) : Relay(std::move(inner)), script_(script) {}
    // As a phone's transport: the node asks the server for a session, and so for its switches.
    std::string backend_name() const override { return "android"; }
    void op(std::string_view name, const Dict &args, cloud_backend::OpCallback callback) override {
        if (name == "call" && json::text(args, "name") == "guild") {
            const Dict data = json::rec(args, "data");
            script_.sent.push_back(data);
            const auto reply = script_.replies.find(json::text(data, "op"));
            if (reply == script_.replies.end())
                return script_.held.push_back({data, std::move(callback)});
            return callback(reply->second);
        }
        if (const auto other = script_.other.find(std::string(name)); other != script_.other.end())
            return other->second(args, std::move(callback));
        Relay::op(name, args, std::move(callback));
    }

private:
    GuildScript &script_;
};

// Diamond spends as the wallet poll would hear them, with the number of saves made before each.
struct SpendLog : game_analytics::Recorder {
    const Device *device = nullptr;
    struct Spend {
        std::string system;
        int64_t amount;
        int saves_before;
    };
    std::vector<Spend> spends;
    void earn(std::string_view, int64_t, std::string_view) override {}
    void offline_claimed(int64_t, int64_t) override {}
    void spend(std::string_view system, int64_t amount) override {
        spends.push_back({std::string(system), amount, device->saves});
    }
};

inline const Dict IN_GUILD = json::parse_object(R"({"ok": true,
    "guild": {"id": "g1", "name": "Iron Wolves", "beast": {"bonus": 2.5}},
    "me": {"role": "member", "contribution": 40},
    "boss": {"hp": 1000}})")
                                 .value.get_object();

// A device of `account` whose server turns guilds (and the guild beast) on.
struct GuildDevice {
    World &world;
    GuildScript script;
    Device device;
    game_analytics::Analytics channel;
    SpendLog spends;
    std::vector<std::string> channels;
    std::vector<Dict> histories;
    int recalculations = 0;
    Dict fighter = Dict{{"power", 1234}};

    explicit GuildDevice(World &w, bool beast = true, std::string account = server_emulation::DEFAULT_ACCOUNT)
        : world(w), device(w, std::move(account)) {
        w.server->store().put(server_functions::APP_CONFIG, Dict{{"guild", true}, {"guild_beast", beast}});
        device.state = social_test::hero();
        spends.device = &device;
        channel.set_recorder(&spends);
        script.replies["get"] = guild_answer(IN_GUILD);
    }

    // Device::start, over the scripted relay, with the game's guild parts and analytics.
    void start() {
        cloud_meta::Meta meta;
        meta.signed_in_before = true;
        meta.account_used = true;
        cloud_meta::save(device.files, cloud_meta::FILE_NAME, meta);
        auto made = std::make_unique<Mock>(world.server, world.clock);
        device.mock = made.get();
        device.mock->account = device.account;
        auto relayed = std::make_unique<GuildRelay>(std::move(made), script);
        device.relay = relayed.get();
        device.node = std::make_unique<CloudSync>(std::move(relayed));
        CloudSync::Setup s;
        s.game = device.link();
        s.game.analytics = &channel;
        s.game.social.guild.fighter = [this] { return fighter; };
        s.game.social.guild.recalculate = [this] { ++recalculations; };
        s.files = &device.files;
        s.clock = &world.clock;
        // The chat's side: the channel it listens to and the history it merges.
        guild().set_guild_channel = [this](const std::string &c) { channels.push_back(c); };
        guild().on_chat = [this](const Dict &update) { histories.push_back(update); };
        device.node->setup(std::move(s));
    }
    guild_client::Client &guild() { return device.social().guild(); }
    int64_t wallet() const { return json::whole(json::rec(device.state, "wallets"), "diamond", -1); }
    std::string week() const { return social_rules::istanbul_week(device.now()); }
    void sign_in_as(std::string account) {
        device.node->sign_out();
        device.mock->account = std::move(account);
        device.node->sign_in();
        device.run(1.0);
    }
};

} // namespace guild_test
