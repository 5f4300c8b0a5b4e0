// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The stream one player receives in a game played out between two copies,
// and what that player does after each send of the other: the other copy
// (black) greets, moves, chats, passes once and resigns; the receiver
// (white) moves, answers by chat and passes once. Made by playing the game
// on two boards, as the two copies would.

#include <QString>
#include <QStringList>
#include <optional>

#include "board/rule.h"
#include "board/piece_names.h"
#include "board/position_text.h"
#include "boards.h"
#include "net/message_framer.h"
#include "net/message_kinds.h"

namespace nettest {

// What the receiver does once a send has been taken.
enum class Reply { None, Move, Pass, Chat };

struct PeerSend {
  QString text;  // one message, or several sent back to back
  Reply reply = Reply::None;
  board::CellPoint cell{};  // where the receiver's stone goes, for Reply::Move
};

struct PlayedStream {
  QList<PeerSend> sends;
  // Every position the receiver takes: "move: board", the board in normal
  // order as the receiver then holds it.
  QStringList positions;
  // The texts the message line shows, in order.
  QStringList lines;
  int answers = 0;  // acknowledgements the receiver sends
  bool ok = true;   // false when a player had no legal move for the script

  QByteArray Bytes() const {
    QByteArray bytes;
    for (const PeerSend& s : sends) bytes += net::EncodeUtf16Le(s.text);
    return bytes;
  }
};

// The chat the receiver types in answer to the other's.
inline QString ReceiversChat() { return QString::fromUtf8("こちらこそ"); }

inline PlayedStream PlayedGame() {
  constexpr int kMoves = 12;
  constexpr int kBlackPass = 5;
  constexpr int kWhitePass = 8;
  const QString ack = QString::fromUtf16(net::kAckMessage);
  const QString pass = QString::fromUtf16(net::kPassMessage);
  const QString resign = QString::fromUtf16(net::kResignMessage);
  const QString greeting = QString::fromUtf8("宜しくお願いします。");
  const QString chat = QString::fromUtf8("今日は: よろしく");

  board::Board black = board::Board::Initial(), white = board::Board::Initial();
  // Each copy reads what the other sends in normal order.
  const auto take = [](board::Board& to, const board::Board& from) {
    to = *board::ReadPosition(board::WriteHexPairs(from, true), to);
  };
  // The move the scripted player makes, made on `p`; nullopt when none is legal.
  const auto play = [](board::Board& p, const std::string& koma) {
    const std::optional<board::CellPoint> cell = LegalMove(p, QString::fromStdString(koma));
    if (cell) p = *board::Play(p, *board::ColourOfPiece(koma), *cell);
    return cell;
  };

  PlayedStream s;
  s.sends.append({"SYOUGI_MSG6:" + greeting});
  s.lines << greeting;
  ++s.answers;
  for (int move = 1; move <= kMoves; move += 2) {
    if (move != kBlackPass && !play(black, board::kBlack)) s.ok = false;
    QString text = "SYOUGI_MSG2:" + QString::fromStdString(board::WriteHexPairs(black, true)) + ": " +
                   QString::number(move);
    if (move == kBlackPass) {
      text += pass;
      s.lines << "PASS";
      ++s.answers;
    }
    take(white, black);
    s.positions << QString::number(move) + ": " + QString::fromStdString(board::WriteHexPairs(white, false));
    ++s.answers;
    const int next = move + 1;
    const Reply reply = next > kMoves ? Reply::None : next == kWhitePass ? Reply::Pass : Reply::Move;
    PeerSend send{text, reply};
    if (reply == Reply::Move) {
      const std::optional<board::CellPoint> cell = play(white, board::kWhite);
      if (!cell) s.ok = false;
      send.cell = cell.value_or(board::CellPoint{});
    }
    s.sends.append(send);
    if (reply == Reply::None) break;
    take(black, white);
    // The other copy answers the position, and the pass notice after it.
    s.sends.append({ack});
    if (reply == Reply::Pass) s.sends.append({ack});
    if (move == 3) {
      s.sends.append({"SYOUGI_MSG4:" + chat, Reply::Chat});
      s.lines << chat.section(':', 0, 0);
      ++s.answers;
      s.sends.append({ack});  // which frees the receiver to move again
    }
  }
  s.sends.append({resign});
  s.lines << resign.mid(12);
  ++s.answers;
  return s;
}

}  // namespace nettest
