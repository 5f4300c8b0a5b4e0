// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The game that the scripted tests play between copies a (the server) and
// b: who acts at each step, and whether with a stone or the pass button.

namespace nettest {

struct ScriptStep {
  bool byA;
  bool pass;
};

inline constexpr ScriptStep kScript[] = {{true, false}, {false, false}, {true, false},
                                         {false, true}, {true, false},  {false, false},
                                         {true, true},  {false, false}};

}  // namespace nettest
