// The module's start-up steps in their order, their undoing on a failure, and the shutdown in
// reverse order, in this process over the platform's doubles (files and registry in memory).
#include "automation/ModuleRuntime.h"
#include "automation/QtModuleToolkit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>

#include "companion/CompanionLink.h"
#include "platform/doubles/TestServices.h"
#include "store/CategoryDelegate.h"
#include "window/CategoryManageUnit.h"
#include "window/QtDesktop.h"

namespace automation {
namespace {

// Builds a whole ModuleRuntime with the real Qt toolkit and follows it through a trace string, to
// which each step adds a "+Name" when it starts and a "-Name" when it is undone. The fixture
// supplies the platform double and collects the trace and the reported errors, so it has to
// outlive the runtimes that point at it. One test covers a full life, the other two a start-up
// that fails at different steps.
class ModuleRuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The database file is placed under this folder: "/app/" and "moviro.dat" give the path
    // checked below.
    platform.Registry.WriteString(companion::kInstallPathRoot, companion::kInstallPathKey,
                                  companion::kInstallPathValue, "/app/");
  }
  ModuleRuntimeSettings Services() {
    ModuleRuntimeSettings s;
    s.Platform = &platform.Get();
    s.DatabasePassword = "wkp";
    s.ReportStartupError = [this](const std::string& text) { reported.push_back(text); };
    // A blank follows each step, which is why the expected traces end in one.
    s.Trace = [this](std::string_view step) { trace += std::string(step) + " "; };
    return s;
  }

  platform::TestServices platform;
  std::string trace;
  std::vector<std::string> reported;
};

TEST_F(ModuleRuntimeTest, StartsInOrderAndShutsDownInReverse) {
  // QPointer turns null when its widget is deleted, so the check after the block can tell without
  // touching freed memory.
  QPointer<QWidget> editor;
  {
    ModuleRuntime runtime(Services(), std::make_unique<QtModuleToolkit>());
    EXPECT_EQ(trace, "+WindowUtil +Sessions +CollectionStore +Database +Delegates +ListFlash ");
    trace.clear();
    EXPECT_EQ(runtime.DatabasePath(), "/app/moviro.dat");
    EXPECT_TRUE(platform.Files.FileExists(runtime.DatabasePath()));
    EXPECT_EQ(runtime.CategoryDelegate().ListCategories().size(), 6u);
    EXPECT_TRUE(runtime.Module().FlashUrls.empty());
    // An editor still open at unload goes with the application object.
    window::TWindowUtil util;
    window::QtDesktop desktop;
    editor = new window::TCategoryManage(util, runtime.CategoryDelegate(), desktop);
    editor->show();
  }
  // The database is the exception to the reverse order: started fourth, it is closed last, after
  // the window utilities.
  EXPECT_EQ(trace, "-ListFlash -Delegates -CollectionStore -Sessions -WindowUtil -Database ");
  EXPECT_TRUE(editor.isNull());
  EXPECT_TRUE(reported.empty());
  EXPECT_EQ(QApplication::instance(), nullptr);
}

TEST_F(ModuleRuntimeTest, AFailingStepIsReportedAndTheStepsDoneAreUndone) {
  // Replaces the fixture's text with an integer, so reading the install path fails after the
  // sessions step; the collection store therefore appears in the trace neither as started nor as
  // undone.
  platform.Registry.WriteInteger(companion::kInstallPathRoot, companion::kInstallPathKey,
                                 companion::kInstallPathValue, 7);
  EXPECT_THROW(ModuleRuntime runtime(Services(), std::make_unique<QtModuleToolkit>()),
               std::exception);
  EXPECT_EQ(trace, "+WindowUtil +Sessions -Sessions -WindowUtil ");
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_NE(reported[0].find("Invalid data type for 'installpath'"), std::string::npos);
  EXPECT_EQ(QApplication::instance(), nullptr);
}

TEST_F(ModuleRuntimeTest, ADatabaseThatCannotBeOpenedEndsStartUpWithTheEnginesError) {
  { ModuleRuntime made(Services(), std::make_unique<QtModuleToolkit>()); }
  // The runtime above created the database file under the fixture's password, so the next start
  // finds an existing file that its different password cannot open.
  trace.clear();
  ModuleRuntimeSettings other = Services();
  other.DatabasePassword = "abc";
  EXPECT_THROW(ModuleRuntime runtime(other, std::make_unique<QtModuleToolkit>()), std::exception);
  // "-Database" appears without a "+Database", since the database is closed even when opening it
  // failed.
  EXPECT_EQ(trace,
            "+WindowUtil +Sessions +CollectionStore -CollectionStore -Sessions -WindowUtil "
            "-Database ");
  EXPECT_EQ(reported, (std::vector<std::string>{"拒绝访问"}));
}

}  // namespace
}  // namespace automation
