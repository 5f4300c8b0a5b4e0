// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's move generation: the published perft counts, and every move
// and every flip against the rule walked cell by cell along each line, and
// the board's rule in src/board, which stands on the engine, on random positions;
// the AVX2 move generation against the portable one.

#include <QtTest>

#include "board/board_picture.h"
#include "board/rule.h"
#include "engine/perft.h"
#include "engine/solver_variant.h"
#include "random_positions.h"

#if defined(__x86_64__)
#include "engine/moves_avx2.h"
#endif

namespace {

// The board of a bitboard position, the side to move black.
board::Board BoardOf(const engine::Position& p) { return board::Board::FromStones(p.player, p.opponent); }

// For both sides of each position: the moves, the count of the mover's
// stones, and the flips on every empty square in order, by the move
// generation of `Moves`.
template <typename Moves>
std::vector<engine::Bitboard> Answers(const std::vector<engine::Position>& positions) {
  std::vector<engine::Bitboard> answers;
  for (const engine::Position& p : positions) {
    for (const engine::Position& side : {p, engine::Pass(p)}) {
      answers.push_back(Moves::LegalMoves(side.player, side.opponent));
      answers.push_back(static_cast<engine::Bitboard>(Moves::Popcount(side.player)));
      for (engine::Bitboard rest = engine::Empties(side); rest; rest &= rest - 1) {
        answers.push_back(Moves::Flips(side.player, side.opponent, engine::FirstSquare(rest)));
      }
    }
  }
  return answers;
}

struct PortableMoves {
  static engine::Bitboard LegalMoves(engine::Bitboard player, engine::Bitboard opponent) {
    return engine::LegalMoves(player, opponent);
  }
  static int Popcount(engine::Bitboard b) { return engine::Popcount(b); }
  static engine::Bitboard Flips(engine::Bitboard player, engine::Bitboard opponent, int square) {
    return engine::Flips(player, opponent, square);
  }
};

#if defined(__x86_64__)
// Compiled for AVX2, so called only where the processor has it.
struct Avx2Moves {
  ENGINE_AVX2_TARGET static engine::Bitboard LegalMoves(engine::Bitboard player,
                                                        engine::Bitboard opponent) {
    return engine::avx2::LegalMoves(player, opponent);
  }
  ENGINE_AVX2_TARGET static int Popcount(engine::Bitboard b) { return engine::avx2::Popcount(b); }
  ENGINE_AVX2_TARGET static engine::Bitboard Flips(engine::Bitboard player,
                                                   engine::Bitboard opponent, int square) {
    return engine::avx2::Flips(player, opponent, square);
  }
};
#endif

}  // namespace

class MovesTest : public QObject {
  Q_OBJECT

 private slots:
  void perftFromTheStart_data();
  void perftFromTheStart();
  void movesAndFlipsAreTheGameRule();
  void playTurnsTheFlipsAndHandsOver();
  void cornerCountIsThePopcount();
  void avx2MovesAreThePortable();
};

void MovesTest::perftFromTheStart_data() {
  QTest::addColumn<int>("depth");
  QTest::addColumn<qulonglong>("leaves");
  // OEIS A124004, a forced pass counting as a ply.
  const qulonglong counts[] = {4, 12, 56, 244, 1396, 8200, 55092, 390216};
  for (int depth = 1; depth <= 8; ++depth) {
    QTest::addRow("depth %d", depth) << depth << counts[depth - 1];
  }
}

void MovesTest::perftFromTheStart() {
  QFETCH(int, depth);
  QFETCH(qulonglong, leaves);
  QCOMPARE(static_cast<qulonglong>(engine::Perft(engine::StartPosition(), depth)), leaves);
}

// For every empty cell of 2000 positions: the engine lists a move exactly
// where a walk along the lines finds a run closed, and flips exactly what the
// walk finds; the board's Play, LegalMoves and HasLegalMove say the same.
void MovesTest::movesAndFlipsAreTheGameRule() {
  int moves_seen = 0;
  for (const engine::Position& p : engine_test::MixedPositions(24, 2000)) {
    const board::Board position = BoardOf(p);
    const engine::Bitboard moves = engine::LegalMoves(p);
    for (int square = 0; square < 64; ++square) {
      if (!(engine::Empties(p) & engine::Bit(square))) continue;
      const board::CellPoint cell = board::CellOf(square);
      const engine::Bitboard walked = board_test::WalkedFlips(position, board::Colour::Black, cell);
      const bool legal = walked != 0;
      QCOMPARE(legal, (moves & engine::Bit(square)) != 0);
      const std::optional<board::Board> played = board::Play(position, board::Colour::Black, cell);
      QCOMPARE(played.has_value(), legal);
      if (!legal) continue;
      ++moves_seen;
      QCOMPARE(engine::Flips(p.player, p.opponent, square), walked);
      const engine::Position after = engine::Play(p, square);
      QCOMPARE(played->Stones(board::Colour::Black), after.opponent);
      QCOMPARE(played->Stones(board::Colour::White), after.player);
    }
    std::vector<board::CellPoint> listed = board::LegalMoves(position, board::Colour::Black);
    QCOMPARE(static_cast<int>(listed.size()), engine::Popcount(moves));
    for (const board::CellPoint& cell : listed) {
      QVERIFY(moves & engine::Bit(cell.x + 8 * cell.y));
    }
    QCOMPARE(board::HasLegalMove(position, board::Colour::White),
             engine::LegalMoves(engine::Pass(p)) != 0);
    QCOMPARE(board::IsGameOver(position), engine::IsGameOver(p));
  }
  // The positions are not all blocked ones.
  QVERIFY(moves_seen > 5000);
}

void MovesTest::playTurnsTheFlipsAndHandsOver() {
  for (const engine::Position& p : engine_test::MixedPositions(7, 500)) {
    for (engine::Bitboard rest = engine::LegalMoves(p); rest; rest &= rest - 1) {
      const int square = engine::FirstSquare(rest);
      const engine::Bitboard flips = engine::Flips(p.player, p.opponent, square);
      const engine::Position next = engine::Play(p, square);
      QCOMPARE(next.opponent, p.player | flips | engine::Bit(square));
      QCOMPARE(next.player, p.opponent & ~flips);
      QCOMPARE(engine::Popcount(next.player | next.opponent),
               engine::Popcount(p.player | p.opponent) + 1);
    }
  }
}

// Every set of corners, with random stones elsewhere.
void MovesTest::cornerCountIsThePopcount() {
  constexpr int kCornerSquares[4] = {0, 7, 56, 63};
  std::mt19937_64 random(4);
  for (int corners = 0; corners < 16; ++corners) {
    engine::Bitboard set = 0;
    for (int i = 0; i < 4; ++i) {
      if (corners & (1 << i)) set |= engine::Bit(kCornerSquares[i]);
    }
    for (int i = 0; i < 1000; ++i) {
      const engine::Bitboard b = (random() & ~engine::kCorners) | set;
      QCOMPARE(engine::CornerCount(b), engine::Popcount(set));
    }
  }
}

// Games and random fills as elsewhere, and boards with only a few empty
// squares, as the solver sees them: long runs against every edge.
void MovesTest::avx2MovesAreThePortable() {
#if defined(__x86_64__)
  if (!engine::Avx2SolverAvailable()) QSKIP("no AVX2 build on this processor");
  std::vector<engine::Position> positions = engine_test::MixedPositions(31, 20000);
  std::mt19937_64 random(32);
  for (int i = 0; i < 20000; ++i) {
    const engine::Bitboard empty = random() & random() & random();
    const engine::Bitboard mine = random() & ~empty;
    positions.push_back({mine, ~mine & ~empty});
  }
  const std::vector<engine::Bitboard> expected = Answers<PortableMoves>(positions);
  const std::vector<engine::Bitboard> answers = Answers<Avx2Moves>(positions);
  QCOMPARE(answers.size(), expected.size());
  int flipping = 0;
  for (size_t i = 0; i < answers.size(); ++i) {
    if (answers[i] != expected[i]) {
      QFAIL(qPrintable(QString("answer %1: %2 where the portable code gives %3")
                           .arg(i)
                           .arg(answers[i], 16, 16, QChar('0'))
                           .arg(expected[i], 16, 16, QChar('0'))));
    }
    flipping += answers[i] != 0;
  }
  // Most answers are flips, and many of those turn stones.
  QVERIFY(flipping > 300000);
#else
  QSKIP("x86-64 only");
#endif
}

QTEST_APPLESS_MAIN(MovesTest)
#include "moves_test.moc"
