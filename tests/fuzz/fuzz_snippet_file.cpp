// Any bytes as a snippet file: the reader refuses them with a reason, or reads snippets that
// write back and read again unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "exchange/snippet_file.h"

using namespace pastrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string in(reinterpret_cast<const char*>(data), size);
    snippet_file_read r = read_snippet_file(in);
    if (!r.ok) {
        if (r.error.empty() || !r.snippets.empty())
            std::abort();
        return 0;
    }
    snippet_file_read again = read_snippet_file(write_snippet_file(r.snippets));
    if (!again.ok || !(again.snippets == r.snippets))
        std::abort();
    return 0;
}
