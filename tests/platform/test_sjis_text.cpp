// SPDX-License-Identifier: GPL-3.0-or-later
// Shift_JIS text files: exact bytes both ways, line splitting, refusal of bytes and characters
// that do not convert, whole-or-nothing replacing, and the comma-separated items.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

#include <unistd.h>

#include "platform/sjis_text.h"

using namespace platform;

namespace {

// "将棋メモ帳", a halfwidth ｱ, a NEC special ① and a fullwidth ～, as Windows writes them.
const QByteArray kJapaneseBytes("\x8f\xab\x8a\xfb\x83\x81\x83\x82\x92\xa0\xb1\x87\x40\x81\x60");
// Eight characters for the fifteen bytes above: seven byte pairs and the single byte of ｱ. The
// pair 81 60 reads as the fullwidth tilde, as on Windows, where other Shift_JIS tables give a wave
// dash.
const QString kJapaneseText = QStringLiteral("将棋メモ帳ｱ①～");

using WriteOperation = std::function<TextWriteResult(const QString& path)>;

// Root writes through permissions; as long as this lives, the test runs as nobody instead.
struct WithoutRoot {
  // Declared before dropped, whose initialiser reads it. For an ordinary user both stay false and
  // the destructor does nothing.
  const bool wasRoot = geteuid() == 0;
  // Changes the effective user alone. The real and saved ids keep root, which is what lets the
  // destructor switch back.
  const bool dropped = wasRoot && seteuid(65534) == 0;
  ~WithoutRoot() {
    if (dropped) (void)seteuid(0);
  }
};

}  // namespace

// Lets Qt's meta-type system carry the function type, which the table columns and QFETCH need. The
// macro has to stand outside any namespace.
Q_DECLARE_METATYPE(WriteOperation)

class SjisTextTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs before every test function and every data row. Replacing the pointer deletes the previous
  // directory with its files, so names can be reused and directory listings compared exactly.
  void init() { dir_.reset(new QTemporaryDir); }

  // Reading and writing must be exact inverses, including the characters that Shift_JIS converters
  // disagree on.
  void japaneseFileRoundTripsByteForByte() {
    const QByteArray bytes = kJapaneseBytes + "\r\nabc\r\n";
    write("in.txt", bytes);
    const TextReadResult read = ReadTextLines(path("in.txt"));
    QVERIFY2(read.ok, qPrintable(read.error));
    QCOMPARE(read.lines, (QStringList{kJapaneseText, "abc"}));
    // Joining puts no line end after the last line, so the closing one is added here to match the
    // input.
    const TextWriteResult written = WriteText(path("out.txt"), read.lines.join("\r\n") + "\r\n");
    QVERIFY2(written.ok, qPrintable(written.error));
    QCOMPARE(contents("out.txt"), bytes);
  }

  // A line end closes a line and does not open another: "a\r\nb\r\n" and "a\r\nb" both give two
  // lines, while "a\r\n\r\n" gives "a" and an empty one.
  void linesAreSplit_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("final line end") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
    QTest::newRow("no final line end") << QByteArray("a\r\nb") << QStringList{"a", "b"};
    QTest::newRow("empty last line") << QByteArray("a\r\n\r\n") << QStringList{"a", ""};
    QTest::newRow("only a line end") << QByteArray("\r\n") << QStringList{""};
    QTest::newRow("empty file") << QByteArray() << QStringList{};
    QTest::newRow("lone LF") << QByteArray("a\nb\n") << QStringList{"a", "b"};
    QTest::newRow("lone CR stays") << QByteArray("a\rb\r\n") << QStringList{"a\rb"};
    // Just the CR directly before the LF belongs to the line end; the one ahead of it stays in the
    // text.
    QTest::newRow("CR before the line end stays") << QByteArray("a\r\r\n") << QStringList{"a\r"};
    QTest::newRow("CR at the file end ends the line") << QByteArray("a\r") << QStringList{"a"};
    // Each control must come back under its own code, and 1a must not end the text as an
    // end-of-file mark would.
    QTest::newRow("controls as themselves")
        << QByteArray("\x1a\x1c\x7f\t") << QStringList{QString::fromUtf16(u"\x1a\x1c\x7f\t")};
    // The bytes 5c and 7e read as in ASCII, not as the yen sign and overline that JIS X 0201 puts
    // there. The write side agrees: a yen sign is refused.
    QTest::newRow("backslash and tilde") << QByteArray("\\~") << QStringList{"\\~"};
  }
  void linesAreSplit() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    write("f.txt", bytes);
    const TextReadResult read = ReadTextLines(path("f.txt"));
    QVERIFY2(read.ok, qPrintable(read.error));
    QCOMPARE(read.lines, lines);
  }

  void memoPadTextSavesBack_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("saved");
    QTest::newRow("final line end") << QByteArray("a\r\nb\r\n") << QByteArray("a\r\nb\r\n");
    // The one row whose bytes change: reading cannot tell whether the last line was closed, and
    // saving closes it.
    QTest::newRow("no final line end") << QByteArray("a\r\nb") << QByteArray("a\r\nb\r\n");
    QTest::newRow("empty last line") << QByteArray("a\r\n\r\n") << QByteArray("a\r\n\r\n");
    QTest::newRow("lone CR") << QByteArray("a\rb\r\nc\r\n") << QByteArray("a\rb\r\nc\r\n");
    QTest::newRow("CR before the line end") << QByteArray("a\r\r\nb\r\n")
                                            << QByteArray("a\r\r\nb\r\n");
  }
  // The memo pad shows the lines joined by CR LF and saves its text with one CR LF added.
  void memoPadTextSavesBack() {
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, saved);
    write("f.txt", bytes);
    // For "a\r\n\r\n" the lines are "a" and "", joined to "a\r\n"; the CR LF added on saving
    // restores the original bytes.
    const QString text = ReadTextLines(path("f.txt")).lines.join("\r\n");
    QVERIFY(WriteText(path("f.txt"), text + "\r\n").ok);
    QCOMPARE(contents("f.txt"), saved);
  }

  void invalidBytesAreRefused_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("line");
    // 81 opens a two-byte character, but 20 cannot be its second byte.
    QTest::newRow("bad trail byte") << QByteArray("\x81\x20") << "1行目";
    // Both bytes are in the ranges for a pair, but no character is assigned to it.
    QTest::newRow("unassigned pair") << QByteArray("ok\r\n\x85\x40") << "2行目";
    // The lead byte must not swallow the CR, or the error could no longer be tied to the third
    // line.
    QTest::newRow("lead byte at line end") << QByteArray("ok\r\nok\r\n\x81\r\n") << "3行目";
    QTest::newRow("lead byte at file end") << QByteArray("ok\x81") << "1行目";
    QTest::newRow("no such single byte") << QByteArray("\xa0") << "1行目";
  }
  void invalidBytesAreRefused() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, line);
    write("bad.txt", bytes);
    const TextReadResult read = ReadTextLines(path("bad.txt"));
    QVERIFY(!read.ok);
    // A refused file gives no lines at all, so a caller cannot mistake the part before the bad
    // byte for the whole text.
    QVERIFY(read.lines.isEmpty());
    QVERIFY2(read.error.contains(line + "に Shift_JIS として読めない文字があります。"),
             qPrintable(read.error));
    QVERIFY(read.error.contains(QDir::toNativeSeparators(path("bad.txt"))));
  }

  // For a reader that only looks: each character that does not convert becomes one U+FFFD,
  // and the bytes around it keep their own meaning.
  void invalidBytesReplacedWhenAsked_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    const QString bad(QChar::ReplacementCharacter);
    // Only the lead byte is replaced. The blank after it is a character of its own and must
    // survive.
    QTest::newRow("bad trail byte kept as itself") << QByteArray("\x81\x20x") << QStringList{bad + " x"};
    // Here the pair counts as one bad character: a single mark, with no "@" left over from the
    // byte 40.
    QTest::newRow("unassigned pair") << QByteArray("\x85\x40x") << QStringList{bad + "x"};
    // The line end after the stray lead byte still splits the lines.
    QTest::newRow("lead byte at line end") << QByteArray("ok\x81\r\nb") << QStringList{"ok" + bad, "b"};
    QTest::newRow("lead byte at file end") << QByteArray("ok\x81") << QStringList{"ok" + bad};
    QTest::newRow("no such single byte") << QByteArray("\xa0") << QStringList{bad};
    // 7f and 1a are valid characters and stay as they are; just ff becomes a replacement mark.
    QTest::newRow("controls keep their meaning")
        << QByteArray("\x7f\x1a\xff") << QStringList{QString::fromUtf16(u"\x7f\x1a") + bad};
    QTest::newRow("other lines untouched")
        << "ok\r\n\xff\xfe\r\n" + kJapaneseBytes << QStringList{"ok", bad + bad, kJapaneseText};
  }
  void invalidBytesReplacedWhenAsked() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    write("bad.txt", bytes);
    const TextReadResult read = ReadTextLines(path("bad.txt"), InvalidBytes::Replace);
    QVERIFY2(read.ok, qPrintable(read.error));
    QCOMPARE(read.lines, lines);
  }

  void unreadableFilesAreReported_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << "none.txt" << "ファイルが見つかりません。";
    // A directory exists but cannot be read as a text file, so the reason differs from that for a
    // missing one.
    QTest::newRow("directory") << "" << "ファイルを開けません。";
  }
  void unreadableFilesAreReported() {
    QFETCH(QString, name);
    QFETCH(QString, reason);
    const TextReadResult read = ReadTextLines(path(name));
    QVERIFY(!read.ok);
    QVERIFY(read.lines.isEmpty());
    // The reason comes first and on a line of its own, so the start of the message can be compared
    // without knowing the rest.
    QVERIFY2(read.error.startsWith(reason + "\n"), qPrintable(read.error));
  }

  void unencodableTextLeavesFileUntouched_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("line");
    QTest::newRow("emoji") << QString::fromUtf8("ok\r\n駒😀") << "2行目";
    QTest::newRow("accented letter") << QString::fromUtf8("é") << "1行目";
    QTest::newRow("yen sign has no byte") << QString::fromUtf8("a\nb\n¥") << "3行目";
    // Half of a surrogate pair is no character, so there is nothing to encode.
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << "1行目";
  }
  void unencodableTextLeavesFileUntouched() {
    QFETCH(QString, text);
    QFETCH(QString, line);
    write("keep.txt", kJapaneseBytes);
    // Both calls run before the first pass through the loop, against the same file. The contents
    // check after it therefore covers writing and appending together.
    for (const TextWriteResult& result : {WriteText(path("keep.txt"), text),
                                          AppendLine(path("keep.txt"), text)}) {
      QVERIFY(!result.ok);
      QVERIFY2(result.error.contains(line + "に Shift_JIS で書けない文字があります。"),
               qPrintable(result.error));
    }
    QCOMPARE(contents("keep.txt"), kJapaneseBytes);
    // Nothing but the kept file may remain, so a failed write must not leave a temporary one
    // behind.
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList{"keep.txt"});
  }

  void writeReplacesWholeFileWithCrLf() {
    // Longer than the new text, so that leftovers of the old contents would show.
    write("f.txt", QByteArray(1000, 'x'));
    // A bare LF gains its CR, while the CR LF after "b" must not become CR CR LF.
    QVERIFY(WriteText(path("f.txt"), "a\nb\r\n" + kJapaneseText + "\n").ok);
    QCOMPARE(contents("f.txt"), "a\r\nb\r\n" + kJapaneseBytes + "\r\n");
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList{"f.txt"});
  }

  // The first call meets no file and creates it; the second adds behind the first line. Each line
  // gets its own CR LF, so the callers pass none.
  void appendCreatesTheFileAndAddsCrLf() {
    QVERIFY(AppendLine(path("kifu.chs"), "1,2").ok);
    QVERIFY(AppendLine(path("kifu.chs"), kJapaneseText).ok);
    QCOMPARE(contents("kifu.chs"), "1,2\r\n" + kJapaneseBytes + "\r\n");
  }

  void clearFileEmptiesOrCreates_data() {
    QTest::addColumn<bool>("exists");
    QTest::newRow("existing") << true;
    QTest::newRow("new") << false;
  }
  void clearFileEmptiesOrCreates() {
    QFETCH(bool, exists);
    if (exists) write("kifu.chs", "old\r\n");
    QVERIFY(ClearFile(path("kifu.chs")).ok);
    // Clearing a file that was not there must create an empty one, not merely succeed.
    QVERIFY(QFile::exists(path("kifu.chs")));
    QCOMPARE(contents("kifu.chs"), QByteArray());
  }

  void copyReplacesTargetWithExactBytes() {
    // The bytes 81 20 would be refused by ReadTextLines. Copying must not decode the text, so they
    // have to arrive unchanged.
    const QByteArray bytes = kJapaneseBytes + "\r\n\x81\x20 not even Shift_JIS\r\n";
    write("kifu.chs", bytes);
    // The old target is much longer than the source, so a copy that overwrote without truncating
    // would be caught.
    write("game1.chs", QByteArray(5000, 'y'));
    QVERIFY(CopyFileReplacing(path("kifu.chs"), path("game1.chs")).ok);
    QCOMPARE(contents("game1.chs"), bytes);
    QCOMPARE(contents("kifu.chs"), bytes);
  }

  void copyFromMissingFileLeavesTarget() {
    write("game1.chs", "keep");
    // The source is missing, so the copy must fail before it touches the target, with a message
    // that names the source as the cause.
    const TextWriteResult result = CopyFileReplacing(path("none.chs"), path("game1.chs"));
    QVERIFY(!result.ok);
    QVERIFY2(result.error.startsWith("コピー元のファイルが見つかりません。\n"), qPrintable(result.error));
    QCOMPARE(contents("game1.chs"), QByteArray("keep"));
  }

  // Root writes through permissions, so unwritable places are a missing directory and a directory.
  void writeFailuresAreReported_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<WriteOperation>("operation");
    // The copy operation calls path() when it runs, not while the table is built, because init()
    // replaces the directory before each row.
    const QList<std::pair<const char*, WriteOperation>> operations = {
        {"write", [](const QString& p) { return WriteText(p, "a"); }},
        {"append", [](const QString& p) { return AppendLine(p, "a"); }},
        {"clear", [](const QString& p) { return ClearFile(p); }},
        {"copy", [this](const QString& p) { return CopyFileReplacing(path("source.txt"), p); }},
    };
    // Four operations with two targets each give eight rows.
    for (const auto& [name, operation] : operations) {
      QTest::addRow("%s into missing directory", name) << "no/such/dir/f.txt" << operation;
      QTest::addRow("%s onto a directory", name) << "sub" << operation;
    }
  }
  void writeFailuresAreReported() {
    QFETCH(QString, target);
    QFETCH(WriteOperation, operation);
    // The source exists, so the copy can fail on its target alone.
    write("source.txt", "s\r\n");
    QVERIFY(QDir(dir_->path()).mkdir("sub"));
    const TextWriteResult result = operation(path(target));
    QVERIFY(!result.ok);
    QVERIFY2(result.error.startsWith("ファイルに書き込めません。\n"), qPrintable(result.error));
    QVERIFY(QFileInfo(path("sub")).isDir());
    // The directory must still be there and still be empty, so nothing may have been written or
    // moved into it.
    QCOMPARE(QDir(path("sub")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{});
  }

  // A directory the user may not write to leaves no room for a temporary file; a file in it
  // that the user may write is still replaced, as the original platform writes it in place.
  void fileInUnwritableDirectoryIsReplacedInPlace() {
    using P = QFileDevice;
    // Others get read and write access too, since the test may act as a user who does not own the
    // files.
    const auto all = P::ReadOwner | P::WriteOwner | P::ReadGroup | P::WriteGroup | P::ReadOther |
                     P::WriteOther;
    // Without write permission a directory can still be listed and entered, but no entry can be
    // created, renamed or removed in it.
    const auto listable = P::ReadOwner | P::ExeOwner | P::ReadGroup | P::ExeGroup | P::ReadOther |
                          P::ExeOther;
    QVERIFY(QDir(dir_->path()).mkdir("ro"));
    write("source.txt", "copied\r\n");
    write("ro/f.txt", QByteArray(100, 'x'));
    write("ro/g.chs", QByteArray(100, 'y'));
    for (const char* name : {"source.txt", "ro/f.txt", "ro/g.chs"}) {
      QVERIFY(QFile::setPermissions(path(name), all));
    }
    // QTemporaryDir makes its directory accessible to the owner alone. The user switched to below
    // must be able to pass through it to reach "ro".
    QVERIFY(QFile::setPermissions(dir_->path(), listable | P::WriteOwner));
    // Comes after the files inside have been created, which would no longer be possible.
    QVERIFY(QFile::setPermissions(path("ro"), listable));
    // Declared outside the block so that the results can be checked once the block has ended and
    // the former user is back.
    TextWriteResult written, copied, created;
    {
      const WithoutRoot nobody;
      // An ordinary user meets the permissions anyway. The test is skipped just when it runs as
      // root and cannot switch.
      if (nobody.wasRoot && !nobody.dropped) QSKIP("cannot leave root to meet permissions");
      written = WriteText(path("ro/f.txt"), "new\n");
      copied = CopyFileReplacing(path("source.txt"), path("ro/g.chs"));
      created = WriteText(path("ro/h.txt"), "none");
    }
    // Write permission comes back before the checks, so that the temporary directory can be
    // removed even if one of them fails.
    QVERIFY(QFile::setPermissions(path("ro"), listable | P::WriteOwner));
    QVERIFY2(written.ok, qPrintable(written.error));
    QVERIFY2(copied.ok, qPrintable(copied.error));
    QCOMPARE(contents("ro/f.txt"), QByteArray("new\r\n"));
    QCOMPARE(contents("ro/g.chs"), QByteArray("copied\r\n"));
    QVERIFY(!created.ok);  // a new file still needs the directory
    QCOMPARE(QDir(path("ro")).entryList(QDir::Files), (QStringList{"f.txt", "g.chs"}));
  }

  void readItems_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("server list") << QByteArray("127.0.0.1,host2\r\n\"quoted\"\r\n")
                                 << QStringList{"127.0.0.1", "host2", "quoted"};
    // Tabs count as blanks as well, and the CR LF is no part of the last item.
    QTest::newRow("blanks trimmed") << QByteArray("  a , b\t\r\n") << QStringList{"a", "b"};
    QTest::newRow("quotes keep blanks and commas") << QByteArray("\" x, y \" , z")
                                                   << QStringList{" x, y ", "z"};
    QTest::newRow("after closing quote ignored") << QByteArray("\"q\"junk,b") << QStringList{"q", "b"};
    // A missing closing quote costs one line at most: "q,r" ends with its line and "s" starts
    // afresh.
    QTest::newRow("unclosed quote runs to line end") << QByteArray("\"q,r\r\ns")
                                                     << QStringList{"q,r", "s"};
    // A comma always has an item after it, even an empty one at the end of the line.
    QTest::newRow("comma at line end") << QByteArray("a,\r\nb") << QStringList{"a", "", "b"};
    QTest::newRow("empty line") << QByteArray("a\r\n\r\nb\r\n") << QStringList{"a", "", "b"};
    QTest::newRow("empty file") << QByteArray() << QStringList{};
    QTest::newRow("Japanese") << kJapaneseBytes + ",x" << QStringList{kJapaneseText, "x"};
    // Blanks are trimmed before the length is judged: 257 characters stand between the commas, but
    // 255 remain and the item is kept.
    QTest::newRow("item of 255 characters kept")
        << "a, " + QByteArray(255, 'x') + " ,b" << QStringList{"a", QString(255, u'x'), "b"};
    // A dropped item leaves no empty one in its place. In the quoted case the 256 characters are
    // those between the quotes.
    QTest::newRow("item of 256 characters dropped")
        << "a," + QByteArray(256, 'x') + ",b\r\n\"" + QByteArray(256, 'y') + "\"\r\nc"
        << QStringList{"a", "b", "c"};
  }
  void readItems() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, items);
    write("Shogi.txt", bytes);
    bool ok = false;
    QCOMPARE(ReadItems(path("Shogi.txt"), &ok), items);
    QVERIFY(ok);
  }

  // A 10 MiB list: the first items as written, an over-long one left out, and no more than the
  // limit in all.
  void readItemsOfHugeFile() {
    QByteArray bytes = "host00000\r\n" + QByteArray(256, 'a') + "\r\n" + QByteArray(255, 'b') + "\r\n";
    // Starts at 3 because three lines are already there, which keeps each host's number equal to
    // the index of its line.
    for (int i = 3; bytes.size() < 10 * 1024 * 1024; ++i) {
      bytes += QStringLiteral("host%1\r\n").arg(i, 5, 10, QChar(u'0')).toLatin1();
    }
    write("Shogi.txt", bytes);
    bool ok = false;
    const QStringList items = ReadItems(path("Shogi.txt"), &ok);
    QVERIFY(ok);
    QCOMPARE(items.size(), kMaxItems);
    QCOMPARE(items[0], QString("host00000"));
    QCOMPARE(items[1], QString(255, u'b'));
    // The 256-character line was left out, so from here on an item's index is one below its host
    // number.
    QCOMPARE(items[2], QString("host00003"));
    // Host number 1000 stands at index 999. The over-long line has therefore not used up one of
    // the kMaxItems places.
    QCOMPARE(items.last(), QString("host01000"));
  }

  // Nothing past the first kItemFileBytes is read, whole lines after it included; the line the
  // limit falls in is dropped, even where the limit splits a two-byte character.
  void readItemsStopsAtTheByteLimit_data() {
    QTest::addColumn<QByteArray>("lastLine");
    QTest::addColumn<int>("bytesBeforeLimit");  // of lastLine
    QTest::addColumn<QStringList>("items");
    // The limit leaves "cut" of the line, which must not be returned as if it were a whole item.
    QTest::newRow("limit inside a line") << QByteArray("cut.example\r\n") << 3
                                         << QStringList{"first"};
    // One byte before the limit is half of the first character. That must not turn into a read
    // error, just into a dropped line.
    QTest::newRow("limit inside a two-byte character") << kJapaneseBytes + "\r\n" << 1
                                                       << QStringList{"first"};
    // The six bytes before the limit include the CR LF, so the line is complete and kept.
    QTest::newRow("limit at a line end") << QByteArray("edge\r\n") << 6
                                         << QStringList{"first", "edge"};
  }
  void readItemsStopsAtTheByteLimit() {
    QFETCH(QByteArray, lastLine);
    QFETCH(int, bytesBeforeLimit);
    QFETCH(QStringList, items);
    const QByteArray head = "first\r\n";
    // One over-long item, itself dropped, fills the space up to the last line.
    const qsizetype filler = kItemFileBytes - bytesBeforeLimit - head.size();
    // The filler's own line end takes the 2 bytes subtracted, so lastLine begins exactly
    // bytesBeforeLimit bytes ahead of the limit. The lines behind it would show up as items if
    // reading went on.
    const QByteArray bytes = head + QByteArray(filler - 2, 'x') + "\r\n" + lastLine +
                             "after\r\n" + QByteArray("late\r\n").repeated(1000);
    // Checks the arithmetic of the test itself before relying on it.
    QCOMPARE(bytes.indexOf(lastLine) + bytesBeforeLimit, kItemFileBytes);
    write("Shogi.txt", bytes);
    bool ok = false;
    QCOMPARE(ReadItems(path("Shogi.txt"), &ok), items);
    QVERIFY(ok);
  }

  void readItemsOfMissingFile() {
    // Starts as true, so the false below must come from ReadItems. The tests that succeed start
    // from false for the same reason.
    bool ok = true;
    QCOMPARE(ReadItems(path("Shogi.txt"), &ok), QStringList{});
    QVERIFY(!ok);
  }

 private:
  QString path(const QString& name) const { return QDir(dir_->path()).filePath(name); }
  // A failed check in here returns from this helper only; the test function carries on, but is
  // recorded as failed.
  void write(const QString& name, const QByteArray& bytes) {
    QFile file(path(name));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
  }
  // The placeholder keeps a file that cannot be opened apart from an empty one, which
  // clearFileEmptiesOrCreates relies on.
  QByteArray contents(const QString& name) const {
    QFile file(path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
  }

  // Owns the directory of the current row; destroying it removes the files on disk too.
  std::unique_ptr<QTemporaryDir> dir_;
};

// Runs with a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(SjisTextTest)
#include "test_sjis_text.moc"
