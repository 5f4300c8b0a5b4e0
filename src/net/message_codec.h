// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every message as a value, and the one place that turns a value into its
// text and a received text into its value. Above this file nothing reads a
// board, a number or a field out of a message's text.

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "net/message_kinds.h"

namespace net {

// Kind 2: a whole board and the number of the move that made it.
struct PositionMessage {
  // The cell codes in the order they came (board::ReadPositionCodes): at
  // most 64; fewer reach only the cells they name.
  std::vector<int> cells;
  // "0,1,2" rather than "00,01,02": the form the sender wrote.
  bool digitForm = false;
  int32_t move = 0;
  bool operator==(const PositionMessage& o) const {
    return cells == o.cells && digitForm == o.digitForm && move == o.move;
  }
};

// Kind 3.
struct Acknowledgement {
  bool operator==(const Acknowledgement&) const { return true; }
};

// Kind 4, typed into the message line.
struct ChatMessage {
  QString text;
  bool operator==(const ChatMessage& o) const { return text == o.text; }
};

// Kind 6, a canned text or the strength declaration.
struct CannedMessage {
  QString text;
  bool operator==(const CannedMessage& o) const { return text == o.text; }
};

// Kind 5; this program always sends the one fixed text.
struct Resignation {
  QString text = QString::fromUtf16(kResignMessage + kKindPrefixUnits);
  bool operator==(const Resignation& o) const { return text == o.text; }
};

// Kind 7; this program always sends "PASS".
struct PassMessage {
  QString text = QString::fromUtf16(kPassMessage + kKindPrefixUnits);
  bool operator==(const PassMessage& o) const { return text == o.text; }
};

// What a copy of this program says of its game in a greeting or a word.
struct Standing {
  QString id;  // 1 to 16 lower-case hex digits
  int32_t move = 0;
  // 64 cell codes, in the order the receiver reads them.
  std::vector<int> cells;
  bool toMove = false;
  // The sender's own clock, then its opponent's, in seconds; a clock that
  // does not read as a count is 0.
  std::array<int64_t, 2> clocks{0, 0};
  bool over = false;
  int32_t unacknowledged = 0;  // the sender's last unacknowledged move, 0 when none
  bool operator==(const Standing& o) const {
    return id == o.id && move == o.move && cells == o.cells && toMove == o.toMove &&
           clocks == o.clocks && over == o.over && unacknowledged == o.unacknowledged;
  }
};

enum class ExtensionVerb { Hello, State, Ask, Answer, Reset, Differ };

// Kind 1, the talk between two copies of this program; which fields a verb
// carries is written at the top of message_codec.cpp.
struct ExtensionMessage {
  ExtensionVerb verb = ExtensionVerb::Differ;
  Standing standing;   // hello, state
  QString reason;      // state: why this game goes on
  int32_t heard = 0;   // hello, state
  int32_t request = 0; // ask, answer, reset
  bool yes = false;    // answer
  QString gameId;      // reset
  bool operator==(const ExtensionMessage& o) const {
    return verb == o.verb && standing == o.standing && reason == o.reason && heard == o.heard &&
           request == o.request && yes == o.yes && gameId == o.gameId;
  }
};

// A kind-1 message of ours whose end has not come yet: its rest follows.
struct ExtensionStart {
  bool operator==(const ExtensionStart&) const { return true; }
};

using Message = std::variant<PositionMessage, Acknowledgement, ChatMessage, CannedMessage,
                             Resignation, PassMessage, ExtensionMessage>;

// What a received text is: a message, the start of one, or nothing to act on.
using Decoded = std::optional<std::variant<Message, ExtensionStart>>;

QString Encode(const Message& message);
// The board field of a position as Encode writes it.
std::string BoardText(const PositionMessage& position);

Decoded Decode(const QString& text);
// The value of a whole message; nullopt for a start or a refusal.
std::optional<Message> DecodeMessage(const QString& text);

// Where "SEND_OK" stands in the payload of `text`, counted from 1; 0 when
// it is not there. The peer answers every message for which this is 0.
int32_t SendOkPosition(const QString& text);

// What this program makes as a game identifier.
bool IsGameId(const QString& id);

}  // namespace net
