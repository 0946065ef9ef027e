-- Messages of the block files: a block file that could not be written, and a file that is no
-- block file (or a damaged one) offered for insertion. French and German carry the English wording.
BEGIN;
INSERT INTO Lingue VALUES (973, 'Il file di blocco NON è stato scritto; un file precedente con quel nome è rimasto invariato.', 'The block file was NOT written; an earlier file of that name was left unchanged.', 'The block file was NOT written; an earlier file of that name was left unchanged.', 'The block file was NOT written; an earlier file of that name was left unchanged.');
INSERT INTO Lingue VALUES (974, 'Il file non è un file di blocco o è danneggiato: nessuna cella inserita', 'The file is not a block file, or it is damaged: no cell was inserted', 'The file is not a block file, or it is damaged: no cell was inserted', 'The file is not a block file, or it is damaged: no cell was inserted');
COMMIT;
