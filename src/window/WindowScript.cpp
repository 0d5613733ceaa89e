// Scripted runs of the Flash list window.
#include "window/WindowScript.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPixmap>
#include <QPushButton>
#include <algorithm>
#include <stdexcept>

#include "base/Text.h"
#include "window/FlashPlayer.h"
#include "window/Messages.h"
#include "window/UnitShowAllSwf.h"

namespace window {

std::vector<std::string> ParseWindowScript(const std::vector<std::string>& args,
                                           TWindowScript& script) {
  std::vector<std::string> rest;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw std::invalid_argument(arg + " needs a value");
      return args[++i];
    };
    if (arg == "--tick")
      script.Tick = value();
    else if (arg == "--screenshot")
      script.Screenshot = value();
    else if (arg == "--save")
      script.Save = true;
    else if (arg.size() > 2 && arg.compare(0, 2, "--") == 0)
      throw std::invalid_argument(base::FormatText(kUnknownOption, {arg}));
    else
      rest.push_back(arg);
  }
  return rest;
}

void TickItems(TFormShowAllSwf& form, const std::string& spec) {
  FlashItems& items = form.Logic().Items();
  auto tick = [&items](int index) {
    if (auto* box = dynamic_cast<QCheckBox*>(items.Items(index).CheckBox)) box->setChecked(true);
  };
  if (spec == "all") {
    for (std::size_t k = 0; k < items.Count(); ++k) tick(static_cast<int>(k));
    return;
  }
  std::size_t start = 0;
  while (start <= spec.size()) {
    const std::size_t comma = std::min(spec.find(',', start), spec.size());
    const std::string part = spec.substr(start, comma - start);
    if (part.empty() || part.size() > 6 ||
        part.find_first_not_of("0123456789") != std::string::npos)
      throw std::invalid_argument(base::FormatText(kBadItemList, {spec}));
    const int number = std::stoi(part);
    if (number < 1 || static_cast<std::size_t>(number) > items.Count())
      throw std::invalid_argument(base::FormatText(kNoSuchItem, {part}));
    tick(number - 1);
    start = comma + 1;
  }
}

bool SaveScreenshot(QWidget& widget, const std::string& path) {
  return widget.grab().save(QString::fromStdString(path), "PNG");
}

int RunWindowScript(TFormShowAllSwf& form, const TWindowScript& script, int waitMs) {
  if (!script.Tick.empty()) TickItems(form, script.Tick);
  if (!script.Unattended()) return form.ShowModal();
  form.show();
  bool screenshotWritten = true;
  if (!script.Screenshot.empty()) {
    auto loading = [&form] {
      for (int k = 0; TFlashPlayer* player = form.PlayerOf(k); ++k)
        if (player->Preview() == TFlashPlayer::TPreview::pvLoading) return true;
      return false;
    };
    const QDeadlineTimer deadline(waitMs);
    while (loading() && !deadline.hasExpired())
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::processEvents();
    screenshotWritten = SaveScreenshot(form, script.Screenshot);
  }
  // The picture is a by-product: a path that cannot be written is reported
  // once the movies are on their way, never instead of them.
  if (script.Save) form.btnSave->click();
  form.close();
  if (!screenshotWritten)
    throw std::runtime_error(base::FormatText(kCannotWriteScreenshot, {script.Screenshot}));
  return 0;
}

}  // namespace window
