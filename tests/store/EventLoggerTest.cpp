/*
 * Checks that the logger passes each logged text to its notifier at once, under a fixed title and
 * fixed popup settings. A recording notifier keeps what it is given in the test's own vector and
 * answers false, which must not stop the next notice.
 */
#include "store/EventLogger.h"

#include <gtest/gtest.h>

namespace store {
namespace {

struct Shown {
  std::string title, text;
  NoticeSettings settings;
};

class RecordingNotifier : public Notifier {
 public:
  // The logger owns the notifier, so the test cannot read it directly; the vector is held by
  // reference and must outlive the logger.
  explicit RecordingNotifier(std::vector<Shown>& log) : log_(log) {}
  bool ShowNotice(const std::string& title, const std::string& text,
                  const NoticeSettings& settings) override {
    log_.push_back({title, text, settings});
    return false;  // as when no room is left: the logger does not look
  }

 private:
  std::vector<Shown>& log_;
};

TEST(EventLoggerTest, NoticeGoesOutUnderTheFixedTitleAndSettings) {
  std::vector<Shown> log;
  TEventLogger logger(std::make_unique<RecordingNotifier>(log));
  EXPECT_NO_THROW(logger.LogEvent("Flash 将在后台下载"));
  logger.LogEvent("second");
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].title, "信息 (Moviro)");
  EXPECT_EQ(log[0].text, "Flash 将在后台下载");
  EXPECT_EQ(log[1].text, "second");
  EXPECT_EQ(log[0].settings.TimeOut, 10);
  EXPECT_EQ(log[0].settings.Width, 300);
  EXPECT_EQ(log[0].settings.Height, 80);
  EXPECT_TRUE(log[0].settings.CascadePopups);
  EXPECT_FALSE(log[0].settings.TextIsHyperlink);
}

}  // namespace
}  // namespace store
