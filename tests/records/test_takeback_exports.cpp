// SPDX-License-Identifier: GPL-3.0-or-later
// Whole games exported from a record the game itself wrote: games against
// the computer with 取り消し in them come out as the games finally played,
// each finished one complete in the Generic Game Format, as a reader of that
// format written here from its description replays and counts them.
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include "analysis/position_values.h"
#include "analysis/record_positions.h"
#include "board/rule.h"
#include "fakes/computer_game.h"
#include "game/game.h"
#include "game/game_parts.h"
#include "ggf_reader.h"
#include "platform/sjis_text.h"
#include "records/analysis_texts.h"
#include "records/transcript.h"

namespace {

// The weakest level on a node budget, so that every run plays the same games.
engine::Limit Reproducible() {
  engine::Limit limit = engine::LevelLimit(1);
  limit.seconds = 0;
  limit.nodes = 2000;
  limit.exact_empties = 6;
  return limit;
}

struct VsComputer : fakes::ComputerGame {
  VsComputer() : ComputerGame(Reproducible()) { game.StartRecording(); }

  QString RecordPath() const { return parts.Kifu.PathInRecordDir("ChessAll.chs"); }

  // The player's `n`th legal square counted from the last (or the first when
  // there are fewer), or a pass without one; then the computer's answer.
  bool Move(int n = 0) {
    const auto moves = board::LegalMoves(game.Ban().board, State().MyColour);
    if (moves.empty()) {
      game.Pass();
    } else if (!game.PlayStone(moves[moves.size() - 1 - std::min<size_t>(size_t(n), moves.size() - 1)])) {
      return false;
    }
    return WaitForTurn();
  }
  bool PlayToTheEnd() {
    for (int turn = 0; turn < 80 && !State().GameOver; ++turn) {
      if (!Move()) return false;
    }
    return State().GameOver;
  }
  bool TakeBack() {
    const int before = State().TeCount;
    game.TakeBack();
    return State().TeCount < before && State().MyTurn;
  }
  bool NewGame(bool playerFirst) {
    game.Disconnect();
    game.PlayComputer(1, playerFirst);
    return playerFirst || WaitForTurn();
  }
};

QStringList ReadLines(const QString& path) {
  const platform::TextReadResult read = platform::ReadTextLines(path, platform::InvalidBytes::Refuse);
  return read.ok ? read.lines : QStringList{};
}

QString Signed(int n) { return n > 0 ? QStringLiteral("+%1").arg(n) : QString::number(n); }

// The record line of a board shown as the first mover sees it: the
// standard board turned upside down, as the game's initial position is.
QString RecordLine(const ggf_test::Board& standard) {
  QStringList cells;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const char c = standard.At(x, 7 - y);
      cells << (c == '*' ? "00" : c == 'O' ? "01" : "02");
    }
  }
  return cells.join(u',');
}

ggf_test::Board StandardStart() {
  ggf_test::Board b;
  b.cells_.fill('-');
  b.At(3, 3) = b.At(4, 4) = 'O';
  b.At(4, 3) = b.At(3, 4) = '*';
  return b;
}

}  // namespace

class TakebackExportsTest : public QObject {
  Q_OBJECT

 private slots:
  // Three games: taken back in the middle, twice running and after the end,
  // as white, and back to the very start; each played to its end.
  void threeGamesWithTakebacks() {
    VsComputer s;
    s.game.PlayComputer(1, true);
    for (int i = 0; i < 6; ++i) QVERIFY(s.Move(i % 3));
    QVERIFY(s.TakeBack());
    QVERIFY(s.Move(1));
    QVERIFY(s.Move(2));
    QVERIFY(s.TakeBack());
    QVERIFY(s.TakeBack());
    QVERIFY(s.PlayToTheEnd());
    QVERIFY(s.TakeBack());
    QVERIFY(s.Move(1));
    QVERIFY(s.PlayToTheEnd());

    QVERIFY(s.NewGame(false));
    for (int i = 0; i < 5; ++i) QVERIFY(s.Move(i % 2));
    QVERIFY(s.TakeBack());
    QVERIFY(s.PlayToTheEnd());

    QVERIFY(s.NewGame(true));
    QVERIFY(s.Move(1));
    QVERIFY(s.TakeBack());
    QCOMPARE(s.State().TeCount, 0);
    QVERIFY(s.PlayToTheEnd());

    const QString record = s.RecordPath();
    const QStringList lines = ReadLines(record);
    QVERIFY(lines.size() > 3 * 30);
    std::vector<std::string> text;
    for (const QString& line : lines) text.push_back(line.toStdString());
    const analysis::RecordReading reading = analysis::ReadGames(text);
    QCOMPARE(int(reading.games.size()), 3);
    for (const analysis::RecordGame& g : reading.games) QVERIFY(g.fromStart);

    const records::TranscriptResult written = records::WriteTranscriptFile(record);
    QVERIFY2(written.ok, qPrintable(written.error));
    const QStringList ggf = ReadLines(written.ggfPath);
    const QStringList transcript = ReadLines(written.path);
    QCOMPARE(ggf.size(), 3);
    QVERIFY2(transcript.size() == 3, qPrintable(transcript.join("\n")));
    const QString date =
        QFileInfo(record).lastModified().toUTC().toString("yyyy.MM.dd_HH:mm:ss") + ".UTC";
    for (int i = 0; i < 3; ++i) {
      const ggf_test::ReadGame g = ggf_test::Read(ggf[i]);
      QVERIFY2(g.ok, qPrintable(g.error + "\n" + ggf[i]));
      QVERIFY2(g.over, qPrintable(ggf[i]));
      QCOMPARE(g.props.value("GM"), QString("Othello"));
      QCOMPARE(g.props.value("PB"), QString("黒"));
      QCOMPARE(g.props.value("PW"), QString("白"));
      QCOMPARE(g.props.value("DT"), date);
      QCOMPARE(g.props.value("RE"), Signed(g.result));
      QVERIFY(!g.props.contains("TI"));
      // The move list is the same game, passes left out.
      QString moves;
      for (const QString& m : g.played) {
        if (!m.endsWith("[PA]")) moves += m.mid(2, 2).toLower();
      }
      QCOMPARE(transcript[i], moves);
    }
  }

  // RE by the count that gives the empty squares to the winner, as the
  // analysis counts; a game cut off before its end has none.
  void results_data() {
    QTest::addColumn<QString>("moves");  // standard squares, black first, no passes
    QTest::addColumn<QString>("result");  // "" for none
    QTest::addColumn<QString>("value");   // the viewer's analysis of the last position
    QTest::newRow("a wipeout in nine") << "d3c3b3d2e1d6d7e3f4" << "+64" << "評価：黒 +64（終局）";
    QTest::newRow("unfinished") << "d3c3b3d2e1d6d7e3" << "" << "";
  }
  void results() {
    QFETCH(QString, moves);
    QFETCH(QString, result);
    QFETCH(QString, value);
    ggf_test::Board board = StandardStart();
    QStringList record{RecordLine(board)};
    char colour = '*';
    for (int i = 0; i + 1 < moves.size(); i += 2) {
      QVERIFY(board.Play(moves[i].unicode() - 'a', moves[i + 1].unicode() - '1', colour));
      record << RecordLine(board);
      colour = colour == '*' ? 'O' : '*';
    }
    const QStringList ggf = records::GgfLines(record);
    QCOMPARE(ggf.size(), 1);
    const ggf_test::ReadGame g = ggf_test::Read(ggf[0]);
    QVERIFY2(g.ok, qPrintable(g.error + "\n" + ggf[0]));
    QCOMPARE(g.moves, int(moves.size() / 2));
    QCOMPARE(g.props.value("RE"), result);
    if (!result.isEmpty()) QCOMPARE(Signed(g.result), result);
    QCOMPARE(g.over, !result.isEmpty());
    // The analysis says the same of the last position.
    std::vector<std::string> text;
    for (const QString& line : record) text.push_back(line.toStdString());
    const analysis::RecordPosition last = analysis::ReadRecord(text).back();
    QCOMPARE(engine::IsGameOver(analysis::EnginePosition(last)), g.over);
    if (g.over) {
      engine::Searcher searcher(12);
      const auto analysed = analysis::Analyse(searcher, last, analysis::AnalysisLimit());
      QVERIFY(analysed);
      QCOMPARE(analysed->black, g.result);
      QCOMPARE(records::ValueText(analysed, records::Pending::No), value);
    }
  }

  void ggfDate() {
    const QDateTime t(QDate(2027, 1, 3), QTime(6, 14, 0), Qt::UTC);
    QCOMPARE(records::GgfDate(t), QString("2027.01.03_06:14:00.UTC"));
    QCOMPARE(records::GgfDate(t.toOffsetFromUtc(9 * 3600)), QString("2027.01.03_06:14:00.UTC"));
  }
};

QTEST_MAIN(TakebackExportsTest)
#include "test_takeback_exports.moc"
