// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The ready-made texts of the message menus and the strength levels.

#include <QString>

namespace game {

enum class CannedMenu { Aisatsu, Comment, Kaomoji };

int CannedCount(CannedMenu menu);
// The item's caption in the menu.
QString CannedCaption(CannedMenu menu, int index);
// The text sent for the item; it differs from the caption in one comment.
QString CannedText(CannedMenu menu, int index);

// The level words of the strength menu, 0 to 5.
QString StrengthWord(int index);
// "私の強さは" + level word + "クラスです。"
QString StrengthDeclaration(int index);

}  // namespace game
