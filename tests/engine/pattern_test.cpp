// SPDX-License-Identifier: GPL-3.0-or-later
// The pattern evaluation: the configuration read from known boards, the
// same features and value for the eight images of a board under the
// board's symmetries, the fast sum equal to the plain one, and weights that judge solved endings better than
// the hand-written evaluation does (which fails if the trainer and the
// engine number the configurations differently).

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <random>

#include "engine/engine.h"
#include "engine/evaluation.h"
#include "engine/notation.h"
#include "engine/pattern_evaluation.h"
#include "random_positions.h"

namespace {

// Checks the pattern evaluation from the single configuration number up to its accuracy as a
// whole. Boards are turned and mirrored here to compare features and values, and solved endings
// from a fixed seed give the true scores against which both evaluations are measured. Bit 4 of s
// swaps the axes first, then bits 1 and 2 mirror x and y, which makes s from 0 to 7 the eight
// symmetries: with s = 5, b1 at (1, 0) becomes (0, 1) and then (7, 1), which is h2.
engine::Bitboard Transformed(engine::Bitboard b, int s) {
  engine::Bitboard image = 0;
  for (int square = 0; square < 64; ++square) {
    if (!(b & engine::Bit(square))) continue;
    int x = square & 7, y = square >> 3;
    if (s & 4) std::swap(x, y);
    if (s & 1) x = 7 - x;
    if (s & 2) y = 7 - y;
    image |= engine::Bit(x + 8 * y);
  }
  return image;
}

engine::Position Transformed(const engine::Position& p, int s) {
  return {Transformed(p.player, s), Transformed(p.opponent, s)};
}

}  // namespace

class PatternTest : public QObject {
  Q_OBJECT

 private slots:
  void configurationOfKnownBoards_data();
  void configurationOfKnownBoards();
  void symmetricBoardsAreAlike();
  void fastSumIsThePlainOne();
  void betterThanHandWrittenOnSolvedEndings();
};

void PatternTest::configurationOfKnownBoards_data() {
  QTest::addColumn<QString>("board");  // X the side to move
  QTest::addColumn<int>("instance");
  QTest::addColumn<int>("configuration");
  const QString empty(64, '-');
  QString a1b1 = empty;
  a1b1[0] = 'X', a1b1[1] = 'O';
  // A configuration is a base-3 number with 0 for empty, 1 for the mover and 2 for the opponent,
  // first square highest. The group has ten squares, so a1 weighs 3^9 = 19683 and b1 3^8 = 6561,
  // giving 32805.
  QTest::newRow("top edge, a1 and b1") << a1b1 << 0 << 19683 + 2 * 6561;
  QString xsquares = empty;
  xsquares[9] = 'O', xsquares[14] = 'X', xsquares[8] = 'X';  // b2, g2; a2 is in no edge group
  // The X squares are the last two digits: b2 gives 2 * 3 and g2 gives 1, so 7.
  QTest::newRow("top edge, its X squares") << xsquares << 0 << 2 * 3 + 1;
  QTest::newRow("2x5 block, a2 and b2") << xsquares << 4 << 81 + 2 * 27;
  QTest::newRow("start, fourth row") << QString(engine::BoardText(engine::StartPosition(), true).c_str()).left(64)
                                     << 24 << 81 + 2 * 27;
}

void PatternTest::configurationOfKnownBoards() {
  QFETCH(QString, board);
  QFETCH(int, instance);
  QFETCH(int, configuration);
  // X is put to move, so X stones are the mover's and read as digit 1.
  const auto line = engine::ParseTestLine((board + " X").toStdString());
  QVERIFY(line);
  QCOMPARE(engine::patterns::Configuration(line->position, instance), configuration);
}

void PatternTest::symmetricBoardsAreAlike() {
  for (const engine::Position& p : engine_test::MixedPositions(7, 300)) {
    int base[engine::patterns::kInstances];
    engine::patterns::CanonicalFeatures(p, base);
    // A symmetry moves a feature to another instance, so only the sorted lists can be compared.
    std::sort(base, base + engine::patterns::kInstances);
    for (int s = 1; s < 8; ++s) {
      const engine::Position image = Transformed(p, s);
      int features[engine::patterns::kInstances];
      engine::patterns::CanonicalFeatures(image, features);
      std::sort(features, features + engine::patterns::kInstances);
      QVERIFY(std::equal(base, base + engine::patterns::kInstances, features));
      QCOMPARE(engine::PatternEvaluate(image), engine::PatternEvaluate(p));
    }
  }
}

void PatternTest::fastSumIsThePlainOne() {
  for (const engine::Position& p : engine_test::MixedPositions(9, 2000)) {
    QCOMPARE(engine::PatternEvaluate(p), engine::patterns::PatternEvaluateBySquares(p));
  }
}

void PatternTest::betterThanHandWrittenOnSolvedEndings() {
  std::mt19937 random(11);
  engine::Searcher searcher(16);
  double pattern_error = 0, hand_error = 0;
  int count = 0;
  while (count < 100) {
    const engine::Position p = engine_test::RandomEnding(random, 14);
    // A game can end with more squares empty than asked for; such boards are not counted.
    if (engine::EmptyCount(p) != 14) continue;
    const int value = searcher.Solve(p).value;
    // The evaluations count in units of kDisc to a disc, the solver in whole discs; dividing as
    // double keeps the fractions.
    pattern_error += std::fabs(engine::PatternEvaluate(p) / double(engine::kDisc) - value);
    hand_error += std::fabs(engine::Evaluate(p) / double(engine::kDisc) - value);
    ++count;
  }
  qInfo("mean error in discs: patterns %.2f, hand-written %.2f", pattern_error / count, hand_error / count);
  // Both sums cover the same 100 endings, so they compare as the means do: against a hand-written
  // error of 10 discs the patterns must stay below 8.
  QVERIFY(pattern_error < 0.8 * hand_error);
}

QTEST_APPLESS_MAIN(PatternTest)
#include "pattern_test.moc"
