-- Texts of the bitmap converter window, and our own (21xx) for its failures. Each of 2101 to
-- 2103 is followed by a new line and the file or the reason. French and German are translated
-- where the text is our own (9xx, 20xx to 23xx); the other texts repeat the English wording.
BEGIN;
INSERT INTO Lingue ("Indice", "Italiano", "Inglese", "Francese", "Tedesco") VALUES
 (844, 'Converti', 'Convert', 'Convert', 'Convert'),
 (849, 'Immagine non accettata', 'Picture not accepted', 'Picture not accepted', 'Picture not accepted'),
 (850, 'Questa immagine non può essere convertita.', 'This picture cannot be converted.', 'This picture cannot be converted.', 'This picture cannot be converted.'),
 (851, 'Si accettano file BMP non compressi fino a 320 x 240 pixel, con 4, 8 o 24 bit per pixel.', 'Accepted are uncompressed BMP files of up to 320 x 240 pixels with 4, 8 or 24 bits per pixel.', 'Accepted are uncompressed BMP files of up to 320 x 240 pixels with 4, 8 or 24 bits per pixel.', 'Accepted are uncompressed BMP files of up to 320 x 240 pixels with 4, 8 or 24 bits per pixel.'),
 (852, 'Conversione terminata: la tabella è nel file .s20 e negli appunti.', 'Conversion done: the table is in the .s20 file and on the clipboard.', 'Conversion done: the table is in the .s20 file and on the clipboard.', 'Conversion done: the table is in the .s20 file and on the clipboard.'),
 (2101, 'La tavolozza dei pannelli manca o non è leggibile; non si possono caricare immagini:', 'The panel palette is missing or cannot be read; no picture can be loaded:', 'La palette du panneau est absente ou illisible ; aucune image ne peut être chargée :', 'Die Palette des Bediengeräts fehlt oder ist nicht lesbar; es kann kein Bild geladen werden:'),
 (2102, 'Il nome della tabella non è un''etichetta assembler (lettere, cifre e _, non all''inizio una cifra): rinominare il file dell''immagine. Nome:', 'The table name is not an assembler label (letters, digits and _, not starting with a digit): rename the picture file. Name:', 'Le nom de la table n''est pas une étiquette assembleur (lettres, chiffres et _, sans chiffre au début) : renommez le fichier de l''image. Nom :', 'Der Tabellenname ist keine Assembler-Marke (Buchstaben, Ziffern und _, nicht mit einer Ziffer beginnend): Benennen Sie die Bilddatei um. Name:'),
 (2103, 'Impossibile leggere o scrivere un file:', 'A file could not be read or written:', 'Un fichier n''a pas pu être lu ou écrit :', 'Eine Datei konnte nicht gelesen oder geschrieben werden:');
COMMIT;
