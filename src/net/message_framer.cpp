#include "net/message_framer.h"

#include <algorithm>

namespace net {

const char16_t kAckMessage[] = u"SYOUGI_MSG3:SEND_OK";
const char16_t kResignMessage[] = u"SYOUGI_MSG5:投了です。あなたの勝ちです。有り難うございました。";
const char16_t kPassMessage[] = u"SYOUGI_MSG7:PASS";

namespace {

const QString kKindStem = QStringLiteral("SYOUGI_MSG");
const QByteArray kStemBytes = EncodeUtf16Le(kKindStem);
constexpr qsizetype kKindBytes = 24;  // "SYOUGI_MSGd:"

bool IsKindDigit(char c) { return c >= '1' && c <= '7'; }
bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Whether bytes [i, i + n) match the start of a kind word and its colon.
bool MatchesKind(const QByteArray& b, qsizetype i, qsizetype n) {
  for (qsizetype k = 0; k < n; ++k) {
    const char c = b[i + k];
    const bool ok = k < kStemBytes.size() ? c == kStemBytes[k]
                    : k == 20             ? IsKindDigit(c)
                    : k == 22             ? c == ':'
                                          : c == '\0';
    if (!ok) return false;
  }
  return true;
}

// The first kind word with its colon at or after `from`, at either byte
// alignment; -1 when there is none.
qsizetype NextKind(const QByteArray& b, qsizetype from) {
  for (qsizetype i = b.indexOf(kStemBytes, from); i >= 0; i = b.indexOf(kStemBytes, i + 1)) {
    if (i + kKindBytes <= b.size() && MatchesKind(b, i, kKindBytes)) return i;
  }
  return -1;
}

// Where the shortest tail of `b` from `from` on that may still grow into a
// kind word begins; b.size() when none may.
qsizetype KindPrefixFrom(const QByteArray& b, qsizetype from) {
  for (qsizetype i = std::max(from, b.size() - (kKindBytes - 1)); i < b.size(); ++i) {
    if (MatchesKind(b, i, b.size() - i)) return i;
  }
  return b.size();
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

// Where a message of known form ends inside `m`, which begins with a kind
// word; -1 when its end cannot be known (free text, or a text not of the
// form its kind word promises, or not all of it yet). A position ends after
// the digits of its move number.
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

// KnownEnd of the last message of what has arrived, or -1 while more of it
// may yet come: a move number that is a proper prefix of the expected one.
int CertainEnd(const QString& m, int64_t expectedMove) {
  const int end = KnownEnd(m);
  if (end < 0 || end < m.size() || m[10] != QLatin1Char('2')) return end;
  const QString expected = QString::number(expectedMove);
  const QStringView digits = QStringView(m).mid(kShortestPosition - 1);
  return digits.size() < expected.size() && expected.startsWith(digits) ? -1 : end;
}

void Deliver(QStringList& out, const QString& m) {
  if (!m.isEmpty() && m.size() <= kMaxMessageUnits) out << m;
}

}  // namespace

QString KindWord(int kind) { return kKindStem + QString::number(kind); }

void MessageFramer::Clear() {
  bytes_.clear();
  lead_.clear();
  firstReceipt_ = 0;
}

void MessageFramer::SkipTo(qsizetype at) { bytes_.remove(0, at); }

// Takes the message whose kind word is at `at` and which runs to `end`, up
// to where its form ends.
void MessageFramer::TakeMessage(qsizetype at, qsizetype end, QStringList& out) {
  const QString m = DecodeUtf16Le(bytes_.mid(at, end - at));
  const int known = KnownEnd(m);
  Deliver(out, lead_ + (known >= 0 ? m.left(known) : m));
  lead_.clear();
}

QStringList MessageFramer::Feed(const QByteArray& bytes, int64_t expectedMove) {
  QStringList out;
  if (bytes.isEmpty()) return out;
  if (firstReceipt_ == 0) firstReceipt_ = bytes.size();
  bytes_.append(bytes);

  if (firstReceipt_ > 0) {
    // The connection's first bytes, none of which has been taken yet.
    const qsizetype k = NextKind(bytes_, 0);
    if (k < 0 && bytes_.size() / 2 <= kMaxMessageUnits) return out;
    if (k >= 0 && k < firstReceipt_) {
      lead_ = DecodeUtf16Le(bytes_.left(k));
    } else if (k >= 0) {
      Deliver(out, DecodeUtf16Le(bytes_.left(k)));
    }
    firstReceipt_ = -1;
    SkipTo(k >= 0 ? k : KindPrefixFrom(bytes_, 0));
  }

  qsizetype at = NextKind(bytes_, 0);
  if (at < 0) {
    SkipTo(KindPrefixFrom(bytes_, 0));
    return out;
  }
  for (qsizetype next; (next = NextKind(bytes_, at + kKindBytes)) >= 0; at = next) {
    TakeMessage(at, next, out);
  }

  // The last message: taken only when its end is certain.
  const qsizetype size = bytes_.size() - at;
  if (size / 2 + lead_.size() > kMaxMessageUnits) {
    lead_.clear();
    SkipTo(KindPrefixFrom(bytes_, at + 1));
    return out;
  }
  const QString m = size % 2 == 0 ? DecodeUtf16Le(bytes_.mid(at)) : QString();
  const int end = size % 2 == 0 ? CertainEnd(m, expectedMove) : -1;
  if (end < 0) {
    SkipTo(at);
    return out;
  }
  Deliver(out, lead_ + m.left(end));
  lead_.clear();
  SkipTo(KindPrefixFrom(bytes_, at + 2 * static_cast<qsizetype>(end)));
  return out;
}

QStringList MessageFramer::TakeHeld() {
  QStringList out;
  if (firstReceipt_ > 0) {
    Deliver(out, DecodeUtf16Le(bytes_));
  } else {
    const qsizetype at = NextKind(bytes_, 0);
    if (at >= 0) TakeMessage(at, bytes_.size(), out);
  }
  bytes_.clear();
  lead_.clear();
  firstReceipt_ = -1;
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
