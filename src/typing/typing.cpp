#include "app/wiring.h"

namespace pastrel {

// Filled in as this part of the program lands.
void wire_typing(program& p) {
    (void)p;
}

}  // namespace pastrel
