// Commands of moviro-db and the helpers they share: a command registers itself
// from its own source file with MOVIRO_DB_COMMAND, parses its arguments with
// ParseArgs, and gets the database password and an opened file through
// ObtainPassword and OpenDatabase. A command returns the exit status (0 or 1);
// errors it throws are printed by main, which exits with 1.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/TinyDBFileIO.h"
#include "engine/TinyDatabase.h"
#include "engine/TinyTableIO.h"

namespace moviro_db {

// A usage error: printed with the command's usage line.
class EUsage : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Command {
  std::string name;
  std::string usage;  // the argument part, after "moviro-db NAME "
  std::string help;   // what the command does and its options
  std::function<int(const std::vector<std::string>& args, std::ostream& out)> run;
};

// Registers a command; a second command of the same name replaces the first.
bool RegisterCommand(Command command);
const std::map<std::string, Command>& Commands();

#define MOVIRO_DB_CONCAT2(a, b) a##b
#define MOVIRO_DB_CONCAT(a, b) MOVIRO_DB_CONCAT2(a, b)
// MOVIRO_DB_COMMAND({"name", "usage", "help", RunFunction});
#define MOVIRO_DB_COMMAND(...)                                          \
  static const bool MOVIRO_DB_CONCAT(moviro_db_registered_, __LINE__) = \
      ::moviro_db::RegisterCommand(::moviro_db::Command __VA_ARGS__)

struct Args {
  std::vector<std::string> positional;
  std::set<std::string> flags;                 // given flags, e.g. "--json"
  std::map<std::string, std::string> options;  // options with a value
  bool Has(const std::string& flag) const { return flags.count(flag) != 0; }
  const std::string* Option(const std::string& name) const {
    auto it = options.find(name);
    return it == options.end() ? nullptr : &it->second;
  }
};

// Splits args into positionals, the known flags and the known options with a
// value ("--name VALUE" or "--name=VALUE"). The password options are known to
// every command. Unknown "--" arguments raise EUsage.
Args ParseArgs(const std::vector<std::string>& args, const std::set<std::string>& flags,
               const std::set<std::string>& options);

// The password, from the first of: --password-file FILE (its first line),
// --password P (visible to other users of the machine: prefer the others), the
// environment variable MOVIRO_DB_PASSWORD, or a prompt on the terminal with
// echo off when required (asked twice when confirm, for a new file). Empty
// when none is given and not required; EUsage when required and none can be
// had. Never printed.
std::string ObtainPassword(const Args& args, bool required, bool confirm = false);
bool PasswordGiven(const Args& args);

// Opens a database file; for an encrypted file checks the password (raising
// "拒绝访问" with the file's name when it does not match) so that stored data
// can be decoded.
std::unique_ptr<engine::TTinyDBFileIO> OpenDatabase(const std::string& path, bool readOnly,
                                                    const Args& args);

// A table of a database file opened the engine's way: through a database
// component named by the file's path, whose password check asks the terminal
// (through the engine's login prompt) when no password was given.
struct OpenedTable {
  std::unique_ptr<engine::TTinyDatabase> database;
  engine::TTinyDBFileIO* io = nullptr;    // the database's file object
  engine::TTinyTableIO* table = nullptr;  // the database's table object, open
};
OpenedTable OpenTableOf(const std::string& path, const std::string& tableName, bool readOnly,
                        const Args& args);

// Field type names ("ftString", "string" or the numeric code) and back.
int32_t ParseFieldType(const std::string& text);
std::string FieldTypeName(int32_t fieldType);

}  // namespace moviro_db
