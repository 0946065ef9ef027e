#pragma once
// The calibration window of every test program, built from its model's table
// (calibrationmodel.h): entering and leaving the controller's calibration mode with the access
// code, the point buttons with their instructions and DIP-switch pictures, the command and step
// buttons, and the calibration tick that sends them, shows the live values and colours the
// points from the controller's status words. It talks through the monitor window's link.
#include "platform/forms/form.h"
#include "platform/forms/placed.h"
#include "testtools/frame/calibrationmodel.h"
#include "testtools/frame/colourbutton.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QWidget>
#include <map>
#include <vector>

namespace testtools {

// The model the calibration window is built from; set before the window loads.
void setCalibrationModel(const CalibrationModel& model);
const CalibrationModel& calibrationModel();

namespace colours {
inline const QColor kNotCalibrated{255, 128, 128};
inline const QColor kCalibrated{128, 255, 128};
inline const QColor kInfoBack{255, 255, 128};
} // namespace colours

} // namespace testtools

class FormTara : public forms::Form<FormTara, QWidget> {
    Q_OBJECT
public:
    using Button = forms::Placed<QPushButton>;
    using PointButton = forms::Placed<testtools::ColourButton>;
    using Box = forms::Placed<QLineEdit>;

    FormTara();

    void Form_Load() override;
    void Form_Unload(int& Cancel) override;
    void KeyEnterTar_Click();
    void KeyEscTar_Click();
    void KeyActionTar_Click(int Index);
    void KeyTipoTar_Click(int Index);
    void TimerTaratura_Timer();
    void TimerClose_Timer();

    // Colours the points from the words the tick read (register -> word); a register missing
    // from them failed, and its points keep their colour.
    void ShowCalibrationStatus(const std::map<int, int16_t>& words);

    // The variant whose points and status words apply: the option chosen, or the only one.
    const testtools::CalibrationVariant& variant() const;
    bool tickRunning() const { return inTick_; }
    // A tick or the entry's write is talking to the controller.
    bool talking() const { return inTick_ || entering_; }

    Button* KeyEnterTar = nullptr;
    Button* KeyEscTar = nullptr;
    std::vector<PointButton*> KeyTipoTar; // by point code; nullptr where the model has no point
    std::vector<Button*> KeyActionTar; // 0 to 6
    forms::Placed<QPlainTextEdit>* TextInfo = nullptr;
    std::vector<Box*> ValoreTar;
    Box* TextPasswordTar = nullptr;
    Box* TextTipoTaratura = nullptr;
    Box* TextAzioneTar = nullptr;
    forms::Placed<QLabel>* ImageDip = nullptr;
    QTimer TimerTaratura;
    QTimer TimerClose;
    // The analog input variants, one option each; none for a model with one variant.
    std::vector<forms::Placed<QRadioButton>*> TipoKR470;
    Box* Tx = nullptr; // trace boxes, when the model has them
    Box* Rx = nullptr;

private:
    void buildControls();
    void buildBottom();
    void buildTraces();
    void showNoValue();
    void setPointsEnabledForEntry();
    void setBold(QPushButton* b, bool bold);
    void abandonEntry();
    void buildVariantOptions();
    void placeActionButtons();
    void setVariantOptionsEnabled(bool enabled);
    void runTick();
    void beginTalk(bool& phase);
    bool endTalk(bool& phase);
    bool inTick_ = false;
    bool entering_ = false;
    // The user left (ESCI, the window's close) while the window talked: the request waiting was
    // abandoned and nothing more of that tick or entry goes out.
    bool leftWhileTalking_ = false;
    // An entry clicked while the leaving tick still talked: carried out once that tick has ended.
    bool enterAfterTalk_ = false;
};
