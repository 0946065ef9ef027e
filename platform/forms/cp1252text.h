#pragma once
// Text boxes whose text is stored single-byte take only characters the code page holds: a key
// or a paste that would bring in another character is refused whole, so nothing typed turns
// into '?' when the text is stored.
#include <QValidator>

class QLineEdit;

namespace forms {

class Cp1252Validator final : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

// Gives the box its validator (owned by the box).
void acceptOnlyCp1252(QLineEdit* box);

} // namespace forms
