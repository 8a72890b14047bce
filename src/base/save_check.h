#pragma once
// The context of one saved-state check and its reject helper. It sits below the feature modules and
// the save reader alike: every feature's validator reports through it, and only the reader and the
// writer above them know how a save file is read.

#include <string>
#include <string_view>

class ContentDB;
class GameState;

// What a check may read and the first reason it rejected. `game` gives the feature runtimes and the
// skill rules; they only read what the game state fixed when it was made, so the save thread may use
// them while the main thread plays on.
struct SaveCheck {
    const ContentDB *data = nullptr;
    const GameState *game = nullptr;
    bool allow_identity_migration = false;
    // Main thread only: extend the generated stages to the candidate's best stage before checking.
    bool extend_horizon = false;
    // Reads with recovery try the repair list when the document fails.
    bool allow_recovery = false;
    std::string reason;
    // The file was missing or could not be read: a fault of the disk, not a verdict on its content.
    bool unreadable = false;
};

namespace save {
// Records the reason (the first one wins), writes "Save candidate rejected: <reason>", returns false.
bool _reject(SaveCheck &check, std::string_view reason);
} // namespace save
