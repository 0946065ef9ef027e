#pragma once
// The downloader's main window: the file to load, the language, the device it is for, the
// automatic connect and download, and after a failed search the port setup and the manual
// upgrade. Decisions live in fileprocessing.h and search.h; this window shows them.
#include "platform/forms/form.h"
#include "platform/forms/placed.h"
#include "quentor/search.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <array>
#include <functional>
#include <vector>

class QTranslator;

namespace quentor {

// A picture the user can click.
class PictureBox : public forms::Placed<QLabel> {
    Q_OBJECT
public:
    using Placed::Placed;
signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// A command button with its icon above a caption that wraps.
class IconButton : public forms::Placed<QPushButton> {
    Q_OBJECT
public:
    using Placed::Placed;
    QString Caption() const { return caption_; }
    void setCaption(const QString& caption);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString caption_;
};

// A list the code can lock against the user's changes.
class LockableCombo : public forms::Placed<QComboBox> {
    Q_OBJECT
public:
    using Placed::Placed;
    bool Locked() const { return locked_; }
    void setLocked(bool locked);
    void showPopup() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    bool locked_ = false;
};

class FormMain : public forms::Form<FormMain, QWidget> {
    Q_OBJECT
public:
    FormMain();
    ~FormMain() override;

    // The path the program was started with (its first argument); read by Form_Load.
    static void setCommandLine(const QString& commandLine);
    // What the download and manual buttons open once the controller is found or chosen.
    using LoaderOpener = std::function<void()>;
    static void setLoaderOpener(LoaderOpener opener); // empty: the default again

    void Form_Load() override;
    void Form_QueryUnload(int& Cancel, int UnloadMode) override;
    // Closing the main window ends the program (its event loop), whatever else is loaded.
    void Form_Unload(int& Cancel) override;

    void OptionLingua_Click(int Index);
    void Flag_Click(int Index);
    void AggiornaLingua();
    void TastoApriFile_Click();
    void ComboCom_Click();
    void ComboBaud_Click();
    void ElaboraFile();
    void TastoScaricaFile_Click();
    void TastoInvia_Click();

    // The window's size in twips, its frame included.
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    bool hourglass() const { return hourglass_ > 0; }
    QString dialogTitle() const { return dialogTitle_; }
    PortSearch& search() { return search_; }

    std::array<PictureBox*, 2> Flag{};
    std::array<forms::Placed<QRadioButton>*, 2> OptionLingua{};
    IconButton* TastoApriFile = nullptr;
    forms::Placed<QGroupBox>* FrameFile = nullptr;
    forms::Placed<QLabel>* NomeFile = nullptr;
    std::vector<forms::Placed<QRadioButton>*> OptionLoad;
    forms::Placed<QGroupBox>* FrameDispositivo = nullptr;
    LockableCombo* ComboPLC = nullptr;
    IconButton* TastoScaricaFile = nullptr;
    forms::Placed<QGroupBox>* FrameSeriale = nullptr;
    forms::Placed<QLabel>* LabelCom = nullptr;
    LockableCombo* ComboCom = nullptr;
    forms::Placed<QLabel>* LabelBaud = nullptr;
    LockableCombo* ComboBaud = nullptr;
    IconButton* TastoInvia = nullptr;
    forms::Placed<QLabel>* NuovoFile = nullptr;
    forms::Placed<QLineEdit>* Risultato = nullptr;

private:
    friend class Hourglass;
    void setWindowSize(int32_t width, int32_t height);
    void showDevice(int index);
    void openLoader();
    void loadQtTranslations();

    PortSearch search_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int hourglass_ = 0;
    QString dialogTitle_;
    QString fileTitle_;       // the name of the file last chosen in the dialog
    bool searching_ = false;
    bool processing_ = false; // a file is being checked and cut: its one yield runs no command
    bool closeAfterSearch_ = false;
    QTranslator* qtTranslator_ = nullptr;
};

} // namespace quentor
