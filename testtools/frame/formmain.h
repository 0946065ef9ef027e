#pragma once
// The monitor window of every test program, built from its model's table (monitormodel.h):
// serial set-up from the command line or the window, start and stop of communication, the poll
// tick that runs one poll cycle, the displays and lamps, and the operator's commands. Handlers
// are public and named as the window's events; state lives in frameState().
#include "platform/forms/form.h"
#include "platform/smrx/smrx.h"
#include "testtools/frame/framestate.h"
#include "testtools/frame/module1.h"
#include "testtools/frame/monitormodel.h"
#include "testtools/frame/registerlink.h"
#include "testtools/frame/rtumaster.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QTimer>
#include <array>
#include <functional>
#include <optional>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;

namespace testtools {

class Gauge;
class Lamp;

// The model the monitor window is built from; set before the window loads.
void setMonitorModel(const MonitorModel& model);
const MonitorModel& monitorModel();

// A beep and the message of a port that did not open: the serial control's 8002 (no such port)
// and 8005 (already open), the Modbus master's 21 (missing or in use); the beep alone for any
// other.
void reportPortOpenError(int16_t error);

// The end of the program: the process ends at once (tests install a recorder).
void EndProgram();
void setEndProgramForTests(std::function<void()> end);

// A read-only value box: a click, Enter or Space asks for a new value instead of typing.
class EntryBox : public QLineEdit {
    Q_OBJECT
public:
    explicit EntryBox(QWidget* parent = nullptr);
Q_SIGNALS:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// Colours of the window, as the controller's states are shown.
namespace colours {
inline const QColor kLampDark{0, 128, 0};
inline const QColor kLampBright{0, 255, 0};
inline const QColor kLedOff{64, 64, 64};
inline const QColor kRed{255, 0, 0};
inline const QColor kStopped{255, 128, 128};
inline const QColor kCommunicating{128, 255, 128};
} // namespace colours

} // namespace testtools

class FormMain : public forms::Form<FormMain, QMainWindow>, public testtools::LinkTarget {
    Q_OBJECT
public:
    FormMain();
    ~FormMain() override;

    // ---- start-up, link, tick ----
    void Form_Load() override;
    void Form_Unload(int& Cancel) override;
    void StartStop_Click();
    void ComboCom_Click();
    void ComboBaud_Click();
    // A typed address that names no slave turns the box red; no request is sent while it is.
    void ComboAddress_Change();
    // The address shown applies to the requests: chosen from the list, or typed and completed
    // by Enter or by leaving the box.
    void ComboAddress_Complete();
    // Text typed into an editable type list, once complete: it chooses the entry it names by
    // code or caption; any other text gives the entry chosen before back.
    void ComboAI_Change(int Index);
    void TimerTx_Timer();

    // ---- poll cycle and displays ----
    // One pass over the model's steps; true when every read succeeded.
    bool InviaStringaIO();
    void ShowInputLeds();
    void ShowOutputLeds();
    void ShowDiagnosticFlags();
    static QString FormatHexWord(int32_t value, int16_t withoutPrefix);
    // Two words read as one signed 32-bit number, the high word's hexadecimal digits first.
    static int32_t JoinedWords(int16_t high, int16_t low);

    // ---- operator commands ----
    void Command1_Click();
    void ITest_Click(int Index);
    void Q_Click(int Index);
    void TextDac_Click(int n); // TextDac1_Click .. TextDac4_Click
    void TextDac1_Click() { TextDac_Click(1); }
    void TextDac2_Click() { TextDac_Click(2); }
    void TextDac3_Click() { TextDac_Click(3); }
    void TextDac4_Click() { TextDac_Click(4); }
    void ResetMinMaxAN_Click(int n); // ResetMinMaxAN1_Click .. ResetMinMaxAN4_Click
    void MenuTaratura_Click();
    // Forcing boxes of input or output Index + 1 (models with forcing).
    void Ioff_Click(int Index);
    void Ion_Click(int Index);
    void Qoff_Click(int Index);
    void Qon_Click(int Index);

    // The settings text of a speed list entry ("" for none).
    static QString SettingsText(int16_t baudIndex);
    // An analog output entry in hundredths of a volt, as the entry box's text is read; nullopt
    // for a text that gives no number within 32 bits.
    static std::optional<double> DacEntryValue(const QString& answer);

    // ---- link ----
    testtools::RegisterLink& link() override;
    QString addressText() const override;
    // The link of every request, also of the load's start; nullptr: SMRX1.
    static void setLinkForTests(testtools::RegisterLink* link);
    // The reply time-out the link gets at each start: 100 ms. Tests over a paced simulator on a
    // loaded machine, which are not about this time-out, give the replies longer.
    static int32_t& startReplyTimeoutMs();
    bool tickRunning() const { return inTick_ || inCycle_; }

    smrx::SMRX SMRX1;
    QTimer TimerTx;

    // ---- controls ----
    QGroupBox* Frame1 = nullptr;
    QComboBox* ComboCom = nullptr;
    QComboBox* ComboBaud = nullptr;
    QGroupBox* Frame5 = nullptr;
    QComboBox* ComboAddress = nullptr;
    QPushButton* StartStop = nullptr;
    QLineEdit* SoftVer = nullptr;
    testtools::Lamp* ShpComm = nullptr;
    QLineEdit* ValoreGiunto = nullptr;
    std::array<QLineEdit*, 4> ValoreAN{};
    std::array<QCheckBox*, 4> DecimalPoint{};
    std::array<QComboBox*, 4> ComboAI{};
    std::array<QLineEdit*, 4> MinValoreAN{};
    std::array<QLineEdit*, 4> MaxValoreAN{};
    std::array<QLineEdit*, 4> ScartoValoreAN{};
    std::array<QPushButton*, 4> ResetMinMaxAN{};
    QGroupBox* FrameInputs = nullptr;
    std::array<testtools::Lamp*, 16> I{};
    std::array<QCheckBox*, 16> ITest{};
    QPushButton* Command1 = nullptr;
    QGroupBox* FrameOutputs = nullptr;
    std::array<testtools::Lamp*, 16> LedU{};
    std::array<QCheckBox*, 16> Q{};
    QGroupBox* Frame2 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* ValoreENC1 = nullptr;
    QLineEdit* ValoreENC2 = nullptr;
    QGroupBox* FrameAnalogOutputs = nullptr;
    std::array<QLabel*, 4> LabelDac{};
    std::array<testtools::EntryBox*, 4> TextDac{};
    QGroupBox* FrameDiagnostic = nullptr;
    std::array<testtools::Lamp*, 16> Flag{};
    std::array<QLabel*, 16> Label24{};
    QMenu* MenuUtility = nullptr;
    QAction* MenuTaratura = nullptr;
    // Inputs I17 to I20 of the programs with 20 (nullptr otherwise), TR1 and TR2 with their
    // gauges (nullptr without), the cold junction's caption.
    std::array<testtools::Lamp*, 4> IHigh{};
    std::array<QCheckBox*, 4> ITestHigh{};
    QLineEdit* ValoreTR1 = nullptr;
    QLineEdit* ValoreTR2 = nullptr;
    testtools::Gauge* GaugeTR1 = nullptr;
    testtools::Gauge* GaugeTR2 = nullptr;
    QLabel* LabelGiunto = nullptr;
    // Forcing rows of the models with forcing (nullptr otherwise; those have no ITest, Q and
    // Command1).
    std::array<QCheckBox*, 16> Ion{};
    std::array<QCheckBox*, 16> Ioff{};
    std::array<QCheckBox*, 16> Qon{};
    std::array<QCheckBox*, 16> Qoff{};
    // The RTU master's last request and reply (programs with their own master).
    QLabel* Tx = nullptr;
    QLabel* Rx = nullptr;
    testtools::RtuMaster Master; // its serial control is Master.Com

private:
    void buildControls();
    QWidget* buildTopRow();
    QWidget* buildAnalogInputs();
    QWidget* buildDigitalFrames();
    QWidget* buildDiagnosticFrame();
    QWidget* buildTrGauges();
    void buildHighInputs(QGridLayout* inputs);
    // The test-input check boxes the window has, I1 first.
    std::vector<QCheckBox*> testBoxes() const;
    bool runLaterStep(const testtools::PollStep& step, int16_t* buffer);
    QGridLayout* buildLampRows(QGroupBox* frame, std::array<testtools::Lamp*, 16>& lamps, std::array<QCheckBox*, 16>& boxes,
                               const char* prefix);
    // Gives the first columns of a lamp grid one width, their widest one-column item's and a
    // gap, so that "I1" to "I9" stand as far apart as "I10" to "I16"; returns the width.
    static int evenColumns(QGridLayout* g, int columns);
    void setStartStopLook(bool communicating);
    bool runStep(const testtools::PollStep& step);
    bool read(int32_t first, int16_t count, int16_t* buffer);
    void write(int32_t first, int16_t count, const int16_t* buffer);
    void writeMask(int32_t first);
    void refreshDisplays();
    void showAnalogOutput(int n);
    QString analogText(int32_t v, int n, bool openShort) const;
    int32_t windowLeftTwips() const;
    int32_t windowTopTwips() const;
    void applyModelOptions();
    void fillTypeLists();
    void showEncoders(const int16_t* words);

    enum class ForceRow { Ioff, Ion, Qoff, Qon };
    void Force_Click(ForceRow row, int Index);
    std::array<QCheckBox*, 16>& forceBoxes(ForceRow row);
    QWidget* buildForcingFrames();
    void buildForceRow(QGridLayout* g, int gridRow, std::array<QCheckBox*, 16>& boxes, ForceRow row, const QString& caption);
    bool writeForcingMask(int32_t reg, int32_t mask);
    void placeForceCaptions(QGridLayout* g);
    bool runForcingStep();

    testtools::SmrxLink smrxLink_{SMRX1};
    // The address box's text when it was last chosen or completed: the requests' slave.
    QString completedAddress_;
    bool inTick_ = false;
    bool inCycle_ = false;
    bool writeOk_ = true; // the last write of the step running
    void startStopOverRtu();
    void tickOverRtu();
    void showTrace(QLabel* monitorBox, bool tx, const QString& text);
    bool typesUnread_ = false;        // a type read of the first cycle failed: the cycle stays first
    bool outputPointsUnread_ = false; // the output points of this cycle failed: pending entries wait
    bool calibrationAsked_ = false;   // the calibration window opens once the running tick ends
};
