#include "tray/deliver.h"

#include "app/wiring.h"

namespace pastrel {

// Filled in with the delivery of snippets and dates.
void wire_delivery(program& p) {
    (void)p;
}

void resume_timer(program& p) {
    frmmain_form& f = p.frmmain;
    if (p.state.ended || f.visible() || p.FrmAproposA.visible())
        return;
    if (f.chk_value.checked() || f.chk_typeit.checked())
        f.tim_clip.set_enabled(true);
}

}  // namespace pastrel
