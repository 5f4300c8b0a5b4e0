// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window: its controls and menus, start-up and shutdown, and the
// window procedure through which paint, size, mouse and key messages of the
// client area reach it. The game's sockets report to the game itself.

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

#include "board/position.h"
#include "engine/position.h"
#include "game/background_search.h"
#include "game/game.h"
#include "mainwindow/board_renderer.h"
#include "mainwindow/chat_history.h"
#include "mainwindow/help_window.h"
#include "mainwindow/drag_state.h"
#include "mainwindow/flip_animation.h"
#include "mainwindow/view_options.h"
#include "platform/client_window.h"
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

// The cell, column digit then row digit, under a point of the client area;
// empty off the board.
QString PointToCell(const StoneMetrics& m, QPoint p);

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
  platform::ClientWindow* client_;
  std::unique_ptr<game::Game> game_;

 public:
  explicit Form1(Form1Options options = {});
  ~Form1() override;

  // Releases every surface, socket and sound device; safe to call again.
  void FileExit();
  intptr_t BanWndProc(platform::ClientWindow* hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam);

  // The game this window shows; tests set up and read its state through it.
  game::Game& game() { return *game_; }

  // A modal box asking for a line of text; empty when cancelled. The window
  // asks it for the name of a copy of the record.
  QString InputBox(const QString& prompt);

  // What the window keeps to itself, read-only. The drawing tests and the
  // drag benchmark need it: they compare pixels no screen shows (the back
  // surface during a drag, the clean copy, the sprite strip) and read what a
  // paint, a drag, a key or a side window leaves behind.
  struct Internals {
    const BoardRenderer& render;
    const DragState& drag;
    QPoint mousePt;
    bool backSaved;
    QRect clientRect;
    bool painted;
    // The client window while the window procedure is hooked to it; null
    // once the window has been released.
    const platform::ClientWindow* banHwnd;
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
    return {Render,     DragInfo,    MousePt,      BackSaved, ClientRect, Painted, BanHwnd,
            CursorCell, CursorShown, Sound,        MnuFlag,   SideWindows, View,
            Flips};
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
  // game::GameHost: the game asks the window for these through its interface.
  void DrawPosition(const board::Position& position) override;
  void DrawTrayKoma(const QString& myKoma) override;
  void PlayMoveSound() override { 駒音(); }
  void PresentBackSurface() override;
  void InvalidateClient() override;
  void SetWindowTitle(const QString& title) override;
  void FlashWindow() override;
  void MessageBox(const QString& text) override;
  bool AskYesNo(const QString& question) override;
  void Ask(game::PeerQuestion kind, const QString& question,
           std::function<void(bool yes)> answered) override;
  void CloseQuestion(game::PeerQuestion kind) override;
  // records::PlaybackHost: the viewer's step, which the game shows.
  void ShowPosition(const std::string& line) override;
  void ShowSquareNames(std::optional<analysis::Orientation> orientation) override;
  void ShowSideToMove(analysis::Side side) override;
  // The viewer's side to move at the position it shows, while it is open:
  // its dots are that side's.
  std::optional<analysis::Side> viewerSide_;
  // The naming of the board's edges: the viewer's, else the game's when asked for.
  std::optional<analysis::Orientation> WantedSquareNames();
  std::optional<analysis::Orientation> viewerNames_;
  analysis::Orientation liveNames_ = 0;
  void ShowModal(QDialog& dialog);
  // The side windows' way to the boxes above and to ShowModal.
  records::SideWindowHost SideHost();

  void 駒音();
  void Timer1_Timer();
  // The two clock texts as the counters stand.
  void DrawClockTexts();
  // The same, and onto the window.
  void ShowClocks();
  // A control turned off hands the focus it has to the board, where the
  // player left the keyboard, and not to the next control in the chain (the
  // address box, whose text Qt would select).
  void EnableKeepingFocus(QWidget* control, bool on);

  // The stone drag: the pointer's stone drawn at a point, and the cell under a point.
  void DragKoma(platform::ClientWindow* hwnd, const QString& name, QPoint point);
  QString PointToCell(QPoint point) const { return mainwindow::PointToCell(Render.Metrics, point); }

  platform::Surface& Back() { return Render.Surfaces[BackSurface]; }

  // Drawing.
  BoardRenderer Render;
  // The stones the last move turned over, while they are shown turning.
  FlipAnimation Flips{this, [this] { ShowFlipFrame(); }};
  // The turning stones' frame as it stands, drawn and shown at once.
  void ShowFlipFrame();
  // The stones turning shown in their new colours at once.
  void FinishFlips();
  DragState DragInfo;
  QPoint MousePt;
  bool BackSaved = false;
  platform::ClientWindow* BanHwnd = nullptr;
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
  void SetFoundServers(const QStringList& items) override;
  void SetStatusToolTip(const QString& text) override;
  void EnablePass(bool on) override;
  void EnableSend(bool on) override;
  void SetConnectionMenus(bool canConnect) override;
  void EnableComputerLevels(bool on) override;
  void EnableMessageMenu() override;
  void EnableResign(bool on) override;
  void EnableStrengthMenu() override;
  void ResetStrengthItem(int index) override;
  bool StrengthChosen(int index) const override;
  void ChooseStrength(int index) override;
  void ShowRecordingOn() override;
  void StartClock() override;
  void StopClock() override;
  void EnableTakeBack(bool on) override;

  void HookBanWindow(platform::ClientWindow* hwnd);
  void UnhookBanWindow(platform::ClientWindow* hwnd);
  // Mouse handling of the stone drag.
  void OnLButtonDown(platform::ClientWindow* hwnd, intptr_t lParam);
  void OnMouseMove(platform::ClientWindow* hwnd, intptr_t lParam);
  void OnLButtonUp(platform::ClientWindow* hwnd, intptr_t lParam);
  void DragCancel(platform::ClientWindow* hwnd);
  // Puts the clean copy taken at the start of the drag back into the back surface.
  void RestoreCleanCopy();
  // Keys reaching the board while it has the keyboard: the cell cursor.
  void OnKeyDown(platform::ClientWindow* hwnd, uintptr_t key);
  // The pass button: the game's pass, which asks first when a stone could
  // still be dropped.
  void Command1_Click();
  // The record's copy under a name the player types.
  void mnuSave_Click();
  // The marks of the 表示 menu and the cell cursor, brought in line with the
  // game; true when the back surface changed.
  bool UpdateMarks();

  // Submenus that only hold items.
  QMenu* mnuConnect = nullptr;
  QMenu* mnuAisatsu = nullptr;
  QMenu* mnuComment = nullptr;

  void BuildControls();
  void BuildMenus();
  void ConnectMenus();
  void FormLoad();
  void OnSize(platform::ClientWindow* hwnd);
  void OnPaint(platform::ClientWindow* hwnd);
  void mnuV_Click();
  void mnuEnd_Click();
  void mnuPlay_Click();
  void PlaceBeside(QWidget& side) const;
  void mnuExport_Click();
  void nmuFileOpen_Click();
  void OnStateRequested(Qt::WindowState state);
  void ConnectViewMenu();
  void SaveView();
  // `bestBoard`: what FollowBestMove gave for the board as it stands.
  BoardMarks WantedMarks(const std::optional<engine::Position>& bestBoard) const;
  // The best move may be shown: never while a person is the opponent, or
  // being waited for.
  bool BestMoveAllowed() const;
  void AllowBestMove(bool allowed);
  // The board, as the engine sees it, whose best move the mark is wanted
  // for: the player's to move, with a stone to play, the item on.
  std::optional<engine::Position> BestMoveBoard() const;
  // Starts the search of the best move for that board when it is not known
  // yet, and cancels one no longer wanted; the board, as BestMoveBoard.
  std::optional<engine::Position> FollowBestMove();
  void RedrawBoardFromCells();
  // The drop of the local stone on a cell, by drag, click or key: checked,
  // sent, shown and heard; refused with the game's reason, nothing changed.
  game::MoveCheck DropOnCell(platform::ClientWindow* hwnd, board::CellPoint cell);
  // The beep and, once a game, the reason in the message line.
  void RefuseDrop(game::Refusal why);
  // A stone may be taken now: what the tray's pick-up asks the game.
  bool MayPickUp() const;
  void BackToNormalState();

  platform::ClientWindow* hookedWindow_ = nullptr;
  QString programDir_;
  platform::WindowProc PrevWndProc;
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
  // The boards the last move is read from, a takeback's included.
  LastMoveTrail lastMoves_;
  // The cell of the last stone placed on the board shown, by either side.
  std::optional<board::CellPoint> LastMove;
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
  // The best move's search, the position it was asked for and, once it has
  // answered, that position's best move.
  game::BackgroundSearch bestSearch_{18};
  std::optional<engine::Position> bestAsked_;
  std::optional<engine::Position> bestFor_;
  std::optional<board::CellPoint> bestCell_;
};

}  // namespace mainwindow
