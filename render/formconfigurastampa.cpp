#include "render/formconfigurastampa.h"

#include "core/texts.h"
#include "platform/dialogs/dialogs.h"
#include "render/printer.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QPushButton>
#include <algorithm>
#include <vector>

namespace {

// Places of the design, in twips.
QRect place(int32_t left, int32_t top, int32_t width, int32_t height)
{
    return forms::pixelRect(left, top, width, height);
}

void readPageSize()
{
    render::PrintSettings& settings = render::printSettings();
    const QSize paper = render::printerPaperTwips();
    settings.PrintPageHeight = paper.height() - 400;
    settings.PrintPageWidth = paper.width();
}

} // namespace

FormConfiguraStampa::FormConfiguraStampa()
{
    setObjectName(QStringLiteral("FormConfiguraStampa"));
    // A fixed tool window without close, minimise or maximise buttons.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(place(0, 0, 3390, 5355).size());

    Frame1 = new QGroupBox(this);
    Frame1->setGeometry(place(0, 0, 3375, 1095));
    const auto configBox = [this](int top) {
        auto* box = new QCheckBox(Frame1);
        box->setGeometry(place(120, top, 3135, 255));
        connect(box, &QCheckBox::toggled, this, &FormConfiguraStampa::onConfigToggled);
        return box;
    };
    compressed_ = configBox(240);
    blackText_ = configBox(480);
    ladder_ = configBox(720);

    frmTabPrint = new QGroupBox(this);
    frmTabPrint->setGeometry(place(0, 1200, 3375, 3615));
    for (int i = 0; i < render::PrintTableCount; ++i) {
        auto* box = new QCheckBox(frmTabPrint);
        box->setObjectName(QStringLiteral("chkTabelleVarGlob%1").arg(i));
        // As high as their spacing allows, so that descenders are not cut.
        box->setGeometry(place(120, 360 + 240 * i, 3135, 240));
        connect(box, &QCheckBox::toggled, this, &FormConfiguraStampa::onTableToggled);
        chkTabelleVarGlob[size_t(i)] = box;
    }

    const auto button = [this](int left, int width, void (FormConfiguraStampa::*handler)()) {
        auto* b = new QPushButton(this);
        b->setGeometry(place(left, 4920, width, 375));
        b->setAutoDefault(false);
        b->setDefault(false);
        connect(b, &QPushButton::clicked, this, handler);
        return b;
    };
    cmdOK = button(0, 735, &FormConfiguraStampa::CmdOK_Click);
    cmdConfigStampante = button(840, 1695, &FormConfiguraStampa::cmdConfigStampante_Click);
    // Wider to the left than designed, so that its caption fits in every language.
    cmdAnnulla = button(2580, 795, &FormConfiguraStampa::cmdAnnulla_Click);
}

QCheckBox* FormConfiguraStampa::chkConfig(int Index) const
{
    switch (Index) {
    case 1:
        return compressed_;
    case 5:
        return blackText_;
    case 6:
        return ladder_;
    default:
        return nullptr;
    }
}

void FormConfiguraStampa::Form_Load()
{
    render::PrintSettings& settings = render::printSettings();
    render::PrintSwitches& switches = render::printSwitches();
    settings.PrintFileStem = QStringLiteral("Test");
    settings.PrintToPrinter = true;
    settings.PrintSaveBmp = false;
    settings.PrintShowForm = false;
    settings.PrintCompressed = true;
    settings.PrintSkipEmptySubs = false;
    settings.PrintBlackText = true;
    switches = render::PrintSwitches{};
    switches.AbilitaStampaSchema = true;
    switches.AbilitaTabI = true;
    switches.AbilitaTabQ = true;
    tick(compressed_, true);
    tick(blackText_, true);
    tick(ladder_, true);
    for (int i = 0; i < render::PrintTableCount; ++i)
        tick(chkTabelleVarGlob[size_t(i)], switches.table(i));

    setWindowTitle(Variabili_A::LangText(439));
    Frame1->setTitle(Variabili_A::LangText(710));
    frmTabPrint->setTitle(Variabili_A::LangText(711));
    compressed_->setText(Variabili_A::LangText(440));
    blackText_->setText(Variabili_A::LangText(444));
    ladder_->setText(Variabili_A::LangText(725));
    cmdConfigStampante->setText(Variabili_A::LangText(446));
    cmdOK->setText(Variabili_A::LangText(432));
    cmdAnnulla->setText(Variabili_A::LangText(433));
    for (int i = 0; i < render::PrintTableCount; ++i)
        chkTabelleVarGlob[size_t(i)]->setText(Variabili_A::LangText(int16_t(712 + i)));
    placeBelowTitles();
    fitTitle();

    OkPressed = false;
    settings.PrintCancelled = false;
    // Modal for the whole program: no second print, no edit of the project meanwhile.
    forms::showModal(*this, QApplication::activeWindow());
    // Ended without OK (Esc, or the window hidden by the system): as Cancel.
    if (!OkPressed)
        settings.PrintCancelled = true;
}

void FormConfiguraStampa::placeBelowTitles()
{
    // The design's places suit the title of the font it was drawn with: a taller title puts the
    // frame's line onto the first box. A frame's boxes start no higher than the room the style
    // keeps for its title, and a frame grows by what its boxes then need, moving what lies below.
    int grown = 0;
    const auto placeBoxes = [&grown](QGroupBox* frame, int32_t frameTop, int32_t frameHeight, const std::vector<QCheckBox*>& boxes,
                                     int32_t firstTop, int32_t boxHeight) {
        const QRect designed = place(0, frameTop, 3375, frameHeight);
        frame->setGeometry(frame->x(), designed.y() + grown, frame->width(), designed.height());
        const int shift = std::max(0, frame->contentsRect().top() - place(0, firstTop, 0, 0).y());
        for (size_t k = 0; k < boxes.size(); ++k) {
            const QRect r = place(120, firstTop + 240 * int32_t(k), 3135, boxHeight);
            boxes[k]->setGeometry(boxes[k]->x(), r.y() + shift, boxes[k]->width(), r.height());
        }
        const int needed = boxes.back()->geometry().bottom() + 1 + frame->contentsMargins().bottom();
        if (needed > frame->height()) {
            grown += needed - frame->height();
            frame->resize(frame->width(), needed);
        }
    };
    placeBoxes(Frame1, 0, 1095, {compressed_, blackText_, ladder_}, 240, 255);
    placeBoxes(frmTabPrint, 1200, 3615, {chkTabelleVarGlob.begin(), chkTabelleVarGlob.end()}, 360, 240);
    const int buttonsTop = place(0, 4920, 0, 0).y() + grown;
    for (QPushButton* b : {cmdOK, cmdConfigStampante, cmdAnnulla})
        b->move(b->x(), buttonsTop);
    setFixedSize(width(), place(0, 0, 3390, 5355).height() + grown);
}

void FormConfiguraStampa::fitTitle()
{
    // Wide enough for its whole title, also under a window manager that puts its icon and
    // buttons on the title bar all the same. The frames widen with it, the buttons stay at its
    // two sides and the printer button between them.
    QFont titleFont = font();
    titleFont.setBold(true);
    const int designWidth = place(0, 0, 3390, 5355).width();
    const int width = std::max(designWidth, QFontMetrics(titleFont).horizontalAdvance(windowTitle()) + 130);
    const int extra = width - designWidth;
    setFixedSize(width, height());
    for (QGroupBox* frame : {Frame1, frmTabPrint}) {
        frame->resize(place(0, 0, 3375, 0).width() + extra, frame->height());
        for (QCheckBox* box : frame->findChildren<QCheckBox*>(Qt::FindDirectChildrenOnly))
            box->resize(place(0, 0, 3135, 0).width() + extra, box->height());
    }
    cmdConfigStampante->move(place(840, 0, 0, 0).x() + extra / 2, cmdConfigStampante->y());
    cmdAnnulla->move(place(2580, 0, 0, 0).x() + extra, cmdAnnulla->y());
}

void FormConfiguraStampa::Form_QueryUnload(int& Cancel, int UnloadMode)
{
    if (UnloadMode == forms::vbFormControlMenu && isVisible()) {
        Cancel = 1;
        cmdAnnulla_Click();
    }
}

void FormConfiguraStampa::reject()
{
    cmdAnnulla_Click();
}

void FormConfiguraStampa::tick(QCheckBox* box, bool ticked)
{
    box->setChecked(ticked);
}

void FormConfiguraStampa::onConfigToggled()
{
    for (int index : {1, 5, 6})
        if (chkConfig(index) == sender())
            chkConfig_Click(index);
}

void FormConfiguraStampa::onTableToggled()
{
    for (int i = 0; i < render::PrintTableCount; ++i)
        if (chkTabelleVarGlob[size_t(i)] == sender())
            chkTabelleVarGlob_Click(i);
}

void FormConfiguraStampa::chkConfig_Click(int Index)
{
    render::PrintSettings& settings = render::printSettings();
    switch (Index) {
    case 1:
        settings.PrintCompressed = compressed_->isChecked();
        settings.PrintSkipEmptySubs = !settings.PrintCompressed;
        break;
    case 5:
        settings.PrintBlackText = blackText_->isChecked();
        break;
    case 6:
        render::printSwitches().AbilitaStampaSchema = ladder_->isChecked();
        break;
    default:
        break;
    }
}

void FormConfiguraStampa::chkTabelleVarGlob_Click(int Index)
{
    render::printSwitches().table(Index) = chkTabelleVarGlob.at(size_t(Index))->isChecked();
}

void FormConfiguraStampa::cmdConfigStampante_Click()
{
    const bool accepted = dialogs::current().ShowPrinter(render::programPrinter());
    render::notePrinterChoice(accepted);
    // Read again whatever the user did there.
    readPageSize();
}

void FormConfiguraStampa::CmdOK_Click()
{
    OkPressed = true;
    done(QDialog::Accepted);
}

void FormConfiguraStampa::cmdAnnulla_Click()
{
    render::printSettings().PrintCancelled = true;
    done(QDialog::Rejected);
}
