// SPDX-License-Identifier: GPL-3.0-or-later
// The catalogues: an English locale finds none and keeps the texts as
// written; a German one finds the program's own, built in, and Qt's, and
// the search window and Qt's buttons then speak German. In every language
// each Alt letter leads to one place only.
#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTranslator>

#include <memory>

#include "app/translations.h"
#include "app_test_main.h"
#include "running_frame.h"
#include "ui/result_pane.h"
#include "ui/search_window.h"

namespace {

// The Alt letter of a text ("Pfa&d.." gives "d"), empty when it has none;
// "&&" is an ampersand.
QString AltLetter(const QString& text) {
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != u'&') continue;
    if (text[i + 1] == u'&') {
      ++i;
      continue;
    }
    return text[i + 1].toLower();
  }
  return {};
}

// The texts of one level whose Alt letters clash, as "letter: text, text".
QStringList Clashes(const QStringList& texts) {
  QMap<QString, QStringList> byLetter;
  for (const QString& text : texts)
    if (const QString letter = AltLetter(text); !letter.isEmpty()) byLetter[letter] << text;
  QStringList clashes;
  for (auto it = byLetter.cbegin(); it != byLetter.cend(); ++it)
    if (it.value().size() > 1) clashes << it.key() + ": " + it.value().join(", ");
  return clashes;
}

QStringList ItemTexts(const QMenu& menu) {
  QStringList texts;
  for (const QAction* item : menu.actions())
    if (!item->isSeparator()) texts << item->text();
  return texts;
}

// The texts of the search window's own controls that can carry an Alt
// letter: its buttons, check boxes and labels.
QStringList ControlTexts(const Tfrm_dax& window) {
  QStringList texts;
  for (const QAbstractButton* button : window.findChildren<QAbstractButton*>())
    texts << button->text();
  for (const QLabel* label : window.findChildren<QLabel*>()) texts << label->text();
  return texts;
}

// Every level of the frame in one language: the menu bar, each of its
// menus (the Window menu with two windows open), and the result pane's
// line menu; then the search window's controls, among themselves and
// against the menu bar, whose Alt letters hold in every search window.
QStringList MnemonicClashes() {
  QStringList found;
  RunningFrame running;
  TMainForm& frame = running.Frame;
  running.OpenWindow();
  Tfrm_dax* window = running.OpenWindow();
  emit frame.Window1->aboutToShow();

  QStringList bar;
  for (const QAction* title : frame.MainMenu1->actions()) bar << title->text();
  const auto add = [&found](const QString& level, const QStringList& texts) {
    for (const QString& clash : Clashes(texts)) found << level + " - " + clash;
  };
  add("menu bar", bar);
  for (const QMenu* menu : {frame.File1, frame.Edit1, frame.Window1, frame.Help1})
    add(menu->title(), ItemTexts(*menu));
  add("result line menu", ItemTexts(*window->RichEditSearch->CreateLineMenu(QPoint(1, 1))));
  const QStringList controls = ControlTexts(*window);
  add("search window", controls);
  for (const QString& control : controls)
    for (const QString& title : bar)
      if (!AltLetter(control).isEmpty() && AltLetter(control) == AltLetter(title))
        found << "search window and menu bar - " + control + ", " + title;
  return found;
}

}  // namespace

class TestTranslations : public QObject {
  Q_OBJECT

 private slots:
  // Each shipped catalogue on its own, and English; first, before the
  // tests below install translators for good.
  void noTwoPlacesShareAnAltLetter_data() {
    QTest::addColumn<QString>("catalogue");
    QTest::newRow("en (as written)") << QString();
    const QStringList catalogues = QDir(QStringLiteral(":/i18n")).entryList({"quarrix_*.qm"});
    QVERIFY(!catalogues.isEmpty());
    for (const QString& name : catalogues)
      QTest::newRow(qPrintable(name)) << QStringLiteral(":/i18n/") + name;
  }
  void noTwoPlacesShareAnAltLetter() {
    QFETCH(QString, catalogue);
    auto translator = std::make_unique<QTranslator>();
    if (!catalogue.isEmpty()) {
      QVERIFY(translator->load(catalogue));
      QCoreApplication::installTranslator(translator.get());
    }
    const QStringList clashes = MnemonicClashes();
    QCoreApplication::removeTranslator(translator.get());
    QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join('\n')));
  }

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
