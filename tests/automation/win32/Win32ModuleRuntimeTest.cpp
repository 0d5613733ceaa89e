// The module's start-up and shutdown with the Windows toolkit pieces, over the platform's
// doubles: the same ordered steps as on every system, undone in reverse on a failure, with the
// native login prompt; and the toolkit's last step, which takes the notices and the window
// classes along. Runs on the window tests' display.
//
// The native views' headers come first: their <commctrl.h> needs the message macros of
// <windows.h>, which the automation headers take away again.
#include "window/win32/EventNotifier.h"
#include "window/win32/TinyDBLoginForm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "automation/ModuleRuntime.h"
#include "automation/win32/Win32ModuleToolkit.h"
#include "companion/CompanionLink.h"
#include "engine/TinySession.h"
#include "platform/doubles/TestServices.h"
#include "store/CategoryDelegate.h"

namespace automation {
namespace {

class Win32ModuleRuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform.Registry.WriteString(companion::kInstallPathRoot, companion::kInstallPathKey,
                                  companion::kInstallPathValue, "c:\\app\\");
  }
  ModuleRuntimeSettings Settings() {
    ModuleRuntimeSettings s;
    s.Platform = &platform.Get();
    s.DatabasePassword = "wkp";
    s.ReportStartupError = [this](const std::string& text) { reported.push_back(text); };
    s.Trace = [this](std::string_view step) { trace += std::string(step) + " "; };
    return s;
  }

  platform::TestServices platform;
  std::string trace;
  std::vector<std::string> reported;
};

TEST_F(Win32ModuleRuntimeTest, StartsInOrderAndShutsDownInReverse) {
  {
    ModuleRuntime runtime(Settings(), std::make_unique<Win32ModuleToolkit>());
    EXPECT_EQ(trace, "+WindowUtil +Sessions +CollectionStore +Database +Delegates +ListFlash ");
    trace.clear();
    EXPECT_EQ(runtime.DatabasePath(), "c:\\app\\moviro.dat");
    EXPECT_TRUE(platform.Files.FileExists(runtime.DatabasePath()));
    EXPECT_EQ(runtime.CategoryDelegate().ListCategories().size(), 6u);
    EXPECT_TRUE(runtime.Module().FlashUrls.empty());
    EXPECT_NE(dynamic_cast<window::win32::TWin32LoginPrompt*>(engine::Sessions().LoginPrompt()),
              nullptr);
  }
  EXPECT_EQ(trace, "-ListFlash -Delegates -CollectionStore -Sessions -WindowUtil -Database ");
  EXPECT_EQ(engine::Sessions().LoginPrompt(), nullptr);
  EXPECT_TRUE(reported.empty());
}

TEST_F(Win32ModuleRuntimeTest, AFailingStepIsReportedAndTheStepsDoneAreUndone) {
  platform.Registry.WriteInteger(companion::kInstallPathRoot, companion::kInstallPathKey,
                                 companion::kInstallPathValue, 7);
  EXPECT_THROW(ModuleRuntime runtime(Settings(), std::make_unique<Win32ModuleToolkit>()),
               std::exception);
  EXPECT_EQ(trace, "+WindowUtil +Sessions -Sessions -WindowUtil ");
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_NE(reported[0].find("Invalid data type for 'installpath'"), std::string::npos);
}

// A notice still on screen would outlive the module with a procedure that is gone, and so would
// the views' window classes.
TEST(Win32ModuleToolkitTest, StoppingClosesTheNoticesAndUnregistersTheWindowClasses) {
  Win32ModuleToolkit toolkit;
  toolkit.StartApplication();
  const std::unique_ptr<store::Notifier> notifier = toolkit.CreateNotifier();
  ASSERT_TRUE(notifier->ShowNotice("moviromenu", "a notice", store::NoticeSettings{}));
  ASSERT_NE(FindWindowW(window::win32::kNoticeClass, nullptr), nullptr);
  toolkit.StopApplication();
  EXPECT_EQ(FindWindowW(window::win32::kNoticeClass, nullptr), nullptr);
  WNDCLASSEXW info{};
  info.cbSize = sizeof info;
  EXPECT_FALSE(
      GetClassInfoExW(window::win32::ModuleInstance(), window::win32::kNoticeClass, &info));
}

}  // namespace
}  // namespace automation
