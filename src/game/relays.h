// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Between the game's parts and the window that shows them: what the game
// keeps of what it has shown, so that it can answer the window's questions
// about it (the last move, whether a person is looked for) itself. Each
// passes everything on unchanged.

#include <optional>

#include "game/game_host.h"
#include "game/game_view.h"
#include "game/last_move.h"

namespace game {

// The boards shown, one after another: the last move is read from them.
class HostRelay : public GameHost {
 public:
  explicit HostRelay(GameHost& host) : host_(host) {}
  const std::optional<board::CellPoint>& LastMove() const { return lastMove_; }

  void BoardChanged(const board::Board& position) override {
    lastMove_ = trail_.Follow(position);
    host_.BoardChanged(position);
  }
  void OwnStoneChanged(board::Colour mine) override { host_.OwnStoneChanged(mine); }
  void StonePlaced() override { host_.StonePlaced(); }
  void ShowBoard() override { host_.ShowBoard(); }
  void RedrawAll() override { host_.RedrawAll(); }
  void SetWindowTitle(const QString& title) override { host_.SetWindowTitle(title); }
  void Alert() override { host_.Alert(); }
  void MessageBox(const QString& text) override { host_.MessageBox(text); }
  bool AskYesNo(const QString& question) override { return host_.AskYesNo(question); }
  void Ask(PeerQuestion kind, const QString& question,
           std::function<void(bool yes)> answered) override {
    host_.Ask(kind, question, std::move(answered));
  }
  void CloseQuestion(PeerQuestion kind) override { host_.CloseQuestion(kind); }

 private:
  GameHost& host_;
  LastMoveTrail trail_;
  std::optional<board::CellPoint> lastMove_;
};

// Whether a connection may be made: while no person is connected or waited for.
class ViewRelay : public GameView {
 public:
  explicit ViewRelay(GameView& view) : view_(view) {}
  bool CanConnect() const { return canConnect_; }

  void ConnectAllowed(bool canConnect) override {
    canConnect_ = canConnect;
    view_.ConnectAllowed(canConnect);
  }
  void SetStatusText(const QString& text) override { view_.SetStatusText(text); }
  void SetMessageLine(const QString& text) override { view_.SetMessageLine(text); }
  void GrowMessageLine(const QString& whole, bool inLine) override {
    view_.GrowMessageLine(whole, inLine);
  }
  void ClearMessageLine() override { view_.ClearMessageLine(); }
  void NoteSent(const QString& text) override { view_.NoteSent(text); }
  QString MessageLine() const override { return view_.MessageLine(); }
  void SetServerList(const QStringList& items) override { view_.SetServerList(items); }
  void SetFoundServers(const QStringList& items) override { view_.SetFoundServers(items); }
  void SetStatusToolTip(const QString& text) override { view_.SetStatusToolTip(text); }
  void PassAllowed(bool allowed) override { view_.PassAllowed(allowed); }
  void SendAllowed(bool allowed) override { view_.SendAllowed(allowed); }
  void ComputerLevelAllowed(bool allowed) override { view_.ComputerLevelAllowed(allowed); }
  void CannedTextsOpen() override { view_.CannedTextsOpen(); }
  void ResignAllowed(bool allowed) override { view_.ResignAllowed(allowed); }
  void StrengthOpen() override { view_.StrengthOpen(); }
  void StrengthOffered(int level) override { view_.StrengthOffered(level); }
  bool HasDeclared(int level) const override { return view_.HasDeclared(level); }
  void StrengthDeclared(int level) override { view_.StrengthDeclared(level); }
  void RecordingStarted() override { view_.RecordingStarted(); }
  void ClockStarted() override { view_.ClockStarted(); }
  void ClockStopped() override { view_.ClockStopped(); }
  void TakeBackAllowed(bool allowed) override { view_.TakeBackAllowed(allowed); }

 private:
  GameView& view_;
  bool canConnect_ = true;
};

}  // namespace game
