// The converter window as the user drives it: a picture loaded through the open dialog, shown
// over the panel's screen, converted into CodBitmap.s20 and the clipboard; and what it does when a
// picture, the palette or a folder fails it.
#include "compiler/frmbmptoasm.h"
#include "core/texts.h"
#include "tests/bitmap/bitmaptest.h"
#include "tests/support/clipping.h"
#include "tests/support/pageshots.h"
#include "tests/support/qstringprint.h"
#include "tests/support/scripted_dialogs.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace bitmaptest {
namespace {

using Variabili_A::LangText;

// A small true-colour picture: stripes of panel colours over a dark ground.
QByteArray stripes(int w, int h)
{
    // The picture is 24-bit. Each pixel's colour is a panel-palette index, so the 8-bit work copy
    // can hold the same colours.
    Bmp b = sized(24, w, h);
    // Rows alternate in bands of 6 and columns in blocks of 8. For example, x = 17, y = 0 gives 2
    // + 0, which is even, so index 40 + 2 × 3 = 46. Both x = 8, y = 0 and x = 0, y = 6 give an odd
    // sum, so index 1.
    for (int y = 0; y < h; ++y) {
        b.rows.emplace_back();
        for (int x = 0; x < w; ++x)
            b.rows.back().push_back(paletteColour((x / 8 + y / 6) % 2 == 0 ? 40 + (x / 8) * 3 : 1));
    }
    return b.bytes();
}

QByteArray uniform(int w, int h, uint32_t rgb)
{
    Bmp b = sized(24, w, h);
    // Every one of the h rows holds w copies of the same colour, which gives the converter long
    // runs of one value.
    b.rows.assign(size_t(h), std::vector<uint32_t>(size_t(w), rgb));
    return b.bytes();
}

class Converter : public BitmapTest {
protected:
    void SetUp() override
    {
        BitmapTest::SetUp();
        // The form stays open for the whole test. Every test of this fixture drives it through
        // this pointer.
        form = &FrmBmpToAsm::Show();
        // A known text on the clipboard lets the failure tests show that a convert that stops
        // early leaves it alone.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    }

    // The Load command choosing a file in the dialog.
    void load(const QString& path)
    {
        // The answer is queued before the click, because the click opens the file dialog and takes
        // the first queued answer.
        scripted->answerFile(path);
        form->MenuFileLoad_Click();
    }
    QString picture(const QString& name, const QByteArray& bytes) const { return writeFile(QStringLiteral("pics/") + name, bytes); }
    QString pics(const QString& name) const { return dir.file(QStringLiteral("pics/") + name); }
    // Only message boxes are kept, so the open dialog that every load records does not count
    // against the expected boxes.
    std::vector<dialogs::ScriptedDialogs::Call> boxes()
    {
        std::vector<dialogs::ScriptedDialogs::Call> out;
        for (const auto& c : scripted->calls())
            if (c.kind == QLatin1String("MsgBox"))
                out.push_back(c);
        return out;
    }
    static QString clipboardText() { return QGuiApplication::clipboard()->text(); }

    dialogs::ScopedScriptedDialogs scripted;
    FrmBmpToAsm* form = nullptr;
};

TEST_F(Converter, OpensWithItsCaptionsTheEmptyScreenAndNothingToConvert)
{
    EXPECT_EQ(form->windowTitle(), LangText(845));
    EXPECT_EQ(form->ConvertiFile->text(), LangText(844));
    EXPECT_FALSE(form->ConvertiFile->isEnabled());
    EXPECT_FALSE(form->MenuConvertiFile->isEnabled());
    EXPECT_TRUE(form->MenuFileLoad->isEnabled());
    for (QLabel* l : {form->NomeFile, form->NomeFileAsm, form->NomeTabella})
        EXPECT_EQ(l->text(), QString());
    EXPECT_EQ(form->StatusText(), QString());
    // The frame keeps 320 × 240 while nothing is loaded. The picture is later placed at its
    // top-left corner.
    EXPECT_EQ(form->ImageSize->size(), QSize(320, 240));
    const QRect frame(form->ImageSize->mapTo(form, QPoint()), form->ImageSize->size());
    // The frame's right() is inclusive, so width - 1 - right() is the right margin. Left and right
    // margins must agree within one pixel.
    EXPECT_NEAR(frame.left(), form->width() - 1 - frame.right(), 1) << "the frame is centred";
    EXPECT_FALSE(form->Figura->isVisible());
}

TEST_F(Converter, LoadingLogoShowsItAndNamesTheTableAndTheFileBesideIt)
{
    const QByteArray source = stripes(40, 30);
    const QString logo = picture(QStringLiteral("Logo.bmp"), source);
    load(logo);

    const dialogs::FileRequest& request = scripted->lastFileRequest();
    EXPECT_EQ(request.title, QStringLiteral("Carica file bitmap"));
    EXPECT_EQ(request.filter, QStringLiteral("File Bitmap (*.bmp)|*.bmp"));
    EXPECT_EQ(request.filterIndex, 1);
    // Canonical paths are compared so a relative or linked spelling of the same folder still
    // matches.
    EXPECT_EQ(QDir(request.initDir).canonicalPath(), QDir(dir.file(QStringLiteral("root/Bitmap"))).canonicalPath());

    const Modulo_BmpToAsm::AsmState& s = Modulo_BmpToAsm::state();
    EXPECT_EQ(s.TableName, QStringLiteral("Logo"));
    // The table file takes the picture's folder but a fixed name, whatever the picture is called.
    EXPECT_EQ(s.AsmFilePath, pics(QStringLiteral("CodBitmap.s20")));
    EXPECT_EQ(form->NomeFile->text(), QDir::toNativeSeparators(logo));
    EXPECT_EQ(form->NomeFileAsm->text(), QDir::toNativeSeparators(s.AsmFilePath));
    EXPECT_EQ(form->NomeTabella->text(), QStringLiteral("Logo"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Logo.bmp"));
    EXPECT_EQ(s.PictureWidth, 40);
    EXPECT_EQ(s.PictureHeight, 30);
    EXPECT_EQ(form->PixelX->text(), QStringLiteral("40"));
    EXPECT_EQ(form->PixelY->text(), QStringLiteral("30"));
    EXPECT_EQ(form->LblResult->text(), QStringLiteral("N° bytes  ="));
    EXPECT_TRUE(form->ConvertiFile->isEnabled());
    EXPECT_TRUE(form->MenuConvertiFile->isEnabled());

    // The user's file is only read; the work copy beside the executable is the 8-bit picture shown.
    EXPECT_EQ(dir.read(QStringLiteral("pics/Logo.bmp")), source);
    const QByteArray work = dir.read(QStringLiteral("exe/Bitmap.bmp"));
    // Offset 28 of a BMP file is the bits-per-pixel field, so 8 means the work copy is
    // palette-indexed.
    EXPECT_EQ(u16At(work, 28), 8);
    // Only the set of colours is compared, since converting to 8 bits may renumber them but must
    // not change them.
    EXPECT_EQ(coloursOf(QImage::fromData(work, "BMP")), coloursOf(QImage::fromData(source, "BMP")));
    EXPECT_TRUE(form->Figura->isVisible());
    EXPECT_EQ(form->Figura->pos(), form->ImageSize->pos());
    EXPECT_EQ(form->Figura->size(), QSize(40, 30));
    EXPECT_EQ(coloursOf(form->Figura->pixmap().toImage()), coloursOf(QImage::fromData(source, "BMP")));
    EXPECT_TRUE(scripted->unexpected().empty());

    EXPECT_EQ(testsupport::clipped(*form), "");
    EXPECT_TRUE(testsupport::saveScreenshot(form->grab().toImage(), "bitmap-loaded.png"));
}

TEST_F(Converter, TheSecondLoadStartsAtTheFileChosenBefore)
{
    const QString first = picture(QStringLiteral("First.bmp"), stripes(8, 8));
    load(first);
    EXPECT_TRUE(form->OpenBmpToAsm);
    load(picture(QStringLiteral("Second.bmp"), stripes(8, 8)));
    // The second dialog starts at the full path of the first file, not just its folder.
    EXPECT_EQ(scripted->lastFileRequest().initDir, first);
    EXPECT_EQ(Modulo_BmpToAsm::state().TableName, QStringLiteral("Second"));
}

TEST_F(Converter, CancellingTheDialogOrChoosingNoFileChangesNothing)
{
    // No file (a cancelled dialog) leaves no work copy and no sound.
    scripted->answerFile(std::nullopt);
    form->MenuFileLoad_Click();
    EXPECT_FALSE(QFileInfo::exists(workCopy()));
    // A chosen file that does not exist gives one beep and no box.
    load(pics(QStringLiteral("gone.bmp")));
    EXPECT_EQ(scripted->beeps(), 1);
    EXPECT_FALSE(QFileInfo::exists(workCopy()));
    EXPECT_FALSE(form->ConvertiFile->isEnabled());
    EXPECT_TRUE(boxes().empty());
}

TEST_F(Converter, ARefusedPictureIsReportedAndWhatWasShownStays)
{
    load(picture(QStringLiteral("Logo.bmp"), stripes(20, 10)));
    const QByteArray work = dir.read(QStringLiteral("exe/Bitmap.bmp"));
    const qint64 shown = form->Figura->pixmap().cacheKey();

    QByteArray twoPlanes = stripes(20, 10);
    twoPlanes[26] = 2; // the planes field, which only the value 1 makes a picture
    // Width 321 is one more than the frame's 320 pixels. The second picture differs from a valid
    // one only in its planes field.
    const std::pair<const char*, QByteArray> refused[] = {{"Big.bmp", uniform(321, 2, 0xFFFFFF)}, {"Planes.bmp", twoPlanes}};
    for (const auto& [name, bmp] : refused) {
        SCOPED_TRACE(name);
        // The count is taken before each load so each pass checks for exactly one new box, not the
        // total.
        const size_t before = boxes().size();
        scripted->answerMsgBox(dialogs::vbOK);
        load(picture(QLatin1String(name), bmp));

        ASSERT_EQ(boxes().size(), before + 1);
        EXPECT_EQ(boxes().back().prompt, LangText(850) + QStringLiteral("\r\n") + LangText(851));
        EXPECT_EQ(boxes().back().title, LangText(849));
        EXPECT_EQ(boxes().back().buttons, dialogs::vbOKOnly);
        // The work copy must be byte-for-byte the one from the accepted load, so a refused picture
        // never overwrites it.
        EXPECT_EQ(dir.read(QStringLiteral("exe/Bitmap.bmp")), work);
    }
    EXPECT_EQ(form->Figura->pixmap().cacheKey(), shown);
    EXPECT_EQ(Modulo_BmpToAsm::state().TableName, QStringLiteral("Logo"));
    EXPECT_EQ(form->NomeTabella->text(), QStringLiteral("Logo"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Logo.bmp"));
    EXPECT_TRUE(form->ConvertiFile->isEnabled());
    // The refused pictures are read without leaving any other file beside the work copy.
    EXPECT_EQ(QDir(dir.file(QStringLiteral("exe"))).entryList(QDir::Files), QStringList{QStringLiteral("Bitmap.bmp")})
        << "no scratch copy is left";
}

TEST_F(Converter, AWorkCopyThatCannotBeWrittenIsReportedAndThePictureStays)
{
    load(picture(QStringLiteral("Logo.bmp"), stripes(20, 10)));
    // The work copy's name is taken by a folder.
    QFile::remove(workCopy());
    // A folder with the work copy's name makes writing the copy fail while the earlier picture is
    // still shown.
    QDir().mkpath(workCopy());
    scripted->answerMsgBox(dialogs::vbOK);
    load(picture(QStringLiteral("Other.bmp"), stripes(12, 12)));

    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_TRUE(boxes()[0].prompt.startsWith(LangText(2103) + QStringLiteral("\r\n"))) << boxes()[0].prompt.toStdString();
    // The box names the path that failed, in native separators.
    EXPECT_TRUE(boxes()[0].prompt.contains(QDir::toNativeSeparators(workCopy()))) << boxes()[0].prompt.toStdString();
    EXPECT_EQ(Modulo_BmpToAsm::state().TableName, QStringLiteral("Logo"));
    EXPECT_EQ(form->Figura->size(), QSize(20, 10));
}

TEST_F(Converter, ConvertKeepsTheSmallerTableAndPutsTheListEntryAndTheTableOnTheClipboard)
{
    load(picture(QStringLiteral("Logo.bmp"), uniform(40, 30, paletteColour(60))));
    form->ConvertiFile->click();

    const QByteArray table = dir.read(QStringLiteral("pics/CodBitmap.s20"));
    // 1200 equal pixels: runs of 255, 255, 255, 255 and 180.
    EXPECT_TRUE(table.startsWith("Logo:\r\n\tDC.B\t 1\r\n\tDC.W\t 40, 30\r\n")) << table.toStdString();
    // Five runs at two bytes each give 10 bytes, fewer than 1200 raw bytes, so the run-length
    // table is kept.
    EXPECT_EQ(form->LblResult->text(), QStringLiteral("N° bytes = 10"));
    // The clipboard holds the list entry pointing at the label, followed by the exact text written
    // to the file.
    EXPECT_EQ(clipboardText(), QStringLiteral("ListImageLogo:\r\n\t\tDC.L\tLogo\r\n") + QString::fromLatin1(table));
    // Both scratch tables are removed once the smaller one has replaced CodBitmap.s20.
    EXPECT_FALSE(QFileInfo::exists(pics(QStringLiteral("CodBitmap.s20_0"))));
    EXPECT_FALSE(QFileInfo::exists(pics(QStringLiteral("CodBitmap.s20_1"))));
    EXPECT_EQ(form->StatusText(), LangText(852));
    EXPECT_EQ(form->cursor().shape(), Qt::ArrowCursor) << "the hourglass is gone";
    // The single recorded call is the load's dialog, so converting opened no box.
    EXPECT_TRUE(scripted->calls().size() == 1) << "only the open dialog";
}

TEST_F(Converter, EqualSizesAreWrittenRawFromTheMenuToo)
{
    // Two equal pixels: two raw bytes, one pair of two bytes.
    load(picture(QStringLiteral("Dot.bmp"), uniform(2, 1, paletteColour(60))));
    form->MenuConvertiFile->trigger();
    EXPECT_TRUE(dir.read(QStringLiteral("pics/CodBitmap.s20")).startsWith("Dot:\r\n\tDC.B\t 0\r\n\tDC.W\t 2, 1\r\n\tDC.B\t"));
    // Raw and run-length sizes tie at 2 bytes, and the tie keeps the raw form, marked by the 0
    // after the label.
    EXPECT_EQ(form->LblResult->text(), QStringLiteral("N° bytes = 2"));
}

TEST_F(Converter, ATableNameThatIsNoLabelIsReportedAndNothingIsWritten)
{
    // The table name is taken from the file name. Starting with a digit and holding a space, it
    // cannot serve as a label.
    load(picture(QStringLiteral("2 logo.bmp"), stripes(8, 8)));
    scripted->answerMsgBox(dialogs::vbOK);
    form->ConvertiFile_Click();

    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].prompt, LangText(2102) + QStringLiteral("\r\n2 logo"));
    // Only the picture is in the folder: no table and no scratch file was written.
    EXPECT_EQ(QDir(dir.file(QStringLiteral("pics"))).entryList(QDir::Files), QStringList{QStringLiteral("2 logo.bmp")});
    EXPECT_EQ(clipboardText(), QStringLiteral("before"));
}

TEST_F(Converter, ATableThatCannotBeWrittenLeavesTheOldTableAndTheClipboard)
{
    load(picture(QStringLiteral("Logo.bmp"), stripes(16, 8)));
    writeFile(QStringLiteral("pics/CodBitmap.s20"), "old table\r\n");
    // The run-length table's name is taken by a folder: the raw one is written, then the
    // second write fails.
    QDir().mkpath(pics(QStringLiteral("CodBitmap.s20_1")));
    scripted->answerMsgBox(dialogs::vbOK);
    form->ConvertiFile_Click();

    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_TRUE(boxes()[0].prompt.startsWith(LangText(2103) + QStringLiteral("\r\n"))) << boxes()[0].prompt.toStdString();
    // The old table survives because the scratch tables are written first and only replace it once
    // both exist.
    EXPECT_EQ(dir.read(QStringLiteral("pics/CodBitmap.s20")), QByteArray("old table\r\n"));
    // The raw scratch table written before the failure is removed again.
    EXPECT_FALSE(QFileInfo::exists(pics(QStringLiteral("CodBitmap.s20_0"))));
    EXPECT_EQ(clipboardText(), QStringLiteral("before"));
    EXPECT_EQ(form->cursor().shape(), Qt::ArrowCursor) << "the hourglass is gone";
    // The result label and status keep their pre-convert values, as if no convert had run.
    EXPECT_EQ(form->LblResult->text(), QStringLiteral("N° bytes  ="));
    EXPECT_EQ(form->StatusText(), QString());
}

TEST_F(Converter, ConvertEndsWhenTheLoadedFileHasGone)
{
    load(picture(QStringLiteral("Logo.bmp"), stripes(8, 8)));
    // The source is deleted after loading, so the work copy exists but the convert finds no file
    // to read.
    QFile::remove(pics(QStringLiteral("Logo.bmp")));
    form->ConvertiFile_Click();
    // Nothing was written, not even a scratch table, and no box was shown either.
    EXPECT_TRUE(QDir(dir.file(QStringLiteral("pics"))).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(clipboardText(), QStringLiteral("before"));
    EXPECT_TRUE(boxes().empty());
}

TEST_F(Converter, AfterConvertTheWindowShowsTheSizeAndTheStatus)
{
    load(picture(QStringLiteral("Logo.bmp"), stripes(64, 48)));
    form->ConvertiFile_Click();
    EXPECT_TRUE(form->LblResult->text().startsWith(QStringLiteral("N° bytes = ")));
    EXPECT_EQ(testsupport::clipped(*form), "");
    EXPECT_TRUE(testsupport::saveScreenshot(form->grab().toImage(), "bitmap-converted.png"));
}

// This fixture does not open the window in SetUp, so the palette can be removed before the window
// first opens.
class ConverterWithoutPalette : public BitmapTest {
protected:
    dialogs::ScopedScriptedDialogs scripted;
};

TEST_F(ConverterWithoutPalette, SaysSoAndLoadsOnlyOnceThePaletteIsBack)
{
    // The palette's bytes are kept so the same file can be put back later in the test.
    const QByteArray palette = installedPaletteFile();
    QFile::remove(Mod_Bitmap::PalettePath());
    FrmBmpToAsm& form = FrmBmpToAsm::Show();
    const QString missing = LangText(2101) + QLatin1Char(' ') + QDir::toNativeSeparators(Mod_Bitmap::PalettePath());
    // The missing palette is reported in the status line, with its native path after the text.
    EXPECT_EQ(form.StatusText(), missing);

    form.MenuFileLoad_Click();
    EXPECT_EQ(form.StatusText(), missing);
    EXPECT_EQ(scripted->beeps(), 1);
    // The single recorded call is the beep; no file dialog is asked for.
    EXPECT_EQ(scripted->calls().size(), 1u) << "no dialog opens";

    // With the palette back, the same window loads on the next click without being reopened, and
    // the status line clears.
    writeFile(QStringLiteral("app/FileInc/Palette.bmp"), palette);
    scripted->answerFile(writeFile(QStringLiteral("pics/Logo.bmp"), stripes(8, 8)));
    form.MenuFileLoad_Click();
    EXPECT_EQ(form.StatusText(), QString());
    EXPECT_EQ(Modulo_BmpToAsm::state().TableName, QStringLiteral("Logo"));
}

} // namespace
} // namespace bitmaptest
