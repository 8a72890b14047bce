#pragma once
// The placeholder pictures of the skill refinement windows and the firmament: the option tier gems, the
// skill stones (one per socket and element), the brands named by their rows, the stones' disc with
// its three sockets and the advert badge; the firmament's stars, its four nebulae, its entry picture and one
// picture per sign. Each is a flat shape in its colour with a darker rim and a small light mark in the
// middle, so a window reads the same colour where it showed its drawn stand-in. Drawn by artgen into the
// packaged root from the source data folder's documents.

#include <string>

namespace artgen_refinement_art {

inline constexpr int SIZE = 64;
inline constexpr int DISC_SIZE = 256;

// Writes them all under the packaged root `root`; 0, or 1 after naming what failed on stderr.
int write(const std::string &source, const std::string &root);

} // namespace artgen_refinement_art
