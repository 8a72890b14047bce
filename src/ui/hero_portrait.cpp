#include "ui/hero_portrait.h"

std::atomic<int64_t> hero_portrait::worn_garb{0};
