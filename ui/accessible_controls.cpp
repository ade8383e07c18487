// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/accessible_controls.h"

#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>

namespace {

// Replaces two of Qt's accessibility interfaces, the application's and that of named drop-down
// lists. Each factory returns null for an object it does not handle, which leaves that object to
// Qt's other factories. The application's interface keeps Qt's children at their indexes and
// appends the visible popups after them, collecting these anew on each call, so counts and indexes
// hold only while no popup opens or closes.
class ApplicationAccessible : public QAccessibleApplication {
 public:
  int childCount() const override {
    return QAccessibleApplication::childCount() + static_cast<int>(OwnPopups().size());
  }

  // With two windows and one popup, index 2 gives the popup and index 3 gives null.
  QAccessibleInterface* child(int index) const override {
    const int windows = QAccessibleApplication::childCount();
    if (index < windows) return QAccessibleApplication::child(index);
    const QList<QAccessibleInterface*> popups = OwnPopups();
    return index - windows < popups.size() ? popups[index - windows] : nullptr;
  }

  // The inverse of child(): Qt's own children are looked up first, and a popup's position is
  // shifted by their number.
  int indexOfChild(const QAccessibleInterface* child) const override {
    const int window = QAccessibleApplication::indexOfChild(child);
    if (window >= 0) return window;
    const int popup = static_cast<int>(OwnPopups().indexOf(child));
    return popup < 0 ? -1 : QAccessibleApplication::childCount() + popup;
  }

 private:
  // The popups on screen whose parent is the application: a menu opened
  // from a menu bar or from another menu is that one's child already.
  static QList<QAccessibleInterface*> OwnPopups() {
    QList<QAccessibleInterface*> popups;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
      if (window->type() != Qt::Popup || !window->isVisible()) continue;
      QAccessibleInterface* root = window->accessibleRoot();
      // A window without an accessible root has no parent to compare and is left out.
      const QAccessibleInterface* parent = root ? root->parent() : nullptr;
      if (parent && parent->object() == QCoreApplication::instance()) popups.append(root);
    }
    return popups;
  }
};

class NamedComboBoxAccessible : public QAccessibleWidget {
 public:
  explicit NamedComboBoxAccessible(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {
    addControllingSignal(QStringLiteral("currentIndexChanged(int)"));
  }

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Name) return Box()->accessibleName();
    if (kind == QAccessible::Value) return Box()->currentText();
    return QAccessibleWidget::text(kind);
  }

  // Adds the menu action in front of the inherited ones; doAction opens the list for it and for a
  // press alike.
  QStringList actionNames() const override {
    return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
  }
  void doAction(const QString& action) override {
    if (action == showMenuAction() || action == pressAction()) {
      Box()->showPopup();
      return;
    }
    QAccessibleWidget::doAction(action);
  }

 private:
  // The cast holds because the constructor takes nothing but a QComboBox.
  QComboBox* Box() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* ApplicationFactory(const QString&, QObject* object) {
  if (object && object == QCoreApplication::instance()) return new ApplicationAccessible;
  return nullptr;
}

// NamedDropDownList has no Q_OBJECT macro, so Qt reports it under the class name QComboBox, and
// only the dynamic_cast tells it from a plain combo box. Editable lists are left to Qt's own
// interface.
QAccessibleInterface* DropDownListFactory(const QString& className, QObject* object) {
  if (className != QLatin1String("QComboBox")) return nullptr;
  auto* list = dynamic_cast<NamedDropDownList*>(object);
  return list && !list->isEditable() ? new NamedComboBoxAccessible(list) : nullptr;
}

}  // namespace

void ShowPopupMenusToAssistiveTools() { QAccessible::installFactory(ApplicationFactory); }

void NameDropDownListsForAssistiveTools() { QAccessible::installFactory(DropDownListFactory); }
