// SPDX-License-Identifier: GPL-3.0-or-later
// Solves endgame positions exactly: reads lines in the endgame test format
// (see engine/notation.h: 64 squares a1 ... h8 of X, O and -, the side to
// move, then optionally "; MOVE:+VALUE" for the known answer) on standard
// input and prints, for each, the best move, its exact value for the side to
// move, the time and the nodes; with a known answer, whether it agrees.
// Lines without a board are skipped. Exit status 1 when an answer disagrees.
//
//   build/bin/solve < ../shared/data/ffo-endgames.txt

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>

#include "engine/engine.h"
#include "engine/notation.h"
#include "engine/solver_variant.h"

int main() {
  // The benchmark's table, forgotten before each line: each line's time and
  // nodes are its own, whatever came before it.
  engine::Searcher searcher(21);
  // On standard error, so that the table below stays as it was.
  std::fprintf(stderr, "solver build: %s\n", engine::Avx2SolverEnabled() ? "AVX2" : "portable");
  bool all_agree = true;
  std::string text;
  std::printf("%-10s %-5s %6s %10s %14s  %s\n", "name", "move", "value", "seconds", "nodes",
              "known");
  while (std::getline(std::cin, text)) {
    const auto line = engine::ParseTestLine(text);
    if (!line) continue;
    searcher.Forget();
    const auto start = std::chrono::steady_clock::now();
    const engine::Result result = searcher.Solve(line->position);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::string known = "-";
    if (line->value) {
      const bool move_known = line->best_moves.empty() ||
                              std::count(line->best_moves.begin(), line->best_moves.end(),
                                         result.move) > 0;
      const bool agree = move_known && result.value == *line->value;
      all_agree &= agree;
      known = (agree ? "agrees with " : "DISAGREES with ") + std::to_string(*line->value);
    }
    std::printf("%-10s %-5s %+6d %10.3f %14llu  %s\n", line->name.empty() ? "-" : line->name.c_str(),
                engine::TestSquareName(result.move).c_str(), result.value, seconds,
                static_cast<unsigned long long>(result.nodes), known.c_str());
    std::fflush(stdout);
  }
  return all_agree ? 0 : 1;
}
