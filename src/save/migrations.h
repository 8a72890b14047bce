#pragma once
// Save migrations: named steps that bring a saved state written by an older build up to the current
// rules, each run at most once in the life of a save (the ledger `migrations_applied`). A new
// character's ledger holds every step, so it never runs one.

#include <string>
#include <vector>

namespace SaveMigrations {
// Step ids, in the order they apply.
const std::vector<std::string> &STEPS();
} // namespace SaveMigrations
