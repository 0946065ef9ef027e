/* The project's own C file, built with the program: its messages reach UserErr.txt. */
#include "Utente.c"
