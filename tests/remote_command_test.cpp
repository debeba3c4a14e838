#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/remote_command.h"
#include "app/startup.h"
#include "command/local_command.h"
#include "command/request.h"
#include "exchange/snippet_file.h"
#include "exchange/transfer.h"
#include "fixture.h"
#include "roles/files.h"
#include "store/items.h"

namespace pastrel {

namespace {

// Counts the writes that reach the store.
class counting_store : public forwarding_store {
  public:
    using forwarding_store::forwarding_store;
    int writes = 0;
    bool write(const std::string& path,
               const std::string& name,
               const std::string& value) override {
        ++writes;
        return forwarding_store::write(path, name, value);
    }
    bool create_key(const std::string& path) override {
        ++writes;
        return forwarding_store::create_key(path);
    }
};

// What was typed, as text (Enter as a line break).
std::string typed_text(const std::vector<key_action>& keys) {
    std::string out;
    for (const key_action& k : keys) {
        if (k.what == key_action::type::enter)
            out += '\n';
        else if (k.what == key_action::type::character && k.ch < 0x80)
            out += static_cast<char>(k.ch);
    }
    return out;
}

class remote_command_test : public program_test {
  protected:
    void start_with_snippets() {
        seed({{"x", "x"}});
        std::vector<item_rec> items = {{"Signature", "Kind regards, Alex", ";sig"},
                                       {"-", "-"},
                                       {"Address", "1 Main Street", ";a"},
                                       {"Hours", "Mo-Fr 8-17", ";a"},
                                       {";sig", "a caption like an abbreviation"}};
        ASSERT_TRUE(write_item_list(store(), items, 0));
        ASSERT_TRUE(store().write("Software\\Varnock Inc\\Pastrel", "chk_typeit", "1"));
        ASSERT_TRUE(frmmain_load(*prog));
        plat->foreground = window_handle{77};
    }
    // Sends the command through the channel as another start does, and runs what the event
    // loop would run next; the one reply.
    reply send(const command& cmd) {
        std::optional<std::string> frame = encode_request(cmd);
        EXPECT_TRUE(frame);
        plat->channel_replies.clear();
        plat->send_request_bytes(*frame);
        while (plat->finish_background() + plat->run_posted() > 0) {
        }
        EXPECT_EQ(plat->channel_replies.size(), 1u);
        return plat->channel_replies.empty() ? reply{-1, "", ""} : plat->channel_replies.front();
    }
    command named(command_kind kind, const std::string& name = "") {
        command c;
        c.kind = kind;
        c.name = name;
        return c;
    }
};

TEST_F(remote_command_test, the_channel_opens_after_the_single_instance_check_only) {
    ASSERT_TRUE(frmmain_load(*prog));
    EXPECT_TRUE(plat->channel_open);
    restart();
    plat->other_instance_running = true;
    plat->running_answer = reply{};
    EXPECT_FALSE(frmmain_load(*prog));
    EXPECT_FALSE(plat->channel_open);
    // A second plain start asks the running program for its settings window.
    ASSERT_EQ(plat->sent_to_running.size(), 1u);
    EXPECT_EQ(plat->sent_to_running[0].kind, command_kind::settings);
}

TEST_F(remote_command_test, the_window_commands_open_what_the_buttons_and_the_menu_open) {
    start_with_snippets();
    EXPECT_EQ(send(named(command_kind::picker)), reply{});
    EXPECT_TRUE(prog->frmpicker.visible());
    EXPECT_EQ(prog->state.picker_target, window_handle{77});
    prog->frmpicker.set_visible(false);

    std::size_t popups = plat->popups.size();
    EXPECT_EQ(send(named(command_kind::menu)), reply{});
    ASSERT_EQ(plat->popups.size(), popups + 1);
    EXPECT_NE(std::find(plat->popups.back().begin(), plat->popups.back().end(), "Hours"),
              plat->popups.back().end());

    EXPECT_FALSE(prog->frmmain.visible());
    EXPECT_EQ(send(named(command_kind::settings)), reply{});
    EXPECT_TRUE(prog->frmmain.visible());

    EXPECT_FALSE(plat->quit_called);
    EXPECT_EQ(send(named(command_kind::quit)), reply{});
    EXPECT_TRUE(plat->quit_called);
    EXPECT_TRUE(prog->state.ended);
}

TEST_F(remote_command_test, deliver_types_the_snippet_named_by_caption_or_abbreviation) {
    start_with_snippets();
    struct deliver_case {
        const char* name;
        int exit_code;
        const char* typed;
        const char* err_start;
    } cases[] = {
        {"Hours", exit_done, "Mo-Fr 8-17", ""},
        {"  Hours ", exit_done, "Mo-Fr 8-17", ""},
        // A caption that is also another snippet's abbreviation names both.
        {";sig", exit_failed, "", "pastrel: ';sig' names 2 snippets"},
        {";a", exit_failed, "", "pastrel: ';a' names 2 snippets"},
        {"hours", exit_failed, "", "pastrel: no snippet has the caption or abbreviation 'hours'"},
        {"-", exit_failed, "", "pastrel: no snippet"},
        {"Signature", exit_done, "Kind regards, Alex", ""},
    };
    for (const deliver_case& c : cases) {
        SCOPED_TRACE(c.name);
        plat->typed.clear();
        reply r = send(named(command_kind::deliver, c.name));
        EXPECT_EQ(r.exit_code, c.exit_code);
        EXPECT_EQ(r.err.substr(0, std::string(c.err_start).size()), c.err_start) << r.err;
        EXPECT_EQ(typed_text(plat->typed), c.typed);
    }
}

TEST_F(remote_command_test, add_stores_a_long_text_whole_and_the_menu_has_it_at_once) {
    start_with_snippets();
    command add = named(command_kind::add, "Long one");
    for (int i = 0; add.text.size() < 100000; ++i)
        add.text += "line " + std::to_string(i) + "\r\n";
    add.text.resize(100000);
    reply r = send(add);
    EXPECT_EQ(r.exit_code, exit_done) << r.err;
    EXPECT_EQ(r.out, "The snippet \"Long one\" was added.\n");
    EXPECT_EQ(rows().back(), "Long one");
    std::vector<std::string> menu = visible_menu_items();
    EXPECT_NE(std::find(menu.begin(), menu.end(), "Long one"), menu.end());
    std::vector<snippet> stored = export_snippets(store());
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(stored.back().caption, "Long one");
    EXPECT_EQ(stored.back().text, add.text);
    reply list = send(named(command_kind::list));
    EXPECT_NE(list.out.find("Long one\t\n"), std::string::npos);

    // A blank caption or text adds nothing.
    std::size_t before = export_snippets(store()).size();
    command blank = named(command_kind::add, "Blank");
    blank.text = "   ";
    EXPECT_EQ(send(blank).exit_code, exit_failed);
    EXPECT_EQ(export_snippets(store()).size(), before);
}

TEST_F(remote_command_test, export_then_import_through_the_channel_round_trips) {
    start_with_snippets();
    std::string path = path_in(plat->sys().private_dir(), "backup.json");
    command out = named(command_kind::export_file);
    out.file = path;
    reply r = send(out);
    EXPECT_EQ(r.exit_code, exit_done) << r.err;
    EXPECT_EQ(r.out, "5 snippets were exported to " + path + ".\n");

    std::string bytes;
    ASSERT_EQ(read_file(path, bytes), file_status::ok);
    restart();
    seed({{"Other", "other text"}});
    ASSERT_TRUE(frmmain_load(*prog));
    path = path_in(plat->sys().private_dir(), "backup.json");
    ASSERT_EQ(write_file(path, bytes), file_status::ok);
    command in = named(command_kind::import_file);
    in.file = path;
    r = send(in);
    EXPECT_EQ(r.exit_code, exit_done) << r.err;
    EXPECT_NE(r.out.find("5"), std::string::npos) << r.out;
    EXPECT_EQ(rows(), (std::vector<std::string>{"Other", "Signature", "-", "Address", "Hours",
                                                ";sig"}));
    // The same file again adds nothing; a file that is not there changes nothing.
    r = send(in);
    EXPECT_EQ(export_snippets(store()).size(), 6u);
    in.file = path + ".missing";
    r = send(in);
    EXPECT_EQ(r.exit_code, exit_failed);
    EXPECT_EQ(export_snippets(store()).size(), 6u);
}

TEST_F(remote_command_test, a_damaged_request_is_answered_with_an_error_and_never_reaches_the_store) {
    auto counting = std::make_unique<counting_store>(make_test_store());
    counting_store& st = *counting;
    restart(std::move(counting));
    ASSERT_TRUE(frmmain_load(*prog));
    command add = named(command_kind::add, "Sneaky");
    add.text = "text";
    std::string good = *encode_request(add);
    std::string wrong_mark = good;
    wrong_mark[0] = 'X';
    std::string oversized = good.substr(0, 5) + std::string("\xff\xff\xff\x7f", 4) + good.substr(9);
    std::string longer_than_said = good + "extra";
    std::string bad_kind = good;
    bad_kind[frame_header_size] = '\x7f';
    std::string cut_short = good.substr(0, good.size() - 2);
    bool called = false;
    auto handler = plat->sys().on_command;
    plat->sys().on_command = [&](const command& c, std::function<void(const reply&)> answer) {
        called = true;
        handler(c, std::move(answer));
    };
    int writes = st.writes;
    for (const std::string& frame :
         {wrong_mark, oversized, bad_kind, cut_short, good.substr(0, 4), std::string()}) {
        plat->channel_replies.clear();
        plat->send_request_bytes(frame);
        ASSERT_EQ(plat->channel_replies.size(), 1u);
        EXPECT_EQ(plat->channel_replies[0].exit_code, exit_failed);
        EXPECT_EQ(plat->channel_replies[0].err.rfind("pastrel: the running Pastrel refused", 0),
                  0u)
            << plat->channel_replies[0].err;
    }
    // Longer than its length says: the frame read is whole and sound, the rest never read.
    plat->send_request_bytes(longer_than_said.substr(0, 3));
    EXPECT_FALSE(called);
    EXPECT_EQ(st.writes, writes);
    EXPECT_TRUE(export_snippets(store()).empty());
    // The sound frame does reach it.
    plat->channel_replies.clear();
    plat->send_request_bytes(good);
    EXPECT_TRUE(called);
    EXPECT_GT(st.writes, writes);
}

// The start that gives a command: what only it knows goes with the command, a program that
// does not run is started for the commands that need one, and the reads go to the store
// when none runs.
TEST_F(remote_command_test, a_command_line_start_reaches_or_starts_the_running_program) {
    seed({{"Stored", "stored text"}});
    struct client_case {
        std::vector<std::string> args;
        bool running;        // a program answers before any start
        bool starts;         // the start makes one that answers
        int code;
        bool started;        // the client started the program
        const char* sent;    // the text or file of the command sent, if one was
        const char* err_start;
    } cases[] = {
        {{"--picker"}, true, false, exit_done, false, "", ""},
        {{"--picker"}, false, true, exit_done, true, "", ""},
        {{"--picker"}, false, false, exit_failed, true, nullptr, "pastrel: Pastrel was started"},
        {{"--quit"}, false, true, exit_failed, false, nullptr, "pastrel: Pastrel is not running"},
        {{"--list"}, false, true, exit_done, false, nullptr, ""},
        {{"--add", "Note"}, true, false, exit_done, false, "from standard input", ""},
        {{"--add", "Note", "--text", "given"}, true, false, exit_done, false, "given", ""},
        {{"--import", "rel/file.json"}, true, false, exit_done, false, "/here/rel/file.json", ""},
        {{"--export", "/abs.json"}, true, false, exit_done, false, "/abs.json", ""},
    };
    for (const client_case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
        bool running = c.running, started = false;
        std::vector<command> sent;
        running_program hooks;
        hooks.ask = [&](const command& cmd, reply& answer, int) {
            if (!running)
                return false;
            sent.push_back(cmd);
            answer = reply{};
            return true;
        };
        hooks.start = [&] {
            started = true;
            running = c.starts;
            return true;
        };
        hooks.read_input = [](std::string& text, std::size_t) {
            text = "from standard input";
            return true;
        };
        hooks.absolute_path = [](const std::string& path) {
            return path[0] == '/' ? path : "/here/" + path;
        };
        reply printed;
        std::optional<int> code = answer_command_line(
            c.args, [&] { return open_test_store_again(store()); },
            [&](const reply& r) {
                printed = r;
                return true;
            },
            &hooks);
        ASSERT_TRUE(code);
        EXPECT_EQ(*code, c.code) << printed.err;
        EXPECT_EQ(started, c.started);
        EXPECT_EQ(printed.err.rfind(c.err_start, 0), 0u) << printed.err;
        if (!c.sent) {
            EXPECT_TRUE(sent.empty());
        } else {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].kind == command_kind::add ? sent[0].text : sent[0].file, c.sent);
        }
        if (c.args[0] == "--list") {
            EXPECT_EQ(printed.out, "Stored\t\n");
        }
    }
}

}  // namespace

}  // namespace pastrel
