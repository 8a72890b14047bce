#pragma once
// The folders the tests and benchmarks read: the source tree, its test fixtures and the build's
// packaged root. The build names them in one generated file; test code spells them through the
// DRAVIK_SOURCE_DIR, DRAVIK_FIXTURES and DRAVIK_PACK_DIR macros, which call these.

namespace test_paths {
const char *source_dir();
const char *fixtures_dir();
const char *pack_dir();
} // namespace test_paths
