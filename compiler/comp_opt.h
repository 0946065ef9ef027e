#pragma once
// The sequential compile mode: a graph of the rung nodes of one program area (which element
// conditions lead into each node, what each node drives), turned into grouped if-statements.
#include <QString>
#include <cstdint>
#include <vector>

namespace Mod_CompOpt {

struct NodeInputList {
    int16_t Count = 0;
    std::vector<int16_t> Sources;
    std::vector<QString> Conditions;
};

struct NodeAction {
    int16_t Node = -1;
    QString Statement;
};

struct Graph {
    std::vector<NodeInputList> NodeInputs; // by node number
    std::vector<NodeAction> NodeActions;   // entry 0 with node -1: empty
    std::vector<uint8_t> NodeMarks;        // 0 plain, 1 split node, 2 left of a join or edge
    int16_t GroupNode = 0;
};
Graph& graph();

void BuildGraph(int16_t& nodeCount, int16_t firstRow, int16_t endRow);
void AddEdge(int16_t source, int16_t target, const QString& condition);
void AddAction(std::vector<NodeAction>& list, int16_t node, const QString& statement);
bool StripCode(QString& code);

int32_t EmitBlock(int16_t fileNo, bool write);
int32_t EmitStatements(int16_t fileNo, bool write);
QString NodeExpression(int16_t node, bool& stop);

// Condition and statement texts of the bit-array codes (operand number n, 1-based).
QString InputContactNA(int32_t n);
QString InputContactNC(int32_t n);
QString OutputContactNA(int32_t n);
QString OutputContactNC(int32_t n);
QString OutputCoil(int32_t n);
QString MarkerContactNA(int32_t n);
QString MarkerContactNC(int32_t n);
QString MarkerCoil(int32_t n);
QString BistableContactNA(int32_t n);
QString BistableContactNC(int32_t n);
QString BistableCoil(int32_t n);
QString RisingEdgeCall(int32_t word, int32_t mask);
QString FallingEdgeCall(int32_t word, int32_t mask);

// A graph the statement emission cannot expand: a node reached from an action that no element
// feeds, or a loop of elements. Gives the position of the element or coil that reads the
// node (true), or false when the area's graph is sound. Shows nothing and changes no state.
bool FindGraphFault(int16_t firstRow, int16_t endRow, int& row, int& col);

} // namespace Mod_CompOpt
