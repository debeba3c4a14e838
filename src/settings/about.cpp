#include "settings/about.h"

#include <cmath>

namespace pastrel {

namespace {

// A fixed dialog frame in pixels, for a window whose backend has not told its outer size.
constexpr int frame_border_px = 3;
constexpr int caption_bar_px = 20;

}  // namespace

void about_load(program& p) {
    about_form& f = p.FrmAproposA;
    f.is_loaded = true;
    f.cmdOk.set_caption("OK");
    centre_form(p, f);
    f.cmdOk.set_focus();
}

void about_query_unload(program& p, bool& cancel, int mode) {
    (void)p;
    if (mode == form::unload_by_user)
        cancel = true;
}

void Text1_key_press(program& p, char32_t& key) {
    key = 0;
    p.FrmAproposA.cmdOk.set_focus();
}

void cmdOk_click(program& p) {
    about_form& f = p.FrmAproposA;
    if (!f.query_unload(form::unload_by_code))
        return;
    f.set_visible(false);
    f.is_loaded = false;
    if (f.on_unload)
        f.on_unload();
}

// The window's size is its whole size, borders and caption included: the geometry's size
// when the backend has told one larger than the client area, the client area with a dialog
// frame otherwise. The halves are taken with fractions and rounded to whole twips; the
// backend turns the position into pixels.
void centre_form(program& p, form& f) {
    screen_metrics screen = p.ui.screen();
    const twips_rect& g = f.geometry();
    int width = g.width > f.client_width
                    ? g.width
                    : f.client_width + 2 * frame_border_px * screen.twips_per_pixel_x;
    int height =
        g.height > f.client_height
            ? g.height
            : f.client_height + (caption_bar_px + 2 * frame_border_px) * screen.twips_per_pixel_y;
    double top = screen.height_twips / 2.0 - height / 2.0;
    double left = screen.width_twips / 2.0 - width / 2.0;
    f.set_geometry(
        {static_cast<int>(std::lround(left)), static_cast<int>(std::lround(top)), width, height});
}

void wire_about(program& p) {
    about_form& f = p.FrmAproposA;
    f.on_load = [&p] { about_load(p); };
    f.on_query_unload = [&p](bool& cancel, int mode) { about_query_unload(p, cancel, mode); };
    f.Text1.on_key_press = [&p](char32_t& key) { Text1_key_press(p, key); };
    f.cmdOk.on_click = [&p] { cmdOk_click(p); };
}

}  // namespace pastrel
