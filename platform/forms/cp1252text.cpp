/*
 * Lets a line edit take only text the single-byte code page can hold; any other text is refused
 * whole.
 */
#include "platform/forms/cp1252text.h"

#include "platform/vb/cp1252.h"

#include <QLineEdit>

namespace forms {

QValidator::State Cp1252Validator::validate(QString& input, int&) const
{
    return vb::holdsCp1252(input) ? Acceptable : Invalid;
}

void acceptOnlyCp1252(QLineEdit* box)
{
    box->setValidator(new Cp1252Validator(box));
}

} // namespace forms
