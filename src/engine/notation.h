// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Positions and moves as text: squares by name ("a1" to "h8", "pass"), and
// the endgame test line: 64 squares a1, b1, ..., h8 (X black, O white,
// - or . empty), the side to move (X or O), and then, optionally, after a
// semicolon, the best moves with their values ("; A2:+38; C7:-12"). Anything
// before the squares is the line's name.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/position.h"

namespace engine {

std::string SquareName(int square);  // "a1" ... "h8", "pass"
// Either case; nullopt for anything else.
std::optional<int> ParseSquare(std::string_view name);

struct TestLine {
  std::string name;
  Position position;
  bool black_to_move = true;
  std::vector<int> best_moves;  // as listed; may be empty
  std::optional<int> value;     // listed with the moves
};

// A square as the test line names it, "A1" ... "H8" ("PASS"), and a best
// move with its value as the line lists it, "A2:+38".
std::string TestSquareName(int square);
std::string BestMoveText(int square, int value);

// Nullopt for a line with no board in it (blank or a comment).
std::optional<TestLine> ParseTestLine(std::string_view line);

// The 64 squares and the side to move, as the test line has them.
std::string BoardText(const Position& p, bool black_to_move);

}  // namespace engine
