/*
 * Checks that snippets survive the way from one store through a file into another, that a refused
 * file or a failing store leaves the visible list as it was, and that the closing message matches
 * what was done. The tests seed stores from the fixture, run the import and read the list back
 * from the store, so the reported outcome is not taken at its word.
 */
#include <gtest/gtest.h>

#include "exchange/transfer.h"
#include "fixture.h"
#include "store/items.h"

namespace pastrel {

namespace {

// Everything the store holds of the list, to tell whether an import touched it.
std::vector<item_rec> whole_list(store_backend& st) {
    // The top index is that of the last item, counted from 0, so five snippets give 4. Holes come
    // back as items with an empty caption.
    return read_stored_items(st, read_top_index(st));
}

// Order matters, and abbreviations are not compared.
bool same(const std::vector<item_rec>& a, const std::vector<item_rec>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].caption != b[i].caption || a[i].text != b[i].text)
            return false;
    }
    return true;
}

// A store that refuses every write after the first `allowed`, as a full disk would.
class failing_store : public forwarding_store {
  public:
    // Takes over the inner store, so seed it before wrapping: writes made through this class use
    // up the allowance.
    failing_store(std::unique_ptr<store_backend> inner, int allowed)
        : forwarding_store(std::move(inner)), allowed_(allowed) {}
    bool write(const std::string& path,
               const std::string& name,
               const std::string& value) override {
        // The count runs over the store's whole life. With 1 allowed, the first write passes and
        // leaves 0, and from then on each one is refused, including any write meant to undo an
        // earlier one.
        if (allowed_-- <= 0)
            return false;
        return inner_->write(path, name, value);
    }

  private:
    int allowed_;
};

TEST(transfer_test, export_then_import_into_another_store_keeps_every_snippet) {
    std::string long_text(100000, 'x');
    auto from = make_test_store();
    // Captions and texts that a careless file format would damage: a line break, a lone dash,
    // quotes, a tab, characters beyond ASCII and a very long text.
    seed_store(*from, {{"Signature", "Kind regards,\r\nAlex"},
                       {"-", "-"},
                       {"Quote \"x\"", "tab\there 😀 €"},
                       {"Long", long_text}});
    std::string file = write_snippet_file(export_snippets(*from));

    auto to = make_test_store();
    // The target is not empty, so the import has to append: "Mine" keeps index 0 and the four new
    // ones take 1 to 4.
    seed_store(*to, {{"Mine", "my own"}});
    import_outcome r = import_bytes(*to, file);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.added, 4);
    EXPECT_EQ(r.already, 0);
    EXPECT_EQ(r.message, "4 snippets were added; 0 were already there.");
    std::vector<item_rec> list = whole_list(*to);
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0].caption, "Mine");
    EXPECT_EQ(list[1].text, "Kind regards,\r\nAlex");
    EXPECT_EQ(list[2].caption, "-");
    EXPECT_EQ(list[3].text, "tab\there 😀 €");
    EXPECT_EQ(list[4].text, long_text);
    EXPECT_EQ(read_top_index(*to), 4);

    // The same file again adds nothing.
    import_outcome again = import_bytes(*to, file);
    ASSERT_TRUE(again.ok);
    EXPECT_EQ(again.added, 0);
    EXPECT_EQ(again.already, 4);
    EXPECT_EQ(again.message, "0 snippets were added; 4 were already there.");
    EXPECT_EQ(whole_list(*to).size(), 5u);
}

TEST(transfer_test, a_file_that_cannot_be_read_or_stored_leaves_the_store_unchanged) {
    auto st = make_test_store();
    seed_store(*st, {{"A", "a"}, {"B", "b"}});
    std::vector<item_rec> before = whole_list(*st);
    std::string good = write_snippet_file({{"C", "c", ""}, {"D", "d", ""}});
    // A file cut short by five bytes, one that is no JSON at all, and a well-formed one with a
    // version that is not accepted.
    for (const std::string& bad :
         {good.substr(0, good.size() - 5), std::string("not json"),
          std::string(R"({"format":"pastrel-snippets","version":9,"snippets":[]})")}) {
        import_outcome r = import_bytes(*st, bad);
        EXPECT_FALSE(r.ok);
        // rfind from position 0 tests for a prefix; the reason after it differs from file to file.
        EXPECT_EQ(r.message.rfind("Nothing was imported. ", 0), 0u) << r.message;
        EXPECT_TRUE(same(whole_list(*st), before));
    }

    // A store that gives up half-way keeps nothing of the import, with or without
    // transactions: what was written becomes holes again or is rolled back.
    for (int allowed : {0, 1, 3, 5}) {
        // Even five writes must be too few for the two snippets in `good`. If storing a snippet
        // came to need fewer writes, the last round would succeed and fail the test.
        SCOPED_TRACE(allowed);
        auto inner = make_test_store();
        seed_store(*inner, {{"A", "a"}, {"B", "b"}});
        failing_store failing(std::move(inner), allowed);
        import_outcome r = import_bytes(failing, good);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.added, 0);
        EXPECT_EQ(r.message,
                  "Nothing was imported: the settings store did not accept the snippets.");
        std::vector<item_rec> shown;
        // Holes left by the undone import are skipped, since only what a user would see has to
        // match.
        for (const item_rec& i : whole_list(failing)) {
            if (!i.caption.empty())
                shown.push_back(i);
        }
        EXPECT_TRUE(same(shown, before));
    }
}

// Whatever an import changes or leaves out of the file's snippets is told in its closing
// message, with counts and the first few captions; the snippets themselves are added.
TEST(transfer_test, the_closing_message_tells_what_was_changed_or_left_out) {
    std::string huge(100000, 'c');
    // One past the limit of 32 characters.
    std::string long_abbreviation(33, 'a');
    auto st = make_test_store();
    seed_store(*st, {{"Mine", "my own"}});
    append_items(*st, {{"Stored", "s", ";sig"}});
    // Each of the middle rows triggers one line of the message. "Taken" collides with the stored
    // ";sig", while "Twice" collides with "Plain" from this same file, so the earlier row keeps
    // the abbreviation.
    std::vector<snippet> file = {
        {"Plain", "plain", ";ok"},
        {huge, "huge caption", ""},
        {"Too long", "t", long_abbreviation},
        {"Broken", "b", ";a\r\nb"},
        {"Taken", "t", ";sig"},
        {"Twice", "t", ";ok"},
        {"Zero", "ab", ""},
        {"Mine", "my own", ";new"},  // there already: nothing of it is told
    };
    // The 6 is the position of "Zero" in `file`, counted from 0. Its text no longer holds a NUL,
    // so the import learns from this list alone that some were left out.
    import_outcome r = import_snippets(*st, file, {6});
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.added, 7);
    EXPECT_EQ(r.message,
              "7 snippets were added; 1 was already there.\n\n"
              "Changed or left out on the way in:\n"
              "- 1 caption was cut to its first 100 characters: \"" + std::string(40, 'c') +
                  "...\".\n"
              "- 1 snippet held NUL characters, which were left out: \"Zero\".\n"
              "- 1 abbreviation with a line break was left off: \"Broken\".\n"
              "- 1 abbreviation longer than 32 characters was left off: \"Too long\".\n"
              "- 2 abbreviations that other snippets have already were left off: \"Taken\", "
              "\"Twice\".");
    std::vector<item_rec> list = whole_list(*st);
    ASSERT_EQ(list.size(), 9u);
    // "Mine" and "Stored" take indexes 0 and 1, so the file's first snippet is at 2. With seven
    // added, the list ends at 8.
    EXPECT_EQ(list[2].abbreviation, ";ok");
    EXPECT_EQ(list[3].caption, std::string(100, 'c'));
    for (std::size_t i = 4; i < list.size(); ++i)
        EXPECT_EQ(list[i].abbreviation, "") << list[i].caption;

    // Beyond the first three, the captions are counted.
    std::vector<snippet> many;
    // 101 characters is one more than a caption may have, and a different letter each time keeps
    // the five from counting as duplicates.
    for (char c : std::string("vwxyz"))
        many.push_back({std::string(101, c), "t", ""});
    EXPECT_EQ(import_snippets(*st, many).message,
              "5 snippets were added; 0 were already there.\n\n"
              "Changed or left out on the way in:\n"
              "- 5 captions were cut to their first 100 characters: \"" + std::string(40, 'v') +
                  "...\", \"" + std::string(40, 'w') + "...\", \"" + std::string(40, 'x') +
                  "...\" and 2 more.");
}

}  // namespace

}  // namespace pastrel
