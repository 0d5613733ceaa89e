// The Flash list window: the preview grid of a page's movies with check boxes,
// the category tree, and Save, which hands the ticked movies to the companion
// application. Runs on the thread of the application's event loop.
#pragma once

#include <QDialog>
#include <QIcon>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "window/CategoryManageUnit.h"
#include "window/CategoryTree.h"
#include "window/FlashListLogic.h"
#include "window/FormServices.h"
#include "window/QtTreeView.h"

class QAction;
class QFrame;
class QLabel;
class QListWidget;
class QMenu;
class QNetworkAccessManager;
class QPushButton;
class QScrollArea;
class QSocketNotifier;
class QTreeWidget;
class QTreeWidgetItem;

namespace platform {
class WindowMessages;
class WindowEndpoint;
}  // namespace platform

namespace store {
class ICategorySource;
}

namespace window {

class TFlashPlayer;

class TFormShowAllSwf : public QDialog,
                        private IFlashListView,
                        private IRefreshPort,
                        private ICategoryEditorLauncher {
  Q_OBJECT

 public:
  // Runs FormCreate. The services must outlive the window.
  explicit TFormShowAllSwf(const TFormShowAllSwfServices& services, QWidget* parent = nullptr);
  // Runs FormDestroy.
  ~TFormShowAllSwf() override;

  // Replaces the content of lsb_FlashsInWeb.
  void SetUrls(const std::vector<std::string>& urls);
  // One item and one preview cell per line of lsb_FlashsInWeb.
  void BuildFlashItems();
  // Shows the window modally; returns when it is closed.
  int ShowModal();

  // The category tree's one loading point: refreshes the fixed nodes' data and
  // expands the tree from the root.
  void ReloadCategoryTree() override;
  int ReloadCount() const { return reloadCount_; }
  // The node at position index counting all nodes in display order, expanded or not.
  QTreeWidgetItem* NodeAtOverallPosition(int index) const;

  // Runs a window command; an error it raises is shown in a message box with
  // the error's text and the window stays open.
  void RunCommand(const std::function<void()>& command);
  // Runs command through RunCommand whenever action is triggered (the tree
  // commands are bound this way too).
  void BindCommand(QAction* action, std::function<void()> command);
  // Hands the refresh endpoint's waiting messages to WndProc (the event loop
  // does it by itself when the endpoint has a descriptor).
  void DispatchMessages();

  FlashListLogic& Logic() { return logic_; }
  // The category tree's commands; null without a category source.
  TCategoryTreeLogic* TreeLogic() { return treeLogic_.get(); }
  ITreeView& TreeView() { return *treeView_; }
  TWindowUtil& WindowUtil() { return *windowUtil_; }
  TFlashPlayer* PlayerOf(int index) const;
  // Pops up the movie menu at a screen point.
  void PopupFlashList(const QPoint& globalPos);
  std::int32_t GetSelectedCategoryId() const { return logic_.GetSelectedCategoryId(); }

  QFrame* pnlSplit;
  QScrollArea* scrbFlashList;
  QWidget* pnlContainer;
  QWidget* spl1;
  QTreeWidget* tvwclass;
  QFrame* Bevel1;
  QFrame* Bevel2;
  QLabel* lblStatus;
  QPushButton* btnSave;
  QPushButton* btnClose;
  QListWidget* lsb_FlashsInWeb;
  std::vector<QIcon> imgltreeview;
  QMenu* poptreeview;
  QAction* AddaCategoryMenu;
  QAction* DeleteCategoryMenu;
  QMenu* popFlashList;
  QAction* CopyUrl1;
  QAction* N1;
  QAction* Openthisflashindefaultplayer1;
  QAction* OpenthisflashinInternetExplorer1;

 protected:
  // AppMessage: takes a right-button press on a movie player and answers it with the movie menu.
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void CreateControls();
  void CreateFixedNodes();
  void LayoutSplit(int scrollWidth);
  void FormCreate();
  void FormDestroy();
  void OpenRefreshEndpoint();

  // IFlashListView
  void SetScrollBoxWidth(int width) override;
  TSize ContainerSize() const override;
  void SetContainerSize(TSize size) override;
  ICheckBox* CreatePreviewCell(const TBounds& bounds, const std::string& hint,
                               const std::string& caption, const std::string& movie) override;
  void SetStatusText(const std::string& text) override;
  void SetSaveEnabled(bool enabled) override;
  std::optional<std::int32_t> SelectedNodeData() const override;
  TPoint ScreenToContainer(TPoint screen) const override;
  void CloseWindow() override;
  // IRefreshPort
  void PostRefresh() override;
  // ICategoryEditorLauncher
  void ShowEditor(store::TCategoryObject& category, const std::string& mode) override;
  store::TCategoryObject* Result() const override;

  TFormShowAllSwfServices services_;
  FlashListLogic logic_;
  TWindowUtil ownWindowUtil_;
  TWindowUtil* windowUtil_;
  std::unique_ptr<QtTreeView> treeView_;
  std::unique_ptr<TCategoryTreeLogic> treeLogic_;
  QNetworkAccessManager* network_;
  std::vector<TFlashPlayer*> players_;
  std::unique_ptr<platform::WindowEndpoint> endpoint_;
  QSocketNotifier* notifier_ = nullptr;
  int reloadCount_ = 0;
  bool centred_ = false;
  bool hooked_ = false;
};

}  // namespace window
