// Kills the program in the middle of a delete, and of a move, on an SQLite store, at many
// points, and checks that the store afterwards holds either every item as before or the
// finished change: none lost, none doubled.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "app/startup.h"
#include "fixture.h"
#include "forms/text.h"
#include "platform/headless/headless_platform.h"
#include "settings/delete.h"
#include "store/store.h"

namespace pastrel {

namespace {

namespace fs = std::filesystem;

using items = std::vector<std::pair<std::string, std::string>>;

items seeded_items(int count) {
    items out;
    for (int i = 0; i < count; ++i) {
        out.emplace_back("Item " + std::to_string(i),
                         "Text of item " + std::to_string(i) + ", with \"quotes\"\r\nand " +
                             std::string(static_cast<std::size_t>(i % 37), 'x'));
    }
    return out;
}

// Counts every call into the store; once armed, the process kills itself with SIGKILL just
// before call number `kill_at`. It remembers where the first transaction after arming, the
// change's own, began and committed.
class killing_store : public forwarding_store {
  public:
    using forwarding_store::forwarding_store;
    void arm(long at) {
        calls = 0;
        kill_at = at;
        begin_at = commit_at = -1;
    }
    long calls = 0;
    long kill_at = -1;
    long begin_at = -1;
    long commit_at = -1;

    bool create_key(const std::string& p) override { return step(), inner_->create_key(p); }
    bool key_exists(const std::string& p) override { return step(), inner_->key_exists(p); }
    std::optional<std::string> read(const std::string& p, const std::string& n) override {
        step();
        return inner_->read(p, n);
    }
    bool write(const std::string& p, const std::string& n, const std::string& v) override {
        return step(), inner_->write(p, n, v);
    }
    bool begin() override {
        step();
        if (begin_at < 0)
            begin_at = calls;
        return inner_->begin();
    }
    bool begin_reads() override {
        step();
        if (begin_at < 0)
            begin_at = calls;
        return inner_->begin_reads();
    }
    bool commit() override {
        step();
        if (commit_at < 0)
            commit_at = calls;
        return inner_->commit();
    }

  private:
    void step() {
        ++calls;
        if (kill_at > 0 && calls == kill_at)
            ::kill(::getpid(), SIGKILL);
    }
};

struct call_counts {
    long calls = 0;
    long begin_at = -1;
    long commit_at = -1;
};

class delete_kill_test : public ::testing::Test {
  protected:
    delete_kill_test()
        : dir_(fs::temp_directory_path() / ("pastrel-kill-" + std::to_string(::getpid()))) {
        fs::create_directories(dir_ / "private");
        fs::permissions(dir_ / "private", fs::perms::owner_all);
    }
    ~delete_kill_test() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string store_path() const { return (dir_ / "Pastrel.sqlite").string(); }

    void seed(int count) {
        for (const char* suffix : {"", "-wal", "-shm"})
            fs::remove(store_path() + suffix);
        auto st = make_sqlite_store(store_path());
        st->begin();
        seed_store(*st, seeded_items(count));
        ASSERT_TRUE(st->commit());
    }

    // Loads the program on the store, selects the row and clicks the button; the store is
    // armed to kill the process at `kill_at` (never when 0). Returns the store's counts.
    call_counts run_click(long kill_at, int row, button& (*which)(frmmain_form&)) {
        auto owned = std::make_unique<killing_store>(make_sqlite_store(store_path()));
        killing_store& st = *owned;
        headless_platform plat(std::move(owned));
        plat.private_folder = (dir_ / "private").string();
        program p(plat);
        frmmain_load(p);
        p.frmmain.lst_items.set_list_index(row);
        st.arm(kill_at);
        which(p.frmmain).click();
        failed_messages_ = plat.messages.size();
        return {st.calls, st.begin_at, st.commit_at};
    }

    // The items 0 .. Number as stored, with their sizes checked.
    items stored() {
        auto st = make_sqlite_store(store_path());
        items out;
        long top = to_number(read_value(*st, program_key, "Number"));
        for (long i = 0; i <= top; ++i) {
            std::string text = read_text(*st, item_key(i), "Text");
            EXPECT_EQ(read_text(*st, item_key(i), "size"), std::to_string(char_count(text)));
            out.emplace_back(read_text(*st, item_key(i), "Caption"), text);
        }
        return out;
    }

    // Seeds `count` items, runs the click once unkilled to count its store calls, then kills
    // it at its first calls, around its transaction, at its end and at `spread` - 1 points
    // between, each in a child process: the store must then hold `before` or
    // `after`, `before` whenever the kill came before the commit.
    void kill_everywhere(int count,
                         int row,
                         button& (*which)(frmmain_form&),
                         const items& after,
                         int spread) {
        items before = seeded_items(count);
        seed(count);
        call_counts full = run_click(0, row, which);
        ASSERT_EQ(failed_messages_, 0u);
        ASSERT_EQ(stored(), after);
        ASSERT_GT(full.begin_at, 0);
        ASSERT_GT(full.commit_at, full.begin_at);

        std::vector<long> points{1,
                                 2,
                                 full.begin_at,
                                 full.begin_at + 1,
                                 full.begin_at + 2,
                                 full.commit_at - 1,
                                 full.commit_at,
                                 full.commit_at + 1,
                                 full.calls,
                                 full.calls + 1};
        for (int step = 1; step < spread; ++step)
            points.push_back(full.calls * step / spread);

        int old_seen = 0;
        int new_seen = 0;
        for (long at : points) {
            SCOPED_TRACE("killed at store call " + std::to_string(at));
            seed(count);
            pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                run_click(at, row, which);
                ::_exit(failed_messages_ == 0 ? 0 : 1);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
            if (!killed) {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            }

            items now = stored();
            bool is_old = now == before;
            bool is_new = now == after;
            EXPECT_TRUE(is_old || is_new) << "Number is " << now.size() - 1;
            if (!killed) {
                EXPECT_TRUE(is_new);
            }
            if (killed && at <= full.commit_at) {
                EXPECT_TRUE(is_old);
            }
            old_seen += is_old;
            new_seen += is_new;
        }
        EXPECT_GT(old_seen, 0);
        EXPECT_GT(new_seen, 0);
    }

    fs::path dir_;
    std::size_t failed_messages_ = 0;
};

button& delete_button(frmmain_form& f) {
    return f.cmd_delete;
}
button& up_button(frmmain_form& f) {
    return f.cmd_up;
}

TEST_F(delete_kill_test, a_kill_anywhere_leaves_the_old_items_or_the_finished_delete) {
    constexpr int count = 500;
    constexpr int deleted_row = 250;
    items after = seeded_items(count);
    after.erase(after.begin() + deleted_row);
    kill_everywhere(count, deleted_row, delete_button, after, 30);
}

TEST_F(delete_kill_test, a_kill_anywhere_leaves_the_old_order_or_the_finished_move) {
    constexpr int count = 3000;
    constexpr int moved_row = 1700;
    items after = seeded_items(count);
    std::swap(after[moved_row], after[moved_row - 1]);
    kill_everywhere(count, moved_row, up_button, after, 4);
}


}  // namespace

}  // namespace pastrel
