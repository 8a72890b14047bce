#include "cloud/server_functions.h"

namespace server_functions {

void call(Mock &mock, const Dict &args, const cloud_backend::OpCallback &callback) {
    (void)mock;
    (void)args;
    if (!callback)
        return;
    Dict answer = cloud_backend::failure("call_failed");
    answer["functions_code"] = "NOT_FOUND";
    callback(answer);
}

} // namespace server_functions
