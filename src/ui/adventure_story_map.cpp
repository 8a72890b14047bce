#include "ui/adventure_story_map.h"

#include "shell/main_screen.h"

AdventureStoryMap *AdventureStoryMap::open(MainScreen & /*host*/) {
    return nullptr;
}

void AdventureStoryMap::leave() {
    queue_free();
}

bool AdventureStoryMap::handle_notification(Notice /*notice*/) {
    return false;
}
