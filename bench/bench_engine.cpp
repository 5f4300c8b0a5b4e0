// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's speed, single thread: perft from the start to depth 10 (its
// leaves a second, counted in bulk at the last ply), and the exact solve of
// each known endgame in tests/engine/ffo-endgames.txt (FFO 40 to 44), from a
// fresh searcher each time, with its nodes, its move and value and whether
// they are right. bench/engine_table.py makes the README's table of them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/notation.h"
#include "engine/perft.h"

namespace {

// OEIS A124004 at depth 10.
constexpr uint64_t kPerftLeaves = 24571056;

void PerftDepth10(benchmark::State& state) {
  uint64_t leaves = 0;
  for (auto _ : state) {
    leaves = engine::Perft(engine::StartPosition(), 10);
    benchmark::DoNotOptimize(leaves);
  }
  if (leaves != kPerftLeaves) state.SkipWithError("perft counted wrong");
  state.counters["leaves_per_second"] =
      benchmark::Counter(static_cast<double>(leaves), benchmark::Counter::kIsIterationInvariantRate);
}

void SolveEndgame(benchmark::State& state, const engine::TestLine& line) {
  engine::Result result;
  for (auto _ : state) {
    state.PauseTiming();
    // A fresh table each time: no solve profits from the one before.
    auto searcher = std::make_unique<engine::Searcher>(21);
    state.ResumeTiming();
    result = searcher->Solve(line.position);
    state.PauseTiming();
    searcher.reset();
    state.ResumeTiming();
  }
  const bool right_move = std::count(line.best_moves.begin(), line.best_moves.end(), result.move) > 0;
  state.counters["nodes"] = static_cast<double>(result.nodes);
  state.counters["move"] = result.move;
  state.counters["value"] = result.value;
  state.counters["known_value"] = line.value.value_or(0);
  state.counters["right"] = right_move && line.value && result.value == *line.value;
  state.counters["empties"] = engine::EmptyCount(line.position);
}

void RegisterEndgames() {
  std::ifstream file(ENDGAMES_FILE);
  std::string text;
  while (std::getline(file, text)) {
    if (const auto line = engine::ParseTestLine(text)) {
      benchmark::RegisterBenchmark(("Solve/" + line->name).c_str(), SolveEndgame, *line)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->Iterations(1);
    }
  }
}

}  // namespace

BENCHMARK(PerftDepth10)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RegisterEndgames();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
