// Text from outside (clipboard, store values) through the number conversion and the UTF-8
// helpers: no crash, and the helpers keep their promises on any bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "forms/error.h"
#include "forms/text.h"

using namespace pastrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string in(reinterpret_cast<const char*>(data), size);
    try {
        long n = to_number(in);
        // A number that converted must read back from its own decimal form.
        if (to_number(std::to_string(n)) != n)
            std::abort();
    } catch (const run_error& e) {
        if (e.number() != err_type_mismatch)
            std::abort();
    }

    std::string clean = clean_utf8(in);
    if (clean_utf8(clean) != clean || clean.find('\0') != std::string::npos)
        std::abort();
    std::size_t count = char_count(clean);
    for (std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{100}, count}) {
        std::string head = first_chars(clean, cut);
        if (clean.compare(0, head.size(), head) != 0)
            std::abort();
        if (char_count(head) != (cut < count ? cut : count))
            std::abort();
        // A cut never splits a character: the head is valid UTF-8 on its own.
        if (clean_utf8(head) != head)
            std::abort();
    }
    std::string t = trim(in);
    if (!t.empty() && (t.front() == ' ' || t.back() == ' '))
        std::abort();
    return 0;
}
