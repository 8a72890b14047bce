#pragma once
// A save-shaped JSON document of about 500 KB printed, for the benchmarks of printing, parsing,
// digests and compression.

#include "base/json.h"
#include "base/rng.h"

#include <cstdint>
#include <string>

namespace bench_document {

// A fixed generator, so every run measures the same document.
struct Stream {
    Rng rng{0x9E3779B97F4A7C15ull};
    uint64_t next() { return rng.next_u64(); }
    double real() { return double(next() % 1000000) / 997.0; }
};

// Shaped like a late-game save: wallets, a large inventory of item records with real-valued stats,
// skill and feature records, a log of recent events; about 500 KB printed.
inline Value make_document() {
    Stream r;
    Dict save;
    Dict &state = json::rec_mut(save, "state");
    state["name"] = "Mira \xc3\xa9 \xe2\x9a\x94";
    state["level"] = 417;
    state["gold"] = 3.1415926535e214;
    state["highest_stage"] = 1260;
    Dict &wallets = json::rec_mut(state, "wallets");
    for (const char *k : {"diamond", "tickets", "keys", "chaos", "salt", "sigils", "splinters"})
        wallets[k] = int64_t(r.next() % 1000000000000ull);
    List &inventory = json::list_mut(state, "inventory");
    for (int i = 0; i < 1900; ++i) {
        Dict item;
        item["uid"] = "i" + std::to_string(i + 1);
        item["id"] = "item_" + std::to_string(r.next() % 400);
        item["level"] = int64_t(r.next() % 300);
        item["grade"] = int64_t(r.next() % 7);
        item["locked"] = r.next() % 5 == 0;
        Dict &stats = json::rec_mut(item, "stats");
        for (const char *k : {"atk", "hp", "crit", "haste", "pierce"})
            stats[k] = r.real();
        List &sockets = json::list_mut(item, "sockets");
        for (int s = 0; s < 3; ++s)
            sockets.push_back(r.next() % 2 ? Value("rune_" + std::to_string(r.next() % 40)) : Value(nullptr));
        inventory.push_back(std::move(item));
    }
    Dict &skills = json::rec_mut(state, "skills");
    for (int i = 0; i < 300; ++i) {
        Dict &s = json::rec_mut(skills, "skill_" + std::to_string(i));
        s["rank"] = int64_t(r.next() % 50);
        s["cards"] = int64_t(r.next() % 5000);
        s["mastery"] = r.real();
    }
    List &events = json::list_mut(save, "recent");
    for (int i = 0; i < 600; ++i) {
        Dict e;
        e["kind"] = "loot";
        e["text"] = "Stage " + std::to_string(r.next() % 1260) + " cleared \xc2\xb7 +" +
                    std::to_string(r.next() % 100000) + " Gold\n";
        e["t"] = int64_t(1700000000 + r.next() % 10000000);
        events.push_back(std::move(e));
    }
    return save;
}

inline const Value &document() {
    static const Value doc = make_document();
    return doc;
}

inline const std::string &document_text() {
    static const std::string text = json::print_sorted(document()).text;
    return text;
}

} // namespace bench_document
