// SPDX-License-Identifier: GPL-3.0-or-later
// The catalogues: an English locale finds none and keeps the texts as
// written; a German one finds the program's own, built in, and Qt's, and
// the search window and Qt's buttons then speak German.
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "app/translations.h"
#include "app_test_main.h"
#include "ui/search_window.h"

class TestTranslations : public QObject {
  Q_OBJECT

 private slots:
  // First, as an installed translator stays for the rest of the run.
  void englishKeepsTheTextsAsWritten() {
    QVERIFY(!InstallTranslators(QLocale(QLocale::English, QLocale::UnitedStates)));
    Tfrm_dax window;
    QCOMPARE(window.SpeedButtonSearch->text(), QStringLiteral("&Search"));
  }

  void germanTranslatesTheSearchButtonAndQtsOwnTexts() {
    QVERIFY(InstallTranslators(QLocale(QLocale::German, QLocale::Germany)));
    Tfrm_dax window;
    QCOMPARE(window.SpeedButtonSearch->text(), QStringLiteral("&Suchen"));
    QDialogButtonBox buttons(QDialogButtonBox::Cancel);
    QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Abbrechen"));
  }
};

QUARRIX_APP_TEST_MAIN(TestTranslations)
#include "translation_test.moc"
