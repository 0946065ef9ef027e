#pragma once
// User-visible texts by number, from table Lingue of the model database, in the current language.
#include <QString>
#include <cstdint>
#include <memory>

namespace dao { class Recordset; }
namespace vb { class Error; }

namespace Variabili_A {

// Text number n in the language of LanguageIndex (0 Italian, 1 English, 2 French, 3 German);
// any other index gives an empty text. A number missing from the table raises error 3021, a
// text that holds no value error 94, and a call before the table is open error 91.
QString LangText(int16_t n);
// Text n as LangText gives it, looked up once per language until another texts table is handed
// over: for texts shown at every redraw of a page.
QString KeptLangText(int16_t n);

// The message of a failure of an outside program (ModuloAPI): the text whose number the error
// carries (2001 time-out, 2002 stopped with Esc, 2003 not started), a new line and the program
// as the error names it. Any other error gives its own description.
QString ProgramFailureText(const vb::Error& error);

// The model selection opens table Lingue (a table-type recordset) and hands it over here.
void SetLingueRecordset(std::unique_ptr<dao::Recordset> recordset);
dao::Recordset* LingueRecordset();

} // namespace Variabili_A
