-- User data of ZELTON (only the user table).
BEGIN;
INSERT INTO TabContattiBit VALUES
 (1, 'VW', 4000, 0, 1, 2000),
 (2, 'SMW', 2000, 0, 1, 256),
 (3, 'AIW', 2300, 0, 1, 8),
 (4, 'AQW', 2320, 0, 1, 2),
 (5, 'EEPROM_W', 6000, 0, 1, 512),
 (6, 'TVW', 2400, 1, 1, 64),
 (7, 'PTW', 2500, 1, 1, 64),
 (8, 'COMW', 2600, 0, 1, 64),
 (9, 'PIDW', 2700, 0, 1, 64),
 (10, 'CVW', 2800, 1, 1, 64),
 (11, 'PVW', 2900, 1, 1, 64),
 (12, 'PMV', 7000, 0, 2, 512);
COMMIT;
