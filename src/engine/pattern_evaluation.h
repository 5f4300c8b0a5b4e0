// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An evaluation learnt from solved endings, for ordering the solver's moves
// far from the end: what the side to move wins by, as Evaluate, but
// fitted to the exact values of positions 12 to 18 squares from the end of
// games played by this engine (tools/make_pattern_data, tools/train_patterns).
// Outside that range it is a guess.
//
// It sums a weight for what lies on each of 46 groups of squares (the edges
// with their X squares, the 2x5 and 3x3 corner blocks, the second to fourth
// rows and columns, the diagonals of four to eight squares), every group
// that a symmetry of the board maps onto another sharing its table, plus a
// weight for each side's mobility and for parity.

#include "engine/position.h"

namespace engine {

// In hundredths of a disc (kDisc), for the side to move.
int PatternEvaluate(const Position& p);

namespace patterns {

constexpr int kInstances = 46;
// A constant, the parity of the empty squares and the two sides' moves.
constexpr int kScalars = 4;

// The features of `p` as the trainer sees them: for each group, its
// configuration as one index among the configurations of all groups that
// no symmetry tells apart (0 to CanonicalCount() - 1).
void CanonicalFeatures(const Position& p, int* features);  // kInstances of them
// Group `instance`'s configuration before symmetry: its squares in order,
// three digits each (empty 0, the mover's 1, the opponent's 2), the first
// the most significant. The groups come kind by kind, in the order above,
// the first on the top edge (a1 to h1, b2, g2), its squares from a1.
int Configuration(const Position& p, int instance);
// PatternEvaluate by its plain definition, group by group and square by
// square: what the fast sum must equal.
int PatternEvaluateBySquares(const Position& p);
int CanonicalCount();
void Scalars(const Position& p, int* values);  // kScalars of them

// The weights in the generated file's encoding, two characters each, so
// that the trainer writes what the engine reads.
constexpr int kWeightLimit = 4049;  // hundredths of a disc
void EncodeWeight(int weight, char* two);

}  // namespace patterns
}  // namespace engine
