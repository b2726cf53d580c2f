/*
 * Calls the first-paint report's set-up before applicationMain() creates the QApplication.
 */
#include "Source/interface/MainInterface.h"
#include "Source/startup/FirstPaintReport.h"

int main(int argc, char *argv[])
{
    reportFirstPaintIfAsked();
    return applicationMain(argc, argv);
}
