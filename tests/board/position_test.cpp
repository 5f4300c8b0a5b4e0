// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include "board/piece_names.h"
#include "board/position_text.h"
#include "board_picture.h"
#include "game/held_position.h"

using board::Board;
using game::HeldPosition;
using namespace board_test;

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Gives count elements with count - 1 commas between them, and an empty string for a count of 0.
QString Repeat(const QString& element, int count) {
  QStringList elements;
  for (int i = 0; i < count; ++i) elements << element;
  return elements.join(u',');
}

QList<int> ToList(const std::vector<int>& codes) {
  return QList<int>(codes.begin(), codes.end());
}

Board FilledWith(std::optional<board::Colour> colour) {
  Board board;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) board.Set({x, y}, colour);
  }
  return board;
}

HeldPosition HeldWith(const Board& board) {
  HeldPosition held;
  held.board = board;
  return held;
}

bool Parse(HeldPosition& position, const std::string& text) { return position.Read(text); }

QString Name(const Board& board, int x, int y) { return QString::fromStdString(NameAt(board, x, y)); }

}  // namespace

class PositionTest : public QObject {
  Q_OBJECT

 private slots:
  void readDecimal_data();
  void readDecimal();
  void readCodes_data();
  void readCodes();
  void refusedStrings_data();
  void refusedStrings();
  void elementNamesCell_data();
  void elementNamesCell();
  void komaIndex_data();
  void komaIndex();
  void initialPosition();
  void emptyStringChangesNoCell();
  void shortStringReachesOnlyItsCells();
  void storeCodesStaysInsideGrid();
  void initialWriters();
  void singleStone_data();
  void singleStone();
  void emptyBoardWritesAsEmpty();
  void roundTrips_data();
  void roundTrips();
};

// `whole` tells whether a value is returned at all. Where it is false, the 0 in `value` is a
// filler that is never compared.
void PositionTest::readDecimal_data() {
  QTest::addColumn<QString>("element");
  QTest::addColumn<bool>("whole");
  QTest::addColumn<qlonglong>("value");

  QTest::newRow("digit") << "2" << true << 2LL;
  QTest::newRow("hex pair") << "02" << true << 2LL;
  QTest::newRow("two digits") << "10" << true << 10LL;
  QTest::newRow("two zeros") << "00" << true << 0LL;
  // Empty text counts as zero rather than as an error, which is why an empty element in a position
  // string names a black cell.
  QTest::newRow("empty") << "" << true << 0LL;
  QTest::newRow("letter ends") << "1x" << true << 1LL;
  QTest::newRow("no digits") << "x1" << true << 0LL;
  QTest::newRow("blanks around") << " \t1\n " << true << 1LL;
  // Blanks are skipped even between digits, so this is twelve and not one.
  QTest::newRow("blank inside") << "1 2" << true << 12LL;
  QTest::newRow("plus") << "+2" << true << 2LL;
  QTest::newRow("minus") << "-1" << true << -1LL;
  QTest::newRow("blank after sign") << "- 1" << true << -1LL;
  QTest::newRow("sign alone") << "-" << true << 0LL;
  // The second sign ends the number before any digit was read, which leaves zero.
  QTest::newRow("two signs") << "--1" << true << 0LL;
  QTest::newRow("zero fraction") << "1.0" << true << 1LL;
  QTest::newRow("bare point") << "1." << true << 1LL;
  QTest::newRow("second point ends") << "2.0.5" << true << 2LL;
  QTest::newRow("exponent") << "1e1" << true << 10LL;
  QTest::newRow("capital exponent") << "2E0" << true << 2LL;
  // Wholeness is judged after the exponent is applied: 20 * 10^-1 is 2.
  QTest::newRow("negative exponent") << "20e-1" << true << 2LL;
  QTest::newRow("exponent without digits") << "1e" << true << 1LL;
  QTest::newRow("exponent sign only") << "1e-x" << true << 1LL;
  QTest::newRow("exponent without mantissa") << "e5" << true << 0LL;
  // Unlike the space, tab and line feed above, a carriage return is not skipped but ends the
  // number.
  QTest::newRow("carriage return ends") << "2\r" << true << 2LL;
  QTest::newRow("int max") << "2147483647" << true << 2147483647LL;
  QTest::newRow("half") << "0.5" << false << 0LL;
  QTest::newRow("point first") << ".5" << false << 0LL;
  // As a double this would round to exactly 1, so the digits themselves have to be examined to see
  // the fraction.
  QTest::newRow("tiny fraction") << "1.0000000000000000001" << false << 0LL;
  // One above the largest int. The wider result type could hold it, but the limit is that of int.
  QTest::newRow("beyond int") << "2147483648" << false << 0LL;
  // The exponent alone does not fit in 64 bits, so it has to be refused without overflowing while
  // its digits are gathered.
  QTest::newRow("huge exponent") << "1e99999999999999999999" << false << 0LL;
}

void PositionTest::readDecimal() {
  QFETCH(QString, element);
  QFETCH(bool, whole);
  QFETCH(qlonglong, value);
  const auto read = board::ReadDecimal(element.toStdString());
  QCOMPARE(read.has_value(), whole);
  // Safe to dereference, as the comparison above has already returned if the presence of a value
  // differs from `whole`.
  if (whole) QCOMPARE(*read, value);
}

void PositionTest::readCodes_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QList<int>>("codes");

  // An empty string has no elements, while a single comma separates two empty ones, each read as
  // 0.
  QTest::newRow("empty string") << "" << QList<int>{};
  QTest::newRow("one digit") << "1" << QList<int>{1};
  QTest::newRow("empty elements") << "," << QList<int>{0, 0};
  // A pair is read as a decimal number: a letter ends it.
  QTest::newRow("hex letter") << "0A,1F" << QList<int>{0, 1};
  // Each element may use its own form: a pair, a single digit, surrounding blanks or an exponent.
  QTest::newRow("mixed forms") << "02,1,00, 01 ,2e0" << QList<int>{2, 1, 0, 1, 2};
  // Fewer than 64 elements are accepted; 64 is the upper limit.
  QTest::newRow("63 elements") << Repeat("01", 63) << QList<int>(63, 1);
  QTest::newRow("64 elements") << Repeat("2", 64) << QList<int>(64, 2);
}

void PositionTest::readCodes() {
  QFETCH(QString, text);
  QFETCH(QList<int>, codes);
  const auto read = board::ReadPositionCodes(text.toStdString());
  QVERIFY(read.has_value());
  QCOMPARE(ToList(*read), codes);
}

void PositionTest::refusedStrings_data() {
  QTest::addColumn<QString>("text");

  QTest::newRow("three") << "3";
  QTest::newRow("minus one") << "-1";
  QTest::newRow("half") << "0.5";
  QTest::newRow("ten by exponent") << "1e1";
  QTest::newRow("bad last element") << "0,1,2,3";
  // 40 + 1 + 23 makes 64 elements, so the count is right and the 12 alone causes the refusal.
  QTest::newRow("bad element among 64") << Repeat("2", 40) + ",12," + Repeat("2", 23);
  QTest::newRow("65 elements") << Repeat("2", 65);
  // The trailing comma adds an empty 65th element. It would read as 0, but it is one too many.
  QTest::newRow("trailing comma after 64") << Repeat("2", 64) + ",";
}

void PositionTest::refusedStrings() {
  QFETCH(QString, text);
  const auto read = board::ReadPositionCodes(text.toStdString());
  QVERIFY(!read.has_value());
  QVERIFY(!board::ReadPosition(text.toStdString(), Board::Initial()));
  HeldPosition position = HeldWith(FilledWith(board::Colour::White));
  QVERIFY(!Parse(position, text.toStdString()));
  QCOMPARE(Picture(position.board), Picture(FilledWith(board::Colour::White)));
  // Kept all the same: the text says what could not be read.
  QCOMPARE(Q(position.text), text);
}

void PositionTest::elementNamesCell_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("name");

  QTest::newRow("0") << "0" << "bl1";
  QTest::newRow("00") << "00" << "bl1";
  // The text before the comma is the first element. It is empty, reads as 0 and so gives black.
  QTest::newRow("empty element") << ",2" << "bl1";
  QTest::newRow("1") << "1" << "wh2";
  QTest::newRow("01") << "01" << "wh2";
  QTest::newRow("1x") << "1x" << "wh2";
  QTest::newRow("2") << "2" << "Dummy";
  QTest::newRow("02") << "02" << "Dummy";
}

void PositionTest::elementNamesCell() {
  QFETCH(QString, text);
  QFETCH(QString, name);
  HeldPosition position;
  QVERIFY(Parse(position, text.toStdString()));
  QCOMPARE(Name(position.board, 0, 0), name);
  QCOMPARE(Q(position.text), text);
}

void PositionTest::komaIndex_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<int>("code");  // -1: not a piece name
  QTest::newRow("bl1") << "bl1" << 0;
  QTest::newRow("wh2") << "wh2" << 1;
  QTest::newRow("Dummy") << "Dummy" << 2;
  QTest::newRow("empty") << "" << -1;
  QTest::newRow("case matters") << "BL1" << -1;
}

void PositionTest::komaIndex() {
  QFETCH(QString, name);
  QFETCH(int, code);
  // An unknown name gives no value, which the table writes as -1.
  QCOMPARE(board::KomaIndex(name.toStdString()).value_or(-1), code);
}

void PositionTest::initialPosition() {
  HeldPosition position;
  QCOMPARE(Q(position.text), Q(board::kInitialPosition));
  QCOMPARE(position.board, Board());  // nothing read yet
  QVERIFY(Parse(position, position.text));
  QCOMPARE(Picture(position.board), InitialPicture());
  QCOMPARE(Picture(*board::ReadPosition(board::kInitialPosition, Board())), InitialPicture());
}

void PositionTest::emptyStringChangesNoCell() {
  HeldPosition position;
  QVERIFY(Parse(position, board::kInitialPosition));
  QVERIFY(Parse(position, ""));
  QCOMPARE(Picture(position.board), InitialPicture());
}

void PositionTest::shortStringReachesOnlyItsCells() {
  HeldPosition position = HeldWith(FilledWith(board::Colour::Black));
  QVERIFY(Parse(position, Repeat("1", 10).toStdString()));
  const QStringList expected = {"WWWWWWWW", "WWBBBBBB", "BBBBBBBB", "BBBBBBBB",
                                "BBBBBBBB", "BBBBBBBB", "BBBBBBBB", "BBBBBBBB"};
  QCOMPARE(Picture(position.board), expected);
  QCOMPARE(Picture(*board::ReadPosition(Repeat("1", 10).toStdString(),
                                        FilledWith(board::Colour::Black))),
           expected);
}

void PositionTest::storeCodesStaysInsideGrid() {
  Board position = board::StoreCodes(Board(), std::vector<int>(81, 1));
  QCOMPARE(Picture(position), Picture(FilledWith(board::Colour::White)));

  position = board::StoreCodes(position, {0, 7, -1});
  QCOMPARE(Name(position, 0, 0), QString("bl1"));
  QCOMPARE(Name(position, 1, 0), QString("wh2"));
  QCOMPARE(Name(position, 2, 0), QString("wh2"));
}

void PositionTest::initialWriters() {
  const Board position = *board::ReadPosition(board::kInitialPosition, Board());
  const QString expected = Repeat("02", 27) + ",00,01," + Repeat("02", 6) +
                           ",01,00," + Repeat("02", 27);
  QCOMPARE(expected.size(), 191);
  QCOMPARE(Q(board::WriteHexPairs(position, false)), expected);
  QCOMPARE(Q(board::WriteHexPairs(position, true)), expected);
  QCOMPARE(Q(board::WriteDigits(position)), Q(board::kInitialPosition));
  QCOMPARE(board::WriteDigits(position).size(), size_t{127});
}

void PositionTest::singleStone_data() {
  QTest::addColumn<int>("x");
  QTest::addColumn<int>("y");
  QTest::addColumn<QString>("name");
  QTest::addColumn<bool>("reversed");
  QTest::addColumn<int>("element");

  QTest::newRow("wh2 (0,0) normal") << 0 << 0 << "wh2" << false << 0;
  QTest::newRow("wh2 (0,0) reversed") << 0 << 0 << "wh2" << true << 63;
  // The element is y * 8 + x, here 2 * 8 + 5 = 21. Reversed it is 63 - 21 = 42, as the next row
  // expects.
  QTest::newRow("bl1 (5,2) normal") << 5 << 2 << "bl1" << false << 21;
  QTest::newRow("bl1 (5,2) reversed") << 5 << 2 << "bl1" << true << 42;
  QTest::newRow("wh2 (7,0) reversed") << 7 << 0 << "wh2" << true << 56;
}

void PositionTest::singleStone() {
  QFETCH(int, x);
  QFETCH(int, y);
  QFETCH(QString, name);
  QFETCH(bool, reversed);
  QFETCH(int, element);
  Board position;
  position.Set({x, y}, board::ColourOfPiece(name.toStdString()));

  QStringList pairs = QStringList(QList<QString>(64, "02"));
  pairs[element] = name == "bl1" ? "00" : "01";
  QCOMPARE(Q(board::WriteHexPairs(position, reversed)), pairs.join(u','));

  QStringList digits = QStringList(QList<QString>(64, "2"));
  digits[y * 8 + x] = name == "bl1" ? "0" : "1";
  QCOMPARE(Q(board::WriteDigits(position)), digits.join(u','));
}

void PositionTest::emptyBoardWritesAsEmpty() {
  const Board position;
  QCOMPARE(Q(board::WriteHexPairs(position, false)), Repeat("02", 64));
  QCOMPARE(Q(board::WriteHexPairs(position, true)), Repeat("02", 64));
  QCOMPARE(Q(board::WriteDigits(position)), Repeat("2", 64));
}

void PositionTest::roundTrips_data() {
  QTest::addColumn<QStringList>("board");

  QTest::newRow("initial") << InitialPicture();
  // Unlike the initial board, this one changes under a half turn or a swap of x and y, so a mix-up
  // of the axes cannot pass unnoticed.
  QTest::newRow("lopsided")
      << QStringList{"W.......", "BB......", ".WB.....", "...W..B.",
                     "..WWB...", ".....B..", "B.....W.", "BW.....B"};
  QTest::newRow("full") << QStringList{"BWBWBWBW", "WWWWBBBB", "BBBBWWWW",
                                       "BWWBBWWB", "WBBWWBBW", "BBWWBBWW",
                                       "WWBBWWBB", "WBWBWBWB"};
}

void PositionTest::roundTrips() {
  QFETCH(QStringList, board);
  const Board source = Drawn(board);

  for (const std::string& text : {board::WriteDigits(source), board::WriteHexPairs(source, false)}) {
    HeldPosition copy;
    QVERIFY(Parse(copy, text));
    QCOMPARE(Picture(copy.board), board);
  }

  HeldPosition turned;
  QVERIFY(Parse(turned, board::WriteHexPairs(source, true)));
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      QCOMPARE(Name(turned.board, 7 - x, 7 - y), Name(source, x, y));
    }
  }
  QCOMPARE(board::TurnedHalfRound(source), turned.board);
}

QTEST_APPLESS_MAIN(PositionTest)
#include "position_test.moc"
