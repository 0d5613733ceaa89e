// Differential check of the filter evaluator: random expressions over random
// typed records, evaluated by the parser and by SQLite on the same rows
// through an equivalent WHERE clause, within the part where both agree
// (comparisons, AND/OR/NOT, arithmetic on numbers, IN, UPPER, LOWER, TRIM,
// SUBSTRING, concatenation; no NULLs, no overflow, exact binary fractions).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "FilterTestSupport.h"
#include "engine/FilterParser.h"
#include "platform/doubles/FixedLocale.h"

namespace engine {
namespace {

// One expression in both languages, with its precedence level for parentheses:
// 1 OR, 2 AND, 3 NOT, 4 comparison, 5 sum, 6 product, 7 primary.
struct Expr {
  std::string ours;
  std::string sql;
  // An Expr built from two texts alone is a primary, so Wrap never puts brackets round it.
  int level = 7;
};

struct Row {
  int32_t i1;
  int16_t i2;
  int64_t i3;
  double f1;
  std::string s1, s2;
};

// Builds rows and expressions from one random sequence. Rows and expressions share rng_, so adding
// or removing a draw changes everything generated after it for the same seed. Each method writes
// both texts side by side, and they must keep the same meaning.
class Generator {
 public:
  Generator(uint32_t seed, bool caseInsensitive) : rng_(seed), ci_(caseInsensitive) {}

  Row RandomRow() {
    Row r;
    r.i1 = Int(-20, 20);
    r.i2 = static_cast<int16_t>(Int(-5, 5));
    // Reaches 3 * 1000000007 + 2 = 3000000023, beyond 32 bits but still exact as a double.
    r.i3 = static_cast<int64_t>(Int(-3, 3)) * 1000000007LL + Int(-2, 2);
    // Steps of one half from -20 to 20, which binary fractions hold exactly.
    r.f1 = Int(-40, 40) * 0.5;
    r.s1 = RandomText();
    r.s2 = RandomText();
    return r;
  }

  Expr Boolean(int depth) {
    // At depth 0 only the comparisons and IN can be picked, which ends the recursion.
    const int pick = depth <= 0 ? Int(0, 3) : Int(0, 7);
    switch (pick) {
      case 0:
      case 1:
        return NumberComparison(depth);
      case 2:
        return TextComparison(depth);
      case 3:
        return In(depth);
      case 4:
        return Join(Boolean(depth - 1), Boolean(depth - 1), "AND", 2);
      case 5:
        return Join(Boolean(depth - 1), Boolean(depth - 1), "OR", 1);
      case 6: {
        Expr e = Boolean(depth - 1);
        // NOT takes a bare comparison; an AND, OR or another NOT under it has a level below 4 and
        // gets brackets.
        Wrap(e, 4);
        return {"NOT " + e.ours, "NOT " + e.sql, 3};
      }
      default:
        return NumberComparison(depth);
    }
  }

 private:
  // Both bounds can be drawn, so Int(0, 5) has six outcomes.
  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

  std::string RandomText() {
    // Has no quote, so literals need no escaping, and no "*", which the parser would take as a
    // partial compare. Both cases and the blank give UPPER, LOWER, TRIM and NOCASE something to
    // change.
    static const char kAlphabet[] = "abAB x";
    std::string s;
    const int n = Int(0, 5);
    for (int i = 0; i < n; ++i) s += kAlphabet[Int(0, 5)];
    return s;
  }

  // Brackets both texts when the expression binds more loosely than its place needs, and then
  // counts it as a primary.
  static void Wrap(Expr& e, int needed) {
    if (e.level < needed) {
      e.ours = "(" + e.ours + ")";
      e.sql = "(" + e.sql + ")";
      e.level = 7;
    }
  }

  // Keeps the grouping of the tree in the text. With "-" at level 5, a sum on the left stays bare,
  // while one on the right needs level 6 and becomes "i1 - (f1 + 2)".
  static Expr Join(Expr l, Expr r, const std::string& op, int level) {
    Wrap(l, level);
    Wrap(r, level + 1);  // the right of a left-associative operator
    return {l.ours + " " + op + " " + r.ours, l.sql + " " + op + " " + r.sql, level};
  }

  static std::string Relation(int k) {
    static const char* kOps[] = {"=", "<>", "<", ">", "<=", ">="};
    return kOps[k];
  }

  Expr NumberLeaf() {
    switch (Int(0, 6)) {
      case 0:
        return {"i1", "i1"};
      case 1:
        return {"[i2]", "i2"};
      case 2:
        return {"i3", "i3"};
      case 3:
        return {"f1", "f1"};
      case 4: {
        // A minus right after a keyword is an operator, so negatives go in parentheses.
        const int v = Int(-20, 20);
        const std::string text = v < 0 ? "(" + std::to_string(v) + ")" : std::to_string(v);
        return {text, text};
      }
      case 5: {
        const int whole = Int(-20, 20);
        const std::string v =
            (whole < 0 ? "(" : "") + std::to_string(whole) + ".5" + (whole < 0 ? ")" : "");
        return {v, v};
      }
      default:
        return {"i1", "i1"};
    }
  }

  Expr Number(int depth) {
    if (depth <= 0) return NumberLeaf();
    switch (Int(0, 5)) {
      case 0:
        return Join(Number(depth - 1), Number(depth - 1), "+", 5);
      case 1:
        return Join(Number(depth - 1), Number(depth - 1), "-", 5);
      case 2: {
        // Only a leaf is multiplied, by at most 4 in size, so products stay near 12000000092 and
        // cannot grow with depth.
        Expr l = NumberLeaf();
        const std::string c = std::to_string(Int(-4, 4));
        return {l.ours + " * " + c, l.sql + " * (" + c + ")", 6};  // "* -4" reads -4 as a number
      }
      case 3: {
        Expr l = Number(depth - 1);
        // Anything but a primary is bracketed, so the division applies to the whole left side in
        // both languages.
        Wrap(l, 7);
        static const char* kDivisors[] = {"2", "4", "0.5"};
        const std::string c = kDivisors[Int(0, 2)];
        // The parser divides to a float, but SQLite divides two integers to an integer: 5 / 2
        // would be 2 there instead of 2.5. The cast removes that difference, and divisors that are
        // powers of two keep the quotient exact.
        return {l.ours + " / " + c, "CAST(" + l.sql + " AS REAL) / " + c, 6};
      }
      default:
        return NumberLeaf();
    }
  }

  Expr Text(int depth) {
    const int pick = depth <= 0 ? Int(0, 2) : Int(0, 7);
    switch (pick) {
      case 0:
        return {"s1", "s1"};
      case 1:
        return {"[s2]", "s2"};
      case 2: {
        std::string v = RandomText();
        return {"'" + v + "'", "'" + v + "'"};
      }
      case 3: {
        Expr e = Text(depth - 1);
        // The function's own brackets delimit the argument, so no Wrap is needed here or in the
        // calls below.
        return {"UPPER(" + e.ours + ")", "upper(" + e.sql + ")"};
      }
      case 4: {
        Expr e = Text(depth - 1);
        return {"LOWER(" + e.ours + ")", "lower(" + e.sql + ")"};
      }
      case 5: {
        Expr e = Text(depth - 1);
        return {"TRIM(" + e.ours + ")", "trim(" + e.sql + ")"};
      }
      case 6: {
        Expr e = Text(depth - 1);
        // Starts at 1 because the two differ below it: for "Smith" with start 0 and length 2 the
        // parser gives "Sm" and SQLite "S". Lengths are not negative for the same reason.
        const std::string start = std::to_string(Int(1, 6));
        const std::string length = std::to_string(Int(0, 5));
        return {"SUBSTRING(" + e.ours + ", " + start + ", " + length + ")",
                "substr(" + e.sql + ", " + start + ", " + length + ")"};
      }
      default: {
        Expr l = Text(depth - 1), r = Text(depth - 1);
        Wrap(l, 5);
        Wrap(r, 6);
        // "||" binds tighter in SQL than "+" does in the filter, so the SQL side always carries
        // its own brackets while ours keeps level 5.
        return {l.ours + " + " + r.ours, "(" + l.sql + " || " + r.sql + ")", 5};
      }
    }
  }

  Expr NumberComparison(int depth) {
    Expr l = Number(depth), r = Number(depth);
    Wrap(l, 5);
    Wrap(r, 5);
    const std::string op = Relation(Int(0, 5));
    return {l.ours + " " + op + " " + r.ours, "(" + l.sql + ") " + op + " (" + r.sql + ")", 4};
  }

  // The collation goes on the left operand only. SQLite uses it for the whole comparison, and for
  // IN it is the left side that decides.
  std::string Collated(const std::string& sql) const {
    return ci_ ? "(" + sql + ") COLLATE NOCASE" : "(" + sql + ")";
  }

  Expr TextComparison(int depth) {
    Expr l = Text(depth), r = Text(depth);
    Wrap(l, 5);
    Wrap(r, 5);
    const std::string op = Relation(Int(0, 5));
    return {l.ours + " " + op + " " + r.ours, Collated(l.sql) + " " + op + " (" + r.sql + ")", 4};
  }

  Expr In(int depth) {
    // Drawn once for the left side and all items, since the parser refuses a list whose type does
    // not match.
    const bool text = Int(0, 1) == 1;
    Expr l = text ? Text(depth) : Number(depth);
    Wrap(l, 5);
    std::string ours = l.ours + " IN (",
                sql = (text ? Collated(l.sql) : "(" + l.sql + ")") + " IN (";
    // At least one item, because the parser refuses an empty list.
    const int n = Int(1, 4);
    for (int i = 0; i < n; ++i) {
      // Items are one level shallower than the left side, but never below depth 0.
      Expr item = text ? Text(depth > 0 ? depth - 1 : 0) : Number(depth > 0 ? depth - 1 : 0);
      ours += (i ? ", " : "") + item.ours;
      sql += (i ? ", " : "") + item.sql;
    }
    return {ours + ")", sql + ")", 4};
  }

  std::mt19937 rng_;
  // Affects only the SQL text; the filter side gets the same choice through the options passed to
  // Evaluate.
  bool ci_;
};

// Owns one in-memory database, which disappears when the object is destroyed.
class Database {
 public:
  Database() { EXPECT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK); }
  ~Database() { sqlite3_close(db_); }
  void Exec(const std::string& sql) {
    char* error = nullptr;
    // A failed ASSERT leaves only this method; the test body that called it goes on.
    ASSERT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << error;
  }
  // Row numbers (from 0) of the rows where the clause holds; empty text and
  // false on an SQL error.
  bool Where(const std::string& clause, std::set<int>& rows, std::string& error) {
    // Matches are added to rows without clearing it, so the caller passes an empty set.
    sqlite3_stmt* stmt = nullptr;
    const std::string sql = "SELECT n FROM t WHERE " + clause;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
      error = sqlite3_errmsg(db_);
      return false;
    }
    while (sqlite3_step(stmt) == SQLITE_ROW) rows.insert(sqlite3_column_int(stmt, 0));
    // Statements have to be finalized before the destructor runs, as sqlite3_close refuses to
    // close a connection that still has open ones.
    sqlite3_finalize(stmt);
    return true;
  }
  void Insert(int n, const Row& r) {
    sqlite3_stmt* stmt = nullptr;
    // The values are bound by position, counted from 1, so their order must match the CREATE TABLE
    // statement in the test.
    sqlite3_prepare_v2(db_, "INSERT INTO t VALUES (?,?,?,?,?,?,?)", -1, &stmt, nullptr);
    sqlite3_bind_int(stmt, 1, n);
    sqlite3_bind_int(stmt, 2, r.i1);
    sqlite3_bind_int(stmt, 3, r.i2);
    sqlite3_bind_int64(stmt, 4, r.i3);
    sqlite3_bind_double(stmt, 5, r.f1);
    sqlite3_bind_text(stmt, 6, r.s1.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 7, r.s2.c_str(), -1, SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);
    sqlite3_finalize(stmt);
  }

 private:
  sqlite3* db_ = nullptr;
};

TEST(FilterDifferentialTest, AgreesWithSqlite) {
  // Each run tests new data. The trace prints the round's seed and its case mode, and both are
  // needed to repeat a failure.
  const uint32_t baseSeed = std::random_device{}();
  for (uint32_t round = 0; round < 4; ++round) {
    const uint32_t seed = baseSeed + round;
    const bool ci = round % 2 == 1;
    SCOPED_TRACE("seed " + std::to_string(seed) + (ci ? " (case-insensitive)" : ""));
    Generator gen(seed, ci);
    Database db;
    db.Exec(
        "CREATE TABLE t (n INTEGER, i1 INTEGER, i2 INTEGER, i3 INTEGER, f1 REAL, s1 TEXT, s2 "
        "TEXT)");
    std::vector<Row> rows;
    for (int n = 0; n < 120; ++n) {
      rows.push_back(gen.RandomRow());
      db.Insert(n, rows.back());
    }

    platform::FixedLocale locale;
    testsupport::FilterRecord rec;
    // The names equal the column names of the SQL table, so both texts can refer to them. Texts
    // have at most 5 characters and fit the width of 12.
    const int32_t i1 = rec.AddField("i1", ftInteger), i2 = rec.AddField("i2", ftSmallint),
                  i3 = rec.AddField("i3", ftLargeint), f1 = rec.AddField("f1", ftFloat),
                  s1 = rec.AddField("s1", ftString, 12), s2 = rec.AddField("s2", ftString, 12);
    TFilterParser parser(rec, locale);
    const TFilterOptions options = ci ? TFilterOptions{foCaseInsensitive} : 0;

    for (int e = 0; e < 150; ++e) {
      // The depth cycles through 0 to 3, mixing single comparisons with nested expressions.
      const Expr expr = gen.Boolean(e % 4);
      std::set<int> expected;
      std::string error;
      ASSERT_TRUE(db.Where(expr.sql, expected, error)) << expr.sql << ": " << error;
      std::set<int> got;
      try {
        // One parse serves all 120 rows; only the record changes between the calls of Evaluate.
        parser.Parse(expr.ours);
      } catch (const std::exception& x) {
        FAIL() << expr.ours << ": " << x.what();
      }
      for (int n = 0; n < static_cast<int>(rows.size()); ++n) {
        const Row& r = rows[static_cast<size_t>(n)];
        // The type given to Set follows the width of the field, such as 16 bits for ftSmallint and
        // 64 for ftLargeint.
        rec.Set<int32_t>(i1, r.i1);
        rec.Set<int16_t>(i2, r.i2);
        rec.Set<int64_t>(i3, r.i3);
        rec.Set<double>(f1, r.f1);
        rec.SetText(s1, r.s1);
        rec.SetText(s2, r.s2);
        if (parser.Evaluate(options)) got.insert(n);
      }
      ASSERT_EQ(got, expected) << "filter: " << expr.ours << "\nsql:    " << expr.sql;
    }
  }
}

}  // namespace
}  // namespace engine
