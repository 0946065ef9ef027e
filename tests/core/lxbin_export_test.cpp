// The exported program file: its bytes by model, the images and identifiers it refuses, its name,
// and the controller menu's command with what it shows and the files it leaves.
#include "core/lxbin_export.h"
#include "core/build_inputs.h"
#include "core/project_ui.h"
#include "core/state.h"
#include "core/texts.h"
#include "tests/support/installedtexts.h"
#include "tests/support/programtest.h"
#include "tests/support/qstringprint.h"
#include "tests/support/scopedenv.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/tempdir.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Sizes of the smallest images the downloader can split: the kernel area, the firmware region
// and the program region's 8-byte header.
constexpr qsizetype kSmallestController = 0x1000 + 0xF000 + 8;
constexpr qsizetype kSmallestPanel = 0x1000 + 0x1F000 + 8;

// An image whose every byte tells where it came from.
QByteArray image(qsizetype size)
{
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251) % 256);
    return bytes;
}

QByteArray trailer(uint8_t id, uint8_t speed)
{
    return QByteArray("LADRIX") + char(id) + char(speed);
}

// The build's memory image in the model folder of the project's model.
void putImage(const testsupport::TempDir& root, const QByteArray& bytes)
{
    root.write(QStringLiteral("Vostek/%1/MemoFirmLadd.bin").arg(core::settings().PlcType), bytes);
}

TEST(LxbinFile, ImageFromTheFirmwareOnThenTheTrailer)
{
    struct Case {
        const char* type;
        int32_t id;
        qsizetype size;
        uint8_t speed;
    } const cases[] = {
        {"KR480x1", 5, kSmallestController + 0x1000, 11},
        {"MT640", 40, kSmallestPanel + 0x300, 8},
        {"MT560", 41, kSmallestPanel, 8},
        {"KR310", 7, kSmallestController, 11},
        {"ZELTON", 30, kSmallestController + 17, 0},
        {"kr480x1", 5, kSmallestController, 0}, // the model names are compared exactly
        {"KR470A", 0, kSmallestController, 11},
        {"RCQ900", 255, kSmallestController, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const QByteArray source = image(c.size);
        const core::LxbinFile file = core::MakeLxbinFile(source, QLatin1String(c.type), c.id);
        ASSERT_EQ(file.refusedText, 0);
        ASSERT_EQ(file.bytes.size(), c.size - 4096 + 8);
        EXPECT_TRUE(file.bytes.left(c.size - 4096) == source.mid(4096));
        EXPECT_EQ(file.bytes.right(8), trailer(uint8_t(c.id), c.speed));
    }
}

// Refused: an identifier the trailer's byte cannot hold, an image without the program region's
// header where the downloader reads the program length (a panel's lies further on).
TEST(LxbinFile, Refusals)
{
    struct Case {
        const char* what;
        const char* type;
        int32_t id;
        qsizetype size;
        int16_t text;
    } const cases[] = {
        {"identifier 256", "KR480x1", 256, kSmallestController, core::TextLxbinBadIdPlc},
        {"negative identifier", "KR480x1", -1, kSmallestController, core::TextLxbinBadIdPlc},
        {"empty image", "KR480x1", 5, 0, core::TextLxbinNoImage},
        {"kernel area only", "KR480x1", 5, 4096, core::TextLxbinNoImage},
        {"header cut short", "KR480x1", 5, kSmallestController - 1, core::TextLxbinNoImage},
        {"controller image for a panel", "MT560", 41, kSmallestPanel - 1, core::TextLxbinNoImage},
        {"controller image for the other panel", "MT640", 40, kSmallestController + 0x1000, core::TextLxbinNoImage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const core::LxbinFile file = core::MakeLxbinFile(image(c.size), QLatin1String(c.type), c.id);
        EXPECT_EQ(file.refusedText, c.text);
        EXPECT_TRUE(file.bytes.isEmpty());
    }
}

TEST(LxbinFile, NameBesideTheProject)
{
    struct Case {
        const char* project;
        std::optional<const char*> name;
    } const cases[] = {
        {"C:\\P\\PLANT.LXP", "C:\\P\\PLANT.lxbin"},
        {"/home/u/plant.lxp", "/home/u/plant.lxbin"},
        {"/home/u/Plant.Lxp", "/home/u/Plant.lxbin"},
        {"C:\\P\\*.lxp", std::nullopt},     // untitled
        {"C:\\P\\*.LXP", std::nullopt},
        {"C:\\P\\PLANT.LAD", std::nullopt}, // still named after an older ladder file
        {"C:\\P\\PLANT.lxl", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.project);
        const std::optional<QString> name = core::LxbinFileName(QString::fromLatin1(c.project));
        ASSERT_EQ(name.has_value(), c.name.has_value());
        if (name) {
            EXPECT_EQ(*name, QString::fromLatin1(*c.name));
        }
    }
}

class BusyRecorder : public core::ProjectUi {
public:
    void setBusyPointer(bool busy) override { pointers << (busy ? QStringLiteral("busy") : QStringLiteral("normal")); }
    QStringList pointers;
};

class ExportCommand : public testsupport::ProgramTest {
protected:
    void SetUp() override
    {
        texts = testsupport::openInstalledTexts(1);
        core::setProjectUi(&ui);
        core::settings().PlcType = QStringLiteral("KR480x1");
        core::ProjectState& p = core::project();
        p.PlcChosen = true;
        p.BuildState = core::Built;
        p.IdPlc = 5;
        p.ProjectFile = dir.file(QStringLiteral("P/PLANT.LXP"));
        dir.write(QStringLiteral("P/PLANT.LXP"), "project");
        core::recordBuild(core::currentBuildInputs());
    }
    void TearDown() override
    {
        core::setProjectUi(nullptr);
        Variabili_A::SetLingueRecordset(nullptr);
    }

    QString exported() const { return dir.file(QStringLiteral("P/PLANT.lxbin")); }
    bool exportedExists() const { return QFileInfo::exists(exported()); }

    testsupport::TempDir dir;
    testsupport::ScopedEnv root{"LADRIX40_ROOT", dir.path()};
    std::unique_ptr<dao::Database> texts;
    dialogs::ScopedScriptedDialogs boxes;
    BusyRecorder ui;
};

// The image of the model folder under the installation root goes beside the project file,
// replacing an earlier, longer export whole; nothing is shown.
TEST_F(ExportCommand, WritesBesideTheProject)
{
    const QByteArray source = image(kSmallestController + 0x2345);
    putImage(dir, source);
    dir.write(QStringLiteral("P/PLANT.lxbin"), QByteArray(0x40000, 'x'));

    ExportCommands::MenuEsportaFileLXBIN_Click();

    EXPECT_TRUE(boxes->calls().empty());
    EXPECT_EQ(ui.pointers, QStringList({QStringLiteral("busy"), QStringLiteral("normal")}));
    const QByteArray file = dir.read(QStringLiteral("P/PLANT.lxbin"));
    ASSERT_EQ(file.size(), source.size() - 4096 + 8);
    EXPECT_TRUE(file.left(source.size() - 4096) == source.mid(4096));
    EXPECT_EQ(file.right(8), trailer(5, 11));
    QStringList files = QDir(dir.file(QStringLiteral("P"))).entryList(QDir::Files);
    files.sort();
    EXPECT_EQ(files, QStringList({QStringLiteral("PLANT.LXP"), QStringLiteral("PLANT.lxbin")})) << "no temporary file left behind";
}

// The command's three tests in their order: no model does nothing, not built says text 311 (with
// OK and no title), an untitled project or one named after an older file does nothing.
TEST_F(ExportCommand, TestsBeforeExporting)
{
    struct Case {
        const char* what;
        bool chosen;
        int16_t buildState;
        const char* project;
        bool says311;
    } const cases[] = {
        {"no model chosen", false, core::Built, "P/PLANT.LXP", false},
        {"no model chosen, not built", false, core::NotBuilt, "P/PLANT.LXP", false},
        {"not built", true, core::NotBuilt, "P/PLANT.LXP", true},
        {"not built, untitled", true, core::NotBuilt, "P/*.lxp", true},
        {"untitled", true, core::Built, "P/*.lxp", false},
        {"older ladder file", true, core::Built, "P/PLANT.lad", false},
    };
    putImage(dir, image(kSmallestController));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        core::project().PlcChosen = c.chosen;
        core::project().BuildState = c.buildState;
        core::project().ProjectFile = dir.file(QLatin1String(c.project));
        // Built as the case's project stands: the program carries the project's name.
        core::recordBuild(core::currentBuildInputs());
        const size_t before = boxes->calls().size();

        ExportCommands::MenuEsportaFileLXBIN_Click();

        ASSERT_EQ(boxes->calls().size() - before, c.says311 ? 1u : 0u);
        if (c.says311) {
            const auto& box = boxes->calls().back();
            EXPECT_EQ(box.prompt, Variabili_A::LangText(311));
            EXPECT_EQ(box.buttons, dialogs::vbOKOnly);
            EXPECT_TRUE(box.title.isEmpty());
        }
        EXPECT_TRUE(ui.pointers.isEmpty());
        EXPECT_EQ(QDir(dir.file(QStringLiteral("P"))).entryList(QDir::Files), QStringList({QStringLiteral("PLANT.LXP")}));
    }
}

// A refusal tells why and writes nothing: an earlier export stays as it was.
TEST_F(ExportCommand, RefusalsKeepAnEarlierExport)
{
    struct Case {
        const char* what;
        void (*arrange)(const testsupport::TempDir&);
        int16_t text;
    } const cases[] = {
        {"no memory image", [](const testsupport::TempDir&) {}, core::TextLxbinNoImage},
        {"image without the program region", [](const testsupport::TempDir& root) { putImage(root, image(4096)); }, core::TextLxbinNoImage},
        {"identifier over 255",
         [](const testsupport::TempDir& root) {
             putImage(root, image(kSmallestController));
             core::project().IdPlc = 300;
         },
         core::TextLxbinBadIdPlc},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(dir.file(QStringLiteral("Vostek/KR480x1/MemoFirmLadd.bin")));
        core::project().IdPlc = 5;
        dir.write(QStringLiteral("P/PLANT.lxbin"), "earlier export");
        c.arrange(dir);
        const size_t before = boxes->calls().size();
        ui.pointers.clear();

        ExportCommands::MenuEsportaFileLXBIN_Click();

        ASSERT_EQ(boxes->calls().size() - before, 1u);
        EXPECT_EQ(boxes->calls().back().prompt, Variabili_A::LangText(c.text));
        EXPECT_EQ(ui.pointers.value(ui.pointers.size() - 1), QStringLiteral("normal"));
        EXPECT_EQ(dir.read(QStringLiteral("P/PLANT.lxbin")), QByteArray("earlier export"));
    }
}

// A target that cannot be written is reported with the reason; nothing else changes.
TEST_F(ExportCommand, WriteFailureIsReported)
{
    putImage(dir, image(kSmallestController));
    ASSERT_TRUE(QDir().mkpath(exported())); // a folder where the file would go

    ExportCommands::MenuEsportaFileLXBIN_Click();

    ASSERT_EQ(boxes->calls().size(), 1u);
    const QStringList lines = boxes->calls()[0].prompt.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], Variabili_A::LangText(core::TextLxbinNotWritten));
    EXPECT_TRUE(lines[1].startsWith(QDir::toNativeSeparators(exported()) + QStringLiteral(": "))) << lines[1].toStdString();
    EXPECT_TRUE(QFileInfo(exported()).isDir());
    EXPECT_EQ(core::project().BuildState, core::Built);
    EXPECT_EQ(ui.pointers, QStringList({QStringLiteral("busy"), QStringLiteral("normal")}));
}

} // namespace
