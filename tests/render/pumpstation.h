#pragma once
// A ladder page to look at: separators, a bookmark, a self-holding rung, parallel branches, a
// comparison, edge and negation contacts, unfinished elements and a coil of program text, with
// symbolic names on some operands. Rows 0 to 15 of the sheet.

namespace testsupport {

void drawPumpStation();

} // namespace testsupport
