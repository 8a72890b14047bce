#pragma once
// The spirit proc effects: one node of the main screen, "SpiritProcFx" at draw order 28, that never
// takes a touch. It is the place the spirits' proc effects will be drawn; for now it draws nothing.
// The familiar portrait installs it.

#include "engine/control.h"

class ScreenHost;

class SpiritProcFx : public Control {
public:
    static constexpr const char *NAME = "SpiritProcFx";
    static constexpr int Z = 28;

    SpiritProcFx();
    // Keeps the main screen as host and takes the node's name, order and touch rule.
    void setup(ScreenHost &host);
    ScreenHost *host() const { return host_; }

private:
    ScreenHost *host_ = nullptr;
};
