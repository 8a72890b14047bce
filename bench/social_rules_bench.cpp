// The chat filter on a full chat line of mixed scripts, and the league table of a full group: both run
// on every received message or league view.

#include "base/unicode.h"
#include "cloud/social_rules.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string mixed_line() {
    // Latin, Turkish, Cyrillic, Greek, CJK and Thai words, spread letters and digits.
    const char *parts[] = {"Hello wardens ", "şövalye geldi ",  "привет всем ",
                           "καλημέρα ",      "今日は良い天気 ", "สวัสดี ",
                           "g o o d ",       "run 3 7 9 ",      "ember_gate! "};
    std::string line;
    while (utf8_length(line) < social_rules::CHAT_MAX)
        for (const char *p : parts)
            line += p;
    return truncate_chars(line, social_rules::CHAT_MAX);
}

void BM_FilterTextMixedScripts(benchmark::State &state) {
    const std::string line = mixed_line();
    for (auto _ : state)
        benchmark::DoNotOptimize(social_rules::filter_text(line));
}
BENCHMARK(BM_FilterTextMixedScripts);

void BM_LeagueTableThirtySeats(benchmark::State &state) {
    List seats, finals;
    for (int i = 0; i < 12; ++i) {
        Dict seat;
        seat["_id"] = "uid_" + std::to_string(i);
        seat["name"] = "Warden" + std::to_string(i);
        seat["tier"] = "silver";
        seat["points"] = (i * 7919) % 5000;
        seats.push_back(std::move(seat));
    }
    for (int i = 0; i < 30; ++i)
        finals.push_back(800 + i * 97);
    for (auto _ : state)
        benchmark::DoNotOptimize(social_rules::league_table(seats, finals, 0.6));
}
BENCHMARK(BM_LeagueTableThirtySeats);

} // namespace
