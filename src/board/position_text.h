// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The position texts that carry a whole board between the game, the peer and
// the record file.
//
// A position text is 64 comma-separated cell codes, 0 black, 1 white, 2
// empty: digit form ("0", "1", "2") or hex-pair form ("00", "01", "02"), in
// normal order (top row first, left to right) or reversed order (bottom row
// first, right to left). Every reader assumes normal order, so a board
// written reversed by one player is read turned through 180 degrees by the
// other.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board.h"

namespace board {

// Initial position, digit form, normal order.
extern const std::string kInitialPosition;

// Reads a position text into cell codes in element order. A text that the
// writers never produce (an element that does not read 0, 1 or 2, or more
// than 64 elements) gives nullopt; fewer than 64 elements is valid and
// reaches only the cells its elements name. An empty text gives no codes.
std::optional<std::vector<int>> ReadPositionCodes(std::string_view text);

// The decimal reading of one element: blanks ignored, reading stops at the
// first character that cannot continue a number, no leading digits reads 0.
// Gives nullopt for a value that is not a whole number in int range.
std::optional<long long> ReadDecimal(std::string_view element);

// `base` with the cells of the given codes (element k into cell
// (k mod 8, k div 8)) set; cells beyond the codes, and codes that are no
// cell code, leave the cells as they were.
Board StoreCodes(Board base, const std::vector<int>& codes);

// `base` with the cells the text names set from it; nullopt for a text that
// is no position text (ReadPositionCodes).
std::optional<Board> ReadPosition(std::string_view text, const Board& base);

// Digit form, normal order.
std::string WriteDigits(const Board& board);
// Hex-pair form; reversed order when `reversed` is true.
std::string WriteHexPairs(const Board& board, bool reversed);

}  // namespace board
