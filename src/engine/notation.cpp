// SPDX-License-Identifier: GPL-3.0-or-later
// Square names and the endgame test line, read and written.
#include "engine/notation.h"

#include <cctype>
#include <cstdlib>

namespace engine {

namespace {

// Uppercase only. Both '-' and '.' stand for an empty square, so ParseTestLine sets a bit for 'X'
// and 'O' alone.
bool IsSquareChar(char c) { return c == 'X' || c == 'O' || c == '-' || c == '.'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// "A2:+38" or "A2"; false when it is neither.
bool ParseBestMove(std::string_view item, TestLine& line) {
  item = Trim(item);
  const size_t colon = item.find(':');
  // With no colon, `colon` is npos and substr takes the whole item.
  const auto square = ParseSquare(Trim(item.substr(0, colon)));
  if (!square) return false;
  // Pushed before the value is checked, so a false return can leave `line` half filled;
  // ParseTestLine then drops it whole.
  line.best_moves.push_back(*square);
  if (colon != std::string_view::npos) {
    const std::string digits(Trim(item.substr(colon + 1)));
    char* end = nullptr;
    const long value = std::strtol(digits.c_str(), &end, 10);
    // No digits ("A2:") leaves `end` at the start, and trailing text ("+38x") leaves it short of
    // the terminator. A number too big for long is clamped by strtol and fails the range test.
    if (end == digits.c_str() || *end != '\0' || value < -64 || value > 64) return false;
    // When several items carry a value, the last one stays.
    line.value = static_cast<int>(value);
  }
  return true;
}

}  // namespace

std::string SquareName(int square) {
  if (square < 0 || square >= 64) return "pass";
  return {static_cast<char>('a' + square % 8), static_cast<char>('1' + square / 8)};
}

std::string TestSquareName(int square) {
  std::string name = SquareName(square);
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

std::string BestMoveText(int square, int value) {
  // to_string writes the minus itself, so only zero and above need a sign: 0 gives "+0".
  return TestSquareName(square) + ":" + (value >= 0 ? "+" : "") + std::to_string(value);
}

std::optional<int> ParseSquare(std::string_view name) {
  if (name.size() != 2) return std::nullopt;
  const int column = std::tolower(static_cast<unsigned char>(name[0])) - 'a';
  const int row = name[1] - '1';
  if (column < 0 || column >= 8 || row < 0 || row >= 8) return std::nullopt;
  // "A2" gives column 0 and row 1, hence square 8.
  return 8 * row + column;
}

std::optional<TestLine> ParseTestLine(std::string_view text) {
  const std::string_view content = Trim(text.substr(0, text.find('#')));
  // The board: the first run of 64 square characters standing alone.
  size_t start = std::string_view::npos;
  // Written as a sum because size() - 64 would wrap round on a short line.
  for (size_t i = 0; i + 64 <= content.size(); ++i) {
    if (i > 0 && !std::isspace(static_cast<unsigned char>(content[i - 1]))) continue;
    size_t n = 0;
    while (n < 64 && IsSquareChar(content[i + n])) ++n;
    // A run of 65 or more is no board.
    if (n == 64 && (i + 64 == content.size() || !IsSquareChar(content[i + 64]))) {
      start = i;
      break;
    }
  }
  if (start == std::string_view::npos) return std::nullopt;
  TestLine line;
  line.name = std::string(Trim(content.substr(0, start)));
  Bitboard black = 0, white = 0;
  for (int square = 0; square < 64; ++square) {
    if (content[start + square] == 'X') black |= Bit(square);
    if (content[start + square] == 'O') white |= Bit(square);
  }
  std::string_view rest = Trim(content.substr(start + 64));
  if (rest.empty() || (rest[0] != 'X' && rest[0] != 'O')) return std::nullopt;
  line.black_to_move = rest[0] == 'X';
  // The side to move always goes first, as `player`.
  line.position = line.black_to_move ? Position{black, white} : Position{white, black};
  rest = Trim(rest.substr(1));
  if (rest.empty()) return line;
  if (rest[0] != ';') return std::nullopt;
  rest.remove_prefix(1);
  // A trailing ';' is accepted, but an empty item between two is not: ParseSquare refuses it.
  while (!Trim(rest).empty()) {
    const size_t end = rest.find(';');
    if (!ParseBestMove(rest.substr(0, end), line)) return std::nullopt;
    // Needed to end the loop: npos + 1 wraps to 0, and `rest` would never shrink.
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return line;
}

// The colours are recovered from the side to move; ParseTestLine reads the result back to the same
// position.
std::string BoardText(const Position& p, bool black_to_move) {
  const Bitboard black = black_to_move ? p.player : p.opponent;
  const Bitboard white = black_to_move ? p.opponent : p.player;
  std::string text;
  for (int square = 0; square < 64; ++square) {
    text += (black & Bit(square)) ? 'X' : (white & Bit(square)) ? 'O' : '-';
  }
  text += black_to_move ? " X" : " O";
  return text;
}

}  // namespace engine
