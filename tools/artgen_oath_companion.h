#pragma once
// The placeholder art of the oath companion: her portrait, her four-frame standing sheet and her skill
// icon, drawn at exactly the sizes her content's presentation check asks for, at the paths the
// companion's document names.

#include "base/files.h"

#include <string>

namespace artgen_oath_companion {

// The folder the shipped document's pictures go in, which holds the stamp of the run.
constexpr const char *DIR = "assets/presentation/oath_companions";

// Reads the companion's document through `source` (rooted at the data folder) and writes its three
// pictures under `root`; 0 on success, else 1 after naming what failed on stderr.
int write(FileSystem &source, const std::string &root);

} // namespace artgen_oath_companion
