#include "app/wiring.h"

namespace pastrel {

// Filled in as this part of the program lands.
void wire_editing(program& p) {
    (void)p;
}

}  // namespace pastrel
