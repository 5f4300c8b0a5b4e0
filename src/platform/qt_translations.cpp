// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace platform {

// Loads Qt's Japanese texts into a translator parented to the application, because Qt keeps only a
// pointer to it; on failure the translator is deleted at once.
bool InstallQtJapaneseTranslation(QCoreApplication& app) {
  auto* translator = new QTranslator(&app);
  if (!translator->load(QStringLiteral("qtbase_ja"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
      !app.installTranslator(translator)) {
    delete translator;
    return false;
  }
  return true;
}

}  // namespace platform
