#pragma once
// The gold HUD of the battle page and the arena strip: the gold readout in short form. It fills the
// arena it is added to and takes no touches; the advert pill joins it with the gold adverts.

#include "engine/control.h"
#include "engine/widgets.h"

class ScreenHost;

class AdGoldHud : public Control {
public:
    explicit AdGoldHud(bool panel_mode = false);
    // Names the widget and builds its readout.
    void setup(ScreenHost &host);
    // Shows the gold; the label changes only when its text does.
    void sync(double gold);
    Label *readout() const { return readout_; }
    bool panel_mode() const { return panel_mode_; }

private:
    bool panel_mode_;
    Label *readout_ = nullptr;
};
