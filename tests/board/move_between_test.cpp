// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include "board/move_between.h"
#include "board_picture.h"

using board::Board;
using namespace board_test;

namespace {

// Rows 2 to 4 of the initial board replaced; the others stay empty.
QStringList Centre(const QString& row2, const QString& row3, const QString& row4) {
  QStringList rows = InitialPicture();
  rows[2] = row2;
  rows[3] = row3;
  rows[4] = row4;
  return rows;
}

// "B 4 2" for a black stone on column 4, row 2; "" for none.
QString Text(const std::optional<board::Move>& move) {
  if (!move) return QString();
  const QChar colour = move->colour == board::Colour::Black ? u'B' : u'W';
  return QStringLiteral("%1 %2 %3").arg(colour).arg(move->cell.x).arg(move->cell.y);
}

std::optional<board::Colour> ColourOf(const QString& name) {
  if (name == u'B') return board::Colour::Black;
  if (name == u'W') return board::Colour::White;
  return std::nullopt;
}

QStringList Row0(const QString& row) {
  QStringList rows(8, QString(8, u'.'));
  rows[0] = row;
  return rows;
}

}  // namespace

class MoveBetweenTest : public QObject {
  Q_OBJECT

 private slots:
  // The move read from two boards is the rule's own drop or none; the
  // placed cell only looks for the one new stone.
  void moveBetween_data() {
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QString>("colour");  // "B", "W" or "" for either
    QTest::addColumn<QString>("move");    // as Text() writes it
    QTest::addColumn<bool>("pass");
    QTest::addColumn<QPoint>("placed");  // (-1, -1): none

    const QStringList start = InitialPicture();
    const QStringList blackMove = Centre("....B...", "...BB...", "...WB...");
    const QStringList whiteMove = Centre("...W....", "...WW...", "...WB...");
    QTest::newRow("black move, black asked") << start << blackMove << "B" << "B 4 2" << false
                                             << QPoint(4, 2);
    QTest::newRow("black move, either asked") << start << blackMove << "" << "B 4 2" << false
                                              << QPoint(4, 2);
    QTest::newRow("white move, either asked") << start << whiteMove << "" << "W 3 2" << false
                                              << QPoint(3, 2);
    QTest::newRow("black move, white asked") << start << blackMove << "W" << "" << false
                                             << QPoint(4, 2);
    QTest::newRow("unchanged") << start << start << "" << "" << true << QPoint(-1, -1);
    QTest::newRow("a stone that flips nothing")
        << start << Centre("B.......", "...BW...", "...WB...") << "B" << "" << false
        << QPoint(0, 2);
    QTest::newRow("a stone with nothing turned")
        << start << Centre("....B...", "...BW...", "...WB...") << "B" << "" << false
        << QPoint(4, 2);
    QTest::newRow("two new stones")
        << start << Centre("....B..W", "...BB...", "...WB...") << "" << "" << false
        << QPoint(-1, -1);
    QTest::newRow("both runs closed") << Row0("BW.WB...") << Row0("BBBBB...") << "B" << "B 2 0"
                                      << false << QPoint(2, 0);
    QTest::newRow("one of two runs turned")
        << Row0("BW.WB...") << Row0("BBBWB...") << "B" << "" << false << QPoint(2, 0);
    QTest::newRow("an open run turned too")
        << Row0("BW.W....") << Row0("BBBB....") << "B" << "" << false << QPoint(2, 0);
    QTest::newRow("a stone taken away")
        << start << Centre("....B...", "...BB...", "....B...") << "B" << "" << false
        << QPoint(-1, -1);
  }
  void moveBetween() {
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(QString, colour);
    QFETCH(QString, move);
    QFETCH(bool, pass);
    QFETCH(QPoint, placed);
    const Board b = Drawn(before);
    const Board a = Drawn(after);
    QCOMPARE(Text(board::MoveBetween(b, a, ColourOf(colour))), move);
    QCOMPARE(board::IsPass(b, a), pass);
    const auto placement = board::MoveBetween(b, a, std::nullopt, board::Reading::Placement);
    QCOMPARE(placement ? QPoint(placement->cell.x, placement->cell.y) : QPoint(-1, -1), placed);
    // Asked for a colour, the placement reading takes only a stone of it.
    if (placement) {
      const board::Colour other = board::Opponent(placement->colour);
      QCOMPARE(board::MoveBetween(b, a, placement->colour, board::Reading::Placement).has_value(), true);
      QCOMPARE(board::MoveBetween(b, a, other, board::Reading::Placement).has_value(), false);
    }
    // Reading the move leaves both boards as they were.
    QCOMPARE(Picture(b), before);
    QCOMPARE(Picture(a), after);
  }

  // The mover's-stones reading takes the rule's drop where the other
  // colour lost a stone elsewhere, and nothing the rule's reading refuses
  // for the mover's own stones.
  void moverStones_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("move");
    QTest::newRow("a legal move") << "BWW....." << "BBBB...." << "B 3 0";
    QTest::newRow("a legal move, a white stone gone") << "BWW.W..." << "BBBB...." << "B 3 0";
    QTest::newRow("a legal move, a black stone gone") << "BWW..B.." << "BBBB...." << "";
    QTest::newRow("a flip the move does not make") << "BWW.W..." << "BBBB.B.." << "";
    QTest::newRow("a stone that flips nothing") << "B......." << "B..B...." << "";
    QTest::newRow("unchanged") << "BW......" << "BW......" << "";
  }
  void moverStones() {
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, move);
    const Board b = Drawn(Row0(before));
    const Board a = Drawn(Row0(after));
    QCOMPARE(Text(board::MoveBetween(b, a, std::nullopt, board::Reading::MoverStones)), move);
  }
};

QTEST_APPLESS_MAIN(MoveBetweenTest)
#include "move_between_test.moc"
