// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's own name: the main window's title before a game has a side,
// and the caption of every box the program opens.

namespace platform {

inline constexpr char kProgramTitle[] = "ミョルト";

}  // namespace platform
