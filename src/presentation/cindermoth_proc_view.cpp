#include "presentation/cindermoth_proc_view.h"

void CindermothProcView::attach(AtlasBattleView & /*view*/) {}

void CindermothProcView::clear_attempt() {}

void CindermothProcView::clear_visuals() {}

void CindermothProcView::step(AtlasBattleView & /*view*/) {}

void CindermothProcView::hit(AtlasBattleView & /*view*/, const Dict & /*payload*/) {}
