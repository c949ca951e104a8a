/*
 * Exposes the wording table to QML as read-only properties while keeping it callable from C++ as
 * static functions. The view models create an instance as their own child and hand it out through
 * `texts`; C++ code such as LoginViewModel::mainLabel() calls the same functions directly, so both
 * sides get identical strings. The object adds no state of its own. A new text needs a property
 * and a declaration here and a definition in the .cpp, with matching names.
 */
#pragma once

// The words of the screens met before the workspace (sign-in, registration, joining, terms,
// account standing), in one table: the screens read them through their view models' `texts`, and
// the tests assert them.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

// The properties are CONSTANT and have no notify signal, so QML does not watch them for changes: a
// text that varied at run time would not refresh on screen. QML_UNCREATABLE lets QML name the type
// but not instantiate it, and the given string is the error reported on an attempt.
class AuthTexts : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Given by the sign-in view models.")
  Q_PROPERTY(QString brandInitial READ brandInitial CONSTANT)
  Q_PROPERTY(QString brandName READ brandName CONSTANT)
  Q_PROPERTY(QString email READ email CONSTANT)
  Q_PROPERTY(QString password READ password CONSTANT)
  Q_PROPERTY(QString confirmPassword READ confirmPassword CONSTANT)
  Q_PROPERTY(QString yourName READ yourName CONSTANT)
  Q_PROPERTY(QString restaurantName READ restaurantName CONSTANT)
  Q_PROPERTY(QString country READ country CONSTANT)
  Q_PROPERTY(QString role READ role CONSTANT)
  Q_PROPERTY(QString signIn READ signIn CONSTANT)
  Q_PROPERTY(QString backToSignIn READ backToSignIn CONSTANT)
  Q_PROPERTY(QString forgotPassword READ forgotPassword CONSTANT)
  Q_PROPERTY(QString sendResetLink READ sendResetLink CONSTANT)
  Q_PROPERTY(QString noAccountYet READ noAccountYet CONSTANT)
  Q_PROPERTY(QString registerLink READ registerLink CONSTANT)
  Q_PROPERTY(QString joinWithInvite READ joinWithInvite CONSTANT)
  Q_PROPERTY(QString alreadyHaveAccount READ alreadyHaveAccount CONSTANT)
  Q_PROPERTY(QString confirmDetailsTitle READ confirmDetailsTitle CONSTANT)
  Q_PROPERTY(QString confirmDetailsHelp READ confirmDetailsHelp CONSTANT)
  Q_PROPERTY(QString editDetails READ editDetails CONSTANT)
  Q_PROPERTY(QString confirmAndCreate READ confirmAndCreate CONSTANT)
  Q_PROPERTY(QString businessCode READ businessCode CONSTANT)
  Q_PROPERTY(QString inviteCode READ inviteCode CONSTANT)
  Q_PROPERTY(QString continueLabel READ continueLabel CONSTANT)
  Q_PROPERTY(QString setYourPassword READ setYourPassword CONSTANT)
  Q_PROPERTY(QString goBack READ goBack CONSTANT)
  Q_PROPERTY(QString createAccount READ createAccount CONSTANT)
  Q_PROPERTY(QString signOut READ signOut CONSTANT)
  Q_PROPERTY(QString acceptAndContinue READ acceptAndContinue CONSTANT)
  Q_PROPERTY(QString tryAgain READ tryAgain CONSTANT)
  Q_PROPERTY(QString sendEmailAgain READ sendEmailAgain CONSTANT)
  Q_PROPERTY(QString confirmedIt READ confirmedIt CONSTANT)

 public:
  // Pass the owner as parent so that Qt's parent-child ownership deletes the object; the view
  // models pass themselves.
  explicit AuthTexts(QObject* parent = nullptr) : QObject(parent) {}

  // Static functions can still serve as READ accessors, because moc's generated call through the
  // object also accepts a static member.
  static QString brandInitial();
  static QString brandName();
  static QString email();
  static QString password();
  static QString confirmPassword();
  static QString yourName();
  static QString restaurantName();
  static QString country();
  static QString role();
  static QString signIn();
  static QString backToSignIn();
  static QString forgotPassword();
  static QString sendResetLink();
  static QString noAccountYet();
  static QString registerLink();
  static QString joinWithInvite();
  static QString alreadyHaveAccount();
  static QString confirmDetailsTitle();
  static QString confirmDetailsHelp();
  static QString editDetails();
  static QString confirmAndCreate();
  static QString businessCode();
  static QString inviteCode();
  static QString continueLabel();
  static QString setYourPassword();
  static QString goBack();
  static QString createAccount();
  static QString signOut();
  static QString acceptAndContinue();
  static QString tryAgain();
  static QString sendEmailAgain();
  static QString confirmedIt();
};

}  // namespace quorvel
