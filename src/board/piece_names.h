// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The names of the pieces: the stone names are the image files' names.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "board.h"

namespace board {

inline const std::string kBlack = "bl1";
inline const std::string kWhite = "wh2";
inline const std::string kEmpty = "Dummy";

// The piece names in cell-code order.
inline const std::array<std::string, 3> KomaList = {kBlack, kWhite, kEmpty};

// The code of a piece name: its index in KomaList, or nullopt for any other name.
inline std::optional<int> KomaIndex(std::string_view name) {
  for (size_t code = 0; code < KomaList.size(); ++code) {
    if (name == KomaList[code]) return static_cast<int>(code);
  }
  return std::nullopt;
}

inline const std::string& PieceName(std::optional<Colour> colour) {
  if (!colour) return kEmpty;
  return *colour == Colour::Black ? kBlack : kWhite;
}

// The colour of a stone's name; nullopt for "Dummy" and any other name.
inline std::optional<Colour> ColourOfPiece(std::string_view name) {
  if (name == kBlack) return Colour::Black;
  if (name == kWhite) return Colour::White;
  return std::nullopt;
}

}  // namespace board
