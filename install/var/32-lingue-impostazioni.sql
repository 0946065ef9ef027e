-- Messages of the settings dialogs. French and German are translated where the text is our own (9xx, 20xx to 23xx); the other texts repeat the English wording.
BEGIN;
INSERT INTO Lingue VALUES (971, 'il ritardo deve essere un numero intero da 0 a 32767.', 'the delay must be a whole number from 0 to 32767.', 'le délai doit être un nombre entier de 0 à 32767.', 'die Verzögerung muss eine ganze Zahl von 0 bis 32767 sein.');
COMMIT;
