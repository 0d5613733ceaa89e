// moviro-db find: the first record of a table whose fields equal the given
// values, through the table dataset's Locate (an index on exactly those fields
// when there is one, else a scan).
#include <iostream>

#include "Command.h"
#include "engine/TinySession.h"
#include "engine/TinyTable.h"
#include "platform/posix/PosixServices.h"

namespace moviro_db {
namespace {

int RunFind(const std::vector<std::string>& raw, std::ostream& out) {
  const Args args = ParseArgs(raw, {"--case-insensitive", "--partial"}, {"--index"});
  if (args.positional.size() < 3)
    throw EUsage("FILE, TABLE and at least one FIELD=VALUE are expected");
  const std::string& path = args.positional[0];
  const std::string& tableName = args.positional[1];
  std::string fields;
  std::vector<framework::TVariant> values;
  for (size_t i = 2; i < args.positional.size(); ++i) {
    const std::string& pair = args.positional[i];
    const size_t eq = pair.find('=');
    if (eq == std::string::npos || eq == 0) throw EUsage("\"" + pair + "\" is not FIELD=VALUE");
    fields += (fields.empty() ? "" : ";") + pair.substr(0, eq);
    values.emplace_back(pair.substr(eq + 1));
  }
  // The password is checked (and asked for) as every command does it.
  std::string password;
  if (OpenDatabase(path, true, args)->Encrypted()) password = ObtainPassword(args, true);

  // The dataset reaches files and the locale through the sessions' services.
  static const platform::Services services = platform::PosixServices(platform::IdleTimers());
  engine::Sessions().SetServices(&services);
  engine::TTinyTable table(nullptr);
  table.SetDatabaseName(path);
  table.SetTableName(tableName);
  if (const std::string* index = args.Option("--index")) table.SetIndexName(*index);
  table.SetPassword(password);
  table.SetReadOnly(true);
  table.Open();
  framework::TLocateOptions options = 0;
  if (args.Has("--case-insensitive")) options |= framework::loCaseInsensitive;
  if (args.Has("--partial")) options |= framework::loPartialKey;
  if (!table.Locate(fields, values, options)) {
    std::cerr << "moviro-db: no record of \"" << tableName << "\" matches\n";
    return 1;
  }
  out << "record " << table.RecNo() << " of " << table.RecordCount() << "\n";
  for (int32_t f = 0; f < table.FieldCount(); ++f) {
    framework::TField& field = table.Fields()[f];
    out << field.FieldName() << "\t" << (field.IsBlob() ? "(blob)" : field.AsString()) << "\n";
  }
  return 0;
}

}  // namespace

MOVIRO_DB_COMMAND({"find",
                   "FILE TABLE FIELD=VALUE... [--case-insensitive] [--partial] [--index NAME]",
                   "Prints the first record of TABLE (in the order of index NAME, or of the\n"
                   "primary index) whose fields equal the values, one field a line. An index on\n"
                   "exactly these fields in this order is searched when there is one (a\n"
                   "case-insensitive index only with --case-insensitive), else every record is\n"
                   "compared. --partial matches texts that start with the value. Exits with 1\n"
                   "when no record matches.\n",
                   RunFind});

}  // namespace moviro_db
