#pragma once
// The familiar portrait of the battle HUD. For now it only brings up the boss skill warnings node
// the portrait shares its corner of the screen with; the portrait's picture comes with the
// familiars.

class ScreenHost;

namespace familiar_portrait {

// Run while the main screen builds its battle HUD: makes the "BossSkillFx" node when the screen has
// none, sets it up and adds it to the screen at the end of the frame (at once outside a tree).
void setup(ScreenHost &main);

} // namespace familiar_portrait
