// What a project file's cell shows is what its compile builds: every parameter of a contact or a
// coil, a move's source or destination, in a file of this version or an older one, compiles to
// the number its text shows, or the compile stops at that cell and writes no C.
#include "legacy_records.h"

#include "compiler/b_compiler.h"
#include "core/legacy_files.h"
#include "core/texts.h"

#include <QFile>

#include <cstring>
#include <cstdint>

using namespace projecttest;

// Named: the test program compiles its files in unity batches.
namespace compilednumbers {

// The compile's progress, shown nowhere.
class NoStatusPanel : public B_Compiler::CompilerUi {
public:
    void setStatusText(const QString&) override {}
};

class CompiledNumbers : public ProjectFolder {
protected:
    void SetUp() override
    {
        ProjectFolder::SetUp();
        B_Compiler::setCompilerUi(&status_);
    }
    void TearDown() override
    {
        B_Compiler::setCompilerUi(nullptr);
        ProjectFolder::TearDown();
    }

private:
    NoStatusPanel status_;
};

using Slots = std::array<Slot, 4>;

Slot unused()
{
    return Slot{le32(-1), -1, 0};
}

TEST_F(CompiledNumbers, EverySlotCompilesToTheNumberItsTextShowsOrTheCompileStopsAtItsCell)
{
    // Row 0: a contact in column 1 driving a coil in column 2, as the installed KR470 catalogue
    // has them; the other element is a plain input or output.
    struct Cell {
        int kind, type, number;
        const char* code;
        const char* text;
        Slots slotList;
    };
    const Cell input{core::NA, 0, 0, "I1", "", {unused(), unused(), unused(), unused()}};
    const Cell output{core::BOB, 40, 0, "Q1", "", {unused(), unused(), unused(), unused()}};
    const Cell power{core::VCC, -1, 0, "", "", {unused(), unused(), unused(), unused()}};
    // A bit contact: the word VW`word`, bit `bit`.
    auto bit = [](const QByteArray& word, int bitNumber, const char* text) {
        return Cell{core::NA, 12, -1, "BIT", text, {Slot{word, 1, 1}, Slot{le32(0), 102, int16_t(bitNumber)}, unused(), unused()}};
    };
    // A comparison contact: VW`word` == K`constant`.
    auto equal = [](const QByteArray& word, const QByteArray& constant, const char* text) {
        return Cell{core::IFF, 14, -1, "IF", text, {Slot{word, 1, 1}, Slot{le32(0), 103, 0}, Slot{constant, 1, 0}, unused()}};
    };
    // A move into VW`destination` from the operand of sub-range `area` (0 K, 1 VW).
    auto move = [](const QByteArray& destination, int area, const QByteArray& source, const char* text) {
        return Cell{core::BOB, 45, -1, "MOV", text, {Slot{destination, 1, 1}, Slot{source, 1, int16_t(area)}, unused(), unused()}};
    };
    // Timer 2 of base 100 ms with the preset K`preset`.
    auto timer = [](const QByteArray& preset, const char* text) {
        return Cell{core::BOB, 43, 1, "T2", text, {Slot{le32(0), 104, 1}, Slot{preset, 1, 0}, unused(), unused()}};
    };
    // The file the cells come from; the older ones hold their slots as floating numbers (f32),
    // a project file of this version as whole numbers (le32).
    enum class File { Project, OlderProject, OlderLadder };
    using enum File;
    struct Case {
        const char* name;
        File file;
        Cell contact, coil;
        int column;         // of the stop
        const char* shown;  // the stop's detail; nullptr: builds
        QStringList lines;  // of the C it builds
    };
    const Case cases[] = {
        // An older file kept the word 1.5: the open rounds it to 2 and the sheet shows word 1, bit 5.
        {"older project: bit contact's word 1.5 shown as word 1", OlderProject,
         bit(f32(1.5f), 5, " ( VW1.5 )"), output, 1, "VW1.5", {}},
        {"older project: comparison's constant 5.5 shown as 5", OlderProject,
         equal(f32(1), f32(5.5f), " ( VW1==K5 )"), output, 1, "VW1==K5", {}},
        {"older project: timer preset 12.5 shown as 13", OlderProject,
         input, timer(f32(12.5f), " ( 100ms ,K13 )"), 2, "K13", {}},
        {"older project: move destination 1.5 shown as 1", OlderProject,
         input, move(f32(1.5f), 0, f32(7), " ( VW1K7 )"), 2, "VW1K7", {}},
        {"older project: move source 1.5 shown with its fraction", OlderProject,
         input, move(f32(1999), 0, f32(1.5f), " ( VW1999K1.5 )"), 2, "VW1999K1.5", {}},
        {"older project: whole values build", OlderProject,
         bit(f32(2), 5, " ( VW2.5 )"), timer(f32(12), " ( 100ms ,K12 )"), 0, nullptr,
         {"BITna( 1, 2, 5)", "TSet( 2, 1, 0, 12);"}},
        {"older ladder file: bit contact's word 1.5 shown as word 1", OlderLadder,
         bit(f32(1.5f), 5, " ( VW1.5 )"), output, 1, "VW1.5", {}},
        {"older ladder file: move destination 1.5 shown as 1", OlderLadder,
         input, move(f32(1.5f), 0, f32(7), " ( VW1K7 )"), 2, "VW1K7", {}},
        {"older ladder file: whole values build", OlderLadder,
         bit(f32(2), 5, " ( VW2.5 )"), move(f32(3), 0, f32(7), " ( VW3K7 )"), 0, nullptr,
         {"BITna( 1, 2, 5)", "MOVSet( 1, 3, 0, 7);"}},
        // A hand-made file whose text and stored number differ.
        {"bit contact shown as word 1, bit 5 over word 3, bit 7", Project, bit(le32(3), 7, " ( VW1.5 )"), output, 1, "VW1.5", {}},
        {"comparison shown against K5 over 6", Project, equal(le32(1), le32(6), " ( VW1==K5 )"), output, 1, "VW1==K5", {}},
        {"timer preset shown as 12 over 13", Project, input, timer(le32(13), " ( 100ms ,K12 )"), 2, "K12", {}},
        {"move source shown as K12 over 13", Project, input, move(le32(1999), 0, le32(13), " ( VW1999K12 )"), 2, "VW1999K12", {}},
        {"move destination shown as VW1 over 5", Project, input, move(le32(5), 0, le32(7), " ( VW1K7 )"), 2, "VW1K7", {}},
        {"move source shown as a constant over a word", Project,
         input, move(le32(1999), 1, le32(12), " ( VW1999K12 )"), 2, "VW1999K12", {}},
        {"move shown without its operands", Project, input, move(le32(1999), 0, le32(13), " (  )"), 2, "(  )", {}},
        {"bit contact shown with a part no slot holds", Project, bit(le32(3), 7, " ( VW3.7K1 )"), output, 1, "VW3.7K1", {}},
        // Valid cells of each kind compile to the numbers they show.
        {"bit contact builds", Project, bit(le32(3), 7, " ( VW3.7 )"), output, 0, nullptr, {"BITna( 1, 3, 7)"}},
        {"comparison builds", Project, equal(le32(1), le32(-5), " ( VW1==K-5 )"), output, 0, nullptr, {"IFna( 1, 1, 0, 0,-5)"}},
        {"timer builds", Project, input, timer(le32(12), " ( 100ms ,K12 )"), 0, nullptr, {"TSet( 2, 1, 0, 12);"}},
        {"move builds", Project,
         input, move(le32(1999), 0, le32(13), " ( VW1999K13 )"), 0, nullptr, {"MOVSet( 1, 1999, 0, 13);"}},
        {"move of the smallest constant builds", Project,
         input, move(le32(0), 0, le32(INT32_MIN), " ( VW0K-2147483648 )"), 0, nullptr, {"MOVSet( 1, 0, 0,-2147483648);"}},
    };
    const QString cFile = modelFile(QStringLiteral("KR470A"), QStringLiteral("ladder.c"));
    const QString bodyFile = dir.file(QStringLiteral("ladder.c"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.file == OlderLadder) {
            auto cell = [](const Cell& e) {
                LegacyRecord r;
                r.kind = e.kind;
                r.code = e.code;
                r.type = e.type;
                r.params = e.text;
                r.number = e.number;
                for (size_t k = 0; k < 4; ++k) {
                    std::memcpy(&r.values[k], e.slotList[k].value.constData(), 4);
                    r.ids[k] = e.slotList[k].id;
                    r.subRanges[k] = e.slotList[k].subRange;
                }
                return r;
            };
            const LegacyFile file = LegacyFile(wholeLength(200))
                                        .cell(0, 0, cell(power))
                                        .cell(0, 1, cell(c.contact))
                                        .cell(0, 2, cell(c.coil))
                                        .put(trailerRecord(200), legacyTrailer("KR470A"));
            dir.write(QStringLiteral("plant.lx4"), file.bytes());
            core::project().ProjectFile = dir.file(QStringLiteral("plant.lx4"));
            core::InizializzaFoglioVariabili();
            C_File::LoadFileLx4();
        } else {
            auto cell = [](int col, const Cell& e) {
                return record(0, cellData(0, col, e.kind, e.code, e.type, e.number, e.text, "", e.slotList));
            };
            const int16_t version = c.file == OlderProject ? int16_t(ModuloFS::FirstIntegerVersion - 1) : ModuloFS::FileVersion();
            dir.write(QStringLiteral("plant.lxp"),
                      magic() + record(7, le16(version)) + cell(0, power) + cell(1, c.contact) + cell(2, c.coil));
            load(dir.file(QStringLiteral("plant.lxp")));
        }
        QFile::remove(cFile);
        QFile::remove(bodyFile);
        const qsizetype seen = scripted->msgBoxPrompts().size();

        const bool built = B_Compiler::Compile();

        const QStringList boxes = scripted->msgBoxPrompts().mid(seen);
        if (!c.shown) {
            EXPECT_TRUE(built);
            EXPECT_EQ(boxes, QStringList());
            const QString compiled = QString::fromLatin1(vb::readWholeFile(cFile));
            for (const QString& line : c.lines)
                EXPECT_TRUE(compiled.contains(line)) << line.toStdString() << " in\n" << compiled.toStdString();
            continue;
        }
        EXPECT_FALSE(built);
        EXPECT_EQ(boxes, QStringList{Variabili_A::LangText(2011) + QStringLiteral(": R0 C%1\r\n").arg(c.column)
                                     + Variabili_A::LangText(2023) + QLatin1Char(' ') + QString::fromLatin1(c.shown)});
        EXPECT_FALSE(QFile::exists(cFile));
        EXPECT_FALSE(QFile::exists(bodyFile));
    }
}

} // namespace compilednumbers
