#include "ui/help_sheet.h"

#include "base/log.h"
#include "engine/widgets.h"
#include "game/content_db.h"
#include "tutorial/help_pages.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

namespace help_sheet {

std::string fill_places(std::string_view text, const Dict &args) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const size_t open = text.find('{', i);
        if (open == std::string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        const size_t close = text.find('}', open + 1);
        if (close == std::string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        out.append(text.substr(i, open - i));
        const std::string_view key = text.substr(open + 1, close - open - 1);
        const Value *v = args.if_contains(key);
        if (!v)
            out.append(text.substr(open, close - open + 1));
        else if (v->is_string())
            out.append(v->get_string());
        else if (v->is_number())
            out.append(window_kit::fmt_num(v->to_number<double>()));
        else
            out.append(text.substr(open, close - open + 1));
        i = close + 1;
    }
    return out;
}

void open(ScreenHost &host, std::string_view id, const Dict &args, std::function<void()> back) {
    const help_pages::Page *page = host.db() ? help_pages::pages(*host.db()).find(id) : nullptr;
    const std::string missing_mark = "help_missing_" + std::string(id);
    if (!page && !host.has_meta(missing_mark)) {
        host.set_meta(missing_mark, true);
        log_line::info("HELP", "no help page " + std::string(id));
    }
    VBoxContainer *box = window_kit::window(host, page ? page->title : std::string(id), NAME);
    if (!box)
        return;
    if (page)
        for (size_t k = 0; k < page->texts.size(); ++k) {
            auto text = host._label(fill_places(page->texts[k], args), ui_kit::FONT_BODY, ui_kit::BONE);
            text->set_name("HelpSheetText_" + std::to_string(k));
            text->set_autowrap(TextWrap::Word);
            box->add_child(std::move(text));
        }
    if (back) {
        ScreenHost *h = &host;
        host.set_modal_back([h, back = std::move(back)] {
            h->_close_modal();
            back();
        });
    }
}

} // namespace help_sheet
