// The print-settings dialog: its boxes and flags at every opening, the compressed box and the
// skip-empty flag always opposite, the ways it ends, the printer set-up that reads the page size
// again, and how it looks.
#include "core/state.h"
#include "core/texts.h"
#include "platform/dao/dao.h"
#include "platform/forms/form.h"
#include "render/formconfigurastampa.h"
#include "render/printer.h"
#include "render/printsettings.h"
#include "tests/support/clipping.h"
#include "tests/support/installedtexts.h"
#include "tests/support/pageshots.h"
#include "tests/support/programtest.h"
#include "tests/support/qstringprint.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/skips.h"
#include "tests/support/tallfont.h"
#include "tests/support/tempdir.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFontInfo>
#include <QGroupBox>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <optional>
#include <gtest/gtest.h>

namespace {

class PrintSettingsDialog : public testsupport::ProgramTest {
protected:
    void SetUp() override
    {
        db_ = testsupport::openInstalledTexts(1);
        QPrinter& printer = render::programPrinter();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageSize(QPageSize(QPageSize::A4));
        forms::setModalHookForTests([this](QWidget& w) {
            if (auto* d = qobject_cast<FormConfiguraStampa*>(&w))
                answer(*d);
        });
    }
    void TearDown() override { testsupport::resetProgram(); }

    // One opening, as the print job does it: loaded, answered, unloaded.
    void open()
    {
        FormConfiguraStampa::Load();
        EXPECT_TRUE(FormConfiguraStampa::IsLoaded()) << "loaded until the job unloads it";
        FormConfiguraStampa::Unload();
    }

    std::function<void(FormConfiguraStampa&)> answer = [](FormConfiguraStampa& d) { d.CmdOK_Click(); };
    dialogs::ScopedScriptedDialogs boxes;

private:
    std::unique_ptr<dao::Database> db_;
};

// What the boxes and flags say at opening: the compressed, black-text and ladder boxes, then
// the thirteen table boxes.
struct Opening {
    std::vector<bool> boxes;
    std::vector<bool> switches;
    bool compressed, skipEmpty, black, toPrinter, saveBmp, showForm;
    QString stem;
};

Opening openingOf(const FormConfiguraStampa& d)
{
    Opening o;
    const render::PrintSettings& s = render::printSettings();
    for (int index : {1, 5, 6})
        o.boxes.push_back(d.chkConfig(index)->isChecked());
    for (QCheckBox* box : d.chkTabelleVarGlob)
        o.boxes.push_back(box->isChecked());
    o.switches.push_back(render::printSwitches().AbilitaStampaSchema);
    for (int i = 0; i < render::PrintTableCount; ++i)
        o.switches.push_back(render::printSwitches().table(i));
    o.compressed = s.PrintCompressed;
    o.skipEmpty = s.PrintSkipEmptySubs;
    o.black = s.PrintBlackText;
    o.toPrinter = s.PrintToPrinter;
    o.saveBmp = s.PrintSaveBmp;
    o.showForm = s.PrintShowForm;
    o.stem = s.PrintFileStem;
    return o;
}

TEST_F(PrintSettingsDialog, OpensWithTheDefaultsEveryTime)
{
    // A first job with every choice turned round, and flags left otherwise.
    answer = [](FormConfiguraStampa& d) {
        for (int index : {1, 5, 6})
            d.chkConfig(index)->setChecked(!d.chkConfig(index)->isChecked());
        for (QCheckBox* box : d.chkTabelleVarGlob)
            box->setChecked(!box->isChecked());
        d.CmdOK_Click();
    };
    open();
    render::printSettings().PrintFileStem = QStringLiteral("Other");
    render::printSettings().PrintSaveBmp = true;

    std::optional<Opening> second;
    answer = [&second](FormConfiguraStampa& d) {
        second = openingOf(d);
        d.CmdOK_Click();
    };
    open();
    ASSERT_TRUE(second);
    const std::vector<bool> expected{true, true, true, false, true, true, false, false, false,
                                     false, false, false, false, false, false, false};
    EXPECT_EQ(second->boxes, expected);
    const std::vector<bool> switches{true, false, true, true, false, false, false, false, false, false, false, false, false, false};
    EXPECT_EQ(second->switches, switches);
    EXPECT_TRUE(second->compressed);
    EXPECT_FALSE(second->skipEmpty);
    EXPECT_TRUE(second->black);
    EXPECT_TRUE(second->toPrinter);
    EXPECT_FALSE(second->saveBmp);
    EXPECT_FALSE(second->showForm);
    EXPECT_EQ(second->stem, "Test");
}

TEST_F(PrintSettingsDialog, TakesItsCaptionsFromTheTexts)
{
    answer = [](FormConfiguraStampa& d) {
        EXPECT_EQ(d.windowTitle(), Variabili_A::LangText(439));
        EXPECT_EQ(d.Frame1->title(), Variabili_A::LangText(710));
        EXPECT_EQ(d.frmTabPrint->title(), Variabili_A::LangText(711));
        EXPECT_EQ(d.chkConfig(1)->text(), Variabili_A::LangText(440));
        EXPECT_EQ(d.chkConfig(5)->text(), Variabili_A::LangText(444));
        EXPECT_EQ(d.chkConfig(6)->text(), Variabili_A::LangText(725));
        for (int i = 0; i < render::PrintTableCount; ++i)
            EXPECT_EQ(d.chkTabelleVarGlob[size_t(i)]->text(), Variabili_A::LangText(int16_t(712 + i)));
        EXPECT_EQ(d.cmdOK->text(), Variabili_A::LangText(432));
        EXPECT_EQ(d.cmdConfigStampante->text(), Variabili_A::LangText(446));
        EXPECT_EQ(d.cmdAnnulla->text(), Variabili_A::LangText(433));
        EXPECT_FALSE(d.windowFlags() & Qt::WindowCloseButtonHint) << "no close button";
        d.CmdOK_Click();
    };
    open();
}

TEST_F(PrintSettingsDialog, KeepsCompressedAndSkipEmptyOpposite)
{
    answer = [](FormConfiguraStampa& d) {
        const render::PrintSettings& s = render::printSettings();
        d.chkConfig(1)->setChecked(false);
        EXPECT_FALSE(s.PrintCompressed);
        EXPECT_TRUE(s.PrintSkipEmptySubs);
        d.chkConfig(1)->setChecked(true);
        EXPECT_TRUE(s.PrintCompressed);
        EXPECT_FALSE(s.PrintSkipEmptySubs);
        d.chkConfig(1)->setChecked(false);
        d.CmdOK_Click();
    };
    open();
    EXPECT_FALSE(render::printSettings().PrintCompressed);
    EXPECT_TRUE(render::printSettings().PrintSkipEmptySubs);
}

// Every way the dialog ends, and what the job then finds: only OK prints. The switches are
// read after the dialog is gone.
struct Ending {
    const char* name;
    std::function<void(FormConfiguraStampa&)> end;
    bool cancelled;
};

class DialogEnding : public PrintSettingsDialog, public ::testing::WithParamInterface<Ending> {};

TEST_P(DialogEnding, LeavesTheFlagsForTheJob)
{
    answer = [](FormConfiguraStampa& d) {
        d.chkTabelleVarGlob[7]->setChecked(true);
        d.chkConfig(5)->setChecked(false);
        d.show();
        GetParam().end(d);
        QCoreApplication::processEvents();
        EXPECT_FALSE(d.isVisible()) << "the wait has ended";
    };
    open();
    EXPECT_EQ(render::printSettings().PrintCancelled, GetParam().cancelled);
    EXPECT_TRUE(render::printSwitches().AbilitaTabV);
    EXPECT_FALSE(render::printSettings().PrintBlackText);
    EXPECT_FALSE(FormConfiguraStampa::IsLoaded());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, DialogEnding,
    ::testing::Values(Ending{"ok_button", [](FormConfiguraStampa& d) { d.cmdOK->click(); }, false},
                      Ending{"space_on_ok", [](FormConfiguraStampa& d) { QTest::keyClick(d.cmdOK, Qt::Key_Space); }, false},
                      Ending{"cancel_button", [](FormConfiguraStampa& d) { d.cmdAnnulla->click(); }, true},
                      Ending{"escape_key", [](FormConfiguraStampa& d) { QTest::keyClick(&d, Qt::Key_Escape); }, true},
                      Ending{"closed_by_the_desktop", [](FormConfiguraStampa& d) { d.close(); }, true},
                      Ending{"hidden_without_an_answer", [](FormConfiguraStampa& d) { d.hide(); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The page size the job uses comes from the printer again after the set-up, whatever its answer.
class PrinterSetUp : public PrintSettingsDialog, public ::testing::WithParamInterface<bool> {};

TEST_P(PrinterSetUp, ReadsThePageSizeAgain)
{
    boxes->answerPrinter(GetParam());
    answer = [](FormConfiguraStampa& d) {
        render::printSettings().PrintPageHeight = 0;
        render::printSettings().PrintPageWidth = 0;
        render::programPrinter().setPageSize(QPageSize(QPageSize::Letter));
        d.cmdConfigStampante->click();
        d.CmdOK_Click();
    };
    open();
    ASSERT_EQ(boxes->calls().size(), 1u);
    EXPECT_EQ(boxes->calls()[0].kind, "ShowPrinter");
    EXPECT_EQ(render::printSettings().PrintPageWidth, 12240);
    EXPECT_EQ(render::printSettings().PrintPageHeight, 15840 - 400);
    EXPECT_FALSE(render::printSettings().PrintCancelled) << "a cancelled set-up is no cancelled job";
}

INSTANTIATE_TEST_SUITE_P(Answers, PrinterSetUp, ::testing::Values(true, false),
                         [](const auto& info) { return std::string(info.param ? "accepted" : "cancelled"); });

TEST_F(PrintSettingsDialog, Screenshot)
{
    answer = [](FormConfiguraStampa& d) {
        d.show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(testsupport::saveScreenshot(d.grab().toImage(), "print-settings-dialog.png"));
        d.CmdOK_Click();
    };
    open();
}

// What a title bar takes beside the title where the window manager draws the window's icon and
// three buttons on it whatever the window asks for: margins and icon, and 28 pixels a button.
constexpr int kTitleBarReserve = 40 + 3 * 28;

// The dialog under such a title bar, its title bold and shortened in the middle as those window
// managers do when it does not fit.
QImage withTitleBar(QWidget& window)
{
    const QImage body = window.grab().toImage();
    constexpr int bar = 26;
    QImage image(body.width(), body.height() + bar, QImage::Format_RGB32);
    image.fill(QColor(60, 60, 70));
    QPainter p(&image);
    p.drawImage(0, bar, body);
    p.fillRect(QRect(6, 5, 16, 16), QColor(150, 170, 200)); // the icon
    for (int b = 1; b <= 3; ++b)
        p.fillRect(QRect(image.width() - 28 * b + 4, 5, 20, 16), QColor(110, 110, 120));
    QFont titleFont = window.font();
    titleFont.setBold(true);
    p.setFont(titleFont);
    p.setPen(Qt::white);
    const QRect room(28, 0, image.width() - kTitleBarReserve, bar);
    p.drawText(room, Qt::AlignCenter, QFontMetrics(titleFont).elidedText(window.windowTitle(), Qt::ElideMiddle, room.width()));
    return image;
}

TEST_F(PrintSettingsDialog, EveryTextFitsInEachLanguage)
{
    for (int16_t language = 0; language < 4; ++language) {
        SCOPED_TRACE(language);
        core::settings().LanguageIndex = language;
        answer = [language](FormConfiguraStampa& d) {
            d.show();
            QCoreApplication::processEvents();
            EXPECT_EQ(testsupport::clipped(d), "");
            // The title whole, also on a title bar that holds the icon and three buttons.
            QFont titleFont = d.font();
            titleFont.setBold(true);
            EXPECT_LE(QFontMetrics(titleFont).horizontalAdvance(d.windowTitle()) + kTitleBarReserve, d.width())
                << d.windowTitle().toStdString();
            const std::string file = "print-settings-dialog-" + std::to_string(language) + ".png";
            EXPECT_TRUE(testsupport::saveScreenshot(withTitleBar(d), file.c_str()));
            d.CmdOK_Click();
        };
        open();
    }
}

// What a control draws in its window: the pixels that change in its place when it is hidden.
QRect inkOf(QWidget& window, QWidget& control)
{
    const QImage shown = window.grab().toImage();
    control.hide();
    const QImage hidden = window.grab().toImage();
    control.show();
    const QRect place(control.mapTo(&window, QPoint(0, 0)), control.size());
    QRect ink;
    for (int y = place.top(); y <= place.bottom(); ++y)
        for (int x = place.left(); x <= place.right(); ++x)
            if (shown.pixel(x, y) != hidden.pixel(x, y))
                ink |= QRect(x, y, 1, 1);
    return ink;
}

// The rows of a frame's top and bottom lines as drawn: the darkest rows of a column between its
// boxes and its right side, darker than the window and the frame's inside.
std::pair<int, int> frameLines(const QImage& shot, const QRect& frame)
{
    const int x = frame.right() - 4;
    const int inside = qGray(shot.pixel(x, frame.center().y()));
    const int outside = qGray(shot.pixel(x, frame.top()));
    const auto isLine = [&](int y) { return qGray(shot.pixel(x, y)) < std::min(inside, outside) - 10; };
    int top = frame.top();
    while (top < frame.center().y() && !isLine(top))
        ++top;
    int bottom = frame.bottom();
    while (bottom > frame.center().y() && !isLine(bottom))
        --bottom;
    return {top, bottom};
}

// The font the window takes its texts in: what the machine puts in for the system's font, or a
// family named here, which the case replaces with a face of ghostscript's metrics where the
// machine lacks it.
struct FontSet {
    const char* name;
    const char* family; // empty: as installed
    double ascentEm = 0, descentEm = 0;
};

void PrintTo(const FontSet& f, std::ostream* os)
{
    *os << f.name;
}

class PrintSettingsFrames : public PrintSettingsDialog, public ::testing::WithParamInterface<FontSet> {};

// Every option box draws inside its frame's lines, clear of the title's line, in each language:
// with the fonts install-deps installs and with ghostscript's Nimbus Sans, whose taller title
// pushes the line down.
TEST_P(PrintSettingsFrames, EveryOptionDrawsInsideItsFrame)
{
    const FontSet& set = GetParam();
    const QFont before = QApplication::font();
    std::optional<testsupport::TallerFont> taller;
    if (*set.family) {
        const QString family = QString::fromLatin1(set.family);
        if (set.ascentEm > 0) {
            taller.emplace(family, false, set.ascentEm, set.descentEm);
            if (!taller->active() && testsupport::drawnFamily(QFont(family)) != family)
                SKIP_CASE_FOR(taller->reason()) << taller->why().toStdString();
        } else if (testsupport::drawnFamily(QFont(family)) != family) {
            SKIP_CASE(NotInstalled) << set.family;
        }
        QFont font = before;
        font.setFamily(family);
        QApplication::setFont(font);
    }
    for (int16_t language = 0; language < 4; ++language) {
        SCOPED_TRACE(language);
        core::settings().LanguageIndex = language;
        answer = [&set, language](FormConfiguraStampa& d) {
            d.show();
            QCoreApplication::processEvents();
            const std::string file = std::string("print-settings-frames-") + set.name + "-" + std::to_string(language) + ".png";
            EXPECT_TRUE(testsupport::saveScreenshot(d.grab().toImage(), file.c_str()));
            for (QGroupBox* frame : {d.Frame1, d.frmTabPrint}) {
                const QRect place(frame->mapTo(&d, QPoint(0, 0)), frame->size());
                const auto [topLine, bottomLine] = frameLines(d.grab().toImage(), place);
                ASSERT_LT(topLine, bottomLine) << frame->title().toStdString() << ": no lines found";
                for (QCheckBox* box : frame->findChildren<QCheckBox*>(Qt::FindDirectChildrenOnly)) {
                    const QRect ink = inkOf(d, *box);
                    ASSERT_FALSE(ink.isEmpty()) << box->text().toStdString();
                    EXPECT_GT(ink.top(), topLine) << box->text().toStdString() << " reaches the frame's top line";
                    EXPECT_LT(ink.bottom(), bottomLine) << box->text().toStdString() << " reaches the frame's bottom line";
                }
            }
            EXPECT_EQ(testsupport::clipped(d), "");
            d.CmdOK_Click();
        };
        open();
    }
    QApplication::setFont(before);
}

INSTANTIATE_TEST_SUITE_P(Fonts, PrintSettingsFrames,
                         ::testing::Values(FontSet{"installed", ""}, FontSet{"liberation_sans", "Liberation Sans"},
                                           FontSet{"nimbus_sans", "Nimbus Sans", 1.15, 0.23}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
