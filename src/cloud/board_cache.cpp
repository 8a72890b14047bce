#include "cloud/board_cache.h"

namespace board_cache {

void fetch(cloud_backend::Backend &transport, std::string_view snapshot_key, std::string_view collection,
           std::string_view order, int64_t limit, cloud_backend::OpCallback done) {
    (void)snapshot_key;
    transport.op("query",
                 Dict{{"collection", collection}, {"order", order}, {"desc", true}, {"limit", limit}},
                 [done](const Dict &reply) {
                     Dict answer = reply;
                     answer["source"] = "query";
                     done(answer);
                 });
}

void drop(std::string_view prefix) {
    (void)prefix;
}

} // namespace board_cache
