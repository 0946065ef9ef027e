-- One row per model: its user-data database (file stem; the program adds the language suffix
-- and .mdb) and the data tables the data-table window shows, as (table, tab caption) pairs in
-- tab order. ID matches PLC_Supportati.IDPLC and Dispositivo its NomeDIRPlc.
BEGIN;
CREATE TABLE TabellaGenerale (
  "ID" INTEGER NOT NULL UNIQUE,
  "Dispositivo" TEXT,
  "Database" TEXT,
  "Tabella1" TEXT, "Titolo1" TEXT,
  "Tabella2" TEXT, "Titolo2" TEXT,
  "Tabella3" TEXT, "Titolo3" TEXT,
  "Tabella4" TEXT, "Titolo4" TEXT
);

INSERT INTO TabellaGenerale VALUES
 (2, 'KR470A', 'DatiKR470A', 'TabSistema', 'System', 'TabAnalogici', 'Analog', 'TabOrologio', 'Clock', 'TabUtente', 'User'),
 (3, 'KR470Ax1', 'DatiKR470Ax1', 'TabSistema', 'System', 'TabAnalogici', 'Analog', 'TabOrologio', 'Clock', 'TabUtente', 'User'),
 (4, 'KR470AUC', 'DatiKR470AUC', 'TabSistema', 'System', 'TabAnalogici', 'Analog', 'TabOrologio', 'Clock', 'TabUtente', 'User'),
 (20, 'RCQ900', 'DatiRCQ900', 'TabSistema', 'System', 'TabAnalogici', 'Analog', 'TabOrologio', 'Clock', 'TabUtente', 'User'),
 (11, 'QKR303', 'DatiQKR303', 'TabSistema', 'System', 'TabAnalogici', 'Analog', 'TabOrologio', 'Clock', 'TabUtente', 'User'),
 (10, 'JB700', 'DatiJB700', 'TabSistema', 'System', 'TabAnalogici', 'Analog', 'TabUtente', 'User', NULL, NULL),
 (5, 'KR480x1', 'DatiKR480x1', 'TabSistema', 'System', 'TabAnalogici', 'Analog', 'TabOrologio', 'Clock', 'TabUtente', 'User'),
 (6, 'KR480x2', 'DatiKR480x2', 'TabSistema', 'System', 'TabAnalogici', 'Analog', 'TabOrologio', 'Clock', 'TabUtente', 'User'),
 (7, 'KR310', 'DatiKR310', 'TabSistema', 'System', 'TabAnalogici', 'Analog', 'TabOrologio', 'Clock', 'TabUtente', 'User'),
 (40, 'MT640', 'DatiMT640', 'TabSistema', 'System', 'TabAnalogici', 'Analog', 'TabOrologio', 'Clock', 'TabUtente', 'User'),
 (41, 'MT560', 'DatiMT560', 'TabSistema', 'System', 'TabAnalogici', 'Analog', 'TabOrologio', 'Clock', 'TabUtente', 'User'),
 (50, 'ZELTON', 'DatiZELTON', 'TabUtente', 'User', NULL, NULL, NULL, NULL, NULL, NULL);
COMMIT;
