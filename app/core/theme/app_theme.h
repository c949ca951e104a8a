#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

// The one light theme of the till, as QML reads it: the fixed palette, the button looks of the
// action kinds and the colour rules. There is no dark theme and no per-restaurant theme.
class AppTheme : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

  Q_PROPERTY(QColor teal READ teal CONSTANT)
  Q_PROPERTY(QColor ink READ ink CONSTANT)
  Q_PROPERTY(QColor muted READ muted CONSTANT)
  Q_PROPERTY(QColor outline READ outline CONSTANT)
  Q_PROPERTY(QColor pageBackground READ pageBackground CONSTANT)
  Q_PROPERTY(QColor lightPanel READ lightPanel CONSTANT)
  Q_PROPERTY(QColor surface READ surface CONSTANT)
  Q_PROPERTY(QColor destructive READ destructive CONSTANT)
  Q_PROPERTY(QColor risky READ risky CONSTANT)
  Q_PROPERTY(QColor riskyBorder READ riskyBorder CONSTANT)
  Q_PROPERTY(QColor dangerIconSurface READ dangerIconSurface CONSTANT)
  Q_PROPERTY(QColor error READ error CONSTANT)
  Q_PROPERTY(QColor warning READ warning CONSTANT)
  Q_PROPERTY(QColor success READ success CONSTANT)
  Q_PROPERTY(QColor information READ information CONSTANT)
  Q_PROPERTY(QColor actionIcon READ actionIcon CONSTANT)
  Q_PROPERTY(QColor actionIconSurface READ actionIconSurface CONSTANT)
  Q_PROPERTY(QColor neutralBorder READ neutralBorder CONSTANT)
  Q_PROPERTY(QColor iconTileInk READ iconTileInk CONSTANT)
  Q_PROPERTY(QColor warningNoticeFill READ warningNoticeFill CONSTANT)
  Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
  Q_PROPERTY(QString iconFontFamily READ iconFontFamily CONSTANT)
  // Free text: Inter at a size staff read at arm's length.
  Q_PROPERTY(QFont bodyFont READ bodyFont CONSTANT)
  Q_PROPERTY(int bodySize READ bodySize CONSTANT)
  // Theme sizes of the toolkit's own buttons and inputs.
  Q_PROPERTY(int filledButtonHeight READ filledButtonHeight CONSTANT)
  Q_PROPERTY(int textButtonHeight READ textButtonHeight CONSTANT)
  Q_PROPERTY(int inputRadius READ inputRadius CONSTANT)
  // The least width and height of anything pressed: the compact buttons' height, less rounding.
  Q_PROPERTY(int touchSize READ touchSize CONSTANT)

 public:
  explicit AppTheme(QObject* parent = nullptr) : QObject(parent) {}

  static QColor teal();
  static QColor ink();
  static QColor muted();
  static QColor outline();
  static QColor pageBackground();
  static QColor lightPanel();
  static QColor surface();
  static QColor destructive();
  static QColor risky();
  static QColor riskyBorder();
  static QColor dangerIconSurface();
  static QColor error();
  static QColor warning();
  static QColor success();
  static QColor information();
  static QColor actionIcon();
  static QColor actionIconSurface();
  static QColor neutralBorder();
  static QColor iconTileInk();
  static QColor warningNoticeFill();
  static QString fontFamily();
  static QString iconFontFamily();
  static QFont bodyFont();
  static int bodySize();
  static int filledButtonHeight() { return 52; }
  static int textButtonHeight() { return 44; }
  static int inputRadius() { return 16; }
  static int touchSize() { return 32; }

  Q_INVOKABLE double contrastRatio(const QColor& a, const QColor& b) const;
  Q_INVOKABLE QColor textOn(const QColor& color) const;
  Q_INVOKABLE QColor tintOf(const QColor& color) const;
  Q_INVOKABLE QColor textOnTint(const QColor& color) const;
  Q_INVOKABLE QColor restingChipFill(const QColor& color) const;
  Q_INVOKABLE QColor cardChipFill(const QColor& color) const;
  Q_INVOKABLE QColor customRoleColor(const QString& key) const;
  Q_INVOKABLE QColor busyFill(const QColor& color) const;
  // `color` at `opacity` over white: how translucent fills are given as opaque colours.
  Q_INVOKABLE QColor overWhite(const QColor& color, double opacity) const;
  Q_INVOKABLE double uiScale(double width, double height) const;
};

}  // namespace quorvel
