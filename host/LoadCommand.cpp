// tarvik-host load BQID --password P (--codes C,... | --bq-keys K,... |
// --group-keys G,...) [--summary]: one retrieval; prints the model's result, or
// with --summary the row count of each table of "UserBQItemDB".
#include <ostream>
#include <stdexcept>

#include "host/HostCommand.h"
#include "host/Output.h"
#include "host/Reader.h"
#include "host/ResultSummary.h"
#include "rtl/SysUtils.h"
#include "winport/Codepage.h"

namespace {

// KeyKind holds the option text itself, such as "--codes", which RunLoad compares to choose the
// reader's load call; Keys stays the raw comma list.
struct LoadRequest {
  std::string BQID, Password, KeyKind, Keys;
  bool Summary = false;
};

// False when the arguments do not make one request.
bool ParseRequest(const std::vector<std::string>& arguments, LoadRequest& request) {
  if (arguments.empty()) return false;
  request.BQID = arguments[0];
  bool hasPassword = false;
  for (size_t i = 1; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    if (a == "--summary") {
      request.Summary = true;
      continue;
    }
    // Each option except --summary needs a following value, so "B1 --password" alone fails here.
    if (i + 1 >= arguments.size()) return false;  // every other option takes a value
    if (a == "--password") {
      request.Password = arguments[++i];
      hasPassword = true;
    } else if ((a == "--codes" || a == "--bq-keys" || a == "--group-keys") && request.KeyKind.empty()) {
      request.KeyKind = a;
      request.Keys = arguments[++i];
    } else {
      return false;
    }
  }
  // Both a password and one key option are required.
  return hasPassword && !request.KeyKind.empty();
}

std::vector<std::string> SplitList(const std::string& list) {
  std::vector<std::string> items;
  if (list.empty()) return items;
  // "a,,b" yields "a", "" and "b"; "a," yields "a" and "". The last item ends at npos, and substr
  // takes the rest of the string.
  for (size_t start = 0;;) {
    size_t comma = list.find(',', start);
    items.push_back(list.substr(start, comma - start));
    if (comma == std::string::npos) return items;
    start = comma + 1;
  }
}

std::vector<int32_t> KeyList(const std::string& list) {
  std::vector<int32_t> keys;
  // An item that TryStrToInt refuses, such as the empty one from "1,,2", throws instead of being
  // skipped.
  for (const std::string& item : SplitList(list)) {
    int32_t key = 0;
    if (!TryStrToInt(item, key)) throw std::runtime_error("not a key: " + item);
    keys.push_back(key);
  }
  return keys;
}

// With Json set, the output is one object such as {"A": 3, "B": 0}; otherwise it is one
// tab-separated line per table.
void WriteSummary(HostContext& context, const std::string& result) {
  const std::vector<std::pair<std::string, size_t>> tables = CountResultRows(result);
  if (context.Json) context.Out << "{";
  for (size_t i = 0; i < tables.size(); ++i) {
    const auto& [tableName, rows] = tables[i];
    if (context.Json)
      context.Out << (i ? ", " : "") << JsonString(tableName) << ": " << rows;
    else
      context.Out << tableName << "\t" << rows << "\n";
  }
  if (context.Json) context.Out << "}\n";
}

}  // namespace

int RunLoad(HostContext& context, const std::vector<std::string>& arguments) {
  LoadRequest request;
  if (!ParseRequest(arguments, request)) return 2;
  IntfPtr<IRateBQDBReader> reader = OpenReader(context, request.BQID);
  // The password and codes go to the reader as GBK; numeric keys need no conversion.
  reader->SetPassword(Utf8ToGbk(request.Password));
  std::string result;
  if (request.KeyKind == "--codes") {
    std::vector<std::string> codes;
    for (const std::string& code : SplitList(request.Keys)) codes.push_back(Utf8ToGbk(code));
    reader->LoadByCodes(codes, result);
  } else if (request.KeyKind == "--bq-keys") {
    reader->LoadByBQKeys(KeyList(request.Keys), result);
  } else {
    reader->LoadByGroupKeys(KeyList(request.Keys), result);
  }
  if (request.Summary)
    WriteSummary(context, result);
  else
    context.Out << result << (result.empty() || result.back() != '\n' ? "\n" : "");
  return 0;
}
