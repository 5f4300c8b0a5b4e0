// The two things that run on every pointer move and every received move: one
// frame of the stone drag, and a position message from bytes to the redrawn
// board.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include "mainwindow/form1.h"
#include "net/message_framer.h"
#include "net/messaging.h"

namespace {

// A shown main window of the real size, drawn once.
struct Shown {
  QTemporaryDir dir;
  std::unique_ptr<mainwindow::Form1> form;

  Shown() {
    mainwindow::Form1Options o;
    o.programDir = dir.path();
    o.messageBox = [](const QString&) {};
    form = std::make_unique<mainwindow::Form1>(o);
    form->show();
    while (!form->Painted) QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
};

void DragFrame(benchmark::State& state, bool toScreen) {
  Shown s;
  platform::ClientWindow* hwnd = toScreen ? s.form->BanHwnd : nullptr;
  const QString koma = QStringLiteral("bl1");
  int x = 100;
  for (auto _ : state) {
    s.form->DragKoma(hwnd, koma, QPoint(x, 200));
    x = x == 300 ? 100 : x + 1;
  }
  benchmark::DoNotOptimize(s.form->Back().Image().constBits());
}

void BM_DragFrameBackSurfaceOnly(benchmark::State& state) { DragFrame(state, false); }
void BM_DragFrameToTheWindow(benchmark::State& state) { DragFrame(state, true); }

void BM_PositionMessage(benchmark::State& state) {
  Shown s;
  // Without a sound device the move sound returns at once; with one, each
  // iteration would measure the length of the click.
  s.form->Sound.Send(QStringLiteral("close all"));
  const QString text = QStringLiteral("SYOUGI_MSG2:") +
                       QString::fromStdString(s.form->Ban.BanHexPairs(true)) +
                       QStringLiteral(": 2");
  const QByteArray bytes = net::EncodeUtf16Le(text);
  net::MessageFramer framer;
  for (auto _ : state) {
    for (const QString& message : framer.Feed(bytes)) s.form->Messaging->MsgDispatch(message);
  }
  state.SetBytesProcessed(state.iterations() * bytes.size());
}

BENCHMARK(BM_DragFrameBackSurfaceOnly);
BENCHMARK(BM_DragFrameToTheWindow);
BENCHMARK(BM_PositionMessage);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // The stone images are opened by bare name, and the build puts them beside
  // the executable.
  QDir::setCurrent(QCoreApplication::applicationDirPath());
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
