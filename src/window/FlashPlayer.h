// The movie preview control. Without a movie runtime it shows the movie's file
// name and what its header tells (kind, version, stage size, frame rate and
// frame count), read asynchronously on the window's event loop; no movie code
// is ever run.
#pragma once

#include <memory>

#include <QHostInfo>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include "window/SwfHeader.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace window {

class TFlashPlayer : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString Movie READ Movie WRITE SetMovie)

 public:
  enum class TPreview { pvNone, pvLoading, pvReady, pvFailed };

  // network may be shared by every player of a window; it must outlive the player.
  TFlashPlayer(QNetworkAccessManager* network, QWidget* parent);
  ~TFlashPlayer() override;

  QString Movie() const { return movie_; }
  // Sets the movie URL and starts reading its header for file:, http: and https: URLs.
  void SetMovie(const QString& url);

  TPreview Preview() const { return preview_; }
  const TSwfHeader& Header() const { return reader_ ? reader_->Header() : empty_; }
  // The lines the control shows below the file name.
  QStringList PreviewLines() const;

 signals:
  void PreviewChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  // Context menus of the player are the window's business (its right-button hook).
  void contextMenuEvent(QContextMenuEvent* event) override;

 private slots:
  void OnHostLookedUp(const QHostInfo& info);

 private:
  void StopTransfer();
  void Fetch(const QUrl& url);
  void OnReadyRead();
  void OnFinished();
  void Settle(TPreview preview);

  QNetworkAccessManager* network_;
  QPointer<QNetworkReply> reply_;
  int lookupId_ = -1;  // the host look-up in flight before a request, or -1
  QUrl pending_;       // what that look-up is for
  QString movie_;
  QString fileName_;
  TPreview preview_ = TPreview::pvNone;
  std::unique_ptr<SwfHeaderReader> reader_;
  qint64 received_ = 0;  // bytes of the current reply read so far
  TSwfHeader empty_;
};

}  // namespace window
