// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/game_context.h"

#include <QRandomGenerator>

#include "net/messaging.h"
#include "records/kifu_file.h"

namespace game {

// Carries what the game has to say to its destination: a message to the local opponent if one is
// set, otherwise to the peer's messaging, and a position line to the record file.
QString NewGameId() {
  // Padded with zeros to a fixed width: 42 becomes 000000000000002a.
  return QStringLiteral("%1").arg(QRandomGenerator::global()->generate64(), 16, 16,
                                  QLatin1Char('0'));
}

void DrawBoard(GameContext& c) {
  c.host.BoardChanged(c.position.board);
  c.state.BanReady = true;
}

namespace {

void Deliver(GameContext& c, const net::Message& message) {
  if (c.opponent != nullptr) {
    c.opponent->Take(message);
  } else {
    c.messaging.Send(message);
  }
}

}  // namespace

void Send(GameContext& c, const net::Message& message) {
  c.state.OutMsg = net::Encode(message);
  Deliver(c, message);
}

void SendIfConnected(GameContext& c, const net::Message& message) {
  c.state.OutMsg = net::Encode(message);
  // Only the delivery depends on Connected, for the local opponent as well; OutMsg has changed
  // either way.
  if (c.state.Connected) Deliver(c, message);
}

void Record(GameContext& c, const std::string& line) {
  if (!c.state.KifuOn) return;
  c.record.AppendKifu(QString::fromLatin1(records::KifuFile::kRecordName),
                      QString::fromStdString(line));
}

}  // namespace game
