/* The start-up yardstick: a C program that does nothing. An empty-list making run is
 * timed against it (bench/run.sh). */
int main(void) { return 0; }
