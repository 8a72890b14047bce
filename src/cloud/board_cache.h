#pragma once
// Reading a ranking: the rows of a board collection in order of one field, highest first. This form
// asks the server each time; `drop` forgets what a later memory layer would keep.

#include "base/json.h"
#include "cloud/cloud_backend.h"

#include <cstdint>
#include <string_view>

namespace board_cache {
// Calls `done` once with the query's reply and `source` "query" (a failure with its fields as they
// came).
void fetch(cloud_backend::Backend &transport, std::string_view snapshot_key, std::string_view collection,
           std::string_view order, int64_t limit, cloud_backend::OpCallback done);
// Forgets the rows kept for collections under `prefix` ("": all).
void drop(std::string_view prefix = "");
} // namespace board_cache
