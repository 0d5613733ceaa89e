// moviro-db: create and inspect database files. Commands come from the
// registration table (Command.h); this file holds the table, the shared
// helpers, the structure commands and main.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string_view>

#include "Command.h"
#include "base/Text.h"
#include "engine/DatabaseError.h"
#include "engine/EngineMessages.h"
#include "engine/TinyDefs.h"
#include "engine/TinySession.h"
#include "kit/EncryptBase.h"
#include "platform/FileSystem.h"
#include "platform/Terminal.h"
#include "platform/posix/PosixServices.h"

namespace moviro_db {

// Registrations at namespace scope run while static objects are still being initialized, in an
// order that is not fixed across source files. A static inside the function is built on the first
// call, so the map exists whichever registration comes first; a plain global map could be used
// before its construction.
std::map<std::string, Command>& Table() {
  static std::map<std::string, Command> table;
  return table;
}

// A second command with the same name replaces the first, as the map assignment overwrites. The
// result is always true, so a call can initialize a namespace-scope variable and thereby run
// before main looks the command up.
bool RegisterCommand(Command command) {
  std::string name = command.name;
  Table()[name] = std::move(command);
  return true;
}

const std::map<std::string, Command>& Commands() {
  return Table();
}

// Splits the arguments in one pass: flags stand alone, options take a value as "--name=value" or
// from the next argument, and whatever does not start with "--" is positional, in the order given.
// An option given twice keeps its last value. Anything else that starts with "--" raises EUsage,
// so a mistyped option never passes for a file or table name.
Args ParseArgs(const std::vector<std::string>& args, const std::set<std::string>& flags,
               const std::set<std::string>& options) {
  // The two password options are added for every command, so callers list just their own options.
  std::set<std::string> valued = options;
  valued.insert("--password");
  valued.insert("--password-file");
  Args out;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // A single dash does not make an option: "-5" or "-" is positional. A bare "--" does get past
    // this test and ends as an unknown option.
    if (a.size() < 2 || a.compare(0, 2, "--") != 0) {
      out.positional.push_back(a);
      continue;
    }
    // Without "=", find gives npos and substr returns the whole argument. Only the first "="
    // splits: "--password=a=b" gives the value "a=b", and "--password=" gives an empty value.
    const auto eq = a.find('=');
    const std::string name = a.substr(0, eq);
    if (valued.count(name)) {
      if (eq != std::string::npos) {
        out.options[name] = a.substr(eq + 1);
      } else {
        if (i + 1 >= args.size()) throw EUsage("option " + name + " needs a value");
        // The next argument is consumed as the value whatever it looks like, even if it starts
        // with "--"; advancing i keeps the loop from reading it again.
        out.options[name] = args[++i];
      }
    } else if (flags.count(a)) {
      out.flags.insert(a);
    } else {
      throw EUsage("unknown option " + a);
    }
  }
  return out;
}

// Tells whether ObtainPassword would find a password without prompting. The sources here have to
// stay the same as those it tries before the terminal, because callers use this test to avoid a
// prompt. A variable that is set but empty counts as given.
bool PasswordGiven(const Args& args) {
  return args.Option("--password") || args.Option("--password-file") ||
         std::getenv("MOVIRO_DB_PASSWORD") != nullptr;
}

// Takes the first source present: password file, option, environment variable, then the terminal.
// With required false it returns an empty string instead of prompting. The confirm argument
// matters only at the terminal, where a typing mistake would go unseen.
std::string ObtainPassword(const Args& args, bool required, bool confirm) {
  if (const std::string* file = args.Option("--password-file")) {
    std::ifstream in(*file, std::ios::binary);
    if (!in) throw EUsage("cannot read the password file " + *file);
    std::string line;
    std::getline(in, line);
    // Binary reading keeps the carriage return of a file with CRLF line ends, which would
    // otherwise become part of the password: "abc\r\n" gives "abc". An empty file gives an empty
    // password, not an error.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
  }
  if (const std::string* p = args.Option("--password")) return *p;
  if (const char* env = std::getenv("MOVIRO_DB_PASSWORD")) return env;
  if (!required) return "";
  std::string secret;
  if (platform::ReadSecretFromTerminal("Password: ", secret)) {
    if (confirm) {
      std::string again;
      // A second prompt that cannot be read is treated like a differing password, so an
      // unconfirmed one is never returned.
      if (!platform::ReadSecretFromTerminal("Password again: ", again) || again != secret)
        throw EUsage("the two passwords differ");
    }
    return secret;
  }
  throw EUsage("a password is needed: use --password-file, MOVIRO_DB_PASSWORD or a terminal");
}

// Opens the file at engine level, for commands that change its structure. Encrypted() is asked
// before ObtainPassword, so a plain file never causes a prompt, and a wrong password ends here
// with an exception instead of handing the caller an unusable object.
std::unique_ptr<engine::TTinyDBFileIO> OpenDatabase(const std::string& path, bool readOnly,
                                                    const Args& args) {
  auto io = std::make_unique<engine::TTinyDBFileIO>(nullptr, platform::PosixFileSystem());
  io->Open(path, engine::mtDisk, false, readOnly);
  if (io->Encrypted() && !io->CheckPassword(ObtainPassword(args, true)))
    throw engine::EDatabaseError("file \"" + path + "\": 拒绝访问 (the password is wrong)");
  return io;
}

namespace {

// The engine's login prompt on the terminal.
class TerminalLoginPrompt : public engine::TTinyDBLoginPrompt {
 public:
  // Throws instead of returning false when no terminal can be read, so main reports a usage error
  // that names the other ways to give a password.
  bool Execute(const std::string& fileName, std::string& password) override {
    (void)fileName;
    if (platform::ReadSecretFromTerminal("Password: ", password)) return true;
    throw EUsage("a password is needed: use --password-file, MOVIRO_DB_PASSWORD or a terminal");
  }
};

}  // namespace

// Opens one table through the session layer and returns it together with its database. A password
// known from the arguments or the environment is set before Open; otherwise the registered prompt
// is what can ask for one. An unknown table name raises an engine error.
OpenedTable OpenTableOf(const std::string& path, const std::string& tableName, bool readOnly,
                        const Args& args) {
  // The session object is given a pointer to the prompt that stays registered after this function
  // returns, so the prompt has to be static.
  static TerminalLoginPrompt prompt;
  engine::Sessions().SetLoginPrompt(&prompt);
  OpenedTable t;
  t.database = std::make_unique<engine::TTinyDatabase>(nullptr);
  t.database->SetDatabaseName(path);
  t.database->SetReadOnly(readOnly);
  if (PasswordGiven(args)) t.database->SetPassword(ObtainPassword(args, true));
  t.database->Open();
  try {
    t.database->CheckCanAccess();
  } catch (const engine::EDatabaseError& e) {
    // Only the engine's access-denied text is reworded to name the file and the cause; other
    // database errors go on unchanged. The comparison is on the whole message, so added detail in
    // the engine's text would turn the rewording off.
    if (std::string(e.what()) != engine::msg::kAccessDenied) throw;
    throw engine::EDatabaseError("file \"" + path + "\": 拒绝访问 (the password is wrong)");
  }
  t.io = t.database->FileIO();
  t.table = t.database->FindTableIO(tableName);
  // The next statement uses t.table, so this call must leave by an exception.
  if (!t.table) engine::DatabaseErrorFmt(engine::msg::kTableNotFound, tableName);
  t.table->Open();
  return t;
}

namespace {

// Serves both directions, name to code and code to name. Each name has to start with the two
// letters "ft", because ParseFieldType skips two characters to accept the short form.
const struct {
  int32_t code;
  const char* name;
} kTypeNames[] = {
    {engine::ftString, "ftString"},
    {engine::ftSmallint, "ftSmallint"},
    {engine::ftInteger, "ftInteger"},
    {engine::ftWord, "ftWord"},
    {engine::ftBoolean, "ftBoolean"},
    {engine::ftFloat, "ftFloat"},
    {engine::ftCurrency, "ftCurrency"},
    {engine::ftBCD, "ftBCD"},
    {engine::ftDate, "ftDate"},
    {engine::ftTime, "ftTime"},
    {engine::ftDateTime, "ftDateTime"},
    {engine::ftBytes, "ftBytes"},
    {engine::ftVarBytes, "ftVarBytes"},
    {engine::ftAutoInc, "ftAutoInc"},
    {engine::ftBlob, "ftBlob"},
    {engine::ftMemo, "ftMemo"},
    {engine::ftGraphic, "ftGraphic"},
    {engine::ftFmtMemo, "ftFmtMemo"},
    {engine::ftParadoxOle, "ftParadoxOle"},
    {engine::ftDBaseOle, "ftDBaseOle"},
    {engine::ftTypedBinary, "ftTypedBinary"},
    {engine::ftFixedChar, "ftFixedChar"},
    {engine::ftWideString, "ftWideString"},
    {engine::ftLargeint, "ftLargeint"},
    {engine::ftOraBlob, "ftOraBlob"},
    {engine::ftOraClob, "ftOraClob"},
    {engine::ftGuid, "ftGuid"},
};

}  // namespace

// Accepts a type code of one to three digits or a name in any letter case, with or without "ft":
// "Memo", "ftmemo" and "FTMEMO" give the same code. A numeric code is not checked against the
// table. The length limit keeps stoi within range; "1234" is looked up as a name and refused.
int32_t ParseFieldType(const std::string& text) {
  if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos && text.size() < 4)
    return std::stoi(text);
  const std::string want = base::AsciiLowerCase(text);
  for (const auto& t : kTypeNames)
    if (base::AsciiLowerCase(t.name) == want || base::AsciiLowerCase(t.name + 2) == want)
      return t.code;
  throw EUsage("unknown field type " + text);
}

// A code that is not in the table comes back as its decimal number, so info can still show a field
// of such a type.
std::string FieldTypeName(int32_t fieldType) {
  for (const auto& t : kTypeNames)
    if (t.code == fieldType) return t.name;
  return std::to_string(fieldType);
}

namespace {

// Joins the names of the set bits with commas and no spaces, such as "primary,descending"; no bits
// give an empty string. RunInfo splits this text at the commas for JSON, so no name may contain
// one.
std::string IndexOptionText(uint8_t o) {
  std::string s;
  auto add = [&](bool on, const char* name) {
    if (!on) return;
    if (!s.empty()) s += ",";
    s += name;
  };
  add(o & engine::tiPrimary, "primary");
  add(o & engine::tiUnique, "unique");
  add(o & engine::tiDescending, "descending");
  add(o & engine::tiCaseInsensitive, "case-insensitive");
  return s;
}

// Arguments, password and cipher name are all settled before the target file is looked at, so a
// mistake in them leaves an existing file alone even with --force.
int RunCreate(const std::vector<std::string>& raw, std::ostream& out) {
  const Args args = ParseArgs(raw, {"--compress-blobs", "--no-verify", "--force"}, {"--encrypt"});
  if (args.positional.size() != 1) throw EUsage("expected one FILE");
  const std::string& file = args.positional[0];
  const std::string* cipher = args.Option("--encrypt");
  // Password options without --encrypt are refused, since the new file would not be encrypted
  // after all. A variable set for other commands must not make a plain create fail, so its
  // presence turns the refusal off.
  if (!cipher && PasswordGiven(args) && !std::getenv("MOVIRO_DB_PASSWORD"))
    throw EUsage("a password is only used with --encrypt");
  const std::string password = cipher ? ObtainPassword(args, true, true) : "";
  // An empty password can still arrive here, from "--password=", an empty first line in the
  // password file, an empty variable or Enter at both prompts.
  if (cipher && password.empty())
    throw EUsage("an encrypted file needs a password that is not empty");
  // The file names the cipher as the registry does, whatever case was typed.
  std::string cipherName = "Blowfish";
  if (cipher) {
    // FindAlgo gives an index into EncryptAlgoList, negative when the name is unknown. The error
    // call must not return, because a negative index cast to size_t would point far outside the
    // list.
    const int32_t found = engine::TEncryptMgr::FindAlgo(*cipher);
    if (found < 0) engine::DatabaseErrorFmt("加密算法模块“%s”未找到", *cipher);
    cipherName = engine::EncryptAlgoList()[static_cast<size_t>(found)].first;
  }
  if (!args.Has("--force") && platform::PosixFileSystem().FileExists(file))
    throw std::runtime_error(file + " exists already (--force replaces it)");
  const bool compress = args.Has("--compress-blobs");
  engine::TTinyDBFileIO io(nullptr, platform::PosixFileSystem());
  // Encryption is switched by the cipher argument being present, not by cipherName, which holds
  // "Blowfish" for a plain file too.
  if (!io.CreateDatabase(file, compress, 1, "ZLIB", cipher != nullptr, cipherName, password,
                         !args.Has("--no-verify")))
    throw std::runtime_error("cannot create the database file " + file);
  out << "created " << file << "\n";
  return 0;
}

// The field a refusal of table creation is about, for the two refusals whose
// text does not name it; empty for the others.
std::string FieldConcerned(std::string_view message,
                           const std::vector<engine::TFieldItem>& fields) {
  // The first AutoInc field is legitimate, so the second is the one reported: for Id:AutoInc,
  // Name:String:20 and No:AutoInc the result is No.
  int autoIncs = 0;
  for (const auto& f : fields) {
    // The engine's messages are recognized by their exact text. If the wording changes there, this
    // function returns an empty string and the error merely loses its field name.
    if (message == "无效的字段大小" && !engine::format::IsValidFieldSize(f.FieldType, f.FieldSize))
      return f.FieldName;
    if (message == "重复的 AutoInc 字段" && f.FieldType == engine::ftAutoInc && ++autoIncs == 2)
      return f.FieldName;
  }
  return {};
}

// Every field specification is parsed before the database is opened for writing, so a malformed
// one is reported without a password prompt or any change to the file.
int RunCreateTable(const std::vector<std::string>& raw, std::ostream& out) {
  const Args args = ParseArgs(raw, {}, {});
  if (args.positional.size() < 3) throw EUsage("expected FILE TABLE and at least one field");
  std::vector<engine::TFieldItem> fields;
  for (size_t i = 2; i < args.positional.size(); ++i) {
    std::vector<std::string> parts;
    std::stringstream spec(args.positional[i]);
    // getline does not return an empty part after a final colon: "Name:" gives one part and is
    // refused, while "Name:Memo:" gives two and leaves the size at 0. An empty part in the middle
    // is kept. A field name cannot contain a colon.
    for (std::string part; std::getline(spec, part, ':');) parts.push_back(part);
    if (parts.size() < 2 || parts.size() > 4)
      throw EUsage("field " + args.positional[i] + " is not NAME:TYPE[:SIZE[:MODE]]");
    auto number = [&](const std::string& s, const char* what) {
      try {
        size_t used = 0;
        const int v = std::stoi(s, &used);
        // stoi stops at the first character that is no digit, so the used length is compared to
        // refuse "20x". Text without a number and values out of range make stoi throw; both end at
        // the same EUsage below.
        if (used == s.size()) return v;
      } catch (const std::exception&) {
      }
      throw EUsage(std::string("field ") + args.positional[i] + ": bad " + what + " " + s);
    };
    const int32_t size = parts.size() > 2 ? number(parts[2], "size") : 0;
    const int32_t mode = parts.size() > 3 ? number(parts[3], "mode") : 0;
    // Checked before the cast to uint8_t, which would silently turn 256 into 0.
    if (mode < 0 || mode > 255) throw EUsage("field " + args.positional[i] + ": mode is 0 to 255");
    fields.push_back(
        engine::NewFieldItem(parts[0], ParseFieldType(parts[1]), size, static_cast<uint8_t>(mode)));
  }
  auto io = OpenDatabase(args.positional[0], false, args);
  const std::string& table = args.positional[1];
  bool created = false;
  try {
    created = io->CreateTable(table, fields);
  } catch (const engine::EDatabaseError& e) {
    // The engine's text is kept at the end and the table name put in front, with the field name
    // where FieldConcerned can tell it.
    std::string where = "table \"" + table + "\": ";
    const std::string field = FieldConcerned(e.what(), fields);
    if (!field.empty()) where += "field \"" + field + "\": ";
    throw engine::EDatabaseError(where + e.what());
  }
  if (!created) throw std::runtime_error("the table " + table + " could not be created");
  out << "created table " << args.positional[1] << "\n";
  return 0;
}

// The positional arguments are file, table and index name, then the fields in the order they are
// passed to the engine. The number of fields is checked before the file is opened, so too many of
// them cost no password prompt.
int RunCreateIndex(const std::vector<std::string>& raw, std::ostream& out) {
  const Args args =
      ParseArgs(raw, {"--primary", "--unique", "--descending", "--case-insensitive"}, {});
  if (args.positional.size() < 4) throw EUsage("expected FILE TABLE INDEX and at least one FIELD");
  // Each flag sets its own bit and implies no other: --primary alone does not set tiUnique here.
  uint8_t options = 0;
  if (args.Has("--primary")) options |= engine::tiPrimary;
  if (args.Has("--unique")) options |= engine::tiUnique;
  if (args.Has("--descending")) options |= engine::tiDescending;
  if (args.Has("--case-insensitive")) options |= engine::tiCaseInsensitive;
  std::vector<std::string> fields(args.positional.begin() + 3, args.positional.end());
  if (fields.size() > static_cast<size_t>(engine::format::kMaxIndexFields))
    throw EUsage("an index has at most " + std::to_string(engine::format::kMaxIndexFields) +
                 " fields");
  auto io = OpenDatabase(args.positional[0], false, args);
  try {
    io->CreateIndex(args.positional[1], args.positional[2], options, fields);
  } catch (const engine::EDatabaseError& e) {
    throw engine::EDatabaseError("table \"" + args.positional[1] + "\", index \"" +
                                 args.positional[2] + "\": " + e.what());
  }
  out << "created index " << args.positional[2] << "\n";
  return 0;
}

// What RunInfo keeps of a table after the lock is released. The live count is taken from the
// record table's entries, separately from the header's RecordTotal, and the two are shown side by
// side.
struct TableInfo {
  engine::format::TTableHeader header;
  int32_t live = 0;
};

// Works in two stages: it collects everything under the lock, then prints from the copies as JSON
// or text. It opens the file itself instead of through OpenDatabase, which would insist on the
// right password; here a missing or wrong one is only reported, and the status stays 0.
int RunInfo(const std::vector<std::string>& raw, std::ostream& out) {
  const Args args = ParseArgs(raw, {"--json"}, {});
  if (args.positional.size() != 1) throw EUsage("expected one FILE");
  engine::TTinyDBFileIO io(nullptr, platform::PosixFileSystem());
  io.Open(args.positional[0], engine::mtDisk, false, true);
  const auto& o = io.DBOptions();
  std::string passwordState = "not needed";
  if (o.Encrypt) {
    passwordState = "not checked";
    // Because a password is known to be given, ObtainPassword cannot reach the terminal, so info
    // never waits for input.
    if (PasswordGiven(args))
      passwordState = io.CheckPassword(ObtainPassword(args, false)) ? "correct" : "incorrect";
  }
  std::vector<TableInfo> tables;
  // One lock spans all tables, so that headers and record tables are read as one consistent state.
  // The catch-all releases it before passing the exception on; printing starts only after Unlock.
  io.Lock();
  try {
    for (int32_t t = 0; t < io.TableCount(); ++t) {
      TableInfo info;
      io.ReadTableHeader(t, info.header);
      engine::format::TRecordTabItems items;
      engine::TIntegerAry blocks;
      io.ReadRecordTab(info.header, items, blocks);
      // Deleted records keep their entry with DeleteFlag set: five entries with two of them
      // flagged count as three live ones.
      for (const auto& item : items) info.live += item.DeleteFlag ? 0 : 1;
      tables.push_back(std::move(info));
    }
  } catch (...) {
    io.Unlock();
    throw;
  }
  io.Unlock();

  // An index that points outside the table's fields is shown as a number, such as "#9", instead of
  // reading past FieldTab.
  auto fieldName = [](const engine::format::TTableHeader& h, int32_t idx) {
    return idx >= 0 && idx < h.FieldCount ? h.FieldTab[static_cast<size_t>(idx)].FieldName
                                          : "#" + std::to_string(idx);
  };
  if (args.Has("--json")) {
    using Ordered = nlohmann::ordered_json;
    // The ordered JSON type keeps members in the order written here; the default one would sort
    // them by name.
    Ordered doc = {{"file", args.positional[0]},
                   {"options",
                    {{"compress_blobs", o.CompressBlobs},
                     {"compression_level", int(o.CompressLevel)},
                     {"compressor", o.CompressAlgoName},
                     {"encrypted", o.Encrypt},
                     {"cipher", o.EncryptAlgoName},
                     {"cipher_mode", int(o.CryptMode)},
                     {"verify_after_write", o.VerifyAfterWrite},
                     {"password", passwordState}}},
                   {"tables", Ordered::array()}};
    for (const auto& t : tables) {
      const auto& h = t.header;
      Ordered table = {{"name", h.TableName},        {"record_total", h.RecordTotal},
                       {"live_records", t.live},     {"auto_increment", h.AutoIncCounter},
                       {"fields", Ordered::array()}, {"indexes", Ordered::array()}};
      for (int32_t f = 0; f < h.FieldCount; ++f) {
        const auto& e = h.FieldTab[static_cast<size_t>(f)];
        table["fields"].push_back({{"name", e.FieldName},
                                   {"type", FieldTypeName(e.FieldType)},
                                   {"code", int(e.FieldType)},
                                   {"size", e.FieldSize},
                                   {"mode", int(e.DataProcessMode)}});
      }
      for (int32_t i = 0; i < h.IndexCount; ++i) {
        const auto& x = h.IndexHeader[static_cast<size_t>(i)];
        // Both start as explicit arrays, so an index without options prints [] and not null.
        Ordered options = Ordered::array(), fields = Ordered::array();
        std::stringstream opts(IndexOptionText(x.IndexOptions));
        for (std::string opt; std::getline(opts, opt, ',');) options.push_back(opt);
        for (int32_t idx : x.FieldIdxes()) fields.push_back(fieldName(h, idx));
        table["indexes"].push_back(
            {{"name", x.IndexName}, {"options", options}, {"fields", fields}});
      }
      doc["tables"].push_back(std::move(table));
    }
    // Names that are not UTF-8 show with U+FFFD in their place.
    out << doc.dump(-1, ' ', false, Ordered::error_handler_t::replace) << "\n";
    return 0;
  }
  out << "file: " << args.positional[0] << "\n"
      << "blob compression: " << (o.CompressBlobs ? "on (" + o.CompressAlgoName + ")" : "off")
      << ", level " << int(o.CompressLevel) << "\n"
      << "encryption: "
      << (o.Encrypt ? "on (" + o.EncryptAlgoName + ", mode " + std::to_string(o.CryptMode) + ")"
                    : "off")
      << "\n"
      << "password: " << passwordState << "\n"
      << "verify after write: " << (o.VerifyAfterWrite ? "on" : "off") << "\n"
      << "tables: " << tables.size() << "\n";
  // The text form leaves out what is zero or empty: size, mode and index options. Any nonzero mode
  // reads "stored as given"; the number itself is only in the JSON form.
  for (const auto& t : tables) {
    const auto& h = t.header;
    out << "\ntable " << h.TableName << ": " << h.RecordTotal << " records (" << t.live
        << " live), auto-increment " << h.AutoIncCounter << "\n";
    for (int32_t f = 0; f < h.FieldCount; ++f) {
      const auto& e = h.FieldTab[static_cast<size_t>(f)];
      out << "  field " << e.FieldName << " " << FieldTypeName(e.FieldType);
      if (e.FieldSize) out << "(" << e.FieldSize << ")";
      if (e.DataProcessMode) out << " stored as given";
      out << "\n";
    }
    for (int32_t i = 0; i < h.IndexCount; ++i) {
      const auto& x = h.IndexHeader[static_cast<size_t>(i)];
      out << "  index " << x.IndexName << " on";
      for (int32_t f : x.FieldIdxes()) out << " " << fieldName(h, f);
      const std::string opts = IndexOptionText(x.IndexOptions);
      if (!opts.empty()) out << " [" << opts << "]";
      out << "\n";
    }
  }
  return 0;
}

}  // namespace

// The usage text starts after the command name, because PrintUsage and main put the name in front
// of it. Options listed here must match the sets RunCreate passes to ParseArgs, which is what
// decides whether they are accepted.
MOVIRO_DB_COMMAND({"create", "FILE [--encrypt CIPHER] [--compress-blobs] [--no-verify] [--force]",
                   std::string("Creates a new, empty database file.\n"
                               "  --force            replace FILE when it exists (refused while\n"
                               "                     another program has it open)\n"
                               "  --encrypt CIPHER   encrypt stored data with Blowfish, Twofish "
                               "or Gost\n"
                               "  --compress-blobs   compress blob data (ZLIB)\n"
                               "  --no-verify        do not read blob writes back\n"),
                   RunCreate});
MOVIRO_DB_COMMAND({"create-table", "FILE TABLE NAME:TYPE[:SIZE[:MODE]]...",
                   std::string("Adds a table. TYPE is a name (String, ftInteger, AutoInc, Memo, "
                               "...) or a type code;\nSIZE is required for String and FixedChar "
                               "(1 to 8192); MODE 1 stores the field as given,\nwithout "
                               "encryption. An AutoInc field gets a primary index of its name.\n"),
                   RunCreateTable});
MOVIRO_DB_COMMAND({"create-index",
                   "FILE TABLE INDEX FIELD... [--primary] [--unique] [--descending] "
                   "[--case-insensitive]",
                   std::string("Adds an index over up to eight fields to a table without "
                               "records.\n"),
                   RunCreateIndex});
MOVIRO_DB_COMMAND({"info", "FILE [--json]",
                   std::string("Shows the database options, the tables with their record "
                               "totals, fields and indexes.\n  --json             "
                               "machine-readable output\n  With a password, reports whether it "
                               "matches the file's.\n"),
                   RunInfo});

}  // namespace moviro_db

namespace {

// Every command takes the password options, for encrypted files.
const char kPasswordHelp[] =
    "PASSWORD, for an encrypted file, from the first of:\n"
    "  --password-file F    the first line of file F\n"
    "  --password P         P itself (other users of the machine can see it;\n"
    "                       prefer --password-file or MOVIRO_DB_PASSWORD)\n"
    "  MOVIRO_DB_PASSWORD   the environment variable\n"
    "  a prompt on the terminal, without echo\n";

// Commands appear in alphabetical order, the order of the map's keys, not that of registration.
void PrintUsage(std::ostream& os) {
  os << "usage: moviro-db COMMAND ARGS... (moviro-db COMMAND --help for details)\n\ncommands:\n";
  for (const auto& [name, cmd] : moviro_db::Commands())
    os << "  " << name << " " << cmd.usage << "\n";
}

}  // namespace

// Finds the command, installs the platform services and turns the outcome into an exit status.
// Help that was asked for goes to standard output with status 0; a missing or unknown command
// prints the usage to standard error with status 1.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    PrintUsage(args.empty() ? std::cerr : std::cout);
    return args.empty() ? 1 : 0;
  }
  const auto& commands = moviro_db::Commands();
  const auto it = commands.find(args[0]);
  if (it == commands.end()) {
    std::cerr << "moviro-db: unknown command " << args[0] << "\n";
    PrintUsage(std::cerr);
    return 1;
  }
  const moviro_db::Command& cmd = it->second;
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  // Help is looked for before the command runs, so it is shown even when other arguments are wrong
  // or missing, and nothing is opened.
  for (const auto& a : rest) {
    if (a == "--help" || a == "-h") {
      std::cout << "usage: moviro-db " << cmd.name << " " << cmd.usage << " [PASSWORD]\n\n"
                << cmd.help << "\n"
                << kPasswordHelp;
      return 0;
    }
  }
  // The session object receives the address of this local, so it is declared outside the try block
  // and lasts for the whole run of the command.
  const platform::Services services = platform::PosixServices(platform::IdleTimers());
  engine::Sessions().SetServices(&services);
  try {
    const int status = cmd.run(rest, std::cout);
    // Statuses 0 to 2 pass through; anything else becomes 1, since the system keeps only the low
    // eight bits and 256 would look like success.
    return status >= 0 && status <= 2 ? status : 1;
  } catch (const moviro_db::EUsage& e) {
    std::cerr << "moviro-db " << cmd.name << ": " << e.what() << "\nusage: moviro-db " << cmd.name
              << " " << cmd.usage << "\n";
  } catch (const std::exception& e) {
    std::cerr << "moviro-db " << cmd.name << ": " << e.what() << "\n";
  }
  return 1;
}
