/*
 * Increments each counter before testing it and resets it before the hooks run, so calls 60, 120
 * and so on fire.
 */
#include "ui/MainTimerDuties.h"

void MainTimerDuties::tickDevices()
{
    if (++deviceCounter >= deviceTicks)
    {
        deviceCounter = 0;
        call (checkControllers);
        call (forceStatusBanner);
        call (checkReconnect);
        call (refreshKeysMidiButton);
    }
}

void MainTimerDuties::tickReports()
{
    if (++reportCounter >= reportTicks)
    {
        reportCounter = 0;
        call (updateReportContext);
    }
}
