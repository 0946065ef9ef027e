-- Messages of the block files: a block file that could not be written, and a file that is no
-- block file (or a damaged one) offered for insertion. French and German are translated where the text is our own (9xx, 20xx to 23xx); the other texts repeat the English wording.
BEGIN;
INSERT INTO Lingue VALUES (973, 'Il file di blocco NON è stato scritto; un file precedente con quel nome è rimasto invariato.', 'The block file was NOT written; an earlier file of that name was left unchanged.', 'Le fichier de bloc n''a PAS été écrit ; un fichier antérieur de ce nom n''a pas été modifié.', 'Die Blockdatei wurde NICHT geschrieben; eine frühere Datei dieses Namens blieb unverändert.');
INSERT INTO Lingue VALUES (974, 'Il file non è un file di blocco o è danneggiato: nessuna cella inserita', 'The file is not a block file, or it is damaged: no cell was inserted', 'Le fichier n''est pas un fichier de bloc, ou il est endommagé : aucune cellule n''a été insérée', 'Die Datei ist keine Blockdatei oder sie ist beschädigt: Es wurde keine Zelle eingefügt');
COMMIT;
