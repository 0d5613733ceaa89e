// The field list's lookup by name: ASCII case ignored for names of every
// length the hash reads differently, the first of two fields of one name, a
// list that grows past its first table, and names that are not there.
#include "framework/Field.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace framework {
namespace {

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

TEST(FieldTest, FindFieldIgnoresAsciiCaseAtEveryNameLength) {
  // One name of each length up to 25, so that the short, the one-word, the
  // overlapping and the many-word reads all take part; 25 fields also grow
  // the table once.
  TFields fields;
  std::vector<std::string> names;
  for (int n = 1; n <= 25; ++n) {
    std::string name;
    for (int i = 0; i < n; ++i) name += static_cast<char>('a' + (i * 7 + n) % 26);
    names.push_back(name);
    auto field = std::make_unique<TIntegerField>();
    field->SetFieldName(name);
    fields.Add(std::move(field));
  }
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    SCOPED_TRACE(name);
    TField* f = fields.FindField(name);
    ASSERT_EQ(f, &fields[static_cast<int32_t>(i)]);
    EXPECT_EQ(fields.FindField(Upper(name)), f);
    std::string mixed = name;
    mixed[mixed.size() / 2] = Upper(name.substr(mixed.size() / 2, 1))[0];
    EXPECT_EQ(fields.FindField(mixed), f);
    // The last byte changed, or one byte more: no field has that name.
    std::string other = name;
    other.back() = other.back() == 'z' ? 'y' : static_cast<char>(other.back() + 1);
    EXPECT_EQ(fields.FindField(other), nullptr);
    EXPECT_EQ(fields.FindField(name + "0"), nullptr);
  }
  EXPECT_EQ(fields.FindField(""), nullptr);
  EXPECT_EQ(TFields().FindField("a"), nullptr);
}

TEST(FieldTest, FindFieldTellsApartNamesThatOnlyFoldAlike) {
  // Setting bit 5 joins '@' with '`' and '[' with '{': not the same letter.
  TFields fields;
  for (const char* name : {"a@b", "A`B", "x[1]y", "x{1}y"}) {
    auto field = std::make_unique<TIntegerField>();
    field->SetFieldName(name);
    fields.Add(std::move(field));
  }
  EXPECT_EQ(fields.FindField("A@B"), &fields[0]);
  EXPECT_EQ(fields.FindField("a`b"), &fields[1]);
  EXPECT_EQ(fields.FindField("X[1]Y"), &fields[2]);
  EXPECT_EQ(fields.FindField("X{1}Y"), &fields[3]);
  EXPECT_EQ(fields.FindField("a{b"), nullptr);
}

TEST(FieldTest, TheFirstFieldOfANameIsTheOneFoundUntilTheListIsCleared) {
  TFields fields;
  for (const char* name : {"Name", "NAME", "other"}) {
    auto field = std::make_unique<TIntegerField>();
    field->SetFieldName(name);
    fields.Add(std::move(field));
  }
  EXPECT_EQ(fields.FindField("name"), &fields[0]);
  EXPECT_EQ(fields.Count(), 3);
  fields.Clear();
  EXPECT_EQ(fields.FindField("name"), nullptr);
  auto field = std::make_unique<TIntegerField>();
  field->SetFieldName("name");
  TField& added = fields.Add(std::move(field));
  EXPECT_EQ(fields.FindField("NAME"), &added);
}

}  // namespace
}  // namespace framework
