// One frame of the online social node at its five-second poll, with a full list of remembered server
// mail ids and twenty broadcasts held, and the battle multiplier over those broadcasts.

#include "cloud/server_mail.h"
#include "cloud/social_fixture.h"

#include <benchmark/benchmark.h>

using namespace social_test;

namespace {

void online_social_fill(Device &d) {
    d.state = hero();
    List ids;
    for (int i = 0; i < 200; ++i)
        ids.emplace_back("m" + std::to_string(i));
    json::rec_mut(d.state, "mailbox") =
        Dict{{"version", 1},         {"seq", 0},     {"growth", List{}}, {"mails", List{}},
             {"signin_bonus", true}, {"server", ids}};
    ServerStore &s = d.world->server->store();
    for (int i = 0; i < 20; ++i)
        s.put("broadcasts/b" + std::to_string(i),
              Dict{{"start", T0 - 60},
                   {"end", T0 + 3600 + i},
                   {"title", Dict{{"en", "Event"}}},
                   {"buff", Dict{{"kind", "battle"}, {"mult", 1.05}, {"from", T0 - 60}, {"to", T0 + 3600}}}});
}

void BM_SocialPollTick(benchmark::State &state) {
    World w;
    Device d(w);
    online_social_fill(d);
    d.start();
    d.social().choose_name("Ashwalker", true, [](const Dict &) {});
    for (auto _ : state)
        d.node->tick(OnlineSocial::POLL_S);
    state.counters["broadcasts"] = double(d.shelf.fetched().size());
}
BENCHMARK(BM_SocialPollTick);

void BM_BroadcastMultiplier(benchmark::State &state) {
    World w;
    Device d(w);
    online_social_fill(d);
    d.start();
    int64_t second = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(d.shelf.mult(double(T0), ++second));
}
BENCHMARK(BM_BroadcastMultiplier);

} // namespace
