// Scripted runs of the window: option parsing, ticking by number, and an
// unattended run that grabs the window and presses Save.
#include "window/WindowScript.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QTemporaryDir>

#include "window/FakeDesktop.h"
#include "window/QtTestApp.h"
#include "window/UnitShowAllSwf.h"

namespace window {
namespace {

// An option with a value takes the argument after it, so "1,2" and "x.png" never reach the URL
// list. "--save" takes no value, so the "b.swf" behind it is still a URL.
TEST(WindowScriptTest, ParsesOptionsBetweenUrls) {
  TWindowScript script;
  const auto urls = ParseWindowScript(
      {"a.swf", "--tick", "1,2", "--save", "b.swf", "--screenshot", "x.png"}, script);
  EXPECT_EQ(urls, (std::vector<std::string>{"a.swf", "b.swf"}));
  EXPECT_EQ(script.Tick, "1,2");
  EXPECT_TRUE(script.Save);
  EXPECT_EQ(script.Screenshot, "x.png");
  EXPECT_TRUE(script.Unattended());

  // An option that needs a value but stands last throws, and so does an unknown option. The last
  // entry is the one at fault in each case and labels the failure.
  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"--tick"}, {"a", "--screenshot"}, {"--fast"}}) {
    TWindowScript s;
    EXPECT_THROW(ParseWindowScript(bad, s), std::invalid_argument) << bad.back();
  }
}

class ScriptedFormTest : public ::testing::Test {
 protected:
  // The form keeps working with the fixture's fakes through pointers, so it must be destroyed
  // before them, which a local in the test body is.
  std::unique_ptr<TFormShowAllSwf> Open(int movies) {
    TFormShowAllSwfServices services;
    services.Desktop = &desktop;
    services.Companion = &companion;
    auto form = std::make_unique<TFormShowAllSwf>(services);
    std::vector<std::string> urls;
    for (int i = 0; i < movies; ++i) urls.push_back("http://h/" + std::to_string(i) + ".swf");
    form->SetUrls(urls);
    form->BuildFlashItems();
    return form;
  }
  std::vector<bool> Ticks(TFormShowAllSwf& form) {
    std::vector<bool> ticks;
    for (QCheckBox* box : form.pnlContainer->findChildren<QCheckBox*>())
      ticks.push_back(box->isChecked());
    return ticks;
  }
  test::FakeDesktop desktop;
  test::FakeCompanion companion;
};

TEST_F(ScriptedFormTest, TicksAllOrNumberedItems) {
  auto form = Open(4);
  TickItems(*form, "4,2");
  EXPECT_EQ(Ticks(*form), (std::vector<bool>{false, true, false, true}));
  TickItems(*form, "all");
  EXPECT_EQ(Ticks(*form), std::vector<bool>(4, true));
  // With four items, "5" is the first number past the end. Empty entries, other separators, signs
  // and words are refused as well.
  for (const char* bad : {"", "0", "5", "1,,2", "1;2", "-1", "two", "9999999"})
    EXPECT_THROW(TickItems(*form, bad), std::invalid_argument) << bad;
}

TEST_F(ScriptedFormTest, UnattendedRunGrabsWindowThenSaves) {
  QTemporaryDir dir;
  auto form = Open(3);
  TWindowScript script;
  script.Tick = "3";
  script.Save = true;
  script.Screenshot = dir.filePath("shot.png").toStdString();
  EXPECT_EQ(RunWindowScript(*form, script, 100), 0);
  EXPECT_EQ(QImage(QString::fromStdString(script.Screenshot)).size(), QSize(571, 384));
  ASSERT_EQ(companion.Sent.size(), 1u);
  EXPECT_EQ(companion.Sent[0].Url, "http://h/2.swf");
  EXPECT_EQ(companion.Sent[0].CategoryId, 2);
  EXPECT_FALSE(form->isVisible());
}

// A screenshot that cannot be written must not cost the user the save: both ticked movies are sent
// and the window is closed before the error leaves RunWindowScript.
TEST_F(ScriptedFormTest, UnwritableScreenshotIsReportedAfterTheSave) {
  auto form = Open(2);
  TWindowScript script;
  script.Tick = "all";
  script.Save = true;
  script.Screenshot = "/nonexistent-folder/shot.png";
  try {
    RunWindowScript(*form, script, 100);
    // A run that returns normally skips the catch block, so only this line notices a missing
    // exception.
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "cannot write /nonexistent-folder/shot.png");
  }
  EXPECT_EQ(companion.Sent.size(), 2u);
  EXPECT_FALSE(form->isVisible());
}

}  // namespace
}  // namespace window
