-- Contact and coil catalogues per model family, read in ID order; a row's position (0 = first)
-- is the index of its option button. Type codes (CLna/CLnc, Cod_logico) are the same for the
-- same instruction in every family, so a sheet keeps its meaning across a change of model:
--   contacts 0/1 I, 2/3 Q, 4/5 M, 6/7 B, 8/9 T, 10/11 C, 12/13 BIT (the monitor reads a bit of a
--   word for these two), 14 IF, 15 NOT, 16 P, 17 N, 18/19 SM, 20/21 POS, 22/23 TunePOS, 24/25 AL;
--   coils 40 Q, 41 M, 42 B, 43 T, 44 C, 45 MOV, 46 FM, 47 c, 48 TX, 49 MBM, 50 PID, 51 INPUT.
-- Cell kinds written (BMna/BMnc): 3 NA, 4 NC, 20 IFF, 21 NOTT, 22 NAP, 23 NAN.
-- The code text ("Sigla ...") names the runtime call: I gives Ina()/Inc(), Q gives QSet() and
-- so on; IF, BIT, MOV and FM may be written inline by the optimising compile modes.
-- Coil positions 8 (TX) and 9 (MBM) are enabled only by the serial protocol that needs them
-- (Protocolli_SERn.ID_Bobina_Da_Abilitare). Unused slots have identifier -1 and text 1200.
BEGIN;

-- KR470A, KR470Ax1, KR470AUC, ZELTON
CREATE TABLE Contatti_KR470 (
  "ID" INTEGER PRIMARY KEY,
  "Sigla contatto" TEXT NOT NULL,
  "Norm Chiuso" BOOLEAN NOT NULL,
  "BMna" INTEGER NOT NULL,
  "BMnc" INTEGER NOT NULL,
  "CLna" INTEGER NOT NULL,
  "CLnc" INTEGER NOT NULL,
  "MinMaxOn" BOOLEAN NOT NULL,
  "Minimo" INTEGER,
  "Massimo" INTEGER,
  "IDP1" INTEGER NOT NULL, "IDP2" INTEGER NOT NULL, "IDP3" INTEGER NOT NULL, "IDP4" INTEGER NOT NULL,
  "DescP1" INTEGER NOT NULL, "DescP2" INTEGER NOT NULL, "DescP3" INTEGER NOT NULL, "DescP4" INTEGER NOT NULL,
  "Cod_descrizione" INTEGER NOT NULL,
  "Abilitato" BOOLEAN
);
INSERT INTO Contatti_KR470 VALUES
 (1, 'I', -1, 3, 4, 0, 1, -1, 1, 20, -1, -1, -1, -1, 1200, 1200, 1200, 1200, 1001, -1),
 (2, 'Q', -1, 3, 4, 2, 3, -1, 1, 16, -1, -1, -1, -1, 1200, 1200, 1200, 1200, 1002, -1),
 (3, 'M', -1, 3, 4, 4, 5, -1, 1, 1024, -1, -1, -1, -1, 1200, 1200, 1200, 1200, 1003, -1),
 (4, 'B', -1, 3, 4, 6, 7, -1, 1, 128, -1, -1, -1, -1, 1200, 1200, 1200, 1200, 1004, -1),
 (5, 'T', -1, 3, 4, 8, 9, -1, 1, 64, -1, -1, -1, -1, 1200, 1200, 1200, 1200, 1005, -1),
 (6, 'C', -1, 3, 4, 10, 11, -1, 1, 64, -1, -1, -1, -1, 1200, 1200, 1200, 1200, 1006, -1),
 (7, 'SM', -1, 3, 4, 18, 19, -1, 1, 64, -1, -1, -1, -1, 1200, 1200, 1200, 1200, 1007, -1),
 (8, 'BIT', -1, 3, 4, 12, 13, 0, NULL, NULL, 1, 2, -1, -1, 1201, 1202, 1200, 1200, 1008, -1),
 (9, 'IF', 0, 20, 20, 14, 14, 0, NULL, NULL, 1, 3, 1, -1, 1201, 1203, 1204, 1200, 1009, -1),
 (10, 'NOT', 0, 21, 21, 15, 15, 0, NULL, NULL, -1, -1, -1, -1, 1200, 1200, 1200, 1200, 1010, -1),
 (11, 'P', 0, 22, 22, 16, 16, 0, NULL, NULL, -1, -1, -1, -1, 1200, 1200, 1200, 1200, 1011, -1),
 (12, 'N', 0, 23, 23, 17, 17, 0, NULL, NULL, -1, -1, -1, -1, 1200, 1200, 1200, 1200, 1012, -1),
 (13, 'POS', -1, 3, 4, 20, 21, -1, 1, 16, -1, -1, -1, -1, 1200, 1200, 1200, 1200, 1013, -1),
 (14, 'TunePOS', -1, 3, 4, 22, 23, -1, 1, 16, -1, -1, -1, -1, 1200, 1200, 1200, 1200, 1014, -1);

-- RCQ900: with alarm bits
CREATE TABLE Contatti_RCQ900 (
  "ID" INTEGER PRIMARY KEY,
  "Sigla contatto" TEXT NOT NULL,
  "Norm Chiuso" BOOLEAN NOT NULL,
  "BMna" INTEGER NOT NULL,
  "BMnc" INTEGER NOT NULL,
  "CLna" INTEGER NOT NULL,
  "CLnc" INTEGER NOT NULL,
  "MinMaxOn" BOOLEAN NOT NULL,
  "Minimo" INTEGER,
  "Massimo" INTEGER,
  "IDP1" INTEGER NOT NULL, "IDP2" INTEGER NOT NULL, "IDP3" INTEGER NOT NULL, "IDP4" INTEGER NOT NULL,
  "DescP1" INTEGER NOT NULL, "DescP2" INTEGER NOT NULL, "DescP3" INTEGER NOT NULL, "DescP4" INTEGER NOT NULL,
  "Cod_descrizione" INTEGER NOT NULL,
  "Abilitato" BOOLEAN
);
INSERT INTO Contatti_RCQ900 VALUES
 (1, 'I', -1, 3, 4, 0, 1, -1, 1, 20, -1, -1, -1, -1, 1200, 1200, 1200, 1200, 1001, -1),
 (2, 'Q', -1, 3, 4, 2, 3, -1, 1, 16, -1, -1, -1, -1, 1200, 1200, 1200, 1200, 1002, -1),
 (3, 'M', -1, 3, 4, 4, 5, -1, 1, 1024, -1, -1, -1, -1, 1200, 1200, 1200, 1200, 1003, -1),
 (4, 'B', -1, 3, 4, 6, 7, -1, 1, 128, -1, -1, -1, -1, 1200, 1200, 1200, 1200, 1004, -1),
 (5, 'T', -1, 3, 4, 8, 9, -1, 1, 64, -1, -1, -1, -1, 1200, 1200, 1200, 1200, 1005, -1),
 (6, 'C', -1, 3, 4, 10, 11, -1, 1, 64, -1, -1, -1, -1, 1200, 1200, 1200, 1200, 1006, -1),
 (7, 'SM', -1, 3, 4, 18, 19, -1, 1, 64, -1, -1, -1, -1, 1200, 1200, 1200, 1200, 1007, -1),
 (8, 'BIT', -1, 3, 4, 12, 13, 0, NULL, NULL, 1, 2, -1, -1, 1201, 1202, 1200, 1200, 1008, -1),
 (9, 'IF', 0, 20, 20, 14, 14, 0, NULL, NULL, 1, 3, 1, -1, 1201, 1203, 1204, 1200, 1009, -1),
 (10, 'NOT', 0, 21, 21, 15, 15, 0, NULL, NULL, -1, -1, -1, -1, 1200, 1200, 1200, 1200, 1010, -1),
 (11, 'P', 0, 22, 22, 16, 16, 0, NULL, NULL, -1, -1, -1, -1, 1200, 1200, 1200, 1200, 1011, -1),
 (12, 'N', 0, 23, 23, 17, 17, 0, NULL, NULL, -1, -1, -1, -1, 1200, 1200, 1200, 1200, 1012, -1),
 (13, 'POS', -1, 3, 4, 20, 21, -1, 1, 16, -1, -1, -1, -1, 1200, 1200, 1200, 1200, 1013, -1),
 (14, 'TunePOS', -1, 3, 4, 22, 23, -1, 1, 16, -1, -1, -1, -1, 1200, 1200, 1200, 1200, 1014, -1),
 (15, 'AL', -1, 3, 4, 24, 25, -1, 1, 32, -1, -1, -1, -1, 1200, 1200, 1200, 1200, 1015, -1);

-- JB700, QKR303: no positioner
CREATE TABLE Contatti_JB700 (
  "ID" INTEGER PRIMARY KEY,
  "Sigla contatto" TEXT NOT NULL,
  "Norm Chiuso" BOOLEAN NOT NULL,
  "BMna" INTEGER NOT NULL,
  "BMnc" INTEGER NOT NULL,
  "CLna" INTEGER NOT NULL,
  "CLnc" INTEGER NOT NULL,
  "MinMaxOn" BOOLEAN NOT NULL,
  "Minimo" INTEGER,
  "Massimo" INTEGER,
  "IDP1" INTEGER NOT NULL, "IDP2" INTEGER NOT NULL, "IDP3" INTEGER NOT NULL, "IDP4" INTEGER NOT NULL,
  "DescP1" INTEGER NOT NULL, "DescP2" INTEGER NOT NULL, "DescP3" INTEGER NOT NULL, "DescP4" INTEGER NOT NULL,
  "Cod_descrizione" INTEGER NOT NULL,
  "Abilitato" BOOLEAN
);
INSERT INTO Contatti_JB700 VALUES
 (1, 'I', -1, 3, 4, 0, 1, -1, 1, 16, -1, -1, -1, -1, 1200, 1200, 1200, 1200, 1001, -1),
 (2, 'Q', -1, 3, 4, 2, 3, -1, 1, 16, -1, -1, -1, -1, 1200, 1200, 1200, 1200, 1002, -1),
 (3, 'M', -1, 3, 4, 4, 5, -1, 1, 1024, -1, -1, -1, -1, 1200, 1200, 1200, 1200, 1003, -1),
 (4, 'B', -1, 3, 4, 6, 7, -1, 1, 128, -1, -1, -1, -1, 1200, 1200, 1200, 1200, 1004, -1),
 (5, 'T', -1, 3, 4, 8, 9, -1, 1, 64, -1, -1, -1, -1, 1200, 1200, 1200, 1200, 1005, -1),
 (6, 'C', -1, 3, 4, 10, 11, -1, 1, 64, -1, -1, -1, -1, 1200, 1200, 1200, 1200, 1006, -1),
 (7, 'SM', -1, 3, 4, 18, 19, -1, 1, 64, -1, -1, -1, -1, 1200, 1200, 1200, 1200, 1007, -1),
 (8, 'BIT', -1, 3, 4, 12, 13, 0, NULL, NULL, 1, 2, -1, -1, 1201, 1202, 1200, 1200, 1008, -1),
 (9, 'IF', 0, 20, 20, 14, 14, 0, NULL, NULL, 1, 3, 1, -1, 1201, 1203, 1204, 1200, 1009, -1),
 (10, 'NOT', 0, 21, 21, 15, 15, 0, NULL, NULL, -1, -1, -1, -1, 1200, 1200, 1200, 1200, 1010, -1),
 (11, 'P', 0, 22, 22, 16, 16, 0, NULL, NULL, -1, -1, -1, -1, 1200, 1200, 1200, 1200, 1011, -1),
 (12, 'N', 0, 23, 23, 17, 17, 0, NULL, NULL, -1, -1, -1, -1, 1200, 1200, 1200, 1200, 1012, -1);

-- KR480x1, KR480x2, KR310
CREATE TABLE Contatti_KR480 (
  "ID" INTEGER PRIMARY KEY,
  "Sigla contatto" TEXT NOT NULL,
  "Norm Chiuso" BOOLEAN NOT NULL,
  "BMna" INTEGER NOT NULL,
  "BMnc" INTEGER NOT NULL,
  "CLna" INTEGER NOT NULL,
  "CLnc" INTEGER NOT NULL,
  "MinMaxOn" BOOLEAN NOT NULL,
  "Minimo" INTEGER,
  "Massimo" INTEGER,
  "IDP1" INTEGER NOT NULL, "IDP2" INTEGER NOT NULL, "IDP3" INTEGER NOT NULL, "IDP4" INTEGER NOT NULL,
  "DescP1" INTEGER NOT NULL, "DescP2" INTEGER NOT NULL, "DescP3" INTEGER NOT NULL, "DescP4" INTEGER NOT NULL,
  "Cod_descrizione" INTEGER NOT NULL,
  "Abilitato" BOOLEAN
);
INSERT INTO Contatti_KR480 VALUES
 (1, 'I', -1, 3, 4, 0, 1, -1, 1, 32, -1, -1, -1, -1, 1200, 1200, 1200, 1200, 1001, -1),
 (2, 'Q', -1, 3, 4, 2, 3, -1, 1, 32, -1, -1, -1, -1, 1200, 1200, 1200, 1200, 1002, -1),
 (3, 'M', -1, 3, 4, 4, 5, -1, 1, 512, -1, -1, -1, -1, 1200, 1200, 1200, 1200, 1003, -1),
 (4, 'B', -1, 3, 4, 6, 7, -1, 1, 128, -1, -1, -1, -1, 1200, 1200, 1200, 1200, 1004, -1),
 (5, 'T', -1, 3, 4, 8, 9, -1, 1, 64, -1, -1, -1, -1, 1200, 1200, 1200, 1200, 1005, -1),
 (6, 'C', -1, 3, 4, 10, 11, -1, 1, 64, -1, -1, -1, -1, 1200, 1200, 1200, 1200, 1006, -1),
 (7, 'SM', -1, 3, 4, 18, 19, -1, 1, 64, -1, -1, -1, -1, 1200, 1200, 1200, 1200, 1007, -1),
 (8, 'BIT', -1, 3, 4, 12, 13, 0, NULL, NULL, 1, 2, -1, -1, 1201, 1202, 1200, 1200, 1008, -1),
 (9, 'IF', 0, 20, 20, 14, 14, 0, NULL, NULL, 1, 3, 1, -1, 1201, 1203, 1204, 1200, 1009, -1),
 (10, 'NOT', 0, 21, 21, 15, 15, 0, NULL, NULL, -1, -1, -1, -1, 1200, 1200, 1200, 1200, 1010, -1),
 (11, 'P', 0, 22, 22, 16, 16, 0, NULL, NULL, -1, -1, -1, -1, 1200, 1200, 1200, 1200, 1011, -1),
 (12, 'N', 0, 23, 23, 17, 17, 0, NULL, NULL, -1, -1, -1, -1, 1200, 1200, 1200, 1200, 1012, -1),
 (13, 'POS', -1, 3, 4, 20, 21, -1, 1, 16, -1, -1, -1, -1, 1200, 1200, 1200, 1200, 1013, -1),
 (14, 'TunePOS', -1, 3, 4, 22, 23, -1, 1, 16, -1, -1, -1, -1, 1200, 1200, 1200, 1200, 1014, -1);

-- MT640, MT560
CREATE TABLE Contatti_MT (
  "ID" INTEGER PRIMARY KEY,
  "Sigla contatto" TEXT NOT NULL,
  "Norm Chiuso" BOOLEAN NOT NULL,
  "BMna" INTEGER NOT NULL,
  "BMnc" INTEGER NOT NULL,
  "CLna" INTEGER NOT NULL,
  "CLnc" INTEGER NOT NULL,
  "MinMaxOn" BOOLEAN NOT NULL,
  "Minimo" INTEGER,
  "Massimo" INTEGER,
  "IDP1" INTEGER NOT NULL, "IDP2" INTEGER NOT NULL, "IDP3" INTEGER NOT NULL, "IDP4" INTEGER NOT NULL,
  "DescP1" INTEGER NOT NULL, "DescP2" INTEGER NOT NULL, "DescP3" INTEGER NOT NULL, "DescP4" INTEGER NOT NULL,
  "Cod_descrizione" INTEGER NOT NULL,
  "Abilitato" BOOLEAN
);
INSERT INTO Contatti_MT VALUES
 (1, 'I', -1, 3, 4, 0, 1, -1, 1, 16, -1, -1, -1, -1, 1200, 1200, 1200, 1200, 1001, -1),
 (2, 'Q', -1, 3, 4, 2, 3, -1, 1, 16, -1, -1, -1, -1, 1200, 1200, 1200, 1200, 1002, -1),
 (3, 'M', -1, 3, 4, 4, 5, -1, 1, 512, -1, -1, -1, -1, 1200, 1200, 1200, 1200, 1003, -1),
 (4, 'B', -1, 3, 4, 6, 7, -1, 1, 128, -1, -1, -1, -1, 1200, 1200, 1200, 1200, 1004, -1),
 (5, 'T', -1, 3, 4, 8, 9, -1, 1, 64, -1, -1, -1, -1, 1200, 1200, 1200, 1200, 1005, -1),
 (6, 'C', -1, 3, 4, 10, 11, -1, 1, 64, -1, -1, -1, -1, 1200, 1200, 1200, 1200, 1006, -1),
 (7, 'SM', -1, 3, 4, 18, 19, -1, 1, 64, -1, -1, -1, -1, 1200, 1200, 1200, 1200, 1007, -1),
 (8, 'BIT', -1, 3, 4, 12, 13, 0, NULL, NULL, 1, 2, -1, -1, 1201, 1202, 1200, 1200, 1008, -1),
 (9, 'IF', 0, 20, 20, 14, 14, 0, NULL, NULL, 1, 3, 1, -1, 1201, 1203, 1204, 1200, 1009, -1),
 (10, 'NOT', 0, 21, 21, 15, 15, 0, NULL, NULL, -1, -1, -1, -1, 1200, 1200, 1200, 1200, 1010, -1),
 (11, 'P', 0, 22, 22, 16, 16, 0, NULL, NULL, -1, -1, -1, -1, 1200, 1200, 1200, 1200, 1011, -1),
 (12, 'N', 0, 23, 23, 17, 17, 0, NULL, NULL, -1, -1, -1, -1, 1200, 1200, 1200, 1200, 1012, -1);

-- KR470 models, RCQ900, QKR303, JB700, ZELTON
CREATE TABLE Bobine_KR470 (
  "ID" INTEGER PRIMARY KEY,
  "Sigla bobina" TEXT NOT NULL,
  "Cod_logico" INTEGER NOT NULL,
  "MinMaxOn" BOOLEAN NOT NULL,
  "Minimo" INTEGER,
  "Massimo" INTEGER,
  "IDP1" INTEGER NOT NULL, "IDP2" INTEGER NOT NULL, "IDP3" INTEGER NOT NULL, "IDP4" INTEGER NOT NULL,
  "DP1" INTEGER NOT NULL, "DP2" INTEGER NOT NULL, "DP3" INTEGER NOT NULL, "DP4" INTEGER NOT NULL,
  "Cod_descrizione" INTEGER NOT NULL,
  "Abilitato" BOOLEAN
);
INSERT INTO Bobine_KR470 VALUES
 (1, 'Q', 40, -1, 1, 16, -1, -1, -1, -1, 1200, 1200, 1200, 1200, 1101, -1),
 (2, 'M', 41, -1, 1, 1024, -1, -1, -1, -1, 1200, 1200, 1200, 1200, 1102, -1),
 (3, 'B', 42, -1, 1, 128, -1, -1, -1, -1, 1200, 1200, 1200, 1200, 1103, -1),
 (4, 'T', 43, -1, 1, 64, 4, 1, -1, -1, 1205, 1206, 1200, 1200, 1104, -1),
 (5, 'C', 44, -1, 1, 64, 6, 1, -1, -1, 1207, 1206, 1200, 1200, 1105, -1),
 (6, 'MOV', 45, 0, NULL, NULL, 1, 1, -1, -1, 1208, 1209, 1200, 1200, 1106, -1),
 (7, 'FM', 46, 0, NULL, NULL, 1, 1, 9, 1, 1208, 1210, 1211, 1204, 1107, -1),
 (8, 'c', 47, 0, NULL, NULL, -1, -1, -1, -1, 1200, 1200, 1200, 1200, 1108, -1),
 (9, 'TX', 48, 0, NULL, NULL, 42, -1, -1, -1, 1212, 1200, 1200, 1200, 1109, 0),
 (10, 'MBM', 49, 0, NULL, NULL, 43, 44, 46, 1, 1213, 1214, 1215, 1216, 1110, 0),
 (11, 'PID', 50, -1, 1, 8, 1, 1, 1, -1, 1217, 1218, 1219, 1200, 1111, -1);

-- KR480x1, KR480x2, KR310
CREATE TABLE Bobine_KR480 (
  "ID" INTEGER PRIMARY KEY,
  "Sigla bobina" TEXT NOT NULL,
  "Cod_logico" INTEGER NOT NULL,
  "MinMaxOn" BOOLEAN NOT NULL,
  "Minimo" INTEGER,
  "Massimo" INTEGER,
  "IDP1" INTEGER NOT NULL, "IDP2" INTEGER NOT NULL, "IDP3" INTEGER NOT NULL, "IDP4" INTEGER NOT NULL,
  "DP1" INTEGER NOT NULL, "DP2" INTEGER NOT NULL, "DP3" INTEGER NOT NULL, "DP4" INTEGER NOT NULL,
  "Cod_descrizione" INTEGER NOT NULL,
  "Abilitato" BOOLEAN
);
INSERT INTO Bobine_KR480 VALUES
 (1, 'Q', 40, -1, 1, 32, -1, -1, -1, -1, 1200, 1200, 1200, 1200, 1101, -1),
 (2, 'M', 41, -1, 1, 512, -1, -1, -1, -1, 1200, 1200, 1200, 1200, 1102, -1),
 (3, 'B', 42, -1, 1, 128, -1, -1, -1, -1, 1200, 1200, 1200, 1200, 1103, -1),
 (4, 'T', 43, -1, 1, 64, 4, 1, -1, -1, 1205, 1206, 1200, 1200, 1104, -1),
 (5, 'C', 44, -1, 1, 64, 6, 1, -1, -1, 1207, 1206, 1200, 1200, 1105, -1),
 (6, 'MOV', 45, 0, NULL, NULL, 1, 1, -1, -1, 1208, 1209, 1200, 1200, 1106, -1),
 (7, 'FM', 46, 0, NULL, NULL, 1, 1, 9, 1, 1208, 1210, 1211, 1204, 1107, -1),
 (8, 'c', 47, 0, NULL, NULL, -1, -1, -1, -1, 1200, 1200, 1200, 1200, 1108, -1),
 (9, 'TX', 48, 0, NULL, NULL, 42, -1, -1, -1, 1212, 1200, 1200, 1200, 1109, 0),
 (10, 'MBM', 49, 0, NULL, NULL, 43, 44, 46, 1, 1213, 1214, 1215, 1216, 1110, 0),
 (11, 'PID', 50, -1, 1, 8, 1, 1, 1, -1, 1217, 1218, 1219, 1200, 1111, -1);

-- MT640, MT560: keypad input instead of PID
CREATE TABLE Bobine_MT (
  "ID" INTEGER PRIMARY KEY,
  "Sigla bobina" TEXT NOT NULL,
  "Cod_logico" INTEGER NOT NULL,
  "MinMaxOn" BOOLEAN NOT NULL,
  "Minimo" INTEGER,
  "Massimo" INTEGER,
  "IDP1" INTEGER NOT NULL, "IDP2" INTEGER NOT NULL, "IDP3" INTEGER NOT NULL, "IDP4" INTEGER NOT NULL,
  "DP1" INTEGER NOT NULL, "DP2" INTEGER NOT NULL, "DP3" INTEGER NOT NULL, "DP4" INTEGER NOT NULL,
  "Cod_descrizione" INTEGER NOT NULL,
  "Abilitato" BOOLEAN
);
INSERT INTO Bobine_MT VALUES
 (1, 'Q', 40, -1, 1, 16, -1, -1, -1, -1, 1200, 1200, 1200, 1200, 1101, -1),
 (2, 'M', 41, -1, 1, 512, -1, -1, -1, -1, 1200, 1200, 1200, 1200, 1102, -1),
 (3, 'B', 42, -1, 1, 128, -1, -1, -1, -1, 1200, 1200, 1200, 1200, 1103, -1),
 (4, 'T', 43, -1, 1, 64, 4, 1, -1, -1, 1205, 1206, 1200, 1200, 1104, -1),
 (5, 'C', 44, -1, 1, 64, 6, 1, -1, -1, 1207, 1206, 1200, 1200, 1105, -1),
 (6, 'MOV', 45, 0, NULL, NULL, 1, 1, -1, -1, 1208, 1209, 1200, 1200, 1106, -1),
 (7, 'FM', 46, 0, NULL, NULL, 1, 1, 9, 1, 1208, 1210, 1211, 1204, 1107, -1),
 (8, 'c', 47, 0, NULL, NULL, -1, -1, -1, -1, 1200, 1200, 1200, 1200, 1108, -1),
 (9, 'TX', 48, 0, NULL, NULL, 42, -1, -1, -1, 1212, 1200, 1200, 1200, 1109, 0),
 (10, 'MBM', 49, 0, NULL, NULL, 43, 44, 46, 1, 1213, 1214, 1215, 1216, 1110, 0),
 (11, 'INPUT', 51, 0, NULL, NULL, 1, 45, -1, -1, 1208, 1220, 1200, 1200, 1112, -1);

COMMIT;
