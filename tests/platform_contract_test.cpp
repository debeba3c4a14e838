// The clipboard and desktop contract on the headless platform, the one every core test
// runs on: what it answers is what the real backends answer.
#include "platform_contract.h"
#include "fixture.h"

namespace pastrel {

namespace {

class headless_backend {
  public:
    headless_backend() : plat_(make_test_store()) {}

    platform& plat() { return plat_; }
    void pump() { plat_.run_posted(); }

    void outside_copy(const std::string& text, bool secret) { plat_.set_clipboard(text, secret); }
    void outside_offer(const std::string& text, const std::string& html) {
        plat_.set_clipboard(text);
        plat_.clipboard_formats = {{"text/html", html}};
    }
    std::optional<std::string> outside_read(clip_format format) {
        if (format == clip_format::text)
            return plat_.clipboard();
        for (const auto& [name, bytes] : plat_.clipboard_formats) {
            if (name == "text/html")
                return bytes;
        }
        return std::nullopt;
    }

    // The editor is the window the keys go to; what it holds is what was typed.
    window_handle start_editor() {
        plat_.started_window = window_handle{77};
        return plat_.desk().start_program(plat_.sys().text_editor(), show_mode::normal);
    }
    std::string editor_text(window_handle) {
        std::string text;
        for (const key_action& k : plat_.typed) {
            if (k.what == key_action::type::enter)
                text += '\n';
            else if (k.what == key_action::type::tab)
                text += '\t';
            else if (k.what == key_action::type::character)
                append_utf8(text, k.ch);
        }
        return text;
    }
    void close_window(window_handle w) { plat_.closed_windows.insert(w.id); }
    window_handle own_window() {
        plat_.shell_windows.insert(55);
        return window_handle{55};
    }
    std::vector<window_handle> shell_windows() { return {plat_.desktop}; }

  private:
    headless_platform plat_;
};

}  // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(headless, platform_contract, headless_backend);

}  // namespace pastrel
