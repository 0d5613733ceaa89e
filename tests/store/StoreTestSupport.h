// Shared pieces of the collection store tests: a temporary folder, moviro-db runs, and the
// layout of moviro.dat written out by hand as moviro-db describes it.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "engine/TinySession.h"
#include "platform/posix/PosixServices.h"

#include <gtest/gtest.h>

namespace store_test {

namespace fs = std::filesystem;

// The engine works on this system's files; its timers never tick.
inline const platform::Services& SystemServices() {
  // Built once on first use and kept until the program ends, so the pointer given to the engine
  // sessions stays valid for every test.
  static const platform::Services services = platform::PosixServices(platform::IdleTimers());
  return services;
}

// Google Test runs this SetUp before the first test and TearDown after the last, so the engine has
// its services throughout the run and drops the pointer afterwards.
class EngineServices : public ::testing::Environment {
 public:
  void SetUp() override { engine::Sessions().SetServices(&SystemServices()); }
  void TearDown() override { engine::Sessions().SetServices(nullptr); }
};

// An inline variable exists once per program however many test sources include this header, so the
// environment is registered a single time, before main starts the tests. Google Test takes
// ownership of the object; it must not be deleted here.
inline ::testing::Environment* const kEngineServices =
    ::testing::AddGlobalTestEnvironment(new EngineServices);

// The system's services with other files.
inline platform::Services WithFiles(platform::FileSystem& files) {
  // The values below are positional: they must stand in the order in which Services takes them.
  const platform::Services& s = SystemServices();
  return platform::Services{files,       s.Registry, s.Messages, s.Events,  s.Processes,
                            s.Collation, s.Clock,    s.Timers,   s.Modules, s.Locale};
}

class TempFolder {
 public:
  TempFolder() {
    std::random_device random;
    // The random number keeps test programs that run side by side out of each other's folders.
    path_ = fs::temp_directory_path() / ("moviro-store-" + std::to_string(random()));
    fs::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ignored;
    // A test may have taken rights away from the folder, which would stop the removal, so the
    // owner's rights come back first. The error_code forms keep the destructor from throwing.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
  }
  const fs::path& Path() const { return path_; }
  // The folder with a trailing separator, as an install path.
  std::string Folder() const { return path_.string() + "/"; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

struct ToolResult {
  // Stays -1 for a run that did not end by itself, so it cannot be mistaken for an exit code.
  int status = -1;
  std::string output;  // stdout and stderr
};

inline ToolResult RunMoviroDb(const std::string& args) {
  // The shell splits this line, so paths in args need Quoted. With /dev/null as input, a tool that
  // asks for something meets end of file instead of hanging the test.
  const std::string command = std::string(MOVIRO_DB_PATH) + " " + args + " 2>&1 </dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  ToolResult r;
  char buf[4096];
  // Reads to the end before pclose waits for the tool; a tool with much output would otherwise
  // block on a full pipe.
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) r.output.append(buf, n);
  const int status = ::pclose(pipe);
  // pclose gives a wait status, not the exit code: an exit with 3 becomes 3 here, a tool ended by
  // a signal becomes -1.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// Keeps blanks and "$" in the path from the shell; the path must not hold a single quote itself.
inline std::string Quoted(const std::string& path) {
  return "'" + path + "'";
}

// A file that cannot be opened gives an empty string, so a caller can poll a log that does not
// exist yet.
inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// One field as moviro-db's info --json shows it.
inline std::string Field(const std::string& name, const std::string& type, int size = 0) {
  // Any type other than the first two gets 25, so only ftString, ftBoolean and ftLargeint may be
  // passed.
  const int code = type == "ftString" ? 1 : type == "ftBoolean" ? 5 : 25;
  return "{\"name\":\"" + name + "\",\"type\":\"" + type + "\",\"code\":" + std::to_string(code) +
         ",\"size\":" + std::to_string(size) + ",\"mode\":0}";
}

// Puts a comma before each field, so the result can follow another field directly: stem "ext_int_"
// with count 2 gives ",{ext_int_1},{ext_int_2}" in short.
inline std::string Numbered(const std::string& stem, int count, const std::string& type,
                            int size = 0) {
  std::string out;
  for (int i = 1; i <= count; ++i) out += "," + Field(stem + std::to_string(i), type, size);
  return out;
}

// The three tables of a new collection database, as info --json lists them.
inline std::string ExpectedCategoryFields() {
  // Field order is part of the comparison: 6 named fields, then 4 spare ones of each type, 18 in
  // all.
  return "[" + Field("id", "ftLargeint") + "," + Field("parent_id", "ftLargeint") + "," +
         Field("level", "ftLargeint") + "," + Field("name", "ftString", 64) + "," +
         Field("path", "ftString", 64) + "," + Field("comment", "ftString", 64) +
         Numbered("ext_str_", 4, "ftString", 50) + Numbered("ext_int_", 4, "ftLargeint") +
         Numbered("ext_bool_", 4, "ftBoolean") + "]";
}

// 11 named fields and 12 spare ones. The category_name here is 255 wide, while the category
// table's own name field holds 64.
inline std::string ExpectedFlashItemFields() {
  return "[" + Field("id", "ftLargeint") + "," + Field("category_id", "ftLargeint") + "," +
         Field("down_state", "ftString", 1) + "," + Field("down_class", "ftString", 32) + "," +
         Field("url", "ftString", 255) + "," + Field("category_name", "ftString", 255) + "," +
         Field("savepath", "ftString", 255) + "," + Field("savefilename", "ftString", 100) + "," +
         Field("startmode", "ftString", 1) + "," + Field("comment", "ftString", 300) + "," +
         Field("down_immediate_flag", "ftBoolean") + Numbered("ext_str_", 4, "ftString", 50) +
         Numbered("ext_int_", 4, "ftLargeint") + Numbered("ext_bool_", 4, "ftBoolean") + "]";
}

inline std::string ExpectedOptionsFields() {
  std::string out = "[";
  const char* flags[] = {"b_downok_remind",   "b_start_minimize", "b_pause_movie",
                         "b_auto_start",      "b_pop_task_added", "b_pop_task_finished",
                         "b_pop_task_failed", "b_xpstyle",        "b_show_movirobar",
                         "b_show_miniwin",    "b_preview",        "b_flashPlayerPath"};
  // Each of the 12 flags brings its closing comma, since str_flashPlayerPath always follows. This
  // table has 10 spare booleans, not 4.
  for (const char* flag : flags) out += Field(flag, "ftBoolean") + ",";
  out += Field("str_flashPlayerPath", "ftString", 255) + "," + Field("version", "ftString", 20) +
         Numbered("ext_str_", 4, "ftString", 50) + Numbered("ext_int_", 4, "ftLargeint") +
         Numbered("ext_bool_", 10, "ftBoolean") + "]";
  return out;
}

}  // namespace store_test
