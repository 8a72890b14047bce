#include "ui/gear_category_chrome.h"

void gear_category_chrome::install(Control & /*surface*/) {}
