-- Serial protocols offered per port. Indice is the protocol index the controller reports for
-- the port; ID_Bobina_Da_Abilitare is the position (0 = first, in ID order) of the coil kind
-- that the protocol makes available in every coil catalogue (8 TX, 9 MBM), NULL for none.
-- A protocol whose code is not built into the firmware names its library file and the place
-- the build copies it to (both relative to the installation root); none does at present.
BEGIN;
CREATE TABLE Protocolli_SER1 (
  "ID" INTEGER PRIMARY KEY,
  "Indice" INTEGER NOT NULL,
  "TipoProtocollo" TEXT NOT NULL,
  "PathNomeFileLibreriaProtocollo" TEXT,
  "PathNomeFileDestinazione" TEXT,
  "ID_Bobina_Da_Abilitare" INTEGER
);
CREATE TABLE Protocolli_SER2 (
  "ID" INTEGER PRIMARY KEY,
  "Indice" INTEGER NOT NULL,
  "TipoProtocollo" TEXT NOT NULL,
  "PathNomeFileLibreriaProtocollo" TEXT,
  "PathNomeFileDestinazione" TEXT,
  "ID_Bobina_Da_Abilitare" INTEGER
);
CREATE TABLE Protocolli_SER3 (
  "ID" INTEGER PRIMARY KEY,
  "Indice" INTEGER NOT NULL,
  "TipoProtocollo" TEXT NOT NULL,
  "PathNomeFileLibreriaProtocollo" TEXT,
  "PathNomeFileDestinazione" TEXT,
  "ID_Bobina_Da_Abilitare" INTEGER
);

INSERT INTO Protocolli_SER1 VALUES
 (1, 0, 'MODBUS-SLAVE', NULL, NULL, NULL),
 (2, 1, 'MODBUS-MASTER', NULL, NULL, 9),
 (3, 2, 'FREE-PORT', NULL, NULL, 8);
INSERT INTO Protocolli_SER2 VALUES
 (1, 0, 'MODBUS-SLAVE', NULL, NULL, NULL),
 (2, 1, 'MODBUS-MASTER', NULL, NULL, 9);
INSERT INTO Protocolli_SER3 VALUES
 (1, 0, 'MODBUS-SLAVE', NULL, NULL, NULL),
 (2, 1, 'MODBUS-MASTER', NULL, NULL, 9);
COMMIT;
