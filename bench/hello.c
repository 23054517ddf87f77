/* The start-up reference: a static C program that prints one line. */
#include <stdio.h>

int main(void) {
  puts("  798.278561  438.723079  283.122687");
  return 0;
}
