// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Text files as the game keeps them: Shift_JIS in Windows' code page 932, lines ended by CR LF.
//
// Conversion goes through Qt's ICU converter "CP932". Bytes that are not Shift_JIS are refused,
// never replaced, and a text with a character code page 932 lacks is not written at all, so a
// file the user saves never silently loses characters. Every failure comes with a Japanese
// description (first line the reason, second line the file) for a message box.

#include <QString>
#include <QStringList>

namespace platform {

struct TextReadResult {
  bool ok = false;
  QStringList lines;
  QString error;
};

struct TextWriteResult {
  bool ok = false;
  QString error;
};

// What a read does with bytes that are not Shift_JIS: refuse the file, or stand U+FFFD in for
// them where the text is only looked at and never written back.
enum class InvalidBytes { Refuse, Replace };

// Lines without their ends. CR LF or a lone LF ends a line; a last line end does not start
// another line, so "a\r\n\r\n" gives {"a", ""} and an empty file no lines. A lone CR stays in
// its line ("a\rb\r\n" gives {"a\rb"}), as a Windows edit control shows it, so that the lines
// written back with CR LF are the file's bytes again; only a CR that ends the file is taken as a
// line end cut short.
TextReadResult ReadTextLines(const QString& path, InvalidBytes invalid = InvalidBytes::Refuse);

// Replaces the file with `text`, every LF written as CR LF. The new contents go to a temporary
// file beside it which then takes its name, so a failure leaves the old file as it was; only in a
// directory where no such file can be made is the file written in place.
TextWriteResult WriteText(const QString& path, const QString& text);

// Appends `line` and CR LF, creating the file.
TextWriteResult AppendLine(const QString& path, const QString& line);

// Creates the file or cuts it to length 0.
TextWriteResult ClearFile(const QString& path);

// Copies `from` to `to`, replacing `to` the same way WriteText does.
TextWriteResult CopyFileReplacing(const QString& from, const QString& to);

// How much of an item file is taken. A list of server addresses is read at start-up and shown
// whole in a drop-down, so a huge or foreign file must cost no more than a short one: only its
// first kItemFileBytes are read, and a line the limit cuts short is dropped with the rest.
constexpr qint64 kItemFileBytes = 64 * 1024;
constexpr int kMaxItems = 1000;
// No address is longer (a host name has at most 253 characters). A longer item is dropped, not
// cut: a cut address would be another, wrong address.
constexpr int kMaxItemChars = 255;

// Items separated by commas or line ends. Blanks around an item are dropped; an item in double
// quotes keeps its blanks and commas, loses the quotes, and anything after its closing quote up
// to the next separator is ignored. An empty line is one empty item. At most kMaxItems items of
// at most kMaxItemChars characters each, from the file's first kItemFileBytes. A missing or
// unreadable file gives no items and sets *ok to false.
QStringList ReadItems(const QString& path, bool* ok = nullptr);

}  // namespace platform
