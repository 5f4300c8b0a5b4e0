// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/form1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFont>
#include <QIcon>
#include <QInputDialog>
#include <QMessageBox>
#include <QResizeEvent>
#include <QSettings>
#include <QShowEvent>
#include <QTimer>
#include <QWindow>
#include <utility>

#include "game/reach.h"
#include "platform/program_title.h"

namespace mainwindow {

namespace {

// The states in which the desktop would give the window another size.
constexpr Qt::WindowStates kLargeStates = Qt::WindowMaximized | Qt::WindowFullScreen;

bool OnWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

void RegisterFontSubstitutes() {
  QFont::insertSubstitutions(QString::fromUtf8("ＭＳ 明朝"),
                             {QStringLiteral("IPAMincho"), QStringLiteral("Noto Serif CJK JP")});
}

QString ProgramDirOf(const Form1Options& options) {
  return options.programDir.isEmpty() ? QCoreApplication::applicationDirPath() : options.programDir;
}

}  // namespace

Form1::Form1(Form1Options options)
    : options_(std::move(options)),
      client_(new platform::ClientWindow(this)),
      game_(std::make_unique<game::Game>(*this, *this, ProgramDirOf(options_))),
      Sound({}, options_.soundOutputs),
      programDir_(ProgramDirOf(options_)) {
  RegisterFontSubstitutes();
  setWindowTitle(QString::fromUtf8(platform::kProgramTitle));
  setWindowIcon(QIcon(programDir_ + QStringLiteral("/myoruto.png")));
  setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
  client_->setFixedSize(511, 447);
  setCentralWidget(client_);
  BanHwnd = client_;
  settings_ = ViewOptions::OpenSettings(options_.settingsFile);
  View = ViewOptions::Load(*settings_);
  BuildControls();
  BuildMenus();
  setFixedSize(sizeHint());

  ConnectMenus();
  game_->SetReach(game::MakeNetworkReach());
  FormLoad();
  // The text boxes keep Ctrl+C and Ctrl+A for copying and selecting; the
  // window starts with the keyboard on the board, where the menus have them.
  client_->setFocus();
}

Form1::~Form1() { FileExit(); }

// The game starts with black on the tray, the initial position not yet read
// and the first move the local player's.
void Form1::FormLoad() {
  Render.LoadMetrics(QStringLiteral("bl1.bmp"));
  if (!hookedWindow_) HookBanWindow(BanHwnd);
  // The five surfaces live in Render from here on, without images until the
  // board is first drawn.
  game_->Start();
  Command5->setEnabled(false);
  Command1->setEnabled(false);
  game_->ShowServerList(programDir_);
  Sound.Send(QStringLiteral("Open O.wav alias koma"));
}

void Form1::HookBanWindow(platform::ClientWindow* hwnd) {
  PrevWndProc = hwnd->SetWindowProc(
      [this](platform::ClientWindow* h, uint32_t msg, uintptr_t w, intptr_t l) {
        return BanWndProc(h, msg, w, l);
      });
  hookedWindow_ = hwnd;
}

void Form1::UnhookBanWindow(platform::ClientWindow* hwnd) {
  hwnd->SetWindowProc(PrevWndProc);
  PrevWndProc = nullptr;
  hookedWindow_ = nullptr;
}

intptr_t Form1::BanWndProc(platform::ClientWindow* hwnd, uint32_t msg, uintptr_t wParam,
                           intptr_t lParam) {
  const intptr_t result = PrevWndProc ? PrevWndProc(hwnd, msg, wParam, lParam) : 0;
  switch (msg) {
    case platform::WM_SIZE:
      if (Painted) OnSize(hwnd);
      break;
    case platform::WM_PAINT:
      OnPaint(hwnd);
      break;
    case platform::WM_MOUSEMOVE:
      OnMouseMove(hwnd, lParam);
      break;
    case platform::WM_LBUTTONDOWN:
      OnLButtonDown(hwnd, lParam);
      break;
    case platform::WM_LBUTTONUP:
      OnLButtonUp(hwnd, lParam);
      break;
    case platform::WM_KEYDOWN:
      OnKeyDown(hwnd, wParam);
      break;
    default:
      break;
  }
  return result;
}

void Form1::OnSize(platform::ClientWindow* hwnd) {
  DragInfo.Placement = hwnd->GetWindowPlacement();
  const QRect normal = DragInfo.Placement.normalPosition;
  hwnd->MoveWindow(normal.left(), normal.top(), ClientRect.width(),
                   ClientRect.height() + platform::kNonClientHeight, true);
}

void Form1::OnPaint(platform::ClientWindow* hwnd) {
  if (!Painted) {
    ClientRect = hwnd->GetClientRect();
    Painted = true;
    // Drawn at the screen's own resolution from here on.
    Render.SetRatio(hwnd->devicePixelRatioF());
    const QRect pixels = Back().ToDevice(ClientRect);
    Back().CreateImage(pixels.width(), pixels.height());
    hwnd->MoveWindow(0, 0, ClientRect.width(), ClientRect.height() + platform::kNonClientHeight,
                     true);
    Render.ClearClient(Back(), ClientRect, 10);
    // The tray's stone too, should the position be no position.
    Render.LoadSprites();
    game_->ShowPosition(game_->Ban().BanString);
    DrawTrayKoma(game_->State().MyKoma);
  } else if (hwnd->devicePixelRatioF() != Render.Ratio()) {
    // Moved to a screen of another resolution, which repaints the window.
    DrawAtRatio(hwnd->devicePixelRatioF());
  }
  UpdateMarks();
  hwnd->BlitToWindow(Back(), 0, 0, ClientRect.width(), ClientRect.height(), 0, 0);
}

void Form1::DrawAtRatio(double ratio) {
  Render.SetRatio(ratio);
  const QRect pixels = Back().ToDevice(ClientRect);
  Back().CreateImage(pixels.width(), pixels.height());
  Render.ClearClient(Back(), ClientRect, 10);
  // The new picture holds no counts yet, whatever the old one showed.
  countsDrawn_.reset();
  Render.LoadSprites();
  // Read again, as every drawing of the board at a new size does: a text
  // the viewer left that is no position is told again, and nothing drawn.
  game_->ShowPosition(game_->Ban().BanString);
  DrawTrayKoma(game_->State().MyKoma);
  if (ClocksDrawn) DrawClockTexts();
  // A drag in progress takes its clean copy afresh, at the new size.
  BackSaved = false;
}

void Form1::DrawPosition(const board::Position& position) {
  Render.LoadSprites();
  const BoardCells cells = CellsOf(position);
  // Nothing turns under a stone being dragged: its clean copy would keep
  // the frame it was taken with.
  Flips.Follow(cells, View.flips && !DragInfo.Dragging);
  Render.SetTurning(Flips.Frame());
  Render.DrawBoard(Back(), cells);
  // The board is drawn afresh, without marks; the last move is read from
  // what changed since the board drawn before.
  marksDrawn_ = {};
  LastMove = lastMoves_.Follow(position.BanCells);
}

void Form1::DrawTrayKoma(const QString& myKoma) { Render.DrawTrayKoma(myKoma); }

void Form1::ShowPosition(const std::string& line) { game_->ShowPosition(line); }

void Form1::PresentBackSurface() {
  if (BanHwnd == nullptr || !Painted) return;
  UpdateMarks();
  BanHwnd->BlitToWindow(Back(), 0, 0, ClientRect.width(), ClientRect.height(), 0, 0);
}

void Form1::InvalidateClient() {
  if (BanHwnd != nullptr) BanHwnd->InvalidateRect(ClientRect, true);
}

void Form1::SetWindowTitle(const QString& title) { setWindowTitle(title); }

void Form1::FlashWindow() {
  if (BanHwnd != nullptr) BanHwnd->FlashWindow(5, 500);
}

void Form1::MessageBox(const QString& text) {
  if (options_.messageBox) {
    options_.messageBox(text);
    return;
  }
  QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(platform::kProgramTitle), text, QMessageBox::Ok, this);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

QString Form1::InputBox(const QString& prompt) {
  if (options_.inputBox) return options_.inputBox(prompt);
  bool ok = false;
  const QString answer =
      QInputDialog::getText(this, QString::fromUtf8(platform::kProgramTitle), prompt, QLineEdit::Normal, {}, &ok);
  return ok ? answer : QString();
}

bool Form1::AskYesNo(const QString& question) {
  const QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
  if (options_.question) return options_.question(question, buttons) == QMessageBox::Yes;
  QMessageBox box(QMessageBox::Question, QString::fromUtf8(platform::kProgramTitle), question, buttons, this);
  box.setTextFormat(Qt::PlainText);
  // The safer answer where a key press could be meant for the board.
  box.setDefaultButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

// Not modal, and no event loop of its own: the peer's messages, the clocks
// and the player's clicks go on while it is open, whatever the peer sends.
void Form1::Ask(game::PeerQuestion kind, const QString& question,
                std::function<void(bool yes)> answered) {
  CloseQuestion(kind);
  const auto k = static_cast<size_t>(kind);
  const int asked = peerQuestionsAsked_[k];
  const QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
  if (options_.question) {
    QTimer::singleShot(0, this, [this, k, asked, question, buttons, answered] {
      if (peerQuestionsAsked_[k] != asked) return;
      ++peerQuestionsAsked_[k];
      answered(options_.question(question, buttons) == QMessageBox::Yes);
    });
    return;
  }
  auto* box = new QMessageBox(QMessageBox::Question, QString::fromUtf8(platform::kProgramTitle), question,
                              buttons, this);
  box->setTextFormat(Qt::PlainText);
  box->setDefaultButton(QMessageBox::No);
  box->setWindowModality(Qt::NonModal);
  box->setAttribute(Qt::WA_DeleteOnClose);
  peerQuestions_[k] = box;
  connect(box, &QDialog::finished, this, [this, k, asked, box, answered] {
    if (peerQuestionsAsked_[k] != asked) return;
    ++peerQuestionsAsked_[k];
    peerQuestions_[k] = nullptr;
    answered(box->clickedButton() == box->button(QMessageBox::Yes));
  });
  box->show();
}

void Form1::CloseQuestion(game::PeerQuestion kind) {
  const auto k = static_cast<size_t>(kind);
  ++peerQuestionsAsked_[k];
  if (QMessageBox* box = std::exchange(peerQuestions_[k], nullptr)) box->close();
}

void Form1::ShowModal(QDialog& dialog) {
  if (options_.showModal) {
    options_.showModal(dialog);
    return;
  }
  dialog.exec();
}

void Form1::mnuV_Click() { MessageBox(QString::fromUtf8("ミョルト　Ver1.02")); }

void Form1::mnuEnd_Click() {
  FileExit();
  close();
}

void Form1::closeEvent(QCloseEvent* e) {
  FileExit();
  e->accept();
}

void Form1::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  if (!stateWatched_ && windowHandle() != nullptr) {
    stateWatched_ = true;
    connect(windowHandle(), &QWindow::windowStateChanged, this,
            [this](Qt::WindowState state) { OnStateRequested(state); });
  }
}

// A maximized or full-screen state, asked for by the program, the title bar
// or the desktop, is undone: the window keeps its fixed size. The undo waits
// for the event loop, since a request taken back before the desktop has
// answered it would not reach the desktop at all.
//
// A Wayland compositor disconnects a client whose maximized window does not
// fill exactly the size it configured, and Qt holds a fixed-size window at its
// bounds: a maximize ended the program. Qt's own title bar sends the request
// before any code of ours runs, so the native window's upper bound is lifted
// the moment the request is made; the window fills the maximized size for
// one frame and the bound returns with the fixed size (resizeEvent). A
// full-screen window may stay smaller than the screen and needs no lift.
void Form1::OnStateRequested(Qt::WindowState state) {
  if (!(state & kLargeStates)) return;
  if (state == Qt::WindowMaximized && !sizeBoundLifted_ && OnWayland()) {
    sizeBoundLifted_ = true;
    windowHandle()->setMaximumSize(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
  }
  QTimer::singleShot(0, this, [this] { BackToNormalState(); });
}

void Form1::changeEvent(QEvent* e) {
  QMainWindow::changeEvent(e);
  if (e->type() == QEvent::WindowStateChange && (windowState() & kLargeStates)) {
    QTimer::singleShot(0, this, [this] { BackToNormalState(); });
  }
}

// On Wayland asked of the native window alone: the widget's own restore
// would resize at once, before the desktop has left the maximized state, and
// the compositor takes that for a wrong maximized size; its answer brings the
// fixed size back. Elsewhere the widget's own state goes back with it (an X
// server without a window manager reports no state at all).
void Form1::BackToNormalState() {
  QWindow* native = windowHandle();
  if (native == nullptr) return;
  if ((windowState() & kLargeStates) && !OnWayland()) {
    setWindowState(windowState() & ~kLargeStates);
    return;
  }
  const Qt::WindowStates states = (native->windowStates() | windowState()) & ~Qt::WindowActive;
  if (states & kLargeStates) native->setWindowStates(states & ~kLargeStates);
}

// A window manager that maximizes a window against its size hints, or any
// other client, may resize it from outside: the fixed size comes back.
void Form1::resizeEvent(QResizeEvent* e) {
  QMainWindow::resizeEvent(e);
  if (windowState() & kLargeStates) return;
  if (sizeBoundLifted_) {
    if (size() != maximumSize()) return;
    sizeBoundLifted_ = false;
    windowHandle()->setMaximumSize(maximumSize());
    return;
  }
  if (isVisible() && minimumSize() == maximumSize() && size() != maximumSize()) {
    QTimer::singleShot(0, this, [this] {
      if (!(windowState() & kLargeStates) && size() != maximumSize()) resize(maximumSize());
    });
  }
}

void Form1::FileExit() {
  if (hookedWindow_ != nullptr) UnhookBanWindow(hookedWindow_);
  BanHwnd = nullptr;
  Flips.Finish();
  Render.ReleaseSurfaces();
  // An answer now would reach a game whose surfaces and sockets are gone.
  CloseQuestion(game::PeerQuestion::NewGame);
  CloseQuestion(game::PeerQuestion::ChooseGame);
  game_->CloseSockets();
  Sound.Send(QStringLiteral("close all"));
  game_->Cleanup();
}

}  // namespace mainwindow
