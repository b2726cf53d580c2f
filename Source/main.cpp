/*
 * Calls reportFirstPaintIfAsked() first, then exits with what applicationMain() returns.
 */
#include "Source/FirstPaintReport.h"
#include "Source/MainInterface.h"

int main(int argc, char *argv[])
{
    reportFirstPaintIfAsked();
    return applicationMain(argc, argv);
}
