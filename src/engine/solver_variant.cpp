// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/solver_variant.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace engine {

namespace {

bool ProcessorHasAvx2() {
#if defined(ENGINE_AVX2_SOLVER)
  // Needed in case the first call comes from a static initializer, before the runtime has filled
  // in what __builtin_cpu_supports reads.
  __builtin_cpu_init();
  // The library checks that the system saves the AVX registers, too.
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
         __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
#else
  return false;
#endif
}

// Unset, empty and exactly "0" mean no; "00" or "no" count as asking.
bool PortableAsked() {
  const char* value = std::getenv("MYORUTO_PORTABLE_SOLVER");
  return value && *value && std::strcmp(value, "0") != 0;
}

// The environment is read once, at the first use; later only EnableAvx2Solver changes the flag.
std::atomic<bool>& Enabled() {
  static std::atomic<bool> enabled{Avx2SolverAvailable() && !PortableAsked()};
  return enabled;
}

}  // namespace

bool Avx2SolverAvailable() {
  static const bool available = ProcessorHasAvx2();
  return available;
}

bool Avx2SolverEnabled() { return Enabled().load(std::memory_order_relaxed); }

// Asking for it where it is unavailable stores false.
bool EnableAvx2Solver(bool on) {
  return Enabled().exchange(on && Avx2SolverAvailable(), std::memory_order_relaxed);
}

}  // namespace engine
