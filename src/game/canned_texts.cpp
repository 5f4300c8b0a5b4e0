// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/canned_texts.h"

#include <array>

namespace game {

namespace {

// The gap after an emoticon is an ideographic space (U+3000) except in the
// first one; every "－" is the fullwidth hyphen-minus U+FF0D.
const std::array<const char*, 3> kAisatsu = {
    "宜しくお願いします。", "ありがとうございました。", "それでは、始めます。"};
// The order matters: CannedCaption singles out index 4, so a line inserted before the last would
// take over its caption.
const std::array<const char*, 5> kComment = {
    "長考中。しばらく考えさせてください。", "ちょっと（10分くらい？）中断します。",
    "それはいい手ですね。", "強いですね。", "いや\uFF0D参りました。"};
// Differs from kComment[4] in one character: the long vowel mark U+30FC where the text has U+FF0D.
const char* const kComment4Caption = "いや\u30FC参りました。";
const std::array<const char*, 7> kKaomoji = {
    "(^_^) わ\uFF0Dい",        "m(_ _)m\u3000申し訳ござらぬ。", "(T_T)\u3000そんな\uFF0D",
    "(>_<)\u3000アイタ！",      "(^_^)v\u3000イエ\uFF0Dイ",      "<(_ _)>\u3000参り申した。",
    "(＾_^；\u3000あの\uFF0D・・・"};
const std::array<const char*, 6> kStrength = {"入門", "初級", "中級", "中上級", "上級", "プロ級"};

// An index outside the table gives a null QString. The sign is tested before the cast, which would
// turn -1 into a huge size_t.
template <size_t N>
QString Pick(const std::array<const char*, N>& table, int index) {
  if (index < 0 || index >= static_cast<int>(N)) return {};
  return QString::fromUtf8(table[static_cast<size_t>(index)]);
}

}  // namespace

int CannedCount(CannedMenu menu) {
  switch (menu) {
    case CannedMenu::Aisatsu: return static_cast<int>(kAisatsu.size());
    case CannedMenu::Comment: return static_cast<int>(kComment.size());
    case CannedMenu::Kaomoji: return static_cast<int>(kKaomoji.size());
  }
  // Reached only by a value that is none of the enumerators.
  return 0;
}

QString CannedText(CannedMenu menu, int index) {
  switch (menu) {
    case CannedMenu::Aisatsu: return Pick(kAisatsu, index);
    case CannedMenu::Comment: return Pick(kComment, index);
    case CannedMenu::Kaomoji: return Pick(kKaomoji, index);
  }
  return {};
}

// The caption is the text itself but for Comment's index 4, so the two must not be compared to
// find an entry.
QString CannedCaption(CannedMenu menu, int index) {
  if (menu == CannedMenu::Comment && index == 4) return QString::fromUtf8(kComment4Caption);
  return CannedText(menu, index);
}

QString StrengthWord(int index) { return Pick(kStrength, index); }

// Index 2, for example, gives "私の強さは中級クラスです。"
QString StrengthDeclaration(int index) {
  return QString::fromUtf8("私の強さは") + StrengthWord(index) + QString::fromUtf8("クラスです。");
}

}  // namespace game
