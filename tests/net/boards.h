#pragma once
// How two copies' boards must relate: each shows the other's turned through
// 180 degrees.

#include "board/position.h"

namespace nettest {

inline bool TurnedHalfRound(const board::Grid& seen, const board::Grid& sent) {
  for (int x = 0; x < 8; ++x)
    for (int y = 0; y < 8; ++y)
      if (seen[x][y] != sent[7 - x][7 - y]) return false;
  return true;
}

}  // namespace nettest
