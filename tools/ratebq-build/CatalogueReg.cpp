/*
 * Builds the text of a "Version 5.00" .reg file that registers one rate library as a key under
 * HKEY_LOCAL_MACHINE\SoftWare\Velmora\RateBQs, with one line per value formatted by
 * FormatRegValue.
 */
#include "tools/ratebq-build/CatalogueReg.h"

#include "rtl/LittleEndian.h"
#include "winport/Registry.h"
#include "winport/RegistryText.h"

namespace {

// The text is stored with a terminating NUL, as REG_SZ data keeps it.
std::string TextValue(const char* name, const std::string& text) {
  return FormatRegValue({name, REG_SZ, text + '\0'}) + "\n";
}

// The integer goes in as its four little-endian bytes, the form REG_DWORD data takes.
std::string IntegerValue(const char* name, int32_t value) {
  std::string data;
  AppendLE(data, value);
  return FormatRegValue({name, REG_DWORD, data}) + "\n";
}

}  // namespace

// entry.SubKey is pasted into the key path as it is, so a backslash in it names a deeper key.
std::string CatalogueRegText(const CatalogueEntry& entry) {
  // Value names in UTF-8 source text, as the file holds them.
  return "Windows Registry Editor Version 5.00\n\n"
         "[HKEY_LOCAL_MACHINE\\SoftWare\\Velmora\\RateBQs\\" + entry.SubKey + "]\n" +
         TextValue("\xE5\xBA\x93\xE7\xB1\xBB\xE5\x9E\x8B", entry.LibType) +       // 库类型
         IntegerValue("BQID", entry.BQID) +
         TextValue("\xE5\x9C\xB0\xE5\x8C\xBA", entry.RegionName) +                  // 地区
         TextValue("\xE6\x9C\x9F\xE5\x90\x8D\xE7\xA7\xB0", entry.PeriodName) +      // 期名称
         TextValue("PathName", entry.PathName) +
         IntegerValue("RegionID", entry.RegionID) +
         IntegerValue("PeriodID", entry.PeriodID);
}
