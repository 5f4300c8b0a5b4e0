// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The board of piece names and the position strings that carry a whole board
// between the game, the peer and the record file.
//
// A position string is 64 comma-separated cell codes, each code the index of
// the cell's piece name in KomaList: digit form ("0", "1", "2") or hex-pair
// form ("00", "01", "02"), in normal order (top row first, left to right) or
// reversed order (bottom row first, right to left). Every reader assumes
// normal order, so a board written reversed by one player is read turned
// through 180 degrees by the other.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace board {

inline const std::string kBlack = "bl1";
inline const std::string kWhite = "wh2";
inline const std::string kEmpty = "Dummy";

// The piece names in code order; the stone names are also the image file names.
inline const std::array<std::string, 3> KomaList = {kBlack, kWhite, kEmpty};

// Initial position, digit form, normal order.
extern const std::string kInitialPosition;

// A grid of piece names addressed [x][y], x the column and y the row on the
// local screen; only indices 0 to 7 are used.
using Grid = std::array<std::array<std::string, 9>, 9>;

// The code of a piece name: its index in KomaList, or nullopt for any other name.
std::optional<int> KomaIndex(std::string_view name);

// Reads a position string into cell codes in element order. A string that the
// writers never produce (an element that does not read 0, 1 or 2, or more
// than 64 elements) gives nullopt; fewer than 64 elements is valid and
// reaches only the cells its elements name. An empty string gives no codes.
std::optional<std::vector<int>> ReadPositionCodes(std::string_view text);

// The decimal reading of one element: blanks ignored, reading stops at the
// first character that cannot continue a number, no leading digits reads 0.
// Gives nullopt for a value that is not a whole number in int range.
std::optional<long long> ReadDecimal(std::string_view element);

class Position {
 public:
  Grid BanCells{};  // empty texts until the first read
  std::string BanString = kInitialPosition;

  // Makes `text` the position string and reads it into the cells: every
  // change of position goes through here. A text that is no position string
  // (ReadPositionCodes) leaves every cell as it was and gives false; it is
  // still kept as BanString, which then says what could not be read.
  bool Read(std::string text);

  // Stores the piece names of the given codes (element k into cell
  // (k mod 8, k div 8)); cells beyond the codes keep their names.
  void StoreCodes(const std::vector<int>& codes);

  const std::string& At(int x, int y) const { return BanCells[x][y]; }

  // Digit form, normal order.
  std::string BanDigits() const;
  // Hex-pair form; reversed order when `reversed` is true.
  std::string BanHexPairs(bool reversed) const;
};

}  // namespace board
