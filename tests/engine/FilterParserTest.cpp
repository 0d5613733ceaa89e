// Filter texts: tokens and their messages, precedence, the type rules, the
// conversions of string constants to dates, and the evaluation of every
// operator and function over one typed record.
#include "engine/FilterParser.h"

#include <gtest/gtest.h>

#include <string>

#include "FilterTestSupport.h"
#include "engine/ConvertError.h"
#include "engine/FilterDates.h"
#include "platform/doubles/FixedLocale.h"

namespace engine {
namespace {

using platform::FixedLocale;

// Gives each test a fresh record with known values in the fields, and a parser bound to it. The
// expected results in the tables below depend on these values, so changing one here means checking
// every case that reads it.
class FilterParserTest : public testing::Test {
 protected:
  FilterParserTest() {
    name = rec.AddField("name", ftString, 40);
    age = rec.AddField("age", ftInteger);
    level = rec.AddField("level", ftSmallint);
    word = rec.AddField("w", ftWord);
    big = rec.AddField("big", ftLargeint);
    price = rec.AddField("price", ftFloat);
    cur = rec.AddField("cur", ftCurrency);
    flag = rec.AddField("flag", ftBoolean);
    d = rec.AddField("d", ftDate);
    t = rec.AddField("t", ftTime);
    dt = rec.AddField("dt", ftDateTime);
    memo = rec.AddField("memo", ftMemo);
    // Shares its name with the Boolean constant: bare True is the constant, and only [True]
    // reaches this field.
    trueField = rec.AddField("True", ftString, 10);
    autoInc = rec.AddField("id", ftAutoInc);
    // MultiByteNamesAndSymbols needs this field: without it "a" followed by a foreign byte would
    // fail as an unknown field and not as leftover text.
    a = rec.AddField("a", ftInteger);
    // A type that neither comparisons nor IN accept, for the refusal cases.
    bytes = rec.AddField("raw", ftBytes);
    rec.SetText(name, "Smith");
    rec.Set<int32_t>(age, 30);
    rec.Set<int16_t>(level, 3);
    // The largest 16-bit value; read as signed it would be -1 and "w > level" would fail.
    rec.Set<uint16_t>(word, 65535);
    // 2 to the power of 40 is 1099511627776, the number the cases compare with.
    rec.Set<int64_t>(big, int64_t{1} << 40);
    rec.Set<double>(price, 2.5);
    rec.Set<double>(cur, 10.25);
    rec.Set<uint16_t>(flag, 1);
    framework::TTimeStamp when;
    // Splits the moment into a day number and the milliseconds of the day, here 13.5 * 3600000 =
    // 48600000. The date and time fields take one part each, while the date-time field holds both
    // as a single count of milliseconds.
    TimeStampOf(platform::LocalTime{1999, 12, 31, 13, 30, 0, 0}, when);
    rec.Set<int32_t>(d, when.Date);
    rec.Set<int32_t>(t, when.Time);
    rec.Set<double>(dt, framework::TimeStampToMSecs(when));
    rec.SetText(memo, "memo text");
    rec.SetText(trueField, "yes");
    rec.Set<int32_t>(autoInc, 7);
  }

  // Parses anew on each call, replacing the previous tree, and lets parse errors through to the
  // caller.
  bool Eval(const std::string& text, TFilterOptions options = 0) {
    parser.Parse(text);
    return parser.Evaluate(options);
  }

  // The message of the error text raises, "convert: ..." for a conversion
  // error, empty when it parses.
  std::string ErrorOf(const std::string& text) {
    // Only these two error types become text; any other exception leaves the method and fails the
    // test.
    try {
      parser.Parse(text);
    } catch (const EDatabaseError& e) {
      return e.what();
    } catch (const EConvertError& e) {
      return std::string("convert: ") + e.what();
    }
    return {};
  }

  // The locale and the record are declared before the parser because members are built in this
  // order and the parser's initializer uses both. The fields are added later, in the constructor's
  // body.
  FixedLocale locale;
  testsupport::FilterRecord rec;
  TFilterParser parser{rec, locale};
  // Field numbers as returned by AddField, used to set values in the record.
  int32_t name, age, level, word, big, price, cur, flag, d, t, dt, memo, trueField, autoInc, a,
      bytes;
};

// Compares whole messages, including the token that the parser names as found. At the end of the
// text that token is the word "nothing", and a string constant is shown with its quotes, which is
// why 'x' appears with doubled ones.
TEST_F(FilterParserTest, SyntaxErrorsCarryTheirMessages) {
  struct Case {
    const char* text;
    const char* message;
  };
  // After an operator a minus starts a number, so "age = -x" fails on converting "-" alone. Number
  // characters are collected before conversion, so "1.5." is reported whole. With a second comment
  // in one gap, its "/" is read as a division, and the "*" after it stands where an operand is
  // expected.
  const Case cases[] = {
      {"[name = 'x'", "未终止的字段名"},
      {"name = 'abc", "未终止的字符串常量"},
      {"name = 'it''s", "未终止的字符串常量"},
      {"age = 1 # 2", "无效的过滤表达式字符：#"},
      {"age = 1.5.", "convert: '1.5.' is not a valid floating point value"},
      {"age = @", "无效的过滤表达式字符：@"},
      {"/* a * b */ age = 1", "无效的过滤表达式字符：*"},
      {"/* note", "无效的过滤表达式字符："},
      {"/* note *", "无效的过滤表达式字符：*"},
      {"age = 1 /* one */ /* two */", "需要表达式却发现 '*'"},  // one comment per gap
      {"age = 1 age", "过滤表达式错误终止"},
      {"age = 1)", "过滤表达式错误终止"},
      {"age IN 1", "需要 '(' 却发现 '1'"},
      {"age IN 'x'", "需要 '(' 却发现 ''x''"},
      {"age IN", "需要 '(' 却发现 nothing"},
      {"age IN ()", "IN 谓语列表不能为空"},
      {"age IN (1, 2", "需要 ')' 或 ',' 却发现 nothing"},
      {"age IN (1 2)", "需要 ')' 或 ',' 却发现 '2'"},
      {"age IN (1,", "需要 ')' 却发现 nothing"},
      {"age IN (1,)", "需要表达式却发现 ')'"},
      {"(age = 1", "需要 ')' 却发现 nothing"},
      {"(age = 1 level", "需要 ')' 却发现 'level'"},
      {"UPPER(name", "需要 ')' 或 ',' 却发现 nothing"},
      {"UPPER(name name) = 'x'", "需要 ')' 或 ',' 却发现 'name'"},
      {"age =", "需要表达式却发现 nothing"},
      {"= 1", "需要表达式却发现 '='"},
      {"age = 1 AND", "需要表达式却发现 nothing"},
      {"", "需要表达式却发现 nothing"},
      {"age = [name", "未终止的字段名"},
      {"nosuch = 1", "Field 'nosuch' not found"},
      {"COUNT(*) > 1", "Field 'COUNT' not found"},
      {"age = -x", "convert: '-' is not a valid floating point value"},
      {"age = 1E", "convert: '1E' is not a valid floating point value"},
  };
  // The trace names the text that failed, and EXPECT lets the remaining cases run.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ErrorOf(c.text), c.message);
  }
}

// Only parsing is checked here. Keywords are accepted in any case, blanks may stand before a
// function's bracket, and an argument list may end right after a comma, although "UPPER(name"
// without the comma is an error.
TEST_F(FilterParserTest, AcceptedForms) {
  const char* texts[] = {
      "/* note */ age = 1",
      "age = 1 /* trailing */",
      "UPPER(name,",
      "UPPER (name) = 'X'",
      "[age]=1",
      "age = 1 and level = 2 Or NOT flag = True",
      "name like 'x%'",
      "age in (1)",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ErrorOf(text), "");
  }
}

// One message covers several kinds of refusal: operands that do not go together, wrong argument
// counts such as "UPPER()" and "GETDATE(1)", and strings that cannot be converted to the type of
// the other side. Order matters too: "5 + d" is refused although "d + 1" is a date.
TEST_F(FilterParserTest, TypeRulesRefuseMismatches) {
  const char* texts[] = {
      "d > 5",
      "[True] = True",
      "name = True",
      "flag > True",
      "age LIKE 'x'",
      "name LIKE age",
      "name + 1",
      "name - 'x'",
      "flag + 1",
      "d * 2",
      "age = 1 AND name",
      "NOT name",
      "age OR flag",
      "age IN ('x')",
      "name IN (1)",
      "flag IN (1)",
      "d IN (5)",
      "d = 'not a date'",
      "age = 'abc'",
      "name = d + d",
      "raw = raw",
      "raw IN (1)",
      "5 + d",
      "t + t",
      "UPPER(age)",
      "UPPER(name, name)",
      "UPPER()",
      "SUBSTRING(name, age, 1)",
      "SUBSTRING(name, 1)",
      "SUBSTRING(name, 1.5, 2)",
      "YEAR(t)",
      "HOUR(d)",
      "GETDATE(1)",
      "TRIM(flag)",
      "YEAR('1/1/2000')",
      "MONTH(age)",
      "dt - 1 < dt",  // a date-time minus a number is a float, which no date compares with
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ErrorOf(text), "表达式中类型不匹配");
  }
}

// Covers two separate limits, kMaxExprNesting for brackets and kMaxExprDepth for trees that grow
// deep without any.
TEST_F(FilterParserTest, NestingIsBounded) {
  std::string deep(kMaxExprNesting + 1, '(');
  deep += "age = 1" + std::string(kMaxExprNesting + 1, ')');
  EXPECT_EQ(ErrorOf(deep), "过滤表达式嵌套过深");
  // Sums group from the left, so each further "+ 1" puts the earlier tree one level lower. A long
  // flat chain is therefore refused like deep brackets are.
  std::string chain = "age";
  for (int i = 0; i < kMaxExprDepth + 1; ++i) chain += " + 1";
  EXPECT_EQ(ErrorOf(chain + " = 1"), "过滤表达式嵌套过深");
  std::string ors = "age = 1";
  for (int i = 0; i < kMaxExprDepth; ++i) ors += " OR age = 1";
  EXPECT_EQ(ErrorOf(ors), "过滤表达式嵌套过深");
  // One bracket fewer than the limit still parses and evaluates; the case of exactly
  // kMaxExprNesting brackets is not pinned down.
  std::string shallow(kMaxExprNesting - 1, '(');
  shallow += "age = 30" + std::string(kMaxExprNesting - 1, ')');
  EXPECT_TRUE(Eval(shallow));
}

struct EvalCase {
  const char* text;
  bool expected;
  // Zero means case-sensitive with partial compare on, so only rows that differ name an option.
  TFilterOptions options = 0;
};

// A "*" at the end of a string constant compares only what comes before it, so 'Sm*' equals
// "Smith" and '*' equals everything, unless foNoPartialCompare is set. In LIKE, "_" stands for one
// character and not one byte: the two Chinese characters take six bytes but match '__'. The long
// '%a%a' pattern cannot match, and a matcher that tried every split would take very long to find
// out.
TEST_F(FilterParserTest, Evaluates) {
  // Integer sums stay in 32 bits, so 2147483647 + 1 wraps to -2147483648. A date moves by whole
  // days, so 1.9 counts as 1. Differences of times are in milliseconds: 13:30 - 12:30 is 3600000.
  // The date field compares as midnight with the date-time field, so it is smaller and not equal.
  // The cases with GETDATE rely on the year of the fixed locale, not on the system clock.
  const EvalCase cases[] = {
      // precedence: NOT binds to its comparison, AND before OR, comparisons do not chain
      {"NOT age = 30 AND level = 4", false},
      {"NOT age = 1 AND level = 3", true},
      {"age = 30 OR age = 1 AND level = 4", true},
      {"(age = 30 OR age = 1) AND level = 4", false},
      {"2 + 3 * 4 = 14", true},
      {"(2 + 3) * 4 = 20", true},
      {"7 - 2 - 1 = 4", true},
      {"12 / 4 / 3 = 1", true},
      {"10 / 4 = 2.5", true},
      // the minus rule
      {"age - -1 = 31", true},
      {"age --1 = 31", true},
      {"age-1 = 29", true},
      {"-5 + age = 25", true},
      // booleans and the keywords as names
      {"[flag] = True", true},
      {"flag = true", true},
      {"flag <> FALSE", true},
      {"[True] = 'yes'", true},
      {"flag IN (False, True)", true},
      // strings, partial compare, case
      {"name = 'Smith'", true},
      {"name = 'smith'", false},
      {"name = 'smith'", true, foCaseInsensitive},
      {"name = 'Sm*'", true},
      {"name = 'Sm*'", false, foNoPartialCompare},
      {"name = '*'", true},
      {"name = 'Sx*'", false},
      {"name <> 'Sm*'", false},
      {"name > 'Sa*'", true},
      {"name = 'O''Brien'", false},
      {"memo = 'memo text'", true},
      {"memo = 'memo*'", true},
      {"name + ' ' + memo = 'Smith memo text'", true},
      // LIKE
      {"'abc' LIKE 'a_c'", true},
      {"'abc' LIKE 'A%'", false},
      {"'abc' LIKE 'A%'", true, foCaseInsensitive},
      {"'' LIKE '%'", true},
      {"'' LIKE ''", true},
      {"'a' LIKE ''", false},
      {"'' LIKE 'a'", false},
      {"name LIKE '%it%'", true},
      {"name LIKE 'S%h'", true},
      {"name LIKE 'S%x'", false},
      {"'ab' LIKE 'a__'", false},
      {"'a%b' LIKE 'a%%b'", true},
      {"'\xE4\xB8\xAD\xE6\x96\x87' LIKE '__'", true},
      {"'\xE4\xB8\xAD\xE6\x96\x87' LIKE '_'", false},
      {"'aaaaaaaaaaaaaaaaaaaaaaaaaaaaab' LIKE '%a%a%a%a%a%a%a%a%a%a%c'", false},
      // IN
      {"age IN (1, 30)", true},
      {"age IN (1, 2)", false},
      {"level IN (3.0)", true},
      {"big IN (1099511627776)", true},
      {"name IN ('x', 'Smith')", true},
      {"name IN ('x', 'Sm*')", true},
      {"age + 1 IN (31)", true},
      // numbers of every width
      {"w = 65535", true},
      {"w > level", true},
      {"big = 1099511627776", true},
      {"big > 2147483647", true},
      {"price = 2.5", true},
      {"price > age", false},
      {"cur = 10.25", true},
      {"2147483647 + 1 = -2147483648", true},
      {"big * 2 = 2199023255552", true},
      {"1e3 = 1000", true},
      {"1.5E-1 = 0.15", true},
      {"id + 1 = 8", true},
      // dates in the fixed forms and the locale's
      {"d = '12/31/1999'", true},
      {"d = '1999-12-31'", true},
      {"d = '12/31/99'", true},
      {"d > '12/30/1999'", true},
      {"d < '1/2/26'", true},
      {"d IN ('1/1/2000', '12/31/1999')", true},
      {"'12/31/1999' = d", true},
      {"dt = '12/31/1999 1:30 PM'", true},
      {"dt = '12/31/1999 13:30'", true},
      {"dt > '12/31/1999'", true},
      {"t = '13:30'", true},
      {"t = '1:30:00 PM'", true},
      {"t = 'pm 1:30'", true},
      {"t > '12:00 PM'", true},
      {"t < '1:00 AM'", false},
      {"d = dt", false},
      {"d < dt", true},
      // date arithmetic
      {"d - '12/30/1999' = 1", true},
      {"d - 1.9 = d - 1", true},
      {"d + 1 = '1/1/2000'", true},
      {"dt - d = 48600000", true},
      {"'12/31/1999 14:30' - dt = 3600000", true},
      {"t - '12:30' = 3600000", true},
      {"YEAR(dt + 1) = 2000", true},
      {"HOUR(dt + 1) = 13", true},
      {"dt - dt = 0", true},
      // functions
      {"UPPER(name) = 'SMITH'", true},
      {"LOWER(name) = 'smith'", true},
      {"UPPER(name) LIKE 'SM%' AND name = 'Smith'", true},
      {"TRIM('  x  ') = 'x'", true},
      {"TRIMLEFT('  x ') = 'x '", true},
      {"TRIMRIGHT(' x  ') = ' x'", true},
      {"SUBSTRING(name, 2, 3) = 'mit'", true},
      {"SUBSTRING(name, 0, 2) = 'Sm'", true},
      {"SUBSTRING(name, 4, 10) = 'th'", true},
      {"SUBSTRING(name, 9, 2) = ''", true},
      {"SUBSTRING(name, 2, -1) = ''", true},
      {"YEAR(d) = 1999", true},
      {"MONTH(d) = 12", true},
      {"DAY(dt) = 31", true},
      {"HOUR(t) = 13", true},
      {"MINUTE(dt) = 30", true},
      {"SECOND(t) = 0", true},
      {"upper(memo) = 'MEMO TEXT'", true},
      {"YEAR(GETDATE()) = 2026", true},
      {"GETDATE() > dt", true},
  };
  for (const EvalCase& c : cases) {
    SCOPED_TRACE(c.text);
    // An exception would otherwise end the loop; recorded as a failure, it leaves the later cases
    // to run.
    try {
      EXPECT_EQ(Eval(c.text, c.options), c.expected);
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
  }
}

// Reads the type that parsing gave the root node, without evaluating anything.
TEST_F(FilterParserTest, ArithmeticResultTypes) {
  struct Case {
    const char* text;
    TFieldType type;
  };
  // Small integers widen to ftInteger, and "/" gives ftFloat even for two integers. Where widths
  // are equal the left side decides: "id + age" is ftAutoInc but "age + id" is ftInteger. A date
  // string on the right of a date gives the type of "d - d", while on the left it gives the float
  // of a date-time difference.
  const Case cases[] = {
      {"level + level", ftInteger},
      {"level + w", ftInteger},
      {"w * level", ftInteger},
      {"age + big", ftLargeint},
      {"big + price", ftFloat},
      {"price * cur", ftCurrency},
      {"cur - price", ftCurrency},
      {"age / age", ftFloat},
      {"level / level", ftFloat},
      {"id + age", ftAutoInc},
      {"age + id", ftInteger},
      {"name + name", ftString},
      {"name + memo", ftString},
      {"d - d", ftInteger},
      {"d - 1", ftInteger},
      {"t - t", ftInteger},
      {"t - 5", ftInteger},
      {"dt - dt", ftFloat},
      {"dt - 1", ftFloat},
      {"d - t", ftFloat},
      {"d - dt", ftFloat},
      {"d + 1", ftDate},
      {"t + 1", ftTime},
      {"dt + 1.5", ftDateTime},
      {"'1/1/2000' - d", ftFloat},
      {"d - '1/1/2000'", ftInteger},
      {"dt - '1/1/2000'", ftFloat},
      {"1 + 2", ftInteger},
      {"1 + 2.0", ftFloat},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    parser.Parse(c.text);
    EXPECT_EQ(parser.Nodes.Root->DataType, c.type);
  }
}

TEST_F(FilterParserTest, StringConstantsAndNumbers) {
  // String constants are cut at 256 characters without an error.
  parser.Parse("name = '" + std::string(300, 'x') + "'");
  EXPECT_EQ(parser.Nodes.Root->Right->AsText(), std::string(256, 'x'));
  EXPECT_EQ(parser.Nodes.Root->Right->PartialLength, -1);
  // The first "*" decides: the two characters before it are compared and the rest is ignored.
  // Without a "*", and for a field, the length is -1.
  parser.Parse("name = 'ab*c*'");
  EXPECT_EQ(parser.Nodes.Root->Right->PartialLength, 2);
  EXPECT_EQ(parser.Nodes.Root->Left->PartialLength, -1);
  parser.Parse("age = 2147483647");
  EXPECT_EQ(parser.Nodes.Root->Right->DataType, ftInteger);
  // One above the largest 32-bit integer becomes a float, not ftLargeint.
  parser.Parse("age = 2147483648");
  EXPECT_EQ(parser.Nodes.Root->Right->DataType, ftFloat);
  // The minus belongs to the number here, so the smallest 32-bit integer still fits.
  parser.Parse("age = -2147483648");
  EXPECT_EQ(parser.Nodes.Root->Right->DataType, ftInteger);
}

TEST_F(FilterParserTest, CommaAsDecimalSeparator) {
  // From here on a comma directly followed by a digit continues the number instead of separating
  // list items.
  locale.SetDecimalSeparator(',');
  EXPECT_TRUE(Eval("price = 2,5"));
  EXPECT_TRUE(Eval("age IN (30, 2)"));  // a comma before a blank ends the number
  EXPECT_TRUE(Eval("price IN (2,5)"));  // one item: 2.5
  EXPECT_FALSE(Eval("age IN (1,30)"));  // one item: 1.30
  // The point has lost its meaning in numbers and is refused as a character.
  EXPECT_EQ(ErrorOf("price = 2.5"), "无效的过滤表达式字符：.");
  // Times in strings follow the same separator, here before the fraction of a second.
  EXPECT_TRUE(Eval("t = '13:30:00,0'"));
}

TEST_F(FilterParserTest, GetDateIsTakenOnceAtParsing) {
  parser.Parse("YEAR(GETDATE()) = 2026");
  // The tree parsed above keeps the moment it was parsed with, so its year is still 2026. Only the
  // next Parse picks up the new clock.
  locale.SetNow(platform::LocalTime{1899, 12, 30, 0, 0, 0, 0});
  EXPECT_TRUE(parser.Evaluate(0));
  parser.Parse("YEAR(GETDATE()) = 1899");
  EXPECT_TRUE(parser.Evaluate(0));
}

TEST_F(FilterParserTest, FieldsWithoutARecordReadAsZero) {
  // The values set by the fixture no longer count: numbers read as 0, strings as empty and
  // Booleans as False.
  rec.SetHasBuffer(false);
  EXPECT_TRUE(Eval("age = 0 AND name = '' AND NOT flag = True"));
}

// Evaluates one tree repeatedly without parsing again, which works because field nodes read the
// record at each evaluation.
TEST_F(FilterParserTest, ParsedTreeFollowsTheRecord) {
  parser.Parse("age > 18 AND UPPER(name) LIKE 'A%'");
  rec.SetText(name, "bob");
  EXPECT_FALSE(parser.Evaluate(0));
  rec.SetText(name, "adam");
  EXPECT_TRUE(parser.Evaluate(0));
  rec.Set<int32_t>(age, 19);
  rec.SetText(name, "Anna");
  EXPECT_TRUE(parser.Evaluate(0));
  // The name still matches, so this fails on the age alone: 18 is not greater than 18.
  rec.Set<int32_t>(age, 18);
  EXPECT_FALSE(parser.Evaluate(0));
}

TEST_F(FilterParserTest, MultiByteNamesAndSymbols) {
  // These fields are added after the parser was built, and it still finds them when it parses.
  rec.AddField("\x81]x", ftInteger);
  rec.AddField("\xE5\x90\x8D", ftInteger);
  rec.AddField("a\xB1", ftInteger);
  locale.SetCharSet(FixedLocale::CharSet::kDoubleByte);
  EXPECT_EQ(ErrorOf("[\x81]x] = 0"), "");  // the "]" after a lead byte is its trail byte
  locale.SetCharSet(FixedLocale::CharSet::kSingleByte);
  // As a single byte, \x81 does not pair with the "]", which therefore closes the name early.
  EXPECT_EQ(ErrorOf("[\x81]x] = 0"), "Field '\x81' not found");
  locale.SetCharSet(FixedLocale::CharSet::kUtf8);
  EXPECT_EQ(ErrorOf("\xE5\x90\x8D = 0"), "");
  EXPECT_EQ(ErrorOf("[\xE5\x90\x8D] = 0"), "");
  locale.SetCharSet(FixedLocale::CharSet::kSingleByte);
  // The byte \xB1 is no name character here, so the name ends at "a" and the byte is left over.
  EXPECT_EQ(ErrorOf("a\xB1 = 0"), "过滤表达式错误终止");
  // The character set stays single-byte; the Japanese setting alone makes \xB1 part of a name.
  locale.SetJapanese(true);
  EXPECT_EQ(ErrorOf("a\xB1 = 0"), "");
  // a lead byte at the very end takes no bytes beyond it
  locale.SetCharSet(FixedLocale::CharSet::kUtf8);
  EXPECT_EQ(ErrorOf("age = 1 \xE5"), "过滤表达式错误终止");
  EXPECT_EQ(ErrorOf("[\xE5"), "未终止的字段名");
}

TEST(FilterDatesTest, FixedFormsAndTheCenturyWindow) {
  FixedLocale locale;
  // Sets the clock's year before scanning, because two-digit years are resolved against it. Gives
  // "-" for a refused text.
  auto dateOf = [&](const char* text, int64_t nowYear) {
    locale.SetNow(platform::LocalTime{static_cast<int32_t>(nowYear), 6, 1, 0, 0, 0, 0});
    framework::TTimeStamp ts;
    if (!ScanFixedDate(text, locale, ts)) return std::string("-");
    int32_t y = 0, m = 0, dd = 0;
    // DecodeDate counts days from another origin than the time stamp, so kDateDelta is taken off
    // first.
    framework::DecodeDate(ts.Date - framework::kDateDelta, y, m, dd);
    return std::to_string(y) + "-" + std::to_string(m) + "-" + std::to_string(dd);
  };
  // A two-digit year falls in the hundred years that start 50 before the current one. In 1977
  // these are 1927 to 2026, so 26 means 2026; in 1976 they end at 2025 and it means 1926. In 2077
  // they start at 2027, which gives 2126.
  EXPECT_EQ(dateOf("1/2/26", 1977), "2026-1-2");
  EXPECT_EQ(dateOf("1/2/26", 2026), "2026-1-2");
  EXPECT_EQ(dateOf("1/2/26", 2076), "2026-1-2");
  EXPECT_EQ(dateOf("1/2/26", 2077), "2126-1-2");
  EXPECT_EQ(dateOf("1/2/26", 1976), "1926-1-2");
  // Three digits are taken as the year itself, with no century added.
  EXPECT_EQ(dateOf("1/2/026", 2026), "26-1-2");
  EXPECT_EQ(dateOf(" 12 / 31 / 1999 ", 2026), "1999-12-31");
  EXPECT_EQ(dateOf("2/29/2000", 2026), "2000-2-29");
  EXPECT_EQ(dateOf("2/29/1900", 2026), "-");
  EXPECT_EQ(dateOf("13/1/2000", 2026), "-");
  EXPECT_EQ(dateOf("1/2/12345", 2026), "-");  // the year stops at 1234, "5" is left over
  EXPECT_EQ(dateOf("1/2", 2026), "-");
  EXPECT_EQ(dateOf("1/2/2000 x", 2026), "-");

  // Gives milliseconds since midnight, or -1 for a refused text.
  auto timeOf = [&](const char* text) {
    framework::TTimeStamp ts;
    return ScanFixedTime(text, locale, ts) ? ts.Time : -1;
  };
  EXPECT_EQ(timeOf("12:00 AM"), 0);
  EXPECT_EQ(timeOf("12:00 PM"), 12 * 3600000);
  // The digits after the point count as milliseconds and not as a decimal fraction: 3600000 +
  // 120000 + 3000 + 4.
  EXPECT_EQ(timeOf("AM 1:02:03.4"), 3723004);
  EXPECT_EQ(timeOf("23:59:59.999"), 86399999);
  // With an AM or PM mark the hour has to be 1 to 12, so both 13 and 0 are refused.
  EXPECT_EQ(timeOf("13:00 PM"), -1);
  EXPECT_EQ(timeOf("0:30 AM"), -1);
  EXPECT_EQ(timeOf("24:00"), -1);
  EXPECT_EQ(timeOf("7"), 7 * 3600000);
  locale.SetAmPm("\xE4\xB8\x8A\xE5\x8D\x88", "\xE4\xB8\x8B\xE5\x8D\x88");
  EXPECT_EQ(timeOf("\xE4\xB8\x8B\xE5\x8D\x88 1:00"), 13 * 3600000);
  // The English marks still work after the locale has been given its own.
  EXPECT_EQ(timeOf("1:00 pm"), 13 * 3600000);

  framework::TTimeStamp ts;
  // The date is required and the time may be missing, which means midnight. Text left over after
  // the time makes the scan fail.
  EXPECT_TRUE(ScanFixedDateTime("1/2/2000", locale, ts));
  EXPECT_EQ(ts.Time, 0);
  EXPECT_TRUE(ScanFixedDateTime("1/2/2000 10:00 PM", locale, ts));
  EXPECT_EQ(ts.Time, 22 * 3600000);
  EXPECT_FALSE(ScanFixedDateTime("10:00", locale, ts));
  EXPECT_FALSE(ScanFixedDateTime("1/2/2000 10:00 x", locale, ts));
}

}  // namespace
}  // namespace engine
