// Movie preview control: header read over Qt Network, drawn as a dark stage.
#include "window/FlashPlayer.h"

#include <QContextMenuEvent>
#include <QFileInfo>
#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QUrl>

#include "window/FlashListLogic.h"
#include "window/Messages.h"
#include "window/WindowClass.h"

namespace window {

TFlashPlayer::TFlashPlayer(QNetworkAccessManager* network, QWidget* parent)
    : QWidget(parent), network_(network) {
  SetWindowClassName(this, kFlashPlayerClassName);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

TFlashPlayer::~TFlashPlayer() {
  StopTransfer();
}

void TFlashPlayer::StopTransfer() {
  if (lookupId_ != -1) {
    QHostInfo::abortHostLookup(lookupId_);
    lookupId_ = -1;
  }
  if (reply_) {
    reply_->disconnect(this);
    reply_->abort();
    reply_->deleteLater();
  }
}

void TFlashPlayer::SetMovie(const QString& url) {
  StopTransfer();
  movie_ = url;
  const int slash = url.lastIndexOf('/');
  fileName_ = slash < 0 ? url : url.mid(slash + 1);
  reader_ = std::make_unique<SwfHeaderReader>();
  received_ = 0;
  const QUrl parsed(url);
  const QString scheme = parsed.scheme().toLower();
  if (network_ == nullptr || !parsed.isValid() ||
      (scheme != "file" && scheme != "http" && scheme != "https")) {
    Settle(TPreview::pvFailed);
    return;
  }
  // Opening a pipe or device would stall the window's event loop; only
  // ordinary files are read.
  if (scheme == "file" && !QFileInfo(parsed.toLocalFile()).isFile()) {
    Settle(TPreview::pvFailed);
    return;
  }
  preview_ = TPreview::pvLoading;
  update();
  if (scheme == "file") {
    Fetch(parsed);
    return;
  }
  // The host is looked up before the request is made: a request whose own
  // look-up is still running when the window closes makes the network layer
  // warn that it cannot report the look-up's failure. A finished look-up is
  // cached, so the request does not look the host up again.
  // (The slot is named rather than a closure: the network layer never frees
  // the closure of a look-up that is aborted or still running at exit.)
  pending_ = parsed;
  lookupId_ = QHostInfo::lookupHost(parsed.host(), this, SLOT(OnHostLookedUp(QHostInfo)));
}

void TFlashPlayer::OnHostLookedUp(const QHostInfo& info) {
  lookupId_ = -1;
  if (info.error() != QHostInfo::NoError) {
    Settle(TPreview::pvFailed);
    return;
  }
  Fetch(pending_);
}

void TFlashPlayer::Fetch(const QUrl& url) {
  reply_ = network_->get(QNetworkRequest(url));
  connect(reply_, &QNetworkReply::readyRead, this, &TFlashPlayer::OnReadyRead);
  connect(reply_, &QNetworkReply::finished, this, &TFlashPlayer::OnFinished);
}

void TFlashPlayer::OnReadyRead() {
  if (!reply_) return;
  const QByteArray bytes = reply_->readAll();
  received_ += bytes.size();
  const auto state = reader_->Feed(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  if (state == SwfHeaderReader::TState::stNeedMore) return;
  // The header is all we want: stop the transfer, unless all of it has come
  // already (aborting a reply the connection has let go of makes the network
  // layer warn that it cannot find the request).
  QNetworkReply* reply = reply_;
  reply->disconnect(this);
  const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
  if (reply->isFinished()) {
    reply->deleteLater();
  } else if (length.isValid() && received_ >= length.toLongLong()) {
    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
  } else {
    reply->abort();
    reply->deleteLater();
  }
  reply_ = nullptr;
  Settle(state == SwfHeaderReader::TState::stDone ? TPreview::pvReady : TPreview::pvFailed);
}

void TFlashPlayer::OnFinished() {
  if (!reply_) return;
  QNetworkReply* reply = reply_;
  reply_ = nullptr;
  reply->disconnect(this);
  reply->deleteLater();
  if (reply->error() != QNetworkReply::NoError) {
    Settle(TPreview::pvFailed);
    return;
  }
  const QByteArray rest = reply->readAll();
  reader_->Feed(rest.constData(), static_cast<std::size_t>(rest.size()));
  Settle(reader_->Finish() == SwfHeaderReader::TState::stDone ? TPreview::pvReady
                                                              : TPreview::pvFailed);
}

void TFlashPlayer::Settle(TPreview preview) {
  preview_ = preview;
  update();
  emit PreviewChanged();
}

QStringList TFlashPlayer::PreviewLines() const {
  auto text = [](std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
  };
  switch (preview_) {
    case TPreview::pvNone:
      return {};
    case TPreview::pvLoading:
      return {text(kPreviewLoading)};
    case TPreview::pvFailed:
      return {text(kNoPreview)};
    case TPreview::pvReady:
      break;
  }
  QStringList lines;
  for (const std::string& line : SwfPreviewLines(reader_->Header())) lines << text(line);
  return lines;
}

void TFlashPlayer::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(0x20, 0x24, 0x2c));
  p.setPen(QColor(0x58, 0x60, 0x70));
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  // A play mark above the texts, so the cell reads as a movie.
  const QPoint c(width() / 2, 44);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(0xc8, 0x3c, 0x28));
  p.setPen(Qt::NoPen);
  p.drawEllipse(c, 22, 22);
  p.setBrush(Qt::white);
  const QPointF tri[3] = {QPointF(c.x() - 7, c.y() - 11), QPointF(c.x() - 7, c.y() + 11),
                          QPointF(c.x() + 12, c.y())};
  p.drawPolygon(tri, 3);

  p.setPen(Qt::white);
  QFont bold = font();
  bold.setBold(true);
  p.setFont(bold);
  const QFontMetrics fm(bold);
  const QRect nameRect(6, 74, width() - 12, fm.height());
  p.drawText(nameRect, Qt::AlignHCenter | Qt::AlignVCenter,
             fm.elidedText(fileName_, Qt::ElideMiddle, nameRect.width()));
  p.setFont(font());
  p.setPen(QColor(0xc0, 0xc8, 0xd4));
  int y = nameRect.bottom() + 6;
  const QFontMetrics lm(font());
  for (const QString& line : PreviewLines()) {
    p.drawText(QRect(6, y, width() - 12, lm.height()), Qt::AlignHCenter | Qt::AlignVCenter, line);
    y += lm.height() + 2;
  }
}

void TFlashPlayer::contextMenuEvent(QContextMenuEvent* event) {
  event->accept();
}

}  // namespace window
