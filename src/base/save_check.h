#pragma once
// The context of one saved-state check and its reject helper. It sits below the feature modules and
// the save reader alike: every feature's validator reports through it, and only the reader and the
// writer above them know how a save file is read.

#include <string>
#include <string_view>
#include <vector>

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
    // Reasons already logged for this candidate: recovery checks it again for every repair it
    // tries, and a retry refused for the same reason says nothing new.
    std::vector<std::string> logged;
};

namespace save {
// Records the reason (the first one wins), writes "Save candidate rejected: <reason>" unless this
// candidate was refused for it before, returns false.
bool _reject(SaveCheck &check, std::string_view reason);
} // namespace save
