// Writes the program's manual page, made from the same descriptions as its --help text.
#include <cstdio>
#include <string>

#include "command/usage.h"

int main() {
    std::string page = pastrel::manual_page();
    return std::fwrite(page.data(), 1, page.size(), stdout) == page.size() ? 0 : 1;
}
