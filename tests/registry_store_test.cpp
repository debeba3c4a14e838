// The registry store beside other writers: keys held open for a group of calls must still
// see, and be seen by, whatever else changes the registry meanwhile.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "store/store_backend.h"

namespace pastrel {

namespace {

const wchar_t* const root = L"Software\\PastrelTest\\held";

class registry_store_test : public ::testing::Test {
  protected:
    registry_store_test() { RegDeleteTreeW(HKEY_CURRENT_USER, root); }
    ~registry_store_test() override {
        store.reset();
        RegDeleteTreeW(HKEY_CURRENT_USER, root);
        RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\PastrelTest");
    }

    // Another program's write, through a handle of its own.
    static void set_outside(const std::wstring& key, const wchar_t* name, const std::wstring& v) {
        HKEY k = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (std::wstring(root) + L"\\" + key).c_str(), 0,
                                  nullptr, 0, KEY_SET_VALUE, nullptr, &k, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(v.c_str()),
                       static_cast<DWORD>((v.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(k);
    }
    static std::wstring get_outside(const std::wstring& key, const wchar_t* name) {
        wchar_t buf[512] = {};
        DWORD bytes = sizeof(buf) - sizeof(wchar_t);
        if (RegGetValueW(HKEY_CURRENT_USER, (std::wstring(root) + L"\\" + key).c_str(), name,
                         RRF_RT_REG_SZ, nullptr, buf, &bytes) != ERROR_SUCCESS)
            return L"<missing>";
        return buf;
    }

    std::unique_ptr<store_backend> store = make_registry_store("Software\\PastrelTest\\held");
};

TEST_F(registry_store_test, a_group_sees_other_writers_and_is_seen_by_them) {
    // A group only keeps keys open: each write lands at once, and nothing is rolled back.
    EXPECT_FALSE(store->has_transactions());
    ASSERT_TRUE(store->create_key("0"));
    ASSERT_TRUE(store->begin());
    ASSERT_TRUE(store->write("0", "Caption", "mine"));
    EXPECT_EQ(get_outside(L"0", L"Caption"), L"mine");
    set_outside(L"0", L"Caption", L"theirs");
    EXPECT_EQ(store->read("0", "Caption"), "theirs");

    // The key goes away under the held handle: it reads as missing and takes no write,
    // and once created again the writes land in the new key.
    const std::wstring key0 = std::wstring(root) + L"\\0";
    RegDeleteTreeW(HKEY_CURRENT_USER, key0.c_str());
    EXPECT_FALSE(store->key_exists("0"));
    EXPECT_FALSE(store->read("0", "Caption"));
    EXPECT_FALSE(store->write("0", "Caption", "lost"));
    ASSERT_TRUE(store->create_key("0"));
    EXPECT_TRUE(store->write("0", "Caption", "again"));
    EXPECT_EQ(get_outside(L"0", L"Caption"), L"again");
    // Deleted again right after a write; creating it is the next thing the program does.
    RegDeleteTreeW(HKEY_CURRENT_USER, key0.c_str());
    ASSERT_TRUE(store->create_key("0"));
    EXPECT_TRUE(store->write("0", "Caption", "third"));
    EXPECT_TRUE(store->commit());
    EXPECT_EQ(get_outside(L"0", L"Caption"), L"third");
}

TEST_F(registry_store_test, many_keys_and_long_values_in_one_group_read_back_whole) {
    std::string long_text;
    for (int i = 0; i < 3000; ++i)
        long_text += "line \xC3\xA4\xE2\x82\xAC " + std::to_string(i) + "\r\n";
    ASSERT_TRUE(store->begin());
    // More keys than are ever held open at once.
    for (int i = 0; i < 150; ++i) {
        std::string key = std::to_string(i);
        ASSERT_TRUE(store->create_key(key));
        ASSERT_TRUE(store->write(key, "Caption", "c" + key));
        ASSERT_TRUE(store->write(key, "Text", i % 10 ? std::string(257, 'x') : long_text));
    }
    for (int i = 0; i < 150; ++i) {
        std::string key = std::to_string(i);
        EXPECT_EQ(store->read(key, "Caption"), "c" + key);
        EXPECT_EQ(store->read(key, "Text"), i % 10 ? std::string(257, 'x') : long_text);
    }
    EXPECT_TRUE(store->commit());
    EXPECT_EQ(store->read("140", "Text"), long_text);
    EXPECT_EQ(get_outside(L"149", L"Caption"), L"c149");
}

TEST_F(registry_store_test, values_that_are_not_strings_read_as_missing) {
    ASSERT_TRUE(store->create_key("0"));
    HKEY k = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, (std::wstring(root) + L"\\0").c_str(), 0,
                            KEY_SET_VALUE, &k),
              ERROR_SUCCESS);
    DWORD number = 7;
    RegSetValueExW(k, L"Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                   sizeof(number));
    std::string blob(5000, '\x01');
    RegSetValueExW(k, L"Text", 0, REG_BINARY, reinterpret_cast<const BYTE*>(blob.data()),
                   static_cast<DWORD>(blob.size()));
    RegCloseKey(k);
    for (bool grouped : {false, true}) {
        if (grouped)
            store->begin();
        EXPECT_FALSE(store->read("0", "Number"));
        EXPECT_FALSE(store->read("0", "Text"));
        if (grouped)
            store->commit();
    }
}

TEST_F(registry_store_test, a_missing_or_removed_key_has_no_change_stamp) {
    EXPECT_FALSE(store->change_stamp("Pastrel"));
    ASSERT_TRUE(store->create_key("Pastrel"));
    std::optional<std::uint64_t> stamp = store->change_stamp("Pastrel");
    ASSERT_TRUE(stamp);
    EXPECT_EQ(store->change_stamp("Pastrel"), stamp);
    // Removed by another program, the key fires nothing on its own watch.
    ASSERT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, (std::wstring(root) + L"\\Pastrel").c_str()),
              ERROR_SUCCESS);
    std::optional<std::uint64_t> after = store->change_stamp("Pastrel");
    EXPECT_TRUE(!after || after != stamp);
    EXPECT_FALSE(store->change_stamp("Pastrel"));
    // Made again, it is watched again, with a stamp unlike any before.
    set_outside(L"Pastrel", L"Number", L"0");
    std::optional<std::uint64_t> again = store->change_stamp("Pastrel");
    ASSERT_TRUE(again);
    EXPECT_NE(again, stamp);
    set_outside(L"Pastrel\\0", L"Caption", L"A");
    EXPECT_NE(store->change_stamp("Pastrel"), again);
}

}  // namespace

}  // namespace pastrel
