// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/message_framer.h"

#include <QtEndian>
#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace net {

namespace {

// "SYOUGI_MSG" in UTF-16LE, as plain bytes: the helpers below work on raw
// pointers, since the framer looks at every receipt's bytes and a fuzzer
// runs it millions of times in an instrumented build.
constexpr qsizetype kStemSize = 20;
constexpr std::array<char, kStemSize> StemBytes() {
  constexpr char kText[] = "SYOUGI_MSG";
  std::array<char, kStemSize> bytes{};
  for (qsizetype k = 0; k < kStemSize / 2; ++k) bytes[static_cast<size_t>(2 * k)] = kText[k];
  return bytes;
}
constexpr std::array<char, kStemSize> kStem = StemBytes();
constexpr qsizetype kKindBytes = 24;  // "SYOUGI_MSGd:"

bool IsKindDigit(char c) { return c >= kFirstKindDigit && c <= kLastKindDigit; }
bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Whether the `n` bytes at `at` match the start of a kind word and its colon.
bool MatchesKind(const char* at, qsizetype n) {
  if (n == 0) return true;
  if (at[0] != kStem[0]) return false;
  if (std::memcmp(at, kStem.data(), static_cast<size_t>(std::min(n, kStemSize))) != 0) return false;
  if (n <= kStemSize) return true;
  // What follows the stem: digit, 0, ':', 0.
  if (!IsKindDigit(at[kStemSize])) return false;
  static constexpr char kRest[] = {'\0', ':', '\0'};
  return std::memcmp(at + kStemSize + 1, kRest, static_cast<size_t>(n - kStemSize - 1)) == 0;
}

// The first kind word with its colon at or after `from`, at either byte
// alignment; -1 when there is none.
qsizetype NextKind(const QByteArray& b, qsizetype from) {
  const char* const begin = b.constData();
  const qsizetype size = b.size();
  for (qsizetype i = from; i + kKindBytes <= size; ++i) {
    const void* found = memmem(begin + i, static_cast<size_t>(size - i), kStem.data(), kStem.size());
    if (found == nullptr) return -1;
    i = static_cast<const char*>(found) - begin;
    if (i + kKindBytes <= size && MatchesKind(begin + i, kKindBytes)) return i;
  }
  return -1;
}

// The text of `size` bytes from `at`, without copying them first.
QString DecodeAt(const QByteArray& b, qsizetype at, qsizetype size) {
  QString text(size / 2, Qt::Uninitialized);
  qFromLittleEndian<char16_t>(b.constData() + at, text.size(), text.data());
  return text;
}

// The lead, if any, and the text after it.
QString WithLead(const QString& lead, const QString& text) {
  return lead.isEmpty() ? text : lead + text;
}

// Where the shortest tail of `b` from `from` on that may still grow into a
// kind word begins; b.size() when none may.
qsizetype KindPrefixFrom(const QByteArray& b, qsizetype from) {
  const char* const begin = b.constData();
  const char* const end = begin + b.size();
  const char* at = begin + std::max(from, b.size() - (kKindBytes - 1));
  for (; at < end; ++at) {
    at = static_cast<const char*>(std::memchr(at, kStem[0], static_cast<size_t>(end - at)));
    if (at == nullptr) break;
    if (MatchesKind(at, end - at)) return at - begin;
  }
  return b.size();
}

// Where a message of known form ends inside `m`, which begins with a kind
// word; -1 when its end cannot be known (free text, or a text not of the
// form its kind word promises, or not all of it yet). A position ends after
// the digits of its move number.
int KnownEnd(const QString& m) {
  const MessageKind kind = KindOfDigit(m[10].unicode());
  const MessageKindInfo* info = KindInfo(kind);
  if (info == nullptr || !info->fixedLength) return -1;
  if (kind == MessageKind::Position) {
    const int digitsFrom = kShortestPosition - 1;
    if (m.size() < kShortestPosition || m[digitsFrom - 2] != QLatin1Char(':') ||
        m[digitsFrom - 1] != QLatin1Char(' ')) {
      return -1;
    }
    int end = digitsFrom;
    while (end < m.size() && IsDigit(m[end])) ++end;
    return end > digitsFrom ? end : -1;
  }
  const QStringView fixed(info->fixedText);
  return m.startsWith(fixed) ? static_cast<int>(fixed.size()) : -1;
}

// KnownEnd of the last message of what has arrived, or -1 while more of it
// may yet come: a move number that is a proper prefix of the expected one.
int CertainEnd(const QString& m, int64_t expectedMove) {
  const int end = KnownEnd(m);
  if (end < 0 || end < m.size() || KindOfDigit(m[10].unicode()) != MessageKind::Position) {
    return end;
  }
  // The expected number's digits, written out without making a string.
  char16_t buffer[24];
  char16_t* first = std::end(buffer);
  uint64_t n = expectedMove < 0 ? 0 - static_cast<uint64_t>(expectedMove) : expectedMove;
  do {
    *--first = static_cast<char16_t>(u'0' + n % 10);
    n /= 10;
  } while (n != 0);
  if (expectedMove < 0) *--first = u'-';
  const QStringView expected(first, std::end(buffer));
  const QStringView digits = QStringView(m).mid(kShortestPosition - 1);
  return digits.size() < expected.size() && expected.startsWith(digits) ? -1 : end;
}

// Whether the `size` bytes of the message whose kind word is at `at` may
// already hold the whole of its form, as KnownEnd would find it; false saves
// decoding a tail that is held whatever it says: an odd byte, free text, or
// less than the shortest form of its kind.
bool MayBeWhole(const QByteArray& b, qsizetype at, qsizetype size) {
  if (size % 2 != 0) return false;
  const MessageKind kind = KindOfDigit(static_cast<char16_t>(b.constData()[at + 20]));
  const MessageKindInfo* info = KindInfo(kind);
  if (info == nullptr || !info->fixedLength) return false;
  const qsizetype units = size / 2;
  if (kind == MessageKind::Position) return units >= kShortestPosition;
  return units >= static_cast<qsizetype>(std::char_traits<char16_t>::length(info->fixedText));
}

void Deliver(QStringList& out, const QString& m) {
  if (!m.isEmpty() && m.size() <= kMaxMessageUnits) out << m;
}

}  // namespace

void MessageFramer::Clear() {
  searchedTo_ = 0;
  bytes_.clear();
  lead_.clear();
  firstReceipt_ = 0;
}

void MessageFramer::SkipTo(qsizetype at) { bytes_.remove(0, at); }

// Takes the message whose kind word is at `at` and which runs to `end`, up
// to where its form ends.
void MessageFramer::TakeMessage(qsizetype at, qsizetype end, QStringList& out) {
  QString m = DecodeAt(bytes_, at, end - at);
  const int known = KnownEnd(m);
  if (known >= 0) m.truncate(known);
  Deliver(out, WithLead(lead_, m));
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
      lead_ = DecodeAt(bytes_, 0, k);
    } else if (k >= 0) {
      Deliver(out, DecodeAt(bytes_, 0, k));
    }
    firstReceipt_ = -1;
    SkipTo(k >= 0 ? k : KindPrefixFrom(bytes_, 0));
  }

  qsizetype at = NextKind(bytes_, 0);
  if (at < 0) {
    searchedTo_ = 0;
    SkipTo(KindPrefixFrom(bytes_, 0));
    return out;
  }
  // A message held from the last receipt: its old bytes hold no other kind
  // word, so only the new ones are searched.
  qsizetype from = std::max(at + kKindBytes, at == 0 ? searchedTo_ : 0);
  searchedTo_ = 0;
  for (qsizetype next; (next = NextKind(bytes_, from)) >= 0; at = next, from = at + kKindBytes) {
    TakeMessage(at, next, out);
  }

  // The last message: taken only when its end is certain.
  const qsizetype size = bytes_.size() - at;
  if (size / 2 + lead_.size() > kMaxMessageUnits) {
    lead_.clear();
    SkipTo(KindPrefixFrom(bytes_, at + 1));
    return out;
  }
  const bool mayBeWhole = MayBeWhole(bytes_, at, size);
  QString m = mayBeWhole ? DecodeAt(bytes_, at, size) : QString();
  const int end = mayBeWhole ? CertainEnd(m, expectedMove) : -1;
  if (end < 0) {
    SkipTo(at);
    searchedTo_ = std::max(kKindBytes, bytes_.size() - (kKindBytes - 1));
    return out;
  }
  m.truncate(end);
  Deliver(out, WithLead(lead_, m));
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
  searchedTo_ = 0;
  return out;
}

// In blocks, as the byte order asks: the framer decodes every receipt, and a
// fuzzer runs it millions of times in an instrumented build.
QByteArray EncodeUtf16Le(const QString& text) {
  QByteArray bytes(2 * text.size(), Qt::Uninitialized);
  qToLittleEndian<char16_t>(text.utf16(), text.size(), bytes.data());
  return bytes;
}

QString DecodeUtf16Le(const QByteArray& bytes) {
  QString text(bytes.size() / 2, Qt::Uninitialized);
  qFromLittleEndian<char16_t>(bytes.constData(), text.size(), text.data());
  return text;
}

}  // namespace net
