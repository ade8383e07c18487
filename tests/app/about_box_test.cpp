// SPDX-License-Identifier: GPL-3.0-or-later
// The About box: its fixed placeholder contents, and the keys that close it.
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "app_test_main.h"
#include "running_frame.h"
#include "tests/support/hang_limit.h"

class TestAboutBox : public QObject {
  Q_OBJECT

 private slots:
  void showsItsPlaceholdersAndAnEmptyPicture() {
    TAboutBox about;
    QCOMPARE(about.windowTitle(), QStringLiteral("About"));
    QCOMPARE(about.size(), QSize(298, 218));
    QCOMPARE(about.minimumSize(), about.maximumSize());
    QVERIFY(!(about.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(about.Panel1->geometry(), QRect(8, 8, 281, 161));
    QCOMPARE(about.Panel1->frameShadow(), QFrame::Sunken);
    QCOMPARE(about.ProgramIcon->geometry(), QRect(8, 8, 65, 57));
    QVERIFY(about.ProgramIcon->pixmap().isNull());
    const std::pair<QLabel*, const char*> labels[] = {{about.ProductName, "Product Name"},
                                                      {about.Version, "Version"},
                                                      {about.Copyright, "Copyright"},
                                                      {about.Comments, "Comments"}};
    for (const auto& [label, text] : labels) QCOMPARE(label->text(), QString::fromLatin1(text));
    QCOMPARE(about.ProductName->pos(), QPoint(88, 16));
    QCOMPARE(about.Version->pos(), QPoint(88, 40));
    QCOMPARE(about.Copyright->pos(), QPoint(8, 80));
    QCOMPARE(about.Comments->pos(), QPoint(8, 104));
    QVERIFY(about.Comments->wordWrap());
    QCOMPARE(about.OKButton->geometry(), QRect(120, 178, 65, 33));
    QVERIFY(about.OKButton->isDefault());
    QCOMPARE(about.font().pointSize(), 8);
  }

  void keysAndOk_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("closes");
    QTest::newRow("Enter") << int(Qt::Key_Return) << true;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << true;
    QTest::newRow("Esc") << int(Qt::Key_Escape) << false;
    QTest::newRow("OK button") << 0 << true;
  }
  // About shows the same dialog modally, with the focus on OK; OK and Enter
  // close it with the result OK, Esc leaves it open.
  void keysAndOk() {
    QFETCH(int, key);
    QFETCH(bool, closes);
    RunningFrame running;
    QWidget* modal = nullptr;
    bool okHadFocus = false;
    bool openAfterKey = false;
    QTimer::singleShot(0, [&] {
      modal = QApplication::activeModalWidget();
      // The focus it takes once the desktop activates it.
      okHadFocus = AboutBox->focusWidget() == AboutBox->OKButton;
      if (key)
        QTest::keyClick(AboutBox->OKButton, Qt::Key(key));
      else
        QTest::mouseClick(AboutBox->OKButton, Qt::LeftButton);
      openAfterKey = AboutBox->isVisible();
      if (openAfterKey) AboutBox->OKButton->click();
    });
    running.Frame.HelpAbout1->trigger();
    QCOMPARE(modal, AboutBox);
    QVERIFY(okHadFocus);
    QCOMPARE(openAfterKey, !closes);
    QCOMPARE(AboutBox->result(), int(QDialog::Accepted));
    QVERIFY(!AboutBox->isVisible());
  }

  // A fixed dialog has no minimised state: a window manager that minimises
  // it anyway would hide the modal box together with the frame behind it.
  void minimisingTheBoxBringsItBack() {
    RunningFrame running;
    bool back = false;
    QTimer::singleShot(0, [&] {
      AboutBox->showMinimized();
      back =
          QTest::qWaitFor([] { return !AboutBox->isMinimized() && AboutBox->isVisible(); }, kHang);
      AboutBox->OKButton->click();
    });
    running.Frame.HelpAbout1->trigger();
    QVERIFY(back);
  }
};

QUARRIX_APP_TEST_MAIN(TestAboutBox)
#include "about_box_test.moc"
