/*
 * Checks TIndexList against a plain std::vector that takes the same edits at the same positions.
 * The edits come from a random generator or from fixed loops, and after them the two are compared
 * by Count, by single At reads and by the whole ToVector result. The random tests draw each
 * position from the model's size, so they stay in range; the last test covers the positions that
 * have to throw. Nothing is shared between tests, as each builds its own list.
 */
#include "engine/EngineServicesEnvironment.h"
#include "engine/IndexList.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace engine {
namespace {

// Both members come from n, so Ref(3) is {30, 3} and a mix-up of two entries shows as a mismatch.
TRecordRef Ref(int32_t n) {
  return TRecordRef{n * 10, n};
}

TEST(IndexListTest, RandomOperationsMatchVectorModel) {
  // The seed differs from run to run; the trace prints it with a failure, and putting it here
  // replays that run.
  const uint32_t seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  TIndexList list;
  std::vector<TRecordRef> model;
  // Growing, then shrinking to nothing: leaves and inner nodes split, empty, and
  // the root hands over to a single child.
  for (int32_t step = 0; step < 120000; ++step) {
    const bool growing = step < 60000;
    int op = static_cast<int>(rng() % 10);
    // Two draws in ten insert and eight erase, a loss of about 0.6 entries a step. The growing
    // half gains about 0.3 (six inserts against three erases), so some 18000 entries are gone
    // after roughly 30000 shrinking steps, and the break below ends the loop.
    if (!growing) op = op < 2 ? 0 : 7;
    if (!growing && model.empty()) break;
    // An empty model forces an insert, since the other branches take the remainder by its size.
    if (op < 6 || model.empty()) {
      // The extra one lets pos equal the size, which appends.
      int32_t pos = static_cast<int32_t>(rng() % (model.size() + 1));
      list.Insert(pos, Ref(step));
      model.insert(model.begin() + pos, Ref(step));
    } else if (op < 9) {
      int32_t pos = static_cast<int32_t>(rng() % model.size());
      list.Erase(pos);
      model.erase(model.begin() + pos);
    } else {
      int32_t pos = static_cast<int32_t>(rng() % model.size());
      ASSERT_EQ(list.At(pos), model[pos]) << "step " << step;
    }
    ASSERT_EQ(list.Count(), static_cast<int32_t>(model.size()));
    // A full comparison costs time linear in the size, so it runs rarely, except near empty, where
    // it is cheap.
    if (step % 9973 == 0 || model.size() < 3) {
      ASSERT_EQ(list.ToVector(), model) << "step " << step;
    }
  }
  EXPECT_EQ(list.ToVector(), model);
}

TEST(IndexListTest, AssignKeepsOrderAndStaysEditable) {
  for (int32_t n : {0, 1, 2, 1000, 100000}) {
    std::vector<TRecordRef> refs;
    for (int32_t i = 0; i < n; ++i) refs.push_back(Ref(i));
    TIndexList list;
    list.Assign(refs);
    ASSERT_EQ(list.ToVector(), refs) << n;
    for (int32_t i = 0; i < n; ++i) ASSERT_EQ(list.At(i), refs[i]);
    // Ref(-1) is in none of the loaded entries, so landing one place off is noticed. For n = 0 and
    // n = 1 it goes to the front.
    list.Insert(n / 2, Ref(-1));
    refs.insert(refs.begin() + n / 2, Ref(-1));
    EXPECT_EQ(list.ToVector(), refs) << n;
  }
}

TEST(IndexListTest, RandomOperationsAfterAssignMatchVectorModel) {
  // A loaded list starts with full leaves and inner nodes with room: the first
  // inserts split leaves, then inner nodes, up to a new root.
  const uint32_t seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  std::vector<TRecordRef> model;
  for (int32_t i = 0; i < 300000; ++i) model.push_back(Ref(i));
  TIndexList list;
  list.Assign(model);
  for (int32_t step = 0; step < 60000; ++step) {
    const int op = static_cast<int>(rng() % 10);
    // At most 60000 of the 300000 entries can be erased, so size never reaches zero below.
    const auto size = static_cast<uint32_t>(model.size());
    if (op < 5) {
      const auto pos = static_cast<int32_t>(rng() % (size + 1));
      list.Insert(pos, Ref(-step));
      model.insert(model.begin() + pos, Ref(-step));
    } else if (op < 8) {
      const auto pos = static_cast<int32_t>(rng() % size);
      list.Erase(pos);
      model.erase(model.begin() + pos);
    } else {
      const auto pos = static_cast<int32_t>(rng() % size);
      ASSERT_EQ(list.At(pos), model[pos]) << "step " << step;
    }
  }
  ASSERT_EQ(list.Count(), static_cast<int32_t>(model.size()));
  for (int32_t p = 0; p < list.Count(); p += 7) ASSERT_EQ(list.At(p), model[p]) << p;
  EXPECT_EQ(list.ToVector(), model);
}

TEST(IndexListTest, LongReadRunsStayRightAcrossChanges) {
  TIndexList list;
  std::vector<TRecordRef> model;
  for (int32_t i = 0; i < 1000; ++i) {
    list.PushBack(Ref(i));
    model.push_back(Ref(i));
  }
  for (int round = 0; round < 3; ++round) {
    // Two full passes in order come before each edit. Anything At kept from such a run would be
    // stale afterwards, and the reads at round and 500 would show it.
    for (int pass = 0; pass < 2; ++pass)
      for (int32_t p = 0; p < list.Count(); ++p) ASSERT_EQ(list.At(p), model[p]) << round;
    list.Insert(round, Ref(-round));
    model.insert(model.begin() + round, Ref(-round));
    list.Erase(500);
    model.erase(model.begin() + 500);
    ASSERT_EQ(list.At(round), model[round]);
    ASSERT_EQ(list.At(500), model[500]);
  }
  EXPECT_THROW(list.At(list.Count()), std::out_of_range);
}

TEST(IndexListTest, OutOfRangePositionsThrow) {
  TIndexList list;
  EXPECT_THROW(list.At(0), std::out_of_range);
  EXPECT_THROW(list.Insert(1, Ref(1)), std::out_of_range);
  EXPECT_THROW(list.Erase(0), std::out_of_range);
}

}  // namespace
}  // namespace engine
