/*
 * Pins down what the program expects of a store and of the read and write helpers around it. The
 * same tests fit stores with and without real transactions, so some expected values depend on
 * has_transactions(). Reading comes in two forms: read_value and read_value_sized imitate a fixed
 * buffer and give blanks when there is nothing to return, while read_text gives the whole text or
 * an empty string.
 */
#include <gtest/gtest.h>

#include <functional>

#include "fixture.h"
#include "forms/text.h"

namespace pastrel {

namespace {

class store_test : public ::testing::Test {
  protected:
    // A write into a missing key is lost, so the two keys used throughout are created up front.
    void SetUp() override {
        make_key(*store, program_key);
        make_key(*store, item_key(0));
    }
    // googletest builds a new fixture object for each test, so each one gets its own store, ready
    // before SetUp runs.
    std::unique_ptr<store_backend> store = make_test_store();
};

// A missing value and a missing key look the same: item 0 exists without a text, item 7 does not
// exist at all. The blanks fill the buffer, 200 characters for read_value, so a caller has to trim
// before testing for empty.
TEST_F(store_test, missing_values_read_as_blanks_of_the_buffer_size) {
    EXPECT_EQ(read_value(*store, program_key, "Number"), std::string(200, ' '));
    EXPECT_EQ(read_value(*store, item_key(7), "Caption"), std::string(200, ' '));
    EXPECT_EQ(read_value_sized(*store, item_key(0), "Text", 32000), std::string(32000, ' '));
    EXPECT_EQ(trim(read_value(*store, program_key, "Number")), "");
    EXPECT_EQ(read_text(*store, item_key(0), "Text"), "");
}

TEST_F(store_test, write_value_keeps_the_first_hundred_characters) {
    struct {
        std::string written;
        std::string read_back;
    } cases[] = {
        {std::string(150, 'c'), std::string(100, 'c')},
        {std::string(100, 'x'), std::string(100, 'x')},
        {"short", "short"},
        {"", ""},
        // Characters, not bytes: a cut never splits an accented letter or a euro sign.
        {[] {
             // Euro signs of three bytes alternate with accented letters of two. The 150
             // characters take 375 bytes and the 100 that are kept take 250, so a limit counted in
             // bytes would give another string.
             std::string s;
             for (int i = 0; i < 150; ++i)
                 s += i % 2 ? "\xC3\xA9" : "\xE2\x82\xAC";
             return s;
         }(),
         [] {
             std::string s;
             for (int i = 0; i < 100; ++i)
                 s += i % 2 ? "\xC3\xA9" : "\xE2\x82\xAC";
             return s;
         }()},
    };
    for (const auto& c : cases) {
        // Cutting a long value still counts as success, so the result does not tell the caller
        // that characters were dropped.
        EXPECT_TRUE(write_value(*store, item_key(0), "Caption", c.written));
        EXPECT_EQ(read_value(*store, item_key(0), "Caption"), c.read_back);
    }
}

TEST_F(store_test, sized_values_come_back_whole_or_as_blanks) {
    std::string text;
    for (int i = 0; i < 500; ++i)
        text += "Line " + std::to_string(i) + " \xC3\xA4\xE2\x82\xAC\r\n";
    // The length is in characters and not in bytes: 500 lines with 10 fixed characters each and
    // 1,390 digits make 6,390.
    long length = static_cast<long>(char_count(text));
    ASSERT_GT(length, 5000);
    EXPECT_TRUE(write_value_sized(*store, item_key(0), "Text", text, length));
    EXPECT_EQ(read_value_sized(*store, item_key(0), "Text", length), text);
    EXPECT_EQ(read_value_sized(*store, item_key(0), "Text", 32000), text);
    // A buffer that is too small gives only blanks and never the beginning of the text, so nobody
    // can take a part for the whole.
    EXPECT_EQ(read_value_sized(*store, item_key(0), "Text", 10), std::string(10, ' '));
    EXPECT_EQ(read_text(*store, item_key(0), "Text"), text);
}

TEST_F(store_test, a_text_longer_than_any_buffer_is_read_whole_by_read_text) {
    // 40,000 letters plus "end" make 40,003 characters, more than the 32,000 of the buffer. The
    // different ending shows whether the tail was kept.
    std::string text(40000, 'a');
    text += "end";
    EXPECT_TRUE(write_value_sized(*store, item_key(0), "Text", text, 40003));
    EXPECT_EQ(read_value_sized(*store, item_key(0), "Text", 32000), std::string(32000, ' '));
    EXPECT_EQ(read_text(*store, item_key(0), "Text"), text);
}

TEST_F(store_test, writes_into_a_missing_key_are_lost_until_make_key) {
    // The write reports the loss by returning false and does not create the key on its own.
    EXPECT_FALSE(write_value(*store, item_key(5), "Caption", "lost"));
    EXPECT_EQ(trim(read_value(*store, item_key(5), "Caption")), "");
    make_key(*store, item_key(5));
    EXPECT_TRUE(write_value(*store, item_key(5), "Caption", "kept"));
    EXPECT_EQ(read_value(*store, item_key(5), "Caption"), "kept");
}

TEST_F(store_test, make_key_creates_the_missing_parents) {
    auto fresh = make_test_store();
    EXPECT_FALSE(fresh->key_exists(parent_key));
    // Only the deepest key is asked for; the two above it must appear along with it.
    make_key(*fresh, item_key(3));
    EXPECT_TRUE(fresh->key_exists(parent_key));
    EXPECT_TRUE(fresh->key_exists(program_key));
    EXPECT_TRUE(fresh->key_exists(item_key(3)));
}

TEST_F(store_test, value_names_and_keys_ignore_case_like_the_registry) {
    write_value(*store, program_key, "Number", "4");
    EXPECT_EQ(read_value(*store, "software\\varnock inc\\PASTREL", "number"), "4");
    // Must overwrite the value stored as "Number" and not add a second one beside it.
    write_value(*store, program_key, "NUMBER", "5");
    EXPECT_EQ(read_value(*store, program_key, "Number"), "5");
}

TEST_F(store_test, a_stored_string_ends_at_its_first_nul) {
    // The explicit length of 7 carries the NUL and what follows into the string; without it the
    // string would already end at "abc".
    write_value(*store, item_key(0), "Caption", std::string("abc\0def", 7));
    EXPECT_EQ(read_value(*store, item_key(0), "Caption"), "abc");
}

TEST_F(store_test, a_transaction_lands_whole_or_not_at_all) {
    write_value(*store, item_key(0), "Caption", "before");
    ASSERT_TRUE(store->begin());
    write_value(*store, item_key(0), "Caption", "after");
    store->rollback();
    // A store with transactions keeps the old value; one without wrote at once.
    EXPECT_EQ(read_value(*store, item_key(0), "Caption"),
              store->has_transactions() ? "before" : "after");
    // A rollback must leave the store ready to begin again.
    ASSERT_TRUE(store->begin());
    write_value(*store, item_key(0), "Caption", "committed");
    EXPECT_TRUE(store->commit());
    EXPECT_EQ(read_value(*store, item_key(0), "Caption"), "committed");
}

TEST_F(store_test, the_change_stamp_moves_with_each_change_under_the_key_and_only_then) {
    // A second handle on the same store stands for another program. Its changes must move the
    // stamp seen through the first handle.
    std::unique_ptr<store_backend> other = open_test_store_again(*store);
    std::optional<std::uint64_t> last = store->change_stamp(program_key);
    ASSERT_TRUE(last);
    read_value(*store, item_key(0), "Caption");
    store->key_exists(item_key(3));
    // Reading a value and asking for a key are not changes and must leave the stamp as it was.
    EXPECT_EQ(store->change_stamp(program_key), last);
    struct {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"own write", [&] { write_value(*store, program_key, "Number", "0"); }},
        {"own write below", [&] { write_value(*store, item_key(0), "Caption", "A"); }},
        {"own key below", [&] { make_key(*store, item_key(1)); }},
        {"another's write", [&] { write_value(*other, program_key, "mon", "1"); }},
        {"another's write below", [&] { write_value(*other, item_key(0), "Text", "t"); }},
        {"another's key below", [&] { make_key(*other, item_key(2)); }},
        {"another's write inside a group",
         [&] {
             other->begin();
             write_value(*other, item_key(2), "Caption", "C");
             other->commit();
         }},
    };
    // The order of the rows matters: the last one writes into item 2, whose key the row before it
    // creates. Without that key the write would be lost.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        std::optional<std::uint64_t> now = store->change_stamp(program_key);
        ASSERT_TRUE(now);
        // Only inequality is tested, so callers should not expect stamps to grow. Asking twice
        // without a change gives the same stamp.
        EXPECT_NE(now, last);
        EXPECT_EQ(store->change_stamp(program_key), now);
        last = now;
    }
}

// begin() means the same on every store: true starts a group that the caller ends, false
// starts none. Ending an inner group never ends the one around it.
TEST_F(store_test, a_group_begun_inside_another_leaves_the_outer_one_open) {
    write_value(*store, item_key(0), "Caption", "before");
    ASSERT_TRUE(store->begin());
    write_value(*store, item_key(0), "Caption", "outer");
    // A store may accept or refuse an inner group. Only a true result obliges the caller to end
    // it, and ending it must not commit the outer group, whose rollback below still has to undo
    // everything.
    if (store->begin()) {
        EXPECT_TRUE(store->commit());
    }
    write_value(*store, item_key(0), "Caption", "after the inner group");
    store->rollback();
    EXPECT_EQ(read_value(*store, item_key(0), "Caption"),
              store->has_transactions() ? "before" : "after the inner group");
    // A group of writes that belong together is atomic exactly where the store says so.
    {
        store_group group(*store);
        EXPECT_EQ(group.atomic(), store->has_transactions());
        write_value(*store, item_key(0), "Caption", "grouped");
        // Ending with false gives the writes up and reports false. Without transactions there is
        // nothing to undo, and "grouped" stays.
        EXPECT_FALSE(group.end(false));
    }
    EXPECT_EQ(read_value(*store, item_key(0), "Caption"),
              store->has_transactions() ? "before" : "grouped");
}

}  // namespace

}  // namespace pastrel
