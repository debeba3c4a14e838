#include "app/wiring.h"

namespace pastrel {

// Filled in as this part of the program lands.
void wire_delete(program& p) {
    (void)p;
}

}  // namespace pastrel
