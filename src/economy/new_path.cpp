#include "economy/new_path.h"

namespace new_path {

Dict fresh() {
    Dict d;
    d["version"] = 1;
    d["claimed"] = 0;
    d["last_day"] = -1;
    return d;
}

} // namespace new_path
