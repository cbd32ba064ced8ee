/*
 * Passes the command line to runHostCommand and returns its result as the exit code.
 */
#include "host/HostCommands.h"

int main(int argc, char** argv) { return woning::host::runHostCommand(argc, argv); }
