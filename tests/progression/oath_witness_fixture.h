#pragma once
// A game over the small economy catalogue (40 stages) with the shipped oath companion document and
// pictures of the sizes her art gate asks for, saves on and synchronous; and small readers of the save
// written to disk.

#include "companions/oath_companions.h"
#include "companions/witness_support.h"
#include "economy/economy_fixture.h"
#include "game/game_state.h"

#include <functional>
#include <memory>
#include <string>

namespace oath_witness_test {

using Op = FaultyFileSystem::Op;

// The header of a PNG of that size: all the art gate reads.
inline std::string png_header(uint32_t w, uint32_t h) {
    std::string out("\x89PNG\r\n\x1a\n", 8);
    out += std::string("\0\0\0\x0d", 4) + "IHDR";
    for (uint32_t v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8)
            out += char((v >> shift) & 0xff);
    out += std::string("\x08\x06\0\0\0", 5);
    return out;
}

inline Dict shipped_oath() {
    return test_support::shipped_document(std::string(oath_companions::PATH)).as_object();
}

// Her three pictures at their sizes, at the paths `doc` names.
inline void put_art(fixture::Root &root, const Dict &doc) {
    root.files[std::string(json::text(doc, "portrait_path"))] = png_header(64, 64);
    root.files[std::string(json::text(doc, "character_path"))] = png_header(368, 92);
    root.files[std::string(json::text(doc, "skill_icon_path"))] = png_header(32, 32);
}

struct OathGame {
    using Edit = std::function<void(Dict &doc, fixture::Root &root)>;
    explicit OathGame(Edit edit = nullptr)
        : economy(false, [edit](fixture::Root &root) {
              Dict doc = shipped_oath();
              put_art(root, doc);
              if (edit)
                  edit(doc, root);
              root.files[std::string(oath_companions::PATH)] = doc;
          }) {
        game = economy.make();
        g().save_game();
    }
    GameState &g() { return *game; }
    OathCompanions &oath() { return g().part<OathCompanions>(); }
    int64_t published() const { return game->data()->max_stage(); }
    int64_t revision() { return json::whole(oath().snapshot(g().state(), published()), "revision"); }
    void clear(int64_t stage) { g().state().list_mut("first_clears").emplace_back(stage); }
    void owned(int64_t rank) {
        g().state()["oath_companions"] =
            Dict{{"version", 1}, {"revision", 0}, {"owned", true}, {"equipped", false}, {"rank", rank}};
    }
    void fail_saves() {
        economy.f->faulty.fail_on(Op::Write, std::string(GameState::SAVE_FILE_NAME) + ".tmp");
    }
    std::string printed() const { return json::print_sorted(game->state().view()).text; }
    // The generation of the save on disk: one more for every save written.
    int64_t saves() { return test_support::generation_of(economy.f->disk, GameState::SAVE_FILE_NAME); }
    Dict saved_state() {
        const std::optional<std::string> text = economy.f->disk.read_text(GameState::SAVE_FILE_NAME);
        const json::Parsed env = text ? json::parse(*text) : json::Parsed{};
        if (!env.ok() || !env.value.is_object())
            return {};
        const json::Parsed payload = json::parse_object(json::text(env.value.get_object(), "payload"));
        return payload.ok() && payload.value.is_object() ? payload.value.get_object() : Dict{};
    }
    int64_t saved_last_seen() { return json::whole(saved_state(), "last_seen", -1); }

    economy_test::EconomyGame economy;
    std::unique_ptr<GameState> game;
};

} // namespace oath_witness_test
