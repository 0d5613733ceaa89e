// Record commands of moviro-db over the table layer: insert rows given as JSON,
// dump records in physical or index order as text, JSON or CSV, delete a record
// by number, and check a whole file against its layout.
#include <unicode/utf16.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "Command.h"
#include "engine/BlobStreams.h"
#include "engine/DatabaseError.h"
#include "engine/FieldBuffers.h"
#include "engine/RecordImage.h"
#include "engine/TableCheck.h"
#include "engine/TinyTableIO.h"
#include "platform/StandardStreams.h"
#include "platform/UnicodeText.h"

namespace moviro_db {
namespace {

using engine::TTinyTableIO;

// ---- A small JSON reader: the values rows are made of. ----

struct JsonMember;

struct Json {
  enum Kind { kNull, kBool, kNumber, kString, kArray, kObject } kind = kNull;
  bool boolean = false;
  double number = 0;
  std::string text;  // a string, or a number's own digits
  std::vector<Json> items;
  // A member's value is a Json itself, so the pair type is spelled out once Json is complete.
  std::vector<JsonMember> members;
};

struct JsonMember {
  JsonMember(std::string name, Json value) : first(std::move(name)), second(std::move(value)) {}
  std::string first;
  Json second;
};

class JsonReader {
 public:
  explicit JsonReader(const std::string& text) : s_(text) {}

  Json Document() {
    Json value = Value(0);
    Space();
    if (pos_ != s_.size()) Fail("unexpected text after the JSON value");
    return value;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    throw EUsage("JSON at byte " + std::to_string(pos_) + ": " + what);
  }
  void Space() {
    while (pos_ < s_.size() && std::strchr(" \t\r\n", s_[pos_]) != nullptr) ++pos_;
  }
  bool Take(char c) {
    Space();
    if (pos_ < s_.size() && s_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  void Expect(char c) {
    if (!Take(c)) Fail(std::string("expected '") + c + "'");
  }

  Json Value(int depth) {
    if (depth > 64) Fail("nesting too deep");
    Space();
    if (pos_ >= s_.size()) Fail("unexpected end");
    Json v;
    const char c = s_[pos_];
    if (c == '{') {
      ++pos_;
      v.kind = Json::kObject;
      if (Take('}')) return v;
      do {
        Space();
        std::string key = String();
        Expect(':');
        v.members.emplace_back(std::move(key), Value(depth + 1));
      } while (Take(','));
      Expect('}');
    } else if (c == '[') {
      ++pos_;
      v.kind = Json::kArray;
      if (Take(']')) return v;
      do v.items.push_back(Value(depth + 1));
      while (Take(','));
      Expect(']');
    } else if (c == '"') {
      v.kind = Json::kString;
      v.text = String();
    } else if (s_.compare(pos_, 4, "true") == 0) {
      pos_ += 4;
      v.kind = Json::kBool;
      v.boolean = true;
    } else if (s_.compare(pos_, 5, "false") == 0) {
      pos_ += 5;
      v.kind = Json::kBool;
    } else if (s_.compare(pos_, 4, "null") == 0) {
      pos_ += 4;
    } else {
      const size_t start = pos_;
      while (pos_ < s_.size() && std::strchr("+-0123456789.eE", s_[pos_]) != nullptr) ++pos_;
      if (pos_ == start) Fail("unexpected character");
      v.kind = Json::kNumber;
      v.text = s_.substr(start, pos_ - start);
      char* end = nullptr;
      v.number = std::strtod(v.text.c_str(), &end);
      if (end != v.text.c_str() + v.text.size()) Fail("bad number " + v.text);
    }
    return v;
  }

  uint32_t Hex4() {
    if (pos_ + 4 > s_.size()) Fail("short \\u escape");
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      const char h = s_[pos_++];
      v <<= 4;
      if (h >= '0' && h <= '9')
        v |= static_cast<uint32_t>(h - '0');
      else if (h >= 'a' && h <= 'f')
        v |= static_cast<uint32_t>(h - 'a' + 10);
      else if (h >= 'A' && h <= 'F')
        v |= static_cast<uint32_t>(h - 'A' + 10);
      else
        Fail("bad \\u escape");
    }
    return v;
  }

  std::string String() {
    if (pos_ >= s_.size() || s_[pos_] != '"') Fail("expected a string");
    ++pos_;
    std::string out;
    for (;;) {
      if (pos_ >= s_.size()) Fail("unterminated string");
      const char c = s_[pos_++];
      if (c == '"') return out;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (pos_ >= s_.size()) Fail("unterminated string");
      const char e = s_[pos_++];
      switch (e) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case '/':
          out += '/';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          uint32_t cp = Hex4();
          if (cp >= 0xD800 && cp < 0xDC00 && s_.compare(pos_, 2, "\\u") == 0) {
            pos_ += 2;
            const uint32_t low = Hex4();
            cp = static_cast<uint32_t>(U16_GET_SUPPLEMENTARY(cp, low));
          }
          platform::AppendUtf8(out, cp);
          break;
        }
        default:
          Fail("bad escape");
      }
    }
  }

  const std::string& s_;
  size_t pos_ = 0;
};

// ---- Base64 for blob contents. ----

constexpr char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64(const std::vector<uint8_t>& bytes) {
  std::string out;
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    for (int k = 18; k >= 0; k -= 6) out += kB64[(v >> k) & 63];
  }
  if (i < bytes.size()) {
    uint32_t v = bytes[i] << 16;
    if (i + 1 < bytes.size()) v |= bytes[i + 1] << 8;
    out += kB64[(v >> 18) & 63];
    out += kB64[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kB64[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::vector<uint8_t> FromBase64(const std::string& text, const std::string& field) {
  std::vector<uint8_t> out;
  uint32_t acc = 0;
  int bits = 0;
  for (char c : text) {
    if (c == '=' || c == '\n' || c == '\r' || c == ' ') continue;
    const char* p = std::strchr(kB64, c);
    if (p == nullptr || c == 0) throw EUsage("field \"" + field + "\": not base64");
    acc = (acc << 6) | static_cast<uint32_t>(p - kB64);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<uint8_t>(acc >> bits));
    }
  }
  return out;
}

// ---- Dates and times in their text forms. ----

int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468 + 719163;  // day 1 = 0001-01-01
}

int32_t ParseDate(const std::string& text, const std::string& field) {
  int y, m, d;
  char tail;
  if (std::sscanf(text.c_str(), "%d-%d-%d%c", &y, &m, &d, &tail) != 3 || m < 1 || m > 12 || d < 1 ||
      d > 31)
    throw EUsage("field \"" + field + "\": date must be YYYY-MM-DD");
  return static_cast<int32_t>(DaysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(d)));
}

int32_t ParseTime(const std::string& text, const std::string& field) {
  int h, mi, s = 0;
  char tail;
  const int n = std::sscanf(text.c_str(), "%d:%d:%d%c", &h, &mi, &s, &tail);
  if ((n != 2 && n != 3) || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59)
    throw EUsage("field \"" + field + "\": time must be HH:MM[:SS]");
  return ((h * 60 + mi) * 60 + s) * 1000;
}

// ---- Opening a table. ----

struct OpenTable {
  std::unique_ptr<engine::TTinyDBFileIO> io;
  std::unique_ptr<TTinyTableIO> table;
};

OpenTable Open(const std::string& path, const std::string& tableName, bool readOnly,
               const Args& args) {
  OpenTable t;
  t.io = OpenDatabase(path, readOnly, args);
  t.table = std::make_unique<TTinyTableIO>(*t.io);
  t.table->SetTableName(tableName);
  t.table->Open();
  return t;
}

// One record's value buffers, laid out as the table's field buffers expect.
class Record {
 public:
  explicit Record(TTinyTableIO& table) : table_(table), image_(table) {}
  engine::TFieldBuffers& Buffers() { return image_.Buffers(); }

  void Reset() { image_.Reset(); }

  void Set(int32_t f, const Json& v) {
    const engine::TTinyFieldDef& def = table_.FieldDefs().Items(f);
    const std::string& name = def.Name();
    const int32_t type = def.FieldType;
    if (v.kind == Json::kNull) return;
    if (engine::IsBlobType(type)) {
      if (v.kind != Json::kString) throw EUsage("field \"" + name + "\": base64 text expected");
      const auto bytes = FromBase64(v.text, name);
      image_.Blob(f)->Write(bytes.data(), static_cast<int64_t>(bytes.size()));
      return;
    }
    uint8_t* p = image_.Slot(f).data();
    if (engine::IsStringType(type)) {
      if (v.kind != Json::kString) throw EUsage("field \"" + name + "\": text expected");
      if (v.text.size() >= image_.Slot(f).size())
        throw EUsage("field \"" + name + "\": text longer than " +
                     std::to_string(image_.Slot(f).size() - 1) + " bytes");
      std::memcpy(p, v.text.data(), v.text.size());
      return;
    }
    auto number = [&](double lo, double hi) {
      if (v.kind == Json::kBool) return v.boolean ? 1.0 : 0.0;
      if (v.kind != Json::kNumber) throw EUsage("field \"" + name + "\": number expected");
      if (!(v.number >= lo && v.number <= hi) || std::floor(v.number) != v.number)
        throw EUsage("field \"" + name + "\": " + v.text + " is out of range");
      return v.number;
    };
    auto put = [&](auto value) { std::memcpy(p, &value, sizeof value); };
    switch (type) {
      case engine::ftSmallint:
        put(static_cast<int16_t>(number(-32768, 32767)));
        break;
      case engine::ftWord:
        put(static_cast<uint16_t>(number(0, 65535)));
        break;
      case engine::ftBoolean:
        put(static_cast<uint16_t>(number(0, 1) != 0));
        break;
      case engine::ftInteger:
      case engine::ftAutoInc:
        put(static_cast<int32_t>(number(-2147483648.0, 2147483647.0)));
        break;
      case engine::ftLargeint:
        if (v.kind != Json::kNumber) throw EUsage("field \"" + name + "\": number expected");
        put(static_cast<int64_t>(std::stoll(v.text)));
        break;
      case engine::ftFloat:
      case engine::ftCurrency:
        if (v.kind != Json::kNumber) throw EUsage("field \"" + name + "\": number expected");
        put(v.number);
        break;
      case engine::ftDate:
        put(v.kind == Json::kString ? ParseDate(v.text, name)
                                    : static_cast<int32_t>(number(-2147483648.0, 2147483647.0)));
        break;
      case engine::ftTime:
        put(v.kind == Json::kString ? ParseTime(v.text, name)
                                    : static_cast<int32_t>(number(0, 86399999)));
        break;
      case engine::ftDateTime:
        if (v.kind == Json::kString) {
          const auto space = v.text.find(' ');
          const double day = ParseDate(v.text.substr(0, space), name);
          const double ms =
              space == std::string::npos ? 0 : ParseTime(v.text.substr(space + 1), name);
          put(day * 86400000.0 + ms);
        } else if (v.kind == Json::kNumber) {
          put(v.number);
        } else {
          throw EUsage("field \"" + name + "\": date and time expected");
        }
        break;
      default:
        throw EUsage("field \"" + name + "\": type cannot be given");
    }
  }

  // The field's value as JSON and as plain text.
  std::string Text(int32_t f) {
    engine::TFieldBufferItem& item = image_.Buffers().Items(f);
    if (item.IsBlob()) {
      engine::TOptimBlobStream& s = *image_.Blob(f);
      std::vector<uint8_t> bytes(static_cast<size_t>(s.Size()));
      s.SetPosition(0);
      if (!bytes.empty()) s.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
      return Base64(bytes);
    }
    return item.AsText();
  }
  std::string JsonValue(int32_t f) {
    const int32_t type = table_.FieldDefs().Items(f).FieldType;
    const std::string text = Text(f);
    switch (type) {
      case engine::ftSmallint:
      case engine::ftWord:
      case engine::ftInteger:
      case engine::ftAutoInc:
      case engine::ftLargeint:
        return text;
      case engine::ftBoolean:
        return text == "True" ? "true" : "false";
      case engine::ftFloat:
      case engine::ftCurrency:
        return text.empty() ? "null" : text;
      default:
        return JsonQuote(text);
    }
  }

 private:
  TTinyTableIO& table_;
  engine::TRecordImage image_;
};

// Percentage on standard error, only when it is a terminal and the run is long.
class Progress {
 public:
  Progress(const char* what, int64_t total)
      : what_(what), total_(total), on_(total >= 1000 && platform::StandardErrorIsTerminal()) {}
  ~Progress() {
    if (on_ && shown_ >= 0) std::cerr << "\r" << what_ << ": 100%\n";
  }
  void Update(int64_t done) {
    if (!on_ || total_ <= 0) return;
    const int percent = static_cast<int>(done * 100 / total_);
    if (percent == shown_) return;
    shown_ = percent;
    std::cerr << "\r" << what_ << ": " << percent << "%" << std::flush;
  }

 private:
  const char* what_;
  int64_t total_;
  bool on_;
  int shown_ = -1;
};

std::string ReadRowsArgument(const std::string& value) {
  if (value == "-") return std::string(std::istreambuf_iterator<char>(std::cin), {});
  if (!value.empty() && value[0] == '@') {
    std::ifstream in(value.substr(1), std::ios::binary);
    if (!in) throw EUsage("cannot read " + value.substr(1));
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  return value;
}

int RunInsert(const std::vector<std::string>& raw, std::ostream& out) {
  const Args args = ParseArgs(raw, {}, {"--json"});
  if (args.positional.size() != 2) throw EUsage("FILE and TABLE are required");
  const std::string* rowsArg = args.Option("--json");
  if (rowsArg == nullptr) throw EUsage("--json ROWS is required");
  const Json rows = JsonReader(ReadRowsArgument(*rowsArg)).Document();
  if (rows.kind != Json::kArray) throw EUsage("ROWS must be a JSON array of objects");
  OpenTable t = Open(args.positional[0], args.positional[1], false, args);
  TTinyTableIO& table = *t.table;
  Record rec(table);
  auto fill = [&](const Json& row, int64_t number) {
    if (row.kind != Json::kObject)
      throw EUsage("row " + std::to_string(number) + " is not an object");
    rec.Reset();
    for (const auto& [name, value] : row.members) {
      const int32_t f = table.FieldDefs().IndexOf(name);
      if (f < 0) throw EUsage("row " + std::to_string(number) + ": no field \"" + name + "\"");
      try {
        rec.Set(f, value);
      } catch (const EUsage& e) {
        throw EUsage("row " + std::to_string(number) + ": " + e.what());
      }
    }
  };
  // Every row is checked before the first one is written.
  for (size_t i = 0; i < rows.items.size(); ++i) fill(rows.items[i], static_cast<int64_t>(i));
  Progress progress("insert", static_cast<int64_t>(rows.items.size()));
  int64_t done = 0;
  for (const Json& row : rows.items) {
    fill(row, done);
    int32_t recIndex = -1;
    table.AppendRecordData(rec.Buffers(), false,
                           [&](int32_t index, int32_t, const engine::TRecordRef& ref) {
                             if (index == -1) recIndex = ref.RecIndex;
                           });
    out << "record " << recIndex << "\n";
    progress.Update(++done);
  }
  t.io->Flush();
  return 0;
}

std::string CsvQuote(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

void DumpTable(engine::TTinyDBFileIO& io, const std::string& name, const std::string* indexName,
               int format, std::ostream& out, bool first) {
  TTinyTableIO table(io);
  table.SetTableName(name);
  table.Open();
  const engine::TIndexList* list = &table.PhysicalList();
  if (indexName != nullptr) {
    const int32_t i = table.IndexDefs().IndexOf(*indexName);
    if (i < 0) engine::DatabaseErrorFmt("索引“%s”未找到", *indexName);
    list = &table.IndexList(i);
  }
  const int32_t fields = table.FieldDefs().Count();
  Record rec(table);
  Progress progress("dump", list->Count());
  if (format == 1) {
    if (!first) out << ",\n";
    out << JsonQuote(table.TableName()) << ": [";
  } else {
    if (!first) out << "\n";
    if (format == 0) out << "# " << table.TableName() << "\n";
    out << (format == 0 ? "recno" : "recno");
    for (int32_t f = 0; f < fields; ++f)
      out << (format == 0 ? "\t" : ",")
          << (format == 0 ? table.FieldDefs().Items(f).Name()
                          : CsvQuote(table.FieldDefs().Items(f).Name()));
    out << "\n";
  }
  for (int32_t p = 0; p < list->Count(); ++p) {
    table.ReadRecordData(rec.Buffers(), *list, p);
    const int32_t recno = list->At(p).RecIndex;
    if (format == 1) {
      out << (p ? ",\n  {" : "\n  {") << "\"recno\": " << recno;
      for (int32_t f = 0; f < fields; ++f)
        out << ", " << JsonQuote(table.FieldDefs().Items(f).Name()) << ": " << rec.JsonValue(f);
      out << "}";
    } else {
      out << recno;
      for (int32_t f = 0; f < fields; ++f)
        out << (format == 0 ? "\t" : ",") << (format == 0 ? rec.Text(f) : CsvQuote(rec.Text(f)));
      out << "\n";
    }
    progress.Update(p + 1);
  }
  if (format == 1) out << (list->Count() ? "\n]" : "]");
}

int RunDump(const std::vector<std::string>& raw, std::ostream& out) {
  const Args args = ParseArgs(raw, {"--json", "--csv"}, {"--index"});
  if (args.positional.empty() || args.positional.size() > 2)
    throw EUsage("FILE and at most one TABLE are expected");
  if (args.Has("--json") && args.Has("--csv")) throw EUsage("--json and --csv exclude each other");
  const int format = args.Has("--json") ? 1 : args.Has("--csv") ? 2 : 0;
  const std::string* indexName = args.Option("--index");
  auto io = OpenDatabase(args.positional[0], true, args);
  std::vector<std::string> names;
  if (args.positional.size() == 2) {
    names.push_back(args.positional[1]);
  } else {
    if (indexName != nullptr) throw EUsage("--index needs a TABLE");
    io->GetTableNames(names);
  }
  if (format == 1) out << "{";
  for (size_t i = 0; i < names.size(); ++i)
    DumpTable(*io, names[i], indexName, format, out, i == 0);
  if (format == 1) out << "}\n";
  return 0;
}

int RunDelete(const std::vector<std::string>& raw, std::ostream& out) {
  const Args args = ParseArgs(raw, {}, {"--record"});
  if (args.positional.size() != 2) throw EUsage("FILE and TABLE are required");
  const std::string* recordArg = args.Option("--record");
  if (recordArg == nullptr) throw EUsage("--record N is required");
  char* end = nullptr;
  const long n = std::strtol(recordArg->c_str(), &end, 10);
  if (end == recordArg->c_str() || *end != 0 || n < 0 || n > 2147483647)
    throw EUsage("--record wants a record number");
  OpenTable t = Open(args.positional[0], args.positional[1], false, args);
  const int32_t pos = t.table->PhysicalPosOf(static_cast<int32_t>(n));
  if (pos < 0) {
    std::cerr << "moviro-db: table \"" << args.positional[1] << "\" has no live record " << n
              << "\n";
    return 1;
  }
  t.table->DeleteRecordData(pos, true);
  out << "deleted record " << n << "\n";
  return 0;
}

int RunCheck(const std::vector<std::string>& raw, std::ostream& out) {
  const Args args = ParseArgs(raw, {}, {});
  if (args.positional.size() != 1) throw EUsage("FILE is required");
  auto io = OpenDatabase(args.positional[0], true, args);
  const bool terminal = platform::StandardErrorIsTerminal();
  int shown = -1;
  const auto issues = engine::CheckDatabaseFile(*io, [&](int32_t percent) {
    if (!terminal || percent == shown) return;
    shown = percent;
    std::cerr << "\rcheck: " << percent << "%" << (percent == 100 ? "\n" : "") << std::flush;
  });
  for (const auto& issue : issues) out << "offset " << issue.Offset << ": " << issue.Text << "\n";
  out << (issues.empty() ? "no issues\n" : std::to_string(issues.size()) + " issue(s)\n");
  return issues.empty() ? 0 : 1;
}

MOVIRO_DB_COMMAND({"insert", "FILE TABLE --json ROWS",
                   "Appends rows to TABLE. ROWS is a JSON array of objects from field name to\n"
                   "value (or @FILE, or - for standard input): numbers, text, true/false, dates\n"
                   "as \"YYYY-MM-DD\", times as \"HH:MM:SS\", blobs as base64. Missing fields are\n"
                   "zero or empty; an auto-increment field given 0 or left out takes the next\n"
                   "value. Prints the record number of each new record.",
                   RunInsert});
MOVIRO_DB_COMMAND({"dump", "FILE [TABLE] [--index NAME] [--json|--csv] [--password P]",
                   "Prints the live records of TABLE (or of every table) in physical order or\n"
                   "in the order of index NAME, as tab-separated text, JSON or CSV; blobs as\n"
                   "base64. Each record starts with its record number.",
                   RunDump});
MOVIRO_DB_COMMAND({"delete", "FILE TABLE --record N", "Marks record number N of TABLE deleted.",
                   RunDelete});
MOVIRO_DB_COMMAND({"check", "FILE [--password P]",
                   "Walks every table's record table, index chains, fixed parts and blob areas\n"
                   "and prints each departure from the file layout with its offset. Exits with\n"
                   "1 when there is any.",
                   RunCheck});

}  // namespace
}  // namespace moviro_db
