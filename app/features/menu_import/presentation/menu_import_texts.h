/*
 * Publishes fixed texts to QML as read-only properties, each reading a static getter of the same
 * name. QML goes through the singleton object, while C++ can call the getters without creating
 * one. A new text needs three matching pieces: the property, the static declaration and the
 * definition. Without the property the text still works in C++ but can't be seen from QML.
 */
#pragma once

// The menu import's words (its dialogs, photo list and review), in one table: its QML reads them
// from this singleton, and the tests assert them.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

// The QML engine creates one instance on first use. The properties are CONSTANT and have no change
// signal, so a binding reads its text once and would not notice a value that changed at run time;
// the getters therefore have to return the same text for the whole run.
class MenuImportTexts : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QString cancel READ cancel CONSTANT)
  Q_PROPERTY(QString takePhoto READ takePhoto CONSTANT)
  Q_PROPERTY(QString addPhotos READ addPhotos CONSTANT)
  Q_PROPERTY(QString importLabel READ importLabel CONSTANT)
  Q_PROPERTY(QString moveUp READ moveUp CONSTANT)
  Q_PROPERTY(QString moveDown READ moveDown CONSTANT)
  Q_PROPERTY(QString remove READ remove CONSTANT)
  Q_PROPERTY(QString importMenu READ importMenu CONSTANT)
  Q_PROPERTY(QString importingMenu READ importingMenu CONSTANT)
  Q_PROPERTY(QString savingMenu READ savingMenu CONSTANT)
  Q_PROPERTY(QString warnings READ warnings CONSTANT)
  Q_PROPERTY(QString priceChanges READ priceChanges CONSTANT)
  Q_PROPERTY(QString categories READ categories CONSTANT)
  Q_PROPERTY(QString introTitle READ introTitle CONSTANT)
  Q_PROPERTY(QString introMessage READ introMessage CONSTANT)
  Q_PROPERTY(QString startImport READ startImport CONSTANT)
  Q_PROPERTY(QString photoTips READ photoTips CONSTANT)
  Q_PROPERTY(QString reviewBeforeAdding READ reviewBeforeAdding CONSTANT)
  Q_PROPERTY(QString price READ price CONSTANT)
  Q_PROPERTY(QString category READ category CONSTANT)
  Q_PROPERTY(QString importingMenuTitle READ importingMenuTitle CONSTANT)
  Q_PROPERTY(QString aiImportRunning READ aiImportRunning CONSTANT)
  Q_PROPERTY(QString previousImports READ previousImports CONSTANT)
  Q_PROPERTY(QString previousImportsMessage READ previousImportsMessage CONSTANT)
  Q_PROPERTY(QString preparing READ preparing CONSTANT)
  Q_PROPERTY(QString uploadingMenu READ uploadingMenu CONSTANT)
  Q_PROPERTY(QString defaultAnswer READ defaultAnswer CONSTANT)
  Q_PROPERTY(QString chooseCategory READ chooseCategory CONSTANT)

 public:
  // The default parent makes the class default-constructible, which lets the QML engine create the
  // singleton without a factory function.
  explicit MenuImportTexts(QObject* parent = nullptr) : QObject(parent) {}

  // Static getters still serve as READ functions, since the generated property code calls them
  // through the object pointer and C++ allows that for static members.
  static QString cancel();
  static QString takePhoto();
  static QString addPhotos();
  static QString importLabel();
  static QString moveUp();
  static QString moveDown();
  static QString remove();
  static QString importMenu();
  static QString importingMenu();
  static QString savingMenu();
  static QString warnings();
  static QString priceChanges();
  static QString categories();
  static QString introTitle();
  static QString introMessage();
  static QString startImport();
  static QString photoTips();
  static QString reviewBeforeAdding();
  static QString price();
  static QString category();
  static QString importingMenuTitle();
  static QString aiImportRunning();
  static QString previousImports();
  static QString previousImportsMessage();
  static QString preparing();
  static QString uploadingMenu();
  static QString defaultAnswer();
  static QString chooseCategory();
};

}  // namespace quorvel
