#pragma once
// The tutorial director: the host child "TutorialDirector" that runs the tutorials. It comes with
// the tutorials; until then no host has one and no tutorial is active.

#include "engine/node.h"

#include <string>

class TutorialDirector : public Node {
public:
    static constexpr const char *NAME = "TutorialDirector";
    TutorialDirector() : Node(NAME) {}
    // The running tutorial's id, or "".
    std::string active_id() const { return {}; }
};

namespace tutorial_director {
// The host's director, or null.
TutorialDirector *of(Node &host);
// The running tutorial's id on the host, "" without a director.
std::string active_id(Node &host);
} // namespace tutorial_director
