#pragma once

// The shell's words (sidebar, header, banners, notifications, workspace loading), in one table:
// the shell's QML reads them from this singleton, and the tests assert them.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

class ShellTexts : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QString openNavigationMenu READ openNavigationMenu CONSTANT)
  Q_PROPERTY(QString noInternetConnection READ noInternetConnection CONSTANT)
  Q_PROPERTY(QString notifications READ notifications CONSTANT)
  Q_PROPERTY(QString close READ close CONSTANT)
  Q_PROPERTY(QString nothingNeedsAttention READ nothingNeedsAttention CONSTANT)
  Q_PROPERTY(QString appName READ appName CONSTANT)
  Q_PROPERTY(QString endOfDay READ endOfDay CONSTANT)

 public:
  explicit ShellTexts(QObject* parent = nullptr) : QObject(parent) {}

  static QString openNavigationMenu();
  static QString noInternetConnection();
  static QString notifications();
  static QString close();
  static QString nothingNeedsAttention();
  static QString appName();
  static QString endOfDay();
};

}  // namespace quorvel
