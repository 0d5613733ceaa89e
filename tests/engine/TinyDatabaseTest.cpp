// The database component and sessions: connecting on demand, temporary
// databases, the password check with the login prompt, settings, the flush
// timer, creating indexes under an open table, and the messages.
#include "engine/TinyDatabase.h"

#include <gtest/gtest.h>

#include "DataSetTestSupport.h"
#include "engine/TinyTableIO.h"
#include "platform/doubles/ManualTimers.h"

namespace {

using namespace dataset_test;
using engine::TTinyDatabase;
using engine::TTinySession;
using engine::TTinyTable;

// These tests open tables and databases through sessions and watch when a connection is made,
// shared and dropped. A table finds its database by name in the session, or gets a temporary one
// that lasts as long as tables use it. The default session and the installed services are shared
// by all tests, so a test that changes them puts them back. ErrorOf returns the message of an
// EDatabaseError or an empty text; other exceptions pass through and fail the test.
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const engine::EDatabaseError& e) {
    return e.what();
  }
  return "";
}

class TinyDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override { CreateCategoryDb(path_); }
  TempDir dir_;
  // Must stay below dir_: members are initialised in the order of declaration, and the path is
  // built from dir_.
  std::string path_ = dir_.File("moviro.dat");
};

TEST_F(TinyDatabaseTest, TemporaryDatabaseLivesWhileATableUsesIt) {
  ASSERT_EQ(engine::Session().FindDatabase(path_), nullptr);
  {
    // Both tables open the same path and share one temporary database, so its count is 2. Closing
    // a leaves it registered; closing b, the last user, removes it from the session.
    TTinyTable a(nullptr), b(nullptr);
    OpenTable(a, path_);
    OpenTable(b, path_);
    TTinyDatabase* db = engine::Session().FindDatabase(path_);
    ASSERT_NE(db, nullptr);
    EXPECT_TRUE(db->Temporary());
    EXPECT_EQ(db->RefCount(), 2);
    EXPECT_EQ(a.Database(), db);
    a.Close();
    EXPECT_EQ(engine::Session().FindDatabase(path_), db);
    b.Close();
  }
  EXPECT_EQ(engine::Session().FindDatabase(path_), nullptr);
}

// The table picks up the existing component because its database name matches, and connects it.
// Closing the last table disconnects it again unless KeepConnection is set.
TEST_F(TinyDatabaseTest, ComponentConnectsOnDemandAndKeepConnection) {
  for (bool keep : {false, true}) {
    TTinyDatabase db(nullptr);
    db.SetDatabaseName(path_);
    db.SetKeepConnection(keep);
    TTinyTable t(nullptr);
    OpenTable(t, path_);
    EXPECT_EQ(t.Database(), &db);
    EXPECT_TRUE(db.Connected());
    t.Close();
    EXPECT_EQ(db.Connected(), keep) << keep;
    db.SetKeepConnection(false);  // no use left: disconnects
    EXPECT_FALSE(db.Connected());
  }
}

// The passwords are tried in order: one set by the caller, then the session's list, and the prompt
// last. prompt.calls shows at which step an open was decided.
TEST_F(TinyDatabaseTest, PasswordCheckAndLoginPrompt) {
  PromptDouble prompt;
  ScopedPrompt scoped(&prompt);
  TTinyDatabase db(nullptr);
  db.SetDatabaseName(path_);
  db.SetPassword(kPassword);
  TTinyTable t(nullptr);
  t.SetDatabaseName(path_);
  t.SetTableName("category");
  t.Open();
  EXPECT_EQ(prompt.calls, 0);
  t.Close();  // the last use: the database disconnects and forgets the password
  EXPECT_FALSE(db.PasswordSet());
  t.Open();
  EXPECT_EQ(prompt.calls, 1);
  EXPECT_EQ(prompt.lastFileName, path_);
  t.Close();

  // A wrong password set by the caller is refused without asking.
  t.SetPassword("bad");
  EXPECT_EQ(ErrorOf([&] { t.Open(); }), "拒绝访问");
  EXPECT_EQ(prompt.calls, 1);
  EXPECT_FALSE(t.Active());

  // A wrong answer, then a cancel that ends the open silently.
  prompt.password = "bad";
  // This open asks again, so the refused password from before was not kept.
  EXPECT_EQ(ErrorOf([&] { t.Open(); }), "拒绝访问");
  prompt.answer = false;
  EXPECT_THROW(t.Open(), framework::EAbort);
  EXPECT_FALSE(t.Active());

  // The session's passwords are tried before asking.
  engine::Session().Passwords() = {"nope", kPassword};
  t.Open();
  // Still 3: one accepted answer, one wrong answer and one cancel. The open just above did not
  // ask.
  EXPECT_EQ(prompt.calls, 3);
  t.Close();
  // The default session outlives this test, and a password left in its list would let later opens
  // through without a prompt.
  engine::Session().Passwords().clear();
}

TEST_F(TinyDatabaseTest, NoPromptInstalledRefuses) {
  ScopedPrompt none(nullptr);
  TTinyTable t(nullptr);
  t.SetDatabaseName(path_);
  t.SetTableName("category");
  // Without a prompt an open that lacks a password is refused like one with a wrong password, and
  // the temporary database made for it is removed again.
  EXPECT_EQ(ErrorOf([&] { t.Open(); }), "拒绝访问");
  EXPECT_EQ(engine::Session().FindDatabase(path_), nullptr);
}

TEST_F(TinyDatabaseTest, LockSettingsReachTheFile) {
  TTinySession session(nullptr);
  session.SetSessionName("locks");
  // Negative values become 0, which for the retry count means waiting without limit.
  session.SetLockRetryCount(-5);
  session.SetLockWaitTime(-1);
  EXPECT_EQ(session.LockRetryCount(), 0);
  EXPECT_EQ(session.LockWaitTime(), 0);
  session.SetLockRetryCount(7);
  // The database takes its session's name and lock settings from its owner. The default session
  // keeps its own values of 20 and 100.
  TTinyDatabase db(&session);
  EXPECT_EQ(db.SessionName(), "locks");
  EXPECT_EQ(db.LockRetryCount(), 7);
  EXPECT_EQ(engine::Session().LockRetryCount(), 20);
  EXPECT_EQ(engine::Session().LockWaitTime(), 100);
}

TEST_F(TinyDatabaseTest, AutoFlushOncePerIntervalAndOnlyAfterWrites) {
  platform::ManualTimers timers;
  const platform::Services* base = engine::Sessions().Services();
  // A copy of the installed services in which just the timers are replaced, so that the test moves
  // time itself.
  const platform::Services services{base->Files,     base->Registry,  base->Messages, base->Events,
                                    base->Processes, base->Collation, base->Clock,    timers,
                                    base->Modules,   base->Locale};
  engine::Sessions().SetServices(&services);
  {
    TTinyDatabase db(nullptr);
    db.SetDatabaseName(path_);
    db.SetKeepConnection(true);
    db.SetPassword(kPassword);
    db.SetAutoFlush(true);
    EXPECT_EQ(db.FlushTimer()->Interval(), 60000u);
    TTinyTable t(nullptr);
    OpenTable(t, path_);
    EXPECT_TRUE(db.FileIO()->Flushed());
    AppendCategory(t, 1, "a");
    AppendCategory(t, 2, "b");
    EXPECT_FALSE(db.FileIO()->Flushed());
    // One millisecond short of the 60000 interval nothing is flushed; the next one triggers it.
    // The later append is flushed at 120000, after two steps of 30000.
    timers.Advance(59999);
    EXPECT_FALSE(db.FileIO()->Flushed());
    timers.Advance(1);
    EXPECT_TRUE(db.FileIO()->Flushed());
    AppendCategory(t, 3, "c");
    timers.Advance(30000);
    EXPECT_FALSE(db.FileIO()->Flushed());
    timers.Advance(30000);
    EXPECT_TRUE(db.FileIO()->Flushed());
    db.SetAutoFlush(false);
    EXPECT_FALSE(db.FlushTimer()->Enabled());
    t.Close();
  }
  engine::Sessions().SetServices(base);
}

TEST_F(TinyDatabaseTest, NewIndexOnAnOpenEmptyTableWaitsForTheLastClose) {
  TTinyDatabase db(nullptr);
  db.SetDatabaseName(path_);
  db.SetPassword(kPassword);
  TTinyTable t(nullptr);
  OpenTable(t, path_);
  // The index goes into the file at once, but the open table keeps the definitions it read when
  // opening. It still counts one index and does not know the new name.
  ASSERT_TRUE(db.CreateIndex("category", "ByName", 0, {"name"}));
  EXPECT_EQ(t.IndexDefs().Count(), 1);
  EXPECT_EQ(ErrorOf([&] { t.FindKey("ByName", {std::string("x")}); }), "无效的索引名称“ByName”");
  // Otherwise closing the only table would disconnect the database and make it forget the
  // password.
  db.SetKeepConnection(true);
  t.Close();
  OpenTable(t, path_, "category", "ByName");
  EXPECT_EQ(t.IndexDefs().Count(), 2);
  // Appended in reverse order, so that the ids 1, 2 below can come only from the order of the
  // names in the index.
  AppendCategory(t, 2, "b");
  AppendCategory(t, 1, "a");
  EXPECT_EQ(Ids(t), (std::vector<int64_t>{1, 2}));
  EXPECT_TRUE(t.FindKey("ByName", {std::string("b")}));
  EXPECT_EQ(t.FieldByName("id").AsInteger(), 2);
}

TEST_F(TinyDatabaseTest, CreateTableAndTableNames) {
  TTinyDatabase db(nullptr);
  db.SetDatabaseName(path_);
  std::vector<std::string> names;
  db.GetTableNames(names);
  EXPECT_TRUE(names.empty());  // not connected: untouched
  db.SetPassword(kPassword);
  // The database is not open yet; CreateTable connects it, using the password set above.
  ASSERT_TRUE(db.CreateTable("options", {engine::NewFieldItem("version", engine::ftString, 20)}));
  db.GetTableNames(names);
  EXPECT_EQ(names, (std::vector<std::string>{"category", "options"}));
  EXPECT_EQ(db.TableDefs().Count(), 2);
  EXPECT_NE(db.FindTableIO("OPTIONS"), nullptr);
  TTinyTable t(nullptr);
  OpenTable(t, path_, "options");
  t.AppendRecord({std::string("5.0")});
  EXPECT_EQ(t.FieldByName("version").AsString(), "5.0");
}

TEST_F(TinyDatabaseTest, Messages) {
  TTinyDatabase db(nullptr);
  db.SetDatabaseName(path_);
  db.SetPassword(kPassword);
  db.Open();
  EXPECT_EQ(ErrorOf([&] { db.SetFileName("x"); }), "不能在一个打开的数据库上执行此操作");
  EXPECT_EQ(ErrorOf([&] { db.SetReadOnly(true); }), "不能在一个打开的数据库上执行此操作");
  db.Close();
  db.SetReadOnly(true);
  // The Close above cleared the password, so it has to be set again for CreateTable to get as far
  // as the read-only check.
  db.SetPassword(kPassword);  // forgotten on disconnect
  EXPECT_EQ(ErrorOf([&] { db.CreateTable("t", {engine::NewFieldItem("a", engine::ftInteger)}); }),
            "不能修改只读数据库");
  db.Close();

  TTinyDatabase twin(nullptr);
  EXPECT_EQ(ErrorOf([&] { twin.SetDatabaseName(path_); }), "重复的数据库名称“" + path_ + "”");
  // The refused name was not taken over, so twin still has none.
  EXPECT_EQ(ErrorOf([&] { twin.Open(); }), "缺少数据库名称");
  twin.SetDatabaseName("other");
  twin.SetSessionName("no such session");  // unknown: stays where it is until connecting
  EXPECT_EQ(ErrorOf([&] { twin.Open(); }), "无效的会话名称 no such session");

  TTinySession s1(nullptr), s2(nullptr);
  s1.SetSessionName("one");
  EXPECT_EQ(ErrorOf([&] { s2.SetSessionName("ONE"); }), "重复的会话名称“ONE”");
  // s2 has no name because the duplicate, which differs from "one" in case alone, was rejected.
  EXPECT_EQ(ErrorOf([&] { s2.SetActive(true); }), "缺少会话名称");
  s1.SetActive(true);
  EXPECT_EQ(ErrorOf([&] { s1.SetSessionName("uno"); }), "不能在一个活动的会话上执行此操作");
  EXPECT_EQ(engine::Sessions().FindSession(""), &engine::Session());
  EXPECT_EQ(engine::Session().SessionName(), "Default");
  EXPECT_EQ(ErrorOf([] { engine::Sessions().GetSession("x"); }), "无效的会话名称 x");
}

TEST_F(TinyDatabaseTest, AutoSessionNames) {
  framework::TComponent form(nullptr);
  form.SetName("Form1");
  // Owned by the form, which deletes it at the end of the test; the same goes for the table and
  // the second session.
  auto* session = new TTinySession(&form);
  session->SetName("Session");
  auto* table = new TTinyTable(&form);
  session->SetAutoSessionName(true);
  // The name is the component's name, an underscore and the session's number plus one. The table
  // on the same form takes it over.
  EXPECT_EQ(session->SessionName(), "Session_" + std::to_string(session->AutoSessionNumber() + 1));
  EXPECT_EQ(table->SessionName(), session->SessionName());
  EXPECT_EQ(ErrorOf([&] { session->SetSessionName("x"); }),
            "当 AutoSessionName 启用时不能修改 SessionName");
  // The constructor throws, so no second session joins the form. With the automatic name switched
  // off below, a second one is accepted, and then the option cannot be switched on again.
  EXPECT_EQ(ErrorOf([&] { new TTinySession(&form); }),
            "当会话“" + session->SessionName() +
                "”启用了 AutoSessionName 时不能将会话添加到窗体或数据模块");
  session->SetAutoSessionName(false);
  auto* second = new TTinySession(&form);
  (void)second;
  EXPECT_EQ(ErrorOf([&] { session->SetAutoSessionName(true); }),
            "不能启用窗体或数据模块上多个会话的 AutoSessionName 属性");
}

TEST_F(TinyDatabaseTest, DatabaseOutlivingItsSessionJoinsTheDefaultOne) {
  TTinyDatabase db(nullptr);
  {
    TTinySession session(nullptr);
    session.SetSessionName("short");
    db.SetSessionName("short");
    EXPECT_EQ(db.Session(), &session);
  }
  // The session is gone, and the database has moved to the default one with an empty session name
  // instead of keeping a dangling pointer.
  EXPECT_EQ(db.Session(), &engine::Session());
  EXPECT_EQ(db.SessionName(), "");
  {
    TTinySession owner(nullptr);
    owner.SetSessionName("owner");
    // Ownership makes the difference: a database owned by the session is destroyed with it and
    // must not be deleted here, while db above has no owner and moves on.
    auto* owned = new TTinyDatabase(&owner);  // freed with its session
    owned->SetDatabaseName("owned");
    EXPECT_EQ(owner.DatabaseCount(), 1);
  }
  // Shows that the moved database is still fully usable through the default session.
  db.SetDatabaseName(path_);
  db.SetPassword(kPassword);
  db.Open();
  EXPECT_TRUE(db.Connected());
}

}  // namespace
