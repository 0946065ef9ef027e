// What the two loaders let reach a controller: each path (boot loader, firmware update, program,
// firmware and program, memory card, the panel's transfers) on each memory family sends the
// images the build makes whole, and refuses an image past its area, one cut short of its header
// or layout and another model's before anything goes out: no synchronisation, the copies in
// Vostek/Comm as they were, and a status line that names the file and the area.
#include "core/project_ui.h"
#include "core/state.h"
#include "core/texts.h"
#include "link/formloadh8s2134a.h"
#include "link/formloadh8s2134af_1ad.h"
#include "tests/link/fixture.h"
#include "tests/support/builtimages.h"
#include "tests/support/clipping.h"
#include "tests/support/loaderfixture.h"
#include "tests/support/simcontroller.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <utility>
#include <vector>

using Variabili_A::LangText;

namespace {

using memorymap::kController32;
using memorymap::kController64;
using memorymap::kMT560;
using memorymap::kMT640;
using testsupport::builtFilledProgram;
using testsupport::builtFirmware;
using testsupport::builtMemoryImage;
using testsupport::builtProgram;
using testsupport::madeUpBytes;

// Text numbers of the refusal the loader's status line must show; Sent (0) means the transfer has
// to succeed instead.
enum Text : int16_t {
    Sent = 0,
    PastArea = 2272,
    CutShort = 2273,
    OtherModel = 2274,
};
// Text numbers of the area names a refusal includes; NoArea goes only with Sent.
enum AreaText : int16_t {
    NoArea = 0,
    BootArea = 2275,
    FirmwareArea = 2276,
    ProgramArea = 2277,
    FlashArea = 2278,
    MemoryImage = 2279,
    LogicArea = 2280,
};

// One loader run: `what` names it in the trace, `mode` is the download mode passed to the window,
// and `files` are the images written to Comm, in transfer order.
struct FitCase {
    const char* what;
    const char* model;
    int mode;
    std::vector<std::pair<const char*, QByteArray>> files; // every image of the mode
    Text text;
    const char* refused = nullptr; // the file the refusal names
    AreaText area = NoArea;
    bool layout64 = true;          // the model folder links the 64 KB layout
    qsizetype logicBytes = 0;      // the MT560's expansion image in the build (FpgaImageFlag 1)
};

// Drops the last n bytes, for an image cut short of its header or layout.
QByteArray cut(QByteArray b, qsizetype n)
{
    b.chop(n);
    return b;
}

// Appends n fill bytes. The default 0x5A is not an erased 0xFF, so the excess is never mistaken
// for blank flash.
QByteArray padded(QByteArray b, qsizetype n, char fill = char(0x5A))
{
    b.append(QByteArray(n, fill));
    return b;
}

// The refusal's own text with every field as a wildcard.
bool saysRefusal(const QString& shown, int16_t text)
{
    // Each %N field of the text becomes ".+", with the literal parts escaped. So "A%1B%2" matches
    // "^A.+B.+$", and each field must be non-empty.
    const QStringList parts = LangText(text).split(QRegularExpression(QStringLiteral("%\\d")));
    QStringList escaped;
    for (const QString& p : parts)
        escaped << QRegularExpression::escape(p);
    return QRegularExpression(QStringLiteral("^") + escaped.join(QStringLiteral(".+")) + QStringLiteral("$")).match(shown).hasMatch();
}

template <class Window>
class ImageFitTest : public testsupport::LoaderWindowTest<Window, linktest::ProgramFolder> {
protected:
    using Base = testsupport::LoaderWindowTest<Window, linktest::ProgramFolder>;
    // Passes the loader's kernel file names and the generation settings for their 40-byte contents
    // to the loader fixture.
    explicit ImageFitTest(std::vector<const char*> kernels)
        : Base({.serialSettings = QStringLiteral("19200,n,8,1"), .kernels = std::move(kernels), .kernelBytes = 40,
                .kernelSeed = 29, .patternStep = 5, .patternShift = 8})
    {
    }

    // Runs one case from a clean model setup, then checks either a whole transfer or a refusal
    // before any byte is sent.
    void runCase(const FitCase& c)
    {
        SCOPED_TRACE(c.what);
        this->selectModel(QLatin1String(c.model));
        // The file is removed first so that one case's layout does not leak into the next; it is
        // written back only for the 64 KB layout.
        const QString link64 = QStringLiteral("Vostek/%1/Link64.xcl").arg(QLatin1String(c.model));
        QFile::remove(this->dir.file(link64));
        if (c.layout64)
            this->dir.write(link64, "-c\n");
        // The flag and the build record are set together from one field, and the logic image file
        // is written only when the case has one.
        core::project().FpgaImageFlag = c.logicBytes > 0 ? 1 : 0;
        core::project().BuiltFrom.logicImage = c.logicBytes > 0;
        if (c.logicBytes > 0)
            this->dir.write(QStringLiteral("Vostek/MT560/Fpga.bit"), madeUpBytes(c.logicBytes, 9));
        for (const auto& [name, bytes] : c.files)
            this->writeComm(QLatin1String(name), bytes);
        // A new simulated controller for each case, configured for the case's model.
        this->startSimulator(testsupport::modelConfig(c.model));
        Window& form = this->run(c.mode);
        const QString shown = form.Label1->text();
        if (c.text == Sent) {
            ASSERT_TRUE(form.succeeded()) << shown.toStdString();
            (*this->sim)->stop();
            const auto transfers = (*this->sim)->transfers();
            // One transfer per image file, in the order the case lists them.
            ASSERT_EQ(transfers.size(), c.files.size());
            for (size_t i = 0; i < transfers.size(); ++i) {
                // As the loader left the copy (the controller loader writes its headers on it).
                const QByteArray copy = this->comm(QLatin1String(c.files[i].first));
                // The 32 KB layout's memory image goes as far as the flash: past it, it holds
                // erased bytes only.
                const qsizetype whole = c.mode == 6 ? qMin(copy.size(), memorymap::kControllerFlash) : copy.size();
                EXPECT_TRUE(copy.mid(whole) == QByteArray(copy.size() - whole, char(0xFF)));
                // Frames are 128 bytes, with the last one partial: 0x2401 bytes is 73 frames.
                EXPECT_EQ(qsizetype(transfers[i].frames), (whole + 127) / 128) << c.files[i].first;
                // Transfers aimed at the expansion part land in the simulator's second memory.
                const QByteArray& memory = transfers[i].expansion ? (*this->sim)->expansionMemory() : (*this->sim)->memory();
                EXPECT_TRUE(memory.mid(qsizetype(transfers[i].start), whole) == copy.left(whole)) << c.files[i].first;
            }
        } else {
            EXPECT_FALSE(form.succeeded());
            // Every refusal ends as bad input, not as a line or port fault.
            EXPECT_EQ(form.lastOutcome(), comm::BootOutcome::BadInput);
            EXPECT_TRUE(saysRefusal(shown, c.text)) << shown.toStdString();
            // The status line opens with the refused file's name.
            EXPECT_TRUE(shown.startsWith(QLatin1String(c.refused))) << shown.toStdString();
            EXPECT_NE(c.area, NoArea) << "every refusal names the area";
            EXPECT_TRUE(shown.contains(LangText(c.area))) << shown.toStdString();
            // Nothing went out, not even the synchronisation, and no copy was touched.
            EXPECT_TRUE((*this->sim)->log().empty());
            for (const auto& [name, bytes] : c.files)
                EXPECT_TRUE(this->comm(QLatin1String(name)) == bytes) << name;
        }
        this->finish(form);
        // The simulator is dropped so that each case starts with empty memory and an empty log.
        this->sim.reset();
    }
};

// The controller loader with its five kernels: boot, firmware, 32 KB program, 64 KB program and
// memory card.
class ControllerImageFit : public ImageFitTest<FormLoadH8S2134A> {
protected:
    ControllerImageFit()
        : ImageFitTest({"Kernel_BOOT.bin", "kernel_firm_H82134.bin", "kernel_ladd32K_H82134.bin", "kernel_ladd64K_H82134.bin",
                        "Kernel_MMC_H82134.bin"})
    {
    }
};

TEST_F(ControllerImageFit, EachPathSendsTheBuiltImagesWholeAndRefusesTheOthersBeforeAnythingGoesOut)
{
    // firmLadd64 is the 64 KB firmware area plus 0x2400 bytes of program, as one
    // firmware-and-program image.
    const QByteArray mt560Image = builtMemoryImage(kMT560, 0x3000, 4);
    const QByteArray image64 = builtMemoryImage(kController64, 0x2400, 5);
    const QByteArray firmLadd64 = madeUpBytes(kController64.firmwareArea + 0x2400, 6);
    // Mode 0 is the boot loader, 1 the firmware, 2 and 4 the 32 KB and 64 KB programs, 3 and 5
    // firmware with program, and 6 the memory card. A 64 KB program of exactly 0x10000 bytes goes
    // out, while 0x10001 is refused. The MT560's image is refused as another model's even when cut
    // to 0x20000 bytes.
    const FitCase cases[] = {
        // The boot-loader update.
        {"boot loader of the installation", "KR480x1", 0, {{"Prg.bin", madeUpBytes(40, 1)}}, Sent},
        {"boot loader one byte past its area", "KR480x1", 0, {{"Prg.bin", madeUpBytes(0x10001, 1)}}, PastArea, "Prg.bin", BootArea},
        // The firmware update: the firmware of the layout the model folder links.
        {"firmware of the 64 KB layout", "KR480x1", 1, {{"Prg0.bin", builtFirmware(kController64, 2)}}, Sent},
        {"firmware of the 32 KB layout", "QKR303", 1, {{"Prg0.bin", builtFirmware(kController32, 2)}}, Sent, nullptr, NoArea, false},
        {"firmware one byte past its area", "KR480x1", 1, {{"Prg0.bin", padded(builtFirmware(kController64, 2), 2)}}, PastArea, "Prg0.bin", FirmwareArea},
        {"firmware cut short of its header", "KR480x1", 1, {{"Prg0.bin", cut(builtFirmware(kController64, 2), 1)}}, CutShort, "Prg0.bin", FirmwareArea},
        {"a 5-byte firmware", "KR480x1", 1, {{"Prg0.bin", madeUpBytes(5, 2)}}, CutShort, "Prg0.bin", FirmwareArea},
        {"the panels' firmware", "KR480x1", 1, {{"Prg0.bin", builtFirmware(kMT560, 2)}}, PastArea, "Prg0.bin", FirmwareArea},
        {"the 64 KB layout's firmware in a 32 KB folder", "QKR303", 1, {{"Prg0.bin", builtFirmware(kController64, 2)}}, OtherModel, "Prg0.bin", FirmwareArea, false},
        // The send command's program.
        {"program of the 64 KB layout", "KR480x1", 4, {{"Prg1.bin", builtProgram(0x2400, 3)}}, Sent},
        {"program filling the 64 KB area", "KR480x1", 4, {{"Prg1.bin", builtProgram(0x10000, 3)}}, Sent},
        {"program one byte past the 64 KB area", "KR480x1", 4, {{"Prg1.bin", builtProgram(0x10001, 3)}}, PastArea, "Prg1.bin", ProgramArea},
        {"program one byte past the 32 KB area", "QKR303", 2, {{"Prg1.bin", builtProgram(0x8001, 3)}}, PastArea, "Prg1.bin", ProgramArea, false},
        {"program cut short of its header", "KR480x1", 4, {{"Prg1.bin", cut(builtProgram(0x2400, 3), 100)}}, CutShort, "Prg1.bin", ProgramArea},
        {"a panel's program", "KR480x1", 4, {{"Prg1.bin", builtProgram(0x30000, 3)}}, PastArea, "Prg1.bin", ProgramArea},
        // The send command's firmware and program.
        {"firmware and program of the 64 KB layout", "KR480x1", 5, {{"Prg2.bin", firmLadd64}}, Sent},
        {"firmware and program one byte past the flash", "KR480x1", 5, {{"Prg2.bin", madeUpBytes(0x1F001, 6)}}, PastArea, "Prg2.bin", FlashArea},
        {"firmware and program without the program's header", "KR480x1", 5, {{"Prg2.bin", madeUpBytes(0xF007, 6)}}, CutShort, "Prg2.bin", FlashArea},
        {"the 64 KB layout's firmware and program sent as the 32 KB's", "QKR303", 3, {{"Prg2.bin", firmLadd64}}, CutShort, "Prg2.bin", FlashArea, false},
        // The memory card.
        {"memory image of the 64 KB layout", "KR480x1", 6, {{"Prg3.bin", image64}}, Sent},
        {"memory image of the 32 KB layout", "QKR303", 6, {{"Prg3.bin", builtMemoryImage(kController32, 0x2400, 5)}}, Sent, nullptr, NoArea, false},
        {"memory image one byte past the flash", "KR480x1", 6, {{"Prg3.bin", padded(image64, 1)}}, PastArea, "Prg3.bin", MemoryImage},
        {"memory image cut short", "KR480x1", 6, {{"Prg3.bin", cut(image64, 1)}}, CutShort, "Prg3.bin", MemoryImage},
        {"memory image cut to 1000 bytes", "KR480x1", 6, {{"Prg3.bin", image64.left(1000)}}, CutShort, "Prg3.bin", MemoryImage},
        // Only the layout the model folder builds, as for the firmware.
        {"the 32 KB layout's memory image in a 64 KB folder", "KR480x1", 6, {{"Prg3.bin", builtMemoryImage(kController32, 0x2400, 5)}}, OtherModel, "Prg3.bin", FirmwareArea},
        {"the 64 KB layout's memory image in a 32 KB folder", "QKR303", 6, {{"Prg3.bin", image64}}, OtherModel, "Prg3.bin", FirmwareArea, false},
        {"the MT560's memory image", "KR480x1", 6, {{"Prg3.bin", mt560Image}}, OtherModel, "Prg3.bin", FirmwareArea},
        {"the MT560's memory image cut to the flash", "KR480x1", 6, {{"Prg3.bin", mt560Image.left(0x20000)}}, OtherModel, "Prg3.bin", FirmwareArea},
    };
    for (const FitCase& c : cases)
        runCase(c);
}

// The panel loader marks its success on the main window's pointer.
class PointerLeftAlone : public core::ProjectUi {
public:
    // Ignores the busy-pointer calls that reach the installed project UI, so no main window needs
    // to exist.
    void setBusyPointer(bool) override {}
};

// The refusal as the user reads it, in each language: whole, the window grown to hold it.
TEST_F(ControllerImageFit, TheRefusalFitsTheWindowInEachLanguage)
{
    selectModel(QStringLiteral("KR480x1"));
    QDir().mkpath(QStringLiteral(LADRIX_SCREENSHOT_DIR));
    // One image past the 64 KB program area and one cut short, so that both refusal texts are
    // measured.
    const std::pair<const char*, QByteArray> images[] = {{"past", builtProgram(0x10001, 3)}, {"cut", cut(builtProgram(0x2400, 3), 100)}};
    for (const auto& [kind, image] : images) {
        writeComm(QStringLiteral("Prg1.bin"), image);
        // Languages 0 to 3; each one's refusal is checked and saved as its own screenshot.
        for (int16_t language = 0; language < 4; ++language) {
            SCOPED_TRACE(std::string(kind) + " " + std::to_string(language));
            core::settings().LanguageIndex = language;
            FormLoadH8S2134A& form = run(4);
            // Shown before measuring, so the clipping check sees the laid-out window.
            form.show();
            EXPECT_TRUE(form.Label1->text().startsWith(QStringLiteral("Prg1.bin "))) << form.Label1->text().toStdString();
            // An empty result means no label text is clipped by the window's size.
            EXPECT_EQ(testsupport::clipped(form), "");
            EXPECT_TRUE(form.grab().toImage().save(
                QStringLiteral(LADRIX_SCREENSHOT_DIR "/loader-refusal-%1-%2.png").arg(QLatin1String(kind)).arg(language)));
            finish(form);
        }
    }
}

// The panel loader with seven kernels: boot, a memory-card kernel for each panel, and
// firmware-with-program and program kernels.
class PanelImageFit : public ImageFitTest<FormLoadH8S2134AF_1AD> {
protected:
    PanelImageFit()
        : ImageFitTest({"Kernel_BOOT.bin", "Kernel_MMC_MT560.bin", "Kernel_MMC_MT640.bin", "Kernel_firmladd_MT560_EXP.bin",
                        "Kernel_firmladd_MT640.bin", "kernel_ladd_MT560.bin", "kernel_ladd_MT640.bin"})
    {
    }
    // The UI is installed after the base setup and removed before the base teardown, so the loader
    // never reaches it outside the test.
    void SetUp() override
    {
        ImageFitTest::SetUp();
        core::setProjectUi(&ui_);
    }
    void TearDown() override
    {
        core::setProjectUi(nullptr);
        ImageFitTest::TearDown();
    }

private:
    // A member, so it outlives every run that holds the installed pointer.
    PointerLeftAlone ui_;
};

TEST_F(PanelImageFit, EachTransferSendsTheBuiltImagesWholeAndRefusesTheOthersBeforeAnythingGoesOut)
{
    const QByteArray fw640 = builtFirmware(kMT640, 1), fw560 = builtFirmware(kMT560, 1);
    // A filled MT560 program for mode 10, sent alongside a 0x1000-byte logic image.
    const QByteArray filled = builtFilledProgram(kMT560, 0x5000, 2);
    const QByteArray logic = madeUpBytes(0x1000, 3);
    // Mode 7 sends firmware then program, 9 the program alone, 10 the MT560's firmware with a
    // filled program and logic, and 8 the memory card. Padding the filled program with even one
    // 0xFF byte is refused. A memory image carrying a 0x10000-byte logic part is refused when the
    // build recorded 0x1000. The MT640's image on an MT560 is past the area, while a controller's
    // image on an MT640 is another model's.
    const FitCase cases[] = {
        {"boot loader of the installation", "MT560", 0, {{"Prg.bin", madeUpBytes(40, 1)}}, Sent},
        {"boot loader one byte past the MT560's area", "MT560", 0, {{"Prg.bin", madeUpBytes(0x60001, 1)}}, PastArea, "Prg.bin", BootArea},
        {"boot loader one byte past the MT640's area", "MT640", 0, {{"Prg.bin", madeUpBytes(0xC0001, 1)}}, PastArea, "Prg.bin", BootArea},
        // Firmware, then the program from the external flash.
        {"firmware and program", "MT640", 7, {{"Prg0.bin", fw640}, {"Prg1.bin", builtProgram(0x9000, 2)}}, Sent},
        {"program one byte past the MT640's area", "MT640", 7, {{"Prg0.bin", fw640}, {"Prg1.bin", builtProgram(0xC0001, 2)}}, PastArea, "Prg1.bin", ProgramArea},
        {"program cut short of its header", "MT560", 7, {{"Prg0.bin", fw560}, {"Prg1.bin", cut(builtProgram(0x9000, 2), 1)}}, CutShort, "Prg1.bin", ProgramArea},
        {"firmware cut short of its header", "MT560", 7, {{"Prg0.bin", cut(fw560, 1)}, {"Prg1.bin", builtProgram(0x900, 2)}}, CutShort, "Prg0.bin", FirmwareArea},
        {"a controller's firmware", "MT640", 7, {{"Prg0.bin", builtFirmware(kController64, 1)}, {"Prg1.bin", builtProgram(0x900, 2)}}, OtherModel, "Prg0.bin", FirmwareArea},
        {"the MT560's program area past, program alone", "MT560", 9, {{"Prg1.bin", builtProgram(0x70000, 2)}}, PastArea, "Prg1.bin", ProgramArea},
        {"program alone", "MT560", 9, {{"Prg1.bin", builtProgram(0x9000, 2)}}, Sent},
        // The MT560 with its expansion part.
        {"firmware, filled program and logic", "MT560", 10, {{"Prg0.bin", fw560}, {"Prg4.bin", filled}, {"Prg5.bin", logic}}, Sent},
        {"filled program one byte past its area", "MT560", 10, {{"Prg0.bin", fw560}, {"Prg4.bin", padded(filled, 1, char(0xFF))}, {"Prg5.bin", logic}}, PastArea, "Prg4.bin", ProgramArea},
        {"filled program cut short", "MT560", 10, {{"Prg0.bin", fw560}, {"Prg4.bin", filled.left(0x50000)}, {"Prg5.bin", logic}}, CutShort, "Prg4.bin", ProgramArea},
        {"logic one byte past its area", "MT560", 10, {{"Prg0.bin", fw560}, {"Prg4.bin", filled}, {"Prg5.bin", madeUpBytes(72 * 1024 + 1, 3)}}, PastArea, "Prg5.bin", LogicArea},
        // The memory card.
        {"MT640 memory image", "MT640", 8, {{"Prg3.bin", builtMemoryImage(kMT640, 0x9000, 4)}}, Sent},
        {"MT560 memory image", "MT560", 8, {{"Prg3.bin", builtMemoryImage(kMT560, 0x9000, 4)}}, Sent},
        {"MT560 memory image with the logic image", "MT560", 8, {{"Prg3.bin", builtMemoryImage(kMT560, 0x9000, 4, 0x1000)}}, Sent, nullptr, NoArea, true, 0x1000},
        {"MT560 memory image past its end", "MT560", 8, {{"Prg3.bin", padded(builtMemoryImage(kMT560, 0x9000, 4), 0x10000)}}, PastArea, "Prg3.bin", MemoryImage},
        {"MT560 memory image with another logic image", "MT560", 8, {{"Prg3.bin", builtMemoryImage(kMT560, 0x9000, 4, 0x10000)}}, PastArea, "Prg3.bin", MemoryImage, true, 0x1000},
        {"MT560 memory image cut to 1000 bytes", "MT560", 8, {{"Prg3.bin", builtMemoryImage(kMT560, 0x9000, 4).left(1000)}}, CutShort, "Prg3.bin", MemoryImage},
        {"the MT640's memory image", "MT560", 8, {{"Prg3.bin", builtMemoryImage(kMT640, 0x9000, 4)}}, PastArea, "Prg3.bin", MemoryImage},
        {"a controller's memory image", "MT640", 8, {{"Prg3.bin", builtMemoryImage(kController64, 0x900, 4)}}, OtherModel, "Prg3.bin", FirmwareArea},
    };
    // Each case runs on its own simulator and its own copies of the files.
    for (const FitCase& c : cases)
        runCase(c);
}

} // namespace
