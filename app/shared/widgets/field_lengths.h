/*
 * Tells QML how many characters each free-text field may take, derived from the shared limits in
 * textLimits. QML reads a property of the singleton, the property calls its static getter, and the
 * getter passes one limit to fieldLength, which adds one. No state is held, so a value stays the
 * same from read to read, as CONSTANT promises. The results bound typing and pasting only: text
 * that fills a field to this length is already one character too long, so a check of the text must
 * compare with the limit itself.
 */
#pragma once

#include "core/format/text_limits.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

// The most each free-text field takes (a field's maximumLength): one character over its limit,
// so that a paste is bounded and still shows the field's "can be at most" message rather than
// being cut without a word.
inline int fieldLength(TextLimit limit) { return limit.characters + 1; }

// A further field needs both a getter and a Q_PROPERTY line here, beside its entry in textLimits.
// CONSTANT properties have no change signal, so a limit that varied at run time would leave
// bindings on the old number.
class FieldLengths : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(int roomName READ roomName CONSTANT)
  Q_PROPERTY(int tableName READ tableName CONSTANT)
  Q_PROPERTY(int orderNote READ orderNote CONSTANT)
  Q_PROPERTY(int lineNote READ lineNote CONSTANT)
  Q_PROPERTY(int customerName READ customerName CONSTANT)
  Q_PROPERTY(int customerPhone READ customerPhone CONSTANT)
  Q_PROPERTY(int address READ address CONSTANT)
  Q_PROPERTY(int postalCode READ postalCode CONSTANT)
  Q_PROPERTY(int city READ city CONSTANT)
  Q_PROPERTY(int addressUnit READ addressUnit CONSTANT)
  Q_PROPERTY(int addressLine READ addressLine CONSTANT)
  Q_PROPERTY(int reason READ reason CONSTANT)
  Q_PROPERTY(int personName READ personName CONSTANT)
  Q_PROPERTY(int businessName READ businessName CONSTANT)
  Q_PROPERTY(int receiptNote READ receiptNote CONSTANT)
  Q_PROPERTY(int description READ description CONSTANT)
  Q_PROPERTY(int printerName READ printerName CONSTANT)
  Q_PROPERTY(int printerLocation READ printerLocation CONSTANT)
  Q_PROPERTY(int roleName READ roleName CONSTANT)
  Q_PROPERTY(int dishName READ dishName CONSTANT)
  Q_PROPERTY(int choiceAnswer READ choiceAnswer CONSTANT)
  Q_PROPERTY(int choiceQuestion READ choiceQuestion CONSTANT)
  Q_PROPERTY(int categoryName READ categoryName CONSTANT)

 public:
  // The QML engine creates the singleton itself, which needs a constructor callable without
  // arguments.
  explicit FieldLengths(QObject* parent = nullptr) : QObject(parent) {}

  // As an example, a limit of 40 characters gives 41 here: a 60-character paste is cut to 41,
  // which is still over 40 and so still brings up the message.
  static int roomName() { return fieldLength(textLimits::roomName); }
  static int tableName() { return fieldLength(textLimits::tableName); }
  static int orderNote() { return fieldLength(textLimits::orderNote); }
  static int lineNote() { return fieldLength(textLimits::lineNote); }
  static int customerName() { return fieldLength(textLimits::customerName); }
  static int customerPhone() { return fieldLength(textLimits::customerPhone); }
  static int address() { return fieldLength(textLimits::address); }
  static int postalCode() { return fieldLength(textLimits::postalCode); }
  static int city() { return fieldLength(textLimits::city); }
  static int addressUnit() { return fieldLength(textLimits::addressUnit); }
  static int addressLine() { return fieldLength(textLimits::addressLine); }
  static int reason() { return fieldLength(textLimits::reason); }
  static int personName() { return fieldLength(textLimits::personName); }
  static int businessName() { return fieldLength(textLimits::businessName); }
  static int receiptNote() { return fieldLength(textLimits::receiptNote); }
  static int description() { return fieldLength(textLimits::description); }
  static int printerName() { return fieldLength(textLimits::printerName); }
  static int printerLocation() { return fieldLength(textLimits::printerLocation); }
  static int roleName() { return fieldLength(textLimits::roleName); }
  static int dishName() { return fieldLength(textLimits::dishName); }
  static int choiceAnswer() { return fieldLength(textLimits::choiceAnswer); }
  static int choiceQuestion() { return fieldLength(textLimits::choiceQuestion); }
  static int categoryName() { return fieldLength(textLimits::categoryName); }
};

}  // namespace quorvel
