#include "tray/paste.h"

#include "forms/text.h"

namespace pastrel {

long paste_threshold(const std::string& text) {
    std::string t = trim(text);
    if (t.empty() || t.size() > 9)
        return 0;
    long n = 0;
    for (char c : t) {
        if (c < '0' || c > '9')
            return 0;
        n = n * 10 + (c - '0');
    }
    return n;
}

}  // namespace pastrel
