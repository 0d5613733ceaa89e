// The module's start-up steps in their order, their undoing on a failure, and the shutdown in
// reverse order, in this process over in-memory registry and endpoints.
#include "automation/ModuleRuntime.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <filesystem>
#include <random>

#include "companion/CompanionLink.h"
#include "platform/FileSystem.h"
#include "platform/doubles/MemoryRegistry.h"
#include "platform/doubles/MemoryWindowMessages.h"
#include "store/CategoryDelegate.h"
#include "window/CategoryManageUnit.h"
#include "window/QtDesktop.h"

namespace automation {
namespace {

namespace fs = std::filesystem;

class ModuleRuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    dir_ = fs::temp_directory_path() / ("moviro-runtime-" + std::to_string(random()));
    fs::create_directories(dir_);
    registry.WriteString(companion::kInstallPathRoot, companion::kInstallPathKey,
                         companion::kInstallPathValue, dir_.string() + "/");
  }
  void TearDown() override { fs::remove_all(dir_); }
  ModuleRuntimeServices Services() {
    ModuleRuntimeServices s;
    s.Registry = &registry;
    s.Files = &platform::PosixFileSystem();
    s.Windows = &windows;
    s.DatabasePassword = "wkp";
    s.ReportStartupError = [this](const std::string& text) { reported.push_back(text); };
    s.Trace = [this](std::string_view step) { trace += std::string(step) + " "; };
    return s;
  }

  fs::path dir_;
  platform::MemoryRegistry registry;
  platform::MemoryWindowMessages windows;
  std::string trace;
  std::vector<std::string> reported;
};

TEST_F(ModuleRuntimeTest, StartsInOrderAndShutsDownInReverse) {
  QPointer<QWidget> editor;
  {
    ModuleRuntime runtime(Services());
    EXPECT_EQ(trace, "+WindowUtil +Sessions +CollectionStore +Database +Delegates +ListFlash ");
    trace.clear();
    EXPECT_EQ(runtime.DatabasePath(), dir_.string() + "/moviro.dat");
    EXPECT_TRUE(fs::exists(runtime.DatabasePath()));
    EXPECT_EQ(runtime.CategoryDelegate().ListCategories().size(), 6u);
    EXPECT_TRUE(runtime.Module().FlashUrls.empty());
    // An editor still open at unload goes with the application object.
    window::TWindowUtil util;
    window::QtDesktop desktop;
    editor = new window::TCategoryManage(util, runtime.CategoryDelegate(), desktop);
    editor->show();
  }
  EXPECT_EQ(trace, "-ListFlash -Delegates -CollectionStore -Sessions -WindowUtil -Database ");
  EXPECT_TRUE(editor.isNull());
  EXPECT_TRUE(reported.empty());
  EXPECT_EQ(QApplication::instance(), nullptr);
}

TEST_F(ModuleRuntimeTest, AFailingStepIsReportedAndTheStepsDoneAreUndone) {
  registry.WriteInteger(companion::kInstallPathRoot, companion::kInstallPathKey,
                        companion::kInstallPathValue, 7);
  EXPECT_THROW(ModuleRuntime runtime(Services()), std::exception);
  EXPECT_EQ(trace, "+WindowUtil +Sessions -Sessions -WindowUtil ");
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_NE(reported[0].find("Invalid data type for 'installpath'"), std::string::npos);
  EXPECT_EQ(QApplication::instance(), nullptr);
}

TEST_F(ModuleRuntimeTest, ADatabaseThatCannotBeOpenedEndsStartUpWithTheEnginesError) {
  { ModuleRuntime made(Services()); }
  trace.clear();
  ModuleRuntimeServices other = Services();
  other.DatabasePassword = "abc";
  EXPECT_THROW(ModuleRuntime runtime(other), std::exception);
  EXPECT_EQ(trace,
            "+WindowUtil +Sessions +CollectionStore -CollectionStore -Sessions -WindowUtil "
            "-Database ");
  EXPECT_EQ(reported, (std::vector<std::string>{"拒绝访问"}));
}

}  // namespace
}  // namespace automation
