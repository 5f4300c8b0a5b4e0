#include <QApplication>

#include "mainwindow/form1.h"
#include "platform/client_window.h"

int main(int argc, char** argv) {
  platform::PrepareWindowSystem();
  QApplication app(argc, argv);
  mainwindow::Form1 form;
  form.show();
  return app.exec();
}
