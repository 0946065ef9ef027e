-- Texts of the panel loader window and of the memory card window.
BEGIN;
INSERT INTO Lingue VALUES (832, 'Invio della seconda immagine', 'Sending the second image', 'Sending the second image', 'Sending the second image');
INSERT INTO Lingue VALUES (833, 'Inserire la memory card nel PLC come mostrato, poi premere START', 'Insert the memory card into the PLC as shown, then press START', 'Insert the memory card into the PLC as shown, then press START', 'Insert the memory card into the PLC as shown, then press START');
INSERT INTO Lingue VALUES (834, 'Memory card', 'Memory card', 'Memory card', 'Memory card');
INSERT INTO Lingue VALUES (884, 'Invio dell''immagine FPGA', 'Sending the FPGA image', 'Sending the FPGA image', 'Sending the FPGA image');
COMMIT;
