/*
 * Looks up the host's tutorial director by node name; without one, the active id is empty.
 */
#include "ui/tutorial_director.h"

TutorialDirector *tutorial_director::of(Node &host) {
    return dynamic_cast<TutorialDirector *>(host.find_child(TutorialDirector::NAME));
}

std::string tutorial_director::active_id(Node &host) {
    TutorialDirector *director = of(host);
    return director ? director->active_id() : std::string();
}
