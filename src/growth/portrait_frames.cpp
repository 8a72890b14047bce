/*
 * Reads the bought and worn frames out of the saved player profile, and changes them by editing
 * the live state, saving, and undoing the edit when the save fails. Stored ids are looked up in
 * the frame table first, so one the table does not hold is dropped instead of shown. The worn and
 * choices queries share a template each, where the owner passed in picks the ownership rule: a
 * bare state knows purchases only, the game also asks the cloud account. Buying does not put a
 * frame on; `wear` is a separate step that checks ownership again.
 */
#include "growth/portrait_frames.h"

#include "base/find_row.h"

#include "game/game_state.h"
#include "save/game_saver.h"

#include <algorithm>

namespace portrait_frames {

namespace {

const Frame *frame_of(std::string_view id) {
    return find_row::where(FRAMES, &Frame::id, id);
}

Dict frame_answer(bool ok, std::string message) {
    return Dict{{"ok", ok}, {"message", std::move(message)}};
}

} // namespace

int64_t price(std::string_view id) {
    const Frame *f = frame_of(id);
    return f ? f->price : 0;
}

bool known(std::string_view id) {
    return frame_of(id) != nullptr;
}

std::vector<std::string> bought(const Dict &state) {
    std::vector<std::string> out;
    for (const Value &v : json::list(json::rec(state, "player_profile"), "frames_owned")) {
        if (!v.is_string())
            continue;
        const Frame *f = frame_of(v.get_string());
        // The price test drops the arena frame even when a save lists it. A stored list of
        // frame_silver, frame_arena, frame_silver and the number 7 gives just frame_silver.
        if (f && f->price > 0 && std::find(out.begin(), out.end(), f->id) == out.end())
            out.emplace_back(f->id);
    }
    return out;
}

bool owns(const Dict &state, std::string_view id) {
    const Frame *f = frame_of(id);
    if (!f || f->price == 0)
        return false;
    const std::vector<std::string> held = bought(state);
    return std::find(held.begin(), held.end(), id) != held.end();
}

bool owns(const GameState &game, std::string_view id) {
    // Has to come before the state overload, which answers false for every frame priced 0.
    if (id == ARENA_FRAME)
        return game.cloud_live().owns_cosmetic("arena_frame");
    return owns(game.state(), id);
}

namespace {

template <class Owner> std::string worn_by(const Owner &owner, const Dict &state) {
    const std::string id = json::text(json::rec(state, "player_profile"), "portrait_frame");
    // Nothing is written back when the check fails, so the stored id shows again once the frame
    // counts as owned.
    return known(id) && owns(owner, id) ? id : "";
}

template <class Owner> std::vector<std::string> choices_of(const Owner &owner) {
    std::vector<std::string> out{""};
    for (const Frame &f : FRAMES)
        if (owns(owner, f.id))
            out.emplace_back(f.id);
    return out;
}

} // namespace

std::string worn(const Dict &state) {
    return worn_by(state, state);
}

std::string worn(const GameState &game) {
    return worn_by(game, game.state());
}

std::vector<std::string> choices(const Dict &state) {
    return choices_of(state);
}

std::vector<std::string> choices(const GameState &game) {
    return choices_of(game);
}

std::string display_name(std::string_view id) {
    const Frame *f = frame_of(id);
    return f ? std::string(f->name) : "No frame";
}

std::string art(std::string_view id) {
    const Frame *f = frame_of(id);
    return f ? std::string(f->art) : "";
}

Dict buy(GameState &game, std::string_view id) {
    if (game.state().empty())
        return frame_answer(false, "Create a character first.");
    if (std::find(SHOP.begin(), SHOP.end(), id) == SHOP.end())
        return frame_answer(false, "Unknown item.");
    std::vector<std::string> held = bought(game.state());
    if (std::find(held.begin(), held.end(), id) != held.end())
        return frame_answer(false, "Already owned.");
    const int64_t cost = price(id);
    // A negative balance counts as 0 and one above the cap as the cap; the new balance is worked
    // out from this clamped number, not from the stored one.
    const int64_t diamonds = std::clamp<int64_t>(json::whole(json::rec(game.state(), "wallets"), "diamond"),
                                                 0, GameState::CURRENCY_CAP);
    if (diamonds < cost)
        return frame_answer(false, "Not enough diamonds");
    game.saver().join_reward_save();
    // The purchase touches both the wallet and the profile, so the whole state is copied and a
    // failed save restores the two together.
    Dict previous = game.state();
    json::rec_mut(game.state(), "wallets")["diamond"] = diamonds - cost;
    Value &slot = game.state()["player_profile"];
    if (!slot.is_object())
        slot = Dict{};
    held.emplace_back(id);
    // Rebuilt from the filtered list, so duplicates and unsold ids leave the save with the next
    // purchase.
    List owned;
    for (const std::string &f : held)
        owned.emplace_back(f);
    slot.get_object()["frames_owned"] = std::move(owned);
    if (!json::flag(game.save_game(false), "ok")) {
        game.state() = std::move(previous);
        return frame_answer(false, "The purchase could not be saved.");
    }
    game.analytics().spend("diamond", cost, "portrait_frame");
    game.changed().emit();
    return frame_answer(true, "Bought. Wear it from Appearance.");
}

// A 60 by 72 slot at 0, 0 gives side 72 / 0.75 = 96 and the corner at -18, -12: the opening
// matches the height and reaches 6 past the slot on the left and right.
Square place(double x, double y, double w, double h) {
    const double side = std::max(w, h) / WINDOW;
    return Square{x + w / 2 - side / 2, y + h / 2 - side / 2, side};
}

Dict wear(GameState &game, std::string_view id) {
    if (game.state().empty())
        return frame_answer(false, "Create a character first.");
    if (!id.empty() && !owns(game, id))
        return frame_answer(false, "You do not own this frame.");
    const Value *had = game.state().if_contains("player_profile");
    // Copied before the subscript below, which inserts the key when it is missing. An empty
    // optional tells the rollback to erase the key again instead of restoring a record.
    const std::optional<Value> previous = had && had->is_object() ? std::optional<Value>(*had) : std::nullopt;
    Value &slot = game.state()["player_profile"];
    if (!slot.is_object())
        slot = Dict{};
    Dict &profile = slot.get_object();
    if (id.empty())
        json::erase_stable(profile, "portrait_frame");
    else
        profile["portrait_frame"] = std::string(id);
    Dict saved = game.save_game(false);
    if (!json::flag(saved, "ok")) {
        if (previous)
            game.state()["player_profile"] = *previous;
        else
            json::erase_stable(game.state(), "player_profile");
        return saved;
    }
    game.changed().emit();
    return frame_answer(true, "");
}

} // namespace portrait_frames
