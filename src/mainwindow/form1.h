// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window: its controls and menus, start-up and shutdown; the board
// area draws itself (BoardView). The game's sockets report to the game itself.

#include <QMainWindow>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "board/board.h"
#include "board/rule.h"
#include "engine/position.h"
#include "game/game.h"
#include "mainwindow/board_view.h"
#include "mainwindow/board_widget.h"
#include "mainwindow/chat_history.h"
#include "mainwindow/help_window.h"
#include "mainwindow/view_options.h"
#include "platform/sound_commands.h"
#include "records/form2.h"
#include "records/side_windows.h"

class QSettings;

namespace mainwindow {

// How a copy of the game meets the desktop; tests replace the modal boxes.
struct Form1Options {
  QString programDir;  // empty: the executable's directory
  std::function<void(const QString& text)> messageBox;
  std::function<QString(const QString& prompt)> inputBox;
  // Shows a side window modally; tests replace it to drive the window.
  std::function<void(QDialog& dialog)> showModal;
  // Where the move sound is played; empty for the real audio output.
  platform::SoundCommands::OutputFactory soundOutputs;
  // The short beep of a refused drop; empty: the desktop's own.
  std::function<void()> beep;
  // A question with the given buttons, answered with one of them; empty: a
  // real box. A question the peer raised gets its answer from it once the
  // events go on, as from a player.
  std::function<QMessageBox::StandardButton(const QString& text,
                                            QMessageBox::StandardButtons buttons)>
      question;
  // The file the 表示 menu's choices are kept in; empty: the desktop's usual
  // place for the player's settings.
  QString settingsFile;
};

// Seconds as a clock text, "1h02m03s".
QString Jikan(int32_t seconds);

// The window of one copy of the game: it creates the game, shows what the
// game tells its view, does the sound and boxes the game asks of its host,
// hands the board area the drawing, and turns each of its controls into one
// of the game's commands (form1_menus.cpp), a drop on the board among them.
// The playback viewer steps through the game's position.
class Form1 : public QMainWindow,
              public game::GameHost,
              public game::GameView,
              public records::PlaybackHost,
              public BoardHost {
  // First, since the game is made from them and the rest is made after it.
  Form1Options options_;
  BoardWidget* client_;
  std::unique_ptr<game::Game> game_;

 public:
  explicit Form1(Form1Options options = {});
  ~Form1() override;

  // Releases every surface, socket and sound device; safe to call again.
  void FileExit();

  // The game this window shows; tests set up and read its state through it.
  game::Game& game() { return *game_; }

  // A modal box asking for a line of text; empty when cancelled. The window
  // asks it for the name of a copy of the record.
  QString InputBox(const QString& prompt);

  // The board area; the drawing tests and the drag benchmark read its
  // picture through its view's queries.
  const BoardWidget& Board() const { return *client_; }

  // What the window keeps to itself, read-only: what the sound, a side
  // window and the 表示 menu leave behind.
  struct Internals {
    const platform::SoundCommands& sound;
    int32_t mnuFlag;
    const records::SideWindowState& sideWindows;
    const ViewOptions& view;
  };
  Internals internals() const { return {Sound, MnuFlag, SideWindows, View}; }

  // The back surface's pixels, writable, a write counting as a change of the
  // whole surface: the tests of what reaches the window put pixels in that
  // no drawing call reported and see that the next copy carries them.
  QImage& WritableBackImage() { return client_->View().Back().Image(); }

  // Draws the whole picture anew for a screen of another device pixel ratio:
  // background, board, tray and, once they have been shown, the clocks.
  // Public for the scaled-window test alone: the offscreen platform has one
  // screen, so the move to another that repaints the window cannot be made.
  void DrawAtRatio(double ratio);

 protected:
  void closeEvent(QCloseEvent* e) override;
  void changeEvent(QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  // game::GameHost: the game tells the window and asks it through its interface.
  void BoardChanged(const board::Board& position) override { DrawPosition(position); }
  void OwnStoneChanged(board::Colour mine) override { DrawTrayKoma(mine); }
  void StonePlaced() override { 駒音(); }
  void ShowBoard() override { PresentBackSurface(); }
  void RedrawAll() override { InvalidateClient(); }
  void SetWindowTitle(const QString& title) override;
  void Alert() override { FlashWindow(); }
  void MessageBox(const QString& text) override;
  bool AskYesNo(const QString& question) override;
  void Ask(game::PeerQuestion kind, const QString& question,
           std::function<void(bool yes)> answered) override;
  void CloseQuestion(game::PeerQuestion kind) override;
  // records::PlaybackHost: the viewer's step, which the game shows.
  void ShowPosition(const std::string& line) override;
  void ShowSquareNames(std::optional<analysis::Orientation> orientation) override;
  void ShowSideToMove(analysis::Side side) override;
  // Also the viewer's: the whole client area is painted anew.
  void InvalidateClient() override;

  // The board area's picture: the board of `board` and the tray's stone
  // drawn into it, the picture copied onto the window, the taskbar flash.
  void DrawPosition(const board::Board& board);
  void DrawTrayKoma(board::Colour mine);
  void PresentBackSurface();
  void FlashWindow();
  // The viewer's side to move at the position it shows, while it is open:
  // its dots are that side's.
  std::optional<analysis::Side> viewerSide_;
  // The naming of the board's edges: the viewer's, else the game's when asked for.
  std::optional<analysis::Orientation> WantedSquareNames();
  std::optional<analysis::Orientation> viewerNames_;
  void ShowModal(QDialog& dialog);
  // The side windows' way to the boxes above and to ShowModal.
  records::SideWindowHost SideHost();

  void 駒音();
  // The two clock texts as the counters stand.
  void DrawClockTexts();
  // The same, and onto the window.
  void ShowClocks();
  // A control turned off hands the focus it has to the board, where the
  // player left the keyboard, and not to the next control in the chain (the
  // address box, whose text Qt would select).
  void EnableKeepingFocus(QWidget* control, bool on);

  // BoardHost: what the board area draws and where its drops go.
  const board::Board& BoardNow() const override { return game_->Ban().board; }
  bool BoardReady() const override { return game_->State().BanReady; }
  BoardMarks MenuMarks() override;
  std::optional<board::StoneCounts> MenuCounts() override;
  std::optional<analysis::Orientation> MenuSquareNames() override { return WantedSquareNames(); }
  bool AnimatesFlips() const override { return View.flips; }
  board::Colour TrayColour() const override { return game_->State().MyColour; }
  bool MayPickUp() const override;
  game::MoveCheck DropOn(board::CellPoint cell) override { return game_->PlayStone(cell); }
  void DropRefused(game::Refusal why) override;
  void RedrawGame() override;
  void RedrawClocks() override;

  bool ClocksDrawn = false;
  int32_t MnuFlag = 0;
  // What the viewer, chooser and memo pad keep from one opening to the next.
  records::SideWindowState SideWindows;

  // Controls and menus. Each carries its member's name as its objectName, an
  // element of an array its name and index, "mnuSrtrong[2]": tests find them
  // with findChild, as they would find any widget.
  QPushButton* Command1 = nullptr;
  QComboBox* Combo1 = nullptr;
  QTimer* Timer1 = nullptr;
  QPushButton* Command5 = nullptr;
  QLineEdit* Text2 = nullptr;
  QLineEdit* Text1 = nullptr;

  QMenu* mnuFile = nullptr;
  QAction* nmuFileOpen = nullptr;
  QAction* mnuSave = nullptr;
  QAction* mnuVSave = nullptr;
  QMenu* mnuStrong = nullptr;
  std::array<QAction*, game::kStrengthItems> mnuSrtrong{};
  QAction* mnuInit = nullptr;
  QAction* mnuUndo = nullptr;  // 取り消し: against the computer only
  QAction* mnuEnd = nullptr;
  QAction* mnuServer = nullptr;
  QAction* mnuClient = nullptr;
  QAction* mnuClose = nullptr;
  // コンピュータと対局: who moves first, then the level that starts the game.
  QMenu* mnuComputer = nullptr;
  QAction* mnuFirst = nullptr;
  QAction* mnuSecond = nullptr;
  std::array<QAction*, 6> mnuLevel{};
  QMenu* mnuTEnd = nullptr;
  QAction* mnuToryou = nullptr;
  QMenu* mnuM = nullptr;
  std::array<QAction*, 3> mnuAis{};
  std::array<QAction*, 5> mnuCom{};
  QMenu* mnuKao = nullptr;  // the one element, index 1, of its menu array
  std::array<QAction*, 7> mnuKaomoji{};
  QMenu* mnuKifu = nullptr;
  QAction* mnuPlay = nullptr;
  QAction* mnuExport = nullptr;  // "書き出し(&E)...": a record's moves as a transcript
  QMenu* mnuView = nullptr;
  QAction* mnuHints = nullptr;
  QAction* mnuCounts = nullptr;
  QAction* mnuLastMove = nullptr;
  QAction* mnuSound = nullptr;
  QAction* mnuBestMove = nullptr;  // 最善手を表示: never against a person
  QAction* mnuSquareNames = nullptr;  // 座標を表示
  QAction* mnuFlips = nullptr;  // 石を返す動き
  QAction* mnuHistory = nullptr;  // 会話の履歴: the talk and notices so far
  ChatHistory History;
  QMenu* mnuHelp = nullptr;
  QAction* mnuHowTo = nullptr;  // 遊び方: how to play, from the text beside the program
  HelpWindow Help;
  QAction* mnuV = nullptr;

  ViewOptions View;

  platform::SoundCommands Sound;

  // game::GameView: the game speaks to the window only through these.
  void SetStatusText(const QString& text) override;
  void SetMessageLine(const QString& text) override;
  void GrowMessageLine(const QString& whole, bool inLine) override;
  // The message line's part of showing `text`.
  void ShowInMessageLine(const QString& text);
  void NoteSent(const QString& text) override;
  void ClearMessageLine() override;
  QString MessageLine() const override;
  void SetServerList(const QStringList& items) override;
  void SetFoundServers(const QStringList& items) override;
  void SetStatusToolTip(const QString& text) override;
  void PassAllowed(bool allowed) override;
  void SendAllowed(bool allowed) override;
  void ConnectAllowed(bool canConnect) override;
  void ComputerLevelAllowed(bool allowed) override;
  void CannedTextsOpen() override;
  void ResignAllowed(bool allowed) override;
  void StrengthOpen() override;
  void StrengthOffered(int level) override;
  bool HasDeclared(int level) const override;
  void StrengthDeclared(int level) override;
  void RecordingStarted() override;
  void ClockStarted() override;
  void ClockStopped() override;
  void TakeBackAllowed(bool allowed) override;


  // Submenus that only hold items.
  QMenu* mnuConnect = nullptr;
  QMenu* mnuAisatsu = nullptr;
  QMenu* mnuComment = nullptr;

  void BuildControls();
  void BuildMenus();
  void ConnectMenus();
  void FormLoad();
  void mnuV_Click();
  void mnuEnd_Click();
  void mnuPlay_Click();
  void PlaceBeside(QWidget& side) const;
  void mnuExport_Click();
  void nmuFileOpen_Click();
  void OnStateRequested(Qt::WindowState state);
  void ConnectViewMenu();
  void SaveView();
  // 最善手を表示 on and open as the game allows it, off and closed otherwise.
  void AllowBestMove(bool allowed);
  void BackToNormalState();

  QString programDir_;
  // Whether the native window's upper size bound is lifted while a maximized
  // state asked of the desktop is being undone (see OnStateRequested).
  bool sizeBoundLifted_ = false;
  bool stateWatched_ = false;
  std::unique_ptr<QSettings> settings_;
  // The game in which the message line last said why a drop was refused:
  // once in each game.
  std::optional<int32_t> dropHintedIn_;
  // The peer's questions open now, one of each kind, and how many of each
  // have been asked: an answer meant for one closed since finds the count
  // changed.
  std::array<QPointer<QMessageBox>, 2> peerQuestions_{};
  std::array<int, 2> peerQuestionsAsked_{};
};

}  // namespace mainwindow
