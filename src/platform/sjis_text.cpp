// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sjis_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <optional>

namespace platform {
namespace {

constexpr char kCodePage[] = "CP932";
constexpr auto kStateless = QStringConverter::Flag::Stateless;

QString Describe(const QString& reason, const QString& path) {
  return reason + u'\n' + QDir::toNativeSeparators(path);
}

TextReadResult ReadFailure(const QString& reason, const QString& path) {
  return {false, {}, Describe(reason, path)};
}

TextWriteResult WriteFailure(const QString& reason, const QString& path) {
  return {false, Describe(reason, path)};
}

QString CannotWrite() { return QStringLiteral("ファイルに書き込めません。"); }
QString NoConverter() { return QStringLiteral("Shift_JIS の変換が使えません。"); }

// ICU's table rotates the control bytes 0x1A, 0x1C and 0x7F (an IBM host convention) where
// Windows maps every byte below 0x80 to itself; undo that wherever this ICU does it.
bool IcuRotatesControls() {
  static const bool rotates = [] {
    QStringDecoder decoder(kCodePage, kStateless);
    return decoder.decode(QByteArray("\x7f")) == QString(QChar(0x1A));
  }();
  return rotates;
}

void FromIcuControls(QString& text) {
  if (!IcuRotatesControls()) return;
  for (QChar& c : text) {
    if (c == QChar(0x1C)) c = QChar(0x1A);
    else if (c == QChar(0x7F)) c = QChar(0x1C);
    else if (c == QChar(0x1A)) c = QChar(0x7F);
  }
}

void ToIcuControls(QString& text) {
  if (!IcuRotatesControls()) return;
  for (QChar& c : text) {
    if (c == QChar(0x1A)) c = QChar(0x1C);
    else if (c == QChar(0x1C)) c = QChar(0x7F);
    else if (c == QChar(0x7F)) c = QChar(0x1A);
  }
}

std::optional<QString> Decode(const QByteArray& bytes) {
  QStringDecoder decoder(kCodePage, kStateless);
  QString text = decoder.decode(bytes);
  if (decoder.hasError()) return std::nullopt;
  FromIcuControls(text);
  return text;
}

bool IsLeadByte(uchar b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool IsTrailByte(uchar b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

// ICU stands SUB in for a bad byte (which our control mapping would turn into DEL) and drops a
// lead byte at the end, so the line is taken apart one character at a time instead. A lead byte
// whose next byte cannot follow it is bad alone, and that next byte starts a character of its own.
QString DecodeReplacing(const QByteArray& bytes) {
  QString text;
  for (int i = 0; i < bytes.size();) {
    const bool pair = IsLeadByte(uchar(bytes[i])) && i + 1 < bytes.size();
    const std::optional<QString> c = Decode(bytes.mid(i, pair ? 2 : 1));
    text += c ? *c : QString(QChar::ReplacementCharacter);
    i += pair && (c || IsTrailByte(uchar(bytes[i + 1]))) ? 2 : 1;
  }
  return text;
}

std::optional<QString> Decode(const QByteArray& bytes, InvalidBytes invalid) {
  std::optional<QString> text = Decode(bytes);
  if (!text && invalid == InvalidBytes::Replace) text = DecodeReplacing(bytes);
  return text;
}

std::optional<QByteArray> Encode(QString text) {
  QStringEncoder encoder(kCodePage, kStateless);
  ToIcuControls(text);
  QByteArray bytes = encoder.encode(text);
  if (encoder.hasError()) return std::nullopt;
  return bytes;
}

// CR and LF never occur inside a two-byte character (trail bytes are 0x40 or above), so raw
// lines can be cut apart before decoding.
QList<QByteArray> RawLines(const QByteArray& bytes) {
  QList<QByteArray> lines = bytes.split('\n');
  if (lines.last().isEmpty()) lines.removeLast();
  for (QByteArray& line : lines) {
    if (line.endsWith('\r')) line.chop(1);
  }
  return lines;
}

QString WithCrLf(const QString& text) {
  QString out;
  out.reserve(text.size() + text.size() / 16);
  for (int i = 0; i < text.size(); ++i) {
    if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r')) out += u'\r';
    out += text[i];
  }
  return out;
}

// The 1-based line of `text` holding the first character code page 932 lacks.
int FirstUnencodableLine(const QString& text) {
  const QStringList lines = text.split(u'\n');
  for (int i = 0; i < lines.size(); ++i) {
    if (!Encode(lines[i])) return i + 1;
  }
  return 1;
}

std::optional<QByteArray> EncodeOrDescribe(const QString& text, const QString& path,
                                           TextWriteResult* failure) {
  if (!QStringEncoder(kCodePage).isValid()) {
    *failure = WriteFailure(NoConverter(), path);
    return std::nullopt;
  }
  std::optional<QByteArray> bytes = Encode(WithCrLf(text));
  if (!bytes) {
    *failure = WriteFailure(
        QStringLiteral("%1行目に Shift_JIS で書けない文字があります。").arg(FirstUnencodableLine(text)),
        path);
  }
  return bytes;
}

// Where no file can be made beside it (a directory the user may not write to), a file the user
// may write is written in place, as the original platform's statements do.
TextWriteResult ReplaceContents(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  file.setDirectWriteFallback(true);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    return WriteFailure(CannotWrite(), path);
  }
  return {true, {}};
}

}  // namespace

TextReadResult ReadTextLines(const QString& path, InvalidBytes invalid) {
  QFile file(path);
  if (!file.exists()) return ReadFailure(QStringLiteral("ファイルが見つかりません。"), path);
  if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly)) {
    return ReadFailure(QStringLiteral("ファイルを開けません。"), path);
  }
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    return ReadFailure(QStringLiteral("ファイルを読み込めません。"), path);
  }
  if (!QStringDecoder(kCodePage).isValid()) return ReadFailure(NoConverter(), path);

  TextReadResult result{true, {}, {}};
  const QList<QByteArray> raw = RawLines(bytes);
  for (int i = 0; i < raw.size(); ++i) {
    std::optional<QString> line = Decode(raw[i], invalid);
    if (!line) {
      return ReadFailure(
          QStringLiteral("%1行目に Shift_JIS として読めない文字があります。").arg(i + 1), path);
    }
    result.lines << *line;
  }
  return result;
}

TextWriteResult WriteText(const QString& path, const QString& text) {
  TextWriteResult failure;
  const std::optional<QByteArray> bytes = EncodeOrDescribe(text, path, &failure);
  return bytes ? ReplaceContents(path, *bytes) : failure;
}

TextWriteResult AppendLine(const QString& path, const QString& line) {
  TextWriteResult failure;
  const std::optional<QByteArray> bytes = EncodeOrDescribe(line + QStringLiteral("\r\n"), path, &failure);
  if (!bytes) return failure;
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append) ||
      file.write(*bytes) != bytes->size() || !file.flush()) {
    return WriteFailure(CannotWrite(), path);
  }
  return {true, {}};
}

TextWriteResult ClearFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    return WriteFailure(CannotWrite(), path);
  }
  return {true, {}};
}

TextWriteResult CopyFileReplacing(const QString& from, const QString& to) {
  QFile source(from);
  if (!source.exists()) {
    return WriteFailure(QStringLiteral("コピー元のファイルが見つかりません。"), from);
  }
  if (QFileInfo(from).isDir() || !source.open(QIODevice::ReadOnly)) {
    return WriteFailure(QStringLiteral("コピー元のファイルを開けません。"), from);
  }
  const QByteArray bytes = source.readAll();
  if (source.error() != QFileDevice::NoError) {
    return WriteFailure(QStringLiteral("コピー元のファイルを読み込めません。"), from);
  }
  return ReplaceContents(to, bytes);
}

QStringList ReadItems(const QString& path, bool* ok) {
  if (ok) *ok = false;
  QFile file(path);
  if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly)) return {};
  QByteArray bytes = file.read(kItemFileBytes);
  if (file.error() != QFileDevice::NoError) return {};
  // The limit may fall inside a line, even inside a two-byte character.
  if (!file.atEnd()) bytes.truncate(bytes.lastIndexOf('\n') + 1);
  file.close();
  if (!QStringDecoder(kCodePage).isValid()) return {};

  QStringList lines;
  for (const QByteArray& raw : RawLines(bytes)) {
    std::optional<QString> line = Decode(raw);
    if (!line) return {};
    lines << *line;
  }
  if (ok) *ok = true;

  QStringList items;
  auto take = [&items](const QString& item) {
    if (item.size() <= kMaxItemChars) items << item;
    return items.size() < kMaxItems;
  };
  for (const QString& line : lines) {
    int i = 0;
    const int n = line.size();
    for (;;) {
      while (i < n && (line[i] == u' ' || line[i] == u'\t')) ++i;
      int end;
      bool more;
      if (i < n && line[i] == u'"') {
        const int close = line.indexOf(u'"', i + 1);
        more = take(line.mid(i + 1, (close < 0 ? n : close) - i - 1));
        end = close < 0 ? n : line.indexOf(u',', close);
      } else {
        end = line.indexOf(u',', i);
        more = take(line.mid(i, (end < 0 ? n : end) - i).trimmed());
      }
      if (!more) return items;
      if (end < 0 || end >= n) break;
      i = end + 1;
    }
  }
  return items;
}

}  // namespace platform
