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

// The boards drawn, one after another: the last move is read from them.
class HostRelay : public GameHost {
 public:
  explicit HostRelay(GameHost& host) : host_(host) {}
  const std::optional<board::CellPoint>& LastMove() const { return lastMove_; }

  void DrawPosition(const board::Board& position) override {
    lastMove_ = trail_.Follow(position);
    host_.DrawPosition(position);
  }
  void DrawTrayKoma(const QString& myKoma) override { host_.DrawTrayKoma(myKoma); }
  void StonePlaced() override { host_.StonePlaced(); }
  void PresentBackSurface() override { host_.PresentBackSurface(); }
  void InvalidateClient() override { host_.InvalidateClient(); }
  void SetWindowTitle(const QString& title) override { host_.SetWindowTitle(title); }
  void FlashWindow() override { host_.FlashWindow(); }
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

// The connection menus: open while no person is connected or waited for.
class ViewRelay : public GameView {
 public:
  explicit ViewRelay(GameView& view) : view_(view) {}
  bool CanConnect() const { return canConnect_; }

  void SetConnectionMenus(bool canConnect) override {
    canConnect_ = canConnect;
    view_.SetConnectionMenus(canConnect);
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
  void EnablePass(bool on) override { view_.EnablePass(on); }
  void EnableSend(bool on) override { view_.EnableSend(on); }
  void EnableComputerLevels(bool on) override { view_.EnableComputerLevels(on); }
  void EnableMessageMenu() override { view_.EnableMessageMenu(); }
  void EnableResign(bool on) override { view_.EnableResign(on); }
  void EnableStrengthMenu() override { view_.EnableStrengthMenu(); }
  void ResetStrengthItem(int index) override { view_.ResetStrengthItem(index); }
  bool StrengthChosen(int index) const override { return view_.StrengthChosen(index); }
  void ChooseStrength(int index) override { view_.ChooseStrength(index); }
  void ShowRecordingOn() override { view_.ShowRecordingOn(); }
  void StartClock() override { view_.StartClock(); }
  void StopClock() override { view_.StopClock(); }
  void EnableTakeBack(bool on) override { view_.EnableTakeBack(on); }

 private:
  GameView& view_;
  bool canConnect_ = true;
};

}  // namespace game
