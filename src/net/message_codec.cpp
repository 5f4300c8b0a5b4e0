// SPDX-License-Identifier: GPL-3.0-or-later
// The grammar of every message. A text's kind is the first of the kind
// words "SYOUGI_MSG1" to "SYOUGI_MSG7", tried in that order, that stands
// anywhere in it; its fields are the text split at ":", field 1 the payload.
// So a text may carry anything before its kind word, and a payload ends at
// its first ":".
//
//   position   = *any "SYOUGI_MSG2:" board ":" number *(":" *any)
//     board    = [cell *("," cell)]   at most 64 cells that read as 0, 1 or 2
//                (board::ReadPositionCodes); written "00,01,02" (or, from a
//                peer, "0,1,2"), the sender's board in reversed order
//     number   = *" " 1*digit         below 2^31 - 1, so that one more fits
//   ack        = *any "SYOUGI_MSG3:" payload     written "SYOUGI_MSG3:SEND_OK"
//   chat       = *any "SYOUGI_MSG4:" payload
//   resign     = *any "SYOUGI_MSG5:" payload     written with its one text
//   canned     = *any "SYOUGI_MSG6:" payload
//   pass       = *any "SYOUGI_MSG7:" payload     written "SYOUGI_MSG7:PASS"
//   extension  = *any "SYOUGI_MSG1:" "my1" ";" verb *(";" key "=" value) ";."
//     verb     = "hello" | "state" | "ask" | "answer" | "reset" | "differ"
//     key      = 1*lower-case letter      value = *(letter | digit | "-")
//   hello    g=id n=move b=board t=turn c=clock "-" clock o=over u=move h=heard
//   state    the same, with r=reason before h ("a" the same game or both
//            fresh, "t" taken over, "c" chosen by the server's player, "d"
//            after a disagreement)
//   ask      q=request             answer   q=request a=1|0
//   reset    q=request g=id        differ   no fields
// id is 1 to 16 lower-case hex digits; board here is 64 digits without
// commas, in the order the receiver reads them; t, o and a are 1 or 0; the
// counts are digits only, and one that is missing or unreadable counts 0.
// A field may come in any order, a later one replaces an earlier one of the
// same key, and keys no verb knows are passed over. An extension payload
// holds no ":", ",", "SEND_OK" or kind word, so no dispatcher cuts it and
// no kind is mistaken; it is whole only with its ";.", so one the network
// cut is the start of a message whose rest follows.
//
// The peer answers every message with an acknowledgement except one of
// kinds 3 to 7 whose payload holds "SEND_OK".
#include "net/message_codec.h"

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <string>
#include <type_traits>

#include "board/position_text.h"

namespace net {

namespace {

const QString kTag = QStringLiteral("my1");
const QString kEnd = QStringLiteral(".");

const char* const kVerbs[] = {"hello", "state", "ask", "answer", "reset", "differ"};

QString VerbWord(ExtensionVerb verb) { return QLatin1String(kVerbs[static_cast<int>(verb)]); }

std::optional<ExtensionVerb> VerbOf(const QString& word) {
  for (size_t i = 0; i < std::size(kVerbs); ++i) {
    if (word == QLatin1String(kVerbs[i])) return static_cast<ExtensionVerb>(i);
  }
  return std::nullopt;
}

QString StandingFields(const ExtensionMessage& m) {
  const Standing& s = m.standing;
  QString board;
  for (const int code : s.cells) board += QLatin1Char(static_cast<char>('0' + code));
  QString fields = QStringLiteral(";g=%1;n=%2;b=%3;t=%4;c=%5-%6;o=%7;u=%8")
                       .arg(s.id)
                       .arg(s.move)
                       .arg(board)
                       .arg(s.toMove ? 1 : 0)
                       .arg(s.clocks[0])
                       .arg(s.clocks[1])
                       .arg(s.over ? 1 : 0)
                       .arg(s.unacknowledged);
  if (m.verb == ExtensionVerb::State) fields += QStringLiteral(";r=") + m.reason;
  return fields + QStringLiteral(";h=%1").arg(m.heard);
}

QString ExtensionFields(const ExtensionMessage& m) {
  switch (m.verb) {
    case ExtensionVerb::Hello:
    case ExtensionVerb::State:
      return StandingFields(m);
    case ExtensionVerb::Ask:
      return QStringLiteral(";q=%1").arg(m.request);
    case ExtensionVerb::Answer:
      return QStringLiteral(";q=%1;a=%2").arg(m.request).arg(m.yes ? 1 : 0);
    case ExtensionVerb::Reset:
      return QStringLiteral(";q=%1;g=%2").arg(m.request).arg(m.gameId);
    case ExtensionVerb::Differ:
      break;
  }
  return QString();
}

QString EncodeExtension(const ExtensionMessage& m) {
  return KindPrefix(MessageKind::Unused) + kTag + QLatin1Char(';') + VerbWord(m.verb) +
         ExtensionFields(m) + QLatin1Char(';') + kEnd;
}

using Fields = QHash<QString, QString>;

// A count: digits only, below the largest 32-bit number so that one more
// still fits.
std::optional<int32_t> Count(const Fields& fields, const char* key) {
  const QString text = fields.value(QString::fromLatin1(key));
  if (text.isEmpty() || text.front() == QLatin1Char(' ')) return std::nullopt;
  return ReadMoveNumber(text);
}

int32_t Number(const Fields& fields, const char* key) { return Count(fields, key).value_or(0); }

int64_t Seconds(const QString& text) {
  bool ok = false;
  const qlonglong seconds = text.toLongLong(&ok);
  return ok && seconds >= 0 ? seconds : 0;
}

std::optional<Standing> StandingOf(const Fields& fields) {
  Standing s;
  s.id = fields.value(QStringLiteral("g"));
  const std::optional<int32_t> move = Count(fields, "n");
  if (!IsGameId(s.id) || !move) return std::nullopt;
  s.move = *move;
  const QString board = fields.value(QStringLiteral("b"));
  if (board.size() != 64) return std::nullopt;
  for (const QChar c : board) {
    if (c < QLatin1Char('0') || c > QLatin1Char('2')) return std::nullopt;
    s.cells.push_back(c.unicode() - '0');
  }
  s.toMove = Number(fields, "t") != 0;
  const QStringList clocks = fields.value(QStringLiteral("c")).split(QLatin1Char('-'));
  if (clocks.size() == 2) s.clocks = {Seconds(clocks[0]), Seconds(clocks[1])};
  s.over = Number(fields, "o") != 0;
  s.unacknowledged = Number(fields, "u");
  return s;
}

std::optional<ExtensionMessage> ParseExtension(const QString& payload) {
  const QStringList parts = payload.split(QLatin1Char(';'));
  if (parts.size() < 3 || parts.front() != kTag || parts.back() != kEnd) return std::nullopt;
  const std::optional<ExtensionVerb> verb = VerbOf(parts[1]);
  if (!verb) return std::nullopt;
  Fields fields;
  for (qsizetype i = 2; i + 1 < parts.size(); ++i) {
    const qsizetype eq = parts[i].indexOf(QLatin1Char('='));
    if (eq > 0) fields.insert(parts[i].left(eq), parts[i].mid(eq + 1));
  }
  ExtensionMessage m;
  m.verb = *verb;
  switch (m.verb) {
    case ExtensionVerb::Hello:
    case ExtensionVerb::State: {
      const std::optional<Standing> standing = StandingOf(fields);
      if (!standing) return std::nullopt;
      m.standing = *standing;
      m.heard = Number(fields, "h");
      if (m.verb == ExtensionVerb::State) m.reason = fields.value(QStringLiteral("r"));
      break;
    }
    case ExtensionVerb::Reset:
      m.gameId = fields.value(QStringLiteral("g"));
      if (!IsGameId(m.gameId)) return std::nullopt;
      m.request = Number(fields, "q");
      break;
    case ExtensionVerb::Answer:
      m.yes = Number(fields, "a") != 0;
      m.request = Number(fields, "q");
      break;
    case ExtensionVerb::Ask:
      m.request = Number(fields, "q");
      break;
    case ExtensionVerb::Differ:
      break;
  }
  return m;
}

Decoded DecodeExtension(const QString& text) {
  const QString word = KindPrefix(MessageKind::Unused);
  const qsizetype at = text.indexOf(word);
  // The kind word without its colon is no extension of ours.
  if (at < 0) return std::nullopt;
  const QString payload = text.mid(at + word.size());
  const QString tag = kTag + QLatin1Char(';');
  // A foreign text that holds the kind word: nothing to wait for.
  if (!payload.startsWith(tag) && !tag.startsWith(payload)) return std::nullopt;
  if (!payload.endsWith(QLatin1Char(';') + kEnd)) return ExtensionStart{};
  std::optional<ExtensionMessage> m = ParseExtension(payload);
  if (!m) return std::nullopt;
  return Message(std::move(*m));
}

// Field `n` of the text split at ":", as QString::split gives it, without
// the split: a position's board is read on every move.
std::optional<QStringView> FieldOf(QStringView text, int n) {
  qsizetype from = 0;
  for (int i = 0; i < n; ++i) {
    const qsizetype colon = text.indexOf(QLatin1Char(':'), from);
    if (colon < 0) return std::nullopt;
    from = colon + 1;
  }
  const qsizetype end = text.indexOf(QLatin1Char(':'), from);
  return text.mid(from, end < 0 ? -1 : end - from);
}

// The board field as the reader of position texts takes it, in UTF-8.
std::string Utf8Of(QStringView field) {
  std::string bytes;
  bytes.reserve(static_cast<size_t>(field.size()));
  for (const QChar c : field) {
    if (c.unicode() >= 0x80) return field.toString().toStdString();
    bytes += static_cast<char>(c.unicode());
  }
  return bytes;
}

// Every element between the commas one character long.
bool InDigitForm(QStringView board) {
  qsizetype length = 0;
  for (const QChar c : board) {
    if (c == QLatin1Char(',')) {
      if (length != 1) return false;
      length = 0;
    } else {
      ++length;
    }
  }
  return length == 1;
}

Decoded DecodePosition(QStringView text) {
  const std::optional<QStringView> board = FieldOf(text, 1);
  const std::optional<QStringView> move = FieldOf(text, 2);
  if (!board || !move) return std::nullopt;
  const std::optional<int32_t> number = ReadMoveNumber(*move);
  if (!number) return std::nullopt;
  std::optional<std::vector<int>> cells = board::ReadPositionCodes(Utf8Of(*board));
  if (!cells) return std::nullopt;
  PositionMessage p;
  p.cells = std::move(*cells);
  p.digitForm = !p.cells.empty() && InDigitForm(*board);
  p.move = *number;
  return Message(std::move(p));
}

template <class... F>
struct Overload : F... {
  using F::operator()...;
};
template <class... F>
Overload(F...) -> Overload<F...>;

}  // namespace

bool IsGameId(const QString& id) {
  if (id.isEmpty() || id.size() > 16) return false;
  return std::all_of(id.begin(), id.end(), [](QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
  });
}

std::string BoardText(const PositionMessage& position) {
  // Written in place, at its final length: every received move keeps it.
  const size_t count = position.cells.size();
  if (count == 0) return std::string();
  const size_t width = position.digitForm ? 1 : 2;
  std::string text(count * (width + 1) - 1, ',');
  char* out = text.data();
  for (const int code : position.cells) {
    if (width == 2) *out++ = '0';
    *out++ = static_cast<char>('0' + code);
    ++out;  // over the comma
  }
  return text;
}

QString Encode(const Message& message) {
  return std::visit(
      Overload{
          [](const PositionMessage& p) {
            return KindPrefix(MessageKind::Position) + QString::fromStdString(BoardText(p)) +
                   QStringLiteral(": ") + QString::number(p.move);
          },
          [](const Acknowledgement&) { return FixedMessage(MessageKind::Ack); },
          [](const ChatMessage& m) { return KindPrefix(MessageKind::Chat) + m.text; },
          [](const CannedMessage& m) { return KindPrefix(MessageKind::Canned) + m.text; },
          [](const Resignation& m) { return KindPrefix(MessageKind::Resign) + m.text; },
          [](const PassMessage& m) { return KindPrefix(MessageKind::Pass) + m.text; },
          [](const ExtensionMessage& m) { return EncodeExtension(m); },
      },
      message);
}

Decoded Decode(const QString& text) {
  const MessageKind kind = FindKind(text);
  if (kind == MessageKind::None) return std::nullopt;
  if (kind == MessageKind::Unused) return DecodeExtension(text);
  if (kind == MessageKind::Position) return DecodePosition(text);
  const std::optional<QStringView> field = FieldOf(text, 1);
  if (!field) return std::nullopt;
  const QString payload = field->toString();
  switch (kind) {
    case MessageKind::Ack:
      return Message(Acknowledgement{});
    case MessageKind::Chat:
      return Message(ChatMessage{payload});
    case MessageKind::Canned:
      return Message(CannedMessage{payload});
    case MessageKind::Resign:
      return Message(Resignation{payload});
    case MessageKind::Pass:
      return Message(PassMessage{payload});
    default:
      return std::nullopt;
  }
}

std::optional<Message> DecodeMessage(const QString& text) {
  const Decoded decoded = Decode(text);
  if (!decoded) return std::nullopt;
  if (const Message* message = std::get_if<Message>(&*decoded)) return *message;
  return std::nullopt;
}

int32_t SendOkPosition(const QString& text) {
  const MessageKind kind = FindKind(text);
  if (kind == MessageKind::None || kind == MessageKind::Unused || kind == MessageKind::Position) {
    return 0;
  }
  const std::optional<QStringView> payload = FieldOf(text, 1);
  if (!payload) return 0;
  return static_cast<int32_t>(payload->indexOf(u"SEND_OK") + 1);
}

}  // namespace net
