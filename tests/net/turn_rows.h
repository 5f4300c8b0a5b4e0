// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rows of the turn tables that the game in fakes and the window both run:
// positions received with their move numbers, and the colour each number
// gives. Each function adds its columns and its rows to the current _data().

#include <QtTest>

#include "board/piece_names.h"
#include "board/position_text.h"
#include "boards.h"

namespace nettest {

// Columns position, number, taken, move and side; a copy that starts as
// 先手 on move 5 shows `side` after the receipt.
inline void AddReceivedPositionRows() {
  const QString hex = QString::fromStdString(board::WriteHexPairs(AfterFirstMove(), true));
  QTest::addColumn<QString>("position");
  QTest::addColumn<QString>("number");
  QTest::addColumn<bool>("taken");
  QTest::addColumn<int>("move");
  QTest::addColumn<QString>("side");  // after the receipt; 先手 before it
  QTest::newRow("space before the number") << hex << " 7" << true << 7 << "後手";
  QTest::newRow("no space") << hex << "12" << true << 12 << "先手";
  QTest::newRow("several spaces") << hex << "   3" << true << 3 << "後手";
  QTest::newRow("digit form") << QString::fromStdString(board::kInitialPosition) << " 4" << true
                              << 4 << "先手";
  QTest::newRow("number missing") << hex << "" << false << 0 << "先手";
  QTest::newRow("blanks only") << hex << "  " << false << 0 << "先手";
  QTest::newRow("letters") << hex << " x" << false << 0 << "先手";
  QTest::newRow("letters after digits") << hex << " 5x" << false << 0 << "先手";
  QTest::newRow("negative") << hex << " -1" << false << 0 << "先手";
  QTest::newRow("fraction") << hex << " 1.5" << false << 0 << "先手";
  QTest::newRow("too large") << hex << " 99999999999" << false << 0 << "先手";
  // The next move adds 1, which must still fit.
  QTest::newRow("largest with a next move") << hex << " 2147483646" << true << 2147483646
                                            << "先手";
  QTest::newRow("largest 32-bit number") << hex << " 2147483647" << false << 0 << "先手";
  QTest::newRow("unknown cell code") << "03," + hex.mid(3) << " 7" << false << 0 << "先手";
  QTest::newRow("65 cells") << hex + ",02" << " 7" << false << 0 << "先手";
}

// Columns sent (or received), move, and the koma and side that move leaves.
inline void AddColourRows() {
  QTest::addColumn<bool>("sent");
  QTest::addColumn<int>("move");
  QTest::addColumn<QString>("koma");
  QTest::addColumn<QString>("side");
  QTest::newRow("send 1") << true << 1 << "bl1" << "先手";
  QTest::newRow("send 2") << true << 2 << "wh2" << "後手";
  QTest::newRow("send 3") << true << 3 << "bl1" << "先手";
  QTest::newRow("send 10") << true << 10 << "wh2" << "後手";
  QTest::newRow("receive 1") << false << 1 << "wh2" << "後手";
  QTest::newRow("receive 2") << false << 2 << "bl1" << "先手";
  QTest::newRow("receive 7") << false << 7 << "wh2" << "後手";
  QTest::newRow("receive 12") << false << 12 << "bl1" << "先手";
}

}  // namespace nettest
