#include "ui/adventure_story_map.h"

#include "ui/screen_host.h"

AdventureStoryMap *AdventureStoryMap::open(ScreenHost & /*host*/) {
    return nullptr;
}

void AdventureStoryMap::leave() {
    queue_free();
}

bool AdventureStoryMap::handle_notification(Notice /*notice*/) {
    return false;
}
