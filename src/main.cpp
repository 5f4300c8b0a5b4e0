#include <QApplication>

#include "mainwindow/form1.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  mainwindow::Form1 form;
  form.show();
  return app.exec();
}
