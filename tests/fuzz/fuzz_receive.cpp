// Any bytes arriving from the peer, in receipts cut anywhere: the framer, the
// decoding and the dispatcher take them without crashing, and the board only
// ever holds the three piece names.
#include <QApplication>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "mainwindow/form1.h"
#include "net/message_framer.h"
#include "net/messaging.h"

namespace {

mainwindow::Form1* Game() {
  static int argc = 1;
  static char name[] = "fuzz_receive";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  (void)app;
  static QTemporaryDir dir;
  static mainwindow::Form1* form = [] {
    mainwindow::Form1Options o;
    o.programDir = dir.path();
    o.messageBox = [](const QString&) {};
    o.inputBox = [](const QString&) { return QString(); };
    o.soundOutputs = [](const platform::PcmSound&) { return std::unique_ptr<platform::SoundOutput>(); };
    auto* f = new mainwindow::Form1(o);
    f->show();
    while (!f->Painted) QApplication::processEvents(QEventLoop::AllEvents, 10);
    return f;
  }();
  return form;
}

bool ValidName(const std::string& name) {
  return name == board::kBlack || name == board::kWhite || name == board::kEmpty;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  mainwindow::Form1* form = Game();
  net::MessageFramer framer;
  // The first byte chooses where the receipts are cut.
  const size_t step = size > 0 ? 1 + data[0] % 64 : 1;
  for (size_t at = size > 0 ? 1 : 0; at < size; at += step) {
    const QByteArray chunk(reinterpret_cast<const char*>(data + at),
                           static_cast<int>(std::min(step, size - at)));
    for (const QString& message : framer.Feed(chunk)) {
      if (message.size() > net::kMaxMessageUnits) std::abort();
      form->Messaging->MsgDispatch(message);
    }
  }
  for (int x = 0; x < 8; ++x)
    for (int y = 0; y < 8; ++y)
      if (!ValidName(form->Ban.At(x, y))) std::abort();
  return 0;
}
