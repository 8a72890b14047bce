#pragma once
// The art tables of the atlas battle view: each actor art's body height in pixels and its draw scale.
// Both the battle view and the simulation's footprints read them, so they sit in the rules layer.

#include <map>
#include <string>

namespace art_metrics {
const std::map<std::string, double, std::less<>> &BODY_HEIGHTS();
const std::map<std::string, double, std::less<>> &ACTOR_SCALES();
} // namespace art_metrics
