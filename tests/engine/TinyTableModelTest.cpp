// Random operations on a table dataset (inserts, appends, edits, posts,
// cancels, deletes, index switches, key searches, moves, reopens) checked after
// every step against an in-memory model of the view and the cursor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>

#include "DataSetTestSupport.h"

namespace {

using namespace dataset_test;

struct Rec {
  int serial;  // stored in "level": tells records apart
  int id;
};

class Model {
 public:
  std::vector<Rec> physical;  // append order
  std::vector<int> byId;      // serials in index order
  bool indexed = false;
  int pos = -1;  // cursor position in the view

  std::vector<int> View() const {
    if (indexed) return byId;
    std::vector<int> v;
    for (const Rec& r : physical) v.push_back(r.serial);
    return v;
  }
  int Count() const { return static_cast<int>(physical.size()); }
  int IdOf(int serial) const {
    for (const Rec& r : physical)
      if (r.serial == serial) return r.id;
    return -1;
  }
  // After every equal key, as the index does.
  int IndexInsertPos(int id) const {
    int p = 0;
    while (p < static_cast<int>(byId.size()) && IdOf(byId[p]) <= id) ++p;
    return p;
  }
  int ViewPos(int serial) const {
    std::vector<int> v = View();
    auto it = std::find(v.begin(), v.end(), serial);
    return it == v.end() ? -1 : static_cast<int>(it - v.begin());
  }
  // The view's re-read after an edit mode ends: the current position when it is
  // valid, else the next, else the prior.
  void Resync() {
    const int n = Count();
    if (n == 0)
      pos = -1;
    else if (pos < 0)
      pos = 0;
    else if (pos >= n)
      pos = n - 1;
  }
};

TEST(TinyTableModelTest, RandomOperationsMatchTheModel) {
  const char* fixed = std::getenv("MOVIRO_TEST_SEED");
  const uint32_t seed = fixed ? static_cast<uint32_t>(std::stoul(fixed)) : std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  auto rnd = [&](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };

  TempDir dir;
  const std::string path = dir.File("model.dat");
  CreateCategoryDb(path);
  engine::TTinyTable t(nullptr);
  OpenTable(t, path);
  Model m;
  int nextSerial = 1;
  // Keys are kept unique: where equal keys land among each other is the
  // index's business, and the key search of equal keys is tested on its own.
  auto freeId = [&] {
    for (;;) {
      const int id = rnd(60);
      bool used = false;
      for (const Rec& r : m.physical) used = used || r.id == id;
      if (!used) return id;
    }
  };

  auto check = [&](int step) {
    SCOPED_TRACE("step " + std::to_string(step));
    const std::vector<int> view = m.View();
    ASSERT_EQ(t.RecordCount(), static_cast<int>(view.size()));
    if (view.empty()) {
      ASSERT_TRUE(t.IsEmpty());
      ASSERT_EQ(t.RecNo(), 0);
      return;
    }
    ASSERT_EQ(t.RecNo(), m.pos + 1);
    ASSERT_EQ(t.FieldByName("level").AsInteger(), view[static_cast<size_t>(m.pos)]);
    std::vector<int> walked;
    for (t.First(); !t.Eof(); t.Next()) walked.push_back(t.FieldByName("level").AsInteger());
    ASSERT_EQ(walked, view);
    t.SetRecNo(m.pos + 1);
    ASSERT_EQ(t.FieldByName("level").AsInteger(), view[static_cast<size_t>(m.pos)]);
  };

  for (int step = 0; step < 600; ++step) {
    const int op = rnd(100);
    SCOPED_TRACE("op " + std::to_string(op) + " at " + std::to_string(m.pos) + " of " +
                 std::to_string(m.Count()) + (m.indexed ? " by id" : ""));
    if (op < 30 && m.Count() < 40) {  // insert or append, then post or cancel
      const bool append = rnd(2) == 0;
      const int id = freeId();
      const int savedPos = m.pos;
      append ? t.Append() : t.Insert();
      t.FieldByName("id").SetAsInteger(id);
      if (rnd(5) == 0) {
        t.Cancel();
        m.pos = append ? m.Count() : savedPos;
        m.Resync();
      } else {
        const int serial = nextSerial++;
        t.FieldByName("level").SetAsInteger(serial);
        t.Post();
        m.physical.push_back({serial, id});
        const int at = m.IndexInsertPos(id);
        m.byId.insert(m.byId.begin() + at, serial);
        if (m.indexed)
          m.pos = at;
        else
          m.pos = append ? m.Count() - 1 : savedPos;
        m.Resync();
      }
    } else if (op >= 30 && op < 45 && m.Count() > 0) {  // edit the current record
      const int serial = m.View()[static_cast<size_t>(m.pos)];
      const int id = freeId();
      t.Edit();
      t.FieldByName("id").SetAsInteger(id);
      if (rnd(4) == 0) {
        t.Cancel();
      } else {
        t.Post();
        for (Rec& r : m.physical)
          if (r.serial == serial) r.id = id;
        m.byId.erase(std::find(m.byId.begin(), m.byId.end(), serial));
        const int at = m.IndexInsertPos(id);
        m.byId.insert(m.byId.begin() + at, serial);
        if (m.indexed) m.pos = at;
      }
    } else if (op >= 30 && op < 55 && m.Count() > 0) {  // delete the current record
      const int serial = m.View()[static_cast<size_t>(m.pos)];
      t.Delete();
      m.physical.erase(std::find_if(m.physical.begin(), m.physical.end(),
                                    [&](const Rec& r) { return r.serial == serial; }));
      m.byId.erase(std::find(m.byId.begin(), m.byId.end(), serial));
      if (m.pos >= m.Count()) --m.pos;
    } else if (op >= 30 && op < 62) {  // switch the index
      m.indexed = !m.indexed;
      t.SetIndexName(m.indexed ? "ById" : "");
      m.pos = m.Count() > 0 ? 0 : -1;
    } else if (op < 75) {  // key search
      const int id = rnd(60);
      const bool found = t.FindKey("ById", {int64_t{id}});
      int first = -1;
      for (int serial : m.byId)
        if (m.IdOf(serial) == id) {
          first = serial;
          break;
        }
      ASSERT_EQ(found, first >= 0) << "step " << step;
      if (found) m.pos = m.ViewPos(first);
    } else if (op < 97) {  // moves
      const int n = m.Count();
      switch (rnd(5)) {
        case 0:
          t.First();
          m.pos = n > 0 ? 0 : -1;
          break;
        case 1:
          t.Last();
          m.pos = n - 1;
          break;
        case 2:
          t.Next();
          if (n > 0) m.pos = std::min(m.pos + 1, n - 1);
          break;
        case 3:
          t.Prior();
          if (n > 0) m.pos = std::max(m.pos - 1, 0);
          break;
        default: {
          const int d = rnd(9) - 4;
          t.MoveBy(d);
          if (n > 0) m.pos = std::clamp(m.pos + d, 0, n - 1);
        }
      }
    } else {  // reopen: the file holds what the view showed
      t.Close();
      OpenTable(t, path, "category", m.indexed ? "ById" : "");
      m.pos = m.Count() > 0 ? 0 : -1;
    }
    check(step);
    if (HasFatalFailure()) return;
  }
  t.Close();
  std::string out;
  EXPECT_EQ(table_test::RunMoviroDb("check '" + path + "'", &out), 0) << out;
}

}  // namespace
