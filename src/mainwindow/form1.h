// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window: its controls and menus, start-up and shutdown, and the
// board area's paints, sizes, mouse and keys. The game's sockets report to
// the game itself.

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
#include "mainwindow/board_renderer.h"
#include "mainwindow/board_widget.h"
#include "mainwindow/chat_history.h"
#include "mainwindow/help_window.h"
#include "mainwindow/flip_animation.h"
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
// game tells its view, does the drawing, sound and boxes the game asks of
// its host, and turns each of its controls into one of the game's commands
// (form1_menus.cpp). The playback viewer steps through the game's position.
class Form1 : public QMainWindow,
              public game::GameHost,
              public game::GameView,
              public records::PlaybackHost {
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

  // What the window keeps to itself, read-only. The drawing tests and the
  // drag benchmark need it: they compare pixels no screen shows (the back
  // surface during a drag, the clean copy, the sprite strip) and read what a
  // paint, a key or a side window leaves behind.
  struct Internals {
    const BoardRenderer& render;
    QRect clientRect;
    bool painted;
    // The board area while its events reach the window; null once the
    // window has been released.
    const BoardWidget* banHwnd;
    board::CellPoint cursorCell;
    bool cursorShown;
    const platform::SoundCommands& sound;
    int32_t mnuFlag;
    const records::SideWindowState& sideWindows;
    const ViewOptions& view;
    const FlipAnimation& flips;
    const platform::Surface& back() const { return render.Surfaces[BackSurface]; }
  };
  Internals internals() const {
    return {Render, ClientRect, Painted, BanHwnd, CursorCell, CursorShown,
            Sound,  MnuFlag,    SideWindows, View, Flips};
  }

  // The back surface's pixels, writable, a write counting as a change of the
  // whole surface: the tests of what reaches the window put pixels in that
  // no drawing call reported and see that the next copy carries them.
  QImage& WritableBackImage() { return Back().Image(); }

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
  void OwnStoneChanged(const QString& myKoma) override { DrawTrayKoma(myKoma); }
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
  void DrawTrayKoma(const QString& myKoma);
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

  // The stone drag: the pointer's stone drawn at a point.
  void DragKoma(const QString& name, QPoint point);

  platform::Surface& Back() { return Render.Surfaces[BackSurface]; }

  // Drawing.
  BoardRenderer Render;
  // The stones the last move turned over, while they are shown turning.
  FlipAnimation Flips{this, [this] { ShowFlipFrame(); }};
  // The turning stones' frame as it stands, drawn and shown at once.
  void ShowFlipFrame();
  // The stones turning shown in their new colours at once.
  void FinishFlips();
  // The board area's, which outlives every use here.
  DragState& DragInfo = client_->Drag();
  BoardWidget* BanHwnd = nullptr;
  QRect ClientRect;
  bool Painted = false;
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
  // The keyboard's cell on the board; shown once a key has moved it.
  board::CellPoint CursorCell{3, 3};
  bool CursorShown = false;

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

  // The board area's events to the handlers below, and no longer.
  void HookBanWindow();
  void UnhookBanWindow();
  // Mouse handling of the stone drag, at points of the client area.
  void OnLButtonDown(QPoint point);
  void OnMouseMove(QPoint point);
  void OnLButtonUp(QPoint point);
  void DragCancel();
  // Puts the clean copy taken at the start of the drag back into the back surface.
  void RestoreCleanCopy();
  // Keys reaching the board while it has the keyboard: the cell cursor.
  void OnKeyDown(BoardKey key);
  // The marks of the 表示 menu and the cell cursor, brought in line with the
  // game; true when the back surface changed.
  bool UpdateMarks();
  // What the game said changed, shown: the marks brought in line, and the
  // picture onto the window when they moved.
  void FollowGame();

  // Submenus that only hold items.
  QMenu* mnuConnect = nullptr;
  QMenu* mnuAisatsu = nullptr;
  QMenu* mnuComment = nullptr;

  void BuildControls();
  void BuildMenus();
  void ConnectMenus();
  void FormLoad();
  void OnSize();
  void OnPaint();
  void mnuV_Click();
  void mnuEnd_Click();
  void mnuPlay_Click();
  void PlaceBeside(QWidget& side) const;
  void mnuExport_Click();
  void nmuFileOpen_Click();
  void OnStateRequested(Qt::WindowState state);
  void ConnectViewMenu();
  void SaveView();
  // `hint`: the best move the game knows for the board as it stands.
  BoardMarks WantedMarks(const std::optional<board::CellPoint>& hint) const;
  // 最善手を表示 on and open as the game allows it, off and closed otherwise.
  void AllowBestMove(bool allowed);
  void RedrawBoardFromCells();
  // The drop of the local stone on a cell, by drag, click or key: checked,
  // sent, shown and heard; refused with the game's reason, nothing changed.
  game::MoveCheck DropOnCell(board::CellPoint cell);
  // The beep and, once a game, the reason in the message line.
  void RefuseDrop(game::Refusal why);
  // A stone may be taken now: what the tray's pick-up asks the game.
  bool MayPickUp() const;
  void BackToNormalState();

  bool hooked_ = false;
  QString programDir_;
  // Whether the native window's upper size bound is lifted while a maximized
  // state asked of the desktop is being undone (see OnStateRequested).
  bool sizeBoundLifted_ = false;
  bool stateWatched_ = false;
  std::unique_ptr<QSettings> settings_;
  // What the back surface carries now: the marks on its board, the counts
  // beside it, and the board the last move was read from.
  BoardMarks marksDrawn_;
  std::optional<board::StoneCounts> countsDrawn_;
  BoardMarks marksSaved_;  // with the clean copy of a drag
  std::optional<board::StoneCounts> countsSaved_;
  // The game in which the message line last said why a drop was refused:
  // once in each game.
  std::optional<int32_t> dropHintedIn_;
  // A press on a board cell, not on the tray: a click drops there.
  std::optional<board::CellPoint> pressCell_;
  // The peer's questions open now, one of each kind, and how many of each
  // have been asked: an answer meant for one closed since finds the count
  // changed.
  std::array<QPointer<QMessageBox>, 2> peerQuestions_{};
  std::array<int, 2> peerQuestionsAsked_{};
};

}  // namespace mainwindow
