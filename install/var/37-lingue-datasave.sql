-- Texts of the memory backup window: the warning line (743 to 746, joined by blanks) and the
-- window's own refusals. French and German are translated where the text is our own (9xx, 20xx to 23xx); the other texts repeat the English wording.
BEGIN;
INSERT INTO Lingue VALUES (743, 'Attenzione:', 'Warning:', 'Warning:', 'Warning:');
INSERT INTO Lingue VALUES (744, '"Read PLC" legge nella griglia l''area scelta del PLC collegato;', '"Read PLC" reads the chosen area of the connected PLC into the grid;', '"Read PLC" reads the chosen area of the connected PLC into the grid;', '"Read PLC" reads the chosen area of the connected PLC into the grid;');
INSERT INTO Lingue VALUES (745, '"Send to PLC" scrive nei registri del PLC i valori della griglia;', '"Send to PLC" writes the values of the grid into the registers of the PLC;', '"Send to PLC" writes the values of the grid into the registers of the PLC;', '"Send to PLC" writes the values of the grid into the registers of the PLC;');
INSERT INTO Lingue VALUES (746, 'controllare velocità e ID del PLC prima di iniziare.', 'check the speed and ID of the PLC before starting.', 'check the speed and ID of the PLC before starting.', 'check the speed and ID of the PLC before starting.');
INSERT INTO Lingue VALUES (2260, 'Nessun dato: leggere prima il PLC o un file', 'No data: read the PLC or a file first', 'Aucune donnée : lisez d''abord l''automate ou un fichier', 'Keine Daten: Lesen Sie zuerst die SPS oder eine Datei');
INSERT INTO Lingue VALUES (2261, 'File dati non leggibile: nessun dato caricato', 'Data file not readable: nothing loaded', 'Fichier de données illisible : rien n''a été chargé', 'Datendatei nicht lesbar: nichts geladen');
INSERT INTO Lingue VALUES (2262, 'Indirizzi fuori dalle aree V ed EEPROM del modello di PLC: nulla inviato', 'Addresses outside the V and EEPROM areas of the PLC model: nothing sent', 'Adresses hors des zones V et EEPROM du modèle d''automate : rien n''a été envoyé', 'Adressen außerhalb der V- und EEPROM-Bereiche des SPS-Modells: nichts gesendet');
INSERT INTO Lingue VALUES (2263, 'File non scritto: il file precedente resta com''era', 'File not written: the previous file stays as it was', 'Fichier non écrit : le fichier précédent reste tel quel', 'Datei nicht geschrieben: Die vorherige Datei bleibt unverändert');
INSERT INTO Lingue VALUES (2264, 'Area di memoria non trovata nel database dei dati utente', 'Memory area not found in the user-data database', 'Zone mémoire introuvable dans la base de données utilisateur', 'Speicherbereich in der Benutzerdatenbank nicht gefunden');
INSERT INTO Lingue VALUES (2265, 'riga', 'line', 'ligne', 'Zeile');
COMMIT;
