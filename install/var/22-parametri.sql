-- Parameter tables: one row per (parameter identifier, sub-range). A parameter slot of a
-- catalogue instruction names an identifier; the user picks a sub-range from the list of its
-- names (Cod_stringa, a text number) and, when MinMaxOn, a value in Minimo..Massimo.
--
-- Identifier 1, the word operand, is the one memory-area numbering shared by the compiler's
-- inline code, the monitor's register map (TabContattiBit.ParamArea of the user-data databases)
-- and the variable table (SiglaAreaMemoria + value is the address text):
--   0 K constant            5 EEPROM words          10 CVW counter values  (1-based)
--   1 VW variable words     6 TVW timer values      11 PVW counter presets (1-based)
--   2 SMW system words      7 PTW timer presets     12 PMV long word at word index v
--   3 AIW analog inputs     8 COMW communication    13 DISPW display words (panels only)
--   4 AQW analog outputs    9 PIDW PID words
-- Sub-ranges that carry no value (bit numbers, comparison, operator, ...) are stored in the
-- cell as their number, the identifier + 100.
BEGIN;
CREATE TABLE Parametri_KR470 (
  "ID" INTEGER NOT NULL,
  "ID sottorange" INTEGER NOT NULL,
  "Sigla" TEXT NOT NULL,
  "Combo" BOOLEAN NOT NULL,
  "MinMaxOn" BOOLEAN NOT NULL,
  "Minimo" INTEGER,
  "Massimo" INTEGER,
  "Cod_stringa" INTEGER NOT NULL,
  "SepSinistro" TEXT NOT NULL,
  "SiglaAreaMemoria" TEXT NOT NULL,
  "SepDestro" TEXT NOT NULL,
  PRIMARY KEY ("ID", "ID sottorange")
);

INSERT INTO Parametri_KR470 VALUES
 -- 1: word operand
 (1, 0, 'K', 0, -1, -2147483648, 2147483647, 1301, '', '', ''),
 (1, 1, 'VW', 0, -1, 0, 1999, 1302, '', 'VW', ''),
 (1, 2, 'SMW', 0, -1, 0, 255, 1303, '', 'SMW', ''),
 (1, 3, 'AIW', 0, -1, 0, 7, 1304, '', 'AIW', ''),
 (1, 4, 'AQW', 0, -1, 0, 1, 1305, '', 'AQW', ''),
 (1, 5, 'EEPROM', 0, -1, 0, 511, 1306, '', 'EEPROM', ''),
 (1, 6, 'TVW', 0, -1, 1, 64, 1307, '', 'TVW', ''),
 (1, 7, 'PTW', 0, -1, 1, 64, 1308, '', 'PTW', ''),
 (1, 8, 'COMW', 0, -1, 0, 63, 1309, '', 'COMW', ''),
 (1, 9, 'PIDW', 0, -1, 0, 63, 1310, '', 'PIDW', ''),
 (1, 10, 'CVW', 0, -1, 1, 64, 1311, '', 'CVW', ''),
 (1, 11, 'PVW', 0, -1, 1, 64, 1312, '', 'PVW', ''),
 (1, 12, 'PMV', 0, -1, 0, 510, 1313, '', 'PMV', ''),
 -- 2: bit number of a word (bit contact)
 (2, 0, '.0', 0, 0, NULL, NULL, 1320, '', '', ''),
 (2, 1, '.1', 0, 0, NULL, NULL, 1321, '', '', ''),
 (2, 2, '.2', 0, 0, NULL, NULL, 1322, '', '', ''),
 (2, 3, '.3', 0, 0, NULL, NULL, 1323, '', '', ''),
 (2, 4, '.4', 0, 0, NULL, NULL, 1324, '', '', ''),
 (2, 5, '.5', 0, 0, NULL, NULL, 1325, '', '', ''),
 (2, 6, '.6', 0, 0, NULL, NULL, 1326, '', '', ''),
 (2, 7, '.7', 0, 0, NULL, NULL, 1327, '', '', ''),
 (2, 8, '.8', 0, 0, NULL, NULL, 1328, '', '', ''),
 (2, 9, '.9', 0, 0, NULL, NULL, 1329, '', '', ''),
 (2, 10, '.10', 0, 0, NULL, NULL, 1330, '', '', ''),
 (2, 11, '.11', 0, 0, NULL, NULL, 1331, '', '', ''),
 (2, 12, '.12', 0, 0, NULL, NULL, 1332, '', '', ''),
 (2, 13, '.13', 0, 0, NULL, NULL, 1333, '', '', ''),
 (2, 14, '.14', 0, 0, NULL, NULL, 1334, '', '', ''),
 (2, 15, '.15', 0, 0, NULL, NULL, 1335, '', '', ''),
 -- 3: comparison (its sub-range is the comparison code of the inline code)
 (3, 0, '==', 0, 0, NULL, NULL, 1340, '', '', ''),
 (3, 1, '!=', 0, 0, NULL, NULL, 1341, '', '', ''),
 (3, 2, '>', 0, 0, NULL, NULL, 1342, '', '', ''),
 (3, 3, '<', 0, 0, NULL, NULL, 1343, '', '', ''),
 (3, 4, '>=', 0, 0, NULL, NULL, 1344, '', '', ''),
 (3, 5, '<=', 0, 0, NULL, NULL, 1345, '', '', ''),
 -- 4: timer time base
 (4, 0, '10ms', 0, 0, NULL, NULL, 1350, '', '', ''),
 (4, 1, '100ms', 0, 0, NULL, NULL, 1351, '', '', ''),
 (4, 2, '1s', 0, 0, NULL, NULL, 1352, '', '', ''),
 -- 6: counting direction
 (6, 0, 'UP', 0, 0, NULL, NULL, 1355, '', '', ''),
 (6, 1, 'DOWN', 0, 0, NULL, NULL, 1356, '', '', ''),
 (6, 2, 'UPDOWN', 0, 0, NULL, NULL, 1357, '', '', ''),
 -- 9: arithmetic operator (its sub-range is the operator code of the inline code)
 (9, 0, '+', 0, 0, NULL, NULL, 1360, '', '', ''),
 (9, 1, '-', 0, 0, NULL, NULL, 1361, '', '', ''),
 (9, 2, '*', 0, 0, NULL, NULL, 1362, '', '', ''),
 (9, 3, '/', 0, 0, NULL, NULL, 1363, '', '', ''),
 (9, 4, '|', 0, 0, NULL, NULL, 1364, '', '', ''),
 (9, 5, '&', 0, 0, NULL, NULL, 1365, '', '', ''),
 (9, 6, '^', 0, 0, NULL, NULL, 1366, '', '', ''),
 (9, 7, '<<', 0, 0, NULL, NULL, 1367, '', '', ''),
 (9, 8, '>>', 0, 0, NULL, NULL, 1368, '', '', ''),
 -- 42: the cell comment as a text argument (a coil slot of identifier 142)
 (42, 0, 'TXT', 0, 0, NULL, NULL, 1370, '', '', ''),
 -- 43 to 45: Modbus master request
 (43, 0, 'ID', 0, -1, 1, 247, 1371, '', '', ''),
 (44, 0, 'RD', 0, 0, NULL, NULL, 1372, '', '', ''),
 (44, 1, 'WR', 0, 0, NULL, NULL, 1373, '', '', ''),
 (45, 0, 'N', -1, -1, 1, 32, 1375, '', '', ''),
 -- 46: remote register number
 (46, 0, 'REG', 0, -1, 0, 65535, 1374, '', '', '');

-- The 1000-register controllers: more inputs and analog channels, fewer markers.
CREATE TABLE Parametri_KR480 (
  "ID" INTEGER NOT NULL,
  "ID sottorange" INTEGER NOT NULL,
  "Sigla" TEXT NOT NULL,
  "Combo" BOOLEAN NOT NULL,
  "MinMaxOn" BOOLEAN NOT NULL,
  "Minimo" INTEGER,
  "Massimo" INTEGER,
  "Cod_stringa" INTEGER NOT NULL,
  "SepSinistro" TEXT NOT NULL,
  "SiglaAreaMemoria" TEXT NOT NULL,
  "SepDestro" TEXT NOT NULL,
  PRIMARY KEY ("ID", "ID sottorange")
);
INSERT INTO Parametri_KR480 SELECT * FROM Parametri_KR470 ORDER BY rowid;
UPDATE Parametri_KR480 SET "Massimo" = 15 WHERE "ID" = 1 AND "ID sottorange" = 3;
UPDATE Parametri_KR480 SET "Massimo" = 3 WHERE "ID" = 1 AND "ID sottorange" = 4;

-- The operator panels: the 1000-register map plus the display words.
CREATE TABLE Parametri_MT (
  "ID" INTEGER NOT NULL,
  "ID sottorange" INTEGER NOT NULL,
  "Sigla" TEXT NOT NULL,
  "Combo" BOOLEAN NOT NULL,
  "MinMaxOn" BOOLEAN NOT NULL,
  "Minimo" INTEGER,
  "Massimo" INTEGER,
  "Cod_stringa" INTEGER NOT NULL,
  "SepSinistro" TEXT NOT NULL,
  "SiglaAreaMemoria" TEXT NOT NULL,
  "SepDestro" TEXT NOT NULL,
  PRIMARY KEY ("ID", "ID sottorange")
);
INSERT INTO Parametri_MT SELECT * FROM Parametri_KR480 ORDER BY rowid;
UPDATE Parametri_MT SET "Massimo" = 3 WHERE "ID" = 1 AND "ID sottorange" = 3;
UPDATE Parametri_MT SET "Massimo" = 1 WHERE "ID" = 1 AND "ID sottorange" = 4;
INSERT INTO Parametri_MT VALUES (1, 13, 'DISPW', 0, -1, 0, 255, 1314, '', 'DISPW', '');
COMMIT;
