// Random appends, rewrites and deletes on a table with several indexes,
// compared after every step with ordered models, then reopened and checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <random>

#include "engine/TableCheck.h"
#include "engine/TableTestSupport.h"
#include "engine/TinyTableIO.h"

namespace engine {
namespace {

using table_test::RecordImage;

struct Row {
  int32_t k = 0;
  std::string s;  // lower-case letters: collation order is letter order
  std::string m;  // mixed case, indexed case-blind
  int32_t d = 0;
};

using Key = std::pair<int64_t, std::string>;

// The cast to unsigned char is needed because std::tolower is undefined for negative char values.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Index keys in the order each index sorts: k; s; d descending; m case-blind; (k, s).
Key IndexKey(int32_t index, const Row& r) {
  // Each key is built so that plain ascending order of the pair matches the index. Descending d is
  // negated: 29 becomes -29 and so sorts before 3, which becomes -3. For text keys the number is a
  // constant 0, so the string decides.
  switch (index) {
    case 0:
      return {r.k, ""};
    case 1:
      return {0, r.s};
    case 2:
      return {-int64_t{r.d}, ""};
    case 3:
      return {0, Lower(r.m)};
    default:
      return {r.k, r.s};
  }
}
// Must equal the number of CreateIndex calls in SetUp, and those calls must keep the order of the
// cases in IndexKey, since both are addressed by the same index number.
constexpr int32_t kIndexes = 5;

class TableModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.File("model.dat");
    table_test::CreateDb(path_, {.encrypt = true});
    auto io = table_test::OpenDb(path_, &link_);
    ASSERT_TRUE(
        io->CreateTable("t", {NewFieldItem("k", ftInteger), NewFieldItem("s", ftString, 6),
                              NewFieldItem("m", ftString, 6), NewFieldItem("d", ftSmallint)}));
    ASSERT_TRUE(io->CreateIndex("t", "by_k", 0, {"k"}));
    ASSERT_TRUE(io->CreateIndex("t", "by_s", 0, {"s"}));
    ASSERT_TRUE(io->CreateIndex("t", "by_d", tiDescending, {"d"}));
    ASSERT_TRUE(io->CreateIndex("t", "by_m", tiCaseInsensitive, {"m"}));
    ASSERT_TRUE(io->CreateIndex("t", "by_ks", 0, {"k", "s"}));
    Reopen();
  }

  void Reopen() {
    // The table refers to *io_, so it has to go before the next line replaces that object.
    table_.reset();
    io_ = table_test::OpenDb(path_, &link_);
    table_ = std::make_unique<TTinyTableIO>(*io_);
    table_->SetTableName("t");
    table_->Open();
  }

  // Texts are one to three letters long, so keys repeat often: "abc" gives 39 different texts, and
  // "aAbB" gives 84 that fold to 14 without case.
  std::string RandomText(std::mt19937& rng, const char* letters) {
    std::string out;
    const size_t n = 1 + rng() % 3;
    const size_t count = std::strlen(letters);
    for (size_t i = 0; i < n; ++i) out += letters[rng() % count];
    return out;
  }

  Row RandomRow(std::mt19937& rng) {
    // The cast comes before the subtraction, or the unsigned result would wrap; k runs from -20 to
    // 19. Braces evaluate their items from left to right, so a given seed yields the same rows
    // again.
    return Row{static_cast<int32_t>(rng() % 40) - 20, RandomText(rng, "abc"),
               RandomText(rng, "aAbB"), static_cast<int32_t>(rng() % 30)};
  }

  void Fill(RecordImage& rec, const Row& r) {
    rec.Set<int32_t>(0, r.k).SetText(1, r.s).SetText(2, r.m).Set<int16_t>(
        3, static_cast<int16_t>(r.d));
  }

  // Lists against the model: same records, keys in the models' order.
  void Compare(const std::string& when) {
    SCOPED_TRACE(when);
    const TIndexList& phys = table_->PhysicalList();
    ASSERT_EQ(phys.Count(), static_cast<int32_t>(rows_.size()));
    int32_t p = 0;
    // rows_ is ordered by record number, and the physical list must be in that order too.
    for (const auto& [recIndex, row] : rows_) ASSERT_EQ(phys.At(p++).RecIndex, recIndex);
    for (int32_t i = 0; i < kIndexes; ++i) {
      std::multimap<Key, int32_t> model;
      for (const auto& [recIndex, row] : rows_) model.emplace(IndexKey(i, row), recIndex);
      const TIndexList& list = table_->ListOfIndex(i);
      ASSERT_EQ(list.Count(), static_cast<int32_t>(model.size())) << "index " << i;
      std::vector<int32_t> inList;
      int32_t pos = 0;
      for (const auto& [key, recIndex] : model) {
        const int32_t at = list.At(pos++).RecIndex;
        ASSERT_TRUE(rows_.count(at)) << "index " << i << " holds record " << at;
        // Keys are compared, not record numbers, because the order among equal keys is left open.
        // That would let a record listed twice stand in for its twin: with records 4 and 9 both at
        // k = 3, a list of 4, 4 has the right keys. The search for repeats below catches this.
        ASSERT_EQ(IndexKey(i, rows_.at(at)), key) << "index " << i << " position " << pos - 1;
        inList.push_back(at);
      }
      std::sort(inList.begin(), inList.end());
      ASSERT_TRUE(std::adjacent_find(inList.begin(), inList.end()) == inList.end()) << i;
    }
  }

  void CompareStoredValues() {
    RecordImage rec(*table_);
    int32_t p = 0;
    for (const auto& [recIndex, row] : rows_) {
      // Pairing p with rows_ relies on Compare having shown that both run in the same order.
      table_->ReadRecordData(rec.Buffers(), table_->PhysicalList(), p++);
      ASSERT_EQ(rec.Get<int32_t>(0), row.k) << recIndex;
      ASSERT_EQ(rec.Text(1), row.s) << recIndex;
      ASSERT_EQ(rec.Text(2), row.m) << recIndex;
      ASSERT_EQ(rec.Get<int16_t>(3), row.d) << recIndex;
    }
  }

  table_test::TempDir dir_;
  std::string path_;
  table_test::FastLockLink link_;
  std::unique_ptr<TTinyDBFileIO> io_;
  std::unique_ptr<TTinyTableIO> table_;
  std::map<int32_t, Row> rows_;
};

TEST_F(TableModelTest, RandomOperationsKeepListsChainsAndFileInStep) {
  uint32_t seed = std::random_device{}();
  if (const char* fixed = std::getenv("MOVIRO_SEED"))
    seed = static_cast<uint32_t>(std::atoll(fixed));
  SCOPED_TRACE("seed " + std::to_string(seed) + " (set MOVIRO_SEED to repeat)");
  std::mt19937 rng(seed);
  RecordImage rec(*table_);
  for (int step = 0; step < 1500; ++step) {
    // Of 100 draws, 60 append, 25 rewrite and 15 delete, so the table keeps growing, by roughly
    // 0.45 records a step.
    const uint32_t op = rng() % 100;
    if (op < 60 || rows_.empty()) {
      const Row row = RandomRow(rng);
      Fill(rec, row);
      // Read before the append: the old total is the number the new record gets.
      const int32_t n = table_->TableHeader().RecordTotal;
      table_->AppendRecordData(rec.Buffers(), false);
      rows_[n] = row;
    } else {
      auto it = rows_.begin();
      std::advance(it, rng() % rows_.size());
      // Position and record number part once something is deleted: with records 0, 1, 2 and 1
      // deleted, record 2 is at position 1.
      const int32_t physPos = table_->PhysicalPosOf(it->first);
      ASSERT_GE(physPos, 0);
      if (op < 85) {
        Row row = RandomRow(rng);
        // Sometimes a rewrite that leaves some keys as they are.
        if (rng() % 2) row.k = it->second.k;
        Fill(rec, row);
        table_->ModifyRecordData(rec.Buffers(), physPos);
        it->second = row;
      } else {
        table_->DeleteRecordData(physPos);
        rows_.erase(it);
      }
    }
    Compare("step " + std::to_string(step));
    // An ASSERT inside Compare returns from Compare alone, so the loop has to stop itself at the
    // first mismatch.
    if (HasFatalFailure()) return;
  }
  CompareStoredValues();
  Reopen();
  Compare("after reopening");
  CompareStoredValues();
  const auto issues = CheckDatabaseFile(*io_);
  for (const auto& issue : issues) ADD_FAILURE() << issue.Offset << ": " << issue.Text;
  std::string report;
  EXPECT_EQ(table_test::RunMoviroDb("check '" + path_ + "'", &report), 0) << report;
}

}  // namespace
}  // namespace engine
