#pragma once
// The folders the tests and benchmarks read: the source tree, its test fixtures and the tests' packaged
// root (the game's files, its placeholder art drawn with frame tabs). The build names them in one
// generated file; test code spells them through the DRAVIK_SOURCE_DIR, DRAVIK_FIXTURES and
// DRAVIK_PACK_DIR macros, which call these. `game_pack_dir` is the game's own packaged root.

namespace test_paths {
const char *source_dir();
const char *fixtures_dir();
const char *pack_dir();
const char *game_pack_dir();
} // namespace test_paths
