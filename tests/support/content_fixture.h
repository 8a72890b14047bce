#pragma once
// A packaged root written from Dicts, for content tests. Each fixture gets its own folder, because
// content documents are cached per root for the life of the process.

#include "base/files.h"
#include "base/json.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace fixture {

class Root {
public:
    Root();
    ~Root();
    Root(const Root &) = delete;
    Root &operator=(const Root &) = delete;

    // Packaged path -> document; `write` puts every one on disk (a null value leaves the file out,
    // a string value is written as raw text).
    std::map<std::string, Value> files;
    Dict &doc(const std::string &path);
    void write();
    // The read-only view over the written root.
    FileSystem &pack();

private:
    std::string dir_;
    std::unique_ptr<PackFileSystem> pack_;
};

// A root filled by `fill` on first use and kept for the whole run; its folder goes when the run ends
// (each call site's lambda has its own type, so each gets its own root).
template <typename Fill> Root &kept_root(Fill fill) {
    static Root root;
    static const bool filled = (fill(root), true);
    (void)filled;
    return root;
}

// The four-element rules used by most tests: fire > wind > earth > water > fire, 1.3 / 0.7 / 1.0.
Dict element_rules();

// A content column of `n` numbers growing geometrically: first, first·growth, first·growth², …
List column(int n, double first, double growth);

// One stage record of the minimal catalogue: terminal by cadence, one wave of three `enemy_a`.
Dict stage_row(int number);

// A valid catalogue of `stages` stages over published regions, one enemy, one boss with its loot,
// one rare item, one skill with its catalogue row, the root class and the element rules.
void minimal_content(Root &root, int stages = 20);

// The fixture offer catalogue (tests/fixtures/economy/offers_v1.json) as written, for a root's
// `data/economy/offers_v1.json`.
inline constexpr std::string_view OFFERS_PATH = "data/economy/offers_v1.json";
std::string fixture_offers_text();

// The adventure's documents with the fixed rules: nine chapters, the entry rules, the mine's rules and
// twelve mine areas (area n pays n-fold; areas 5 and 10 are boss areas).
void adventure_content(Root &root);

// Two hunt regions over `enemy_a` and `boss_a`, opening at stages 5 and 8, with two hunts and one.
Dict wanted_rules();

// Three grades in every lore chain over `boss_a`: needs 10, 20, 30; Deathblow cap 100 + 10 and 5 steps.
Dict lore_rules();

} // namespace fixture
