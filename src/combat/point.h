#pragma once

#include "base/json.h"

// A position in simulation units; x grows along the route, the lane is at y 160.
struct Point {
    double x = 0.0;
    double y = 0.0;
    bool operator==(const Point &) const = default;
};
Dict to_json(Point p);
// The point a record holds; missing coordinates take `missing`'s.
Point point_from(const Dict &d, Point missing);
