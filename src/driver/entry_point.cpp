/*
 * Passes the process arguments on to Main and does nothing else.
 */
#include "driver/driver.h"

int main(int argument_count, char** arguments) { Main(argument_count, arguments); }
