#pragma once
// The element cells held against the catalogue of the project's controller model: the code,
// operand number and parameters the generated C takes from a cell must be ones the element
// dialogs can write for that model, and the cell's code and parameter texts must show the operand
// number and each parameter as the number it compiles. A project file may hold anything; the
// dialogs never do.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace core {
struct Sheet;
}

namespace B_Compiler {

// Why a cell cannot be compiled: the number of the text that says so and what is wrong. A
// connection fault is shown as the connection check shows its own.
struct CellFault {
    int text = 0;
    QString detail;
    bool connection = false;
};

class ElementCatalogue {
public:
    // The contacts, coils and parameter tables of the selected model, and the protocol tables of
    // its serial ports; nullopt while no model database is open. A table the dialogs could not
    // read either raises vb::Error.
    static std::optional<ElementCatalogue> ofModel();

    // The fault of the element at (row, col), nullopt when the dialogs could have written what
    // the generation reads of it. Negations and edges pass: nothing of theirs but the kind is read.
    std::optional<CellFault> check(const core::Sheet& s, int row, int col) const;

    struct Element {
        QString sigla;
        int kindNa = 0, kindNc = 0; // the cell kinds the dialog writes (a coil: BOB for both)
        bool minMaxOn = false;
        int minimo = 0, massimo = 0;
        int idp[4] = {-1, -1, -1, -1};
        bool enabled = true; // a coil: the catalogue lets the dialog offer it without a port
    };
    struct SubRange {
        QString sigla;
        bool minMaxOn = false;
        int64_t minimo = 0, massimo = 0;
    };

private:
    std::vector<Element> contacts_;
    std::vector<Element> coils_;
    std::map<std::pair<int, int>, SubRange> params_; // by identifier and sub-range
    std::map<int, QStringList> coilProtocols_;        // by coil position: the protocols enabling it
};

} // namespace B_Compiler
