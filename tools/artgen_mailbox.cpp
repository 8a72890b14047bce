// Each picture is a list of layers, each a shape given as "is this point inside" in a colour, sampled
// four times a pixel for soft edges; later layers cover earlier ones.

#include "artgen_mailbox.h"

#include "artgen_files.h"
#include "engine/image.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <vector>

namespace artgen_mailbox {

namespace {

// Points in units of the picture, centred: x and y from -1 to 1, y down.
using MailShape = std::function<bool(float x, float y)>;
struct MailLayer {
    Color color;
    MailShape inside;
};

Color mail_rgb(int r, int g, int b) {
    return Color(float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f);
}
MailShape mail_box(float l, float t, float r, float b) {
    return [=](float x, float y) { return x > l && x < r && y > t && y < b; };
}
MailShape mail_disc(float cx, float cy, float r) {
    return [=](float x, float y) { return std::hypot(x - cx, y - cy) < r; };
}
// The flap of an envelope: the triangle from the top corners down to the middle.
MailShape mail_flap(float l, float t, float r, float tip) {
    return [=](float x, float y) {
        if (y < t || y > tip || x < l || x > r)
            return false;
        const float half = (r - l) / 2, mid = (l + r) / 2;
        return std::fabs(x - mid) < half * (1 - (y - t) / (tip - t));
    };
}

Image mail_render(int size, const std::vector<MailLayer> &layers) {
    Image image(size, size);
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px) {
            Color out(0, 0, 0, 0);
            for (const MailLayer &layer : layers) {
                int hits = 0;
                for (int s = 0; s < 4; ++s) {
                    const float x = (float(px) + 0.25f + 0.5f * float(s % 2)) / float(size) * 2 - 1;
                    const float y = (float(py) + 0.25f + 0.5f * float(s / 2)) / float(size) * 2 - 1;
                    hits += layer.inside(x, y) ? 1 : 0;
                }
                if (hits == 0)
                    continue;
                const float a = float(hits) / 4.0f;
                out = Color(out.r + (layer.color.r - out.r) * a, out.g + (layer.color.g - out.g) * a,
                            out.b + (layer.color.b - out.b) * a, out.a + (1 - out.a) * a);
            }
            image.set_pixel(px, py, out);
        }
    return image;
}

} // namespace

int write(const std::string &root) {
    const Color wood = mail_rgb(120, 78, 44), dark = mail_rgb(58, 38, 24), iron = mail_rgb(150, 150, 160);
    const Color paper = mail_rgb(236, 222, 186), fold = mail_rgb(204, 184, 140), seal = mail_rgb(196, 52, 40);
    const Color flag = mail_rgb(214, 70, 48);
    const std::vector<MailLayer> mailbox = {
        {dark, mail_box(-0.12f, 0.2f, 0.12f, 0.95f)},  {wood, mail_box(-0.8f, -0.5f, 0.6f, 0.3f)},
        {wood, mail_disc(-0.1f, -0.5f, 0.7f)},         {dark, mail_box(-0.8f, -0.5f, 0.6f, -0.42f)},
        {dark, mail_box(-0.55f, -0.2f, 0.3f, -0.08f)}, {paper, mail_box(-0.45f, -0.3f, 0.2f, -0.16f)},
        {iron, mail_box(0.58f, -0.7f, 0.68f, 0.1f)},   {flag, mail_box(0.58f, -0.72f, 0.92f, -0.48f)},
    };
    const std::vector<MailLayer> letter = {
        {fold, mail_box(-0.85f, -0.55f, 0.85f, 0.6f)},
        {paper, mail_box(-0.8f, -0.5f, 0.8f, 0.55f)},
        {fold, mail_flap(-0.8f, -0.5f, 0.8f, 0.15f)},
        {paper, mail_flap(-0.72f, -0.5f, 0.72f, 0.05f)},
        {seal, mail_disc(0, 0.12f, 0.2f)},
        {mail_rgb(240, 180, 120), mail_disc(0, 0.12f, 0.07f)},
    };
    for (const auto &[path, layers] : {std::pair{MAILBOX, &mailbox}, std::pair{LETTER, &letter}}) {
        // A picture drawn before, by this run or another step of it, is kept.
        if (std::filesystem::exists(std::filesystem::path(root) / path))
            continue;
        if (!artgen_files::save(root, path, mail_render(96, *layers)))
            return 1;
    }
    return 0;
}

} // namespace artgen_mailbox
