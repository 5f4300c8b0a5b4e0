// SPDX-License-Identifier: GPL-3.0-or-later
// The playback viewer's analysis: the panel and its progress bar, the texts
// that follow the position shown, the plot's values, marks and clicks, and
// the analysis stopped by closing the viewer or loading another record.
#include <QFile>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "analysis/record_lines.h"
#include "board/piece_names.h"
#include "board/position_text.h"
#include "records/analysis_texts.h"
#include "records/form2.h"
#include "records/transcript.h"

using records::Form2;

namespace {

struct Host : records::PlaybackHost {
  QStringList drawn;
  QStringList boxes;
  QList<std::optional<int>> names;  // the naming asked for at each step
  void ShowPosition(const std::string& line) override { drawn << QString::fromStdString(line); }
  void ShowSquareNames(std::optional<analysis::Orientation> orientation) override { names << orientation; }
  void InvalidateClient() override {}
  void MessageBox(const QString& text) override { boxes << text; }
};

// A whole game, each side playing its lowest legal square, a pass recorded
// as the board again.
std::vector<std::string> GameLines() {
  analysis_test::Board board = analysis_test::Start();
  std::vector<std::string> lines{analysis_test::Line(board)};
  bool black = true;
  for (;;) {
    // The engine takes the discs of the side to move first, so black's turn gives {black, white}
    // and white's {white, black}. Swapped, the legal moves would be those of the wrong side.
    const engine::Position p = black ? engine::Position{board.black, board.white}
                                     : engine::Position{board.white, board.black};
    if (engine::IsGameOver(p)) break;
    // With the game not over, no legal move means a pass: the board stays as it is and the push
    // below repeats it.
    if (engine::LegalMoves(p) != 0) board = analysis_test::PlayFirst(board, black);
    lines.push_back(analysis_test::Line(board));
    black = !black;
  }
  return lines;
}

// The viewer and expectedValues() must both run under this limit where their results are compared,
// since another depth can give other values.
engine::Limit Shallow() {
  engine::Limit limit;
  limit.depth = 3;
  limit.exact_empties = 8;
  return limit;
}

// Long enough from the start of a game that only a stop ends it.
engine::Limit Endless() {
  engine::Limit limit;
  limit.depth = 30;
  return limit;
}

QStringList Lines(const std::vector<std::string>& lines) {
  QStringList list;
  for (const std::string& line : lines) list << QString::fromStdString(line);
  return list;
}

constexpr int kWait = 60000;  // ms: far more than a shallow analysis takes

}  // namespace

class ViewerAnalysisTest : public QObject {
  Q_OBJECT
  std::unique_ptr<QTemporaryDir> dir_;
  // Shared with the viewer in both directions: the tests set ExFile before building it, and read
  // back PlayPos to learn which line it shows, counted from 0.
  records::SideWindowState state_;
  Host host_;
  std::vector<std::string> lines_;

  // Ends each line with CR LF. An empty path comes back when the file cannot be opened.
  QString write(const std::vector<std::string>& lines, const QString& name) {
    const QString path = dir_->filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return {};
    for (const std::string& line : lines) f.write(QByteArray::fromStdString(line) + "\r\n");
    return path;
  }

  // ExFile has to be set before the viewer is built. The record has been loaded, or its failure
  // reported to host_, by the time this returns, but no analysis is started; the limit is in place
  // for whenever a test starts one.
  std::unique_ptr<Form2> open(const QString& path, const engine::Limit& limit) {
    state_.ExFile = path;
    auto viewer = std::make_unique<Form2>(state_, host_);
    viewer->analysisLimit = limit;
    viewer->show();
    return viewer;
  }

  // The values a searcher of the test's own finds, in the record's order.
  std::vector<std::optional<analysis::PositionValue>> expectedValues(
      const std::vector<analysis::RecordPosition>& positions) {
    // One searcher goes through all positions in order, so what its table keeps from earlier
    // positions is there for later ones. A new searcher for each position, or another order, might
    // give values that differ from the viewer's.
    engine::Searcher searcher(analysis::kTableBits);
    std::vector<std::optional<analysis::PositionValue>> values;
    for (const auto& p : positions) values.push_back(analysis::Analyse(searcher, p, Shallow()));
    return values;
  }

  // The plot holds the values and marks the analysis found, drawn inside it.
  void ValuePlotCheck(Form2& viewer, const std::vector<std::optional<analysis::PositionValue>>& values) {
    // Every entry of `values` must be present, as each is dereferenced. A failing QCOMPARE or
    // QVERIFY returns from this helper only: the test is marked as failed, but its caller carries
    // on.
    const records::ValuePlot& plot = *viewer.Plot;
    QCOMPARE(plot.Values().size(), values.size());
    int largest = 0;
    for (size_t i = 0; i < values.size(); ++i) {
      QCOMPARE(plot.Values()[i], std::optional<int>(values[i]->black));
      largest = std::max(largest, std::abs(values[i]->black));
    }
    // Taken from the viewer's own losses, in their order, so this checks that the plot was handed
    // the same marks, not that the marks are right; textsFollowThePositionShown compares them with
    // losses worked out separately.
    std::vector<int> worst;
    for (const analysis::MoveLoss& m : viewer.Losses()) {
      if (m.worst) worst.push_back(m.line);
    }
    QCOMPARE(plot.Worst(), worst);
    // Black's lead above the zero line, white's below, all inside the plot.
    largest = std::max(largest, 1);
    // These three conditions allow one value only, the smallest multiple of 8 that is not below
    // the largest lead: 20 gives 24, 24 stays 24, and an even game, raised to 1 above, gives 8.
    QVERIFY(plot.Scale() >= largest && plot.Scale() < largest + 8 && plot.Scale() % 8 == 0);
    // Widget y grows downwards, so a lead for black has a smaller y than the zero line.
    const double zero = plot.PointOf(0, 0).y();
    QVERIFY(plot.PointOf(0, 4).y() < zero);
    QVERIFY(plot.PointOf(0, -4).y() > zero);
    QVERIFY(plot.PointOf(0, plot.Scale()).y() >= 0);
    QVERIFY(plot.PointOf(0, -plot.Scale()).y() <= plot.height() - 1);
    QVERIFY(plot.PointOf(int(values.size()) - 1, 0).x() <= plot.width() - 1);
  }

 private slots:
  // Qt Test calls this before every test function and again for every data row. Replacing dir_
  // deletes the previous directory with its files, so no record carries over from one test to the
  // next.
  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    state_ = {};
    host_ = {};
    lines_ = GameLines();
  }

  void panelGrowsWithTheAnalysis() {
    auto viewer = open(write(lines_, "game.chs"), Shallow());
    QCOMPARE(viewer->size(), QSize(186, 63));
    QCOMPARE(viewer->AnalyseButton->text(), QString("解析"));
    QCOMPARE(viewer->AnalyseButton->geometry(), QRect(128, 0, 49, 22));
    QVERIFY(viewer->AnalyseButton->isEnabled());
    QVERIFY(!viewer->Plot->isVisible());
    QVERIFY(!viewer->AnalysisProgress->isVisible());

    // No waiting comes between this click and the checks below, so they see the panel as the click
    // itself leaves it, with the progress bar still up however short the analysis is.
    QTest::mouseClick(viewer->AnalyseButton, Qt::LeftButton);
    QCOMPARE(viewer->size(), QSize(330, 252));
    QVERIFY(viewer->Plot->isVisible());
    QVERIFY(viewer->AnalysisProgress->isVisible());
    // One step of progress for each recorded line, the start position and the passes included.
    QCOMPARE(viewer->AnalysisProgress->maximum(), int(lines_.size()));
    QVERIFY(!viewer->AnalyseButton->isEnabled());
    for (QWidget* w : std::initializer_list<QWidget*>{viewer->ValueLabel, viewer->BestLabel,
                                                     viewer->PlayedLabel, viewer->AnalysisProgress,
                                                     viewer->Plot}) {
      QVERIFY(viewer->rect().contains(w->geometry()));
      QVERIFY(!w->geometry().intersects(viewer->Command1->geometry()));
    }

    QTRY_VERIFY_WITH_TIMEOUT(viewer->AnalysisComplete(), kWait);
    QVERIFY(!viewer->Analysing());
    QVERIFY(!viewer->AnalysisProgress->isVisible());
    // A finished analysis leaves the button disabled, unlike one stopped by closing the viewer,
    // which makes it available again.
    QVERIFY(!viewer->AnalyseButton->isEnabled());
  }

  // Beside the main window, the viewer grows away from it.
  void growsAwayFromTheMainWindow_data() {
    QTest::addColumn<bool>("left");
    QTest::newRow("right of it") << false;
    QTest::newRow("left of it") << true;
  }
  void growsAwayFromTheMainWindow() {
    QFETCH(bool, left);
    QWidget main;
    main.setGeometry(400, 100, 300, 300);
    main.show();
    state_.ExFile = write(lines_, "game.chs");
    // `main` is the parent and is declared first, so the viewer is destroyed before it. In the
    // other order the parent would delete a child that lives on the stack.
    Form2 viewer(state_, host_, &main);
    viewer.analysisLimit = Shallow();
    // The main window's client area covers x 400 to 699. The viewer starts at 708 on the right, or
    // ends at 391 on the left, which leaves a gap of 8 pixels on either side.
    viewer.move(left ? 400 - 8 - viewer.frameGeometry().width() : 708, 100);
    viewer.show();
    const QRect before = viewer.frameGeometry();
    viewer.StartAnalysis();
    const QRect after = viewer.frameGeometry();
    QVERIFY(after.width() > before.width());
    QVERIFY(!after.intersects(main.frameGeometry()));
    // The edge facing the main window is the one that must stay put: the left edge for a viewer on
    // the right, the right edge for one on the left.
    QCOMPARE(left ? after.right() : after.left(), left ? before.right() : before.left());
    QTRY_VERIFY_WITH_TIMEOUT(viewer.AnalysisComplete(), kWait);
  }

  void textsFollowThePositionShown() {
    auto viewer = open(write(lines_, "game.chs"), Shallow());
    viewer->StartAnalysis();
    QTRY_VERIFY_WITH_TIMEOUT(viewer->AnalysisComplete(), kWait);
    const analysis::RecordReading reading = analysis::ReadGames(lines_);
    const auto& positions = reading.positions;
    QCOMPARE(int(reading.games.size()), 1);
    const analysis::Orientation orientation = analysis::GameOrientation(reading.games[0]);
    const auto values = expectedValues(positions);
    const auto losses = analysis::Losses(positions, values);
    // The moves as the export writes them, one for each line but the last.
    const QStringList ggf = records::GgfLines(Lines(lines_));
    QCOMPARE(ggf.size(), 1);
    QStringList exported;
    static const QRegularExpression move("[BW]\\[([A-H][1-8]|PA)\\]");
    for (auto it = move.globalMatch(ggf[0]); it.hasNext();) exported << it.next().captured(1);
    QCOMPARE(exported.size(), int(lines_.size()) - 1);
    for (size_t i = 0; i < lines_.size(); ++i) {
      if (i > 0) viewer->Command3_Click();
      QCOMPARE(viewer->Label1->text(), QString::number(i + 1));
      QVERIFY(values[i]);
      QCOMPARE(viewer->ValueLabel->text(), records::ValueText(values[i], records::Pending::No));
      QCOMPARE(viewer->BestLabel->text(),
               records::BestMoveText(values[i], records::Pending::No, orientation));
      const bool last = i + 1 == lines_.size();
      const QString name = last ? QString() : exported[int(i)] == "PA" ? QString("パス") : exported[int(i)];
      const QString played = last ? QString("実戦：―") : QString("実戦：") + name;
      QVERIFY2(viewer->PlayedLabel->text().startsWith(played), qPrintable(viewer->PlayedLabel->text()));
    }
    // The export's result is the analysis's count at the end.
    const QRegularExpressionMatch result = QRegularExpression("RE\\[([-+]?[0-9]+)\\]").match(ggf[0]);
    QVERIFY(result.hasMatch());
    QCOMPARE(result.captured(1).toInt(), values.back()->black);
    // The last line is the end of the game: its value is the count.
    const auto& end = positions.back();
    const int margin = engine::Popcount(end.black) - engine::Popcount(end.white);
    const int score = margin > 0 ? 64 - 2 * engine::Popcount(end.white)
                      : margin < 0 ? -(64 - 2 * engine::Popcount(end.black)) : 0;
    QCOMPARE(viewer->ValueLabel->text(),
             score > 0 ? QString("評価：黒 +%1（終局）").arg(score)
                       : QString("評価：白 +%1（終局）").arg(-score));
    QCOMPARE(viewer->BestLabel->text(), QString("最善手：―"));
    // The marked moves are those the analysis marks, each shown as such.
    int marked = 0;
    for (const analysis::MoveLoss& m : losses) {
      viewer->Plot->onPick(m.line);
      QCOMPARE(viewer->PlayedLabel->text().endsWith("悪手）"), m.worst);
      marked += m.worst;
    }
    QVERIFY2(marked > 0, "a game of lowest squares has moves that lose");
  }

  // A game taken back in the middle and played on is one game: every
  // position has a value, the plot has no gap, at most the one game's marks,
  // and the position taken back from says so.
  void aGameWithATakebackIsOneGame() {
    std::vector<std::string> lines(lines_.begin(), lines_.begin() + 11);
    lines.insert(lines.end(), lines_.begin() + 6, lines_.end());
    auto viewer = open(write(lines, "takeback.chs"), Shallow());
    viewer->StartAnalysis();
    QTRY_VERIFY_WITH_TIMEOUT(viewer->AnalysisComplete(), kWait);
    const analysis::RecordReading reading = analysis::ReadGames(lines);
    QCOMPARE(int(reading.games.size()), 1);
    for (const auto& v : viewer->Values()) QVERIFY(v);
    for (const auto& v : viewer->Plot->Values()) QVERIFY(v);
    int marked = 0;
    for (const analysis::MoveLoss& m : viewer->Losses()) marked += m.worst;
    QVERIFY(marked <= analysis::kMarkedPerGame);
    viewer->Plot->onPick(10);
    QCOMPARE(viewer->PlayedLabel->text(), records::TakenBackText());
    // The position gone back to is the one it was, the same side to move.
    QCOMPARE(reading.positions[11].toMove, reading.positions[6].toMove);
    QCOMPARE(reading.positions[10].next, analysis::Step::TakeBack);
  }

  // Each step tells the main window how the game shown names its squares.
  void stepsNameTheSquaresByTheirGame() {
    // A second game opened on another square, after a line that is no board.
    const analysis_test::Board start = analysis_test::Start();
    const engine::Bitboard openings = engine::LegalMoves(start.black, start.white);
    const int other = engine::FirstSquare(openings & (openings - 1));
    const engine::Position opened = engine::Play(engine::Position{start.black, start.white}, other);
    std::vector<std::string> lines(lines_.begin(), lines_.begin() + 4);
    lines.push_back("junk");
    lines.push_back(analysis_test::Line({opened.opponent, opened.player}));
    const analysis::RecordReading reading = analysis::ReadGames(lines);
    QCOMPARE(int(reading.games.size()), 2);
    const int first = analysis::GameOrientation(reading.games[0]);
    const int second = analysis::GameOrientation(reading.games[1]);
    QVERIFY(first != second);
    auto viewer = open(write(lines, "two.chs"), Shallow());
    for (size_t i = 1; i < lines.size(); ++i) viewer->Command3_Click();
    QCOMPARE(host_.names, (QList<std::optional<int>>{first, first, first, first, 0, second}));
  }

  void plotHoldsTheValues() {
    auto viewer = open(write(lines_, "game.chs"), Shallow());
    viewer->StartAnalysis();
    QTRY_VERIFY_WITH_TIMEOUT(viewer->AnalysisComplete(), kWait);
    const auto positions = analysis::ReadRecord(lines_);
    const auto values = expectedValues(positions);
    ValuePlotCheck(*viewer, values);
    // A click on a position's point shows that position.
    for (int line : {7, 0, int(lines_.size()) - 1}) {
      // The point is rounded to whole pixels for the click, and the nearest position is still the
      // one meant. The lines are visited out of order, so the viewer has to jump both ways and to
      // both ends.
      const QPointF at = viewer->Plot->PointOf(line, values[static_cast<size_t>(line)]->black);
      QTest::mouseClick(viewer->Plot, Qt::LeftButton, {}, at.toPoint());
      QCOMPARE(state_.PlayPos, line);
      QCOMPARE(viewer->Label1->text(), QString::number(line + 1));
      // The viewer has the board drawn through its host, so the last line the host received must
      // be the picked line exactly as it stands in the record.
      QCOMPARE(host_.drawn.last().toStdString(), lines_[static_cast<size_t>(line)]);
      QCOMPARE(viewer->Plot->Current(), line);
    }
  }

  // Shown modally, as the main window shows it: the reports arrive through
  // the modal loop, across the steps that hide the viewer and enter it again.
  void analysesInTheModalViewer() {
    state_.ExFile = write(lines_, "game.chs");
    Form2 viewer(state_, host_);
    viewer.analysisLimit = Shallow();
    QElapsedTimer waited;
    QTimer poll;
    // exec() below blocks, so the clicks are queued here and run once its loop has started. The
    // polling starts only after them, with the clock already running.
    QTimer::singleShot(0, &viewer, [&] {
      viewer.AnalyseButton->click();
      viewer.Command3->click();
      waited.start();
      poll.start(10);
    });
    QObject::connect(&poll, &QTimer::timeout, &viewer, [&] {
      // The time limit also closes the viewer. Otherwise an analysis that never completed would
      // keep exec() from returning and the test would hang instead of failing at the check after
      // it.
      if (viewer.AnalysisComplete() || waited.elapsed() > kWait) {
        poll.stop();
        viewer.close();
      }
    });
    viewer.exec();
    QVERIFY(viewer.AnalysisComplete());
    // One step from the first line, taken while the analysis was under way, and kept until the
    // end.
    QCOMPARE(viewer.Label1->text(), QString("2"));
    for (const auto& v : viewer.Values()) QVERIFY(v);
    QVERIFY(viewer.ValueLabel->text().startsWith("評価："));
    QVERIFY(!viewer.ValueLabel->text().contains("解析中"));
  }

  void stepsWhileAnalysing() {
    // The limit keeps the search from finishing, so the texts checked below are still the pending
    // ones. The viewer is destroyed at the end of the test with the analysis running.
    auto viewer = open(write(lines_, "game.chs"), Endless());
    viewer->StartAnalysis();
    viewer->Command3_Click();
    viewer->Command3_Click();
    QCOMPARE(viewer->Label1->text(), QString("3"));
    QCOMPARE(viewer->ValueLabel->text(), QString("評価：解析中"));
    QCOMPARE(viewer->BestLabel->text(), QString("最善手：解析中"));
    QVERIFY(viewer->Analysing());
  }

  void closingStopsTheAnalysis() {
    auto viewer = open(write(lines_, "game.chs"), Endless());
    viewer->StartAnalysis();
    QVERIFY(viewer->Analysing());
    viewer->close();
    // Checked with no event processing after close(): the analysis has to be over when close()
    // returns, and it counts as stopped, not as complete.
    QVERIFY(!viewer->Analysing());
    QVERIFY(!viewer->AnalysisComplete());
    QVERIFY(viewer->AnalyseButton->isEnabled());
    // Reports still queued from the stopped analysis change nothing.
    QCoreApplication::processEvents();
    for (const auto& v : viewer->Values()) QVERIFY(!v);
  }

  void anotherRecordStartsAfresh() {
    auto viewer = open(write(lines_, "game.chs"), Endless());
    viewer->StartAnalysis();
    // Needs a game of at least 20 lines. The shorter length shows that the second analysis takes
    // its number of positions from the new record.
    std::vector<std::string> shorter(lines_.begin(), lines_.begin() + 20);
    state_.ExFile = write(shorter, "short.chs");
    // Loaded while the endless analysis is still running: the load itself must stop it, drop its
    // values and shrink the panel to its first size.
    viewer->LoadFile(state_.ExFile);
    QVERIFY(!viewer->Analysing());
    QCOMPARE(viewer->size(), QSize(186, 63));
    QVERIFY(viewer->Values().empty());
    // Set before the second start; with the endless limit still in force the wait below would run
    // out.
    viewer->analysisLimit = Shallow();
    viewer->StartAnalysis();
    QTRY_VERIFY_WITH_TIMEOUT(viewer->AnalysisComplete(), kWait);
    const auto values = expectedValues(analysis::ReadRecord(shorter));
    ValuePlotCheck(*viewer, values);
  }

  void failedLoadCannotBeAnalysed() {
    auto viewer = open(dir_->filePath("none.chs"), Shallow());
    QCOMPARE(host_.boxes.size(), 1);
    QVERIFY(!viewer->AnalyseButton->isEnabled());
    // Called directly, past the disabled button, so the method itself has to refuse when no record
    // is loaded.
    viewer->StartAnalysis();
    QVERIFY(!viewer->Analysing());
    QCOMPARE(viewer->size(), QSize(186, 63));
  }

  // A click picks the nearest position, and one beyond either end the end.
  void plotPicksTheNearestLine() {
    records::ValuePlot plot;
    plot.resize(101, 51);
    plot.SetValues({0, 12, std::nullopt, -20, 3});
    QCOMPARE(plot.Scale(), 24);
    QList<int> picked;
    plot.onPick = [&](int line) { picked << line; };
    const double step = plot.PointOf(1, 0).x() - plot.PointOf(0, 0).x();
    // The clicks fall a tenth of a step from the midpoint between two lines. With a step over 20
    // pixels that is more than 2 pixels, so cutting x down to a whole number cannot change the
    // nearest line.
    QVERIFY(step > 20);
    for (double x : {plot.PointOf(2, 0).x() - 0.4 * step, plot.PointOf(2, 0).x() + 0.6 * step, 0.0, 100.0}) {
      QTest::mouseClick(&plot, Qt::LeftButton, {}, QPoint(int(x), 25));
    }
    QCOMPARE(picked, (QList<int>{2, 3, 0, 4}));
    QTest::mouseClick(&plot, Qt::RightButton, {}, QPoint(50, 25));
    // Still the four left clicks: the right button picks nothing.
    QCOMPARE(picked.size(), 4);
    // Twelve of twenty-four discs is half way from the zero line to the top.
    const double zero = plot.PointOf(1, 0).y();
    const double top = plot.PointOf(1, 24).y();
    QCOMPARE(plot.PointOf(1, 12).y(), (zero + top) / 2);
  }

  void texts_data() {
    QTest::addColumn<int>("black");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<bool>("over");
    QTest::addColumn<int>("best");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("move");
    QTest::addColumn<int>("orientation");
    // Squares of the board as shown, named on the standard board: f4 as
    // shown, a first move, is f5 in the game it opens; a1 as shown is h1
    // turned a quarter.
    QTest::newRow("black ahead") << 4 << false << false << 29 << "評価：黒 +4" << "最善手：F5"
                                 << analysis::OrientationOfFirstMove(29);
    QTest::newRow("white ahead, solved") << -2 << true << false << 0 << "評価：白 +2（読み切り）"
                                         << "最善手：H1" << 0;
    QTest::newRow("even, a pass") << 0 << false << false << int(engine::kPass) << "評価：互角"
                                  << "最善手：パス" << 0;
    QTest::newRow("the end") << 10 << true << true << int(engine::kPass) << "評価：黒 +10（終局）"
                             << "最善手：―" << 0;
  }
  void texts() {
    QFETCH(int, black);
    QFETCH(bool, exact);
    QFETCH(bool, over);
    QFETCH(int, best);
    QFETCH(QString, value);
    QFETCH(QString, move);
    QFETCH(int, orientation);
    analysis::PositionValue v{black, exact, best, over};
    QCOMPARE(records::ValueText(v, records::Pending::No), value);
    QCOMPARE(records::BestMoveText(v, records::Pending::No, orientation), move);
  }

  void playedTexts() {
    using records::PlayedText;
    // d3 as shown is e3 of the standard board mirrored left to right.
    const analysis::Orientation mirrored = 2;
    QCOMPARE(PlayedText(std::nullopt, std::nullopt, mirrored), QString("実戦：―"));
    QCOMPARE(PlayedText(19, std::nullopt, mirrored), QString("実戦：E3"));
    QCOMPARE(PlayedText(19, analysis::MoveLoss{5, 0, false}, mirrored), QString("実戦：E3（±0）"));
    QCOMPARE(PlayedText(19, analysis::MoveLoss{5, 3, false}, mirrored), QString("実戦：E3（-3）"));
    QCOMPARE(PlayedText(int(engine::kPass), analysis::MoveLoss{5, 6, true}, mirrored),
             QString("実戦：パス（-6 悪手）"));
    QCOMPARE(records::TakenBackText(), QString("実戦：取り消し"));
    QCOMPARE(records::ValueText(std::nullopt, records::Pending::No), QString("評価：―"));
    QCOMPARE(records::BestMoveText(std::nullopt, records::Pending::Yes, mirrored), QString("最善手：解析中"));
  }
};

QTEST_MAIN(ViewerAnalysisTest)
#include "test_viewer_analysis.moc"
