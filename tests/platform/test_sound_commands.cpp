// SPDX-License-Identifier: GPL-3.0-or-later
// The sound command strings: status by our own clock, restarts, errors, closing, the bounded wait,
// and (with a private PulseAudio server) that the samples really reach a sound server.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <cmath>

#include "platform/sound_commands.h"

using platform::PcmSound;
using platform::PlayAndWait;
using platform::SoundCommands;
using platform::SoundOutput;

namespace {

// A mono 16-bit sine; 8000 frames a second make the length exact in milliseconds.
QByteArray Wav(int frames, int rate = 8000) {
  // Each frame adds two bytes, so 800 frames give 1600 bytes of samples and last 800 / 8000 s =
  // 100 ms. The peak of 12000 is well above the 1000 that loud() listens for.
  QByteArray samples;
  for (int i = 0; i < frames; ++i) {
    const qint16 v = qint16(12000 * std::sin(2 * M_PI * 440 * i / rate));
    samples.append(reinterpret_cast<const char*>(&v), 2);  // little-endian host
  }
  auto u32 = [](quint32 v) { v = qToLittleEndian(v); return QByteArray(reinterpret_cast<char*>(&v), 4); };
  auto u16 = [](quint16 v) { v = qToLittleEndian(v); return QByteArray(reinterpret_cast<char*>(&v), 2); };
  // In order: format tag, channels, frame rate, bytes a second, block size, bits a sample. At 8000
  // frames a second that is 1, 1, 8000, 16000, 2, 16. The tag lands at byte 20 of the file and the
  // block size at byte 32, which openRefusesWhatIsNoWave_data() relies on when it patches them.
  const QByteArray fmt = u16(1) + u16(1) + u32(rate) + u32(rate * 2) + u16(2) + u16(16);
  // The size after RIFF counts everything behind itself: 36 header bytes plus the samples, so 1636
  // for 800 frames in a file of 1644 bytes. The samples begin at byte 44.
  return "RIFF" + u32(36 + samples.size()) + "WAVE" + "fmt " + u32(16) + fmt + "data" +
         u32(samples.size()) + samples;
}

// Whether a shared object whose file name contains `name` is mapped into this process.
bool Loaded(const char* name) {
  // Searches the whole text of the map, so part of a library's file name is enough. A map that
  // can't be opened also gives false.
  QFile maps("/proc/self/maps");
  return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
}

// A failed check here marks the test as failed but returns only from this helper, not from the
// test that called it.
void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  QCOMPARE(file.write(bytes), bytes.size());
}

// Kept outside the outputs, so that closings can still be counted once the outputs are destroyed.
struct FakeOutputLog {
  int opened = 0;
  int closed = 0;
  QList<int64_t> plays;  // clock at each play
};

class FakeOutput : public SoundOutput {
 public:
  // Holds the address of the test's clock, not its value, so play() logs the time at which it is
  // called. Log and clock must outlive the output.
  FakeOutput(FakeOutputLog* log, const int64_t* time) : log_(log), time_(time) { ++log_->opened; }
  ~FakeOutput() override { ++log_->closed; }
  bool play() override {
    log_->plays << *time_;
    return true;
  }

 private:
  FakeOutputLog* log_;
  const int64_t* time_;
};

// A PulseAudio server of our own with a null sink, and parec recording that sink's monitor.
class PrivateSoundServer {
 public:
  // The recorder goes first, then the server it is connected to. Both are ended before the members
  // are destroyed, and dir_, declared first, is destroyed last, so the socket's directory outlives
  // both processes.
  ~PrivateSoundServer() {
    for (QProcess* p : {&recorder_, &daemon_}) {
      p->kill();
      p->waitForFinished(5000);
    }
  }
  QString address() const { return "unix:" + dir_.filePath("sock"); }

  bool start() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Home, runtime and configuration directories all lie in the temporary directory, which keeps
    // this server apart from the settings and sockets of a server the user may be running.
    env.insert("HOME", dir_.path());
    env.insert("XDG_RUNTIME_DIR", dir_.path());
    env.insert("XDG_CONFIG_HOME", dir_.filePath("config"));
    daemon_.setProcessEnvironment(env);
    // The server logs to stderr; merging the channels lets log() return that text when a wait for
    // the server fails.
    daemon_.setProcessChannelMode(QProcess::MergedChannels);
    daemon_.start("pulseaudio", {"-n", "--daemonize=no", "--exit-idle-time=-1",
                                 "--use-pid-file=no", "--log-target=stderr",
                                 "-L", "module-null-sink sink_name=nul",
                                 "-L", "module-native-protocol-unix socket=" +
                                           dir_.filePath("sock") + " auth-anonymous=1"});
    // True means only that the process runs. The socket may not be there yet, so callers poll
    // answers() before they connect.
    return daemon_.waitForStarted(5000);
  }
  // The info reply names the default sink, here the null sink loaded by start(). While the server
  // can't be reached, stdout lacks that name and this gives false.
  bool answers() { return pactl({"info"}).contains("nul"); }
  QByteArray log() { return daemon_.readAll(); }

  void record() {
    // Asks for raw little-endian 16-bit mono, the layout loud() decodes two bytes at a time.
    recorder_.start("parec", {"--server=" + address(), "--device=nul.monitor", "--raw",
                              "--format=s16le", "--rate=8000", "--channels=1",
                              "--latency-msec=20"});
  }
  // The server is private, so a source output listed here is the recorder's stream. Sound played
  // before it appears would not be recorded.
  bool recording() { return !pactl({"list", "short", "source-outputs"}).trimmed().isEmpty(); }

  // Reads the recorder without running this thread's event loop, so nothing that needs it
  // (a sink living on this thread, say) can help the sound along meanwhile.
  bool hearsSoundWithin(int ms) {
    QDeadlineTimer deadline(ms);
    while (!loud()) {
      if (deadline.hasExpired()) return false;
      recorder_.waitForReadyRead(50);
      // Reads are appended to one buffer, so a sample split between two reads is joined again and
      // even offsets stay sample starts.
      recorded_ += recorder_.readAllStandardOutput();
    }
    return true;
  }

 private:
  bool loud() const {
    // The bound leaves out a single trailing byte, half a sample whose other half has not arrived
    // yet.
    for (int i = 0; i + 1 < recorded_.size(); i += 2) {
      if (std::abs(qFromLittleEndian<qint16>(recorded_.constData() + i)) > 1000) return true;
    }
    return false;
  }
  QByteArray pactl(const QStringList& args) {
    QProcess p;
    p.start("pactl", QStringList{"--server=" + address()} + args);
    // A pactl that hangs is killed after 3 s, and the caller sees whatever was printed, often
    // nothing, which its polling takes as not ready.
    if (!p.waitForFinished(3000)) p.kill();
    return p.readAllStandardOutput();
  }

  QTemporaryDir dir_;
  QProcess daemon_;
  QProcess recorder_;
  QByteArray recorded_;
};

// Set in the environment of the child process started by realOutputWithoutServerFailsAtOnce(), it
// tells that test which of its two roles to play.
constexpr char kChildMark[] = "SOUND_COMMANDS_TEST_CHILD";

}  // namespace

// One object serves all tests and data rows, so init() must reset the log and the clock before
// each of them.
class SoundCommandsTest : public QObject {
  Q_OBJECT

 private slots:
  // Remembered before init() first changes directory. cleanup() returns here, and
  // soundReachesServer() looks here for a sound file.
  void initTestCase() { binDir_ = QDir::currentPath(); }

  // Every test runs in a directory of its own holding O.wav, 100 ms long.
  void init() {
    dir_.reset(new QTemporaryDir);
    QVERIFY(QDir::setCurrent(dir_->path()));
    WriteFile("O.wav", Wav(800));
    log_ = {};
    time_ = 0;
  }
  // Leaves the temporary directory before the next init() replaces dir_ and so deletes it.
  void cleanup() { QDir::setCurrent(binDir_); }

  void statusFollowsSoundLength_data() {
    QTest::addColumn<bool>("played");
    QTest::addColumn<int64_t>("after");
    QTest::addColumn<QString>("mode");
    QTest::newRow("never played") << false << int64_t(0) << "stopped";
    QTest::newRow("at start") << true << int64_t(0) << "playing";
    // The 100 ms sound plays over a half-open span: 99 ms after the start it is still playing, at
    // 100 ms it is stopped.
    QTest::newRow("last millisecond") << true << int64_t(99) << "playing";
    QTest::newRow("at its length") << true << int64_t(100) << "stopped";
    QTest::newRow("long after") << true << int64_t(60000) << "stopped";
  }
  void statusFollowsSoundLength() {
    QFETCH(bool, played);
    QFETCH(int64_t, after);
    QFETCH(QString, mode);
    SoundCommands sound = makeSound();
    QCOMPARE(sound.Send("Open O.wav alias koma"), 0);
    // The open happens at 0 and the play at 1000, so the expected replies hold only if time is
    // counted from the play. The "last millisecond" row asks at 1099.
    time_ = 1000;
    if (played) QCOMPARE(sound.Send("Play koma from 0"), 0);
    time_ += after;
    QString reply = "junk";
    QCOMPARE(sound.Send("Status koma mode", &reply), 0);
    QCOMPARE(reply, mode);
  }

  void playRestartsFromTheStart() {
    SoundCommands sound = makeSound();
    QCOMPARE(sound.Send("Open O.wav alias koma"), 0);
    QCOMPARE(sound.Send("Play koma from 0"), 0);
    time_ = 80;
    QCOMPARE(sound.Send("Play koma from 0"), 0);
    QCOMPARE(log_.plays, (QList<int64_t>{0, 80}));
    // The first play would have ended at 100. The second, at 80, moves the end to 180, so 179 is
    // the last playing millisecond.
    QCOMPARE(statusAt(179, sound), QString("playing"));
    QCOMPARE(statusAt(180, sound), QString("stopped"));
  }

  void wordsAndNamesIgnoreCase() {
    SoundCommands sound = makeSound();
    QCOMPARE(sound.Send("OPEN O.wav ALIAS Koma"), 0);
    QVERIFY(sound.isOpen("koma"));
    QCOMPARE(sound.Send("play KOMA From 0"), 0);
    QString reply;
    QCOMPARE(sound.Send("STATUS koma MODE", &reply), 0);
    QCOMPARE(reply, QString("playing"));
  }

  void quotedFileNameMayHoldBlanks() {
    WriteFile("move sound.wav", Wav(80));
    SoundCommands sound = makeSound();
    QCOMPARE(sound.Send("Open \"move sound.wav\" alias koma"), 0);
    // 80 frames last 10 ms, unlike the 100 ms of O.wav, so the length also shows which file was
    // opened.
    QCOMPARE(sound.lengthMs("koma"), int64_t(10));
  }

  void openRefusesWhatIsNoWave_data() {
    QTest::addColumn<QByteArray>("bytes");  // written as O.wav unless empty
    QTest::addColumn<int>("error");
    const QByteArray wav = Wav(800);
    QByteArray adpcm = wav;
    // Byte 20 is the low byte of the format tag; 1 means plain PCM and 2 a compressed format.
    adpcm[20] = 2;
    QByteArray wrongAlign = wav;
    // A block of 3 bytes contradicts one channel of 16 bits, which needs 2.
    wrongAlign[32] = 3;
    QTest::newRow("missing") << QByteArray() << int(SoundCommands::kFileNotFound);
    QTest::newRow("text") << QByteArray("not a sound\r\n") << int(SoundCommands::kNotWave);
    // 12 bytes end just after WAVE; the 36 bytes of the next row hold the complete format chunk
    // but stop before the data chunk.
    QTest::newRow("header only") << wav.left(12) << int(SoundCommands::kNotWave);
    QTest::newRow("no data chunk") << wav.left(36) << int(SoundCommands::kNotWave);
    QTest::newRow("compressed") << adpcm << int(SoundCommands::kNotWave);
    QTest::newRow("inconsistent block") << wrongAlign << int(SoundCommands::kNotWave);
  }
  void openRefusesWhatIsNoWave() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, error);
    QFile::remove("O.wav");
    if (!bytes.isEmpty()) WriteFile("O.wav", bytes);
    SoundCommands sound = makeSound();
    QCOMPARE(sound.Send("Open O.wav alias koma"), error);
    QVERIFY(!sound.isOpen("koma"));
    // The file is checked before an output is asked for, so a refused file creates none.
    QCOMPARE(log_.opened, 0);
    QString reply = "junk";
    QCOMPARE(sound.Send("Status koma mode", &reply), int(SoundCommands::kUnknownAlias));
    // The reply is emptied on an error too, so a caller never reads a stale one.
    QCOMPARE(reply, QString());
  }

  void fileCutShortKeepsWhatIsThere() {
    // The header still announces 1600 bytes of samples but only 800 follow, which is 400 frames or
    // 50 ms. The length comes from what is present.
    WriteFile("O.wav", Wav(800).left(44 + 2 * 400));
    SoundCommands sound = makeSound();
    QCOMPARE(sound.Send("Open O.wav alias koma"), 0);
    QCOMPARE(sound.lengthMs("koma"), int64_t(50));
  }

  void noOutputLeavesNothingOpen() {
    SoundCommands sound([this] { return time_; },
                        [](const PcmSound&) { return std::unique_ptr<SoundOutput>(); });
    QCOMPARE(sound.Send("Open O.wav alias koma"), int(SoundCommands::kNoOutput));
    QVERIFY(!sound.isOpen("koma"));
  }

  void secondOpenOfAnAliasFails() {
    SoundCommands sound = makeSound();
    QCOMPARE(sound.Send("Open O.wav alias koma"), 0);
    QCOMPARE(sound.Send("Open O.wav alias KOMA"), int(SoundCommands::kAliasInUse));
    QVERIFY(sound.isOpen("koma"));
    // The second open is refused before another output is created, and the first device stays
    // usable.
    QCOMPARE(log_.opened, 1);
  }

  void badCommandsFail_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("error");
    QTest::newRow("empty") << "" << int(SoundCommands::kUnknownCommand);
    QTest::newRow("unknown word") << "Record koma" << int(SoundCommands::kUnknownCommand);
    QTest::newRow("open without alias") << "Open O.wav" << int(SoundCommands::kBadArguments);
    QTest::newRow("play elsewhere") << "Play koma from 50" << int(SoundCommands::kBadArguments);
    QTest::newRow("status of another item") << "Status koma position" << int(SoundCommands::kBadArguments);
    QTest::newRow("play unknown") << "Play sute from 0" << int(SoundCommands::kUnknownAlias);
    QTest::newRow("status unknown") << "Status sute mode" << int(SoundCommands::kUnknownAlias);
    QTest::newRow("close unknown") << "close sute" << int(SoundCommands::kUnknownAlias);
  }
  void badCommandsFail() {
    QFETCH(QString, command);
    QFETCH(int, error);
    SoundCommands sound = makeSound();
    // With koma open in every row, the errors come from the command itself and not from a lack of
    // devices.
    QCOMPARE(sound.Send("Open O.wav alias koma"), 0);
    QString reply = "junk";
    QCOMPARE(sound.Send(command, &reply), error);
    QCOMPARE(reply, QString());
    QVERIFY(log_.plays.isEmpty());
  }

  void closeAllClosesEveryDeviceAndMayBeRepeated() {
    SoundCommands sound = makeSound();
    QCOMPARE(sound.Send("Open O.wav alias koma"), 0);
    QCOMPARE(sound.Send("Open O.wav alias other"), 0);
    QCOMPARE(sound.Send("close all"), 0);
    // Two aliases of the same file have an output each, so two are closed.
    QCOMPARE(log_.closed, 2);
    QVERIFY(!sound.isOpen("koma") && !sound.isOpen("other"));
    // With nothing open, closing all still succeeds, whereas closing one unknown alias is an
    // error.
    QCOMPARE(sound.Send("Close All"), 0);
    QCOMPARE(sound.Send("Play koma from 0"), int(SoundCommands::kUnknownAlias));
    QCOMPARE(sound.Send("Open O.wav alias koma"), 0);  // open again after closing
  }

  void closeOneLeavesTheOthers() {
    SoundCommands sound = makeSound();
    QCOMPARE(sound.Send("Open O.wav alias koma"), 0);
    QCOMPARE(sound.Send("Open O.wav alias other"), 0);
    QCOMPARE(sound.Send("close koma"), 0);
    QVERIFY(!sound.isOpen("koma") && sound.isOpen("other"));
  }

  void destructorClosesAll() {
    {
      // The inner block destroys the object before the log is read.
      SoundCommands sound = makeSound();
      QCOMPARE(sound.Send("Open O.wav alias koma"), 0);
    }
    QCOMPARE(log_.closed, 1);
  }

  void playAndWaitEndsWithTheSound() {
    // The clock moves 3 ms at each reading, so a wait that keeps asking for the status ends
    // without 100 ms of real time having to pass. FakeOutput reads time_ directly and doesn't
    // advance it.
    SoundCommands sound([this] { return time_ += 3; },
                        [this](const PcmSound&) { return std::make_unique<FakeOutput>(&log_, &time_); });
    QCOMPARE(sound.Send("Open O.wav alias koma"), 0);
    PlayAndWait(sound, "koma");
    QCOMPARE(log_.plays.size(), 1);
    const int64_t waited = time_ - log_.plays[0];
    // The wait must cover the whole 100 ms sound; the 500 ms above that leave room for the steps
    // of the clock and the wait's own margin.
    QVERIFY2(waited >= 100 && waited < 100 + 500, QByteArray::number(qlonglong(waited)));
    QCOMPARE(statusAt(time_, sound), QString("stopped"));
  }

  void playAndWaitReturnsAtOnceWhenNotOpen() {
    int clockReads = 0;
    SoundCommands sound([&clockReads] { return int64_t(++clockReads); },
                        [](const PcmSound&) { return std::unique_ptr<SoundOutput>(); });
    QCOMPARE(sound.Send("Open O.wav alias koma"), int(SoundCommands::kNoOutput));
    PlayAndWait(sound, "koma");
    QCOMPARE(clockReads, 0);  // no query was made, so no wait either
  }

  // Qt's audio engine connects once per process, so this runs in a child of its own. The
  // file is read at the open; the audio output is looked for at the first play, which finds
  // none, plays nothing and leaves nothing to wait for.
  void realOutputWithoutServerFailsAtOnce() {
    // True in the child, which runs this same function from the top with its own init(), thus its
    // own O.wav, and does the real checks. The parent only starts it and judges the result.
    if (qEnvironmentVariableIsSet(kChildMark)) {
      SoundCommands sound;
      QCOMPARE(sound.Send("Open O.wav alias koma"), 0);
      // Until the first play, nothing of the audio system is in memory.
      QVERIFY(!Loaded("myoruto_audio"));
      QVERIFY(!Loaded("libQt6Multimedia"));
      QCOMPARE(sound.Send("Play koma from 0"), int(SoundCommands::kNoOutput));
      QVERIFY(Loaded("myoruto_audio"));
      QString reply;
      QCOMPARE(sound.Send("Status koma mode", &reply), 0);
      QCOMPARE(reply, QString("stopped"));
      QCOMPARE(sound.Send("Play koma"), int(SoundCommands::kNoOutput));  // the answer stands
      const int64_t before = sound.now();
      PlayAndWait(sound, "koma");
      // The sound lasts 100 ms, so waiting out its length would fail this check.
      QVERIFY(sound.now() - before < 100);
      return;
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kChildMark, "1");
    // Names a socket in the fresh temporary directory that nobody created, so the connection fails
    // even where the user has a sound server running.
    env.insert("PULSE_SERVER", "unix:" + dir_->filePath("no-server-here"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {"realOutputWithoutServerFailsAtOnce"});
    QVERIFY(child.waitForFinished(30000));
    // The child's exit code is zero only when its checks passed; otherwise its whole output
    // becomes the failure message here.
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, child.readAll());
  }

  // The UI thread stays blocked from the play to the end of the recording. Must be the only test
  // to touch a real audio output in this process: the engine takes the server named by
  // PULSE_SERVER when first used.
  void soundReachesServer() {
    for (const char* tool : {"pulseaudio", "parec", "pactl"}) {
      if (QStandardPaths::findExecutable(tool).isEmpty()) QSKIP("PulseAudio tools not installed");
    }
    const QString asset = QDir(binDir_).filePath("O.wav");
    if (QFile::exists(asset)) {
      // QFile::copy() does not overwrite, so the generated file has to go first. The copied sound
      // may have another length, which is why the wait below is measured against lengthMs().
      QFile::remove("O.wav");
      QVERIFY(QFile::copy(asset, "O.wav"));
    }
    PrivateSoundServer server;
    QVERIFY(server.start());
    QTRY_VERIFY2_WITH_TIMEOUT(server.answers(), server.log(), 10000);
    const QByteArray oldServer = qgetenv("PULSE_SERVER");
    // Must come before the first play below, when the audio engine picks its server.
    qputenv("PULSE_SERVER", server.address().toUtf8());
    server.record();
    QTRY_VERIFY_WITH_TIMEOUT(server.recording(), 10000);
    {
      // The block ends the real output's life while the private server is still running.
      SoundCommands sound;
      QCOMPARE(sound.Send("Open O.wav alias koma"), 0);
      // The first play also loads the audio system and opens the stream; the wait still
      // lasts the whole sound after that.
      const int64_t before = sound.now();
      PlayAndWait(sound, "koma");
      QVERIFY(sound.now() - before >= sound.lengthMs("koma"));
      QVERIFY(server.hearsSoundWithin(10000));
      QCOMPARE(sound.Send("close all"), 0);
    }
    qputenv("PULSE_SERVER", oldServer);
  }

 private:
  SoundCommands makeSound() {
    // The callbacks hold this object's address and work on log_ and time_, so tests steer the
    // clock and read the log directly while the commands are in use.
    return SoundCommands([this] { return time_; },
                         [this](const PcmSound&) { return std::make_unique<FakeOutput>(&log_, &time_); });
  }
  QString statusAt(int64_t time, SoundCommands& sound) {
    // Sets the clock outright, backwards if asked. Should the status command fail, the reply is no
    // valid mode and the caller's comparison fails.
    time_ = time;
    QString reply;
    sound.Send("Status koma mode", &reply);
    return reply;
  }

  QString binDir_;
  std::unique_ptr<QTemporaryDir> dir_;
  FakeOutputLog log_;
  int64_t time_ = 0;
};

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(SoundCommandsTest)
#include "test_sound_commands.moc"
