-- Messages of the print job: a printable page too short for two ladder rows, a paper so narrow
-- that the ladder or the tables shrunk to its width would no longer be legible (its name, width
-- and height, and the width needed), and where a job printed to a PDF file went or which file it
-- could not write (the file's path follows). French
-- and German are translated where the text is our own (9xx, 20xx to 23xx); the other texts repeat
-- the English wording.
BEGIN;
INSERT INTO Lingue VALUES (978, 'La pagina della stampante è troppo corta per lo schema ladder: scegliere un foglio più grande. Non è stato stampato nulla.', 'The printer''s page is too short for the ladder: choose a larger paper size. Nothing was printed.', 'La page de l''imprimante est trop courte pour le ladder : choisissez un format de papier plus grand. Rien n''a été imprimé.', 'Die Seite des Druckers ist zu kurz für das Ladder: Wählen Sie ein größeres Papierformat. Es wurde nichts gedruckt.');
INSERT INTO Lingue VALUES (979, 'Stampa salvata nel file', 'The printout was saved to the file', 'L''impression a été enregistrée dans le fichier', 'Der Ausdruck wurde in der Datei gespeichert');
INSERT INTO Lingue VALUES (980, 'La stampa NON è stata salvata nel file', 'The printout was NOT saved to the file', 'L''impression n''a PAS été enregistrée dans le fichier', 'Der Ausdruck wurde NICHT in der Datei gespeichert');
INSERT INTO Lingue VALUES (983, 'Il foglio %1 (%2 × %3 mm) è troppo stretto per la stampa: perché i testi restino leggibili serve un foglio largo almeno %4 mm. Scegliere un foglio più largo o l''orientamento orizzontale. Non è stato stampato nulla.', 'The paper %1 (%2 × %3 mm) is too narrow for the printout: for its texts to stay legible it needs a paper at least %4 mm wide. Choose a wider paper or the landscape orientation. Nothing was printed.', 'Le papier %1 (%2 × %3 mm) est trop étroit pour l''impression : pour que ses textes restent lisibles, il faut un papier d''au moins %4 mm de large. Choisissez un papier plus large ou l''orientation paysage. Rien n''a été imprimé.', 'Das Papier %1 (%2 × %3 mm) ist zu schmal für den Ausdruck: Damit seine Texte lesbar bleiben, muss das Papier mindestens %4 mm breit sein. Wählen Sie ein breiteres Papier oder das Querformat. Es wurde nichts gedruckt.');
COMMIT;
