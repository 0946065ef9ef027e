// The main window: start-up and command line, the two languages, the open-file dialog, and
// what a file the downloader cannot use leaves behind.
#include "tests/quentor/quentortest.h"

#include <gtest/gtest.h>

using namespace quentor;
using quentortest::WindowTest;

namespace {

using QuentorStart = WindowTest;

// Loads each command line into a fresh program folder and checks what it leaves: whether the
// program image is written, whether the download button and device frame are enabled, and how many
// beeps come. A missing file is the only case that beeps, twice, and it shows no box. A file with
// another extension, a lone quote and an empty line are ignored without a sound.
TEST_F(QuentorStart, CommandLines)
{
    // All three files have the same controller content, so only the name and extension decide
    // whether a case is processed.
    put(QStringLiteral("plant.lxbin"), quentortest::controllerFile());
    put(QStringLiteral("PLANT2.LXBIN"), quentortest::controllerFile());
    put(QStringLiteral("plant.bin"), quentortest::controllerFile());
    // processed stands for the image file existing afterwards; beeps counts the sounds heard
    // during the load, with no message box in any case.
    struct Case {
        const char* what;
        QString commandLine;
        bool processed;
        int beeps;
    } const cases[] = {
        {"path in quotes", QStringLiteral("\"%1\"").arg(dir.file(QStringLiteral("plant.lxbin"))), true, 0},
        {"extension in capitals", QStringLiteral("\"%1\"").arg(dir.file(QStringLiteral("PLANT2.LXBIN"))), true, 0},
        {"path as the shell passes it", dir.file(QStringLiteral("plant.lxbin")), true, 0},
        {"missing file", QStringLiteral("\"%1\"").arg(dir.file(QStringLiteral("gone.lxbin"))), false, 2},
        {"other extension", dir.file(QStringLiteral("plant.bin")), false, 0},
        {"a lone quote", QStringLiteral("\""), false, 0},
        {"empty", QString(), false, 0},
    };
    // Every case starts from a fresh program, so nothing set by an earlier case carries over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshProgram();
        // The image is removed so that its presence afterwards proves this case wrote it, not a
        // case before it.
        QFile::remove(QDir(program).filePath(QLatin1String(kPrgFile)));
        // Scripted dialogs scoped to one case make the beep and prompt counts belong to this load
        // alone.
        dialogs::ScopedScriptedDialogs boxes;
        FormMain& form = load(c.commandLine);
        EXPECT_EQ(boxes->beeps(), c.beeps);
        EXPECT_TRUE(boxes->msgBoxPrompts().isEmpty());
        // Whether the file was processed is read from the program image on disk, not from the
        // window.
        EXPECT_EQ(QFile::exists(QDir(program).filePath(QLatin1String(kPrgFile))), c.processed);
        EXPECT_EQ(form.TastoScaricaFile->isEnabled(), c.processed);
        EXPECT_EQ(form.FrameDispositivo->isEnabled(), c.processed);
        EXPECT_FALSE(form.hourglass());
        // For a processed file, the name field shows the command line with its quotes stripped;
        // the unquoted shell form passes through unchanged.
        if (c.processed) {
            QString path = c.commandLine;
            path.remove(QLatin1Char('"'));
            EXPECT_EQ(form.NomeFile->text(), path);
            // The device comes from the file, and the combo is locked, so the user cannot pick
            // another device once the file has chosen it.
            EXPECT_EQ(form.ComboPLC->currentText(), deviceEntries()[2]);
            EXPECT_TRUE(form.ComboPLC->Locked());
            // From the command line the caption gains no file name.
            EXPECT_EQ(form.windowTitle(), QStringLiteral("Quentor  1.1   "));
        } else {
            // Without a file, the combo shows only the placeholder text and the caption has no
            // trailing spaces.
            EXPECT_EQ(form.ComboPLC->currentText(), QStringLiteral("selected device"));
            EXPECT_EQ(form.windowTitle(), QStringLiteral("Quentor  1.1"));
        }
        // The size is checked in every case, processed or not, so a file on the command line never
        // resizes the window.
        EXPECT_EQ(form.Width(), 8865);
        EXPECT_EQ(form.Height(), 5200);
        // The serial frame and the manual upgrade button stay hidden after start-up, whatever the
        // command line.
        EXPECT_TRUE(form.FrameSeriale->isHidden());
        EXPECT_TRUE(form.TastoInvia->isHidden());
    }
}

// Closing the main window, through its native window as the close box and Alt+F4 do, ends the
// program's event loop with exit code 0: with no file and with a file processed.
TEST_F(QuentorStart, ClosingTheMainWindowEndsTheProgram)
{
    // put returns the written path; the quotes make this the form a shortcut would pass.
    const QString file = QStringLiteral("\"%1\"").arg(put(QStringLiteral("plant.lxbin"), quentortest::controllerFile()));
    // The same close is tried with an empty command line and with a processed file.
    for (const QString& commandLine : {QString(), file}) {
        SCOPED_TRACE(commandLine.toStdString());
        freshProgram();
        dialogs::ScopedScriptedDialogs boxes;
        load(commandLine);
        // The window must be shown before the loop runs, since the close goes through its native
        // window handle.
        FormMain::Show();
        // The lambda closes the native window as the close box would; the value returned is the
        // event loop's exit code.
        const int code = quentortest::runProgramLoop([] { FormMain::instance()->windowHandle()->close(); });
        EXPECT_EQ(code, 0);
        // After the close the form is no longer loaded, and no box asked for confirmation.
        EXPECT_FALSE(FormMain::IsLoaded());
        EXPECT_TRUE(boxes->msgBoxPrompts().isEmpty());
    }
}

// The window's texts in each language, switched by the option buttons and by the flags.
TEST_F(QuentorStart, LanguageSwitchOverEveryText)
{
    // Every text is read live through a getter after each step, so a control that keeps a stale
    // caption after a switch fails the check.
    FormMain& form = load();
    struct Shown {
        const char* what;
        std::function<QString()> shown;
        QString english, italian;
    };
    // Each entry pairs a getter with the English and Italian texts it must return.
    const std::vector<Shown> shown = {
        {"open button", [&] { return form.TastoApriFile->Caption(); }, QStringLiteral("Open file"),
         QStringLiteral("Apri file")},
        {"download button", [&] { return form.TastoScaricaFile->Caption(); },
         QStringLiteral("     Automatic connect     and download file"),
         QStringLiteral("Connetti automaticamente e scarica file")},
        {"manual upgrade button", [&] { return form.TastoInvia->Caption(); },
         QStringLiteral("           Manual           firmware upgrade"), QStringLiteral("Aggiornamento firmware manuale")},
        {"device frame", [&] { return form.FrameDispositivo->title(); }, QStringLiteral("Device type (PLC / Panel)"),
         QStringLiteral("Tipo dispositivo (PLC / Terminale)")},
        {"serial frame", [&] { return form.FrameSeriale->title(); }, QStringLiteral("Serial port setup"),
         QStringLiteral("Impostazione porta seriale")},
        {"port label", [&] { return form.LabelCom->text(); }, QStringLiteral("Serial port:"),
         QStringLiteral("Porta seriale:")},
        {"speed label", [&] { return form.LabelBaud->text(); }, QStringLiteral("Connecting baudrate:"),
         QStringLiteral("Baudrate connessione:")},
        {"device list without a file", [&] { return form.ComboPLC->currentText(); }, QStringLiteral("selected device"),
         QStringLiteral("dispositivo selezionato")},
        {"file dialog",
         [&] {
             // A scripted cancel lets the open button run without loading a file; the entry
             // therefore reads the title the dialog was asked to show.
             dialogs->answerFile(std::nullopt);
             form.TastoApriFile_Click();
             return dialogs->lastFileRequest().title;
         },
         QStringLiteral("Open file *.lxbin"), QStringLiteral("Apri file *.lxbin")},
    };
    // The steps run in order on the same window, and each expected language assumes the ones
    // before it. Clicking the Italian flag while already in Italian must keep Italian.
    struct Step {
        const char* what;
        std::function<void()> act;
        int language;
    } const steps[] = {
        {"at start", [] {}, 0},
        {"Italian flag", [&] { QTest::mouseClick(form.Flag[1], Qt::LeftButton); }, 1},
        {"Italian flag again", [&] { form.Flag_Click(1); }, 1},
        {"English option button", [&] { QTest::mouseClick(form.OptionLingua[0], Qt::LeftButton); }, 0},
        {"Italian option button", [&] { form.OptionLingua[1]->click(); }, 1},
        {"British flag", [&] { form.Flag_Click(0); }, 0},
    };
    // After each step, the language setting, the option buttons and every text must agree.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(modulo1().DownloaderLanguage, s.language);
        // With two languages, 1 - language is the other button, and exactly one of the pair is
        // checked.
        EXPECT_TRUE(form.OptionLingua[s.language]->isChecked());
        EXPECT_FALSE(form.OptionLingua[1 - s.language]->isChecked());
        for (const Shown& item : shown)
            EXPECT_EQ(item.shown(), s.language == 1 ? item.italian : item.english) << item.what;
        // The standard buttons of the boxes speak the chosen language too.
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"),
                  s.language == 1 ? QStringLiteral("Annulla") : QStringLiteral("Cancel"));
    }
    // The file frame title and the window caption are the same in both languages and are checked
    // once, back in English.
    EXPECT_EQ(form.FrameFile->title(), QStringLiteral("File"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Quentor  1.1"));
}

// The texts of the boxes, the loader window and the result field in each language (those of the
// main window's controls are checked as shown, above); any other language reads as English.
TEST_F(QuentorStart, TextTableInBothLanguages)
{
    // Each text identifier with its English and Italian wording. Some entries read the same in
    // both languages, or are Italian even in English; the table records these as the code returns
    // them.
    struct Case {
        Text text;
        const char* english;
        const char* italian;
    } const cases[] = {
        {Text::InvalidFile, "Invalid file!", "File non valido!"},
        {Text::NoSerialPort, "No serial port available!", "Nessuna porta seriale disponibile!"},
        {Text::NoDevice, "No device detect on comm port!", "Nessun dispositivo rilevato!"},
        {Text::OtherDevice, "Other device detect on comm port!", "Altro dispositivo rilevato!"},
        {Text::FollowSequence, "Follow this sequence:", "Seguire la seguente procedura:"},
        {Text::SwitchOff, "1. Switch-off the PLC/panel", "1. Spegnere il PLC/terminale"},
        {Text::SelectPortAndBaud, "2. Select correct 'Serial port' and 'Connecting baudrate'",
         "2. Impostare correttamente 'Porta seriale' e 'Baudrate connessione'"},
        {Text::PressOkThenManual, "3. Press 'OK' button and then press 'Manual firmware upgrade' button",
         "3. Premere il pulsante 'OK' e poi premere il pulsante 'Aggiornamento firmware manuale'"},
        {Text::PressOkToContinue, "1. Press 'OK' button to continue", "1. Premere il pulsante 'OK' per continuare"},
        {Text::SwitchOnDuringConnection, "2. During 'Connection...' sequence switch-on the PLC/panel",
         "2. Durante la fase 'Connessione...' riaccendere il PLC/terminale"},
        {Text::LoaderConnection, "Connection...", "Connessione..."},
        {Text::LoaderCancel, "Cancel", "Annulla"},
        {Text::LoaderStopped, "End", "Fine"},
        {Text::LoaderKernel, "Kernel file trasmission...", "Trasmissione file kernel..."},
        {Text::LoaderProgramming, "Programming...", "Programmazione..."},
        {Text::LoaderExternalFlash, "External flash programming...", "Programmazione flash esterna..."},
        {Text::LoaderExpansionFlash, "Expansion flash programming...", "Programmazione flash espansione..."},
        {Text::LoaderCompleted, "Program completed", "Programmazione completata"},
        {Text::LoaderEnd, "End", "Esci"},
        {Text::ResultTrue, "True", "True"},
        {Text::ResultFalse, "False", "False"},
        {Text::ConnectionFail, "Connection fail!", "Connessione fallita!"},
        {Text::ErasingError, "Erasing error!", "Errore di cancellazione!"},
        {Text::SerialPortBusy, "Serial port busy", "Porta seriale in uso o non presente"},
        {Text::ErrorMessageTitle, "Error message", "Messaggio di errore"},
        {Text::FastLinkError, "Errore impostazione alta velocita", "Errore impostazione alta velocita"},
        {Text::FastLinkErrorTitle, "Burn2134AF", "Burn2134AF"},
        {Text::KernelUploadError, "Kernel upload error!", "Errore nel caricamento del kernel!"},
        {Text::ProgrammingError, "Programming error!", "Errore di programmazione!"},
        {Text::DeviceNotSupported, "Device not supported!", "Dispositivo non supportato!"},
        {Text::CannotWriteImages, "Cannot write the image files:", "Impossibile scrivere i file immagine:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.english);
        EXPECT_EQ(text(c.text, 0), QString::fromUtf8(c.english));
        EXPECT_EQ(text(c.text, 1), QString::fromUtf8(c.italian));
        // Language 7 stands for any unknown language, and it must fall back to the English text.
        EXPECT_EQ(text(c.text, 7), QString::fromUtf8(c.english));
    }
}

// Each identifier of the device table: the entry the window shows for it, the speed the search
// tries first and the load mode.
TEST_F(QuentorStart, DeviceTable)
{
    // For each device identifier: the combo entry it selects, the connect speed index, and the
    // load mode the file sets.
    struct Case {
        uint8_t id;
        const char* entry;
        int16_t connectSpeedIndex, loadMode;
    } const cases[] = {
        {2, "KR470A-x0 (Analogical Input 10BIT)KR470A-x0 (Analogical Input 10BIT)", 8, 1},
        {3, "KR470A-x1 (Analogical Input 16BIT)", 8, 1},
        {5, "KR480-x1 (Analogical Input 16BIT)", 8, 1},
        {6, "KR480-x2 (5 encoder)", 8, 1},
        {7, "KR310 (Analogical Input 10BIT)", 11, 1},
        {10, "JB700 (Analogical Input 16BIT)", 8, 1},
        {11, "QKR303 (Analogical Input 16BIT)", 8, 1},
        {20, "RCQ900 (Analogical Input 16BIT)", 8, 1},
        {40, "MT640 (touch 320*240 256col)", 11, 13},
        {41, "MT560 (touch 320*240 256col)", 11, 22},
    };
    FormMain& form = load();
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.id));
        // Identifiers 40 and 41 need the panel files; every other identifier gets a controller
        // file built for it.
        const QByteArray file = c.id == 40 ? quentortest::mt640File()
            : c.id == 41                   ? quentortest::mt560File()
                                           : quentortest::controllerFile(c.id, 11);
        // All files are processed on the same window, so each case also shows that a new file
        // replaces the settings of the one before.
        process(form, QStringLiteral("plant.lxbin"), file);
        EXPECT_TRUE(form.TastoScaricaFile->isEnabled());
        EXPECT_EQ(form.ComboPLC->currentText(), QLatin1String(c.entry));
        // Both values are read from the shared settings after processing, not from the window.
        EXPECT_EQ(modulo1().ConnectSpeedIndex, c.connectSpeedIndex);
        EXPECT_EQ(modulo1().LoadMode, c.loadMode);
    }
    // None of the listed identifiers raises a box.
    EXPECT_TRUE(dialogs->msgBoxPrompts().isEmpty());
}

// The device entry a processed file shows stays through a switch; only the placeholder changes.
TEST_F(QuentorStart, SwitchKeepsTheDeviceEntry)
{
    FormMain& form = load();
    // The switch is made before any file, so the placeholder is the Italian one.
    form.Flag_Click(1);
    EXPECT_EQ(form.ComboPLC->currentText(), QStringLiteral("dispositivo selezionato"));
    process(form, QStringLiteral("panel.lxbin"), quentortest::mt640File());
    EXPECT_EQ(form.ComboPLC->currentText(), QStringLiteral("MT640 (touch 320*240 256col)"));
    // Switching back to English replaces only the placeholder; an entry chosen by a file keeps its
    // text.
    form.Flag_Click(0);
    EXPECT_EQ(form.ComboPLC->currentText(), QStringLiteral("MT640 (touch 320*240 256col)"));
    // A file opened through the dialog puts its bare name in the caption after three spaces.
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Quentor  1.1   panel.lxbin"));
}

// The open dialog's request, a cancel, a missing file, a good file, and a cancel after the good
// file.
TEST_F(QuentorStart, OpenFileDialog)
{
    FormMain& form = load();
    // The working directory is set away from home first, so the check below shows the click moves
    // it to the home folder even when cancelled.
    QDir::setCurrent(dir.path());
    dialogs->answerFile(std::nullopt);
    form.TastoApriFile_Click();
    EXPECT_EQ(QDir::currentPath(), QDir::homePath());
    const dialogs::FileRequest& request = dialogs->lastFileRequest();
    // The filter is given as description and pattern joined by a bar, with the first filter
    // selected and no initial folder.
    EXPECT_EQ(request.filter, QStringLiteral("File code PLC (*.lxbin)|*.lxbin"));
    EXPECT_EQ(request.filterIndex, 1);
    EXPECT_TRUE(request.initDir.isEmpty());
    EXPECT_EQ(dialogs->beeps(), 0);
    EXPECT_FALSE(form.TastoScaricaFile->isEnabled());

    // A path that does not exist gives two beeps and no box, as a missing command-line file does,
    // and still enables nothing.
    dialogs->answerFile(dir.file(QStringLiteral("nowhere.lxbin")));
    form.TastoApriFile_Click();
    EXPECT_EQ(dialogs->beeps(), 2);
    EXPECT_FALSE(form.TastoScaricaFile->isEnabled());

    // Identifier 7 selects the second device entry, with connect speed index 11 and load mode 1,
    // matching the device table.
    process(form, QStringLiteral("kr.lxbin"), quentortest::controllerFile(7, 11));
    EXPECT_TRUE(form.TastoScaricaFile->isEnabled());
    EXPECT_EQ(form.ComboPLC->currentText(), deviceEntries()[1]);
    EXPECT_EQ(modulo1().ConnectSpeedIndex, 11);
    EXPECT_EQ(modulo1().LoadMode, 1);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Quentor  1.1   kr.lxbin"));

    // A cancel after a file leaves everything of that file.
    dialogs->answerFile(std::nullopt);
    // The cancel must not clear the name, the device or the enabled download button.
    form.TastoApriFile_Click();
    EXPECT_TRUE(form.TastoScaricaFile->isEnabled());
    EXPECT_EQ(form.NomeFile->text(), dir.file(QStringLiteral("kr.lxbin")));
    EXPECT_TRUE(dialogs->msgBoxPrompts().isEmpty());
    // unexpected() is empty when every dialog call was scripted.
    EXPECT_TRUE(dialogs->unexpected().empty());
}

// Files the downloader refuses after a good one: the box, and the good file's images and
// settings as they were.
TEST_F(QuentorStart, RefusedFilesLeaveTheEarlierFile)
{
    // Starts from a good MT560 file so that its images and settings can be compared after each
    // refusal.
    FormMain& form = load();
    process(form, QStringLiteral("good.lxbin"), quentortest::mt560File());
    // FastCable is set away from its processed value, so a refusal that reset it would show.
    modulo1().FastCable = 1; // as a search would leave it
    // Modulo1 is copied here so that the fields can be compared after each case.
    const Modulo1 before = modulo1();
    const QByteArray prg = image(kPrgFile), ext = image(kPrgExtFile), extFF = image(kPrgExtFFFile),
                     fpga = image(kFpgaFile);
    // The MT560 file writes an extension image of 0x60000 bytes, so a refusal that rewrote or
    // truncated it would differ.
    ASSERT_EQ(extFF.size(), 0x60000);

    // Each case names a file, the language switched to before opening it, and the one message it
    // must raise.
    struct Case {
        const char* what;
        QByteArray file;
        int language;
        QString message;
    } const cases[] = {
        {"seven bytes", lxbin::trailerBytes({2, 8}).left(7), 0, QStringLiteral("Invalid file!")},
        {"empty", QByteArray(), 1, QStringLiteral("File non valido!")},
        {"mark in lower case", QByteArray(0x10000, '\xFF') + "ladrix" + char(2) + char(11), 0,
         QStringLiteral("Invalid file!")},
        {"program length past the end", quentortest::exportedFile(2, 11, 0x10000, 0xF000, 0x1000), 0,
         QStringLiteral("Invalid file!")},
        {"controller program over 0x1F000",
         quentortest::exportedFile(2, 11, 0x30000, 0xF000, 0x10000), 0, QStringLiteral("Invalid file!")},
        {"MT640 region past the end", quentortest::exportedFile(40, 8, 0x20000, 0x1F000, 0x2000), 0,
         QStringLiteral("Invalid file!")},
        {"MT560 under 0x7F008 bytes", quentortest::exportedFile(41, 8, 0x7EFFF, 0x1F000, 0x100), 1,
         QStringLiteral("File non valido!")},
        {"MT640 region past its program area", quentortest::exportedFile(40, 8, 0x1F000 + 0xC0008, 0x1F000, 0xC0000), 0,
         QStringLiteral("Invalid file!")},
        {"MT560 logic image over 72 K", quentortest::exportedFile(41, 8, 0x7F000 + 72 * 1024 + 1, 0x1F000, 0x3000), 1,
         QStringLiteral("File non valido!")},
        {"KR470AUC", quentortest::controllerFile(4), 0, QStringLiteral("Device not supported!")},
        {"ZELTON", quentortest::controllerFile(50), 1, QStringLiteral("Dispositivo non supportato!")},
        {"identifier 255", quentortest::controllerFile(255), 0, QStringLiteral("Device not supported!")},
    };
    // Every case opens bad.lxbin again, overwritten with the case's bytes, and answers the box
    // with OK.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The language is set per case, so both the English and the Italian messages are
        // exercised.
        form.OptionLingua_Click(c.language);
        dialogs::ScopedScriptedDialogs boxes;
        boxes->answerFile(put(QStringLiteral("bad.lxbin"), c.file));
        boxes->answerMsgBox(dialogs::vbOK);
        form.TastoApriFile_Click();
        // An assertion here ends the whole test at the first case that shows no box or a different
        // box.
        ASSERT_EQ(boxes->msgBoxPrompts(), QStringList{c.message});
        EXPECT_EQ(boxes->calls().back().buttons, int(dialogs::vbExclamation));
        EXPECT_EQ(boxes->calls().back().title, QStringLiteral("Quentor"));
        EXPECT_FALSE(form.hourglass());
        // The images are compared byte for byte with those the good file wrote.
        EXPECT_TRUE(image(kPrgFile) == prg);
        EXPECT_TRUE(image(kPrgExtFile) == ext);
        EXPECT_TRUE(image(kPrgExtFFFile) == extFF);
        EXPECT_TRUE(image(kFpgaFile) == fpga);
        // Each setting the good file chose must survive the refusal, including the changed
        // FastCable.
        EXPECT_EQ(modulo1().FileDeviceId, before.FileDeviceId);
        EXPECT_EQ(modulo1().FileSpeedIndex, before.FileSpeedIndex);
        EXPECT_EQ(modulo1().DeviceListIndex, before.DeviceListIndex);
        EXPECT_EQ(modulo1().ConnectSpeedIndex, before.ConnectSpeedIndex);
        EXPECT_EQ(modulo1().LoadMode, before.LoadMode);
        EXPECT_EQ(modulo1().FastCable, before.FastCable);
        // The window still shows the good file, its entry, and the enabled download button.
        EXPECT_EQ(form.NomeFile->text(), dir.file(QStringLiteral("good.lxbin")));
        EXPECT_EQ(form.ComboPLC->currentText(), deviceEntries()[8]);
        EXPECT_TRUE(form.TastoScaricaFile->isEnabled());
    }
}

// A folder the images cannot be written to: the reason, and no download until a file is
// processed again.
TEST_F(QuentorStart, ImagesThatCannotBeWritten)
{
    // A good controller file is processed first, so a failed write can be seen to keep its
    // settings.
    FormMain& form = load();
    process(form, QStringLiteral("good.lxbin"), quentortest::controllerFile());
    const Modulo1 before = modulo1();
    // The manual upgrade button is enabled so that its disabling by the failed write is visible.
    form.TastoInvia->setEnabled(true); // as after a failed search

    // The program folder is placed under a regular file, so it cannot be created and no image can
    // be written there.
    const QString blocked = put(QStringLiteral("afile"), "x") + QStringLiteral("/program");
    shell::setExeDirForTests(blocked);
    // The box reporting the failure is answered with OK.
    dialogs->answerMsgBox(dialogs::vbOK);
    process(form, QStringLiteral("panel.lxbin"), quentortest::mt640File());
    const QStringList prompts = dialogs->msgBoxPrompts();
    ASSERT_EQ(prompts.size(), 1);
    // The message starts with the translated heading and a CR LF, then names the image that
    // failed, Prg.bin.
    EXPECT_TRUE(prompts[0].startsWith(QStringLiteral("Cannot write the image files:\r\n"))) << prompts[0].toStdString();
    EXPECT_TRUE(prompts[0].contains(QStringLiteral("Prg.bin")));
    // Both download buttons end up disabled, even though the file itself was valid.
    EXPECT_FALSE(form.TastoScaricaFile->isEnabled());
    EXPECT_FALSE(form.TastoInvia->isEnabled());
    EXPECT_FALSE(form.hourglass());
    // The settings stay those of the controller file; the MT640 file's settings are not kept.
    EXPECT_EQ(modulo1().FileDeviceId, before.FileDeviceId);
    EXPECT_EQ(modulo1().LoadMode, before.LoadMode);

    // With the folder restored, the same file processes, and load mode 13 matches the MT640 entry
    // of the device table.
    shell::setExeDirForTests(program);
    process(form, QStringLiteral("panel.lxbin"), quentortest::mt640File());
    EXPECT_TRUE(form.TastoScaricaFile->isEnabled());
    EXPECT_EQ(modulo1().LoadMode, 13);
}

// An invalid file named on the command line: its box comes before the window is shown.
TEST_F(QuentorStart, InvalidCommandLineFileBeforeTheWindowShows)
{
    // Five bytes are too short for any valid file.
    const QString path = put(QStringLiteral("bad.lxbin"), QByteArray("short"));
    dialogs->answerMsgBox(dialogs::vbOK);
    // The box shows while the command line is handled during loading, before the window is shown.
    FormMain& form = load(QStringLiteral("\"%1\"").arg(path));
    EXPECT_EQ(dialogs->msgBoxPrompts(), QStringList{QStringLiteral("Invalid file!")});
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.TastoScaricaFile->isEnabled());
    // The new-file field keeps the path without quotes even though the file was refused.
    EXPECT_EQ(form.NuovoFile->text(), path);
    EXPECT_FALSE(modulo1().FileValid);
}

// The window in each language before and after a file, with what each picture shows.
TEST_F(QuentorStart, Screenshots)
{
    // The shots build on each other in order: start in English, switch to Italian, process a file,
    // switch back to English.
    FormMain& form = load();
    struct Shot {
        const char* name;
        std::function<void()> act;
        const char* openButton;
        const char* device;
        bool download;
    } const shots[] = {
        {"quentor_start_en.png", [] {}, "Open file", "selected device", false},
        {"quentor_start_it.png", [&] { form.Flag_Click(1); }, "Apri file", "dispositivo selezionato", false},
        {"quentor_processed_it.png",
         [&] { process(form, QStringLiteral("impianto.lxbin"), quentortest::mt560File()); }, "Apri file",
         "MT560 (touch 320*240 256col)", true},
        {"quentor_processed_en.png", [&] { form.Flag_Click(0); }, "Open file", "MT560 (touch 320*240 256col)", true},
    };
    for (const Shot& s : shots) {
        SCOPED_TRACE(s.name);
        // The picture is taken after the step, so it shows the state the checks below describe.
        s.act();
        screenshot(form, QLatin1String(s.name));
        EXPECT_EQ(form.TastoApriFile->Caption(), QLatin1String(s.openButton));
        EXPECT_EQ(form.ComboPLC->currentText(), QLatin1String(s.device));
        EXPECT_EQ(form.TastoScaricaFile->isEnabled(), s.download);
        // The name field stays empty until a file is processed and then holds the full path; the
        // caption shows only the bare name.
        EXPECT_EQ(form.NomeFile->text(), s.download ? dir.file(QStringLiteral("impianto.lxbin")) : QString());
        EXPECT_EQ(form.windowTitle(), s.download ? QStringLiteral("Quentor  1.1   impianto.lxbin") : QStringLiteral("Quentor  1.1"));
        // The serial frame stays hidden in every shot.
        EXPECT_TRUE(form.FrameSeriale->isHidden());
    }
}

} // namespace
