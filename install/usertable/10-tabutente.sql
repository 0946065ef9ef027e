-- The user's own data table, which travels with the project. It has the columns of every data
-- table of the user-data databases (they take this same file), so rows copy between them as
-- they stand. Empty in the installation.
BEGIN;
CREATE TABLE TabUTENTE (
  "IndiceOrdinamento" INTEGER NOT NULL,
  "Descrizione" TEXT,
  "IDWord" INTEGER NOT NULL,
  "Visualizzazione" TEXT,
  "AbilitaModifica" INTEGER NOT NULL,
  "TabellaAll" TEXT,
  "Formattazione" TEXT,
  "Bit_Cifra" TEXT,
  "FattoreConversione" REAL NOT NULL DEFAULT 0,
  "MascheraBit" INTEGER NOT NULL DEFAULT 0
);
COMMIT;
