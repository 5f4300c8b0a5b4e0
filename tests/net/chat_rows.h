// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The canned texts and the strength words of the talk, code unit for code
// unit, as rows for the game in fakes and for the window. Each function adds
// its columns and its rows to the current _data().

#include <QtTest>

#include "game/chat.h"

Q_DECLARE_METATYPE(game::CannedMenu)

namespace nettest {

// Columns menu, index, text and, with `captions`, the item's caption before
// the text. The captions are the window's; comment 4 shows a long vowel
// mark where its text sends a fullwidth hyphen.
inline void AddCannedTextRows(bool captions) {
  using game::CannedMenu;
  QTest::addColumn<CannedMenu>("menu");
  QTest::addColumn<int>("index");
  if (captions) QTest::addColumn<QString>("caption");
  QTest::addColumn<QString>("text");
  auto row = [captions](const char* name, CannedMenu menu, int index, const char* caption,
                        const char* text) {
    QTestData& data = QTest::newRow(name) << menu << index;
    if (captions) data << QString::fromUtf8(caption);
    data << QString::fromUtf8(text);
  };
  auto same = [&row](const char* name, CannedMenu menu, int index, const char* text) {
    row(name, menu, index, text, text);
  };
  same("aisatsu 0", CannedMenu::Aisatsu, 0, "宜しくお願いします。");
  same("aisatsu 1", CannedMenu::Aisatsu, 1, "ありがとうございました。");
  same("aisatsu 2", CannedMenu::Aisatsu, 2, "それでは、始めます。");
  same("comment 0", CannedMenu::Comment, 0, "長考中。しばらく考えさせてください。");
  same("comment 1", CannedMenu::Comment, 1, "ちょっと\uFF0810分くらい\uFF1F\uFF09中断します。");
  same("comment 2", CannedMenu::Comment, 2, "それはいい手ですね。");
  same("comment 3", CannedMenu::Comment, 3, "強いですね。");
  row("comment 4", CannedMenu::Comment, 4, "いや\u30FC参りました。", "いや\uFF0D参りました。");
  same("kaomoji 0", CannedMenu::Kaomoji, 0, "(^_^) わ\uFF0Dい");
  same("kaomoji 1", CannedMenu::Kaomoji, 1, "m(_ _)m\u3000申し訳ござらぬ。");
  same("kaomoji 2", CannedMenu::Kaomoji, 2, "(T_T)\u3000そんな\uFF0D");
  same("kaomoji 3", CannedMenu::Kaomoji, 3, "(>_<)\u3000アイタ\uFF01");
  same("kaomoji 4", CannedMenu::Kaomoji, 4, "(^_^)v\u3000イエ\uFF0Dイ");
  same("kaomoji 5", CannedMenu::Kaomoji, 5, "<(_ _)>\u3000参り申した。");
  same("kaomoji 6", CannedMenu::Kaomoji, 6, "(\uFF3E_^\uFF1B\u3000あの\uFF0D\u30FB\u30FB\u30FB");
}

// Columns index and word: the strength items in menu order.
inline void AddStrengthRows() {
  QTest::addColumn<int>("index");
  QTest::addColumn<QString>("word");
  const char* const words[] = {"入門", "初級", "中級", "中上級", "上級", "プロ級"};
  for (int i = 0; i < 6; ++i) QTest::newRow(words[i]) << i << QString::fromUtf8(words[i]);
}

}  // namespace nettest
