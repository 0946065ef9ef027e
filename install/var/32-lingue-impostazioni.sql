-- Messages of the settings dialogs. French and German carry the English wording.
BEGIN;
INSERT INTO Lingue VALUES (971, 'il ritardo deve essere un numero intero da 0 a 32767.', 'the delay must be a whole number from 0 to 32767.', 'the delay must be a whole number from 0 to 32767.', 'the delay must be a whole number from 0 to 32767.');
COMMIT;
