-- Tables of a model's user-data database (TabUTENTE comes from install/usertable, so the user's
-- own table has the same columns everywhere it travels). Text columns marked "text number"
-- hold a number of table Lingue until the language step of the build replaces it with the
-- wording of the database's language.
BEGIN;
-- Data tables shown by the data-table window, one grid row per IndiceOrdinamento 1, 2, 3, ...
-- Descrizione, Visualizzazione (a display-mode name) and Bit_Cifra: text numbers.
CREATE TABLE TabSistema (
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
CREATE TABLE TabAnalogici (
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
CREATE TABLE TabOrologio (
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
-- Lookup tables named by TabellaAll: the text (Stringa, a text number) of a key (Indice).
CREATE TABLE TabRunStop ("Indice" INTEGER NOT NULL, "Stringa" TEXT);
CREATE TABLE TabGiorni ("Indice" INTEGER NOT NULL, "Stringa" TEXT);
CREATE TABLE TabProtocolli ("Indice" INTEGER NOT NULL, "Stringa" TEXT);
-- Memory areas of the controller, one row per operand sub-range (ParamArea, the numbering of
-- parameter identifier 1 of the model's parameter table): an operand n of the area lies in
-- register MBstart + n - IndPrimaWord; NumWordRead 1 = one register per value, 2 = a 32-bit
-- value in two registers (high word first). NumWordMB is the size of the area in registers;
-- Area "VW" and "EEPROM_W" are the areas of the memory backup.
CREATE TABLE TabContattiBit (
  "ParamArea" INTEGER NOT NULL UNIQUE,
  "Area" TEXT NOT NULL,
  "MBstart" INTEGER NOT NULL,
  "IndPrimaWord" INTEGER NOT NULL,
  "NumWordRead" INTEGER NOT NULL,
  "NumWordMB" INTEGER NOT NULL
);

INSERT INTO TabRunStop VALUES (0, '1451'), (1, '1452');
INSERT INTO TabGiorni VALUES (1, '1461'), (2, '1462'), (3, '1463'), (4, '1464'), (5, '1465'), (6, '1466'), (7, '1467');
INSERT INTO TabProtocolli VALUES (0, '1471'), (1, '1472'), (2, '1473');
COMMIT;
