-- Messages of the print job: a printable page too short for two ladder rows, and where a job
-- printed to a PDF file went (the file's path follows). French and German carry the English
-- wording.
BEGIN;
INSERT INTO Lingue VALUES (978, 'La pagina della stampante è troppo corta per lo schema ladder: scegliere un foglio più grande. Non è stato stampato nulla.', 'The printer''s page is too short for the ladder: choose a larger paper size. Nothing was printed.', 'The printer''s page is too short for the ladder: choose a larger paper size. Nothing was printed.', 'The printer''s page is too short for the ladder: choose a larger paper size. Nothing was printed.');
INSERT INTO Lingue VALUES (979, 'Stampa salvata nel file', 'The printout was saved to the file', 'The printout was saved to the file', 'The printout was saved to the file');
COMMIT;
