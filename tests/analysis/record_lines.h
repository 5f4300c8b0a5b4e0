// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Record lines made from boards, as the game writes them (digit form, normal
// order), and boards drawn as text: 64 squares a1 … h8, X black, O white,
// - empty, blanks ignored.

#include <string>

#include "engine/position.h"

namespace analysis_test {

struct Board {
  engine::Bitboard black = 0;
  engine::Bitboard white = 0;
};

inline std::string Line(const Board& b) {
  std::string line;
  for (int square = 0; square < 64; ++square) {
    if (square > 0) line += ',';
    line += (b.black & engine::Bit(square)) ? '0' : (b.white & engine::Bit(square)) ? '1' : '2';
  }
  return line;
}

inline Board Picture(const std::string& text) {
  Board b;
  int square = 0;
  for (char c : text) {
    if (c == ' ' || c == '\n') continue;
    if (c == 'X') b.black |= engine::Bit(square);
    if (c == 'O') b.white |= engine::Bit(square);
    ++square;
  }
  return b;
}

inline Board Start() {
  const engine::Position p = engine::StartPosition();
  return {p.player, p.opponent};
}

// `black` to move plays its lowest legal square, which must exist.
inline Board PlayFirst(const Board& b, bool black, int* square = nullptr) {
  const engine::Position p = black ? engine::Position{b.black, b.white} : engine::Position{b.white, b.black};
  const int s = engine::FirstSquare(engine::LegalMoves(p));
  if (square != nullptr) *square = s;
  const engine::Position after = engine::Play(p, s);
  return black ? Board{after.opponent, after.player} : Board{after.player, after.opponent};
}

}  // namespace analysis_test
