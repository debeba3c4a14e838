#include "store/store.h"

#include "forms/text.h"

namespace pastrel {

const char* const parent_key = "Software\\Varnock Inc";
const char* const program_key = "Software\\Varnock Inc\\Pastrel";

std::string item_key(long index) {
    return std::string(program_key) + "\\" + std::to_string(index);
}

void make_key(store_backend& store, const std::string& path) {
    store.create_key(path);
}

namespace {

// A registry string ends at its first NUL, whatever was stored after it.
std::string up_to_nul(const std::string& value) {
    // Without a NUL, find gives npos and substr returns the whole string.
    return value.substr(0, value.find('\0'));
}

}  // namespace

std::string read_value_sized(store_backend& store,
                             const std::string& path,
                             const std::string& name,
                             long length) {
    return fit_value(store.read(path, name), length);
}

std::string fit_value(const std::optional<std::string>& value, long length) {
    std::size_t room = length > 0 ? static_cast<std::size_t>(length) : 0;
    if (!value)
        return std::string(room, ' ');
    std::string text = up_to_nul(*value);
    // A value that does not fit the buffer leaves it untouched.
    if (char_count(text) > room)
        return std::string(room, ' ');
    return text;
}

std::string read_value(store_backend& store, const std::string& path, const std::string& name) {
    return read_value_sized(store, path, name, read_capacity);
}

bool write_value_sized(store_backend& store,
                       const std::string& path,
                       const std::string& name,
                       const std::string& text,
                       long length) {
    std::size_t count = length > 0 ? static_cast<std::size_t>(length) : 0;
    return store.write(path, name, first_chars(text, count));
}

bool write_value(store_backend& store,
                 const std::string& path,
                 const std::string& name,
                 const std::string& text) {
    return write_value_sized(store, path, name, text, write_cut);
}

std::string read_text(store_backend& store, const std::string& path, const std::string& name) {
    return whole_text(store.read(path, name));
}

std::string whole_text(const std::optional<std::string>& value) {
    return value ? up_to_nul(*value) : std::string();
}

bool read_if_changed(store_backend& store,
                     std::optional<std::uint64_t>& kept,
                     const std::function<bool()>& read) {
    std::optional<std::uint64_t> stamp = store.change_stamp(program_key);
    // Two empty optionals compare equal, so without the test of stamp a store that has no stamps
    // would never be read.
    if (stamp && kept == stamp)
        return false;
    // Cleared first, so a read that fails or throws leaves no stamp behind and the next call reads
    // again.
    kept.reset();
    // The second stamp catches a change during the read: 7 before and 8 after keeps nothing.
    if (read() && stamp && store.change_stamp(program_key) == stamp)
        kept = stamp;
    return true;
}

}  // namespace pastrel
