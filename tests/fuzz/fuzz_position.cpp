// SPDX-License-Identifier: GPL-3.0-or-later
// Any text handed to the position reader: it is read or refused whole, and
// what it reads reaches only the cells it names and writes back the same board.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "board/piece_names.h"
#include "board/position_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto codes = board::ReadPositionCodes(text);
  if (!codes) return 0;
  if (codes->size() > 64) std::abort();
  for (int code : *codes)
    if (code < 0 || code > 2) std::abort();
  const board::Board position = board::StoreCodes(board::Board(), *codes);
  for (size_t k = 0; k < codes->size(); ++k) {
    const board::CellPoint cell = board::CellOf(static_cast<int>(k));
    if (board::PieceName(position.ColourAt(cell)) != board::KomaList[(*codes)[k]]) std::abort();
  }
  const auto back = board::ReadPosition(board::WriteHexPairs(position, false), board::Board());
  if (!back || *back != position) std::abort();
  if (board::WriteDigits(*back) != board::WriteDigits(position)) std::abort();
  return 0;
}
