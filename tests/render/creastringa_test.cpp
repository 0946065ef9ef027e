// The parameter display text of the symbolic view: separators between the four slots.
#include "core/sheet.h"
#include "editor/formsheet.h"
#include "tests/support/programtest.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    QStringList texts; // slot 0 first; missing slots are empty
    QString expected;
};

class ParameterText : public testsupport::ProgramTest {
protected:
    void SetUp() override { core::InizializzaMemoriaCelle(); }
};

TEST_F(ParameterText, JoinsTheSlotsBySeparatorRules)
{
    const Case cases[] = {
        {{"A", "B"}, "A , B"},
        {{"Count", "=5"}, "Count = 5"},
        {{"X=5"}, "X= 5"},
        {{"A=B=C"}, "A= B=C"},
        {{"A", "AND", "B"}, "A AND B"},
        {{"A", "and", "B"}, "A , and , B"},
        {{"A", ".1"}, "A.1"},
        {{"A", "#5"}, "A #5"},
        {{"A", "[3]"}, "A , [3]"},
        {{"A+", "B"}, "A+ B"},
        {{"A", "", "C"}, "AC"},
        // Step 1 leaves texts with a blank after "=", or "=" first or last, unchanged.
        {{"X= 5"}, "X= 5"},
        {{"=X"}, "=X"},
        {{"X="}, "X="},
        // "N° byte" is joined to each neighbour by one blank.
        {{"A", "N\u00B0 byte 2", "B"}, "A N\u00B0 byte 2 B"},
        // The other operator words, and an operator ending the left text.
        {{"V1", "OR", "V2", "XOR"}, "V1 OR V2 XOR"},
        {{"R", "ROL", "2"}, "R ROL 2"},
        {{"A,", "B"}, "A, B"},
        {{"M[", "4"}, "M[ 4"},
        // Texts starting with an operator get a blank after it; ] , # are joined by a blank.
        {{"A", "-  1"}, "A - 1"},
        {{"A", "!B"}, "A ! B"},
        {{"A", "]"}, "A ]"},
        {{"A", ",B"}, "A ,B"},
        // Every slot trimmed; empty slots leave no separator.
        {{}, ""},
        {{"", "", "  Q1  "}, "Q1"},
        {{"  A ", "", "", " D"}, "AD"},
        {{"T1", ">", "100"}, "T1 > 100"},
    };
    for (const Case& c : cases) {
        for (int k = 0; k < core::ParamSlots; ++k)
            core::sheet().TestoNomeParametro_NRC(k, 7, 3) = k < c.texts.size() ? c.texts[k] : QString();
        EXPECT_EQ(FormSheet::CreaStringa(7, 3), c.expected) << c.texts.join('|').toStdString();
    }
}

} // namespace
