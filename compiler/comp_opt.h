#pragma once
// The sequential compile mode: a graph of the rung nodes of one program area (which element
// conditions lead into each node, what each node drives), turned into grouped if-statements.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

namespace Mod_CompOpt {

// A text of the graph: a slice of Graph::Text, in the file's code page.
struct TextRef {
    qsizetype Offset = 0;
    qsizetype Size = 0;
};

struct NodeInput {
    int16_t Source = 0;
    TextRef Condition;
    bool Wraps = false; // a negation or an edge call: the source's expression closes it
};

struct NodeAction {
    int16_t Node = -1;
    TextRef Statement;
};

// Every condition and statement is converted once into Text; the expressions are then joined
// from slices into one buffer per line, as a node's expression repeats in each line that uses it.
struct Graph {
    QByteArray Text;
    std::vector<std::vector<NodeInput>> NodeInputs; // by node number
    std::vector<NodeAction> NodeActions;            // entry 0 with node -1: empty
    std::vector<uint8_t> NodeMarks;                 // 0 plain, 1 split node, 2 left of a join or edge
    int16_t GroupNode = 0;
};
Graph& graph();

void BuildGraph(int16_t& nodeCount, int16_t firstRow, int16_t endRow);
void AddEdge(int16_t source, int16_t target, TextRef condition);
void AddAction(int16_t node, TextRef statement);
bool StripCode(QString& code);

int32_t EmitBlock(int16_t fileNo, bool write);
int32_t EmitStatements(int16_t fileNo, bool write);
// Appends the condition that drives node to out.
void AppendNodeExpression(QByteArray& out, int16_t node, bool& stop);

// Condition and statement texts of the bit-array codes (operand number n, 1-based), appended
// to out.
void InputContactNA(QByteArray& out, int32_t n);
void InputContactNC(QByteArray& out, int32_t n);
void OutputContactNA(QByteArray& out, int32_t n);
void OutputContactNC(QByteArray& out, int32_t n);
void OutputCoil(QByteArray& out, int32_t n);
void MarkerContactNA(QByteArray& out, int32_t n);
void MarkerContactNC(QByteArray& out, int32_t n);
void MarkerCoil(QByteArray& out, int32_t n);
void BistableContactNA(QByteArray& out, int32_t n);
void BistableContactNC(QByteArray& out, int32_t n);
void BistableCoil(QByteArray& out, int32_t n);
void RisingEdgeCall(QByteArray& out, int32_t word, int32_t mask);
void FallingEdgeCall(QByteArray& out, int32_t word, int32_t mask);

// A graph the statement emission cannot expand: a node reached from an action that no element
// feeds, or a loop of elements. Gives the position of the element or coil that reads the
// node (true), or false when the area's graph is sound. Shows nothing and changes no state.
bool FindGraphFault(int16_t firstRow, int16_t endRow, int& row, int& col);

} // namespace Mod_CompOpt
