/*
 * Simulates the platform in memory: calls take their answers from scripted fields and record what
 * was asked, so a test can drive the program and then inspect it. Nothing runs on another thread;
 * delayed and background work waits in queues until run_posted or finish_background is called.
 * Clipboard changes are tracked by a generation counter, which ties a late read to the content it
 * was posted for. The one thing made on disk is a temporary folder, created when first asked for
 * and removed with the object.
 */
#include "platform/headless/headless_platform.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "forms/control.h"
#include "forms/msgbox.h"

namespace pastrel {

headless_platform::headless_platform(std::unique_ptr<store_backend> store)
    : store_(std::move(store)) {}

// dir_ only ever holds a folder made here, so one given through private_folder is left alone. The
// error_code form keeps a failed removal from throwing out of the destructor.
headless_platform::~headless_platform() {
    if (!dir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
}

bool headless_platform::acquire_single_instance() {
    single_instance_checked = true;
    return !other_instance_running;
}

// The generation moves even when the new text equals the old, so the same text copied twice counts
// as two changes.
void headless_platform::set_clipboard(std::optional<std::string> text, bool secret) {
    clipboard_ = std::move(text);
    clipboard_secret_ = secret;
    clipboard_own_ = false;
    ++clipboard_generation_;
}

// Both generations start at 0, so no read is posted before the first change. Until the posted read
// has run, each further call posts another one.
bool headless_platform::clipboard_text_ready() {
    if (!read_clipboard_later || read_generation_ == clipboard_generation_)
        return true;
    unsigned long generation = clipboard_generation_;
    posted.push_back([this, generation] {
        // If generation 4 was current when this was posted and 5 is now, marking 4 as read would
        // be of no use, and the report would come for content that is gone.
        if (generation != clipboard_generation_)
            return;  // the clipboard changed again meanwhile; that change reports itself
        read_generation_ = generation;
        if (on_clipboard_changed)
            on_clipboard_changed();
    });
    return false;
}

std::string headless_platform::clipboard_text() {
    ++clipboard_reads;
    return clipboard_.value_or("");
}

bool headless_platform::set_clipboard_text(const std::string& text) {
    if (refuse_clipboard)
        return false;
    clipboard_ = text;
    clipboard_own_ = true;
    clipboard_secret_ = false;
    ++clipboard_generation_;
    return true;
}

bool headless_platform::set_hotkey(const std::optional<hotkey>& key) {
    listening.reset();
    if (key && std::find(taken_hotkeys.begin(), taken_hotkeys.end(), *key) != taken_hotkeys.end())
        return false;
    listening = key;
    return true;
}

bool headless_platform::watch_keyboard(bool on) {
    watching = on && !refuse_watch;
    // Switching off succeeds even with refuse_watch set; only switching on can be refused.
    return !on || !refuse_watch;
}

std::vector<std::string> headless_platform::window_program_names(window_handle w) {
    auto it = program_names.find(w.id);
    return it == program_names.end() ? std::vector<std::string>{} : it->second;
}

clipboard_content headless_platform::save_clipboard() {
    clipboard_content c;
    // The text goes in as a format named "text", the name restore_clipboard looks for to tell it
    // from the others.
    if (clipboard_)
        c.formats.emplace_back("text", *clipboard_);
    c.formats.insert(c.formats.end(), clipboard_formats.begin(), clipboard_formats.end());
    c.left_out = clipboard_left_out;
    return c;
}

bool headless_platform::restore_clipboard(const clipboard_content& content) {
    if (refuse_clipboard)
        return false;
    restored.push_back(content);
    clipboard_.reset();
    clipboard_formats.clear();
    clipboard_left_out.clear();
    for (const auto& [name, bytes] : content.formats) {
        if (name == "text")
            clipboard_ = bytes;
        else
            clipboard_formats.emplace_back(name, bytes);
    }
    clipboard_own_ = true;
    clipboard_secret_ = false;
    ++clipboard_generation_;
    return true;
}

bool headless_platform::paste_and_wait(int) {
    if (refuse_keys)
        return false;
    pasted.push_back(clipboard_.value_or(""));
    return !paste_unread;
}

void headless_platform::run_in_background(std::function<void()> work, std::function<void()> done) {
    background.emplace_back(std::move(work), std::move(done));
}

// Runs until the queue is empty, so work that a posted function posts in turn runs in this same
// call and is counted. With two entries, the first of which posts a third, the result is 3.
int headless_platform::run_posted() {
    int n = 0;
    while (!posted.empty()) {
        // Moved out and popped before the call, so the queue is consistent while the function adds
        // to it.
        std::function<void()> f = std::move(posted.front());
        posted.pop_front();
        if (f)
            f();
        ++n;
    }
    return n;
}

// Each completion runs straight after its own work, before the next job starts. Jobs queued by
// either one are run in this call too.
int headless_platform::finish_background() {
    int n = 0;
    while (!background.empty()) {
        auto job = std::move(background.front());
        background.pop_front();
        if (job.first)
            job.first();
        if (job.second)
            job.second();
        ++n;
    }
    return n;
}

bool headless_platform::is_shell_or_own(window_handle w) {
    return w == desktop || shell_windows.count(w.id) != 0;
}

bool headless_platform::bring_to_front(window_handle w) {
    brought_to_front.push_back(w);
    if (w)
        foreground = w;
    return static_cast<bool>(w);
}

bool headless_platform::send_keys(const std::vector<key_action>& keys) {
    if (refuse_keys)
        return false;
    typed.insert(typed.end(), keys.begin(), keys.end());
    return true;
}

box_answer headless_platform::message_box(const box_request& box) {
    // The count of tray calls places the box in time: a value of 2 means two tray requests came
    // before it.
    messages.push_back({box.prompt, box_code(box), box.title, tray_calls.size()});
    if (!message_answers.empty()) {
        int answer = message_answers.front();
        message_answers.pop_front();
        return answer_of(answer);
    }
    // default_button is used as a zero-based position among the answers of this button set, so it
    // must be less than their number.
    return box_answers(box.buttons)[static_cast<std::size_t>(box.default_button)];
}

bool headless_platform::notify(const std::string& title, const std::string& message) {
    if (refuse_notify)
        return false;
    notifications.emplace_back(title, message);
    return true;
}

std::string headless_platform::open_file_dialog(const std::vector<file_filter>& filters,
                                                const std::string& title) {
    file_dialogs.push_back(title);
    file_filters.push_back(filters);
    if (file_answers.empty())
        return std::string();
    std::string answer = file_answers.front();
    file_answers.pop_front();
    return answer;
}

// The Save dialog takes its answers from the same script as the Open dialog.
std::string headless_platform::save_file_dialog(const std::vector<file_filter>& filters,
                                                const std::string& title,
                                                const std::string& file_name) {
    // Kept apart from the titles and filters, which open_file_dialog records for both kinds of
    // dialog.
    offered_names.push_back(file_name);
    return open_file_dialog(filters, title);
}

// The form is made visible before the script gets it, and the call returns when the script does.
// Without a script it returns at once.
void headless_platform::run_modal(form& f) {
    modal_forms.push_back(f.name());
    f.set_visible(true);
    if (modal_script)
        modal_script(f);
}

namespace {

// Separators become "-" instead of being skipped, so a position in the recorded texts is also the
// position in items.
std::vector<std::string> popup_texts(const std::vector<popup_item>& items) {
    std::vector<std::string> texts;
    for (const popup_item& item : items)
        texts.push_back(item.separator ? "-" : item.text);
    return texts;
}

}  // namespace

int headless_platform::popup_menu(const std::vector<popup_item>& items) {
    popups.push_back(popup_texts(items));
    return popup_choice ? popup_choice(items) : -1;
}

void headless_platform::prepare_popup(const std::vector<popup_item>& items) {
    prepared_popups.push_back(popup_texts(items));
}

bool headless_platform::tray(const tray_request& request) {
    // Recorded even when refused, so a test can count the failed requests as well.
    tray_calls.push_back(request);
    return !refuse_tray;
}

namespace {

// A fresh folder of its own under the temporary folder, or an empty path when none can be
// made there (no temporary folder, or one the user cannot write to).
std::string make_private_dir() {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec)
        return std::string();
    std::random_device rd;
    // A name another process took is tried again with a new one; any other failure is final.
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto dir = base / ("pastrel-headless-" + std::to_string(rd()));
        if (std::filesystem::create_directory(dir, ec))
            return dir.string();
        // create_directory also returns false, with no error set, when a folder of that name
        // already exists. That case passes this check and goes round again with a new number.
        if (ec && ec != std::errc::file_exists)
            break;
    }
    return std::string();
}

}  // namespace

// The folder is made on the first call and the same path is returned from then on. If none could
// be made, dir_ stays empty and the next call tries again.
std::string headless_platform::program_dir() {
    if (dir_.empty())
        dir_ = make_private_dir();
    return dir_;
}

// Without a scripted private_folder this is the same folder as program_dir, so files written
// through either path end up side by side.
std::string headless_platform::private_dir() {
    if (!private_folder.empty())
        return private_folder;
    return program_dir();
}

window_handle headless_platform::start_program(const std::string& path, show_mode mode) {
    started_programs.push_back(path + (mode == show_mode::maximised ? " maximised" : " normal"));
    return started_window;
}

}  // namespace pastrel
