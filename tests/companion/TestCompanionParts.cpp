/*
 * Carries out the requests the companion's message handler receives. A request's bytes are split
 * at tabs, the first field picks an add or a delete on the category table, and a success goes to
 * the log. RunCategoryCommand opens its own table for each call and gives back the last field, the
 * window class its caller then notifies.
 */
#include "companion/TestCompanionParts.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/TinyTable.h"
#include "framework/Field.h"

namespace companion {

std::string Hex(const std::uint8_t* bytes, std::size_t size) {
  std::string out;
  // Two hex digits and the terminating null that snprintf writes.
  char item[3];
  for (std::size_t i = 0; i < size; ++i) {
    std::snprintf(item, sizeof item, "%02x", bytes[i]);
    out += item;
  }
  return out.empty() ? "-" : out;
}

void TestLog::Line(const std::string& text) {
  std::ofstream out(path_, std::ios::app | std::ios::binary);
  out << text << '\n';
}

// Empty fields between tabs are kept, but a trailing one is dropped: "delete", tab, "5", tab gives
// two fields, which RunCategoryCommand rejects.
std::vector<std::string> SplitTabs(const std::string& text) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(text);
  while (std::getline(in, field, '\t')) fields.push_back(field);
  return fields;
}

std::string RunCategoryCommand(const std::string& folder, const std::vector<std::string>& f,
                               TestLog& log) {
  const char* password = std::getenv("MOVIRO_DB_PASSWORD");
  engine::TTinyTable table(nullptr);
  table.SetDatabaseName(folder + "moviro.dat");
  table.SetTableName("category");
  table.SetPassword(password ? password : "wkp");
  table.Open();
  if (f.size() == 6 && f[0] == "add") {
    table.Append();
    table.FieldByName("id").SetAsInteger(std::stoi(f[1]));
    table.FieldByName("parent_id").SetAsInteger(std::stoi(f[2]));
    table.FieldByName("level").SetAsInteger(0);
    table.FieldByName("name").SetAsString(f[3]);
    table.FieldByName("path").SetAsString(f[4]);
    table.Post();
  } else if (f.size() == 3 && f[0] == "delete") {
    if (table.FindKey("ById", {framework::TVariant(std::stoi(f[1]))})) table.Delete();
  } else {
    // An empty list ends here too, so f[0] and f.back() below have a field to read.
    throw std::invalid_argument("bad category command");
  }
  table.Close();
  log.Line("category " + f[0] + " " + f[1] + " ok");
  return f.back();
}

}  // namespace companion
