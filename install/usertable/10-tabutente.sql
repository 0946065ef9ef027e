-- The user's own data table that travels with the project. Empty in the installation.
BEGIN;
CREATE TABLE TabUTENTE (
  "ID" INTEGER PRIMARY KEY,
  "Nome" TEXT,
  "Indirizzo" TEXT,
  "Descrizione" TEXT,
  "Valore" INTEGER,
  "Minimo" INTEGER,
  "Massimo" INTEGER
);
COMMIT;
