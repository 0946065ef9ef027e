// Steps 5 to 7: the data tables on line, the exported program through Quentor, the test program.
#include "tests/e2e/scenario.h"

#include "core/state.h"
#include "link/commonsmrx.h"
#include "link/formleggidatiplc.h"
#include "link/link_services.h"
#include "mainwin/formnomidescrizioni.h"
#include "mainwin/mdiformmain.h"
#include "platform/comm/lxbinformat.h"
#include "platform/forms/form.h"
#include "platform/grid/flexgrid.h"
#include "quentor/formloadh8s2134af.h"
#include "quentor/formmain.h"
#include "quentor/modulo1.h"
#include "tests/support/defaultlocale.h"
#include "testtools/frame/formmain.h"
#include "testtools/frame/formtara.h"
#include "testtools/frame/framestate.h"
#include "testtools/models/models.h"

#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QtEndian>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <map>

#include <csignal>

namespace e2e {
namespace {


QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The first offset where the two differ (a shorter one differs where it ends); -1 when equal.
qsizetype differsAt(const QByteArray& a, const QByteArray& b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i)
        if (a[i] != b[i])
            return i;
    return a.size() == b.size() ? -1 : n;
}

QString joined(const QStringList& lines)
{
    return lines.join(QLatin1Char('|'));
}

// The registers the controller itself keeps (identity, versions, protocols, cable, ...) and its
// command word: read and compared, never set by the step.
bool controllerOwn(int reg)
{
    return reg < 16 || reg == 1000;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Step 5

void Scenario::stepDataTable()
{
    MDIFormMain& main = *MDIFormMain::instance();
    main.showNormal();
    main.resize(1280, 800);
    // The variable window of step 1 lies over the docked data table: the user closes it.
    if (FormNomiDescrizioni* vars = FormNomiDescrizioni::instance())
        vars->close();
    QCoreApplication::processEvents();
    FormLeggiDatiPLC& tables = FormLeggiDatiPLC::Load();
    ASSERT_TRUE(tables.OfflineFlag) << "the data tables start off-line";
    ASSERT_FALSE(tables.TableNames.isEmpty()) << "no data tables for the KR480x1";
    grid::FlexGrid& g = *tables.mfgPrinc[size_t(tables.CurrentTab)];
    ASSERT_GT(g.Rows(), 1) << "the table " << tables.TableNames.value(tables.CurrentTab).toStdString() << " has no rows";

    // On line as the user takes it: a double click on the grid.
    const qsizetype before = scripted->msgBoxPrompts().size();
    tables.mfgPrinc_DblClick(tables.CurrentTab);
    ASSERT_FALSE(tables.OfflineFlag) << "the double click left the table off-line: "
                                     << joined(scripted->msgBoxPrompts().mid(before)).toStdString();
    const int first = tables.FirstVisibleRow;
    auto shown = [&] { return !g.TextMatrix(first, 1).isEmpty(); };
    ASSERT_TRUE(QTest::qWaitFor(shown, 3000)) << "no value shown within 3 s of going on line";

    // The controller's registers of the visible rows changed in the simulator: the next ticks
    // show what it holds.
    std::map<int, int> set; // register -> value
    int value = 1201;
    for (const FormLeggiDatiPLC::RowCacheSlot& slot : tables.RowCache) {
        if (slot.IDWord <= 0 || controllerOwn(slot.IDWord) || set.count(slot.IDWord))
            continue;
        set[slot.IDWord] = value;
        EXPECT_EQ(plc->command(QStringLiteral("set %1 %2").arg(slot.IDWord).arg(value)), QStringList{QStringLiteral("ok")});
        value += 111;
    }
    ASSERT_FALSE(set.empty()) << "no row of the table shows a register the step may set";
    auto readBack = [&] {
        size_t matching = 0;
        for (const FormLeggiDatiPLC::RowCacheSlot& slot : tables.RowCache) {
            const auto it = set.find(slot.IDWord);
            if (it != set.end() && uint16_t(slot.Value) == it->second)
                ++matching;
        }
        return matching == set.size();
    };
    EXPECT_TRUE(QTest::qWaitFor(readBack, 3000)) << "the table did not read the values set in the simulator";
    for (size_t k = 0; k < tables.RowCache.size(); ++k) {
        const FormLeggiDatiPLC::RowCacheSlot& slot = tables.RowCache[k];
        const int row = tables.FirstVisibleRow + int(k);
        if (slot.IDWord <= 0 || row > tables.LastVisibleRow)
            continue;
        EXPECT_EQ(int(uint16_t(slot.Value)), plc->get(slot.IDWord))
            << "row " << row << " (" << g.TextMatrix(row, 0).toStdString() << ") register " << slot.IDWord
            << " shows " << g.TextMatrix(row, 1).toStdString();
        // A row shown as a plain number shows the number itself.
        const bool plain = slot.TabellaAll.isEmpty() && slot.Formattazione.isEmpty() && slot.FattoreConversione == 0
                           && slot.MascheraBit == 0 && slot.Visualizzazione == tables.DisplayModeNames[0];
        if (plain && set.count(slot.IDWord)) {
            EXPECT_EQ(g.TextMatrix(row, 1), QString::number(set[slot.IDWord])) << "row " << row;
        }
    }
    shot(5, main, QStringLiteral("table-on-line"));

    // One value written through the row's value editor: the first row it lets write among those
    // the step has set, typed in the row's display mode (plain or binary).
    int written = 0;
    int wanted = 0;
    // Each opening takes the table off line and back, refilling the rows' cache: a copy is walked.
    const std::vector<FormLeggiDatiPLC::RowCacheSlot> rows = tables.RowCache;
    for (int j = 0; j <= tables.LastVisibleRow - tables.FirstVisibleRow && j < int(rows.size()) && written == 0; ++j) {
        const FormLeggiDatiPLC::RowCacheSlot& slot = rows[size_t(j)];
        const bool binary = slot.Visualizzazione == tables.DisplayModeNames[3];
        if (!set.count(slot.IDWord) || (!binary && slot.Visualizzazione != tables.DisplayModeNames[0]))
            continue;
        auto inMode = [binary](int v) {
            return binary ? QStringLiteral("%1b").arg(v, 16, 2, QLatin1Char('0')) : QString::number(v);
        };
        tables.cmdEditDatabase_MouseDown(j);
        ASSERT_FALSE(tables.frmUserData->isHidden()) << "the row editor did not open on row " << tables.FirstVisibleRow + j;
        EXPECT_EQ(tables.txtbox1->text(), inMode(set[slot.IDWord])) << "the editor shows another value";
        if (tables.txtbox1->isEnabled() && tables.cmdWriteDato->isEnabled()) {
            wanted = binary ? 0x5A5 : 4242;
            tables.txtbox1->clear();
            QTest::keyClicks(tables.txtbox1, inMode(wanted));
            shot(5, tables, QStringLiteral("value-editor"));
            tables.cmdWriteDato_Click();
            written = slot.IDWord;
        }
        tables.cmdQuitUserDataForm_Click();
        ASSERT_TRUE(tables.frmUserData->isHidden());
    }
    ASSERT_NE(written, 0) << "no row of the table lets its value be written";
    EXPECT_TRUE(scripted->msgBoxPrompts().mid(before).isEmpty()) << joined(scripted->msgBoxPrompts().mid(before)).toStdString();
    EXPECT_EQ(plc->get(written), wanted) << "register " << written << " after the value editor's write";
    EXPECT_FALSE(tables.OfflineFlag) << "the editor's end takes the table back on line";

    // Off line again with a second double click: the port is free for the next programs.
    tables.mfgPrinc_DblClick(tables.CurrentTab);
    EXPECT_TRUE(tables.OfflineFlag);
    EXPECT_FALSE(plclink::CommonSMRXLoaded() && plclink::CommonSMRX().PortOpen()) << "COM1 still open";
}

// ---------------------------------------------------------------------------------------------
// Step 6

namespace {

// Quentor runs here as on a service PC wired to the second controller alone: every other port
// it scans names no device.
class OnlyComPort {
public:
    OnlyComPort(int kept, const QString& absent)
    {
        for (int n = 1; n <= quentor::kHighestComPort; ++n) {
            if (n == kept)
                continue;
            const QByteArray name = QStringLiteral("LADRIX_COM%1").arg(n).toLatin1();
            saved_.push_back({name, qEnvironmentVariableIsSet(name.constData()), qgetenv(name.constData())});
            qputenv(name.constData(), absent.toLocal8Bit());
        }
    }
    ~OnlyComPort()
    {
        for (const Saved& s : saved_)
            s.had ? (void)qputenv(s.name.constData(), s.value) : (void)qunsetenv(s.name.constData());
    }

private:
    struct Saved {
        QByteArray name;
        bool had;
        QByteArray value;
    };
    std::vector<Saved> saved_;
};

} // namespace

void Scenario::stepExportAndQuentor()
{
    MDIFormMain& main = *MDIFormMain::instance();
    const qsizetype before = scripted->msgBoxPrompts().size();
    // The export goes beside the project, under its name.
    main.MenuItem(QStringLiteral("MenuEsportaFileLXBIN"))->trigger();
    const QString exported = QFileInfo(projectFile).path() + QLatin1Char('/') + QFileInfo(projectFile).completeBaseName()
                             + QStringLiteral(".lxbin");
    ASSERT_TRUE(QFileInfo(exported).isFile()) << "no " << exported.toStdString() << " after the export: "
                                              << joined(scripted->msgBoxPrompts().mid(before)).toStdString();
    const QByteArray image = fileBytes(rootFile(QStringLiteral("Vostek/KR480x1/MemoFirmLadd.bin")));

    const QString quentorMemory = work(QStringLiteral("quentor.bin"));
    std::unique_ptr<Ctlsim> second = startController(QStringLiteral("KR480x1"), quentorMemory, 2);
    ASSERT_TRUE(second->started());

    std::optional<OnlyComPort> wired;
    wired.emplace(2, work(QStringLiteral("no-device")));
    quentor::FormMain::setCommandLine(QString());
    quentor::FormMain& quentorMain = quentor::FormMain::Load();
    quentorMain.show();
    scripted->answerFile(exported);
    quentorMain.TastoApriFile_Click();
    ASSERT_TRUE(quentor::modulo1().FileValid) << "Quentor refused the exported file: "
                                              << joined(scripted->msgBoxPrompts().mid(before)).toStdString();
    QCoreApplication::processEvents();
    shot(6, quentorMain, QStringLiteral("quentor-file"));

    bool sent = false;
    std::vector<QString> texts;
    forms::setModalHookForTests([&](QWidget& form) {
        auto* loader = qobject_cast<quentor::FormLoadH8S2134AF*>(&form);
        ASSERT_NE(loader, nullptr) << form.metaObject()->className();
        loader->TimerStart->stop();
        loader->show();
        loader->StartTransfer();
        sent = loader->succeeded();
        texts = loader->statusTexts();
        QCoreApplication::processEvents();
        shot(6, *loader, QStringLiteral("quentor-loader"));
        if (!loader->IsAborted())
            loader->Command1_Click();
        loader->WaitForEndAndUnload();
    });
    quentorMain.TastoScaricaFile_Click();
    forms::setModalHookForTests({});
    const int foundOn = quentor::modulo1().ComPort;
    quentor::FormMain::Unload();
    wired.reset();

    ASSERT_TRUE(sent) << "Quentor's download failed: " << QStringList(texts.begin(), texts.end()).join(QLatin1Char('|')).toStdString()
                      << " boxes: " << joined(scripted->msgBoxPrompts().mid(before)).toStdString();
    EXPECT_EQ(foundOn, 2) << "Quentor downloaded on another port";

    ASSERT_EQ(plc->command(QStringLiteral("flush")), QStringList{QStringLiteral("ok")});
    ASSERT_EQ(second->command(QStringLiteral("flush")), QStringList{QStringLiteral("ok")});
    const QByteArray first = fileBytes(plcMemory);
    const QByteArray loaded = fileBytes(quentorMemory);

    // The second controller holds the built image from the firmware on, as far as the program
    // region's length says (where the downloader reads it), then the last frame's fill.
    const QByteArray built = image.mid(lxbin::kKernelArea);
    ASSERT_GT(built.size(), lxbin::kProgramAtController + 8) << "no built image";
    const qsizetype length = lxbin::kProgramAtController + 8 + qFromBigEndian<quint32>(built.constData() + lxbin::kProgramAtController);
    EXPECT_EQ(loaded.size(), (length + 127) / 128 * 128) << "the second controller's memory";
    EXPECT_EQ(differsAt(loaded.left(length), built.left(length)), -1) << "the second controller's memory differs from the built image";
    EXPECT_EQ(loaded.mid(length), QByteArray(loaded.size() - std::min(length, loaded.size()), char(0xFF)));

    // The first controller got the same from Ladrix40: firmware and program, or the program alone.
    // Each downloader writes the firmware region's header by its own rule (Ladrix40 over the
    // whole firmware area, the build over Firmware.bin, one byte shorter): its length field
    // differs, both are valid, and every byte after it is the same.
    if (first.size() == loaded.size()) {
        EXPECT_EQ(differsAt(first.mid(8), loaded.mid(8)), -1) << "the controllers' memories differ past the firmware header";
    } else {
        EXPECT_EQ(differsAt(first, loaded.mid(lxbin::kProgramAtController, first.size())), -1)
            << "the first controller's program differs from the second's";
    }
    second->stop();
}

// ---------------------------------------------------------------------------------------------
// Step 7

namespace {

// The process running the program file, found by its executable; 0 when none runs.
pid_t processOf(const QString& program)
{
    const QString wanted = QFileInfo(program).canonicalFilePath();
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const int pid = entry.toInt(&ok);
        if (ok && QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() == wanted)
            return pid_t(pid);
    }
    return 0;
}

// The words read by the answered requests for register reg in ctlsim's log ("read=a,b,...").
std::vector<QStringList> readsOf(const QStringList& log, int reg)
{
    std::vector<QStringList> out;
    const QRegularExpression read(QStringLiteral("\\bread=([-0-9,]+)"));
    for (const QString& line : log) {
        if (!line.contains(QStringLiteral(" fn=3 ")) || !line.contains(QStringLiteral(" reg=%1 ").arg(reg))
            || !line.contains(QStringLiteral("answer=reply")))
            continue;
        const QRegularExpressionMatch m = read.match(line);
        if (m.hasMatch())
            out.push_back(m.captured(1).split(QLatin1Char(',')));
    }
    return out;
}

} // namespace

void Scenario::stepTestProgram()
{
    MDIFormMain& main = *MDIFormMain::instance();
    // The values the test program must show: encoder 1 (high word, low word), the cold junction
    // in tenths of a degree, inputs I1 and I3.
    for (const char* command : {"set 1020 0", "set 1021 4321", "set 1070 215", "set 100 5", "log clear"})
        ASSERT_EQ(plc->command(QLatin1String(command)), QStringList{QStringLiteral("ok")}) << command;
    ASSERT_FALSE(plclink::CommonSMRXLoaded() && plclink::CommonSMRX().PortOpen()) << "Ladrix40 still holds COM1";

    const QString program = rootFile(QStringLiteral("FileInc/testkr480"));
    const qsizetype before = scripted->msgBoxPrompts().size();
    main.ToolbarMDI_ButtonClick(QStringLiteral("StartPLC"));
    EXPECT_TRUE(scripted->msgBoxPrompts().mid(before).isEmpty()) << joined(scripted->msgBoxPrompts().mid(before)).toStdString();
    pid_t pid = 0;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (pid = processOf(program)) != 0; }, 5000))
        << "TestKR480 of the installation did not start";

    // Its polls reach the controller and are answered with the values set.
    QStringList log;
    auto polled = [&] {
        log = plc->command(QStringLiteral("log"));
        const auto encoder = readsOf(log, 1020);
        const auto junction = readsOf(log, 1070);
        return !encoder.empty() && encoder.back().value(1) == QLatin1String("4321") && !junction.empty()
               && junction.back().value(0) == QLatin1String("215");
    };
    const bool answered = QTest::qWaitFor(polled, 10000);
    ::kill(pid, SIGTERM);
    EXPECT_TRUE(QTest::qWaitFor([&] { return processOf(program) == 0; }, 5000)) << "TestKR480 did not end";
    ASSERT_TRUE(answered) << "no answered poll of the encoder and the cold junction in the controller's log:\n"
                          << log.mid(std::max<qsizetype>(0, log.size() - 20)).join(QLatin1Char('\n')).toStdString();

    // Its window, built here from the same tables and arguments, shows them after a tick, in
    // the users' own number notation whatever locale the test runs under.
    const testsupport::DefaultLocale italian(QLocale(QLocale::Italian, QLocale::Italy));
    testtools::setEndProgramForTests([] {});
    testtools::setMonitorModel(testtools::kr480MonitorModel());
    testtools::setCalibrationModel(testtools::kr480CalibrationModel());
    testtools::frameState().CommandLine =
        QStringLiteral("%1 %2").arg(core::settings().ComPortNumber).arg(core::project().SerialSettings);
    ::FormMain& test = ::FormMain::Load();
    test.show();
    auto showsValues = [&] {
        return test.ValoreENC1->text() == QLatin1String("4321") && test.ValoreGiunto->text() == QLatin1String("21,5");
    };
    EXPECT_TRUE(QTest::qWaitFor(showsValues, 5000)) << "encoder 1 shows " << test.ValoreENC1->text().toStdString()
                                              << ", the cold junction " << test.ValoreGiunto->text().toStdString();
    shot(7, test, QStringLiteral("testkr480"));
    ::FormMain::Unload();
    testtools::setEndProgramForTests({});
}

} // namespace e2e
