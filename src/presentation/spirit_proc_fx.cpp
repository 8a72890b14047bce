/*
 * Fixes the node's order and touch rule at construction and again when setup borrows the host.
 */
#include "presentation/spirit_proc_fx.h"

SpiritProcFx::SpiritProcFx() : Control(NAME) {
    set_mouse_filter(MouseFilter::Ignore);
    set_z_index(Z);
}

void SpiritProcFx::setup(ScreenHost &host) {
    host_ = &host;
    set_name(NAME);
    set_mouse_filter(MouseFilter::Ignore);
    set_z_index(Z);
}
