// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/about_box.h"

#include <QEvent>
#include <QFont>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

// Builds a dialog of fixed pixel positions in the constructor and then steers it through three
// event overrides. Each show centres it and puts the focus on OK. A minimise is reversed from the
// event loop, and Esc is swallowed while other keys go on to QDialog.
TAboutBox* AboutBox = nullptr;

namespace {

constexpr QSize kClientSize{298, 218};
constexpr int kFontPointSize = 8;
// The label starts at 8 in a panel 281 wide, so 265 leaves 8 free at the right: 8 + 265 + 8 = 281.
constexpr int kCommentsWidth = 265;

QLabel* NewLabel(const QString& text, QWidget* parent, int left, int top, const char* name) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->move(left, top);
  label->adjustSize();
  return label;
}

}  // namespace

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("AboutBox"));
  setWindowTitle(tr("About"));
  setFixedSize(kClientSize);
  // Must precede the labels: they inherit this font, and NewLabel measures each text once, on
  // creation.
  SetFontAndColour();

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel1->setGeometry(8, 8, 281, 161);

  ProgramIcon = new QLabel(Panel1);
  ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
  ProgramIcon->setGeometry(8, 8, 65, 57);

  ProductName = NewLabel(tr("Product Name"), Panel1, 88, 16, "ProductName");
  Version = NewLabel(tr("Version"), Panel1, 88, 40, "Version");
  Copyright = NewLabel(tr("Copyright"), Panel1, 8, 80, "Copyright");
  Comments = NewLabel(tr("Comments"), Panel1, 8, 104, "Comments");
  Comments->setWordWrap(true);
  Comments->setFixedWidth(kCommentsWidth);
  // NewLabel measured the text as one unwrapped line; the height is worked out again for the
  // wrapped width.
  Comments->adjustSize();

  OKButton = new QPushButton(tr("OK"), this);
  OKButton->setObjectName(QStringLiteral("OKButton"));
  OKButton->setGeometry(120, 178, 65, 33);
  OKButton->setDefault(true);
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

void TAboutBox::SetFontAndColour() {
  QFont small = font();
  small.setPointSize(kFontPointSize);
  setFont(small);
  // Black text, as on a light desktop; on a dark one black would vanish
  // into the background, so the desktop's own text colour stays.
  QPalette colours = palette();
  // Lightness runs from 0 to 255: a window colour of 240 gets black text, one of 40 keeps its own.
  if (colours.color(QPalette::Window).lightness() >= 128) {
    colours.setColor(QPalette::WindowText, Qt::black);
    setPalette(colours);
  }
}

void TAboutBox::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange && isVisible() && isMinimized()) {
    // From the event loop, once the window manager has done minimising.
    QTimer::singleShot(0, this, [this] {
      // The box may have been closed or restored since the timer was set, so both conditions are
      // tested again.
      if (!isVisible() || !isMinimized()) return;
      showNormal();
      raise();
      activateWindow();
    });
  }
}

void TAboutBox::keyPressEvent(QKeyEvent* event) {
  // There is no cancel button, so Esc closes nothing.
  if (event->key() == Qt::Key_Escape) {
    // Accepting keeps the key from travelling on to the parent; returning skips QDialog's own
    // handling, which would reject the dialog.
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TAboutBox::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  const QWidget* anchor = parentWidget() ? parentWidget() : this;
  if (const QScreen* screen = anchor->screen()) {
    // The frame includes the title bar, and move() places the frame, so the whole window is
    // centred.
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
  OKButton->setFocus();
}
