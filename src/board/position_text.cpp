// SPDX-License-Identifier: GPL-3.0-or-later
#include "position_text.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <utility>

namespace board {

const std::string kInitialPosition =
    "2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,0,1,2,2,2,"
    "2,2,2,1,0,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2";

namespace {

constexpr int kCells = 64;
constexpr int kCodeCount = 3;  // black, white, empty
// Far beyond any exponent that can still give a value in int range, yet far
// from overflowing while digits keep coming.
constexpr long long kExponentCap = 100000;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Walks a number the way a forgiving reader does: blanks are skipped wherever
// they stand, and the first character that cannot continue the number ends it.
class NumberScanner {
 public:
  explicit NumberScanner(std::string_view text) : text_(text) {}

  // The next character that is not a blank, or '\0' at the end.
  char Peek() {
    while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
    return pos_ < text_.size() ? text_[pos_] : '\0';
  }
  void Take() { ++pos_; }

  bool TakeSign() {
    const char c = Peek();
    if (c == '+' || c == '-') {
      Take();
      return c == '-';
    }
    return false;
  }

  // Appends the digits met to `digits`; gives how many were taken.
  size_t TakeDigits(std::string& digits) {
    size_t n = 0;
    while (IsDigit(Peek())) {
      digits += text_[pos_];
      Take();
      ++n;
    }
    return n;
  }

  // An exponent counts only once a digit follows the 'E' and its sign; a bare
  // "E" or "E-" ends the number before it.
  long long TakeExponent() {
    const char c = Peek();
    if (c != 'e' && c != 'E') return 0;
    const size_t mark = pos_;
    Take();
    const bool negative = TakeSign();
    if (!IsDigit(Peek())) {
      pos_ = mark;
      return 0;
    }
    long long value = 0;
    while (IsDigit(Peek())) {
      if (value < kExponentCap) value = value * 10 + (text_[pos_] - '0');
      Take();
    }
    return negative ? -value : value;
  }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

// The code of a cell: 0 black, 1 white, 2 empty.
int CodeAt(const Board& board, int square) {
  const std::optional<Colour> colour = board.ColourAt(CellOf(square));
  if (!colour) return 2;
  return *colour == Colour::Black ? 0 : 1;
}

}  // namespace

std::optional<long long> ReadDecimal(std::string_view element) {
  // Every element of a position this program writes is one digit or a hex
  // pair of digits; it is read on every received move, twice.
  if (element.size() == 1 && IsDigit(element[0])) return element[0] - '0';
  if (element.size() == 2 && IsDigit(element[0]) && IsDigit(element[1])) {
    return (element[0] - '0') * 10 + (element[1] - '0');
  }
  NumberScanner scan(element);
  const bool negative = scan.TakeSign();
  std::string digits;
  scan.TakeDigits(digits);
  long long scale = 0;  // the value is digits * 10^scale
  if (scan.Peek() == '.') {
    scan.Take();
    scale -= static_cast<long long>(scan.TakeDigits(digits));
  }
  if (!digits.empty()) scale += scan.TakeExponent();

  // Exact arithmetic on the digit string, so that "1.0000000000000000001"
  // is seen as the fraction it is.
  const size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return 0;
  digits.erase(0, first);
  while (digits.back() == '0') {
    digits.pop_back();
    ++scale;
  }
  if (scale < 0) return std::nullopt;
  if (static_cast<long long>(digits.size()) + scale > 10) return std::nullopt;
  long long value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  for (long long i = 0; i < scale; ++i) value *= 10;
  if (negative) value = -value;
  if (value < INT_MIN || value > INT_MAX) return std::nullopt;
  return value;
}

std::optional<std::vector<int>> ReadPositionCodes(std::string_view text) {
  std::vector<int> codes;
  if (text.empty()) return codes;
  // Read in one pass, element by element, without a list of the elements:
  // a received move comes through here.
  if (std::count(text.begin(), text.end(), ',') >= kCells) return std::nullopt;
  codes.reserve(kCells);
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    const std::string_view element =
        text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    const std::optional<long long> value = ReadDecimal(element);
    if (!value || *value < 0 || *value >= kCodeCount) return std::nullopt;
    codes.push_back(static_cast<int>(*value));
    if (comma == std::string_view::npos) return codes;
    start = comma + 1;
  }
}

Board StoreCodes(Board base, const std::vector<int>& codes) {
  const int count = codes.size() < static_cast<size_t>(kCells)
                        ? static_cast<int>(codes.size())
                        : kCells;
  // Gathered as bits and put in at once: every received move comes here.
  engine::Bitboard stored = 0, black = 0, white = 0;
  for (int b = 0; b < count; ++b) {
    const int code = codes[b];
    if (code < 0 || code >= kCodeCount) continue;
    const engine::Bitboard bit = engine::Bit(b);
    stored |= bit;
    if (code == 0) black |= bit;
    if (code == 1) white |= bit;
  }
  return Board::FromStones((base.Stones(Colour::Black) & ~stored) | black,
                           (base.Stones(Colour::White) & ~stored) | white);
}

std::optional<Board> ReadPosition(std::string_view text, const Board& base) {
  const std::optional<std::vector<int>> codes = ReadPositionCodes(text);
  if (!codes) return std::nullopt;
  return StoreCodes(base, *codes);
}

std::string WriteDigits(const Board& board) {
  static const char* const kDigits[] = {"0", "1", "2"};
  std::string text;
  text.reserve(2 * kCells);
  for (int b = 0; b < kCells; ++b) {
    if (!text.empty()) text += ',';
    text += kDigits[CodeAt(board, b)];
  }
  return text;
}

std::string WriteHexPairs(const Board& board, bool reversed) {
  static const char* const kPairs[] = {"00", "01", "02"};
  std::string text;
  text.reserve(3 * kCells);
  for (int e = 0; e < kCells; ++e) {
    const int b = reversed ? kCells - 1 - e : e;
    if (!text.empty()) text += ',';
    text += kPairs[CodeAt(board, b)];
  }
  return text;
}

}  // namespace board
