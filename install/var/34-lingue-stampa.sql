-- Messages of the print job: a printable page too short for two ladder rows, and where a job
-- printed to a PDF file went or which file it could not write (the file's path follows). French
-- and German are translated where the text is our own (9xx, 20xx to 23xx); the other texts repeat
-- the English wording.
BEGIN;
INSERT INTO Lingue VALUES (978, 'La pagina della stampante è troppo corta per lo schema ladder: scegliere un foglio più grande. Non è stato stampato nulla.', 'The printer''s page is too short for the ladder: choose a larger paper size. Nothing was printed.', 'La page de l''imprimante est trop courte pour le ladder : choisissez un format de papier plus grand. Rien n''a été imprimé.', 'Die Seite des Druckers ist zu kurz für das Ladder: Wählen Sie ein größeres Papierformat. Es wurde nichts gedruckt.');
INSERT INTO Lingue VALUES (979, 'Stampa salvata nel file', 'The printout was saved to the file', 'L''impression a été enregistrée dans le fichier', 'Der Ausdruck wurde in der Datei gespeichert');
INSERT INTO Lingue VALUES (980, 'La stampa NON è stata salvata nel file', 'The printout was NOT saved to the file', 'L''impression n''a PAS été enregistrée dans le fichier', 'Der Ausdruck wurde NICHT in der Datei gespeichert');
COMMIT;
