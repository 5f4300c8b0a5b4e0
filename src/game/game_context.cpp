// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/game_context.h"

#include "net/messaging.h"
#include "records/kifu_file.h"

namespace game {

void DrawBoard(GameContext& c) {
  c.host.DrawPosition(c.position);
  c.state.BanReady = true;
}

void Send(GameContext& c, const QString& message) {
  c.state.OutMsg = message;
  c.messaging.SendMsg(message);
}

void SendIfConnected(GameContext& c, const QString& message) {
  c.state.OutMsg = message;
  if (c.state.Connected) c.messaging.SendMsg(message);
}

void Record(GameContext& c, const std::string& line) {
  if (!c.state.KifuOn) return;
  c.record.AppendKifu(QString::fromLatin1(records::KifuFile::kRecordName),
                      QString::fromStdString(line));
}

}  // namespace game
