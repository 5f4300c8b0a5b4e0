// SPDX-License-Identifier: GPL-3.0-or-later
// Writes positions with their exact values, to train the pattern evaluation
// on (tools/train_patterns) or to test the solver on. Games are played from
// the start by the midgame search with noise, a random move now and then,
// so that they spread wide but still look like games; each position from
// `--max` down to `--min` empty squares is solved exactly.
//
//   make_pattern_data --games N [--seed S] [--threads T] [--min 12] [--max 18]
//       > data.txt                 lines: game, player and opponent in hex, value
//   make_pattern_data --games 20 --test-lines --min 20 --max 22 > set.txt
//                                  one position a game, in the endgame test
//                                  format with every best move
//
// Deterministic for given arguments and a given midgame search, whatever
// the number of threads. (The committed weights' data came from commit
// e898258, where one searcher both played and solved.)

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "engine/notation.h"

namespace {

struct Options {
  int games = 1000;
  unsigned seed = 1;
  int threads = 8;
  int min_empties = 12;
  int max_empties = 18;
  bool test_lines = false;
};

engine::Position RandomMove(std::mt19937& random, const engine::Position& p) {
  engine::Bitboard moves = engine::LegalMoves(p);
  for (int skip = static_cast<int>(random() % engine::Popcount(moves)); skip > 0; --skip) moves &= moves - 1;
  return engine::Play(p, engine::FirstSquare(moves));
}

// The best moves by solving every child: the list the test format wants,
// and a check of the solver's own answer.
std::string TestLine(engine::Searcher& searcher, const engine::Position& p, bool black, int game) {
  const engine::Result root = searcher.Solve(p);
  std::string moves;
  for (engine::Bitboard rest = engine::LegalMoves(p); rest; rest &= rest - 1) {
    const int square = engine::FirstSquare(rest);
    const int value = -searcher.Solve(engine::Play(p, square)).value;
    if (value > root.value) std::fprintf(stderr, "game %d: a move beats the solver's\n", game);
    if (value == root.value) moves += "; " + engine::BestMoveText(square, value);
  }
  return "G-" + std::to_string(game) + " " + engine::BoardText(p, black) + moves + "\n";
}

// One game's lines.
std::string PlayGame(engine::Searcher& player, engine::Searcher& solver, const Options& options,
                     int game) {
  std::mt19937 random(options.seed * 1000003u + static_cast<unsigned>(game));
  engine::Position p = engine::StartPosition();
  bool black = true;
  const int target = options.min_empties + static_cast<int>(random() % (options.max_empties - options.min_empties + 1));
  std::string out;
  while (!engine::IsGameOver(p)) {
    const int empties = engine::EmptyCount(p);
    if (empties < options.min_empties) break;
    if (options.test_lines ? empties == target && engine::LegalMoves(p) : empties <= options.max_empties) {
      if (options.test_lines) return TestLine(solver, p, black, game);
      char line[80];
      std::snprintf(line, sizeof line, "%d %016llx %016llx %d\n", game,
                    static_cast<unsigned long long>(p.player),
                    static_cast<unsigned long long>(p.opponent), solver.Solve(p).value);
      out += line;
    }
    if (engine::LegalMoves(p) == 0) {
      p = engine::Pass(p);
    } else if (random() % 8 == 0) {
      p = RandomMove(random, p);
    } else {
      engine::Limit limit;
      limit.depth = 1 + static_cast<int>(random() % 3);
      limit.noise = 3;
      limit.seed = random();
      p = engine::Play(p, player.Think(p, limit).move);
    }
    black = !black;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto next = [&] { return i + 1 < argc ? std::atoi(argv[++i]) : 0; };
    if (arg == "--games") options.games = next();
    else if (arg == "--seed") options.seed = static_cast<unsigned>(next());
    else if (arg == "--threads") options.threads = next();
    else if (arg == "--min") options.min_empties = next();
    else if (arg == "--max") options.max_empties = next();
    else if (arg == "--test-lines") options.test_lines = true;
    else {
      std::fprintf(stderr, "unknown argument %s\n", argv[i]);
      return 2;
    }
  }
  // Lines are written in game order, so that the output does not depend on
  // which thread finished first.
  std::vector<std::string> lines(options.games);
  std::vector<char> done(options.games, 0);
  std::atomic<int> next_game{0};
  std::mutex mutex;
  int written = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < std::max(1, options.threads); ++t) {
    threads.emplace_back([&] {
      for (int game; (game = next_game++) < options.games;) {
        // Searchers of their own for each game, and one to play apart from
        // one to solve: what a searcher remembers from the searches before
        // changes its answers, and the games would change with the solver.
        engine::Searcher player(16), solver(16);
        std::string text = PlayGame(player, solver, options, game);
        std::lock_guard<std::mutex> lock(mutex);
        lines[game] = std::move(text);
        done[game] = 1;
        for (; written < options.games && done[written]; ++written) {
          std::fputs(lines[written].c_str(), stdout);
          std::string().swap(lines[written]);
        }
        std::fflush(stdout);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  return 0;
}
