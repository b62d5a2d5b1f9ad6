/*
 * Exercises the registry emulation through its Win32-style calls and through the folder store
 * beneath them, inside a TempRegistry that the fixture gives each test afresh. Keys live as
 * folders under the fixture's root, one folder per root key such as HKEY_LOCAL_MACHINE, and each
 * key's values sit in a `.values` text file there, which several tests read or damage directly.
 * The fixture's helpers wrap creating, setting, two-step querying and enumerating, so the tests
 * state only their expectations. Checks that need a user without write access run inside
 * RunUnprivileged, and the first failing check reports itself by its return code.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "tests/TempRegistry.h"
#include "winport/Registry.h"
#include "winport/RegistryStore.h"

namespace {

// Gives the bytes of a u8 literal as a std::string, since char8_t strings do not convert to char
// ones.
std::string Utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

class Registry : public ::testing::Test {
 protected:
  // Creates or opens a non-volatile key under HKEY_LOCAL_MACHINE with the given access, and the
  // caller closes the handle. It uses EXPECT rather than ASSERT because gtest's ASSERT cannot
  // return a value from a non-void function, and the failure message names the path.
  HKEY Create(const std::string& path, REGSAM access = KEY_ALL_ACCESS) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS)
        << path;
    return key;
  }
  // Stores data exactly as given, its size taken from the string, so a text value must carry its
  // own terminating NUL. A failing ASSERT here returns only from this helper, not from the calling
  // test.
  static void Set(HKEY key, const std::string& name, DWORD type, const std::string& data) {
    ASSERT_EQ(RegSetValueExA(key, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(data.data()),
                             static_cast<DWORD>(data.size())),
              ERROR_SUCCESS);
  }
  // Asks twice: first with no buffer to learn the size, then into a string of exactly that size,
  // so data holds every byte of the value, trailing NUL included. A failure of the first call,
  // such as ERROR_FILE_NOT_FOUND, returns before data is touched.
  static LONG Query(HKEY key, const std::string& name, DWORD& type, std::string& data) {
    DWORD size = 0;
    LONG rc = RegQueryValueExA(key, name.c_str(), nullptr, &type, nullptr, &size);
    if (rc != ERROR_SUCCESS) return rc;
    data.assign(size, '\0');
    return RegQueryValueExA(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
  }
  // Lists subkey names by index from 0 until a call gives anything but success. That covers
  // ERROR_NO_MORE_ITEMS, but a name longer than 255 bytes also gives ERROR_MORE_DATA and ends the
  // list early.
  static std::vector<std::string> SubKeys(HKEY key) {
    std::vector<std::string> names;
    char name[256];
    for (DWORD i = 0;; ++i) {
      // The call writes the name's length into chars, so it must be reset to the buffer size
      // before every call.
      DWORD chars = sizeof name;
      if (RegEnumKeyExA(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      names.emplace_back(name, chars);
    }
    return names;
  }

  // Owns the temporary registry for the test; Root() is the folder the store writes under.
  TempRegistry FRegistry;
};

// Key names match without regard to case, and a trailing or doubled backslash adds no empty-named
// key: the second create reports that it opened the first key, and value names also match without
// case.
TEST_F(Registry, KeysOpenWithoutCaseAndWithDoubledSeparators) {
  DWORD disposition = 0;
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SoftWare\\Velmora\\RateBQs\\", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  RegCloseKey(key);
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "software\\VELMORA\\ratebqs", 0, nullptr, 0, KEY_READ, nullptr, &key,
                            &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  RegCloseKey(key);

  HKEY sub = Create("SoftWare\\Velmora\\RateBQs\\Lib1");
  Set(sub, "BQID", REG_DWORD, std::string("\x07\0\0\0", 4));
  RegCloseKey(sub);
  // The doubled separator before lib1 is read as a single one.
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SoftWare\\Velmora\\RateBQs\\\\lib1", 0, KEY_READ, &key), ERROR_SUCCESS);
  DWORD type;
  std::string data;
  EXPECT_EQ(Query(key, "bqid", type, data), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(data, std::string("\x07\0\0\0", 4));
  RegCloseKey(key);
  // Opening never creates: a key that is missing gives ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SoftWare\\Missing", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

// Names that are no valid file names, or that collide with the store's own files, are escaped in
// their folder names. Enumeration gives them back as they were typed, and a hand-made folder whose
// name unescapes to no key name is not listed.
TEST_F(Registry, KeyNamesThatAreNoFileNamesStayInsideTheirParent) {
  HKEY parent = Create("Names");
  for (const char* name : {"a/b", "..", ".values", ".lock", ".deleting", "100%"})
    RegCloseKey(Create(std::string("Names\\") + name));
  Set(parent, "v", REG_DWORD, std::string("\1\0\0\0", 4));  // the store's own files are there now
  // The order ignores case, so the dotted names and "100%" come before "a/b".
  EXPECT_EQ(SubKeys(parent), (std::vector<std::string>{"..", ".deleting", ".lock", ".values", "100%", "a/b"}));
  for (const char* byHand : {"x%5Cy", "x\\y", "%00"})  // folders that unescape to no key's name
    std::filesystem::create_directory(FRegistry.Root() + "/HKEY_LOCAL_MACHINE/Names/" + byHand);
  // Still six, because none of the three hand-made folders counts as a key.
  EXPECT_EQ(SubKeys(parent).size(), 6u);
  HKEY key = nullptr;
  // ".." opens the child of that name, not the parent, which is why it has no subkeys.
  ASSERT_EQ(RegOpenKeyExA(parent, "..", 0, KEY_READ, &key), ERROR_SUCCESS);
  EXPECT_TRUE(SubKeys(key).empty());
  RegCloseKey(key);
  RegCloseKey(parent);
  // On disk the slash is written as %2F, a percent escape of its byte.
  EXPECT_TRUE(std::filesystem::is_directory(FRegistry.Root() + "/HKEY_LOCAL_MACHINE/Names/a%2Fb"));
}

// A name with a NUL once stood for the key before the NUL. Every operation of
// the store refuses it, and nothing changes.
TEST_F(Registry, NamesWithANulAreRefusedByTheStore) {
  HKEY key = Create("Velmora\\RateBQs\\Lib");
  Set(key, "BQID", REG_DWORD, std::string("\1\0\0\0", 4));
  RegCloseKey(key);
  // These calls go to the store directly, on the folder of the root key rather than on a handle.
  const std::string hklm = FRegistry.Root() + "/HKEY_LOCAL_MACHINE";
  const std::string nul(1, '\0');
  std::string found;
  bool isNew;
  // The NUL stands once inside a name, once as the whole path, and once at the start of a
  // component. Each case is refused by lookup and by creation alike.
  for (const std::string& path : {"Velmora\\RateBQs\\" + nul + "NotThere", nul, "Velmora\\" + nul + "\\Lib"}) {
    EXPECT_EQ(FindRegKey(hklm, path, found), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(CreateRegKey(hklm, path, found, isNew), ERROR_INVALID_PARAMETER);
  }
  EXPECT_EQ(DeleteRegKeyTree(hklm + "/Velmora/RateBQs/" + nul + "x"), ERROR_INVALID_PARAMETER);
  EXPECT_NE(DeleteRegKeyTree(hklm), ERROR_SUCCESS);  // a root key stays
  // The same with a trailing slash, which is not taken as an empty key below the root.
  EXPECT_NE(DeleteRegKeyTree(hklm + "/"), ERROR_SUCCESS);
  std::vector<RegValue> values;
  // A refused value leaves the list unchanged.
  EXPECT_EQ(PutRegValue(values, {"BQID" + nul + "x", REG_DWORD, std::string("\2\0\0\0", 4)}), ERROR_INVALID_PARAMETER);
  EXPECT_TRUE(values.empty());
  // The key on disk still holds its one value, and a name carrying a trailing NUL finds none of
  // it.
  ASSERT_EQ(FindRegKey(hklm, "Velmora\\RateBQs\\Lib", found), ERROR_SUCCESS);
  ASSERT_EQ(ReadRegValues(found, values), ERROR_SUCCESS);
  ASSERT_EQ(values.size(), 1u);
  EXPECT_EQ(FindRegValue(values, "BQID" + nul), nullptr);
}

// U+00C0 (A grave) has no GBK form: its UTF-8 bytes, C3 80, read as GBK are
// "脌". Neither name finds the other's key, and names GBK lacks match only
// byte for byte.
TEST_F(Registry, NamesGbkLacksFindOnlyThemselves) {
  const std::string hklm = FRegistry.Root() + "/HKEY_LOCAL_MACHINE";
  std::string a, b, found;
  bool isNew;
  // a is the key for the GBK reading and b the key for the raw bytes; they must be two separate
  // folders.
  ASSERT_EQ(CreateRegKey(hklm, "N\\" + Utf8(u8"脌"), a, isNew), ERROR_SUCCESS);
  ASSERT_EQ(CreateRegKey(hklm, "N\\" + std::string("\xC3\x80"), b, isNew), ERROR_SUCCESS);
  EXPECT_TRUE(isNew);
  EXPECT_NE(a, b);
  ASSERT_EQ(CreateRegKey(hklm, "N\\" + std::string("\xC4\x80"), found, isNew), ERROR_SUCCESS);
  // Two raw names that differ only in their last byte do not find each other.
  EXPECT_EQ(FindRegKey(hklm, "N\\" + std::string("\xC4\x81"), found), ERROR_FILE_NOT_FOUND);
  // Case folding still applies to the readable part: "n" finds the key under "N", and the key
  // found is b, not a.
  EXPECT_EQ(FindRegKey(hklm, "n\\" + std::string("\xC3\x80"), found), ERROR_SUCCESS);
  EXPECT_EQ(found, b);
  std::vector<RegValue> values;
  // Value names follow the same rule, so these two names give two values instead of one replacing
  // the other.
  ASSERT_EQ(PutRegValue(values, {Utf8(u8"脌"), REG_DWORD, std::string("\1\0\0\0", 4)}), ERROR_SUCCESS);
  ASSERT_EQ(PutRegValue(values, {std::string("\xC3\x80"), REG_DWORD, std::string("\2\0\0\0", 4)}), ERROR_SUCCESS);
  EXPECT_EQ(values.size(), 2u);
}

// A deletion goes whole or not at all: refused up front where a folder of the
// tree cannot be removed, and what an interrupted one left goes with the next.
TEST_F(Registry, DeletingAKeyTakesItWholeOrNotAtAll) {
  RegCloseKey(Create("Del\\Open\\Sealed\\Inner"));
  RegCloseKey(Create("Del\\Gone\\Child"));
  const std::string del = FRegistry.Root() + "/HKEY_LOCAL_MACHINE/Del";
  for (const std::string& folder : {del, del + "/Open"}) {  // Sealed stays root's own
    // Del and Open become writable for the unprivileged user, each with a writable .lock file.
    // That leaves Sealed, which keeps its owner's permissions, as the only folder of Open's tree
    // that user cannot remove.
    chmod(folder.c_str(), 0777);
    std::ofstream lock(folder + "/.lock");
    chmod((folder + "/.lock").c_str(), 0666);
  }
  // Deleting Open would also have to remove Sealed and Inner. The whole deletion is refused, and
  // Inner is still found afterwards.
  int rc = RunUnprivileged([&] {
    std::string dir;
    if (FindRegKey(del, "Open", dir) != ERROR_SUCCESS) return 1;
    if (DeleteRegKeyTree(dir) != ERROR_ACCESS_DENIED) return 2;
    return FindRegKey(del, "Open\\Sealed\\Inner", dir) == ERROR_SUCCESS ? 0 : 3;
  });
  EXPECT_EQ(rc, 0);

  // Leaves behind what an interrupted deletion would; the next deletion must remove it as well.
  std::filesystem::create_directories(del + "/.deleting/Half/Left");
  std::string dir;
  ASSERT_EQ(FindRegKey(del, "gone", dir), ERROR_SUCCESS);
  ASSERT_EQ(DeleteRegKeyTree(dir), ERROR_SUCCESS);
  EXPECT_EQ(FindRegKey(del, "Gone", dir), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(std::filesystem::exists(del + "/.deleting"));
  HKEY key = Create("Del");
  // Only Open remains: Gone is deleted, and the .deleting folder is never listed as a key.
  EXPECT_EQ(SubKeys(key), std::vector<std::string>{"Open"});
  RegCloseKey(key);
}

// Text values go out to the caller in GBK bytes while the .values file holds UTF-8, and the
// lengths reported by the query-info call count GBK bytes.
TEST_F(Registry, TextGoesOutAsGbkAndIsStoredAsUtf8) {
  HKEY key = Create("Velmora\\北京");
  // Sizes count the bytes of the plain literals: 北京市 is 3 characters of 2 bytes each, plus the
  // NUL, which makes 7.
  Set(key, "地区", REG_SZ, std::string("北京市\0", 7));
  // Here 6 bytes for %TEMP%, 1 for the backslash, 2 for 库 and 1 for the NUL make 10.
  Set(key, "Path", REG_EXPAND_SZ, std::string("%TEMP%\\库\0", 10));
  Set(key, "Bytes", REG_BINARY, std::string("\xB1\xB1\0", 3));
  DWORD type;
  std::string data;
  ASSERT_EQ(Query(key, "地区", type, data), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(data, std::string("北京市\0", 7));
  ASSERT_EQ(Query(key, "PATH", type, data), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_EXPAND_SZ);
  EXPECT_EQ(data, std::string("%TEMP%\\库\0", 10));
  ASSERT_EQ(Query(key, "Bytes", type, data), ERROR_SUCCESS);
  EXPECT_EQ(data, std::string("\xB1\xB1\0", 3));  // binary data is never converted

  // The first line of the .values file holds the first value set, in UTF-8 and without its
  // terminating NUL.
  std::ifstream file(FRegistry.Root() + "/HKEY_LOCAL_MACHINE/Velmora/" + Utf8(u8"北京") + "/.values");
  std::string first;
  std::getline(file, first);
  EXPECT_EQ(first, Utf8(u8"\"地区\"=\"北京市\""));

  // subKeys starts at 9 so that the expected 1 shows the call really wrote it.
  DWORD subKeys = 9, longestName = 0, values = 0, longestValueName = 0, longestData = 0;
  HKEY parent = Create("Velmora");
  ASSERT_EQ(RegQueryInfoKeyA(parent, nullptr, nullptr, nullptr, &subKeys, &longestName, nullptr, &values, nullptr,
                             nullptr, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subKeys, 1u);
  EXPECT_EQ(longestName, 4u);  // GBK bytes of the name, not its UTF-8 ones
  EXPECT_EQ(values, 0u);
  ASSERT_EQ(RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, &longestValueName,
                             &longestData, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(values, 3u);
  // Bytes is the longest value name at 5 bytes; 地区 counts 4 in GBK.
  EXPECT_EQ(longestValueName, 5u);
  // The longest data is Path's 10 bytes, counted as handed out, NUL included.
  EXPECT_EQ(longestData, 10u);
  RegCloseKey(parent);
  RegCloseKey(key);
}

// A query with no buffer gives the size, and a buffer that is too small is left untouched while
// size is set to what is needed. A null name and an empty name both reach the default value.
TEST_F(Registry, QueryAnswersSizesAndRefusesSmallBuffers) {
  HKEY key = Create("Sizes");
  Set(key, "", REG_SZ, std::string("default\0", 8));
  DWORD type = 0, size = 0;
  EXPECT_EQ(RegQueryValueExA(key, nullptr, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  // The 7 characters of "default" plus the NUL.
  EXPECT_EQ(size, 8u);
  char small[4] = {'x', 'x', 'x', 'x'};
  size = sizeof small;
  EXPECT_EQ(RegQueryValueExA(key, "", nullptr, &type, reinterpret_cast<BYTE*>(small), &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 8u);
  EXPECT_EQ(std::string(small, 4), "xxxx");
  EXPECT_EQ(RegQueryValueExA(key, "absent", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
  Set(key, "", REG_DWORD, std::string("\1\0\0\0", 4));  // replaces, same name
  EXPECT_EQ(RegQueryValueExA(key, nullptr, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_DWORD);
  RegCloseKey(key);
}

// Enumeration sorts names with case ignored, so Alpha and ALPHA2 sit side by side. Index 0 fails
// on a 4-byte buffer because "Alpha" needs 5 bytes plus the NUL, and index 5 lies past the five
// keys.
TEST_F(Registry, SubKeysEnumerateInCaseInsensitiveOrder) {
  HKEY parent = Create("Order");
  for (const char* name : {"beta", "Alpha", "gamma", "ALPHA2", "delta"}) RegCloseKey(Create(std::string("Order\\") + name));
  EXPECT_EQ(SubKeys(parent), (std::vector<std::string>{"Alpha", "ALPHA2", "beta", "delta", "gamma"}));
  char name[4];
  DWORD chars = sizeof name;
  EXPECT_EQ(RegEnumKeyExA(parent, 0, name, &chars, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  chars = sizeof name;
  EXPECT_EQ(RegEnumKeyExA(parent, 5, name, &chars, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
  RegCloseKey(parent);
}

// A handle opened only for querying values refuses setting values and enumerating subkeys. Once
// closed, the handle is invalid both for closing again and for querying.
TEST_F(Registry, HandlesCarryTheirAccess) {
  RegCloseKey(Create("Access"));
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Access", 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExA(key, "v", 0, REG_BINARY, nullptr, 0), ERROR_ACCESS_DENIED);
  char name[16];
  DWORD chars = sizeof name;
  EXPECT_EQ(RegEnumKeyExA(key, 0, name, &chars, nullptr, nullptr, nullptr, nullptr), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
  DWORD size;
  EXPECT_EQ(RegQueryValueExA(key, "v", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
}

// The file is overwritten after the key was opened, and the query still sees the damage and
// answers ERROR_REGISTRY_CORRUPT.
TEST_F(Registry, DamagedValuesFileIsReported) {
  HKEY key = Create("Damaged");
  std::ofstream(FRegistry.Root() + "/HKEY_LOCAL_MACHINE/Damaged/.values") << "\"a\"=dword:zz\n";
  DWORD size;
  EXPECT_EQ(RegQueryValueExA(key, "a", nullptr, nullptr, nullptr, &size), ERROR_REGISTRY_CORRUPT);
  RegCloseKey(key);
}

// The store keeps one value a line: a name that would break its line is
// refused, and the key's other values stay readable.
TEST_F(Registry, ValueNameWithALineBreakIsRefused) {
  HKEY key = Create("Lines");
  Set(key, "kept", REG_DWORD, std::string("\x05\0\0\0", 4));
  const char data[] = "x";
  // A line feed and a carriage return are both refused; sizeof data is 2 because it counts the
  // NUL.
  for (const char* name : {"a\nb", "a\rb"})
    EXPECT_EQ(RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data), sizeof data),
              ERROR_INVALID_PARAMETER);
  DWORD type;
  std::string value;
  EXPECT_EQ(Query(key, "kept", type, value), ERROR_SUCCESS);
  RegCloseKey(key);
}

// Text that is not valid GBK keeps its bytes, whichever form the store
// writes it in.
TEST_F(Registry, TextThatIsNoValidGbkKeepsItsBytes) {
  HKEY key = Create("Bytes");
  // "\x81\x7f" "ab": the split ends the hex escape.
  const std::vector<std::string> texts = {"\x81\x7f" "ab",  // NOLINT(bugprone-suspicious-missing-comma) std::string("\x81\x7f" "ab\0", 5),
                                          std::string("a\xFF\0\x80\x81\0", 6), "\xD7\xFA\xE4\x7F\r\n", "\xFF"};
  // Every text is stored under both text types and must come back byte for byte, with its type.
  for (DWORD type : {REG_SZ, REG_EXPAND_SZ})
    for (const std::string& text : texts) {
      Set(key, "v", type, text);
      DWORD got = 0;
      std::string data;
      ASSERT_EQ(Query(key, "v", got, data), ERROR_SUCCESS);
      EXPECT_EQ(data, text) << type;
      EXPECT_EQ(got, type);
    }
  RegCloseKey(key);
}

// Checks that run as a user without write access; each failing check exits
// with its own code.
TEST_F(Registry, WithoutWriteAccessKeysOpenOnlyForReading) {
  HKEY key = Create("Shared\\Lib");
  Set(key, "BQID", REG_DWORD, std::string("\x2A\0\0\0", 4));
  RegCloseKey(key);
  RegCloseKey(Create("Shared\\Hidden"));
  const std::string hidden = FRegistry.Root() + "/HKEY_LOCAL_MACHINE/Shared/Hidden";
  std::ofstream(hidden + "/.values") << "\"x\"=dword:00000001\n";
  // 0111 gives only the execute bit: the unprivileged user can reach Hidden's files by path but
  // cannot list the folder.
  chmod(hidden.c_str(), 0111);  // traversable, not listable

  int rc = RunUnprivileged([] {
    HKEY k = nullptr;
    // Creating a key needs write access to Shared, even when the handle asked for is only for
    // reading.
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Shared\\New", 0, nullptr, 0, KEY_READ, nullptr, &k, nullptr) !=
        ERROR_ACCESS_DENIED)
      return 1;
    // Asking for all access fails outright instead of giving a read-only handle.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Shared\\Lib", 0, KEY_ALL_ACCESS, &k) != ERROR_ACCESS_DENIED) return 2;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Shared\\Lib", 0, KEY_READ, &k) != ERROR_SUCCESS) return 3;
    DWORD v = 0, size = sizeof v;
    if (RegQueryValueExA(k, "BQID", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size) != ERROR_SUCCESS || v != 42)
      return 4;
    RegCloseKey(k);
    // KEY_READ includes enumerating subkeys, which needs Hidden to be listable, so it is refused.
    // KEY_QUERY_VALUE needs only the .values file.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Shared\\Hidden", 0, KEY_READ, &k) != ERROR_ACCESS_DENIED) return 5;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Shared\\Hidden", 0, KEY_QUERY_VALUE, &k) != ERROR_SUCCESS) return 6;
    size = sizeof v;
    if (RegQueryValueExA(k, "x", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size) != ERROR_SUCCESS || v != 1)
      return 7;
    RegCloseKey(k);
    return 0;
  });
  EXPECT_EQ(rc, 0);
}

}  // namespace
