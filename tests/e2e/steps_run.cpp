// Steps 3 and 4: the cross build sent in boot mode, then run and watched.
#include "tests/e2e/scenario.h"

#include "core/sheet.h"
#include "core/state.h"
#include "core/texts.h"
#include "editor/formsheet.h"
#include "link/formloadh8s2134a.h"
#include "link/link_services.h"
#include "mainwin/mdiformmain.h"
#include "monitor/formdebug.h"
#include "platform/forms/form.h"
#include "render/sheetgrid.h"
#include "tests/support/qstringprint.h"
#include "tests/support/toolroot.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <optional>
#include <utility>

namespace e2e {
namespace {

QString prompts(dialogs::ScriptedDialogs& s)
{
    return s.msgBoxPrompts().join(QStringLiteral(" | "));
}

} // namespace

void Scenario::stepBuildAndSend()
{
    ASSERT_TRUE(testsupport::crossToolsInstalled()) << "the H8 cross tools are not installed (scripts/install-deps)";
    MDIFormMain& main = *MDIFormMain::instance();
    const int promptsBefore = int(scripted->msgBoxPrompts().size());

    main.ToolbarMDI_ButtonClick(QStringLiteral("Compile"));
    ASSERT_EQ(core::project().BuildState, core::Built)
        << "the build failed: " << main.PanelText(1).toStdString() << " / " << prompts(*scripted).toStdString();
    EXPECT_TRUE(main.PanelText(1).startsWith(Variabili_A::LangText(33))) << main.PanelText(1).toStdString();

    // The loader window runs the two halves of its start timer's handler, the transfer and the
    // wait that ends in its unload (by the close timer after a success, by the button after a
    // failure), with a look at the window in between.
    QStringList loaders;
    bool sent = false;
    QString loaderStatus;
    bool closesByItself = false;
    // The close timer's seconds after a success are not what this step proves.
    const int closeMs = FormLoadH8S2134A::timing().closeLongMs;
    FormLoadH8S2134A::timing().closeLongMs = 10;
    // Nor is the 100 ms of a synchronisation try, which a loaded machine can eat: a late answer to
    // one 0x00 taken for the next one's would fail the 0x55.
    const int syncMs = FormLoadH8S2134A::timing().syncAnswerMs;
    FormLoadH8S2134A::timing().syncAnswerMs = 1000;
    forms::setModalHookForTests([&](QWidget& form) {
        loaders << QString::fromLatin1(form.metaObject()->className()) + QLatin1Char(' ')
                + QString::number(core::project().DownloadMode);
        auto* loader = qobject_cast<FormLoadH8S2134A*>(&form);
        if (!loader)
            return;
        loader->TimerStart->stop();
        loader->StartTransfer();
        sent = loader->succeeded();
        loaderStatus = loader->Label1->text();
        closesByItself = loader->Timeresci->isActive();
        shot(3, *loader, QStringLiteral("loader-done"));
        if (!sent)
            loader->Command1_Click();
        loader->WaitForEndAndUnload();
    });
    // The simulated controller's first port runs MODBUS-MASTER (ctlsim's default), the new
    // project's MODBUS-SLAVE: the send says so and sends firmware and program.
    scripted->answerMsgBox(dialogs::vbOK);
    ASSERT_EQ(plc->command(QStringLiteral("log clear")), QStringList{QStringLiteral("ok")});
    main.ToolbarMDI_ButtonClick(QStringLiteral("Transfer"));
    forms::setModalHookForTests({});
    FormLoadH8S2134A::timing().closeLongMs = closeMs;
    FormLoadH8S2134A::timing().syncAnswerMs = syncMs;

    ASSERT_EQ(loaders.size(), 1) << "loader windows shown: " << loaders.join(QLatin1Char(' ')).toStdString()
                                 << "; boxes: " << prompts(*scripted).toStdString();
    EXPECT_EQ(loaders.first(), QStringLiteral("FormLoadH8S2134A 5")) << "not firmware and program in the 64 KB layout";
    ASSERT_TRUE(sent) << "the loader window ended with: " << loaderStatus.toStdString();
    EXPECT_TRUE(closesByItself) << "after a success the close timer ends the loader window";
    EXPECT_FALSE(FormLoadH8S2134A::IsLoaded());
    EXPECT_EQ(scripted->msgBoxPrompts().mid(promptsBefore), QStringList{Variabili_A::LangText(314)})
        << "boxes during the build and send";
    const plclink::DetectionResult& found = plclink::detection();
    EXPECT_TRUE(found.DeviceDetected) << "the detection after the transfer finds the controller";
    EXPECT_TRUE(found.DeviceRunsMainProgram) << "the controller runs its main program again";
    EXPECT_TRUE(found.DetectedProgramName.endsWith(core::project().ProgramChecksumText))
        << "the controller reports " << found.DetectedProgramName.toStdString() << ", not the program sent ("
        << core::project().ProgramChecksumText.toStdString() << ")";
    EXPECT_EQ(core::project().BuildState, core::Built);

    // One run of frames, all of them at the boot speed of a normal cable.
    LoaderModeFiles files;
    ASSERT_TRUE(loaderModeFiles(core::project().DownloadMode, files)) << core::project().DownloadMode;
    const qint64 imageSize = QFileInfo(rootFile(QStringLiteral("Vostek/Comm/") + files.image)).size();
    const QStringList transfers = plc->command(QStringLiteral("log")).filter(QStringLiteral(" boot=transfer "));
    ASSERT_EQ(transfers.size(), 1) << transfers.join(QLatin1Char('\n')).toStdString();
    const QStringList words = transfers[0].split(QLatin1Char(' '));
    EXPECT_TRUE(words.contains(QStringLiteral("speed=57600")) && words.contains(QStringLiteral("frames=%1").arg((imageSize + 127) / 128)))
        << "the controller's log of the transfer: " << transfers[0].toStdString();
    EXPECT_EQ(memoryDiffersFromSentImage(), "");

    QCoreApplication::processEvents();
    shot(3, main, QStringLiteral("after-send"));
}

namespace {

// A cell of the sheet, by row and column; row -1: not on the sheet.
struct SheetCell {
    int row = -1;
    int col = -1;
};

// The first cell of the kind whose instruction code is code.
SheetCell findCell(int16_t kind, const QString& code)
{
    const core::Sheet& s = core::sheet();
    for (int r = 0; r < s.SheetRows; ++r)
        for (int c = 0; c < core::SheetColumns; ++c)
            if (s.IndiceBitMapCella_RC(r, c) == kind && s.TestoFunzioneLogicaEnumero_RC(r, c).trimmed() == code)
                return {r, c};
    return {};
}

// Whether a comparison of the sheet holds, read as the user reads it: code 0 ==, 1 !=, 2 >,
// 3 <, 4 >=, 5 <=.
bool compares(int16_t code, int32_t a, int32_t b)
{
    switch (code) {
    case 0: return a == b;
    case 1: return a != b;
    case 2: return a > b;
    case 3: return a < b;
    case 4: return a >= b;
    default: return a <= b;
    }
}

} // namespace

void Scenario::stepRunAndWatch()
{
    MDIFormMain& main = *MDIFormMain::instance();
    const int promptsBefore = int(scripted->msgBoxPrompts().size());
    // The KR480x1's command word: bit 0 is RUN.
    constexpr int kCommandWord = 1000;

    ASSERT_EQ(plc->get(kCommandWord) & 1, 0) << "the controller is not stopped before RUN";
    main.ToolbarMDI_ButtonClick(QStringLiteral("Start"));
    EXPECT_EQ(plc->get(kCommandWord) & 1, 1) << "RUN did not reach the controller";

    // The sheet's operands, wherever step 1 drew them; the word is the comparison's first
    // operand or the move's destination, whose value the page writes beside the cell.
    const SheetCell i1 = findCell(core::NA, QStringLiteral("I1"));
    const SheetCell i2 = findCell(core::NA, QStringLiteral("I2"));
    const SheetCell i3 = findCell(core::NA, QStringLiteral("I3"));
    const SheetCell compare = findCell(core::IFF, QStringLiteral("IF"));
    const SheetCell word = compare.row >= 0 ? compare : findCell(core::BOB, QStringLiteral("MOV"));
    ASSERT_GE(i1.row, 0) << "no contact I1 on the sheet";
    ASSERT_GE(i2.row, 0) << "no contact I2 on the sheet";
    ASSERT_GE(i3.row, 0) << "no contact I3 on the sheet";
    ASSERT_GE(word.row, 0) << "no comparison or move on the sheet";
    const core::Sheet& s = core::sheet();
    auto slot = [&s, &word](int k) { return std::pair{s.TipoParametro_NRC0(k, word.row, word.col), s.ValoreParametro_NRC0(k, word.row, word.col)}; };
    const auto [wordArea, wordNumber] = slot(0);
    // Two values of the word; with a comparison to a constant, one on each side of it.
    const auto [otherArea, constant] = compare.row >= 0 ? slot(2) : std::pair<int16_t, int32_t>{-1, 0};
    const bool againstConstant = compare.row >= 0 && otherArea == 0;
    const int32_t base = againstConstant ? std::clamp<int32_t>(constant, -30000, 30000) : 100;
    const int32_t high = base + 150, low = base - 50;
    // Whether the comparison's cell is marked for a value; nullopt: not known from the sheet.
    auto compareHolds = [&](int32_t value) -> std::optional<bool> {
        if (!againstConstant)
            return std::nullopt;
        return compares(slot(1).first, value, constant);
    };

    // The ticks are called as the poll timer calls them, so that they can be counted.
    monitor::PollTimer::setFiresForTests(false);
    main.ToolbarButton(QStringLiteral("Debug"))->trigger();
    ASSERT_TRUE(FormDebug::IsLoaded()) << "monitoring did not start: " << prompts(*scripted).toStdString();
    FormDebug& debug = *FormDebug::instance();
    render::SheetGrid& grid = *FormSheet::instance()->Grid;
    auto at = [](const SheetCell& cell) { return (cell.row - FormDebug::values().ValoreScroll) * 18 + cell.col; };

    // The word where the model's map puts it.
    const std::optional<int32_t> wordRegister = debug.AreaMap.registerOf(wordArea, wordNumber);
    ASSERT_TRUE(wordRegister.has_value()) << "the word of the comparison or move has no register in the model's map";
    const bool longWord = debug.AreaMap.twoWords(wordArea);

    struct State {
        bool i1, i2, i3;
        int32_t word;
    };
    auto setController = [&](const State& st) {
        const int inputs = (st.i1 ? 1 : 0) | (st.i2 ? 2 : 0) | (st.i3 ? 4 : 0);
        QStringList sets{QStringLiteral("set 100 %1").arg(inputs)};
        if (longWord) // high word first
            sets << QStringLiteral("set %1 %2").arg(*wordRegister).arg(st.word < 0 ? -1 : 0)
                 << QStringLiteral("set %1 %2").arg(*wordRegister + 1).arg(int16_t(st.word));
        else
            sets << QStringLiteral("set %1 %2").arg(*wordRegister).arg(st.word);
        for (const QString& set : sets)
            EXPECT_EQ(plc->command(set), QStringList{QStringLiteral("ok")}) << set.toStdString();
    };
    // What the page shows of a cell: its mark and, with active lines highlighted, its picture.
    auto shows = [&](const SheetCell& cell, bool active) {
        const int i = at(cell);
        if (grid.Shape(i).isVisible() != active)
            return false;
        return !core::settings().HighlightActiveLines
            || grid.Casella(i).picture().name.startsWith(active ? QStringLiteral("ACTIVE+") : QStringLiteral("NEW_BLANK+"));
    };
    auto captionShows = [&](int32_t value) {
        static const QString kNotADigit = QStringLiteral("(?<![0-9])");
        const QRegularExpression number(kNotADigit + QRegularExpression::escape(QString::number(value)) + QStringLiteral("(?![0-9])"));
        return grid.CasellaText(at(word)).caption().contains(number);
    };
    // Up to two ticks until the page shows the state; the ticks it took (0: not within two).
    auto ticksUntilShown = [&](const State& st) {
        for (int tick = 1; tick <= 2; ++tick) {
            debug.TimerDebug_Timer();
            const std::optional<bool> holds = compareHolds(st.word);
            if (shows(i1, st.i1) && shows(i2, st.i2) && shows(i3, st.i3) && (!holds || shows(word, *holds)) && captionShows(st.word))
                return tick;
        }
        return 0;
    };
    auto describe = [&]() {
        QStringList cells;
        for (const auto& [name, cell] : {std::pair{"I1", i1}, {"I2", i2}, {"I3", i3}, {"word", word}})
            cells << QStringLiteral("%1 mark %2 picture %3").arg(QLatin1String(name)).arg(grid.Shape(at(cell)).isVisible())
                         .arg(grid.Casella(at(cell)).picture().name);
        cells << QStringLiteral("caption '%1'").arg(grid.CasellaText(at(word)).caption());
        if (debug.LinkLost())
            cells << QStringLiteral("link lost: ") + grid.linkLostText();
        return cells.join(QStringLiteral(", ")).toStdString();
    };

    const State first{true, true, false, high};
    setController(first);
    EXPECT_GT(ticksUntilShown(first), 0) << "I1, I2 on, I3 off, word " << high << " not shown within two ticks: " << describe();
    shot(4, *FormSheet::instance(), QStringLiteral("monitor-live"));

    const State second{false, true, true, low};
    setController(second);
    EXPECT_GT(ticksUntilShown(second), 0) << "I1 off, I3 on, word " << low << " not shown within two ticks: " << describe();
    shot(4, *FormSheet::instance(), QStringLiteral("monitor-changed"));

    // Monitoring ends at a click after the button's guard time.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !main.PressButtonBusy; }, 3000));
    main.ToolbarButton(QStringLiteral("Debug"))->trigger();
    EXPECT_FALSE(FormDebug::IsLoaded()) << "monitoring did not end";
    monitor::PollTimer::setFiresForTests(true);

    main.ToolbarMDI_ButtonClick(QStringLiteral("Stop"));
    EXPECT_EQ(plc->get(kCommandWord) & 1, 0) << "STOP did not reach the controller";
    EXPECT_EQ(scripted->msgBoxPrompts().mid(promptsBefore), QStringList()) << "boxes during RUN, monitor and STOP";
    shot(4, main, QStringLiteral("stopped"));
}

} // namespace e2e
