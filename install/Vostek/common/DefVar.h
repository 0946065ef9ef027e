/* Definitions of this project's own C code (the user C file and "c" coils).
 * Edited with the project; the ladder program includes it first. */
