// The shell's entry point.
#include "ui/app/shell.h"

int main(int argc, char* argv[]) { return torqwin::ui::shellMain(argc, argv); }
