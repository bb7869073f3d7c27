/*
 * Hands the command-line arguments to ZetMain and exits with its status.
 */
#include "ui/startup.h"

int main(int argc, char** argv) { return zet::ui::ZetMain(argc, argv); }
