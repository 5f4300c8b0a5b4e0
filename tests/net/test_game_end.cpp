// SPDX-License-Identifier: GPL-3.0-or-later
// The notice of the end of a game, from either side of the board.
#include <QtTest>

#include "../board/board_picture.h"
#include "game/game_end.h"

namespace {

// The parts as the notice joins them, each gap one ideographic space.
QString Expected(const char* black, const char* white, const char* result) {
  const QChar gap(0x3000);
  return QString::fromUtf8("終局") + gap + QString::fromUtf8("黒") + QString::fromLatin1(black) +
         gap + QString::fromUtf8("白") + QString::fromLatin1(white) + gap +
         QString::fromUtf8(result);
}

}  // namespace

class GameEndTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test pairs this with notice() by the _data suffix and runs that slot once per row; column
  // names and types must match its QFETCH lines.
  void notice_data() {
    QTest::addColumn<int>("black");
    QTest::addColumn<int>("white");
    QTest::addColumn<QString>("myKoma");
    QTest::addColumn<QString>("notice");

    const char* win = "あなたの勝ちです。";
    const char* loss = "あなたの負けです。";
    const char* draw = "引き分けです。";
    // Black's count stands first whichever side reads the notice; the player's piece decides only
    // the closing sentence.
    QTest::newRow("black wins, I play black") << 33 << 31 << "bl1" << Expected("33", "31", win);
    QTest::newRow("black wins, I play white") << 33 << 31 << "wh2" << Expected("33", "31", loss);
    QTest::newRow("white wins, I play black") << 20 << 44 << "bl1" << Expected("20", "44", loss);
    QTest::newRow("white wins, I play white") << 20 << 44 << "wh2" << Expected("20", "44", win);
    QTest::newRow("draw, I play black") << 32 << 32 << "bl1" << Expected("32", "32", draw);
    QTest::newRow("draw, I play white") << 32 << 32 << "wh2" << Expected("32", "32", draw);
    // The counts add up to 9, not 64, so the result must come from comparing them: 0 against 9
    // loses for white.
    QTest::newRow("not full, white wiped out")
        << 9 << 0 << "wh2" << Expected("9", "0", loss);
    QTest::newRow("not full, one each") << 1 << 1 << "bl1" << Expected("1", "1", draw);
    QTest::newRow("a whole board of one colour")
        << 0 << 64 << "wh2" << Expected("0", "64", win);
  }

  void notice() {
    QFETCH(int, black);
    QFETCH(int, white);
    QFETCH(QString, myKoma);
    QFETCH(QString, notice);
    // The colour is dereferenced directly, so a row may use only piece names that yield one.
    QCOMPARE(game::GameEndNotice(board::StoneCounts{black, white}, *board::ColourOfPiece(myKoma.toStdString())), notice);
  }

  // Counted from the board itself: empty cells count for neither side.
  void noticeOfAPosition() {
    board::Board position;
    // Four full rows make 32 black, three rows and seven cells 31 white; counting the empty cell
    // for white would turn the win into a draw.
    board_test::Draw(position, {"BBBBBBBB", "BBBBBBBB", "BBBBBBBB", "BBBBBBBB", "WWWWWWWW",
                                "WWWWWWWW", "WWWWWWWW", "WWWWWWW."});
    QCOMPARE(game::GameEndNotice(position, board::Colour::Black),
             Expected("32", "31", "あなたの勝ちです。"));
    QCOMPARE(game::GameEndNotice(position, board::Colour::White),
             Expected("32", "31", "あなたの負けです。"));
  }
};

// No application object is created, so a slot added here cannot rely on an event loop.
QTEST_APPLESS_MAIN(GameEndTest)
#include "test_game_end.moc"
