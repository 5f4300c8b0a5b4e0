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
// Where the move number of a position begins, after ": ".
constexpr qsizetype kDigitsFrom = kShortestPosition - 1;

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

// The text of `size` bytes from `at`, without copying them first; an odd
// last byte is left out.
QString DecodeAt(const QByteArray& b, qsizetype at, qsizetype size) {
  QString text(size / 2, Qt::Uninitialized);
  qFromLittleEndian<char16_t>(b.constData() + at, text.size(), text.data());
  return text;
}

// The lead, if any, and the text after it.
QString WithLead(const QString& lead, const QString& text) {
  return lead.isEmpty() ? text : lead + text;
}

// Where the longest tail of `b` from `from` on that may still grow into a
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
    if (m.size() < kShortestPosition || m[kDigitsFrom - 2] != QLatin1Char(':') ||
        m[kDigitsFrom - 1] != QLatin1Char(' ')) {
      return -1;
    }
    int end = kDigitsFrom;
    while (end < m.size() && IsDigit(m[end])) ++end;
    return end > kDigitsFrom ? end : -1;
  }
  const QStringView fixed(info->fixedText);
  return m.startsWith(fixed) ? static_cast<int>(fixed.size()) : -1;
}

// The number the digits at the front of `digits` make, while it is small
// enough to be followed by another.
std::optional<int64_t> MoveNumberOf(QStringView digits) {
  int64_t n = 0;
  for (qsizetype k = 0; k < digits.size() && IsDigit(digits[k]); ++k) {
    if (k == 18) return std::nullopt;
    n = n * 10 + (digits[k].unicode() - u'0');
  }
  return n;
}

// Whether `digits` may yet grow into the expected move number.
bool ProperPrefixOfExpected(QStringView digits, int64_t expectedMove) {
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
  return digits.size() < expected.size() && expected.startsWith(digits);
}

// What the last message of what has come is so far.
struct LastForm {
  enum What { Whole, Held, Free } what;
  qsizetype end = 0;  // for Whole: its length in units
};

// The message whose kind word is at `at`, of `units` whole units and an odd
// byte after them when `odd`. Only the units that decide are decoded: most
// tails are held or taken by their kind and length alone.
LastForm FormOfLast(const QByteArray& b, qsizetype at, qsizetype units, bool odd,
                    int64_t expectedMove) {
  const MessageKind kind = KindOfDigit(static_cast<char16_t>(b.constData()[at + kStemSize]));
  const MessageKindInfo* info = KindInfo(kind);
  if (info == nullptr || !info->fixedLength) return {LastForm::Free};
  if (kind == MessageKind::Position) {
    if (units < kShortestPosition) return {LastForm::Held};
    const QString m = DecodeAt(b, at, 2 * std::min<qsizetype>(units, kMaxMessageUnits + 1));
    if (m[kDigitsFrom - 2] != QLatin1Char(':') || m[kDigitsFrom - 1] != QLatin1Char(' ') ||
        !IsDigit(m[kDigitsFrom])) {
      return {LastForm::Free};
    }
    qsizetype end = kDigitsFrom;
    while (end < m.size() && IsDigit(m[end])) ++end;
    if (end < units) return {LastForm::Whole, end};
    // Digits up to the last byte: an odd byte may be half of one more, and a
    // proper prefix of the expected number will grow.
    if (odd || ProperPrefixOfExpected(QStringView(m).mid(kDigitsFrom), expectedMove)) {
      return {LastForm::Held};
    }
    return {LastForm::Whole, end};
  }
  const QStringView fixed(info->fixedText);
  const qsizetype n = std::min(units, fixed.size());
  if (DecodeAt(b, at, 2 * n) != fixed.left(n)) return {LastForm::Free};
  return n == fixed.size() ? LastForm{LastForm::Whole, n} : LastForm{LastForm::Held};
}

void Deliver(QStringList& out, const QString& m) {
  if (!m.isEmpty() && m.size() <= kMaxMessageUnits) out << m;
}

}  // namespace

void MessageFramer::Clear() {
  bytes_.clear();
  front_ = Front::Loose;
  lead_.clear();
  firstReceipt_ = 0;
  searchedTo_ = 0;
  shown_ = 0;
}

bool MessageFramer::Waiting() const {
  return front_ != Front::Loose || (firstReceipt_ > 0 && !bytes_.isEmpty());
}

std::optional<int64_t> MessageFramer::HoldUntil() const {
  if (!Waiting()) return std::nullopt;
  return lastBytesAt_ + kHoldMs;
}

void MessageFramer::Close(qsizetype from) {
  bytes_.remove(0, KindPrefixFrom(bytes_, from));
  front_ = Front::Loose;
  lead_.clear();
  searchedTo_ = 0;
  shown_ = 0;
}

void MessageFramer::Hold(qsizetype at, Front front, int64_t expected) {
  bytes_.remove(0, at);
  front_ = front;
  heldExpected_ = expected;
  // The bytes here now hold no kind word after the first: a later receipt
  // is searched only where one may begin.
  searchedTo_ = std::max(kKindBytes, bytes_.size() - (kKindBytes - 1));
}

std::optional<int64_t> MessageFramer::TakeWhole(qsizetype at, qsizetype end, QStringList& out) {
  QString m = DecodeAt(bytes_, at, end - at);
  const int known = KnownEnd(m);
  if (known >= 0) m.truncate(known);
  std::optional<int64_t> next;
  if (known >= 0 && KindOfDigit(m[10].unicode()) == MessageKind::Position) {
    if (const auto move = MoveNumberOf(QStringView(m).mid(kDigitsFrom))) next = *move + 1;
  }
  Deliver(out, WithLead(lead_, m));
  lead_.clear();
  return next;
}

void MessageFramer::Complete(qsizetype at, qsizetype end, Framed& out) {
  const qsizetype units = (end - at) / 2;
  // Grown past the limit: dropped from here on, though its start was taken.
  if (lead_.size() + units > kMaxMessageUnits) return;
  const QString text = WithLead(lead_, DecodeAt(bytes_, at, 2 * units));
  if (text.size() > shown_) out.completed = text;
}

qsizetype MessageFramer::OwnBytes(qsizetype at) const {
  return KindPrefixFrom(bytes_, at + kKindBytes) - at;
}

void MessageFramer::TakeFree(qsizetype at, Framed& out) {
  // Taken as far as it has come, short of a tail that could begin a kind
  // word and of an odd last byte. That tail is the next message's start, not
  // this one's: counted in, it would drop a text near the limit whose
  // receipt ended inside the kind word after it.
  const qsizetype visible = OwnBytes(at);
  if (lead_.size() + visible / 2 > kMaxMessageUnits) {
    Close(at + 1);
    return;
  }
  const QString text = WithLead(lead_, DecodeAt(bytes_, at, visible));
  if (front_ != Front::Open) {
    Deliver(out.messages, text);
    shown_ = text.size();
  } else if (text.size() > shown_) {
    out.completed = text;
    shown_ = text.size();
  }
  Hold(at, Front::Open, 0);
}

void MessageFramer::TakeLast(qsizetype at, int64_t expected, Framed& out) {
  const qsizetype size = bytes_.size() - at;
  const LastForm form = FormOfLast(bytes_, at, size / 2, size % 2 != 0, expected);
  switch (form.what) {
    case LastForm::Whole:
      TakeWhole(at, at + 2 * form.end, out.messages);
      Close(at + 2 * form.end);
      return;
    case LastForm::Held:
      // Its form is shorter than the limit, so only a lead can make it too long.
      if (lead_.size() + OwnBytes(at) / 2 > kMaxMessageUnits) {
        Close(at + 1);
      } else {
        Hold(at, Front::Held, expected);
      }
      return;
    case LastForm::Free:
      TakeFree(at, out);
      return;
  }
}

Framed MessageFramer::Feed(const QByteArray& bytes, int64_t expectedMove, int64_t nowMs) {
  Framed out;
  if (bytes.isEmpty()) return out;
  lastBytesAt_ = nowMs;
  if (firstReceipt_ == 0) firstReceipt_ = bytes.size();
  bytes_.append(bytes);

  if (firstReceipt_ > 0) {
    // The connection's first bytes, none of which has been taken yet.
    const qsizetype k = NextKind(bytes_, 0);
    if (k < 0 && bytes_.size() / 2 <= kMaxMessageUnits) return out;
    if (k >= 0 && k < firstReceipt_) {
      lead_ = DecodeAt(bytes_, 0, k);
    } else if (k >= 0) {
      Deliver(out.messages, DecodeAt(bytes_, 0, k));
    }
    firstReceipt_ = -1;
    bytes_.remove(0, k >= 0 ? k : KindPrefixFrom(bytes_, 0));
  }

  qsizetype at = NextKind(bytes_, 0);
  if (at < 0) {
    Close(0);
    return out;
  }
  // A message held or open from the last receipt: its old bytes hold no
  // other kind word, so only the new ones are searched.
  const bool carried = front_ != Front::Loose;
  qsizetype from = std::max(at + kKindBytes, carried ? searchedTo_ : 0);
  int64_t expected = expectedMove;
  for (qsizetype next; (next = NextKind(bytes_, from)) >= 0; at = next, from = at + kKindBytes) {
    if (front_ == Front::Open) {
      Complete(at, next, out);
    } else if (const auto after = TakeWhole(at, next, out.messages)) {
      expected = *after;
    }
    front_ = Front::Loose;
    lead_.clear();
  }
  // A position held since an earlier receipt keeps the number it was
  // expected to carry then.
  TakeLast(at, front_ == Front::Held ? heldExpected_ : expected, out);
  return out;
}

Framed MessageFramer::Expire(int64_t nowMs) {
  Framed out;
  if (!Waiting() || nowMs < lastBytesAt_ + kHoldMs) return out;
  if (firstReceipt_ > 0) {
    Deliver(out.messages, DecodeUtf16Le(bytes_));
    firstReceipt_ = -1;
    Close(0);
    return out;
  }
  if (front_ == Front::Held) {
    TakeWhole(0, bytes_.size(), out.messages);
  } else {
    Complete(0, bytes_.size(), out);
  }
  Close(kKindBytes);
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
