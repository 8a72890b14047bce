#pragma once
// The novice diary's HUD book and the Ember Seal pass chest, drawn by artgen into the packaged root
// (the skill and class tickets come with the quest icons).

#include <string>

namespace artgen_diary {

// Writes them under the packaged root `root`; 0, or 1 after naming what failed on stderr.
int write(const std::string &root);

} // namespace artgen_diary
