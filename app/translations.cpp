// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QString>
#include <QTranslator>

namespace {

bool InstallCatalogue(const QLocale& locale, const QString& name, const QString& folder) {
  // installTranslator takes no ownership; as the application's child the translator lives as long
  // as the texts need it.
  auto* translator = new QTranslator(QCoreApplication::instance());
  // Tries the locale's languages in turn, each with shorter forms of its name.
  if (!translator->load(locale, name, QStringLiteral("_"), folder)) {
    delete translator;
    return false;
  }
  QCoreApplication::installTranslator(translator);
  return true;
}

}  // namespace

bool InstallTranslators(const QLocale& locale) {
  // The result is dropped: missing Qt texts do not affect the return value.
  InstallCatalogue(locale, QStringLiteral("qtbase"),
                   QLibraryInfo::path(QLibraryInfo::TranslationsPath));
  // Installed last, so it is asked first.
  return InstallCatalogue(locale, QStringLiteral("quarrix"), QStringLiteral(":/i18n"));
}
