// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Boards drawn as eight rows of eight characters, top row first:
// 'B' "bl1", 'W' "wh2", '.' "Dummy"; anything else leaves the cell as it was.

#include <QString>
#include <QStringList>

#include "board/position.h"

namespace board_test {

inline void Draw(board::Position& position, const QStringList& rows) {
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const QString row = rows.value(y);
      const QChar c = x < row.size() ? row[x] : QChar();
      if (c == u'B') position.BanCells[x][y] = board::kBlack;
      if (c == u'W') position.BanCells[x][y] = board::kWhite;
      if (c == u'.') position.BanCells[x][y] = board::kEmpty;
    }
  }
}

inline QStringList Picture(const board::Position& position) {
  QStringList rows;
  for (int y = 0; y < 8; ++y) {
    QString row;
    for (int x = 0; x < 8; ++x) {
      const std::string& name = position.At(x, y);
      row += name == board::kBlack   ? u'B'
             : name == board::kWhite ? u'W'
             : name == board::kEmpty ? u'.'
                                     : u'?';
    }
    rows << row;
  }
  return rows;
}

// The position's own reading of a position string into its cells.
inline bool Parse(board::Position& position, const std::string& text) { return position.Read(text); }

inline QStringList InitialPicture() {
  return {"........", "........", "........", "...BW...",
          "...WB...", "........", "........", "........"};
}

}  // namespace board_test
