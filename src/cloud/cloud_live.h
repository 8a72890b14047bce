#pragma once
// Which cloud sync node serves a game state: the game's own modules (the shop's important upload,
// anything that asks for the account id) reach the account through it. The node registers at its
// set-up and clears it when it goes; with none, the calls do nothing and the account id is "".

#include <string>
#include <string_view>

class CloudSync;

class CloudLive {
public:
    CloudSync *node() const { return node_; }
    void set(CloudSync *node) { node_ = node; }
    // Clears only when `node` is still the live one.
    void clear(const CloudSync *node) {
        if (node_ == node)
            node_ = nullptr;
    }
    void reset() { node_ = nullptr; }

    // Asks the live node for an upload that must not wait (a purchase).
    void note_important(std::string_view reason) const;
    // The signed-in account's id, or "".
    std::string account_uid() const;
    // The signed-in account owns this arena cosmetic ("arena_frame", "arena_garb"); false while
    // signed out, without a node, or before the account's list was loaded.
    bool owns_cosmetic(std::string_view id) const;
    // The guild beast's Combat ATK percent of the signed-in account's guild; 0 without a node.
    double guild_beast_atk_pct() const;
    // The server's switch `key` from the node's last full session is exactly true; false without one.
    bool feature_on(std::string_view key) const;

private:
    CloudSync *node_ = nullptr;
};
