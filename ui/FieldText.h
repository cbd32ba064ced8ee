#pragma once

#include <QChar>
#include <QString>
#include <Qt>

#include <string>

namespace woning::engine {
class Field;
enum class Alignment;
}  // namespace woning::engine

namespace woning::ui {

// True when the character may be typed into the field at all (the toolkit's field check): number
// fields take digits, signs, the decimal separator and an exponent; whole-number fields digits and
// signs; other fields any character.
bool isValidChar(const engine::Field& field, QChar ch);

Qt::Alignment toQtAlignment(engine::Alignment alignment);

}  // namespace woning::ui

namespace woning::ui {

// The classic edit mask ("!90/90/00;1;_") as a QLineEdit input mask ("09-09-99;_"): '0' is a
// required and '9' an optional digit there and the other way round in Qt, '/' is the date
// separator. Empty for an empty mask.
QString qtInputMask(const std::string& editMask);

}  // namespace woning::ui
