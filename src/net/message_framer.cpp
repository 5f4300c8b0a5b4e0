#include "net/message_framer.h"

#include <QVector>

namespace net {

const char16_t kAckMessage[] = u"SYOUGI_MSG3:SEND_OK";
const char16_t kResignMessage[] = u"SYOUGI_MSG5:投了です。あなたの勝ちです。有り難うございました。";
const char16_t kPassMessage[] = u"SYOUGI_MSG7:PASS";

namespace {

const QString kKindStem = QStringLiteral("SYOUGI_MSG");
constexpr int kKindWithColon = 12;  // "SYOUGI_MSGd:"

bool IsKindDigit(QChar c) { return c >= QLatin1Char('1') && c <= QLatin1Char('7'); }
bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

bool KindWithColonAt(const QString& text, int i) {
  return i + kKindWithColon <= text.size() && text.mid(i, 10) == kKindStem &&
         IsKindDigit(text[i + 10]) && text[i + 11] == QLatin1Char(':');
}

// The start of every kind word that is followed by a colon.
QVector<int> MessageStarts(const QString& text) {
  QVector<int> starts;
  for (int i = text.indexOf(kKindStem); i >= 0; i = text.indexOf(kKindStem, i + 1)) {
    if (KindWithColonAt(text, i)) starts << i;
  }
  return starts;
}

// A non-empty proper prefix of "SYOUGI_MSG" + digit + ":".
bool IsKindPrefix(const QString& s) {
  if (s.isEmpty() || s.size() >= kKindWithColon) return false;
  if (!kKindStem.startsWith(s.left(10))) return false;
  return s.size() <= 10 || IsKindDigit(s[10]);
}

QString FixedText(QChar digit) {
  switch (digit.unicode()) {
    case '3':
      return QString::fromUtf16(kAckMessage);
    case '5':
      return QString::fromUtf16(kResignMessage);
    case '7':
      return QString::fromUtf16(kPassMessage);
    default:
      return {};
  }
}

// `m` begins with a kind word and its colon.
bool IsIncomplete(const QString& m) {
  const QChar digit = m[10];
  if (digit == QLatin1Char('2')) return m.size() < kShortestPosition;
  const QString fixed = FixedText(digit);
  return !fixed.isEmpty() && m.size() < fixed.size() && fixed.startsWith(m);
}

// Where a message of known form ends inside `m`, or -1 when its end cannot be
// known (free text, or not of the form its kind word promises).
int KnownEnd(const QString& m) {
  const QChar digit = m[10];
  if (digit == QLatin1Char('2')) {
    const int digitsFrom = kShortestPosition - 1;
    if (m.size() < kShortestPosition || m[digitsFrom - 2] != QLatin1Char(':') ||
        m[digitsFrom - 1] != QLatin1Char(' ')) {
      return -1;
    }
    int end = digitsFrom;
    while (end < m.size() && IsDigit(m[end])) ++end;
    return end > digitsFrom ? end : -1;
  }
  const QString fixed = FixedText(digit);
  return !fixed.isEmpty() && m.startsWith(fixed) ? static_cast<int>(fixed.size()) : -1;
}

// How much of the last piece, [from, text end), goes out now; the rest waits.
int DeliverableEnd(const QString& text, int from, int kindAt) {
  const int end = static_cast<int>(text.size());
  if (kindAt < 0) return IsKindPrefix(text.mid(from)) ? from : end;
  const QString m = text.mid(kindAt);
  if (IsIncomplete(m)) return from;
  const int known = KnownEnd(m);
  if (known >= 0 && IsKindPrefix(m.mid(known))) return kindAt + known;
  return end;
}

}  // namespace

QString KindWord(int kind) { return kKindStem + QString::number(kind); }

QStringList MessageFramer::Feed(const QByteArray& bytes) {
  bytes_.append(bytes);
  const QString text = DecodeUtf16Le(bytes_);
  const QVector<int> starts = MessageStarts(text);

  QStringList out;
  auto deliver = [&out](const QString& m) {
    if (!m.isEmpty() && m.size() <= kMaxMessageUnits) out << m;
  };
  int from = 0;
  for (int k = 1; k < starts.size(); ++k) {
    deliver(text.mid(from, starts[k] - from));
    from = starts[k];
  }
  const int kindAt = starts.isEmpty() ? -1 : starts.last();
  const int held = DeliverableEnd(text, from, kindAt);
  deliver(text.mid(from, held - from));
  bytes_.remove(0, 2 * static_cast<qsizetype>(held));
  return out;
}

QByteArray EncodeUtf16Le(const QString& text) {
  QByteArray bytes(2 * text.size(), '\0');
  for (qsizetype k = 0; k < text.size(); ++k) {
    const char16_t c = text[k].unicode();
    bytes[2 * k] = static_cast<char>(c & 0xFF);
    bytes[2 * k + 1] = static_cast<char>(c >> 8);
  }
  return bytes;
}

QString DecodeUtf16Le(const QByteArray& bytes) {
  QString text(bytes.size() / 2, Qt::Uninitialized);
  for (qsizetype k = 0; k < text.size(); ++k) {
    const auto low = static_cast<uint8_t>(bytes[2 * k]);
    const auto high = static_cast<uint8_t>(bytes[2 * k + 1]);
    text[k] = QChar(static_cast<char16_t>(low | (high << 8)));
  }
  return text;
}

}  // namespace net
