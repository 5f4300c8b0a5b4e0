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
      client_(new BoardWidget(this)),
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
  client_->Attach(*this);
  settings_ = ViewOptions::OpenSettings(options_.settingsFile);
  View = ViewOptions::Load(*settings_);
  BuildControls();
  BuildMenus();
  setFixedSize(sizeHint());

  ConnectMenus();
  game_->SetReach(game::MakeNetworkReach());
  // What the game tells has changed, shown.
  connect(game_.get(), &game::Game::changed, this, [this] { client_->View().Follow(); });
  connect(game_.get(), &game::Game::clocksChanged, this, [this] { ShowClocks(); });
  FormLoad();
  // The text boxes keep Ctrl+C and Ctrl+A for copying and selecting; the
  // window starts with the keyboard on the board, where the menus have them.
  client_->setFocus();
}

Form1::~Form1() { FileExit(); }

// The game starts with black on the tray, the initial position not yet read
// and the first move the local player's.
void Form1::FormLoad() {
  // The five surfaces live in the board area's renderer from here on,
  // without images until the board is first drawn.
  client_->View().LoadMetrics(QStringLiteral("bl1.bmp"));
  game_->Start();
  Command5->setEnabled(false);
  Command1->setEnabled(false);
  game_->ShowServerList(programDir_);
  Sound.Send(QStringLiteral("Open O.wav alias koma"));
}

void Form1::RedrawGame() {
  game_->ShowPosition(game_->Ban().text);
  DrawTrayKoma(game_->State().MyColour);
}

void Form1::RedrawClocks() {
  if (ClocksDrawn) DrawClockTexts();
}

void Form1::DrawAtRatio(double ratio) { client_->View().DrawAtRatio(ratio); }

void Form1::DrawPosition(const board::Board& board) { client_->View().DrawPosition(board); }

void Form1::DrawTrayKoma(board::Colour mine) { client_->View().DrawTrayKoma(mine); }

void Form1::ShowPosition(const std::string& line) { game_->ShowPosition(line); }

void Form1::PresentBackSurface() { client_->View().Present(); }

void Form1::InvalidateClient() { client_->View().Invalidate(); }

void Form1::SetWindowTitle(const QString& title) { setWindowTitle(title); }

void Form1::FlashWindow() { client_->View().Flash(); }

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
  client_->View().Release();
  // An answer now would reach a game whose surfaces and sockets are gone.
  CloseQuestion(game::PeerQuestion::NewGame);
  CloseQuestion(game::PeerQuestion::ChooseGame);
  game_->CloseSockets();
  Sound.Send(QStringLiteral("close all"));
  game_->Cleanup();
}

}  // namespace mainwindow
