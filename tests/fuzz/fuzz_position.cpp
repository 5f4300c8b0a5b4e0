// SPDX-License-Identifier: GPL-3.0-or-later
// Any text handed to the position reader: it is read or refused whole, and
// what it reads never leaves the grid and writes back the same board.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "board/position.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto codes = board::ReadPositionCodes(text);
  if (!codes) return 0;
  if (codes->size() > 64) std::abort();
  for (int code : *codes)
    if (code < 0 || code > 2) std::abort();
  board::Position position;
  position.StoreCodes(*codes);
  for (int i = 0; i < 9; ++i)
    if (!position.BanCells[8][i].empty() || !position.BanCells[i][8].empty()) std::abort();
  for (size_t k = 0; k < codes->size(); ++k)
    if (position.At(static_cast<int>(k % 8), static_cast<int>(k / 8)) != board::KomaList[(*codes)[k]])
      std::abort();
  board::Position copy;
  const auto back = board::ReadPositionCodes(position.BanHexPairs(false));
  if (!back || back->size() != 64) std::abort();
  copy.StoreCodes(*back);
  if (copy.BanDigits() != position.BanDigits()) std::abort();
  return 0;
}
