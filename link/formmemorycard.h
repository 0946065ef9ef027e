#pragma once
// The memory card window: shows how the card goes into the project's model and, on START, runs
// the main window's send command in memory-card mode, then closes whatever the send did.
#include "platform/forms/form.h"

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

// The photograph of plcType under the program folder ("\fileinc\..."); empty for a model without one.
QString memoryCardPicture(const QString& plcType);

class FormMemoryCard : public forms::Form<FormMemoryCard, QDialog> {
    Q_OBJECT
public:
    FormMemoryCard();

    void Form_Load() override;
    void Command1_Click();

    QLabel* Label1 = nullptr;
    QLabel* Image1 = nullptr;
    QPushButton* Command1 = nullptr;
};
