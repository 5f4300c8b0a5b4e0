// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which build of the exact solver runs. The engine is compiled for any
// x86-64, and the solver a second time for processors with AVX2, BMI2 and
// POPCNT (endgame_avx2.cpp), which it picks when this processor has them.
// Both give the same values, moves and node counts; the choice is only
// speed. MYORUTO_PORTABLE_SOLVER set to anything but 0 in the environment
// keeps the portable build, and the tests switch between the two.

namespace engine {

// Compiled in, and this processor (and its system) runs it.
bool Avx2SolverAvailable();
// The solver started from now on uses the AVX2 build.
bool Avx2SolverEnabled();
// Turns the AVX2 build on or off for the solves started from now on,
// wherever it is available; answers whether it was on before.
bool EnableAvx2Solver(bool on);

}  // namespace engine
