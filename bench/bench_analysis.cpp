// SPDX-License-Identifier: GPL-3.0-or-later
// The analysis of one whole game as the playback viewer runs it: every
// position searched at the analysis limit, in the record's order, by a fresh
// searcher with the analysis thread's tables. The game is one of seeded
// random moves, so that every run analyses the same positions.
#include <benchmark/benchmark.h>

#include <random>

#include "analysis/position_values.h"
#include "analysis/record_analyser.h"

namespace {

std::vector<analysis::RecordPosition> RandomGame(uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<analysis::RecordPosition> positions;
  engine::Position p = engine::StartPosition();
  bool black = true;
  for (;;) {
    analysis::RecordPosition r;
    r.board = true;
    r.black = black ? p.player : p.opponent;
    r.white = black ? p.opponent : p.player;
    r.toMove = black ? analysis::Side::Black : analysis::Side::White;
    positions.push_back(r);
    if (engine::IsGameOver(p)) break;
    engine::Bitboard moves = engine::LegalMoves(p);
    if (moves == 0) {
      p = engine::Pass(p);
    } else {
      for (int skip = static_cast<int>(random() % engine::Popcount(moves)); skip > 0; --skip) {
        moves &= moves - 1;
      }
      p = engine::Play(p, engine::FirstSquare(moves));
    }
    black = !black;
  }
  return positions;
}

void AnalyseGame(benchmark::State& state) {
  const auto positions = RandomGame(static_cast<uint32_t>(state.range(0)));
  uint64_t analysed = 0;
  for (auto _ : state) {
    engine::Searcher searcher(analysis::kTableBits);
    for (const auto& p : positions) {
      benchmark::DoNotOptimize(analysis::Analyse(searcher, p, analysis::AnalysisLimit()));
    }
    analysed += positions.size();
  }
  state.counters["positions_per_second"] =
      benchmark::Counter(static_cast<double>(analysed), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(AnalyseGame)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
