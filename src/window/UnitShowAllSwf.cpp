// The Flash list window in Qt Widgets: design values, commands, error boundary,
// right-button hook and the refresh endpoint.
#include "window/UnitShowAllSwf.h"

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSocketNotifier>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <exception>
#include <stdexcept>

#include "companion/CompanionLink.h"
#include "platform/WindowMessages.h"
#include "scan/UrlHelper.h"
#include "window/CjkFont.h"
#include "window/FlashPlayer.h"
#include "window/QtDesktop.h"
#include "window/QtTreeImages.h"
#include "window/WindowClass.h"

namespace window {

namespace {

// Builds the modal window that lists a page's Flash movies in a grid beside a category tree, and
// acts as the view for two logic objects. Clicks and menu actions go through RunCommand to logic_
// or treeLogic_, which can call back into the window through the interfaces it implements. URLs
// arrive by SetUrls, wait in a hidden list and are handed over by BuildFlashItems. Refresh
// messages reach logic_.WndProc through an endpoint watched by a socket notifier. The constructor
// creates the controls before FormCreate hooks up events, and FormDestroy undoes those hooks
// before the members die.
constexpr int kClientWidth = 571;
constexpr int kClientHeight = 384;
constexpr int kSplitWidth = 549;
constexpr int kSplitHeight = 305;
constexpr int kSplitterWidth = 5;

// A check box of the grid, readable by the window logic. A caption longer than
// the box shows as much as fits and ends in "…" (never a cut glyph); the whole
// caption stays in Caption() and the tooltip.
class TPreviewCheckBox : public QCheckBox, public ICheckBox {
 public:
  TPreviewCheckBox(const QString& caption, QWidget* parent)
      : QCheckBox(caption, parent), caption_(caption) {
    setToolTip(caption);
  }
  bool Checked() const override { return isChecked(); }
  const QString& Caption() const { return caption_; }

 protected:
  // Elides from caption_ and not from the current text, so a box that grows gets its full caption
  // back.
  void resizeEvent(QResizeEvent* event) override {
    QCheckBox::resizeEvent(event);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    const QRect label = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this);
    setText(fontMetrics().elidedText(caption_, Qt::ElideRight, std::max(0, label.width())));
  }

 private:
  QString caption_;
};

// A separator line along the bottom edge, or a lowered frame.
class TBevel : public QFrame {
 public:
  TBevel(bool bottomLine, QWidget* parent) : QFrame(parent), bottomLine_(bottomLine) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QColor dark = palette().color(QPalette::Dark);
    const QColor light = palette().color(QPalette::Light);
    if (bottomLine_) {
      p.setPen(dark);
      p.drawLine(0, height() - 2, width() - 1, height() - 2);
      p.setPen(light);
      p.drawLine(0, height() - 1, width() - 1, height() - 1);
    } else {
      p.setPen(dark);
      p.drawLine(0, 0, width() - 1, 0);
      p.drawLine(0, 0, 0, height() - 1);
      // Light is drawn last and so owns the two corners it shares with the dark lines.
      p.setPen(light);
      p.drawLine(0, height() - 1, width() - 1, height() - 1);
      p.drawLine(width() - 1, 0, width() - 1, height() - 1);
    }
  }

 private:
  bool bottomLine_;
};

// The bar between grid and tree; dragging it moves the border.
class TSplitterBar : public QWidget {
 public:
  TSplitterBar(std::function<void(int)> moved, QWidget* parent)
      : QWidget(parent), moved_(std::move(moved)) {
    setCursor(Qt::SizeHorCursor);
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) grabX_ = event->position().toPoint().x();
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    // The event position is relative to the bar, which itself moves during the drag, so x() is
    // added to get back to parent coordinates. With the bar at 300, grabbed at 2 and the pointer
    // at 12, the new left edge is 310.
    if (event->buttons() & Qt::LeftButton) moved_(x() + event->position().toPoint().x() - grabX_);
  }

 private:
  std::function<void(int)> moved_;
  int grabX_ = 0;
};

// Checks the two mandatory ports inside the initialiser list, before logic_ dereferences them; for
// this, services_ has to be declared ahead of logic_.
const TFormShowAllSwfServices& RequireServices(const TFormShowAllSwfServices& services) {
  if (services.Desktop == nullptr || services.Companion == nullptr)
    throw std::invalid_argument("TFormShowAllSwf needs a desktop and a companion port");
  return services;
}

}  // namespace

TFormShowAllSwf::TFormShowAllSwf(const TFormShowAllSwfServices& services, QWidget* parent)
    : QDialog(parent),
      services_(RequireServices(services)),
      logic_(*this, *services_.Desktop, *services_.Companion,
             services_.FileName ? services_.FileName : FileNameFunction([](const std::string& url) {
               return scan::TUrlHelper::GetFileName(url);
             })),
      windowUtil_(services_.WindowUtil ? services_.WindowUtil : &ownWindowUtil_) {
  // Fonts and translations are installed before the first control is built, and FormCreate comes
  // last because it uses the controls.
  InstallFontSubstitutions();
  InstallQtTranslations();
  network_ = new QNetworkAccessManager(this);
  CreateControls();
  FormCreate();
}

// Runs while the members and child widgets still exist; Qt deletes the children only afterwards,
// in the base class destructor.
TFormShowAllSwf::~TFormShowAllSwf() {
  FormDestroy();
}

void TFormShowAllSwf::CreateControls() {
  setObjectName("FormShowAllSwf");
  SetWindowClassName(this, kFormWindowClass);
  setWindowTitle(QStringLiteral("保存此页面中的 Flashes"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(kClientWidth, kClientHeight);
  setFont(WindowFont());
  setModal(true);

  pnlSplit = new QFrame(this);
  pnlSplit->setObjectName("pnlSplit");
  pnlSplit->setGeometry(6, 7, kSplitWidth, kSplitHeight);

  scrbFlashList = new QScrollArea(pnlSplit);
  scrbFlashList->setObjectName("scrbFlashList");
  scrbFlashList->setWidgetResizable(false);
  scrbFlashList->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  scrbFlashList->verticalScrollBar()->setSingleStep(6);
  // Created without a parent because setWidget below takes ownership.
  pnlContainer = new QWidget;
  pnlContainer->setObjectName("pnlContainer");
  pnlContainer->setContextMenuPolicy(Qt::CustomContextMenu);
  scrbFlashList->setWidget(pnlContainer);

  spl1 = new TSplitterBar([this](int x) { LayoutSplit(x); }, pnlSplit);
  spl1->setObjectName("spl1");

  // Filled before treeView_ and CreateFixedNodes, since the view keeps a reference to this vector
  // and the nodes take their icons from it.
  imgltreeview = MakeTreeImages();
  setWindowIcon(imgltreeview[kImageRoot]);
  tvwclass = new QTreeWidget(pnlSplit);
  tvwclass->setObjectName("tvwclass");
  tvwclass->setHeaderHidden(true);
  tvwclass->setIndentation(19);
  tvwclass->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tvwclass->setSelectionMode(QAbstractItemView::SingleSelection);
  tvwclass->setIconSize(QSize(16, 16));
  tvwclass->setContextMenuPolicy(Qt::CustomContextMenu);
  {
    // The selection stays visible while another control has the focus.
    QPalette palette = tvwclass->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    tvwclass->setPalette(palette);
  }
  treeView_ = std::make_unique<QtTreeView>(*tvwclass, imgltreeview);
  // Without a category store treeLogic_ stays null; the tree then keeps its fixed nodes and the
  // two tree menu commands do nothing.
  if (services_.Categories)
    treeLogic_ = std::make_unique<TCategoryTreeLogic>(
        *treeView_, *services_.Categories, *services_.Desktop, static_cast<IRefreshPort&>(*this),
        static_cast<ICategoryEditorLauncher&>(*this));
  // Any mouse button selects the node under the pointer.
  tvwclass->viewport()->installEventFilter(this);
  CreateFixedNodes();
  LayoutSplit(kScrollBoxDesignWidth);

  Bevel1 = new TBevel(true, this);
  Bevel1->setObjectName("Bevel1");
  Bevel1->setGeometry(8, 320, 545, 10);
  Bevel2 = new TBevel(false, this);
  Bevel2->setObjectName("Bevel2");
  Bevel2->setGeometry(8, 344, 395, 26);
  lblStatus = new QLabel(this);
  lblStatus->setObjectName("lblStatus");
  lblStatus->move(18, 351);

  btnSave = new QPushButton(QStringLiteral("保存(&S)"), this);
  btnSave->setObjectName("btnSave");
  btnSave->setGeometry(416, 344, 67, 25);
  btnSave->setEnabled(false);
  btnClose = new QPushButton(QStringLiteral("关闭(&C)"), this);
  btnClose->setObjectName("btnClose");
  btnClose->setGeometry(488, 344, 67, 25);
  // QDialog makes push buttons auto-default; switching that off keeps Enter from pressing Save or
  // Close.
  for (QPushButton* button : {btnSave, btnClose}) {
    button->setAutoDefault(false);
    button->setDefault(false);
  }

  // Never shown; it only stores the URLs between SetUrls and BuildFlashItems.
  lsb_FlashsInWeb = new QListWidget(this);
  lsb_FlashsInWeb->setObjectName("lsb_FlashsInWeb");
  lsb_FlashsInWeb->hide();

  poptreeview = new QMenu(this);
  poptreeview->setObjectName("poptreeview");
  AddaCategoryMenu = poptreeview->addAction(QStringLiteral("添加新类别(&A)"));
  AddaCategoryMenu->setObjectName("AddaCategoryMenu");
  DeleteCategoryMenu =
      poptreeview->addAction(imgltreeview[kImageDelete], QStringLiteral("删除此类别(&D)"));
  DeleteCategoryMenu->setObjectName("DeleteCategoryMenu");

  popFlashList = new QMenu(this);
  popFlashList->setObjectName("popFlashList");
  CopyUrl1 = popFlashList->addAction(QStringLiteral("复制 &Url"));
  CopyUrl1->setObjectName("CopyUrl1");
  N1 = popFlashList->addSeparator();
  N1->setObjectName("N1");
  Openthisflashindefaultplayer1 =
      popFlashList->addAction(QStringLiteral("用默认浏览器打开此 &Flash"));
  Openthisflashindefaultplayer1->setObjectName("Openthisflashindefaultplayer1");
  OpenthisflashinInternetExplorer1 =
      popFlashList->addAction(QStringLiteral("用 &Internet Explorer 打开此 Flash"));
  OpenthisflashinInternetExplorer1->setObjectName("OpenthisflashinInternetExplorer1");

  connect(btnSave, &QPushButton::clicked, this,
          [this] { RunCommand([this] { logic_.btnSaveClick(); }); });
  connect(btnClose, &QPushButton::clicked, this,
          [this] { RunCommand([this] { logic_.btnCloseClick(); }); });
  BindCommand(AddaCategoryMenu, [this] {
    if (treeLogic_) treeLogic_->AddaCategoryMenuClick();
  });
  BindCommand(DeleteCategoryMenu, [this] {
    if (treeLogic_) treeLogic_->DeleteCategoryMenuClick();
  });
  BindCommand(CopyUrl1, [this] { logic_.CopyUrl1Click(); });
  BindCommand(Openthisflashindefaultplayer1,
              [this] { logic_.Openthisflashindefaultplayer1Click(); });
  BindCommand(OpenthisflashinInternetExplorer1,
              [this] { logic_.OpenthisflashinInternetExplorer1Click(); });
  connect(pnlContainer, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { PopupFlashList(pnlContainer->mapToGlobal(pos)); });
  // An item view reports this position in viewport coordinates, so the viewport does the mapping,
  // not the widget.
  connect(tvwclass, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    poptreeview->popup(tvwclass->viewport()->mapToGlobal(pos));
  });
}

void TFormShowAllSwf::CreateFixedNodes() {
  auto node = [this](QTreeWidgetItem* parent, const char* text, int image, int data) {
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tvwclass);
    item->setText(0, QString::fromUtf8(text));
    item->setIcon(0, imgltreeview[static_cast<std::size_t>(image)]);
    item->setData(0, kNodeDataRole, data);
    return item;
  };
  // The ids 1, 2 and 3 are the reserved categories that ReloadCategoryTree sets again; the root
  // and the samples carry 0.
  QTreeWidgetItem* root = node(nullptr, "Moviro", kImageRoot, 0);
  node(root, "Downloading", kImageDownloading, 1);
  QTreeWidgetItem* downloaded = node(root, "Downloaded", kImageDownloaded, 2);
  // Design-time samples; the first fill from the database replaces them.
  for (const char* sample : {"Mtv", "Games", "Fun"}) node(downloaded, sample, kImageCategory, 0);
  node(root, "Deleted", kImageDeleted, 3);
  tvwclass->expandAll();
}

// Single place that divides pnlSplit, used at start, by the splitter and by SetScrollBoxWidth. At
// the upper limit 549 - 5 - 20 = 524 the bar covers x 524 to 528 and the tree gets 20 pixels from
// 529.
void TFormShowAllSwf::LayoutSplit(int scrollWidth) {
  // The tree keeps at least a sliver; the grid keeps at least one column.
  scrollWidth = std::clamp(scrollWidth, kCellPitchX, kSplitWidth - kSplitterWidth - 20);
  scrbFlashList->setGeometry(0, 0, scrollWidth, kSplitHeight);
  spl1->setGeometry(scrollWidth, 0, kSplitterWidth, kSplitHeight);
  tvwclass->setGeometry(scrollWidth + kSplitterWidth, 0, kSplitWidth - scrollWidth - kSplitterWidth,
                        kSplitHeight);
}

void TFormShowAllSwf::FormCreate() {
  ReloadCategoryTree();
  pnlContainer->setGeometry(0, 0, 0, 0);
  OpenRefreshEndpoint();
  // Filtering on the application lets eventFilter see presses on widgets such as the movie
  // players, which the right-button check needs, and not just those on the tree.
  qApp->installEventFilter(this);
  hooked_ = true;
  if (QTreeWidgetItem* node = NodeAtOverallPosition(2)) tvwclass->setCurrentItem(node);
}

void TFormShowAllSwf::FormDestroy() {
  if (hooked_) qApp->removeEventFilter(this);
  hooked_ = false;
  // The notifier goes before the endpoint because it watches the endpoint's descriptor, which must
  // not be closed under it.
  delete notifier_;
  notifier_ = nullptr;
  endpoint_.reset();
  logic_.Items().Clear();
}

void TFormShowAllSwf::OpenRefreshEndpoint() {
  if (services_.Messages == nullptr) return;
  // The message number is set before the endpoint opens, so logic_ can recognise the first refresh
  // that arrives.
  logic_.SetRefreshMessage(companion::RegisterRefreshMessage(*services_.Messages));
  // Message handling runs through RunCommand, so a standard exception ends in ShowError and does
  // not escape into the message dispatcher. Capturing message by reference is enough, since the
  // command has run by the time RunCommand returns.
  endpoint_ = services_.Messages->OpenWindow(
      kFormWindowClass, [this](const platform::WindowMessage& message) {
        // The normal handling of these messages is nothing; then the refresh rule.
        RunCommand([this, &message] { logic_.WndProc(message.Msg); });
        return platform::LRESULT{0};
      });
  // Without an endpoint (the platform said why) the window still works; it
  // only misses refreshes.
  if (endpoint_ && endpoint_->Fd() >= 0) {
    // The notifier turns incoming data on the descriptor into DispatchMessages calls on the Qt
    // event loop; without it nothing here would wake up for messages.
    notifier_ = new QSocketNotifier(endpoint_->Fd(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { DispatchMessages(); });
  }
}

void TFormShowAllSwf::DispatchMessages() {
  if (endpoint_) endpoint_->DispatchPending();
}

void TFormShowAllSwf::SetUrls(const std::vector<std::string>& urls) {
  lsb_FlashsInWeb->clear();
  for (const auto& url : urls) lsb_FlashsInWeb->addItem(QString::fromStdString(url));
}

void TFormShowAllSwf::BuildFlashItems() {
  std::vector<std::string> urls;
  for (int i = 0; i < lsb_FlashsInWeb->count(); ++i)
    urls.push_back(lsb_FlashsInWeb->item(i)->text().toStdString());
  logic_.BuildFlashItems(urls);
}

int TFormShowAllSwf::ShowModal() {
  return exec();
}

void TFormShowAllSwf::ReloadCategoryTree() {
  ++reloadCount_;
  if (treeLogic_) {
    treeLogic_->ReloadCategoryTree();
    return;
  }
  // Without the collection database the design-time nodes stay; the fixed ones still carry
  // the reserved category ids.
  const std::pair<const char*, int> reserved[] = {
      {"downloading", 1}, {"downloaded", 2}, {"deleted", 3}};
  for (const auto& [name, data] : reserved)
    if (TTreeNode* node = FindNodeByName(*treeView_, name)) treeView_->SetData(node, data);
  if (TTreeNode* root = treeView_->FirstNode()) treeView_->ExpandAll(root);
}

QTreeWidgetItem* TFormShowAllSwf::NodeAtOverallPosition(int index) const {
  // The window:: prefix is needed: the member of the same name hides the free function inside this
  // class.
  return QtTreeView::Item(window::NodeAtOverallPosition(*treeView_, index));
}

void TFormShowAllSwf::PostRefresh() {
  if (services_.Messages) companion::PostRefresh(*services_.Messages);
}

// Requires services_.Categories. That holds when treeLogic_ makes the call, because it exists only
// with a category store.
void TFormShowAllSwf::ShowEditor(store::TCategoryObject& category, const std::string& mode) {
  windowUtil_->ShowEditor(TCategoryManage::Class(*services_.Categories, *services_.Desktop, this),
                          &category, mode);
}

store::TCategoryObject* TFormShowAllSwf::Result() const {
  return windowUtil_->Category;
}

// The boundary between Qt and the logic: an exception must not travel through Qt's event loop, so
// it is caught here and its text goes to the desktop port. Errors to be reported have to derive
// from std::exception.
void TFormShowAllSwf::RunCommand(const std::function<void()>& command) {
  try {
    command();
  } catch (const std::exception& error) {
    services_.Desktop->ShowError(error.what());
  }
}

void TFormShowAllSwf::BindCommand(QAction* action, std::function<void()> command) {
  // The command is moved into the slot, so it lives as long as the connection. The slot takes no
  // parameter and drops the checked flag of triggered.
  connect(action, &QAction::triggered, this,
          [this, command = std::move(command)] { RunCommand(command); });
}

// Index in creation order of the cells; null when negative or past the end. The sign is tested
// before the conversion to size_t, where -1 would become a huge number.
TFlashPlayer* TFormShowAllSwf::PlayerOf(int index) const {
  return index >= 0 && static_cast<std::size_t>(index) < players_.size()
             ? players_[static_cast<std::size_t>(index)]
             : nullptr;
}

void TFormShowAllSwf::PopupFlashList(const QPoint& globalPos) {
  // popup() returns at once and the chosen action runs later, so the click point is stored first,
  // in screen coordinates.
  logic_.SetPopupPoint({globalPos.x(), globalPos.y()});
  OpenthisflashinInternetExplorer1->setEnabled(logic_.CanOpenInInternetExplorer());
  popFlashList->popup(globalPos);
}

// Serves two jobs on one mouse press. A press on the tree's viewport selects a node and is not
// consumed there, so Qt still handles it; a right press on a widget whose class the logic accepts
// opens the movie menu and is consumed.
bool TFormShowAllSwf::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress && watched == tvwclass->viewport()) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    QTreeWidgetItem* item = tvwclass->itemAt(mouse->position().toPoint());
    if (treeLogic_) {
      treeLogic_->tvwclassMouseDown(QtTreeView::NodeOf(item));
    } else if (item && item != tvwclass->currentItem()) {
      tvwclass->setCurrentItem(item);
    }
  }
  // The application filter also sees objects that are not widgets, such as native window objects,
  // and those have to be skipped.
  if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::RightButton &&
        FlashListLogic::AppMessageWantsPopup(kWmRButtonDown, GetClassNameA(watched))) {
      PopupFlashList(mouse->globalPosition().toPoint());
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TFormShowAllSwf::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Centres only on the first show, so a later show keeps the place the user chose. frameGeometry
  // includes the title bar, which matches the corner that move() sets.
  if (!centred_) {
    centred_ = true;
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      QRect frame = frameGeometry();
      frame.moveCenter(screen->availableGeometry().center());
      move(frame.topLeft());
    }
  }
  if (windowState() & Qt::WindowMinimized) setWindowState(windowState() & ~Qt::WindowMinimized);
  if (HasWindowSystem()) {
    raise();
    activateWindow();
  }
}

void TFormShowAllSwf::keyPressEvent(QKeyEvent* event) {
  // The Esc key does not close this window.
  if (event->key() == Qt::Key_Escape) {
    // QDialog's own handler would call reject() for Esc; returning before it prevents that, and
    // accepting keeps the key from going on to the parent.
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TFormShowAllSwf::SetScrollBoxWidth(int width) {
  LayoutSplit(width);
}

TSize TFormShowAllSwf::ContainerSize() const {
  return {pnlContainer->width(), pnlContainer->height()};
}

void TFormShowAllSwf::SetContainerSize(TSize size) {
  pnlContainer->resize(size.Width, size.Height);
}

ICheckBox* TFormShowAllSwf::CreatePreviewCell(const TBounds& bounds, const std::string& hint,
                                              const std::string& caption,
                                              const std::string& movie) {
  // Owned by pnlContainer. Bounds are container coordinates, while the check box and the player
  // are placed relative to the cell.
  auto* cell = new QFrame(pnlContainer);
  cell->setFrameStyle(QFrame::Panel | QFrame::Raised);
  cell->setLineWidth(1);
  cell->setGeometry(bounds.Left, bounds.Top, bounds.Width, bounds.Height);
  cell->setToolTip(QString::fromStdString(hint));
  auto* box = new TPreviewCheckBox(QString::fromStdString(caption), cell);
  box->setGeometry(kCheckBoxBounds.Left, kCheckBoxBounds.Top, kCheckBoxBounds.Width,
                   kCheckBoxBounds.Height);
  auto* player = new TFlashPlayer(network_, cell);
  // Aligned to the top inside the panel's one-pixel border.
  player->setGeometry(1, 1, bounds.Width - 2, kPlayerHeight);
  player->SetMovie(QString::fromStdString(movie));
  // A borrowed pointer, owned by the cell; the order of these entries is the index PlayerOf uses.
  players_.push_back(player);
  // A child added to a parent that is already visible stays hidden until shown.
  cell->show();
  return box;
}

void TFormShowAllSwf::SetStatusText(const std::string& text) {
  lblStatus->setText(QString::fromStdString(text));
  // No layout manages the label, so it has to be resized to its new text by hand.
  lblStatus->adjustSize();
}

void TFormShowAllSwf::SetSaveEnabled(bool enabled) {
  btnSave->setEnabled(enabled);
}

// An empty result means no selection, which differs from 0, the value CreateFixedNodes gives the
// root.
std::optional<std::int32_t> TFormShowAllSwf::SelectedNodeData() const {
  const auto selected = tvwclass->selectedItems();
  if (selected.isEmpty()) return std::nullopt;
  return selected.first()->data(0, kNodeDataRole).toInt();
}

TPoint TFormShowAllSwf::ScreenToContainer(TPoint screen) const {
  const QPoint local = pnlContainer->mapFromGlobal(QPoint(screen.X, screen.Y));
  return {local.x(), local.y()};
}

void TFormShowAllSwf::CloseWindow() {
  // For a dialog this also ends the exec() started in ShowModal.
  close();
}

}  // namespace window
