#include "combat/paperdoll_look.h"

bool paperdoll_look::available(std::string_view /*gender*/) {
    return false;
}

std::string paperdoll_look::resolve_sword(const Dict & /*state*/, std::string_view /*active_weapon_id*/) {
    return "";
}
