-- Texts of the device detection.
BEGIN;
INSERT INTO Lingue VALUES (287, 'Nessun PLC risponde: controllare il cavo, la porta seriale, l''indirizzo e l''alimentazione del PLC', 'No PLC answers: check the cable, the serial port, the address and the PLC''s power supply', 'No PLC answers: check the cable, the serial port, the address and the PLC''s power supply', 'No PLC answers: check the cable, the serial port, the address and the PLC''s power supply');
INSERT INTO Lingue VALUES (288, 'PLC non trovato', 'PLC not found', 'PLC not found', 'PLC not found');
INSERT INTO Lingue VALUES (848, 'Il software di boot del pannello è anteriore alla versione 4: aggiornare il boot loader prima di trasferire il programma', 'The panel''s boot software is older than version 4: update the boot loader before downloading the program', 'The panel''s boot software is older than version 4: update the boot loader before downloading the program', 'The panel''s boot software is older than version 4: update the boot loader before downloading the program');
COMMIT;
