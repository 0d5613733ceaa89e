// Record commands of moviro-db over the table layer: insert rows given as JSON,
// dump records in physical or index order as text, JSON or CSV, delete a record
// by number, and check a whole file against its layout.
#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <numeric>
#include <string_view>

#include "Command.h"
#include "RecordFilter.h"
#include "ValueConversion.h"
#include "base/Text.h"
#include "engine/DatabaseError.h"
#include "engine/RecordImage.h"
#include "engine/TableCheck.h"
#include "engine/TinyTableIO.h"
#include "platform/StandardStreams.h"

namespace moviro_db {
namespace {

using engine::TTinyTableIO;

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

// Holds the file lock of io for a scope.
class FileLock {
 public:
  explicit FileLock(engine::TTinyDBFileIO& io) : io_(io) { io_.Lock(); }
  ~FileLock() { io_.Unlock(); }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  engine::TTinyDBFileIO& io_;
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

// The rows for table: the document itself, or its member of that name as
// dump --json writes it.
const Json& RowsOf(const Json& document, const std::string& table) {
  if (document.is_object()) {
    for (const auto& [name, rows] : document.items())
      if (base::EqualsIgnoringAsciiCase(name, table)) {
        if (!rows.is_array()) throw EUsage("the rows of \"" + name + "\" are not an array");
        return rows;
      }
    throw EUsage("ROWS has no rows for table \"" + table + "\"");
  }
  if (!document.is_array())
    throw EUsage("ROWS must be a JSON array of objects, or an object of such arrays by table");
  return document;
}

std::string RowPrefix(size_t row) {
  return "row " + std::to_string(row) + ": ";
}

// The keys of the batch under one primary or unique index.
struct BatchKeys {
  const engine::TTinyIndexDef* index;
  std::vector<std::vector<uint8_t>> keys;  // the index fields' slots, one after another
  std::vector<std::string> texts;          // as the unique-value error shows them
};

// Rows of one insert, checked as a whole before the first is written.
class Batch {
 public:
  Batch(TTinyTableIO& table, const Json& rows) : table_(table), rows_(rows), rec_(table) {
    for (int32_t i = 0; i < table.IndexDefs().Count(); ++i) {
      const engine::TTinyIndexDef& index = table.IndexDefs().Items(i);
      if (index.Options & (engine::tiPrimary | engine::tiUnique))
        unique_.push_back({&index, {}, {}});
    }
  }

  // Every row converts, and no row's key under a primary or unique index is
  // held by a record of the table or by another row of the batch.
  void Check(engine::TTinyDBFileIO& io) {
    int32_t counter = table_.TableHeader().AutoIncCounter;
    {
      FileLock lock(io);
      for (size_t n = 0; n < rows_.size(); ++n) {
        Fill(n, counter);
        try {
          table_.CheckUniqueOnAppend(rec_.Buffers());
        } catch (const engine::EDatabaseError& e) {
          throw engine::EDatabaseError(RowPrefix(n) + e.what());
        }
        for (BatchKeys& u : unique_) Collect(u);
      }
    }
    for (const BatchKeys& u : unique_) CheckWithin(u);
  }

  // Appends the rows; onRow gets each new record number.
  template <typename OnRow>
  void Write(OnRow onRow) {
    int32_t counter = table_.TableHeader().AutoIncCounter;
    for (size_t n = 0; n < rows_.size(); ++n) {
      Fill(n, counter);
      int32_t recIndex = -1;
      try {
        table_.AppendRecordData(rec_.Buffers(), false,
                                [&](int32_t index, int32_t, const engine::TRecordRef& ref) {
                                  if (index == -1) recIndex = ref.RecIndex;
                                });
      } catch (const engine::EDatabaseError& e) {
        throw engine::EDatabaseError(RowPrefix(n) + e.what());
      }
      onRow(recIndex);
    }
  }

 private:
  // Row n into the record; an auto-increment field left 0 takes the number
  // the table would give it, so that its key can be checked beforehand.
  void Fill(size_t n, int32_t& counter) {
    const Json& row = rows_[n];
    if (!row.is_object()) throw EUsage(RowPrefix(n) + "not an object");
    engine::TTinyFieldDefs& defs = table_.FieldDefs();
    rec_.Reset();
    std::vector<bool> given(static_cast<size_t>(defs.Count()), false);
    for (const auto& [name, value] : row.items()) {
      const int32_t f = defs.IndexOf(name);
      if (f < 0 && name == "recno") continue;  // the record number dump --json shows
      if (f < 0) throw EUsage(RowPrefix(n) + "no field \"" + name + "\"");
      if (given[static_cast<size_t>(f)])
        throw EUsage(RowPrefix(n) + "field \"" + name + "\" given twice");
      given[static_cast<size_t>(f)] = true;
      try {
        SetFieldValue(rec_, defs.Items(f), f, value);
      } catch (const EUsage& e) {
        throw EUsage(RowPrefix(n) + e.what());
      }
    }
    const int32_t autoInc = table_.AutoIncFieldIdx();
    if (autoInc < 0) return;
    std::vector<uint8_t>& slot = rec_.Slot(autoInc);
    int32_t value = engine::LoadFieldValue<int32_t>(slot.data());
    if (value == 0) {
      if (counter == INT32_MAX) throw EUsage(RowPrefix(n) + "no auto-increment value is left");
      value = ++counter;
    } else if (value > counter)
      counter = value;
    std::memcpy(slot.data(), &value, sizeof value);
  }

  void Collect(BatchKeys& u) {
    std::vector<uint8_t> key;
    std::string text;
    for (size_t k = 0; k < u.index->FieldIdxes.size(); ++k) {
      const int32_t f = u.index->FieldIdxes[k];
      const std::vector<uint8_t>& slot = rec_.Slot(f);
      key.insert(key.end(), slot.begin(), slot.end());
      if (k > 0) text += ",";
      text += rec_.Buffers().Items(f).AsText();
    }
    u.keys.push_back(std::move(key));
    u.texts.push_back(std::move(text));
  }

  int32_t Compare(const BatchKeys& u, size_t a, size_t b) const {
    const bool ci = (u.index->Options & engine::tiCaseInsensitive) != 0;
    size_t offset = 0;
    for (int32_t f : u.index->FieldIdxes) {
      const int32_t type = table_.FieldDefs().Items(f).FieldType;
      const size_t size = rec_.Slot(f).size();
      if (size > 0) {
        const int32_t c =
            TTinyTableIO::CompareFieldValue(u.keys[a].data() + offset, u.keys[b].data() + offset,
                                            type, static_cast<int32_t>(size), false, ci);
        if (c != 0) return c;
      }
      offset += size;
    }
    return 0;
  }

  // Refuses the first row whose key an earlier row of the batch has.
  void CheckWithin(const BatchKeys& u) const {
    std::vector<size_t> order(u.keys.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return Compare(u, a, b) < 0; });
    size_t later = SIZE_MAX, earlier = 0;
    for (size_t i = 0; i + 1 < order.size();) {
      size_t j = i + 1;
      while (j < order.size() && Compare(u, order[i], order[j]) == 0) ++j;
      // order[i .. j) share one key, in row order (the sort is stable).
      if (j - i > 1 && order[i + 1] < later) {
        later = order[i + 1];
        earlier = order[i];
      }
      i = j;
    }
    if (later == SIZE_MAX) return;
    throw engine::EDatabaseError(RowPrefix(later) + "无效的唯一字段值“" + u.texts[later] +
                                 "” (as in row " + std::to_string(earlier) + ")");
  }

  TTinyTableIO& table_;
  const Json& rows_;
  engine::TRecordImage rec_;
  std::vector<BatchKeys> unique_;
};

int RunInsert(const std::vector<std::string>& raw, std::ostream& out) {
  const Args args = ParseArgs(raw, {}, {"--json"});
  if (args.positional.size() != 2) throw EUsage("FILE and TABLE are required");
  const std::string* rowsArg = args.Option("--json");
  if (rowsArg == nullptr) throw EUsage("--json ROWS is required");
  const Json document = ParseRowsJson(ReadRowsArgument(*rowsArg));
  const Json& rows = RowsOf(document, args.positional[1]);
  OpenTable t = Open(args.positional[0], args.positional[1], false, args);
  Batch batch(*t.table, rows);
  batch.Check(*t.io);
  Progress progress("insert", static_cast<int64_t>(rows.size()));
  int64_t done = 0;
  batch.Write([&](int32_t recIndex) {
    out << "record " << recIndex << "\n";
    progress.Update(++done);
  });
  t.io->Flush();
  return 0;
}

std::string CsvQuote(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// A name as a JSON string; bytes that are not UTF-8 show as U+FFFD.
std::string JsonName(const std::string& name) {
  return Json(name).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Quotes the text from out[from] on as CSV wants it, when it holds a comma, a
// quote or a line break.
void CsvQuoteFrom(std::string& out, size_t from) {
  const std::string_view text = std::string_view(out).substr(from);
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return;
  const std::string quoted = CsvQuote(std::string(text));
  out.resize(from);
  out += quoted;
}

void AppendRecno(std::string& out, int32_t recno) {
  char text[16];
  out.append(text, std::to_chars(text, text + sizeof text, recno).ptr);
}

// Adds the records left out (unreadable) to skipped. The records come through
// run reads (adjacent records with one read, their slots decoded in one
// batch); their text is appended to one buffer that goes to the output stream
// in large pieces.
void DumpTable(engine::TTinyDBFileIO& io, const std::string& name, const std::string* indexName,
               int format, std::ostream& sink, bool first, int& skipped, const std::string* filter,
               engine::TFilterOptions filterOptions) {
  TTinyTableIO table(io);
  table.SetTableName(name);
  table.Open();
  const engine::TIndexList* list = &table.PhysicalList();
  if (indexName != nullptr) {
    const int32_t i = table.IndexDefs().IndexOf(*indexName);
    if (i < 0) engine::DatabaseErrorFmt("索引“%s”未找到", *indexName);
    list = &table.ListOfIndex(i);
  }
  engine::TTinyFieldDefs& defs = table.FieldDefs();
  const int32_t fields = defs.Count();
  engine::TRecordImage rec(table);
  // Only the records the filter text accepts (parsed before anything is printed).
  std::unique_ptr<RecordFilter> accepts;
  if (filter != nullptr)
    accepts = std::make_unique<RecordFilter>(table, rec, *filter, filterOptions);
  Progress progress("dump", list->Count());
  constexpr size_t kPiece = 1 << 16;
  std::string out;
  out.reserve(2 * kPiece);
  auto flush = [&] {
    sink.write(out.data(), static_cast<std::streamsize>(out.size()));
    out.clear();
  };
  // A field of that name takes the place of the record number in JSON.
  const bool jsonRecno = defs.IndexOf("recno") < 0;
  // JSON: each field's name as a member key, written once.
  std::vector<std::string> keys;
  if (format == 1) {
    if (!first) out += ",\n";
    out += JsonName(table.TableName()) + ": [";
    for (int32_t f = 0; f < fields; ++f) keys.push_back(JsonName(defs.Items(f).Name()) + ": ");
  } else {
    if (!first) out += "\n";
    if (format == 0) out += "# " + table.TableName() + "\n";
    out += "recno";
    for (int32_t f = 0; f < fields; ++f)
      out += format == 0 ? "\t" + defs.Items(f).Name() : "," + CsvQuote(defs.Items(f).Name());
    out += "\n";
  }
  // A record that cannot be read or decoded (a damaged file) is reported and
  // left out; the dump goes on with the next.
  auto leaveOut = [&](int32_t recno, const std::exception& e) {
    std::cerr << "moviro-db dump: table \"" << table.TableName() << "\": record " << recno
              << " cannot be read: " << e.what() << "\n";
    ++skipped;
  };
  int32_t written = 0;
  auto emit = [&](int32_t p) {
    const int32_t recno = list->At(p).RecIndex;
    const size_t start = out.size();
    try {
      if (accepts && !accepts->Accepts()) {
        progress.Update(p + 1);
        return;
      }
      if (format == 1) {
        out += written ? ",\n  {" : "\n  {";
        const char* separator = "";
        if (jsonRecno) {
          out += "\"recno\": ";
          AppendRecno(out, recno);
          separator = ", ";
        }
        for (int32_t f = 0; f < fields; ++f) {
          out += separator;
          out += keys[static_cast<size_t>(f)];
          AppendFieldJson(rec, defs.Items(f), f, out);
          separator = ", ";
        }
        out += '}';
      } else {
        AppendRecno(out, recno);
        for (int32_t f = 0; f < fields; ++f) {
          out += format == 0 ? '\t' : ',';
          const size_t at = out.size();
          AppendFieldText(rec, f, out);
          if (format == 2) CsvQuoteFrom(out, at);
        }
        out += '\n';
      }
    } catch (const std::exception& e) {
      out.resize(start);
      leaveOut(recno, e);
      return;
    }
    ++written;
    progress.Update(p + 1);
    if (out.size() >= kPiece) flush();
  };
  // What was dumped before an error that ends the dump is still written out.
  try {
    // A failing read ends a run read at the record it failed on: that record
    // is left out and the reads go on after it.
    int32_t next = 0;
    while (next < list->Count()) {
      try {
        table.ReadRecordsData(rec.Buffers(), *list, next, list->Count() - next, [&](int32_t p) {
          next = p + 1;
          emit(p);
          return true;
        });
      } catch (const std::exception& e) {
        leaveOut(list->At(next).RecIndex, e);
        ++next;
      }
    }
  } catch (...) {
    flush();
    throw;
  }
  if (format == 1) out += written ? "\n]" : "]";
  flush();
}

int RunDump(const std::vector<std::string>& raw, std::ostream& out) {
  const Args args =
      ParseArgs(raw, {"--json", "--csv"}, {"--index", "--filter", "--filter-options"});
  if (args.positional.empty() || args.positional.size() > 2)
    throw EUsage("FILE and at most one TABLE are expected");
  if (args.Has("--json") && args.Has("--csv")) throw EUsage("--json and --csv exclude each other");
  const int format = args.Has("--json") ? 1 : args.Has("--csv") ? 2 : 0;
  const std::string* indexName = args.Option("--index");
  const std::string* filter = args.Option("--filter");
  const std::string* filterOptions = args.Option("--filter-options");
  if (filterOptions != nullptr && filter == nullptr)
    throw EUsage("--filter-options needs --filter");
  const engine::TFilterOptions options = filterOptions ? ParseFilterOptions(*filterOptions) : 0;
  if (filter != nullptr && filter->empty()) filter = nullptr;  // an empty filter accepts all
  auto io = OpenDatabase(args.positional[0], true, args);
  std::vector<std::string> names;
  if (args.positional.size() == 2) {
    names.push_back(args.positional[1]);
  } else {
    if (indexName != nullptr) throw EUsage("--index needs a TABLE");
    io->GetTableNames(names);
  }
  if (format == 1) out << "{";
  int skipped = 0;
  for (size_t i = 0; i < names.size(); ++i)
    DumpTable(*io, names[i], indexName, format, out, i == 0, skipped, filter, options);
  if (format == 1) out << "}\n";
  return skipped == 0 ? 0 : 1;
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
  std::vector<engine::TCheckIssue> issues;
  try {
    auto io = OpenDatabase(args.positional[0], true, args);
    const bool terminal = platform::StandardErrorIsTerminal();
    int shown = -1;
    issues = engine::CheckDatabaseFile(*io, [&](int32_t percent) {
      if (!terminal || percent == shown) return;
      shown = percent;
      std::cerr << "\rcheck: " << percent << "%" << (percent == 100 ? "\n" : "") << std::flush;
    });
  } catch (const std::exception& e) {
    // 2: the check could not run (1 is kept for a file with violations).
    std::cerr << "moviro-db check: " << e.what() << "\n";
    return 2;
  }
  for (const auto& issue : issues) out << "offset " << issue.Offset << ": " << issue.Text << "\n";
  out << (issues.empty() ? "no issues\n" : std::to_string(issues.size()) + " issue(s)\n");
  return issues.empty() ? 0 : 1;
}

MOVIRO_DB_COMMAND({"insert", "FILE TABLE --json ROWS",
                   "Appends rows to TABLE. ROWS is a JSON array of objects from field name to\n"
                   "value, or dump --json output (the rows of TABLE are taken); @FILE reads it\n"
                   "from FILE, - from standard input. Values: whole numbers for the integer\n"
                   "types, numbers for Float and Currency, true/false, text (or {\"hex\": ...}\n"
                   "for bytes that are not UTF-8), dates as \"YYYY-MM-DD\", times as\n"
                   "\"HH:MM:SS.mmm\", dates with times as \"YYYY-MM-DD HH:MM:SS.mmm\" (or the\n"
                   "stored number), blobs as base64. A value that cannot be stored exactly is\n"
                   "refused with its row and field. Missing fields are zero or empty; an\n"
                   "auto-increment field given 0 or left out takes the next value. Every row\n"
                   "is checked, also against the table's and each other's unique keys, before\n"
                   "the first is written. Prints the record number of each new record.\n",
                   RunInsert});
MOVIRO_DB_COMMAND({"dump",
                   "FILE [TABLE] [--index NAME] [--json|--csv] [--filter EXPR "
                   "[--filter-options case-insensitive,no-partial]]",
                   "Prints the live records of TABLE (or of every table) in physical order or\n"
                   "in the order of index NAME, as tab-separated text, JSON or CSV; blobs as\n"
                   "base64. Each record starts with its record number. The JSON is exact and\n"
                   "insert takes it back: floats in their shortest exact form, dates and times\n"
                   "with milliseconds, text that is not UTF-8 as {\"hex\": ...}; a stored value\n"
                   "that is no valid date or time shows as its number, a float that is not\n"
                   "finite as null.\n"
                   "--filter EXPR prints only the records the filter text accepts, in the\n"
                   "engine's filter language: \"[level] = 3 AND UPPER(name) LIKE 'A%'\",\n"
                   "comparisons, LIKE, IN (...), AND, OR, NOT, arithmetic and the functions\n"
                   "UPPER, LOWER, SUBSTRING, TRIM, TRIMLEFT, TRIMRIGHT, YEAR, MONTH, DAY, HOUR,\n"
                   "MINUTE, SECOND and GETDATE; 'Sm*' compared with = matches every text that\n"
                   "starts with Sm unless no-partial is given; case-insensitive compares and\n"
                   "matches texts without regard to case.\n",
                   RunDump});
MOVIRO_DB_COMMAND({"delete", "FILE TABLE --record N", "Marks record number N of TABLE deleted.\n",
                   RunDelete});
MOVIRO_DB_COMMAND({"check", "FILE",
                   "Walks every table's record table, index chains, fixed parts and blob areas\n"
                   "and prints each departure from the file layout with its offset. Exits with\n"
                   "0 when there is none, 1 when there is any, 2 when the file cannot be read.\n",
                   RunCheck});

}  // namespace
}  // namespace moviro_db
