#pragma once
// The toast pill: a label that draws its strip (its "normal" style box) behind the text.

#include "engine/widgets.h"

class ToastPill : public Label {
public:
    ToastPill();

protected:
    void draw(Canvas &canvas) override;
};
